#pragma once

// Loads pictures from URLs: decoded images are kept in memory, responses in the shared URL cache,
// and a URL is fetched once however many callers ask for it at the same time.
//
//   platform::ImageLoader::shared()->load(url,
//       [] { showPlaceholder(); },                       // only when the picture must be fetched
//       [](const platform::ImageLoadResult& result) {    // main queue, once
//           if (result.outcome == platform::ImageLoadResult::Outcome::Loaded) show(result.image);
//       });
//
// A URL is looked up in the memory cache, then in the shared URL cache (a cached response is used
// as it is, without asking the server again), and only then fetched with one GET. A picture is
// PNG or SVG, decoded at scale 1 on a worker. Only 2xx answers that decode to a picture of some
// size are cached. Main thread only.

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/graphics/LruCache.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class Image;
class OperationQueue;

struct ImageLoadResult {
    enum class Outcome {
        Loaded, // `image` has a non-zero width and height.
        Empty, // The answer held no picture to show: no bytes, or a picture of zero width or height.
        Failed, // `error` says why: the request's error, an unacceptable status, or bytes that are no picture.
    };
    Outcome outcome { Outcome::Failed };
    std::shared_ptr<Image> image;
    std::optional<Error> error;
};

class ImageLoader final : public Object {
public:
    using PreDownloadBlock = std::function<void()>;
    using Completion = std::function<void(const ImageLoadResult&)>;

    // Decoded pictures kept in memory, in bytes of pixels.
    static constexpr std::size_t kDefaultMemoryCapacity = 16 * 1024 * 1024;

    // The process's loader, destroyed with the other shared instances.
    static std::shared_ptr<ImageLoader> shared();

    explicit ImageLoader(std::size_t memoryCapacity = kDefaultMemoryCapacity);
    // Cancels the transfers still running; their callers hear nothing more.
    ~ImageLoader() override;

    // Loads the picture at `url` and hands the result to `completion` on the main queue, never
    // before this returns. `preDownload` (may be empty) runs first, before this returns, when
    // the picture has to come from the network: neither memory nor the URL cache holds it.
    void load(const std::string& url, PreDownloadBlock preDownload, Completion completion);

    // The decoded picture kept for `url`; nullptr when none is.
    std::shared_ptr<Image> cachedImage(const std::string& url);
    // Keeps `image` for `url`, as a load would (a picture just uploaded, say).
    void cacheImage(std::shared_ptr<Image> image, const std::string& url);

    // The URLs being fetched or decoded now.
    std::size_t loadsInFlight() const { return m_inFlight.size(); }

private:
    struct Waiter {
        PreDownloadBlock preDownload;
        Completion completion;
    };
    struct InFlight {
        bool fromNetwork { false };
        std::vector<Waiter> waiters;
    };

    void decodeCachedResponse(const std::string& url, std::string data);
    void fetch(const std::string& url);
    void finish(const std::string& url, const ImageLoadResult& result);

    LruCache<std::string, std::shared_ptr<Image>> m_images; // By URL.
    std::unordered_map<std::string, InFlight> m_inFlight; // By URL.
    std::shared_ptr<OperationQueue> m_queue; // Fetches and decodes; destroyed with the loader.
};

} // namespace platform
