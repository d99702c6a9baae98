#pragma once

// The HTML of the pages the service attaches to the city's products (a surge's page and a
// product's confirmation page), kept by page id for the run, so that the service may send a page
// it knows the client holds with its id only. After every parse of the city, each cache is rebuilt
// from the city's products and its ping form ({vehicle view id: page id}) goes to the rider
// service, which sends it with the following pings ("surgeWebViewIds", "confirmWebViewIds").
//
//   RQHTMLCache::sharedInstance()->updateSurgeHTMLCache(city->vehicleViews());
//   auto html = RQHTMLCache::sharedInstance()->htmlForSurgeWebViewId("surge-page-3");
//
// A cache is a dictionary from page id to an entry {"html": the HTML, "vehicleViewId": the key of
// the product in the city's products}; it is none until it holds an entry. Nothing is stored on
// the device. Main thread only.

#include "platform/foundation/Json.h"
#include "platform/foundation/Object.h"
#include "rider/Models/RQCity.h"
#include "rider/Models/RQSingleton.h"

#include <optional>
#include <string>
#include <string_view>

namespace rider {

class RQHTMLCache final : public platform::Object, public RQSingleton<RQHTMLCache> {
public:
    RQHTMLCache();
    ~RQHTMLCache() override;

    // Rebuild one cache from these products (none: no products): a product's page is cached with
    // its HTML, or with the HTML the old cache held for its id when it comes with its id only; a
    // page with neither, or without id, is left out, and ids no product names any more are
    // forgotten. Then the cache's ping form goes to the rider service
    // (RQApplicationHooks::setSurgeWebViewIDDictionary and setConfirmWebViewIDDictionary).
    void updateSurgeHTMLCache(const std::optional<RQCity::VehicleViews>& vehicleViews);
    void updateConfirmHTMLCache(const std::optional<RQCity::VehicleViews>& vehicleViews);
    // The same from the shared city's products.
    void updateSurgeHTMLCache();
    void updateConfirmHTMLCache();

    // The cached HTML of the page with this id; none when it is not cached.
    std::optional<std::string> htmlForSurgeWebViewId(std::string_view pageID) const;
    std::optional<std::string> htmlForConfirmWebViewId(std::string_view pageID) const;

    const std::optional<platform::Json>& surgeHTMLCache() const { return m_surgeHTMLCache; }
    const std::optional<platform::Json>& confirmHTMLCache() const { return m_confirmHTMLCache; }
    // The ping forms of the two caches as they are now.
    std::optional<platform::Json> surgeWebViewIDDictionary() const { return pingDictionaryForCache(m_surgeHTMLCache); }
    std::optional<platform::Json> confirmWebViewIDDictionary() const
    {
        return pingDictionaryForCache(m_confirmHTMLCache);
    }

    // {vehicle view id: page id} for each entry that names its product; none when the cache is
    // none or empty.
    static std::optional<platform::Json> pingDictionaryForCache(const std::optional<platform::Json>& cache);

private:
    std::optional<platform::Json> m_surgeHTMLCache;
    std::optional<platform::Json> m_confirmHTMLCache;
};

} // namespace rider
