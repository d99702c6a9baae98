/*
 * Parses a picture's size and URL from a dictionary and fetches the picture that the URL names. A
 * request takes the file name from the URL, looks it up among the application's own pictures, and
 * turns to the shared image loader only when that gives nothing usable. The loader's three
 * outcomes are then turned into a call of the success or the failure block. The parsed width and
 * height play no part in the fetch.
 */
#include "rider/Models/RQImage.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Url.h"
#include "platform/graphics/Image.h"
#include "platform/model/ModelClassBuilder.h"
#include "platform/net/ImageLoader.h"
#include "rider/Models/DictionaryAdditions.h"

#include <utility>

namespace rider {

namespace {

// The file name at the end of the URL's path ("9309_E7E7E7_3.png"); empty when there is none.
std::string lastPathComponent(const std::string& url)
{
    std::string path;
    // Text that does not parse as a URL can still give a name: it is cut at the first "?" or "#",
    // so "maps/pin.png?v=2" leaves "maps/pin.png" and then "pin.png".
    if (auto parsed = platform::Url::parse(url))
        path = parsed->path();
    else
        path = url.substr(0, url.find_first_of("?#"));
    // Without this, "/maps/pin.png/" would give an empty name instead of "pin.png".
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    // With no slash in the path, find_last_of gives npos, and adding 1 wraps it to 0, so the whole
    // path is the name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name == "." || name == "..")
        return {};
    return name;
}

bool hasSize(const std::shared_ptr<platform::Image>& image)
{
    return image && image->size().width > 0 && image->size().height > 0;
}

// The picture from the network, through the shared loader: a picture or a response it already
// holds comes without `preDownload`; the outcome arrives on the main thread.
void downloadImage(const std::string& url, RQImage::PreDownloadBlock preDownload, RQImage::SuccessBlock success,
    RQImage::FailureBlock failure)
{
    // The blocks are moved into the callback because the outcome can arrive after this function
    // has returned.
    platform::ImageLoader::shared()->load(url, std::move(preDownload),
        [success = std::move(success), failure = std::move(failure)](const platform::ImageLoadResult& result) {
            switch (result.outcome) {
            case platform::ImageLoadResult::Outcome::Loaded:
                if (success)
                    success(result.image);
                return;
            case platform::ImageLoadResult::Outcome::Empty:
                if (failure)
                    failure(platform::Error {
                        kRQImageErrorDomain, kRQImageErrorEmptyDownload, "Downloaded image was empty.", {} });
                return;
            case platform::ImageLoadResult::Outcome::Failed:
                // The result's error is optional; the unknown-error code stands in, so the failure
                // block gets an error either way.
                if (failure)
                    failure(result.error.value_or(platform::urlError(platform::kURLErrorUnknown)));
                return;
            }
        });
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
    // Set on every parse, so a dictionary without a width resets an earlier one to 0 instead of
    // keeping it.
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
        // A shipped picture without a size counts as not found, and the request goes on to the
        // network.
        if (auto shipped = platform::Image::named(name); hasSize(shipped)) {
            if (success)
                success(shipped);
            return;
        }
    }
    // This failure runs before the method returns, and preDownload is not called since no download
    // will start.
    if (url.empty()) {
        if (failure)
            failure(platform::urlError(platform::kURLErrorBadURL));
        return;
    }
    downloadImage(url, std::move(preDownload), std::move(success), std::move(failure));
}

void RQImage::requestFirstImage(const std::optional<std::vector<std::shared_ptr<RQImage>>>& images,
    PreDownloadBlock preDownload, SuccessBlock success, FailureBlock failure)
{
    // Only the first picture is tried: when its request fails, the later ones are not asked.
    if (images && !images->empty())
        images->front()->requestImageWithPreDownloadBlock(std::move(preDownload), std::move(success), std::move(failure));
}

} // namespace rider
