/*
 * Keeps page HTML across parses of the city in two caches of the same shape, one for surge pages
 * and one for confirmation pages. Both updates share one rebuild, which is told by a function
 * pointer where a product keeps its page. The rebuild reads the cache it is about to replace, the
 * result is stored, and only then is its inverted form passed to the application hook. Lookups see
 * just the stored cache, so a new page can be found once the update following its parse has run.
 */
#include "rider/Models/Request/RQHTMLCache.h"

#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Models/RQWebView.h"
#include "rider/Models/Request/RQSurgeRider.h"

namespace rider {

namespace {

// These two keys tie the functions below together: rebuiltCache writes them, cachedHTMLText reads
// the first and pingDictionaryForCache the second.
constexpr const char* kHTMLKey = "html";
constexpr const char* kVehicleViewIdKey = "vehicleViewId";

std::shared_ptr<RQWebView> surgePage(const RQVehicleView& vehicleView)
{
    // The cast gives null both for a missing surge and for one that is not an RQSurgeRider, and
    // either way the product counts as having no page.
    auto surge = std::dynamic_pointer_cast<RQSurgeRider>(vehicleView.surge());
    return surge ? surge->webView() : nullptr;
}

std::shared_ptr<RQWebView> confirmPage(const RQVehicleView& vehicleView)
{
    // The pointer form of the cast yields null for another kind of product, where a reference cast
    // would throw.
    auto* rider = dynamic_cast<const RQVehicleViewRider*>(&vehicleView);
    return rider ? rider->confirmWebView() : nullptr;
}

// The HTML the cache holds for the page, in the cache; nullptr when it holds none.
const std::string* cachedHTMLText(const std::optional<platform::Json>& cache, std::string_view pageID)
{
    const platform::Json* entry = cache ? platform::jsonFind(*cache, pageID) : nullptr;
    const platform::Json* html = entry && entry->is_object() ? platform::jsonFind(*entry, kHTMLKey) : nullptr;
    if (!html || !html->is_string())
        return nullptr;
    // Points into the cache's own text, so it is good only until that cache is changed or
    // replaced.
    return &html->get_ref<const std::string&>();
}

// Copies the text out, since a caller may keep it beyond the next update, which replaces the
// cache.
std::optional<std::string> cachedHTML(const std::optional<platform::Json>& cache, std::string_view pageID)
{
    const std::string* html = cachedHTMLText(cache, pageID);
    return html ? std::optional<std::string>(*html) : std::nullopt;
}

// The new cache of the pages `pageOf` finds in the products, keeping the old HTML of pages that
// came with their id only.
std::optional<platform::Json> rebuiltCache(const std::optional<platform::Json>& oldCache,
    const std::optional<RQCity::VehicleViews>& vehicleViews,
    std::shared_ptr<RQWebView> (*pageOf)(const RQVehicleView&))
{
    std::optional<platform::Json> cache;
    if (!vehicleViews)
        return cache;
    for (const auto& [key, vehicleView] : *vehicleViews) {
        auto page = vehicleView ? pageOf(*vehicleView) : nullptr;
        if (!page || !page->identifier())
            continue;
        const std::string& pageID = *page->identifier();
        // The old cache stays whole until the new one replaces it, so its text is copied once,
        // straight into the new entry.
        const std::string* html = page->HTML() ? &*page->HTML() : cachedHTMLText(oldCache, pageID);
        if (!html)
            continue;
        // Made with the first entry, so products without a usable page leave the cache none and
        // not an empty object.
        if (!cache)
            cache = platform::Json::object();
        // Entries are keyed by page id: when two products name the same page, the one visited
        // later replaces the entry, and the page is then listed under that product's key alone.
        platform::Json entry = platform::Json::object();
        auto& fields = entry.get_ref<platform::Json::object_t&>();
        fields.emplace(kHTMLKey, *html);
        fields.emplace(kVehicleViewIdKey, key);
        (*cache)[pageID] = std::move(entry);
    }
    return cache;
}

void handOn(const platform::Seam<void(const std::optional<platform::Json>&)>& setter,
    const std::optional<platform::Json>& cache)
{
    // An unset hook is skipped. A set one is called after each update, with none when the cache
    // holds no entry.
    if (setter)
        setter(RQHTMLCache::pingDictionaryForCache(cache));
}

std::optional<RQCity::VehicleViews> sharedCityVehicleViews()
{
    return RQCity::sharedInstance()->vehicleViews();
}

} // namespace

RQHTMLCache::RQHTMLCache() = default;
RQHTMLCache::~RQHTMLCache() = default;

void RQHTMLCache::updateSurgeHTMLCache(const std::optional<RQCity::VehicleViews>& vehicleViews)
{
    platform::assertMainThread();
    // For example, the old cache holds HTML for "p3" and product "8" now sends "p3" without HTML:
    // the new entry keeps the old text, and the hook receives {"8": "p3"}.
    m_surgeHTMLCache = rebuiltCache(m_surgeHTMLCache, vehicleViews, &surgePage);
    handOn(RQApplicationHooks::shared().setSurgeWebViewIDDictionary, m_surgeHTMLCache);
}

void RQHTMLCache::updateConfirmHTMLCache(const std::optional<RQCity::VehicleViews>& vehicleViews)
{
    platform::assertMainThread();
    m_confirmHTMLCache = rebuiltCache(m_confirmHTMLCache, vehicleViews, &confirmPage);
    handOn(RQApplicationHooks::shared().setConfirmWebViewIDDictionary, m_confirmHTMLCache);
}

void RQHTMLCache::updateSurgeHTMLCache() { updateSurgeHTMLCache(sharedCityVehicleViews()); }
void RQHTMLCache::updateConfirmHTMLCache() { updateConfirmHTMLCache(sharedCityVehicleViews()); }

std::optional<std::string> RQHTMLCache::htmlForSurgeWebViewId(std::string_view pageID) const
{
    return cachedHTML(m_surgeHTMLCache, pageID);
}

std::optional<std::string> RQHTMLCache::htmlForConfirmWebViewId(std::string_view pageID) const
{
    return cachedHTML(m_confirmHTMLCache, pageID);
}

std::optional<platform::Json> RQHTMLCache::pingDictionaryForCache(const std::optional<platform::Json>& cache)
{
    // Callers may pass any Json, so the shape is checked here and again for each entry below.
    if (!cache || !cache->is_object() || cache->empty())
        return std::nullopt;
    platform::Json form = platform::Json::object();
    for (auto it = cache->begin(); it != cache->end(); ++it) {
        const platform::Json* vehicleViewID
            = it.value().is_object() ? platform::jsonFind(it.value(), kVehicleViewIdKey) : nullptr;
        // Turns the mapping round, from page to product into product to page. Entries that name no
        // product are skipped, so a cache made up of such entries gives an empty object, not none.
        if (vehicleViewID && vehicleViewID->is_string())
            form[vehicleViewID->get<std::string>()] = it.key();
    }
    return form;
}

} // namespace rider
