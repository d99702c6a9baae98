/*
 * Checks how the shared city turns a ping's JSON into its properties and when it announces that
 * they changed. The fixture installs the sample hooks, starts a log of the city's change
 * notification and then takes the shared instance as a SampleCity. Tests feed JSON text through
 * updateWithPingResponse and read back the getters, the log or both. Where a later step is the
 * subject, the log is cleared first, so that what it holds afterwards belongs to that step.
 */
#include "rider/Models/RQCity.h"

#include "ModelTestSupport.h"
#include "platform/foundation/Json.h"
#include "platform/model/ModelClass.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQTypeValidationReporter.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using platform::Json;
using rider::kCityPropChangedKey;
using rider::kCityPropChangedNotification;
using rider::RQModel;

class RQCityTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // The hooks must be in place before sharedInstance is asked for: the cast below is
        // unchecked and holds only if the shared city was made as a SampleCity.
        SampleCity::installHooks();
        log.emplace(std::vector<std::string> { kCityPropChangedNotification });
        city = std::static_pointer_cast<SampleCity>(rider::RQCity::sharedInstance());
    }

    void feed(const char* json)
    {
        Json response = platform::parseJson(json).value();
        city->updateWithPingResponse(&response);
    }

    std::shared_ptr<SampleVehicleView> vehicleView(const std::string& id) const
    {
        // The city must already hold vehicle views, because the arrow on an empty optional is
        // undefined. An unknown id makes at() throw.
        return std::static_pointer_cast<SampleVehicleView>(city->vehicleViews()->at(id));
    }

    std::shared_ptr<SampleCity> city;
    std::optional<NotificationLog> log; // Made after the fixture resets the notification centre.
};

// The JSON keys countryIso2 and defaultVehicleViewId are spelled differently from the property
// names countryISO2 and defaultVehicleViewID, which are the ones a notification lists.
constexpr const char* kChicago = R"({
    "countryIso2": "us", "currencyCode": "USD", "cityName": "chicago", "defaultVehicleViewId": 8,
    "vehicleViews": { "8": { "description": "Car", "capacity": 4 }, "3": { "description": "SUV", "capacity": 6 } } })";

TEST_F(RQCityTest, ParsesItsKeysAndAnnouncesThemWithTheSubclassKeysOnce)
{
    feed(kChicago);

    EXPECT_EQ(city->countryISO2(), "US"); // Upper-cased.
    EXPECT_EQ(city->currencyCode(), "USD");
    EXPECT_EQ(city->cityName(), "chicago");
    ASSERT_TRUE(city->vehicleViews());
    EXPECT_EQ(city->vehicleViews()->size(), 2u);
    EXPECT_EQ(vehicleView("3")->capacity(), 6);

    // Five properties changed but one post went out. The default id belongs to the subclass, since
    // RQCity's own property list lacks it, so both classes' changes must be gathered before
    // posting.
    ASSERT_EQ(log->entries().size(), 1u);
    EXPECT_EQ(log->entries()[0].sender, nullptr);
    EXPECT_EQ(log->entries()[0].userInfo.begin().key(), kCityPropChangedKey);
    EXPECT_EQ(log->entries()[0].keys,
        (std::vector<std::string> {
            "cityName", "countryISO2", "currencyCode", "defaultVehicleViewID", "vehicleViews" }));
}

TEST_F(RQCityTest, ACityWithoutVehicleViewsHasAnEmptyDictionaryNotNone)
{
    const char* cases[] = { R"({"cityName": "x"})", R"({"vehicleViews": null})", R"({"vehicleViews": []})" };
    for (const char* json : cases) {
        SCOPED_TRACE(json);
        feed(json);
        // This asks only whether the optional holds a value; emptiness is checked apart. The state
        // without a value is the one clear() leaves.
        ASSERT_TRUE(city->vehicleViews());
        EXPECT_TRUE(city->vehicleViews()->empty());
    }
    city->updateWithPingResponse(nullptr);
    ASSERT_TRUE(city->vehicleViews());
    EXPECT_TRUE(city->vehicleViews()->empty());
}

TEST_F(RQCityTest, ASecondIdenticalPingRecordsNoChangeAndPostsNothing)
{
    feed(kChicago);
    // Holding the first object keeps its address from being reused, so the pointer comparison at
    // the end means something.
    auto firstCar = vehicleView("8");
    log->clear();

    feed(kChicago);

    // Each ping builds its vehicle views anew, so changes have to be found by value. Comparing
    // pointers would announce a change here.
    EXPECT_TRUE(log->entries().empty());
    EXPECT_NE(vehicleView("8"), firstCar); // New objects, equal in value.
}

TEST_F(RQCityTest, SameCountryCurrencyAndNameWithoutVehicleViewsPostNothing)
{
    feed(R"({"countryIso2": "US", "currencyCode": "USD", "cityName": "chicago"})");
    log->clear();
    // The country differs only in case from the one before. It is compared after upper-casing, so
    // "us" equals the stored "US".
    feed(R"({"countryIso2": "us", "currencyCode": "USD", "cityName": "chicago"})");
    EXPECT_TRUE(log->entries().empty());
}

TEST_F(RQCityTest, VehicleViewsChangeWhenAProductDiffersOrTheIdsChange)
{
    struct Case {
        const char* what;
        const char* vehicleViews;
        bool changed;
    };
    const Case cases[] = {
        { "the same products", R"({"8": {"description": "Car", "capacity": 4}})", false },
        { "a product that differs in value", R"({"8": {"description": "Car", "capacity": 5}})", true },
        { "another set of ids", R"({"9": {"description": "Car", "capacity": 4}})", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Brings the city back to the same start for each case. After the capacity 5 case this
        // feed is itself a change, from 5 to 4, which is why the log is cleared after it.
        feed(R"({"vehicleViews": {"8": {"description": "Car", "capacity": 4}}})");
        log->clear();
        feed((std::string(R"({"vehicleViews": )") + c.vehicleViews + "}").c_str());
        EXPECT_EQ(!log->entries().empty(), c.changed);
    }
}

TEST_F(RQCityTest, LeavesOutAVehicleViewThatIsNoDictionaryAndReportsIt)
{
    std::vector<std::string> uploads;
    auto& reporter = rider::RQTypeValidationReporter::shared();
    reporter.setCredentialsSource([] {
        return rider::RQTypeValidationReporter::Credentials { "uuid", "token" };
    });
    reporter.setLogUploader([&](const std::string& description, const std::string&, const std::string&) {
        uploads.push_back(description);
    });

    feed(R"({"vehicleViews": {"8": {"description": "Car"}, "9": "Van"}})");

    ASSERT_TRUE(city->vehicleViews());
    EXPECT_EQ(city->vehicleViews()->size(), 1u);
    // The bad entry costs only itself: view 8 stays. The report names the concrete class and the
    // full path to the entry, vehicleViews.9.
    EXPECT_EQ(uploads,
        std::vector<std::string> { "TYPE VALIDATION ERROR: SampleCity returned NSString instead of "
                                   "NSDictionary for key vehicleViews.9" });
}

TEST_F(RQCityTest, ClearPostsNothingAndKeepsTheCountry)
{
    feed(kChicago);
    log->clear();

    // The default id is cleared too, so clearing reaches the subclass's property as well.
    city->clear();

    EXPECT_TRUE(log->entries().empty());
    EXPECT_EQ(city->vehicleViews(), std::nullopt);
    EXPECT_EQ(city->currencyCode(), std::nullopt);
    EXPECT_EQ(city->cityName(), std::nullopt);
    EXPECT_EQ(city->defaultVehicleViewID(), std::nullopt);
    EXPECT_EQ(city->countryISO2(), "US");
}

TEST_F(RQCityTest, ClearInsideABulkUpdateIsAnnouncedWithTheCity)
{
    feed(kChicago);
    log->clear();
    RQModel::beginBulkUpdates();
    // These values equal the ones already held, so this feed adds no change. The keys announced at
    // the end come from clear() alone, and countryISO2 is not among them because clear() keeps it.
    feed(R"({"countryIso2": "US", "currencyCode": "USD", "cityName": "chicago", "defaultVehicleViewId": 8,
        "vehicleViews": {"8": {"description": "Car", "capacity": 4}, "3": {"description": "SUV", "capacity": 6}}})");
    city->clear(); // The city is held: the recorder still hears it.
    RQModel::endBulkUpdates();
    ASSERT_EQ(log->entries().size(), 1u);
    EXPECT_EQ(log->entries()[0].keys,
        (std::vector<std::string> { "cityName", "currencyCode", "defaultVehicleViewID", "vehicleViews" }));
}

TEST_F(RQCityTest, ParsingProductsNeedsTheApplicationsHook)
{
    // A missing hook is an error, not a reason to skip the products. The JSON fed here has to
    // contain vehicle views, or the hook would not be needed.
    rider::RQApplicationHooks::shared().vehicleViewRiderCreate = nullptr;
    EXPECT_THROW(feed(kChicago), std::logic_error);
}

TEST_F(RQCityTest, ItsPropertiesAreSettableByNameInDeclarationOrder)
{
    EXPECT_EQ(rider::RQCity::staticModelClass().propertyKeys(),
        (std::vector<std::string> { "vehicleViews", "countryISO2", "currencyCode", "cityName" }));
    // updateWithDictionary is given property names here, the ones listed above, not the ping's
    // keys.
    city->updateWithDictionary(Json { { "cityName", "lyon" }, { "currencyCode", "EUR" } });
    EXPECT_EQ(city->cityName(), "lyon");
    EXPECT_EQ(city->currencyCode(), "EUR");
}

} // namespace
} // namespace tavo::test
