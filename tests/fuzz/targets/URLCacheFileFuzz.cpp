#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Paths.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/URLCache.h"

#include <algorithm>
#include <memory>
#include <string>

namespace tavo::fuzz {

namespace {

constexpr const char* kURL = "https://pictures.example/2014/car.png";

platform::HttpRequest get(const std::string& url)
{
    platform::HttpRequest request;
    request.url = url;
    return request;
}

} // namespace

int fuzzURLCacheFile(const std::uint8_t* data, std::size_t size)
{
    startInput();
    const std::string_view bytes = asText(data, size);
    const auto folder = platform::cacheDirectory() / "URLCache";
    // Room for any input: a file too large for the cache would be given up, not read.
    const std::size_t diskCapacity = std::max<std::size_t>(1 << 22, 2 * size);
    auto cache = std::make_shared<platform::URLCache>(1 << 20, diskCapacity, folder);
    const auto path = cache->pathForURL(kURL);
    std::filesystem::create_directories(folder);
    writeFile(path, bytes);

    // The file is either one whole entry, read as it was written, or a miss that is removed.
    auto read = cache->cachedResponseForRequest(get(kURL));
    const auto decoded = platform::decodeCachedResponseFile(bytes);
    FUZZ_CHECK(static_cast<bool>(read) == static_cast<bool>(decoded), "the cache and the file format disagree");
    if (read) {
        FUZZ_CHECK(*read == *decoded, "the cache read another entry than the file holds");
        FUZZ_CHECK(platform::encodeCachedResponseFile(*read) == bytes, "an entry does not write back as it was read");
        FUZZ_CHECK(std::filesystem::exists(path), "an intact entry was removed");
    } else {
        FUZZ_CHECK(!std::filesystem::exists(path), "a damaged entry was left in place");
        FUZZ_CHECK(cache->currentDiskUsage() == 0, "a damaged entry still counts");
    }

    // Whatever was there, the URL can be cached again and read back in the next run.
    auto fresh = std::make_shared<const platform::CachedURLResponse>(
        platform::CachedURLResponse::make(kURL, "image/png", std::string(bytes.substr(0, 64))));
    cache->storeCachedResponse(fresh, get(kURL));
    cache.reset();
    auto nextRun = std::make_shared<platform::URLCache>(1 << 20, diskCapacity, folder);
    auto again = nextRun->cachedResponseForRequest(get(kURL));
    FUZZ_CHECK(again && *again == *fresh, "a stored entry did not read back");
    return 0;
}

} // namespace tavo::fuzz
