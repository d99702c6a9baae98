// A rider in arrears, through the composed client over loopback HTTP: the ride request is refused
// with the rider's bill, the arrears modal made from that refusal pays the bill with another card
// the rider has, and the next ride request goes through.

#include "RiderIntegrationFixture.h"

#include "platform/foundation/Json.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQBraintreeUtilities.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Payment/RQArrearsViewController.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "sandbox/DispatchService.h"
#include "support/Taps.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;

// The presenter of the modal, as the request screen is: it hears the close.
class ArrearsModalPresenter final : public rider::RQArrearsViewControllerDelegate {
public:
    void didCloseModalViewController(rider::RQModalViewController&) override { closed = true; }
    bool closed { false };
};

// Keeps the window, the presenting controller and the recorded flash messages for one test. The
// payment screens' seams are replaced here, so a test reads what the rider would be told from
// `flashes` instead of from the screen.
class ArrearsIntegrationTest : public RiderIntegrationFixture {
protected:
    void SetUp() override
    {
        RiderIntegrationFixture::SetUp();
        // Each message is stored with its style after a space, so text "Done" with style 1 becomes
        // "Done 1" and one string comparison checks both.
        rider::RQPaymentWindowSeam::shared().flashMessage
            = [this](const std::string& text, int style) { flashes.push_back(text + " " + std::to_string(style)); };
        rider::RQPaymentWindowSeam::shared().showLoading = [](const std::string&) { };
        rider::RQPaymentWindowSeam::shared().hideLoading = [] { };
        window = platform::Window::create(platform::Rect(0, 0, 375, 667));
        window->makeKeyAndVisible();
        startPinging();
    }
    void TearDown() override
    {
        // The modal is dismissed while its presenter and window still exist; both are released
        // next, and the base fixture is torn down last.
        if (root && root->presentedViewController())
            root->dismissViewControllerAnimated(platform::Animated::No);
        root.reset();
        window.reset();
        RiderIntegrationFixture::TearDown();
    }

    // A second card on the rider's account, added as the add-card screens add one.
    void addSecondCard()
    {
        rider::RQBraintreeUtilities utilities;
        // A field that fails to encrypt becomes an empty string, so the failure would surface in
        // the sandbox's answer to the card and not here.
        const auto field = [&](const char* text) { return utilities.encrypt(text).valueOr(""); };
        const Json card { { "card_number", field("5555555555554444") }, { "card_code", field("123") },
            { "card_expiration_month", field("12") }, { "card_expiration_year", field("2034") }, { "billing_zip", "94103" },
            { "billing_country_iso2", "US" }, { "use_case", "personal" } };
        auto outcome = std::make_shared<CommandOutcome>();
        rider::RQServiceRider::sharedInstance()->createCard(card, false, platform::Location { kHere }, kToken, {},
            succeededInto(outcome), failedInto(outcome));
        ASSERT_TRUE(waitFor(outcome));
        ASSERT_TRUE(outcome->succeeded);
    }
    // Waits for something that needs both real HTTP traffic and the test clock. Each of up to 60
    // rounds runs pending work for at most 50 ms of real time, then moves the clock one second, so
    // the limit is about 3 real seconds and 60 clock seconds.
    bool runUntilAnswered(const std::function<bool()>& done)
    {
        for (int second = 0; second < 60; ++second) {
            if (runUntil(done, std::chrono::milliseconds(50)))
                return true;
            clock().advance(std::chrono::seconds(1));
        }
        // The last round ends by advancing the clock, so the condition is checked once more after
        // it.
        return done();
    }

    std::vector<std::string> flashes;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::ViewController> root;
};

TEST_F(ArrearsIntegrationTest, ARiderInArrearsPaysTheBillWithAnotherCardAndIsThenDispatched)
{
    addSecondCard();
    const auto& profiles = rider::RQSharedRider()->paymentProfiles();
    ASSERT_TRUE(profiles);
    // Entries without a uuid are not counted, so the two expected here are the rider's first card
    // and the one just added.
    const auto cards = std::count_if(profiles->begin(), profiles->end(), [](const auto& p) { return p && p->uuid(); });
    ASSERT_EQ(cards, 2);
    // The bill is set after the second card is in place and before the ride request, which must
    // meet it to be refused.
    ASSERT_TRUE(sandbox.service().setUnpaidBills(kToken, { "12.50" }, "USD"));

    auto refused = requestRide();
    ASSERT_TRUE(waitFor(refused));
    ASSERT_TRUE(refused->json);
    EXPECT_EQ(refused->messageType(), "Error");
    EXPECT_EQ(refused->json->value("errorCode", 0), 430);
    EXPECT_EQ(sandbox.ridesCreated(kToken), 0);

    // The modal made from the refusal, as the request screen presents it.
    auto presenter = std::make_shared<ArrearsModalPresenter>();
    auto arrears = rider::RQArrearsViewController::create(refused->json.get());
    arrears->setModalDelegate(presenter);
    root = std::make_shared<platform::ViewController>();
    window->setRootViewController(root);
    root->presentViewController(arrears, platform::Animated::No);
    window->layoutIfNeeded();
    // The label joins the bill's amount and currency: "12.50" in "USD" shows as "$12.50".
    EXPECT_EQ(arrears->priceLabel()->text(), "$12.50");
    const auto& offered = arrears->cardListView()->paymentProfiles();
    ASSERT_EQ(offered.size(), 2u);

    // The rider pays with the card that was not the one refused.
    const auto selected = rider::RQSharedRider()->selectedPaymentProfile();
    // With exactly two cards offered, the other index follows from the first: if card 0 is the
    // selected one this gives 1, otherwise 0.
    const int other = offered[0] == selected ? 1 : 0;
    const auto payWith = offered[static_cast<std::size_t>(other)];
    auto& table = *arrears->cardListView()->tableView();
    ASSERT_TRUE(tapRow(table, platform::IndexPath::forItem(other, 0)));
    // The modal reports its close to the presenter, which marks the end of the payment; on a
    // timeout the flashes recorded so far are printed.
    ASSERT_TRUE(runUntilAnswered([&] { return presenter->closed; })) << ::testing::PrintToString(flashes);
    EXPECT_EQ(flashes, (std::vector<std::string> { rider::localized("success") + " 1" }));
    EXPECT_TRUE(sandbox.service().arrears(kToken)["bills"].empty());
    const auto payments = received("ApiCommand");
    // Other API commands may have come earlier, so the payment is read from the last one, and its
    // profile id must be that of the tapped card.
    ASSERT_FALSE(payments.empty());
    const auto payment = Json::parse(payments.back().body);
    EXPECT_EQ(payment["apiParameters"].value("payment_profile_id", ""), *payWith->uuid());

    // The same request as the refused one, now with no bill open; the count of one shows the
    // refusal left no ride behind.
    auto taken = requestRide();
    ASSERT_TRUE(waitFor(taken));
    EXPECT_NE(taken->messageType(), "Error");
    EXPECT_EQ(sandbox.ridesCreated(kToken), 1);
    EXPECT_EQ(sandbox.rideState(kToken), sandbox::RideState::Dispatching);
}

} // namespace
} // namespace tavo::test
