/*
 * Checks the payment request made for a city, a product and a rider, then shows such a request in
 * the platform's payment sheet and offers the resulting token to the sandbox. The request tests
 * read only the returned value. The sheet tests share a recording delegate and a window, which has
 * to hold the sheet before its buttons are tapped. A tap on pay makes the sheet call the delegate,
 * whose answer decides whether the sheet finishes or stays open, and the recorded token then goes
 * through the sandbox's checks, bare and inside a ride request.
 */
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQFareRateLineItem.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Models/Request/RQFareRate.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Payment/RQApplePayUtilities.h"
#include "sandbox/ApplePayService.h"

#include "support/Taps.h"
#include "support/PlatformTest.h"
#include "support/Snapshots.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <cstdlib>

namespace tavo::test {
namespace {

using platform::PaymentRequest;
using platform::PaymentSummaryItem;
using rider::RQApplePayUtilities;

// Makes a city with a fixed name, which the fallback test looks for in the log. Currency and
// country may be absent or empty, two different ways of being undefined.
std::shared_ptr<rider::RQCityRider> cityWith(std::optional<std::string> currency, std::optional<std::string> country)
{
    auto city = std::make_shared<rider::RQCityRider>();
    city->setCityName(std::string("Sandbox City"));
    city->setCurrencyCode(std::move(currency));
    city->setCountryISO2(std::move(country));
    return city;
}

// The amount stays text, as in "2.35"; the tests turn it into a number only when they compare.
std::shared_ptr<rider::RQFareRateLineItem> lineItem(const std::string& description, const std::string& amount)
{
    auto item = std::make_shared<rider::RQFareRateLineItem>();
    item->setLineDescription(description);
    item->setAmount(amount);
    return item;
}

// A product whose fare has the given line items, base value and base text.
std::shared_ptr<rider::RQVehicleViewRider> productWith(std::optional<rider::RQFareRate::LineItems> items,
    std::optional<double> baseValue, std::optional<std::string> base)
{
    auto fare = std::make_shared<rider::RQFareRate>();
    // The three sources are set independently, so a case can leave out one after another and show
    // which the request turns to next.
    fare->setReceiptLineItems(std::move(items));
    fare->setBaseValue(baseValue);
    fare->setBase(std::move(base));
    auto product = std::make_shared<rider::RQVehicleViewRider>();
    product->setFareRate(fare);
    return product;
}

// Compares amounts by value, so "2.5" and "2.50" count as equal. strtod stops at the first
// character that is not part of a number and gives 0 when there is no number at the start.
double amountOf(const PaymentSummaryItem& item)
{
    return std::strtod(item.amount.c_str(), nullptr);
}

class RQApplePayUtilitiesTest : public PlatformTest { };

TEST_F(RQApplePayUtilitiesTest, ARideRequestListsTheProductsRatesOrANominalAmount)
{
    // The items are label and amount in the order the request must list them.
    struct RequestCase {
        const char* name;
        std::shared_ptr<rider::RQVehicleViewRider> product;
        std::vector<std::pair<std::string, double>> items;
    };
    // The expected labels come from the same localized keys, so the cases do not depend on the
    // wording of the texts.
    const std::string base = rider::localized("base_fare");
    const std::string timeAndDistance = rider::localized("time_and_distance");
    const std::string total = rider::localized("tavo_total");
    // The cases go down the order of preference. Line items win over a base value of 2.5 and are
    // listed as they are, with no total added. A base value of 2.5 wins over the text "$9.00", and
    // without a value "$2.50" is read as 2.5. A text with no number in it gives 0, while a product
    // without rates, or no product at all, gives the nominal 1.
    const RequestCase cases[] = {
        { "line items", productWith(rider::RQFareRate::LineItems { lineItem("Minimum fare", "7"), lineItem("Booking fee", "2.35") }, 2.5, "$2.50"),
            { { "Minimum fare", 7 }, { "Booking fee", 2.35 } } },
        { "base value", productWith(std::nullopt, 2.5, "$9.00"), { { base, 2.5 }, { timeAndDistance, 0 }, { total, 2.5 } } },
        { "base text", productWith(std::nullopt, std::nullopt, "$2.50"), { { base, 2.5 }, { timeAndDistance, 0 }, { total, 2.5 } } },
        { "no amount", productWith(std::nullopt, std::nullopt, "ask the driver"), { { base, 0 }, { timeAndDistance, 0 }, { total, 0 } } },
        { "no rates", productWith(std::nullopt, std::nullopt, std::nullopt), { { base, 1 }, { timeAndDistance, 0 }, { total, 1 } } },
        { "no product", nullptr, { { base, 1 }, { timeAndDistance, 0 }, { total, 1 } } },
    };
    const auto city = cityWith("USD", "US");
    const auto rider = rider::RQRider::create();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // City and rider stay the same throughout, so a difference between the cases comes from
        // the product.
        const auto request = RQApplePayUtilities::paymentRequestWithCity(city, c.product, rider);
        // The loop indexes both lists by the expected count, so a request with another number of
        // items has to stop the test here.
        ASSERT_EQ(request.paymentSummaryItems.size(), c.items.size());
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            EXPECT_EQ(request.paymentSummaryItems[i].label, c.items[i].first);
            EXPECT_DOUBLE_EQ(amountOf(request.paymentSummaryItems[i]), c.items[i].second);
        }
    }
}

TEST_F(RQApplePayUtilitiesTest, SetsUpTheRequestForTheCityAndTheRider)
{
    auto rider = rider::RQRider::create();
    auto request = RQApplePayUtilities::paymentRequestWithCity(cityWith("EUR", "DE"), nullptr, rider);
    EXPECT_EQ(request.merchantCapabilities, PaymentRequest::kMerchantCapability3DS);
    EXPECT_EQ(request.supportedNetworks, (std::vector<std::string> { "AmEx", "MasterCard", "Visa" }));
    EXPECT_EQ(request.merchantIdentifier, rider::kRQDefaultApplePayMerchantIdentifier);
    EXPECT_EQ(request.requiredBillingAddressFields,
        PaymentRequest::kAddressFieldPostalAddress | PaymentRequest::kAddressFieldPhone | PaymentRequest::kAddressFieldEmail);
    // A newly created rider is not asked for shipping contact details; the second half of the test
    // changes the registration status and expects phone and email.
    EXPECT_EQ(request.requiredShippingAddressFields, PaymentRequest::kAddressFieldNone);
    EXPECT_EQ(request.currencyCode, "EUR");
    EXPECT_EQ(request.countryCode, "DE");

    // A guest riding now has given no contact details yet.
    rider->setRegistrationStatus(rider::kRQRegistrationStatusRideNow);
    // The request is a value built from the rider at the time of the call, so the new status shows
    // only in one built again.
    request = RQApplePayUtilities::paymentRequestWithCity(cityWith("EUR", "DE"), nullptr, rider);
    EXPECT_EQ(request.requiredShippingAddressFields, PaymentRequest::kAddressFieldPhone | PaymentRequest::kAddressFieldEmail);
}

TEST_F(RQApplePayUtilitiesTest, ACityWithoutCurrencyOrCountryFallsBackToTheUnitedStates)
{
    // The currency is absent and the country an empty string, so both kinds of missing value are
    // seen to fall back.
    const auto request = RQApplePayUtilities::paymentRequestWithCity(cityWith(std::nullopt, ""), nullptr, rider::RQRider::create());
    EXPECT_EQ(request.currencyCode, "USD");
    EXPECT_EQ(request.countryCode, "US");
    const auto logs = rider::RQLogs::logs();
    // Looks for each sentence inside the whole log, so other entries around it do not matter.
    EXPECT_NE(logs.find("City [Sandbox City] currencyCode undefined for Apple Pay, falling back to USD."), std::string::npos);
    EXPECT_NE(logs.find("City [Sandbox City] countryCode undefined for Apple Pay, falling back to US."), std::string::npos);
}

TEST_F(RQApplePayUtilitiesTest, AFareSplitAcceptanceShowsATotalOfOne)
{
    // No product and no rider go in here, so the total is the nominal 1 and no shipping contact is
    // asked for.
    const auto request = RQApplePayUtilities::paymentRequestForFareSplitAcceptWithCity(cityWith("GBP", "GB"));
    ASSERT_EQ(request.paymentSummaryItems.size(), 3u);
    EXPECT_EQ(request.paymentSummaryItems.back().label, rider::localized("tavo_total"));
    EXPECT_DOUBLE_EQ(amountOf(request.paymentSummaryItems.back()), 1);
    EXPECT_EQ(request.currencyCode, "GBP");
    EXPECT_EQ(request.requiredShippingAddressFields, PaymentRequest::kAddressFieldNone);
}

// What the sheet's delegate heard.
class RecordingSheetDelegate final : public platform::PaymentAuthorizationViewControllerDelegate {
public:
    void paymentAuthorizationViewControllerDidAuthorizePayment(platform::PaymentAuthorizationViewController&,
        const platform::AuthorizedPayment& payment, std::function<void(platform::PaymentAuthorizationStatus)> completion) override
    {
        // Stored before the completion runs, so the payment is in the list whatever the sheet does
        // on hearing the answer.
        payments.push_back(payment);
        completion(answer);
    }
    // Counts the calls instead of setting a flag, so a sheet that finished twice would be noticed.
    void paymentAuthorizationViewControllerDidFinish(platform::PaymentAuthorizationViewController&) override { ++finished; }

    // Read at the moment of authorization, so a test that wants a refusal sets it before tapping
    // pay.
    platform::PaymentAuthorizationStatus answer { platform::PaymentAuthorizationStatus::Success };
    std::vector<platform::AuthorizedPayment> payments;
    int finished { 0 };
};

class PaymentSheetTest : public PlatformTest {
protected:
    // Gives back null after a failed expectation, because a fatal assertion cannot be used in a
    // function that returns a value; callers assert on the result before they use it.
    std::shared_ptr<platform::PaymentAuthorizationViewController> showSheet(const PaymentRequest& request)
    {
        auto sheet = RQApplePayUtilities::paymentControllerWithRequest(request, delegate);
        EXPECT_TRUE(sheet);
        if (!sheet)
            return nullptr;
        // Each call makes a new window from the screen's present bounds and lets go of the last
        // one, so a change of screen size has to come before the call.
        window = platform::Window::create(platform::Screen::main().bounds());
        window->setRootViewController(sheet);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        return sheet;
    }
    // Hides the free function of the same name, hence the qualified call inside. Pending work runs
    // before it returns, so the delegate's calls can be checked straight after the tap.
    void tap(platform::View& view)
    {
        EXPECT_TRUE(tavo::test::tap(view));
        runPending();
    }
    // A base value of 12.5 gives a base fare of 12.5, time and distance of 0 and a total of 12.5,
    // which the sheet shows as "$12.50".
    PaymentRequest rideRequest()
    {
        return RQApplePayUtilities::paymentRequestWithCity(cityWith("USD", "US"), productWith(std::nullopt, 12.5, std::nullopt),
            rider::RQRider::create());
    }

    std::shared_ptr<RecordingSheetDelegate> delegate = std::make_shared<RecordingSheetDelegate>();
    std::shared_ptr<platform::Window> window;
};

TEST_F(PaymentSheetTest, PayHandsOverATokenTheSandboxAccepts)
{
    auto sheet = showSheet(rideRequest());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->totalText(), "$12.50");
    tap(*sheet->payButton());
    ASSERT_EQ(delegate->payments.size(), 1u);
    // The delegate answers Success by default, so paying also finishes the sheet, without a tap on
    // cancel.
    EXPECT_EQ(delegate->finished, 1);
    const auto& token = delegate->payments[0].token;
    EXPECT_EQ(token.paymentNetwork, "Visa");
    EXPECT_FALSE(token.transactionIdentifier.empty());
    EXPECT_TRUE(sandbox::ApplePayService::acceptsTokenData(token.paymentData));
    // The request asked for the billing address: the sheet gave one.
    ASSERT_TRUE(delegate->payments[0].billingContact);
    EXPECT_TRUE(delegate->payments[0].billingContact->postalCode);

    // A second tap sends nothing more.
    tap(*sheet->payButton());
    EXPECT_EQ(delegate->payments.size(), 1u);
}

TEST_F(PaymentSheetTest, CancelFinishesWithoutAPayment)
{
    auto sheet = showSheet(rideRequest());
    ASSERT_TRUE(sheet);
    tap(*sheet->cancelButton());
    EXPECT_TRUE(delegate->payments.empty());
    EXPECT_EQ(delegate->finished, 1);
}

TEST_F(PaymentSheetTest, APaymentTheApplicationRefusesLeavesTheSheetOpen)
{
    // Set before the sheet is shown, so the first authorization already meets the refusal.
    delegate->answer = platform::PaymentAuthorizationStatus::Failure;
    auto sheet = showSheet(rideRequest());
    ASSERT_TRUE(sheet);
    tap(*sheet->payButton());
    EXPECT_EQ(delegate->payments.size(), 1u);
    // The payment was handed over, yet a refusal does not finish the sheet; it takes the cancel
    // tap below to bring the count from 0 to 1.
    EXPECT_EQ(delegate->finished, 0);
    tap(*sheet->cancelButton());
    EXPECT_EQ(delegate->finished, 1);
}

TEST_F(PaymentSheetTest, TheSandboxRefusesAMalformedToken)
{
    auto sheet = showSheet(rideRequest());
    ASSERT_TRUE(sheet);
    tap(*sheet->payButton());
    ASSERT_EQ(delegate->payments.size(), 1u);
    // The token's data is JSON text, parsed here so that the cases can alter one field at a time.
    auto good = platform::Json::parse(delegate->payments[0].token.paymentData);
    // The change is applied to a copy of the good token, and accepted is what both sandbox checks
    // must say about the result.
    struct TokenCase {
        const char* name;
        std::function<void(platform::Json&)> change;
        bool accepted;
    };
    // The first case changes nothing and proves the starting token good, so each later refusal
    // comes from its one change. The changed amount keeps the signature made for the old one.
    const TokenCase cases[] = {
        { "as the sheet made it", [](platform::Json&) {}, true },
        { "amount changed", [](platform::Json& t) { t["amount"] = "0.01"; }, false },
        { "no signature", [](platform::Json& t) { t.erase("signature"); }, false },
        { "another version", [](platform::Json& t) { t["version"] = "v2"; }, false },
        { "not JSON", [](platform::Json& t) { t = "garbage"; }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, or the changes would add up from one case to the next.
        auto token = good;
        c.change(token);
        // The last case turns the token into a JSON string. dump() would put quotes around it and
        // so make valid JSON again, so the bare text garbage is taken out instead.
        const std::string data = token.is_string() ? token.get<std::string>() : token.dump();
        EXPECT_EQ(sandbox::ApplePayService::acceptsTokenData(data), c.accepted);
        // The token travels as text under token and data inside the payment bundle, not as a
        // nested object.
        const platform::Json ride { { "messageType", "Pickup" },
            { "extraPaymentData", { { "paymentType", "apple_pay" }, { "paymentBundle", { { "token", { { "data", data } } } } } } } };
        // The ride check returns something only when it refuses, hence the negation; it has to
        // agree with the direct check on the same data.
        EXPECT_EQ(!sandbox::ApplePayService::refusalOfRideRequest(ride), c.accepted);
    }
    // A ride paid otherwise needs no bundle.
    EXPECT_FALSE(sandbox::ApplePayService::refusalOfRideRequest({ { "extraPaymentData", { { "paymentType", "default" } } } }));
    // Naming apple_pay without any bundle is refused, so the bundle is required exactly where the
    // payment type calls for it.
    EXPECT_TRUE(sandbox::ApplePayService::refusalOfRideRequest({ { "extraPaymentData", { { "paymentType", "apple_pay" } } } }));
}

TEST_F(PaymentSheetTest, LooksRight)
{
    // Three line items and no base amount, so the sheet shows the rows as given and the last one
    // is an ordinary line item with a total's label.
    auto request = RQApplePayUtilities::paymentRequestWithCity(cityWith("USD", "US"),
        productWith(rider::RQFareRate::LineItems { lineItem("Base fare", "2.5"), lineItem("Booking fee", "1.75"), lineItem("Estimated total", "14.25") },
            std::nullopt, std::nullopt),
        rider::RQRider::create());
    for (const auto& [size, name] : { std::pair { platform::Screen::kSize375x667, "payment_sheet_375x667.png" },
             std::pair { platform::Screen::kSize320x568, "payment_sheet_320x568.png" } }) {
        SCOPED_TRACE(name);
        // The size changes before showSheet, which takes the window's bounds from the screen.
        platform::Screen::main().setSize(size);
        auto sheet = showSheet(request);
        ASSERT_TRUE(sheet);
        // Draws the whole window, so the picture includes how the sheet sits in it at this screen
        // size.
        expectLooksLike(*platform::Renderer::renderView(*window), snapshotsBeside(__FILE__), name);
    }
}

} // namespace
} // namespace tavo::test
