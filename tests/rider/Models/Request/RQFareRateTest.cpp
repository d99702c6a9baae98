/*
 * Checks how a fare rate reads ping JSON: which values it accepts, which it leaves absent, and
 * which it reports as being of the wrong kind. Each test feeds answers to the one fare held by its
 * fixture, so a second feed shows what an update clears. Reports are gathered through the shared
 * type validation reporter, and only in tests that call collectReports before feeding.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/Json.h"
#include "rider/Models/RQFareRateLineItem.h"
#include "rider/Models/RQTypeValidationReporter.h"
#include "rider/Models/Request/RQFareRate.h"

#include <optional>
#include <string>
#include <vector>

using namespace tavo::test;
using namespace rider;

namespace {

// Fills each rate that the tests read, so a shorter answer fed afterwards shows which of them are
// cleared.
constexpr const char* kFullFare = R"({
    "distanceUnit": "mile", "speedThresholdMps": 4.4704, "perMinute": "$0.25", "base": "$2.00",
    "baseValue": 2, "perDistanceUnit": "$1.30", "minimum": "$6.00", "safeRidesFee": "$1.65",
    "lineItems": [{"description": "Base fare", "amount": 2}, {"description": "Booking fee", "amount": 1.65}]
})";

class RQFareRateTest : public PlatformTest {
protected:
    // Updates the same fare on each call, so what a test sees after several feeds depends on their
    // order.
    void feed(const char* json)
    {
        auto parsed = platform::Json::parse(json);
        fare->updateWithPingResponse(&parsed);
    }

    // Collects the type validation errors reported while a rider is signed in.
    void collectReports()
    {
        auto& reporter = RQTypeValidationReporter::shared();
        reporter.setCredentialsSource([] { return RQTypeValidationReporter::Credentials { "uuid", "token" }; });
        // The shared reporter keeps a lambda that points to this fixture, so it is good only as
        // long as the fixture lives. Only the description is kept; the other two arguments are
        // ignored.
        reporter.setLogUploader([this](const std::string& description, const std::string&, const std::string&) {
            reports.push_back(description);
        });
    }

    std::shared_ptr<RQFareRate> fare = std::make_shared<RQFareRate>();
    std::vector<std::string> reports;
};

TEST_F(RQFareRateTest, ReadsEveryRateOfTheFare)
{
    feed(kFullFare);
    EXPECT_EQ(fare->distanceUnit(), kRQFareRateDistanceUnitMiles);
    EXPECT_EQ(fare->speedThreshold(), 4.4704);
    EXPECT_EQ(fare->perMinute(), "$0.25");
    EXPECT_EQ(fare->base(), "$2.00");
    EXPECT_EQ(fare->baseValue(), 2.0);
    EXPECT_EQ(fare->perDistanceUnit(), "$1.30");
    EXPECT_EQ(fare->minimum(), "$6.00");
    EXPECT_EQ(fare->safeRidesFee(), "$1.65");
    ASSERT_TRUE(fare->receiptLineItems());
    ASSERT_EQ(fare->receiptLineItems()->size(), 2u);
    EXPECT_EQ((*fare->receiptLineItems())[0]->lineDescription(), "Base fare");
    // Amounts arrive as numbers but are read back as text, so 2 becomes "2" and not "2.00".
    EXPECT_EQ((*fare->receiptLineItems())[0]->amount(), "2");
    EXPECT_EQ((*fare->receiptLineItems())[1]->lineDescription(), "Booking fee");
    EXPECT_EQ((*fare->receiptLineItems())[1]->amount(), "1.65");
}

TEST_F(RQFareRateTest, CountsInMilesOnlyForMileInAnyCase)
{
    // The whole word must match, whatever its case. A near miss such as "miles", an empty string,
    // another kind of value or a missing key all mean kilometres.
    const std::pair<const char*, std::int64_t> cases[] = {
        { R"({"distanceUnit": "mile"})", kRQFareRateDistanceUnitMiles },
        { R"({"distanceUnit": "MILE"})", kRQFareRateDistanceUnitMiles },
        { R"({"distanceUnit": "MiLe"})", kRQFareRateDistanceUnitMiles },
        { R"({"distanceUnit": "miles"})", kRQFareRateDistanceUnitKilometers },
        { R"({"distanceUnit": "km"})", kRQFareRateDistanceUnitKilometers },
        { R"({"distanceUnit": ""})", kRQFareRateDistanceUnitKilometers },
        { R"({"distanceUnit": 0})", kRQFareRateDistanceUnitKilometers },
        { R"({"distanceUnit": null})", kRQFareRateDistanceUnitKilometers },
        { R"({})", kRQFareRateDistanceUnitKilometers },
    };
    for (const auto& [json, unit] : cases) {
        SCOPED_TRACE(json);
        // Starting from miles makes the kilometre cases meaningful: the second feed must change
        // the unit, and a value left over from before would fail.
        feed(R"({"distanceUnit": "mile"})");
        feed(json);
        EXPECT_EQ(fare->distanceUnit(), unit);
    }
}

TEST_F(RQFareRateTest, LeavesAValueOfAnotherKindAbsentAndReportsIt)
{
    collectReports();
    // Neither direction is converted: a number is no text for perMinute, and "2" is no number for
    // baseValue.
    feed(R"({"perMinute": 0.25, "baseValue": "2", "speedThresholdMps": true, "minimum": "$6.00"})");
    EXPECT_EQ(fare->perMinute(), std::nullopt);
    EXPECT_EQ(fare->baseValue(), std::nullopt);
    EXPECT_EQ(fare->speedThreshold(), 1.0); // A JSON flag counts as a number.
    EXPECT_EQ(fare->minimum(), "$6.00");
    // The whole list is compared, so the accepted flag and the valid minimum must add no report,
    // and perMinute must be reported before baseValue.
    EXPECT_EQ(reports,
        (std::vector<std::string> {
            "TYPE VALIDATION ERROR: RQFareRate returned NSNumber instead of NSString for key perMinute",
            "TYPE VALIDATION ERROR: RQFareRate returned NSString instead of NSNumber for key baseValue",
        }));
}

TEST_F(RQFareRateTest, TellsAbsentLineItemsFromAnEmptyList)
{
    // Items are loaded first, so the empty list below has to replace two items and cannot pass on
    // a fresh fare's state.
    feed(kFullFare);
    feed(R"({"lineItems": []})");
    ASSERT_TRUE(fare->receiptLineItems());
    EXPECT_TRUE(fare->receiptLineItems()->empty());

    // A missing key gives none, not an empty list. Callers can thus tell a fare without items from
    // one that says nothing about them.
    feed(R"({})");
    EXPECT_EQ(fare->receiptLineItems(), std::nullopt);

    // A single dictionary is not taken as a list of one; it counts as absent.
    feed(R"({"lineItems": {"description": "Base fare"}})");
    EXPECT_EQ(fare->receiptLineItems(), std::nullopt);
}

TEST_F(RQFareRateTest, LeavesOutALineItemThatIsNoDictionaryAndReportsIt)
{
    collectReports();
    feed(R"({"lineItems": [{"description": "Base fare"}, "Tolls", {"amount": 3}]})");
    ASSERT_TRUE(fare->receiptLineItems());
    // The string is dropped and the later item moves up, so the third entry sent is found at index
    // 1.
    ASSERT_EQ(fare->receiptLineItems()->size(), 2u);
    EXPECT_EQ((*fare->receiptLineItems())[0]->lineDescription(), "Base fare");
    // An item without an amount reads as "0", not as absent.
    EXPECT_EQ((*fare->receiptLineItems())[0]->amount(), "0");
    EXPECT_EQ((*fare->receiptLineItems())[1]->amount(), "3");
    // The number in the key is the position in the list as sent, counted from 0, so "Tolls" is
    // lineItems.1.
    EXPECT_EQ(reports,
        std::vector<std::string> {
            "TYPE VALIDATION ERROR: RQFareRate returned NSString instead of NSDictionary for key lineItems.1" });
}

TEST_F(RQFareRateTest, ALaterUpdateClearsWhatItLeavesOut)
{
    feed(kFullFare);
    // Each answer describes the whole fare: rates it leaves out are cleared, not carried over, and
    // the unit goes back from miles to kilometres.
    feed(R"({"base": "$2.50"})");
    EXPECT_EQ(fare->base(), "$2.50");
    EXPECT_EQ(fare->minimum(), std::nullopt);
    EXPECT_EQ(fare->perMinute(), std::nullopt);
    EXPECT_EQ(fare->safeRidesFee(), std::nullopt);
    EXPECT_EQ(fare->speedThreshold(), std::nullopt);
    EXPECT_EQ(fare->baseValue(), std::nullopt);
    EXPECT_EQ(fare->distanceUnit(), kRQFareRateDistanceUnitKilometers);
    EXPECT_EQ(fare->receiptLineItems(), std::nullopt);

    // A null answer is allowed and clears the fare like an empty one, so the base set just before
    // must be gone.
    fare->updateWithPingResponse(nullptr);
    EXPECT_EQ(fare->base(), std::nullopt);
}

} // namespace
