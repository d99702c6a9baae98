/*
 * Answers map tile requests from decoded tiles in memory, and otherwise queues a worker load that
 * tries the disk and then the network. tileImage() never waits: it returns the picture, or calls
 * start() when a load is due and returns null. The worker's outcome is posted to the main queue
 * and ends in finish(), which moves the tile into memory or marks it failed. m_entries holds tiles
 * that are loading or failed and m_memory those that arrived; both belong to the main thread and
 * have no lock. The viewers' lists in m_shown decide which loads are cancelled and how large the
 * memory may grow.
 */
#include "platform/map/TileLoader.h"

#include "platform/foundation/Digest.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/map/TileDecoding.h"
#include "platform/map/TileDiskCache.h"
#include "platform/net/HttpRequestOperation.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>
#include <utility>

namespace platform::map {

namespace {

Error tileFailure(long code, std::string description, const std::string& url)
{
    Error error { kURLErrorDomain, code, std::move(description), {} };
    error.userInfo[kURLErrorFailingURLStringKey] = url;
    return error;
}

} // namespace

struct TileLoader::Outcome {
    std::shared_ptr<const Image> image;
    std::optional<Error> error;
};

struct TileLoader::Entry {
    TileState state { TileState::Loading };
    std::uint64_t generation { 0 }; // Which load of the tile this is.
    std::shared_ptr<LoadOperation> operation; // While loading.
    std::optional<Error> error; // When failed.
    TimePoint retryAt {}; // When failed: not asked for again before then.
};

// One tile: the disk cache first, then one GET; the bytes are checked and decoded here, on the
// worker, and a fetched tile is written to disk before the main thread hears of it.
class TileLoader::LoadOperation final : public Operation {
public:
    LoadOperation(TileKey key, std::string url, std::shared_ptr<TileDiskCache> disk, const TileLoaderOptions& options,
        std::function<void(Outcome)> deliver)
        : m_key(key)
        , m_url(std::move(url))
        , m_disk(std::move(disk))
        , m_maxTileBytes(options.maxTileBytes)
        , m_timeout(options.requestTimeout)
        , m_deliver(std::move(deliver))
    {
    }

    // Operation
    void cancel() override
    {
        // The flag goes up before the interrupt runs, so a transfer woken by it already finds
        // isCancelled() true.
        Operation::cancel();
        // Held during the call, so the worker cannot replace m_interrupt while it runs. The
        // interrupt must not set or clear itself on this thread, as the mutex is not recursive.
        std::lock_guard lock(m_interruptMutex);
        if (m_interrupt)
            m_interrupt();
    }

protected:
    // Operation
    void main() override
    {
        if (isCancelled())
            return;
        if (auto bytes = m_disk->read(m_key)) {
            if (isCancelled())
                return; // Not worth its pixels any more.
            auto decoded = decodeTile(*bytes, m_maxTileBytes);
            if (decoded.image)
                return m_deliver({ std::move(decoded.image), std::nullopt });
            // A file that no longer decodes is dropped, and the load goes on to the network as if
            // the disk had held nothing.
            m_disk->remove(m_key);
        }
        HttpRequest request;
        request.url = m_url;
        request.timeout = m_timeout;
        request.maxBodyBytes = m_maxTileBytes;
        http::TransferHooks hooks;
        hooks.isCancelled = [this] { return isCancelled(); };
        hooks.setInterrupt = [this](std::function<void()> interrupt) {
            std::lock_guard lock(m_interruptMutex);
            m_interrupt = std::move(interrupt);
        };
        HttpResponse response = http::performBlocking(request, hooks);
        // The flag is tested as well as the response, because a cancel can come after the transfer
        // has ended.
        if (isCancelled() || response.isCancelled())
            return; // Whoever cancelled has forgotten the tile already.
        m_deliver(outcomeOf(response));
    }

private:
    // Checks the transfer, then the status, then the picture; the first that fails decides the
    // error. A 304 counts as a failure here, being outside 200 to 299.
    Outcome outcomeOf(const HttpResponse& response)
    {
        if (response.error)
            return { nullptr, response.error };
        if (response.statusCode < 200 || response.statusCode > 299)
            return { nullptr,
                tileFailure(kURLErrorBadServerResponse,
                    "Request failed: unacceptable status code (" + std::to_string(response.statusCode) + ")", m_url) };
        auto decoded = decodeTile(response.body, m_maxTileBytes);
        if (!decoded.image)
            return { nullptr,
                tileFailure(kURLErrorCannotDecodeContentData, "The tile is " + decoded.failure + ".", m_url) };
        // Written only once the bytes have decoded, so an error page sent with status 200 never
        // becomes a cached tile. The file holds the bytes as received, not the pixels.
        m_disk->write(m_key, response.body);
        return { std::move(decoded.image), std::nullopt };
    }

    // Copies of what the load needs, so that the worker reads none of the loader's own fields.
    const TileKey m_key;
    const std::string m_url;
    const std::shared_ptr<TileDiskCache> m_disk;
    const std::size_t m_maxTileBytes;
    const Duration m_timeout;
    const std::function<void(Outcome)> m_deliver; // Hands the outcome to the main queue.
    std::mutex m_interruptMutex; // Guards m_interrupt.
    std::function<void()> m_interrupt; // Ends the running transfer's wait; empty when none runs.
};

std::shared_ptr<TileLoader> TileLoader::create(TileLoaderOptions options)
{
    auto parsed = TileUrlTemplate::parse(options.urlTemplate, options.subdomains);
    if (!parsed) {
        log("Map tiles: \"" + options.urlTemplate + "\" is not a tile URL template with {z}, {x} and {y}");
        return nullptr;
    }
    // The constructor is private, which rules out std::make_shared.
    return std::shared_ptr<TileLoader>(new TileLoader(std::move(options), std::move(*parsed)));
}

// The memory capacity is read from m_options, not from the parameter, which has been moved from by
// then. This relies on m_options being declared before m_memory.
TileLoader::TileLoader(TileLoaderOptions options, TileUrlTemplate urlTemplate)
    : m_options(std::move(options))
    , m_template(std::move(urlTemplate))
    , m_memory(m_options.memoryCapacityBytes)
    , m_queue(OperationQueue::create("map tiles"))
{
    // The lower bound is settled first because it limits the upper one: a range of 5 to 3 becomes
    // 5 to 5.
    m_options.minZoom = std::clamp(m_options.minZoom, 0, kMaxTileZoom);
    m_options.maxZoom = std::clamp(m_options.maxZoom, m_options.minZoom, kMaxTileZoom);
    m_options.maxConcurrentLoads = std::max(1, m_options.maxConcurrentLoads);
    m_queue->setMaxConcurrentOperationCount(m_options.maxConcurrentLoads);
    // Made after the template and options are in place, since diskCacheDirectory() reads both.
    m_disk = std::make_shared<TileDiskCache>(
        diskCacheDirectory(), m_options.diskCapacityBytes, m_options.maxAge, m_options.maxTileBytes);
}

TileLoader::~TileLoader()
{
    // Joins the workers: no load outlives the loader.
    m_queue->cancelAllOperations();
    // An outcome already posted to the main queue finds its weak pointer expired and is dropped.
    m_queue.reset();
}

// The digest covers the template text alone, so loaders that differ only in their subdomains share
// a folder.
std::filesystem::path TileLoader::diskCacheDirectory() const
{
    if (!m_options.diskCacheDirectory.empty())
        return m_options.diskCacheDirectory;
    // One folder per source, so that two sources never hand each other's tiles out.
    return cacheDirectory() / "tiles" / md5Hex(m_template.text()).substr(0, 16);
}

std::optional<TileKey> TileLoader::normalized(int z, int x, int y) const
{
    // The zoom is tested first, so tilesPerSide() sees only levels within the range. At zoom 2
    // there are 4 rows: row 4 has no tile, while column 5 wraps to column 1.
    if (z < m_options.minZoom || z > m_options.maxZoom || y < 0 || y >= tilesPerSide(z))
        return std::nullopt;
    return TileKey { z, wrapTileX(x, z), y };
}

std::shared_ptr<const Image> TileLoader::tileImage(int z, int x, int y)
{
    assertMainThread();
    auto key = normalized(z, x, y);
    if (!key)
        return nullptr;
    if (auto* loaded = m_memory.find(*key))
        return loaded->image;
    auto it = m_entries.find(*key);
    if (it != m_entries.end()) {
        // A tile that failed at 100 s with a delay of 10 s gives null until 110 s; the first
        // request from then on starts a new load, whose entry replaces the failed one.
        if (it->second->state == TileState::Loading || Clock::current().now() < it->second->retryAt)
            return nullptr;
    }
    start(*key);
    return nullptr;
}

void TileLoader::reserveTiles(std::size_t count)
{
    assertMainThread();
    // The reservation only grows; a smaller count from another map leaves it alone.
    if (count <= m_reservedTiles)
        return;
    m_reservedTiles = count;
    updateMemoryCapacity();
}

// Sizes the memory for what is on screen, taking each tile to be as large as the largest seen.
// With 20 tiles shown and a largest of 128 KB this gives 2560 KB, above an option of 1024 KB.
// Until a first tile arrives the product is zero and the option decides. A tile shown by two
// viewers counts twice.
void TileLoader::updateMemoryCapacity()
{
    std::size_t tiles = 0;
    for (const auto& entry : m_shown)
        tiles += entry.second.size();
    // The reserved count matters only while no viewer has listed its tiles.
    if (m_shown.empty())
        tiles = m_reservedTiles;
    m_memory.setCapacity(std::max(m_options.memoryCapacityBytes, tiles * m_largestTileBytes));
}

std::shared_ptr<const Image> TileLoader::tileImage(const TileKey& key)
{
    return tileImage(key.z, key.x, key.y);
}

void TileLoader::start(const TileKey& key)
{
    auto entry = std::make_unique<Entry>();
    // Each load gets a new number, by which finish() tells its outcome from that of an earlier
    // load of the same tile.
    entry->generation = ++m_generation;
    std::weak_ptr<TileLoader> weakSelf = std::static_pointer_cast<TileLoader>(shared_from_this());
    // Runs on the worker and only passes the outcome on. The weak pointer is locked on the main
    // thread, so a worker never holds the last reference to the loader, whose destructor waits for
    // the workers.
    auto deliver = [weakSelf, key, generation = entry->generation](Outcome outcome) {
        dispatchAsyncMain([weakSelf, key, generation, outcome = std::move(outcome)]() mutable {
            if (auto self = weakSelf.lock())
                self->finish(key, generation, std::move(outcome));
        });
    };
    entry->operation = std::make_shared<LoadOperation>(key, m_template.urlForTile(key), m_disk, m_options, std::move(deliver));
    // Taken before the entry is moved into the map on the next line.
    auto operation = entry->operation;
    m_entries[key] = std::move(entry);
    m_queue->addOperation(std::move(operation));
}

void TileLoader::finish(const TileKey& key, std::uint64_t generation, Outcome outcome)
{
    auto it = m_entries.find(key);
    // A cancelled load, or one that a newer load of the tile replaced, is not reported.
    if (it == m_entries.end() || it->second->generation != generation || it->second->state != TileState::Loading)
        return;
    auto protector = shared_from_this(); // A handler may release the loader.
    if (outcome.image) {
        m_entries.erase(it);
        // Read before the image is moved away below.
        const auto cost = outcome.image->pixelBytes();
        // The capacity is raised before the insertion, so that it already allows for the new
        // largest size when the tile goes in.
        if (cost > m_largestTileBytes) {
            m_largestTileBytes = cost;
            updateMemoryCapacity();
        }
        m_memory.insert(key, { std::move(outcome.image), Clock::current().now() }, cost);
        if (m_arrived)
            m_arrived();
        return;
    }
    auto& entry = *it->second;
    entry.state = TileState::Failed;
    entry.operation.reset();
    // The fallback covers an outcome with neither image nor error.
    entry.error = outcome.error.value_or(urlError(kURLErrorUnknown, m_template.urlForTile(key)));
    entry.retryAt = Clock::current().now() + m_options.retryDelay;
    // A copy, because the handler may ask for the tile again and so replace the entry.
    const Error error = *entry.error;
    logDiagnostic("Map tiles: tile " + key.description() + " failed: " + error.localizedDescription);
    if (m_failed)
        m_failed(key, error);
}

// A key off the map comes back unchanged; no entry is ever stored under such a key, so lookups
// with it find nothing.
TileKey TileLoader::canonical(const TileKey& key) const
{
    return normalized(key.z, key.x, key.y).value_or(key);
}

TileLoader::TileState TileLoader::tileState(const TileKey& asked) const
{
    assertMainThread();
    const TileKey key = canonical(asked);
    // An entry means loading or failed; only without one does memory decide between Loaded and
    // Absent.
    auto it = m_entries.find(key);
    if (it != m_entries.end())
        return it->second->state;
    return arrivedAt(key) ? TileState::Loaded : TileState::Absent;
}

std::optional<Error> TileLoader::tileError(const TileKey& asked) const
{
    assertMainThread();
    const TileKey key = canonical(asked);
    auto it = m_entries.find(key);
    if (it == m_entries.end() || it->second->state != TileState::Failed)
        return std::nullopt;
    return it->second->error;
}

std::optional<TimePoint> TileLoader::arrivedAt(const TileKey& key) const
{
    assertMainThread();
    // This lookup also renews the tile's place in the least recently used order, so asking for its
    // state or opacity helps keep it in memory.
    auto* loaded = m_memory.find(canonical(key));
    if (!loaded)
        return std::nullopt;
    return loaded->arrivedAt;
}

double TileLoader::opacity(const TileKey& key, TimePoint now) const
{
    auto arrived = arrivedAt(key);
    if (!arrived)
        return 0;
    // A fade of zero or less ends here, which keeps the division below from dividing by zero. With
    // a fade of 250 ms, a tile that arrived 100 ms ago gets 0.4.
    if (m_options.fadeDuration <= Duration::zero() || now >= *arrived + m_options.fadeDuration)
        return 1;
    if (now <= *arrived)
        return 0;
    return toSeconds(now - *arrived) / toSeconds(m_options.fadeDuration);
}

void TileLoader::setShownTiles(const void* viewer, std::vector<TileKey> keys)
{
    assertMainThread();
    // Wrapped first, so that the keys compare equal to those in m_entries and in other viewers'
    // lists.
    for (auto& key : keys)
        key = canonical(key);
    std::vector<TileKey> before;
    // The old list leaves m_shown before the search below; otherwise each of its tiles would still
    // count as shown.
    if (auto node = m_shown.extract(viewer))
        before = std::move(node.mapped());
    // A viewer with no tiles is not kept, so an empty m_shown means that nothing is on screen.
    if (!keys.empty())
        m_shown.emplace(viewer, std::move(keys));
    const auto shownAnywhere = [this](const TileKey& key) {
        return std::any_of(m_shown.begin(), m_shown.end(),
            [&](const auto& entry) { return std::find(entry.second.begin(), entry.second.end(), key) != entry.second.end(); });
    };
    // cancel() passes over tiles that have arrived or failed, so only running or queued loads
    // stop.
    for (const auto& key : before)
        if (!shownAnywhere(key))
            cancel(key);
    updateMemoryCapacity();
}

void TileLoader::cancel(const TileKey& key)
{
    assertMainThread();
    auto it = m_entries.find(canonical(key));
    if (it == m_entries.end() || it->second->state != TileState::Loading)
        return;
    it->second->operation->cancel();
    // Without its entry the tile counts as absent and can be started again at once. Failed entries
    // are left alone above, so cancelling does not shorten a retry delay.
    m_entries.erase(it);
}

void TileLoader::cancelAllExcept(const std::vector<TileKey>& wanted)
{
    assertMainThread();
    std::unordered_set<TileKey, TileKeyHash> keep;
    for (const auto& key : wanted)
        keep.insert(canonical(key));
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second->state == TileState::Loading && !keep.contains(it->first)) {
            it->second->operation->cancel();
            // erase() returns the next position, so the iterator is advanced only in the other
            // branch.
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

std::size_t TileLoader::loadsInFlight() const
{
    // Counts queued loads as well as running ones, so the result can exceed maxConcurrentLoads.
    return static_cast<std::size_t>(std::count_if(m_entries.begin(), m_entries.end(),
        [](const auto& entry) { return entry.second->state == TileState::Loading; }));
}

} // namespace platform::map
