#include "platform/net/ImageLoader.h"

#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpRequestOperation.h"
#include "platform/net/URLCache.h"

#include <utility>

namespace platform {

namespace {

using Outcome = ImageLoadResult::Outcome;

ImageLoadResult failed(Error error)
{
    ImageLoadResult result;
    result.outcome = Outcome::Failed;
    result.error = std::move(error);
    return result;
}

// What the bytes of an answer come to: pictures are decoded at scale 1, as the server draws them.
ImageLoadResult decodePicture(std::string_view bytes, const std::string& url)
{
    ImageLoadResult result;
    if (bytes.empty()) {
        result.outcome = Outcome::Empty;
        return result;
    }
    auto image = Image::fromData(bytes, 1);
    if (!image)
        return failed(urlError(kURLErrorCannotDecodeContentData, url));
    if (image->pixelWidth() == 0 || image->pixelHeight() == 0) {
        result.outcome = Outcome::Empty;
        return result;
    }
    result.outcome = Outcome::Loaded;
    result.image = std::move(image);
    return result;
}

HttpRequest pictureRequest(const std::string& url)
{
    HttpRequest request;
    request.url = url;
    return request;
}

// One GET of a picture. The answer is decoded on the worker that received it and, when it is a
// picture worth keeping, stored in the URL cache there too, so the main thread only hands it on.
class ImageRequestOperation final : public HttpRequestOperation {
public:
    ImageRequestOperation(const std::string& url, std::shared_ptr<URLCache> cache)
        : HttpRequestOperation(pictureRequest(url))
        , m_cache(std::move(cache))
    {
    }

    // The outcome of the whole exchange; main thread, in the completion.
    ImageLoadResult result(const HttpResponse& response) const
    {
        if (response.error)
            return failed(*response.error);
        if (response.statusCode < 200 || response.statusCode > 299) {
            Error error { kURLErrorDomain, kURLErrorBadServerResponse,
                "Request failed: unacceptable status code (" + std::to_string(response.statusCode) + ")", {} };
            error.userInfo[kURLErrorFailingURLStringKey] = response.url;
            return failed(std::move(error));
        }
        return m_decoded;
    }

protected:
    // HttpRequestOperation
    void didReceiveResponseOnWorker(HttpResponse& response) override
    {
        if (response.error || response.statusCode < 200 || response.statusCode > 299)
            return;
        m_decoded = decodePicture(response.body, response.url);
        if (m_decoded.outcome != Outcome::Loaded || !m_cache)
            return;
        m_cache->storeCachedResponse(std::make_shared<const CachedURLResponse>(CachedURLResponse::make(
                                         response.url, response.contentType, std::move(response.body))),
            request());
    }

private:
    std::shared_ptr<URLCache> m_cache;
    ImageLoadResult m_decoded; // Written on the worker before the outcome goes to the main thread.
};

} // namespace

std::shared_ptr<ImageLoader> ImageLoader::shared()
{
    return SharedInstances::get<ImageLoader>();
}

ImageLoader::ImageLoader(std::size_t memoryCapacity)
    : m_images(memoryCapacity)
    , m_queue(OperationQueue::create("images"))
{
}

ImageLoader::~ImageLoader()
{
    // Joins the workers: nothing of ours writes to the cache once the loader is gone.
    m_queue->cancelAllOperations();
    m_queue.reset();
}

void ImageLoader::load(const std::string& url, PreDownloadBlock preDownload, Completion completion)
{
    assertMainThread();
    if (auto image = cachedImage(url)) {
        ImageLoadResult result;
        result.outcome = Outcome::Loaded;
        result.image = std::move(image);
        dispatchAsyncMain([completion = std::move(completion), result = std::move(result)] {
            if (completion)
                completion(result);
        });
        return;
    }
    if (auto it = m_inFlight.find(url); it != m_inFlight.end()) {
        // Joins the load under way; a picture coming from the network is one to wait for.
        if (it->second.fromNetwork && preDownload)
            preDownload();
        it->second.waiters.push_back({ std::move(preDownload), std::move(completion) });
        return;
    }
    auto cached = URLCache::shared()->cachedResponseForRequest(pictureRequest(url));
    auto& inFlight = m_inFlight[url];
    inFlight.fromNetwork = !cached;
    if (!cached && preDownload)
        preDownload();
    inFlight.waiters.push_back({ std::move(preDownload), std::move(completion) });
    if (cached)
        decodeCachedResponse(url, cached->data);
    else
        fetch(url);
}

std::shared_ptr<Image> ImageLoader::cachedImage(const std::string& url)
{
    assertMainThread();
    auto* found = m_images.find(url);
    return found ? *found : nullptr;
}

void ImageLoader::cacheImage(std::shared_ptr<Image> image, const std::string& url)
{
    assertMainThread();
    if (!image) {
        m_images.erase(url);
        return;
    }
    const auto cost = static_cast<std::size_t>(image->stride()) * static_cast<std::size_t>(image->pixelHeight());
    if (cost > m_images.capacity()) {
        m_images.erase(url);
        return;
    }
    m_images.insert(url, std::move(image), cost);
}

void ImageLoader::decodeCachedResponse(const std::string& url, std::string data)
{
    auto done = weakBlock(this, [url](ImageLoader& self, const ImageLoadResult& result) {
        if (result.outcome != Outcome::Failed) {
            self.finish(url, result);
            return;
        }
        // Cached bytes that are no picture are dropped, and the picture is fetched after all.
        URLCache::shared()->removeCachedResponseForRequest(pictureRequest(url));
        auto it = self.m_inFlight.find(url);
        if (it == self.m_inFlight.end())
            return;
        it->second.fromNetwork = true;
        for (const auto& waiter : it->second.waiters) {
            if (waiter.preDownload)
                waiter.preDownload();
        }
        self.fetch(url);
    });
    m_queue->addOperation([done = std::move(done), url, data = std::move(data)] {
        dispatchAsyncMain([done, result = decodePicture(data, url)] { done(result); });
    });
}

void ImageLoader::fetch(const std::string& url)
{
    auto operation = std::make_shared<ImageRequestOperation>(url, URLCache::shared());
    operation->setCompletion([url, weakOperation = std::weak_ptr<ImageRequestOperation>(operation),
                                 done = weakBlock(this, [url](ImageLoader& self, const ImageLoadResult& result) {
                                     self.finish(url, result);
                                 })](const HttpResponse& response) {
        // The operation delivers while it lives, so it can be locked here.
        if (auto operation = weakOperation.lock())
            done(operation->result(response));
    });
    m_queue->addOperation(operation);
}

void ImageLoader::finish(const std::string& url, const ImageLoadResult& result)
{
    auto it = m_inFlight.find(url);
    if (it == m_inFlight.end())
        return;
    auto waiters = std::move(it->second.waiters);
    m_inFlight.erase(it);
    if (result.outcome == Outcome::Loaded)
        cacheImage(result.image, url);
    for (const auto& waiter : waiters) {
        if (waiter.completion)
            waiter.completion(result);
    }
}

} // namespace platform
