#pragma once

// Raster tiles of one source, for the map: fetched over HTTP on worker threads, kept decoded in
// memory (least recently used first out, bounded in bytes of pixels) and as files in the cache
// directory, and handed to the map on the main thread.
//
//   TileLoaderOptions options;
//   options.urlTemplate = "https://{s}.tiles.example/{z}/{x}/{y}.png";
//   options.attribution = "Map data from the example project";
//   auto tiles = platform::map::TileLoader::create(std::move(options));
//   tiles->setTileArrivedHandler([&] { map.setNeedsDisplay(); });
//   if (auto image = tiles->tileImage(z, x, y))          // nullptr until it has arrived
//       draw(*image, tiles->opacity({ z, x, y }));        // fades in over fadeDuration
//   tiles->cancelAllExcept(visibleTiles);                 // tiles that left the view stop loading
//
// A tile is asked for once however often the map asks for it while it loads. A tile that fails
// (no answer, a status other than 2xx, a body over the size cap or one that is no PNG or JPEG) is reported
// and asked for again only after the retry delay. Main thread only.

#include "platform/foundation/Clock.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/graphics/LruCache.h"
#include "platform/map/TileKey.h"
#include "platform/map/TileSource.h"
#include "platform/map/TileUrlTemplate.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {
class Image;
class OperationQueue;
}

namespace platform::map {

class TileDiskCache;

struct TileLoaderOptions {
    // With "{z}", "{x}", "{y}" and optionally "{s}" (see TileUrlTemplate).
    std::string urlTemplate;
    std::vector<std::string> subdomains { TileUrlTemplate::defaultSubdomains() };
    // The credit the source asks to be shown with its tiles.
    std::string attribution;
    int minZoom { 0 };
    int maxZoom { 19 };
    // Where the tile files go; empty: "<cache directory>/tiles/<digest of the URL template>".
    std::filesystem::path diskCacheDirectory;
    // Decoded pixels kept whatever the maps show: 8 opaque tiles, at 16 bits a pixel 128 KB each
    // (a tile with see-through pixels keeps 32 bits and counts double). A map keeps the tiles one
    // frame of it draws (reserveTiles), so the memory follows the size of the maps that show
    // them; a tile gone from memory comes back from the disk.
    std::size_t memoryCapacityBytes { 1024 * 1024 };
    std::size_t diskCapacityBytes { 64 * 1024 * 1024 };
    Duration maxAge { std::chrono::hours(24 * 7) }; // Older files on disk are fetched again.
    std::size_t maxTileBytes { 1024 * 1024 }; // A larger answer is a failure for that tile.
    Duration fadeDuration { std::chrono::milliseconds(250) };
    Duration retryDelay { std::chrono::seconds(10) }; // Before a failed tile is asked for again.
    Duration requestTimeout { std::chrono::seconds(20) };
    int maxConcurrentLoads { 6 };
};

class TileLoader final : public Object, public TileSource {
public:
    enum class TileState { Absent, Loading, Loaded, Failed };
    using ArrivedHandler = std::function<void()>;
    using FailedHandler = std::function<void(const TileKey&, const Error&)>;

    // nullptr (logged) when the URL template is not one.
    static std::shared_ptr<TileLoader> create(TileLoaderOptions);
    // Stops every load; their tiles are not reported.
    ~TileLoader() override;

    const TileLoaderOptions& options() const { return m_options; }
    std::string attribution() const override { return m_options.attribution; }
    const TileUrlTemplate& urlTemplate() const { return m_template; }
    std::filesystem::path diskCacheDirectory() const;

    // The tile's picture when it has arrived. Otherwise starts loading it (from disk, else from
    // the network), unless it is loading or failed less than the retry delay ago, and returns
    // nullptr. The column wraps around the world; a row or zoom out of range has no tile.
    std::shared_ptr<const Image> tileImage(const TileKey&);
    // TileSource
    std::shared_ptr<const Image> tileImage(int z, int x, int y) override;
    // Runs after each tile arrives, so that the map draws it.
    void setTileArrivedHandler(ArrivedHandler handler) override { m_arrived = std::move(handler); }
    // Runs after a tile fails, with the reason.
    void setTileFailedHandler(FailedHandler handler) { m_failed = std::move(handler); }

    // The queries below take a column from anywhere around the world, as tileImage() does.
    TileState tileState(const TileKey&) const;
    // Why the tile last failed; none unless its state is Failed.
    std::optional<Error> tileError(const TileKey&) const;
    // When the tile's picture arrived, on the clock; none unless it is in memory.
    std::optional<TimePoint> arrivedAt(const TileKey&) const;
    // How opaque to draw the tile at `now`: 0 until it has arrived, then rising evenly to 1 over
    // the fade duration.
    double opacity(const TileKey&, TimePoint now) const;
    double opacity(const TileKey& key) const { return opacity(key, Clock::current().now()); }
    // TileSource
    double opacity(int z, int x, int y, TimePoint now) const override { return opacity(TileKey { z, x, y }, now); }

    // TileSource: the memory holds at least `count` of the largest tiles seen, beyond the options'
    // capacity when that is too small; the largest count asked for holds.
    void reserveTiles(std::size_t count) override;

    // TileSource: stops loading each tile that `viewer` showed and shows no more, unless another
    // viewer shows it. Tiles asked for by no viewer are left to cancel().
    void setShownTiles(const void* viewer, std::vector<TileKey>) override;

    // Stops loading the tile (it left the view); it is asked for again when next wanted.
    void cancel(const TileKey&);
    // Stops loading every tile not in `wanted`.
    void cancelAllExcept(const std::vector<TileKey>& wanted);
    std::size_t loadsInFlight() const;

private:
    struct Entry;
    class LoadOperation;
    struct Loaded {
        std::shared_ptr<const Image> image;
        TimePoint arrivedAt;
    };
    struct Outcome;

    TileLoader(TileLoaderOptions, TileUrlTemplate);
    // The key with its column wrapped; none for a tile off the map or out of the zoom range.
    std::optional<TileKey> normalized(int z, int x, int y) const;
    // The key with its column wrapped, or as it is when it has no tile.
    TileKey canonical(const TileKey&) const;
    void start(const TileKey&);
    void finish(const TileKey&, std::uint64_t generation, Outcome);

    TileLoaderOptions m_options;
    TileUrlTemplate m_template;
    std::shared_ptr<TileDiskCache> m_disk; // Shared with the loads that still run.
    void updateMemoryCapacity();

    mutable LruCache<TileKey, Loaded, TileKeyHash> m_memory; // Looking a tile up counts as a use.
    std::size_t m_reservedTiles { 0 };
    std::size_t m_largestTileBytes { 0 };
    std::unordered_map<TileKey, std::unique_ptr<Entry>, TileKeyHash> m_entries; // Loading or failed.
    std::uint64_t m_generation { 0 };
    std::unordered_map<const void*, std::vector<TileKey>> m_shown; // Each viewer's tiles, wrapped.
    ArrivedHandler m_arrived;
    FailedHandler m_failed;
    std::shared_ptr<OperationQueue> m_queue; // Last: its workers end before the rest goes.
};

} // namespace platform::map
