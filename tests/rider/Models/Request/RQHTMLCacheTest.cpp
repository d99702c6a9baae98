/*
 * Checks the caches that keep the HTML of surge and confirm pages between ping answers. Products
 * built from JSON are handed to both caches, which store pages by id and pass a form of product
 * key to page id to the application hooks. The fixture records those forms, so a test can compare
 * what is cached with what was sent. Most tests rebuild more than once, since what survives a
 * rebuild is the main point.
 */
#include "rider/Models/Request/RQHTMLCache.h"

#include "platform/foundation/Json.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQVehicleView.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace tavo::test;
using namespace rider;
using platform::Json;

namespace {

class RQHTMLCacheTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // Installed before the two form hooks are replaced, so that the recording lambdas are the
        // ones left in place.
        RQInstallRiderApplicationHooks();
        auto& hooks = RQApplicationHooks::shared();
        // A form of none is recorded as well, so the vector shows that the hook was called even
        // when there was nothing to send.
        hooks.setSurgeWebViewIDDictionary = [this](const std::optional<Json>& form) { surgeForms.push_back(form); };
        hooks.setConfirmWebViewIDDictionary = [this](const std::optional<Json>& form) { confirmForms.push_back(form); };
    }

    static std::shared_ptr<RQHTMLCache> cache() { return RQHTMLCache::sharedInstance(); }

    // The city's products from {key: the product's ping data}.
    static RQCity::VehicleViews products(const char* json)
    {
        RQCity::VehicleViews vehicleViews;
        const Json entries = Json::parse(json);
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            auto vehicleView = RQVehicleViewRiderCreate();
            // The pointer refers to a value inside entries, which lives until this function
            // returns.
            vehicleView->updateWithPingResponse(&it.value());
            vehicleViews.emplace(it.key(), std::move(vehicleView));
        }
        return vehicleViews;
    }

    // Both caches rebuilt from the same products.
    static void rebuild(const char* json)
    {
        const auto vehicleViews = products(json);
        cache()->updateSurgeHTMLCache(vehicleViews);
        cache()->updateConfirmHTMLCache(vehicleViews);
    }

    std::vector<std::optional<Json>> surgeForms;
    std::vector<std::optional<Json>> confirmForms;
};

TEST_F(RQHTMLCacheTest, KeepsAPagesHTMLWhenLaterAnswersSendItsIdOnly)
{
    rebuild(R"({"8": {"surge": {"multiplier": 2, "webView": {"id": "s1", "html": "<p>2x</p>"}},
                      "confirmWebView": {"id": "c1", "html": "<p>Sure?</p>"}}})");
    // The second round matters: it finds the HTML only if the first rebuild with an id alone
    // carried it over into the new cache.
    for (int i = 0; i < 2; ++i) {
        rebuild(R"({"8": {"surge": {"multiplier": 2, "webView": {"id": "s1"}}, "confirmWebView": {"id": "c1"}}})");
        EXPECT_EQ(cache()->htmlForSurgeWebViewId("s1"), "<p>2x</p>");
        EXPECT_EQ(cache()->htmlForConfirmWebViewId("c1"), "<p>Sure?</p>");
    }
    // The form maps product to page, the reverse of the cache, which is keyed by page id and holds
    // the product key beside the HTML.
    EXPECT_EQ(surgeForms.back(), (Json { { "8", "s1" } }));
    EXPECT_EQ(confirmForms.back(), (Json { { "8", "c1" } }));
    EXPECT_EQ(cache()->surgeHTMLCache(), (Json { { "s1", { { "html", "<p>2x</p>" }, { "vehicleViewId", "8" } } } }));
}

TEST_F(RQHTMLCacheTest, NewHTMLReplacesTheCachedHTML)
{
    rebuild(R"({"8": {"confirmWebView": {"id": "c1", "html": "old"}}})");
    rebuild(R"({"8": {"confirmWebView": {"id": "c1", "html": "new"}}})");
    EXPECT_EQ(cache()->htmlForConfirmWebViewId("c1"), "new");
}

TEST_F(RQHTMLCacheTest, APageWithoutHTMLOrIdThatTheCacheDoesNotHoldIsLeftOut)
{
    // Shows three ways to have no usable page: an id whose HTML was never sent, HTML without an
    // id, and a surge without a page.
    rebuild(R"({"8": {"surge": {"multiplier": 2, "webView": {"id": "s9"}}, "confirmWebView": {"html": "<p>no id</p>"}},
               "3": {"surge": {"multiplier": 2}}})");

    EXPECT_FALSE(cache()->htmlForSurgeWebViewId("s9"));
    EXPECT_FALSE(cache()->surgeHTMLCache());
    EXPECT_FALSE(cache()->confirmHTMLCache());
    // Exactly one call is expected, carrying none: the hook is told even when no page is left.
    EXPECT_EQ(surgeForms, std::vector<std::optional<Json>> { std::nullopt });
    EXPECT_EQ(confirmForms, std::vector<std::optional<Json>> { std::nullopt });
}

TEST_F(RQHTMLCacheTest, APageNoProductNamesIsDroppedAndItsIdAloneDoesNotBringItBack)
{
    rebuild(R"({"8": {"surge": {"multiplier": 2, "webView": {"id": "s1", "html": "<p>2x</p>"}}}})");
    // Product 8 is still there but names no page, which is enough to drop s1.
    rebuild(R"({"8": {}})");
    EXPECT_FALSE(cache()->htmlForSurgeWebViewId("s1"));
    EXPECT_FALSE(cache()->surgeHTMLCache()); // Back to none, not an empty dictionary.

    // The id now meets a cache that no longer holds s1, so the HTML has to be sent again before
    // the page is known.
    rebuild(R"({"8": {"surge": {"multiplier": 2, "webView": {"id": "s1"}}}})");
    EXPECT_FALSE(cache()->htmlForSurgeWebViewId("s1"));
    EXPECT_EQ(surgeForms.back(), std::nullopt);
}

TEST_F(RQHTMLCacheTest, TwoProductsNamingOnePageGiveOneEntryForOneOfThem)
{
    rebuild(R"({"3": {"confirmWebView": {"id": "c1", "html": "<p>Sure?</p>"}},
               "8": {"confirmWebView": {"id": "c1", "html": "<p>Sure?</p>"}}})");

    ASSERT_TRUE(cache()->confirmHTMLCache());
    // Pages are keyed by id, so the second product meets the same entry and adds no other.
    EXPECT_EQ(cache()->confirmHTMLCache()->size(), 1u);
    const auto form = confirmForms.back();
    ASSERT_TRUE(form);
    ASSERT_EQ(form->size(), 1u);
    EXPECT_EQ(form->begin().value(), "c1");
    // Which of the two products keeps the page is left open, and code that reads the form must not
    // count on either.
    EXPECT_TRUE(form->begin().key() == "3" || form->begin().key() == "8");
}

TEST_F(RQHTMLCacheTest, AnswersNothingForAnUnknownIdOrBeforeAnyRebuild)
{
    EXPECT_FALSE(cache()->htmlForSurgeWebViewId("s1"));
    EXPECT_FALSE(cache()->htmlForConfirmWebViewId("c1"));
    EXPECT_FALSE(cache()->surgeWebViewIDDictionary());

    rebuild(R"({"8": {"confirmWebView": {"id": "c1", "html": "<p>Sure?</p>"}}})");
    EXPECT_FALSE(cache()->htmlForConfirmWebViewId("c2"));
    // Ids are looked up per cache, so a confirm page is not found under the same id among the
    // surge pages.
    EXPECT_FALSE(cache()->htmlForSurgeWebViewId("c1")); // The other cache.
}

TEST_F(RQHTMLCacheTest, ThePingFormSkipsEntriesThatNameNoProduct)
{
    struct Case {
        std::optional<Json> cache;
        std::optional<Json> form;
    };
    // Building the form turns the cache round: s1 with vehicleViewId "8" becomes "8" to "s1",
    // while s2 has no product and is skipped. An empty cache gives none, just as a missing one
    // does.
    const Case cases[] = {
        { std::nullopt, std::nullopt },
        { Json::object(), std::nullopt },
        { Json { { "s1", { { "html", "x" }, { "vehicleViewId", "8" } } }, { "s2", { { "html", "y" } } } },
            Json { { "8", "s1" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cache ? c.cache->dump() : "none");
        EXPECT_EQ(RQHTMLCache::pingDictionaryForCache(c.cache), c.form);
    }
}

TEST_F(RQHTMLCacheTest, WithoutTheServicesHooksTheFormsGoNowhere)
{
    auto& hooks = RQApplicationHooks::shared();
    hooks.setSurgeWebViewIDDictionary = nullptr;
    hooks.setConfirmWebViewIDDictionary = nullptr;

    // Must run without throwing although both hooks are empty.
    rebuild(R"({"8": {"confirmWebView": {"id": "c1", "html": "<p>Sure?</p>"}}})");

    // The form can still be asked for directly, so a missing hook stops only its delivery and not
    // the caching.
    EXPECT_EQ(cache()->confirmWebViewIDDictionary(), (Json { { "8", "c1" } }));
}

} // namespace
