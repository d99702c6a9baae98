/*
 * Checks the JSON body that RQTripRequestInfo produces for a trip request: which fields enter it,
 * under which keys, and which stay on the device. The fixture installs an app configuration, since
 * the ping form of a place reads it, and records type validation reports, which must be empty when
 * each test ends. A table of small fill functions covers the combinations of places, ids and
 * payment choices. Further tests look at coordinate shifting in China, the key map and
 * transformers behind the body, copying, and what the log shows of a body.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "platform/model/PropertyValue.h"
#include "platform/model/ValueTransformer.h"
#include "rider/Models/Location/RQCoordinateSystems.h"
#include "rider/Models/RQAppConfig.h"
#include "rider/Models/RQLocation.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Models/Payment/RQExpenseInfo.h"
#include "rider/Models/Payment/RQPaymentBundle.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "support/TypeValidationReports.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

using namespace tavo::test;
using namespace rider;
using platform::Json;

namespace {

// The application's configuration, as far as the ping form of a place reads it.
class RequestAppConfig final : public platform::ModelBase<RequestAppConfig, RQAppConfig> {
public:
    // The class description is built on the first call and kept in a static, so the returned
    // reference stays valid for the rest of the run.
    static const platform::ModelClass& staticModelClass()
    {
        static const auto cls = classBuilder("RequestAppConfig").build();
        return *cls;
    }
};

// Tiananmen Square in the world geodetic system.
constexpr platform::Coordinate2D kBeijing { 39.9087, 116.3975 };
// How near the one-step inverse of the shift comes back: a few metres.
constexpr double kUnshiftPrecisionDegrees = 5e-5;

class RQTripRequestInfoTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        m_config = std::make_shared<RequestAppConfig>();
        // The provider holds its own share of the configuration, so the object stays alive for as
        // long as the provider is installed, even once the fixture is gone.
        RQAppConfig::setSharedInstanceProvider([config = m_config] { return config; });
        recordTypeValidationReports(m_reports);
    }

    void TearDown() override
    {
        // Every profile and place these tests make is well formed.
        EXPECT_TRUE(m_reports.empty());
        PlatformTest::TearDown();
    }

    // This is the same object the provider hands out, so a change made through it is seen by code
    // that asks for the shared configuration.
    RequestAppConfig& config() { return *m_config; }

    static std::shared_ptr<RQPaymentProfile> profile(const char* text)
    {
        return RQPaymentProfile::paymentProfileFromJSONDictionary(Json::parse(text));
    }

    // The type is carried into the body as the place's "type" entry, so the expected bodies say
    // "manual" unless a test passes another one.
    static std::shared_ptr<RQLocation> place(double latitude, double longitude, const char* type = "manual")
    {
        return RQLocation::create({ latitude, longitude }, type);
    }

    // The log test searches for the payment data, the transaction text and the contact's mail
    // address given here. Change them in both places, or that search passes without checking
    // anything.
    static std::shared_ptr<RQPaymentBundle> walletBundle()
    {
        RQAuthorizedPayment payment;
        payment.token = RQAuthorizedPayment::Token { "opaque-payment-data", "Visa 1234", "Visa", "txn-secret-9" };
        payment.shippingContact = RQAuthorizedPayment::ShippingContact { { "ada@example.com" }, {} };
        return RQPaymentBundle::paymentBundleWithAuthorizedPayment(payment);
    }

private:
    std::shared_ptr<RequestAppConfig> m_config;
    std::vector<std::string> m_reports;
};

TEST_F(RQTripRequestInfoTest, ANewRecordHoldsOnlyAnEmptyPaymentChoice)
{
    RQTripRequestInfo request;
    ASSERT_TRUE(request.paymentInfo());
    EXPECT_FALSE(request.paymentInfo()->paymentProfile());
    EXPECT_EQ(request.paymentInfo()->useCredits(), std::nullopt);
    EXPECT_FALSE(request.pickupLocation());
    EXPECT_FALSE(request.destinationLocation());
    EXPECT_EQ(request.vehicleViewID(), std::nullopt);
    EXPECT_EQ(request.fareID(), std::nullopt);
    EXPECT_EQ(request.confirmWebViewID(), std::nullopt);
    EXPECT_FALSE(request.locationSearch());
    EXPECT_EQ(request.promotionCode(), std::nullopt);
    EXPECT_EQ(request.lastRequestDate(), std::nullopt);
    // The body is not empty even for a new record: the empty payment choice already adds
    // extraPaymentData with the default payment type. That is why this entry turns up in nearly
    // all the expected bodies below.
    EXPECT_EQ(request.JSONDictionary(), Json::parse(R"({"extraPaymentData": {"paymentType": "default"}})"));
}

TEST_F(RQTripRequestInfoTest, TheBodyCarriesWhatTheRecordHolds)
{
    auto card = profile(R"({"uuid": "card-1", "cardType": "Visa", "cardNumber": "4242"})");
    auto paypal = profile(R"({"uuid": "paypal-1", "cardType": "PayPal"})");
    auto paytm = profile(R"({"uuid": "paytm-1", "cardType": "Paytm"})");
    // The source is set for the whole table, yet only the PayPal case expects payPalCorrelationId.
    // The card and wallet cases thereby show that other profiles do not carry it.
    RQPaymentInfo::payPalApplicationCorrelationIDSource() = [] { return std::optional<std::string>("corr-1"); };
    auto bundle = walletBundle();
    // Taken from the bundle itself, so the wallet case checks where the bundle is placed in the
    // body and leaves its inner format out of the comparison.
    const Json bundleJSON = bundle->JSONDictionary();
    auto pickup = place(52.52, 13.405);
    auto destination = place(52.5163, 13.3777, "google");

    struct Case {
        const char* name;
        std::function<void(RQTripRequestInfo&)> fill;
        Json body;
    };
    // Shared by two cases: a pickup alone, and a pickup with the local values added, which must
    // not alter the body.
    const Json pickupOnly = Json::parse(R"({"pickupLocation": {"type": "manual", "latitude": 52.52, "longitude": 13.405},
        "extraPaymentData": {"paymentType": "default"}})");
    const Case cases[] = {
        { "pickup only", [&](RQTripRequestInfo& r) { r.setPickupLocation(pickup); }, pickupOnly },
        { "no payment choice at all: no payment entries",
            [&](RQTripRequestInfo& r) {
                // No payment choice differs from an empty one: with null, extraPaymentData
                // disappears too, while an empty choice still sends the default type.
                r.setPaymentInfo(nullptr);
                r.setPickupLocation(pickup);
            },
            Json::parse(R"({"pickupLocation": {"type": "manual", "latitude": 52.52, "longitude": 13.405}})") },
        { "destination, product, fare and confirmation message",
            [&](RQTripRequestInfo& r) {
                r.setPickupLocation(pickup);
                // The destination is sent as "destination", not under its property name, and its
                // type "google" shows that each place keeps its own type.
                r.setDestinationLocation(destination);
                r.setVehicleViewID(8);
                r.setFareID(777);
                r.setConfirmWebViewID("confirm-3");
            },
            Json::parse(R"({"pickupLocation": {"type": "manual", "latitude": 52.52, "longitude": 13.405},
                "destination": {"type": "google", "latitude": 52.5163, "longitude": 13.3777},
                "vehicleViewId": 8, "fareId": 777, "confirmWebViewId": "confirm-3",
                "extraPaymentData": {"paymentType": "default"}})") },
        { "a promotion code", [&](RQTripRequestInfo& r) { r.setPromotionCode("SPRING"); },
            Json::parse(R"({"promotionCode": "SPRING", "extraPaymentData": {"paymentType": "default"}})") },
        { "empty and zero values are values",
            [&](RQTripRequestInfo& r) {
                // Only unset values are left out. A test for truth instead of presence would drop
                // the 0 ids and the empty texts, and this case would fail.
                r.setPromotionCode("");
                r.setConfirmWebViewID("");
                r.setVehicleViewID(0);
                r.setFareID(0);
            },
            Json::parse(R"({"promotionCode": "", "confirmWebViewId": "", "vehicleViewId": 0, "fareId": 0,
                "extraPaymentData": {"paymentType": "default"}})") },
        { "location search and last request date stay on the device",
            [&](RQTripRequestInfo& r) {
                r.setPickupLocation(pickup);
                r.setLocationSearch(std::make_shared<platform::Object>());
                r.setLastRequestDate(std::chrono::system_clock::now());
            },
            pickupOnly },
        { "a card, sent by uuid twice",
            [&](RQTripRequestInfo& r) { r.paymentInfo()->setPaymentProfile(card); },
            Json::parse(R"({"paymentProfileId": "card-1",
                "extraPaymentData": {"paymentProfileId": "card-1", "paymentType": "default"}})") },
        { "a card paying with points",
            [&](RQTripRequestInfo& r) {
                // Preference 1 gives useAmexReward true and 2, in the next case, gives false. With
                // no preference set, as in the plain card case, the entry is missing altogether,
                // so false and absent are different answers.
                r.paymentInfo()->setPaymentProfile(card);
                r.paymentInfo()->setRewardsPreference(1);
            },
            Json::parse(R"({"paymentProfileId": "card-1",
                "extraPaymentData": {"paymentProfileId": "card-1", "paymentType": "default", "useAmexReward": true}})") },
        { "a card earning points",
            [&](RQTripRequestInfo& r) {
                r.paymentInfo()->setPaymentProfile(card);
                r.paymentInfo()->setRewardsPreference(2);
            },
            Json::parse(R"({"paymentProfileId": "card-1",
                "extraPaymentData": {"paymentProfileId": "card-1", "paymentType": "default", "useAmexReward": false}})") },
        { "credits and expense details",
            [&](RQTripRequestInfo& r) {
                r.paymentInfo()->setPaymentProfile(card);
                // Credits and expense details go to the top level of the body, not into
                // extraPaymentData. Of the two flags given to the expense record, the first comes
                // out as expenseTrip and the false one after it leaves no entry.
                r.paymentInfo()->setUseCredits(true);
                r.paymentInfo()->setExpenseInfo(std::make_shared<RQExpenseInfo>("P-17", "Client visit", true, false));
            },
            Json::parse(R"({"paymentProfileId": "card-1", "useCredits": true,
                "expenseInfo": {"code": "P-17", "memo": "Client visit", "expenseTrip": true},
                "extraPaymentData": {"paymentProfileId": "card-1", "paymentType": "default"}})") },
        { "PayPal adds its correlation id",
            [&](RQTripRequestInfo& r) { r.paymentInfo()->setPaymentProfile(paypal); },
            Json::parse(R"({"paymentProfileId": "paypal-1", "extraPaymentData": {"paymentProfileId": "paypal-1",
                "paymentType": "default", "payPalCorrelationId": "corr-1"}})") },
        { "a wallet",
            [&](RQTripRequestInfo& r) { r.paymentInfo()->setPaymentProfile(paytm); },
            Json::parse(R"({"paymentProfileId": "paytm-1",
                "extraPaymentData": {"paymentProfileId": "paytm-1", "paymentType": "default"}})") },
        { "the phone's wallet with its payment bundle",
            [&](RQTripRequestInfo& r) {
                // This profile has no uuid to send. The top-level paymentProfileId is left out,
                // while the one inside extraPaymentData is present as null, and the payment type
                // changes from "default" to "apple_pay".
                r.paymentInfo()->setPaymentProfile(RQApplePayPaymentProfile::sharedInstance());
                r.paymentInfo()->setApplePayPaymentData(bundle);
            },
            Json { { "extraPaymentData",
                { { "paymentProfileId", nullptr }, { "paymentType", "apple_pay" }, { "paymentBundle", bundleJSON } } } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record for each case keeps one fill from leaking into the next; the profiles and
        // places themselves are shared between cases.
        RQTripRequestInfo request;
        c.fill(request);
        const Json body = request.JSONDictionary();
        EXPECT_EQ(body, c.body) << body.dump();
        // The payment choice is merged into the body entry by entry, so its own name must not show
        // up as a key, just like the two local values.
        for (const char* local : { "locationSearch", "lastRequestDate", "paymentInfo" })
            EXPECT_FALSE(body.contains(local)) << local;
    }
}

TEST_F(RQTripRequestInfoTest, AShiftedPickupInChinaGoesOutInTheWorldSystem)
{
    // Set before the coordinate is shifted and the body is made, so both steps work under the same
    // setting.
    config().setCoordinateSystem("GCJ02");
    // Places on the map of mainland China are held in the shifted system.
    const auto onMap = RQShiftCoordinateIfNeeded(kBeijing);
    // Guards the checks below: if the shift did nothing, an unshifted pickup would pass them too.
    // With a total above 0.001 degrees, at least one axis is off by more than 0.0005, ten times
    // the tolerance of 0.00005 used for the pickup.
    ASSERT_GT(std::abs(onMap.latitude - kBeijing.latitude) + std::abs(onMap.longitude - kBeijing.longitude), 1e-3);
    RQTripRequestInfo request;
    request.setPickupLocation(place(onMap.latitude, onMap.longitude));
    request.setDestinationLocation(place(onMap.latitude + 0.01, onMap.longitude));

    const Json body = request.JSONDictionary();
    EXPECT_NEAR(body["pickupLocation"]["latitude"].get<double>(), kBeijing.latitude, kUnshiftPrecisionDegrees);
    EXPECT_NEAR(body["pickupLocation"]["longitude"].get<double>(), kBeijing.longitude, kUnshiftPrecisionDegrees);
    // The expected value comes from the same inverse function the body should use, so 1e-9 is
    // enough here. The pickup is compared with the true starting point instead and needs the wider
    // tolerance.
    const auto destination = RQUnshiftCoordinateIfNeeded({ onMap.latitude + 0.01, onMap.longitude });
    EXPECT_NEAR(body["destination"]["latitude"].get<double>(), destination.latitude, 1e-9);
    // The record itself keeps the map's coordinate.
    EXPECT_EQ(request.pickupLocation()->latitude(), onMap.latitude);
}

TEST_F(RQTripRequestInfoTest, TheKeyMapNamesEveryBodyKey)
{
    using Map = std::map<std::string, std::optional<std::string>>;
    // A property mapped to std::nullopt is kept out of the body. The payment choice has no entry
    // in the map, as its own entries are merged in separately. Comparing the whole map makes the
    // test fail when a property is added or renamed without being listed here.
    EXPECT_EQ(RQTripRequestInfo::JSONKeyPathsByPropertyKey(),
        (Map { { "vehicleViewID", "vehicleViewId" }, { "fareID", "fareId" }, { "confirmWebViewID", "confirmWebViewId" },
            { "pickupLocation", "pickupLocation" }, { "destinationLocation", "destination" },
            { "locationSearch", std::nullopt }, { "promotionCode", "promotionCode" },
            { "lastRequestDate", std::nullopt } }));
}

TEST_F(RQTripRequestInfoTest, TheLocationTransformerWritesThePingFormAndReadsNothing)
{
    const auto transformer = RQTripRequestInfo::locationJSONTransformer();
    // Both properties share one transformer object, so pickup and destination cannot differ in
    // form.
    EXPECT_EQ(RQTripRequestInfo::pickupLocationJSONTransformer(), transformer);
    EXPECT_EQ(RQTripRequestInfo::destinationLocationJSONTransformer(), transformer);
    ASSERT_TRUE(transformer->allowsReverseTransformation());

    auto pickup = place(52.52, 13.405);
    pickup->setNickname("Home");
    // The reverse direction is the one that writes JSON. The result must equal the place's own
    // ping form, whatever that does with the nickname set above.
    EXPECT_EQ(transformer->reverseTransformedValue(platform::PropertyValue(pickup)),
        platform::PropertyValue(pickup->pingFormattedLocation()));
    // A place in JSON is never turned back into a location.
    EXPECT_TRUE(transformer->transformedValue(platform::PropertyValue(pickup->pingFormattedLocation())).isNone());
}

TEST_F(RQTripRequestInfoTest, TheDictionaryOfValuesMergesThePaymentChoiceAndKeepsLocalValues)
{
    RQTripRequestInfo request;
    // False is a value of its own: it has to appear among the values below, unlike credits that
    // were never set.
    request.paymentInfo()->setUseCredits(false);
    request.setPromotionCode("SPRING");
    request.setLastRequestDate(std::chrono::system_clock::now());

    const auto values = request.dictionaryValue();
    // The payment choice is replaced by its entries, useCredits and extraPaymentData, which stand
    // next to the record's own properties.
    EXPECT_FALSE(values.contains("paymentInfo"));
    EXPECT_FALSE(values.contains("pickupLocation")); // Absent: no entry, not a null one.
    EXPECT_EQ(values.at("useCredits"), platform::PropertyValue(false));
    EXPECT_TRUE(values.contains("extraPaymentData"));
    EXPECT_EQ(values.at("promotionCode"), platform::PropertyValue("SPRING"));
    // Only the key map keeps the date out of the body.
    EXPECT_TRUE(values.contains("lastRequestDate"));
    EXPECT_FALSE(request.JSONDictionary().contains("lastRequestDate"));
}

TEST_F(RQTripRequestInfoTest, ACopyKeepsEveryFieldAndTheLocationSearch)
{
    RQTripRequestInfo request;
    auto search = std::make_shared<platform::Object>();
    request.setLocationSearch(search);
    request.setPickupLocation(place(52.52, 13.405));
    request.setFareID(777);
    request.setLastRequestDate(std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000)));

    // The copy comes back under a more general type. The static cast is valid because copying this
    // record gives the same class.
    const auto copy = std::static_pointer_cast<RQTripRequestInfo>(request.copy());
    EXPECT_TRUE(copy->isEqual(request));
    // Checked by itself because the body never carries the search, so comparing bodies would miss
    // its loss. The copy refers to the same object and does not duplicate it.
    EXPECT_EQ(copy->locationSearch(), search);
    EXPECT_EQ(copy->JSONDictionary(), request.JSONDictionary());
}

TEST_F(RQTripRequestInfoTest, TheLoggedBodyShowsNoCardDigitsAndHidesTheWalletsBundle)
{
    RQTripRequestInfo request;
    request.setPickupLocation(place(52.52, 13.405));
    request.paymentInfo()->setPaymentProfile(
        profile(R"({"uuid": "card-1", "cardType": "Visa", "cardNumber": "9876", "billingZip": "10115"})"));
    Json body = request.JSONDictionary();
    // The record does not supply a message type, so it is added by hand to both bodies before they
    // are logged.
    body["messageType"] = "Pickup";
    RQLogs::logString(body.dump());

    // The same record is switched from card to wallet and logged again, so the log holds one body
    // of each kind.
    request.paymentInfo()->setPaymentProfile(RQApplePayPaymentProfile::sharedInstance());
    request.paymentInfo()->setApplePayPaymentData(walletBundle());
    body = request.JSONDictionary();
    body["messageType"] = "Pickup";
    RQLogs::logString(body.dump());

    const std::string logs = RQLogs::logs();
    // Shows that the card's body did reach the log. With an empty log the searches below would all
    // succeed without proving anything.
    EXPECT_NE(logs.find("card-1"), std::string::npos);
    // The first two texts belong to the card profile, whose body needs only the uuid; the other
    // three come from the bundle made by walletBundle().
    for (const char* secret : { "9876", "10115", "opaque-payment-data", "txn-secret-9", "ada@example.com" })
        EXPECT_EQ(logs.find(secret), std::string::npos) << secret;
}

} // namespace
