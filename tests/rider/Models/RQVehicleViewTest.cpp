/*
 * Feeds ping JSON to vehicle views and surges and checks what their getters then give. Text runs
 * through parsed or update into updateWithPingResponse, mostly from a table of cases covering
 * missing keys, nulls and values of the wrong kind. Surges inside a view are made by the
 * application hook that SetUp installs, so the tests share that global hook and the developer
 * settings. Several tests update one view twice, because what an update keeps matters as much as
 * what it reads.
 */
#include "rider/Models/RQVehicleView.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/model/ModelClassBuilder.h"
#include "platform/model/PropertyValue.h"
#include "platform/model/ValueTransformer.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQSurge.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace tavo::test;
using namespace rider;
using platform::Json;

namespace {

// The application's surge, as the hook makes it.
class SampleSurge final : public platform::ModelBase<SampleSurge, RQSurge> {
public:
    // The class description is built on the first call and held by a function-local static, so the
    // returned reference stays valid for later calls.
    static const platform::ModelClass& staticModelClass()
    {
        static const auto cls = classBuilder("SampleSurge").build();
        return *cls;
    }
};

class RQVehicleViewTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // The rider counts as an admin in each test here, including the one below that switches
        // surge off through the developer settings.
        RQDeveloper::hooks().signedInRiderIsAdmin = [] { return true; };
        // A view cannot make a surge from a dictionary without this factory. Returning the
        // subclass lets a test tell by a cast that the hook was used.
        RQApplicationHooks::shared().surgeRiderCreate = [] { return std::make_shared<SampleSurge>(); };
    }

    // Starts from a new view, so what the getters give comes from this text alone or from the
    // defaults. Use update to see what a second answer does to an existing view.
    static std::shared_ptr<RQVehicleView> parsed(const std::string& text)
    {
        auto view = std::make_shared<RQVehicleView>();
        update(*view, text);
        return view;
    }
    static void update(RQVehicleView& view, const std::string& text)
    {
        const auto json = Json::parse(text);
        // The view gets a pointer to a local value, which is gone once update returns.
        view.updateWithPingResponse(&json);
    }
    static std::shared_ptr<RQDeveloperRider> developer() { return RQSharedDeveloperRider(); }
};

TEST_F(RQVehicleViewTest, ReadsEachKeyWithItsFallback)
{
    struct Case {
        const char* json;
        std::optional<std::string> description;
        std::optional<std::string> uuid;
        Json identifier;
        std::optional<std::int64_t> capacity;
    };
    // The fallbacks differ by key: the description becomes an empty string and the id becomes 0,
    // while uuid and capacity become none. The id keeps the kind it was sent in, so 8 stays a
    // number and "8" a string, but an object falls back to 0. A capacity of "4" is not converted.
    const Case cases[] = {
        { R"({"description": "Car", "uuid": "u-8", "id": 8, "capacity": 4})", "Car", "u-8", 8, 4 },
        { R"({"id": "8"})", "", std::nullopt, "8", std::nullopt },
        { "{}", "", std::nullopt, 0, std::nullopt },
        { R"({"description": null, "uuid": null, "id": null, "capacity": null})", "", std::nullopt, 0, std::nullopt },
        { R"({"description": 5, "uuid": [], "id": {}, "capacity": "4"})", "", std::nullopt, 0, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto view = parsed(c.json);
        EXPECT_EQ(view->shortDescription(), c.description);
        EXPECT_EQ(view->uuid(), c.uuid);
        EXPECT_EQ(view->identifier(), c.identifier);
        EXPECT_EQ(view->capacity(), c.capacity);
        // None of the inputs names these keys, so the remaining checks pin the defaults of an
        // otherwise filled view.
        EXPECT_EQ(view->surge(), nullptr);
        EXPECT_EQ(view->mapImages(), std::nullopt);
        EXPECT_EQ(view->monoImages(), std::nullopt);
        EXPECT_EQ(view->routeLineDisplayOptions(), 0u);
        EXPECT_EQ(view->destinationEntryType(), kRQDestinationEntryOptional);
    }
}

TEST_F(RQVehicleViewTest, CombinesTheRouteLineOptionNames)
{
    struct Case {
        const char* list;
        std::uint64_t options;
    };
    // Each name stands for one bit, WaitingForPickupHidden for 1 and OnTripHidden for 2, and the
    // bits are combined with OR. Both together give 3, while OnTripHidden twice stays 2, where
    // adding would give 4. Unknown names and entries that are not strings are skipped without
    // spoiling the rest, and a name outside a list gives 0.
    const Case cases[] = {
        { R"(["WaitingForPickupHidden", "OnTripHidden"])", 3 },
        { R"(["WaitingForPickupHidden"])", 1 },
        { R"(["OnTripHidden", "OnTripHidden"])", 2 },
        { R"(["Sometimes"])", 0 },
        { R"(["Sometimes", "OnTripHidden", 1, null])", 2 },
        { "[]", 0 },
        { R"("OnTripHidden")", 0 },
        { "null", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        // The list text is pasted in unquoted, so "null" becomes a JSON null and the quoted name a
        // JSON string.
        EXPECT_EQ(parsed(std::string(R"({"routeLineDisplay": )") + c.list + "}")->routeLineDisplayOptions(), c.options);
    }
}

TEST_F(RQVehicleViewTest, TheDestinationEntryFallsBackToTheOlderRequiredFlag)
{
    struct Case {
        const char* json;
        std::uint64_t type;
    };
    // The flag is read as a truth value, so the number 1 counts as true, but the string "yes" does
    // not. An unknown name such as "mandatory" ends as optional when no flag is given.
    const Case cases[] = {
        { R"({"destinationEntry": "optional"})", kRQDestinationEntryOptional },
        { R"({"destinationEntry": "requiredNotEditable"})", kRQDestinationEntryRequiredNotEditable },
        { R"({"destinationEntry": "hidden"})", kRQDestinationEntryHidden },
        { R"({"destinationEntry": "mandatory"})", kRQDestinationEntryOptional },
        { R"({"isDestinationRequired": true})", kRQDestinationEntryRequiredNotEditable },
        { R"({"isDestinationRequired": 1})", kRQDestinationEntryRequiredNotEditable },
        { R"({"isDestinationRequired": false})", kRQDestinationEntryOptional },
        { R"({"isDestinationRequired": "yes"})", kRQDestinationEntryOptional },
        { "{}", kRQDestinationEntryOptional },
        // The name wins over the flag.
        { R"({"destinationEntry": "hidden", "isDestinationRequired": true})", kRQDestinationEntryHidden },
        { R"({"destinationEntry": "optional", "isDestinationRequired": true})", kRQDestinationEntryOptional },
        // A name of another kind counts as missing.
        { R"({"destinationEntry": 2, "isDestinationRequired": true})", kRQDestinationEntryRequiredNotEditable },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(parsed(c.json)->destinationEntryType(), c.type);
    }
}

TEST_F(RQVehicleViewTest, TheTransformersMapBothWays)
{
    auto routeLine = RQVehicleView::routeLineDisplayOptionsJSONTransformer();
    // The transformer works on a single name and takes null as 0. It accepts a bare "OnTripHidden"
    // as 2, although a view that gets the same bare string for its list ends with 0.
    EXPECT_EQ(routeLine->transformedValue(Json(nullptr)), platform::PropertyValue(0));
    EXPECT_EQ(routeLine->transformedValue("OnTripHidden"), platform::PropertyValue(2));
    EXPECT_EQ(routeLine->reverseTransformedValue(1), platform::PropertyValue("WaitingForPickupHidden"));
    auto entry = RQVehicleView::destinationEntryTypeJSONTransformer();
    EXPECT_EQ(entry->transformedValue("hidden"), platform::PropertyValue(2));
    // The transformer itself has no fallback: an unknown name gives none here, and only the parsed
    // view turns it into optional.
    EXPECT_TRUE(entry->transformedValue("mandatory").isNone());
    EXPECT_EQ(entry->reverseTransformedValue(1), platform::PropertyValue("requiredNotEditable"));
}

TEST_F(RQVehicleViewTest, ASurgeDictionaryBecomesANewSurgeOfTheApplicationsClass)
{
    auto view = parsed(R"({"surge": {"multiplier": 1.5}})");
    ASSERT_TRUE(std::dynamic_pointer_cast<SampleSurge>(view->surge()));
    EXPECT_EQ(view->surge()->multiplier(), 1.5);
    // Holding the old surge keeps it alive, so a new surge cannot reuse its address and the
    // pointer comparisons below mean what they say.
    const auto earlier = view->surge();

    // Without a dictionary the surge stays.
    for (const char* json : { "{}", R"({"surge": null})", R"({"surge": 2.0})" }) {
        SCOPED_TRACE(json);
        update(*view, json);
        EXPECT_EQ(view->surge(), earlier);
    }
    update(*view, R"({"surge": {"multiplier": 2}})");
    // A new dictionary replaces the object and does not write into the old one: whoever still
    // holds the earlier surge goes on reading 1.5.
    EXPECT_NE(view->surge(), earlier);
    EXPECT_EQ(view->surge()->multiplier(), 2);
    EXPECT_EQ(earlier->multiplier(), 1.5);
}

TEST_F(RQVehicleViewTest, WithSurgeDisabledByAnEmployeeAProductKeepsTheSurgeItHad)
{
    auto view = parsed(R"({"surge": {"multiplier": 1.5}})");
    const auto earlier = view->surge();
    // Set after the first parse, so that the view already has a surge to keep when the next
    // dictionary is ignored.
    developer()->setEnableAllCarTypesAndDisableSurge(true);
    update(*view, R"({"surge": {"multiplier": 3}})");
    EXPECT_EQ(view->surge(), earlier);
    // A view first filled while the switch is on has no earlier surge to keep, so it ends with
    // none.
    EXPECT_EQ(parsed(R"({"surge": {"multiplier": 3}})")->surge(), nullptr);
}

TEST_F(RQVehicleViewTest, ASurgeNeedsTheApplicationsHook)
{
    RQApplicationHooks::shared().surgeRiderCreate = nullptr;
    // A missing factory is a logic_error and not a silently absent surge. It is needed only when a
    // surge dictionary arrives, which is why the empty answer below passes.
    EXPECT_THROW(parsed(R"({"surge": {"multiplier": 1.5}})"), std::logic_error);
    EXPECT_NO_THROW(parsed("{}"));
}

TEST_F(RQVehicleViewTest, SurgesOnlyAboveOne)
{
    struct Case {
        const char* json;
        bool surging;
    };
    // The comparison is strict and in single precision. Neighbouring floats just above 1 lie about
    // 0.00000012 apart, so 1.00000001 rounds to exactly 1 and does not count, while 1.01 stays
    // above. A missing surge or multiplier counts as not surging.
    const Case cases[] = {
        { "{}", false },
        { R"({"surge": {}})", false },
        { R"({"surge": {"multiplier": 1}})", false },
        { R"({"surge": {"multiplier": 1.00000001}})", false }, // Equal to 1 in single precision.
        { R"({"surge": {"multiplier": 1.01}})", true },
        { R"({"surge": {"multiplier": 0.5}})", false },
        { R"({"surge": {"multiplier": 4.2}})", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(parsed(c.json)->isSurging(), c.surging);
    }
}

TEST_F(RQVehicleViewTest, SavingsAgainstATaxiOnlyForTheComparedProductWhileSurging)
{
    struct Case {
        const char* uuid;
        const char* multiplier;
        std::optional<std::string> savings;
    };
    // The saving falls in steps as the multiplier rises. The values 1.25, 1.5 and 1.75 still
    // belong to the lower step, while 1.3, 1.6 and 1.8 are already in the next, and from 1.8 on
    // there is no saving to show. A multiplier of 1 gives none because the product is not surging.
    const Case cases[] = {
        { kRQSavingsVsTaxiVehicleViewUUID, "1", std::nullopt },
        { kRQSavingsVsTaxiVehicleViewUUID, "1.1", "39%" },
        { kRQSavingsVsTaxiVehicleViewUUID, "1.25", "39%" },
        { kRQSavingsVsTaxiVehicleViewUUID, "1.3", "27%" },
        { kRQSavingsVsTaxiVehicleViewUUID, "1.5", "27%" },
        { kRQSavingsVsTaxiVehicleViewUUID, "1.6", "14%" },
        { kRQSavingsVsTaxiVehicleViewUUID, "1.75", "14%" },
        { kRQSavingsVsTaxiVehicleViewUUID, "1.8", std::nullopt },
        { kRQSavingsVsTaxiVehicleViewUUID, "2", std::nullopt },
        { kRQSavingsVsTaxiVehicleViewUUID, "2.5", std::nullopt },
        { "another-product", "1.1", std::nullopt },
    };
    for (const auto& c : cases) {
        // The multiplier is kept as text and inserted without quotes, so the JSON holds exactly
        // the number written in the table.
        const std::string json
            = std::string(R"({"uuid": ")") + c.uuid + R"(", "surge": {"multiplier": )" + c.multiplier + "}}";
        SCOPED_TRACE(json);
        EXPECT_EQ(parsed(json)->getPercentageSavingsVsTaxiString(), c.savings);
    }
    // The compared product without any surge must also give none, a case the table cannot express
    // because each row has a multiplier.
    EXPECT_EQ(parsed(std::string(R"({"uuid": ")") + kRQSavingsVsTaxiVehicleViewUUID + R"("})")
                  ->getPercentageSavingsVsTaxiString(),
        std::nullopt);
}

TEST_F(RQVehicleViewTest, PicturesAreNoneForAnEmptyListAndThenRunNoBlock)
{
    // The 7 is no dictionary and is dropped, so three entries leave two pictures and the first one
    // is the second entry sent.
    auto view = parsed(R"({"mapImages": [], "monoImages": [7, {"url": "https://img.example/mono.png"}, {"url": "b"}]})");
    EXPECT_EQ(view->mapImages(), std::nullopt);
    ASSERT_TRUE(view->monoImages());
    ASSERT_EQ(view->monoImages()->size(), 2u);
    EXPECT_EQ(view->monoImages()->front()->URL(), "https://img.example/mono.png");

    int blocks = 0;
    // The three blocks share one counter, so a call to whichever of them shows. With no map
    // picture even the block before the download must stay silent.
    view->mapImageWithPreDownloadBlock([&] { ++blocks; }, [&](const auto&) { ++blocks; }, [&](const auto&) { ++blocks; });
    // Pending work runs before the count is read, so a block that was merely put off would be
    // noticed too.
    runPending();
    EXPECT_EQ(blocks, 0);
    EXPECT_EQ(parsed(R"({"mapImages": "a.png"})")->mapImages(), std::nullopt);
}

// Takes over the whole fixture, which gives the surge tests their own suite name with the same
// setup.
class RQSurgeTest : public RQVehicleViewTest { };

TEST_F(RQSurgeTest, WritesTheMultiplierWithOneToFiveFractionDigitsInTheCurrentLocale)
{
    struct Case {
        const char* locale;
        std::optional<double> multiplier;
        std::optional<std::string> text;
    };
    // At least one fraction digit is written, so 2 becomes "2.0", and at most five, so 1.123456789
    // is rounded up to "1.12346". The decimal sign follows the locale, and no multiplier gives no
    // text instead of a zero.
    const Case cases[] = {
        { "en_US", 2, "2.0" },
        { "en_US", 1.25, "1.25" },
        { "en_US", 1.123456789, "1.12346" },
        { "en_US", std::nullopt, std::nullopt },
        { "fr_FR", 1.25, "1,25" },
        { "de_DE", 2, "2,0" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // The formatter is made once, in the locale of its first use: each locale starts afresh.
        platform::SharedInstances::resetAll();
        platform::Locale::setCurrentForTesting(c.locale);
        RQSurge surge;
        surge.setMultiplier(c.multiplier);
        EXPECT_EQ(surge.multiplierString(), c.text);
    }
}

TEST_F(RQSurgeTest, ReadsTheMultiplier)
{
    struct Case {
        const char* json;
        std::optional<double> multiplier;
    };
    // A number in quotes is not converted; it leaves the multiplier as absent as a missing key
    // does.
    const Case cases[] = {
        { R"({"multiplier": 1.7})", 1.7 },
        { "{}", std::nullopt },
        { R"({"multiplier": "1.7"})", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        RQSurge surge;
        const auto json = Json::parse(c.json);
        // The surge is updated directly here, without a view around it, so the factory hook plays
        // no part.
        surge.updateWithPingResponse(&json);
        EXPECT_EQ(surge.multiplier(), c.multiplier);
    }
}

} // namespace
