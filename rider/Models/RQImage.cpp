#include "rider/Models/RQImage.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Url.h"
#include "platform/graphics/Image.h"
#include "platform/model/ModelClassBuilder.h"
#include "platform/net/HttpRequestOperation.h"
#include "rider/Models/DictionaryAdditions.h"

#include <utility>

namespace rider {

namespace {

// The file name at the end of the URL's path ("9309_E7E7E7_3.png"); empty when there is none.
std::string lastPathComponent(const std::string& url)
{
    std::string path;
    if (auto parsed = platform::Url::parse(url))
        path = parsed->path();
    else
        path = url.substr(0, url.find_first_of("?#"));
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name == "." || name == "..")
        return {};
    return name;
}

bool hasSize(const std::shared_ptr<platform::Image>& image)
{
    return image && image->size().width > 0 && image->size().height > 0;
}

// Decodes the answer on the worker thread, so the main thread only hands the picture over.
class ImageRequestOperation final : public platform::HttpRequestOperation {
public:
    ImageRequestOperation(platform::HttpRequest request, std::shared_ptr<std::shared_ptr<platform::Image>> decoded)
        : HttpRequestOperation(std::move(request))
        , m_decoded(std::move(decoded))
    {
    }

protected:
    void didReceiveResponseOnWorker(platform::HttpResponse& response) override
    {
        if (!response.error && response.statusCode >= 200 && response.statusCode <= 299)
            *m_decoded = platform::Image::fromPngData(response.body, 1);
    }

private:
    std::shared_ptr<std::shared_ptr<platform::Image>> m_decoded;
};

// The picture from the network: one request for `url`, its outcome on the main thread. No response
// is cached yet, so the placeholder block runs before every download.
void downloadImage(const std::string& url, const RQImage::PreDownloadBlock& preDownload,
    RQImage::SuccessBlock success, RQImage::FailureBlock failure)
{
    if (preDownload)
        preDownload();

    platform::HttpRequest request;
    request.url = url;
    auto decoded = std::make_shared<std::shared_ptr<platform::Image>>();
    auto operation = std::make_shared<ImageRequestOperation>(std::move(request), decoded);
    operation->setCompletion([decoded, url, success = std::move(success), failure = std::move(failure)](
                                 const platform::HttpResponse& response) {
        if (response.error) {
            if (failure)
                failure(*response.error);
            return;
        }
        // An error page is no picture of ours, whatever its body holds.
        if (response.statusCode < 200 || response.statusCode > 299) {
            if (failure)
                failure(platform::urlError(platform::kURLErrorBadServerResponse, url));
            return;
        }
        if (!hasSize(*decoded)) {
            if (failure)
                failure(platform::Error {
                    kRQImageErrorDomain, kRQImageErrorEmptyDownload, "Downloaded image was empty.", {} });
            return;
        }
        if (success)
            success(*decoded);
    });
    platform::OperationQueue::global(platform::OperationQueue::Priority::Default)->addOperation(operation);
}

} // namespace

RQImage::RQImage() = default;
RQImage::~RQImage() = default;

const platform::ModelClass& RQImage::staticModelClass()
{
    static const auto cls = classBuilder("RQImage")
                                .property("width", &RQImage::m_width)
                                .property("height", &RQImage::m_height)
                                .property("URL", &RQImage::m_URL)
                                .build();
    return *cls;
}

void RQImage::setWidth(double v) { setProperty(m_width, v); }
void RQImage::setHeight(double v) { setProperty(m_height, v); }
void RQImage::setURL(std::optional<std::string> v) { setProperty(m_URL, std::move(v)); }

void RQImage::updateWithPingResponse(const platform::Json* image)
{
    RQModel::updateWithPingResponse(image);
    setWidth(validatedDouble(image, "width", className(), 0).value_or(0));
    setHeight(validatedDouble(image, "height", className(), 0).value_or(0));
    setURL(validatedString(image, "url", className(), std::nullopt));
}

void RQImage::requestImageWithPreDownloadBlock(
    PreDownloadBlock preDownload, SuccessBlock success, FailureBlock failure) const
{
    platform::assertMainThread();
    const std::string url = m_URL.value_or("");
    if (const std::string name = lastPathComponent(url); !name.empty()) {
        if (auto shipped = platform::Image::named(name); hasSize(shipped)) {
            if (success)
                success(shipped);
            return;
        }
    }
    if (url.empty()) {
        if (failure)
            failure(platform::urlError(platform::kURLErrorBadURL));
        return;
    }
    downloadImage(url, preDownload, std::move(success), std::move(failure));
}

void RQImage::requestFirstImage(const std::optional<std::vector<std::shared_ptr<RQImage>>>& images,
    PreDownloadBlock preDownload, SuccessBlock success, FailureBlock failure)
{
    if (images && !images->empty())
        images->front()->requestImageWithPreDownloadBlock(std::move(preDownload), std::move(success), std::move(failure));
}

} // namespace rider
