/*
 * Tests the confirm step of a ride request from the outside: it is shown inside a host controller,
 * tapped like a rider would, and judged by what reaches the delegate, the trip request and the
 * screen presented over the host. The first fixture answers screen requests with named
 * placeholders until a test installs the application's payment or fare estimate screens. A second
 * fixture adds a local server for place search, and a third works against a payment sandbox with a
 * movable clock to follow expired cards through picker and editor. Animations and presentations
 * need the test clock to advance, so most checks come after a settle.
 */
#include "rider/Request/RQConfirmViewController.h"

#include "ConfirmTestSupport.h"
#include "FareTestSupport.h"
#include "MapGround.h"
#include "PlaceSearchTestSupport.h"
#include "ProductPickerTestSupport.h"

#include "rider/App/RQFareEstimateScreens.h"
#include "rider/App/RQModalPlaceholderViewController.h"
#include "rider/App/RQPaymentScreens.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/Payment/RQCreditCardPaymentProfile.h"
#include "rider/Models/Payment/RQExpenseInfo.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Payment/RQRewardsProfile.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Payment/PaymentScreensFixture.h"
#include "rider/Payment/RQCardListView.h"
#include "rider/Payment/RQCreditCardViewController.h"
#include "rider/Payment/RQExpenseMemoModalViewController.h"
#include "rider/Payment/RQPaymentProfileViewController.h"
#include "rider/Payment/RQSelectCreditCardModalViewController.h"
#include "rider/Payment/RQUseCreditsToggleView.h"
#include "rider/Payment/RQUseExpenseServiceToggleView.h"
#include "rider/Request/RQChangeCreditCardFlatButton.h"
#include "rider/Request/RQConfirmScreenSeam.h"
#include "rider/Request/RQFareQuoteFlowViewController.h"
#include "rider/UI/RQAnalyticsRiderSeam.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQPlaceholderTextView.h"
#include "rider/UI/RQSwitch.h"
#include "rider/UI/RQTitleBar.h"
#include "support/Snapshots.h"
#include "support/Taps.h"

#include "platform/location/Location.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/UITest.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using rider::RQConfirmViewController;

// Plays the request screen: records what the confirm step tells it.
class Owner : public rider::RQConfirmViewControllerDelegate {
public:
    // Both values stay optional, so a test can tell a fare or message that was not given from one
    // that was.
    struct Confirmation {
        std::optional<std::int64_t> fareID;
        std::optional<std::string> confirmWebViewID;
    };
    std::vector<Confirmation> confirmations;
    // Holds the very objects the step handed over, so the tests can inspect the place after the
    // fare estimate has gone.
    std::vector<std::shared_ptr<rider::RQLocation>> destinations;
    // Counts the reports. The card tests use it to see that one payment choice gives one report
    // and that opening an editor gives none.
    int heightChanges = 0;

    void confirmViewControllerConfirmed(rider::RQRequestScreenConfirmContent&, std::optional<std::int64_t> fareID,
        const std::optional<std::string>& confirmWebViewID) override
    {
        confirmations.push_back({ fareID, confirmWebViewID });
    }
    void confirmViewControllerDidSetDestination(rider::RQRequestScreenConfirmContent&, const std::shared_ptr<rider::RQLocation>& location) override
    {
        destinations.push_back(location);
    }
    void confirmViewControllerBottomControlHeightChanged(rider::RQRequestScreenConfirmContent&) override { ++heightChanges; }
};

// The step as the request screen shows it: a child of `host` over the whole screen, shown.
std::shared_ptr<RQConfirmViewController> showConfirmStep(platform::ViewController& host, const std::shared_ptr<Owner>& owner,
    const std::shared_ptr<rider::RQTripRequestInfo>& request, const std::shared_ptr<rider::RQVehicleViewRider>& product,
    bool guest = false, std::optional<std::int64_t> fareID = std::nullopt, std::optional<std::string> webViewID = std::nullopt)
{
    // The delegate and the guest flag are set before the view is first asked for. The request and
    // product follow once the view is in place, and showing comes last, so the step appears with
    // its content ready.
    auto confirm = RQConfirmViewController::create();
    confirm->setDelegate(owner);
    confirm->setShowTermsOfServiceButton(guest);
    host.addChildViewController(confirm);
    confirm->view()->setFrame(host.view()->bounds());
    host.view()->addSubview(confirm->view());
    // Completes the containment that addChildViewController began; it belongs after the view has
    // joined the host's view.
    confirm->didMoveToParentViewController(host.sharedAs<platform::ViewController>());
    confirm->setTripRequestInfo(request);
    confirm->setVehicleView(product);
    // Set without animation, so each step starts with "3 min" already on its line. Tests of the
    // fade therefore have to pass a different time.
    confirm->setETA(std::string("3 min"), 8, false);
    confirm->showAnimated(false, fareID, std::move(webViewID));
    return confirm;
}

class RQConfirmViewControllerTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        settleConfirmRider();
        // Answers a request for a screen with a placeholder that carries the screen's class name,
        // which presented() later reads. The delegate is passed on so that the placeholder's close
        // button can end the presentation.
        rider::RQConfirmScreenSeam::shared().makePlaceholderViewController
            = [](const std::string& name, std::weak_ptr<rider::RQModalViewControllerDelegate> delegate) {
                  auto placeholder = rider::RQModalPlaceholderViewController::create(name);
                  placeholder->setModalDelegate(std::move(delegate));
                  return std::static_pointer_cast<platform::ViewController>(placeholder);
              };
        // Keeps tap events and drops other types, so a test can compare the whole list without
        // being disturbed by, for example, a screen impression.
        rider::RQAnalyticsRiderSeam::shared().registerEvent
            = [this](rider::RQAnalyticsEventType type, const std::string& name) {
                  if (type == rider::RQAnalyticsEventType::Tap)
                      taps.push_back(name);
              };
        request->setPickupLocation(rider::RQLocation::create(platform::Coordinate2D { 37.7749, -122.4194 }, std::string("manual")));
        // The host becomes the window's root before a step is shown, because the step takes its
        // frame from the host's bounds.
        host = std::make_shared<platform::ViewController>();
        window().setRootViewController(host);
    }

    // The step as the request screen shows it: a child over the whole screen, shown.
    std::shared_ptr<RQConfirmViewController> show(const std::shared_ptr<rider::RQVehicleViewRider>& product, bool guest = false,
        std::optional<std::int64_t> fareID = std::nullopt, std::optional<std::string> webViewID = std::nullopt)
    {
        auto confirm = showConfirmStep(*host, owner, request, product, guest, fareID, std::move(webViewID));
        // Lays the window out at once, so that a test can tap a control straight after this call.
        window().layoutIfNeeded();
        return confirm;
    }
    // The application's payment picker behind the payment row: the rider taps the row and the
    // picker comes up over the rider's payment profiles.
    std::shared_ptr<rider::RQSelectCreditCardModalViewController> openPicker(RQConfirmViewController& confirm)
    {
        // Replaces the placeholder answer from SetUp for the payment screens. Without it the tap
        // would bring up a placeholder and the cast below would give null.
        rider::RQInstallPaymentScreens();
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. Callers check the returned pointer before using it.
        EXPECT_TRUE(tap(*confirm.confirmPickupView()->changeCreditCardButton()));
        settle();
        return std::dynamic_pointer_cast<rider::RQSelectCreditCardModalViewController>(host->presentedViewController());
    }
    // The class name of the screen presented over the host, none when none.
    std::optional<std::string> presented(const std::shared_ptr<platform::ViewController>& from = nullptr)
    {
        auto screen = (from ? from : std::static_pointer_cast<platform::ViewController>(host))->presentedViewController();
        // Casting a null pointer gives null, so the cast can come before the check for no screen.
        // A real screen yields "another screen", which keeps it distinct from both a placeholder
        // and nothing.
        auto placeholder = std::dynamic_pointer_cast<rider::RQModalPlaceholderViewController>(screen);
        if (!screen)
            return std::nullopt;
        return placeholder ? placeholder->placeholderName() : "another screen";
    }
    // One second of test time is enough for the fades, slides and presentations these tests wait
    // for to reach their end state.
    void settle() { clock().advance(1s); }

    std::shared_ptr<rider::RQTripRequestInfo> request = std::make_shared<rider::RQTripRequestInfo>();
    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
    std::shared_ptr<platform::ViewController> host;
    std::vector<std::string> taps;
};

TEST_F(RQConfirmViewControllerTest, TheConfirmButtonIsTitledAfterTheProduct)
{
    struct Case {
        const char* name;
        const char* product;
        const char* title;
        bool surge;
    };
    // The product's wording has {string} replaced by its description: "Ride {string} now" with
    // POOL gives "Ride POOL now". An empty wording counts as none and falls back to "Request
    // POOL". Without a product the title is in capitals and keeps its trailing space.
    const Case cases[] = {
        { "the product's wording", R"({"id": 8, "description": "POOL", "requestPickupButtonString": "Ride {string} now"})", "Ride POOL now", false },
        { "an empty wording", R"({"id": 8, "description": "POOL", "requestPickupButtonString": ""})", "Request POOL", false },
        { "no wording, surging", R"({"id": 12, "description": "XL", "surge": {"multiplier": 1.8, "fareId": 1201}})", "Request XL", true },
        { "no product", nullptr, "REQUEST ", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto confirm = show(c.product ? productFromJson(c.product) : nullptr);
        EXPECT_EQ(confirm->confirmButton()->currentTitle(), c.title);
        // The button carries an image just for the surging product, and the inset of 10 keeps it
        // apart from the title; without an image the inset must go back to 0.
        EXPECT_EQ(static_cast<bool>(confirm->confirmButton()->imageForState(platform::ControlState::Normal)), c.surge);
        EXPECT_EQ(confirm->confirmButton()->imageEdgeInsets().right, c.surge ? 10 : 0);
        // The host outlives the case, so the view and the controller both have to leave it;
        // otherwise the next case would show its step on top of this one.
        confirm->view()->removeFromSuperview();
        confirm->removeFromParentViewController();
    }
}

TEST_F(RQConfirmViewControllerTest, TheEtaLineShowsTheProductsWordingOrTheGuestsDisclaimer)
{
    const auto product = productFromJson(R"({"id": 8, "description": "POOL", "pickupEtaString": "Pickup time is approximately {string}"})");
    struct Case {
        const char* name;
        bool guest;
        std::optional<std::string> eta;
        const char* line;
        bool element;
    };
    // For the registered rider "3 min" goes into the product's wording and the whole line is put
    // in capitals. For a guest the disclaimer takes the line, even when the ETA is absent.
    const Case cases[] = {
        { "a registered rider with an ETA", false, std::string("3 min"), "PICKUP TIME IS APPROXIMATELY 3 MIN", true },
        { "a guest, whatever the ETA", true, std::string("3 min"), "BY REQUESTING YOU AGREE TO THE [TERMS AND CONDITIONS].", true },
        { "a guest without an ETA", true, std::nullopt, "BY REQUESTING YOU AGREE TO THE [TERMS AND CONDITIONS].", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto confirm = show(product, c.guest);
        // Showing the step has already set "3 min", so the last case also checks that taking the
        // ETA away leaves the guest's line standing.
        confirm->setETA(c.eta, 8, true);
        settle();
        EXPECT_EQ(confirm->etaLabel()->text(), c.line);
        EXPECT_EQ(confirm->etaLabel()->alpha(), 1);
        EXPECT_EQ(confirm->etaLabel()->isAccessibilityElement(), c.element);
        // The terms button stays in place for a registered rider but takes no height.
        EXPECT_EQ(confirm->tosButton()->frame().height(), c.guest ? RQConfirmViewController::kTermsButtonHeight : 0);
        confirm->view()->removeFromSuperview();
        confirm->removeFromParentViewController();
    }
}

TEST_F(RQConfirmViewControllerTest, TheSameEtaTwiceStartsNoFadeAndNoEtaTakesTheLineAway)
{
    // Shown in the window: the step has appeared, so a new ETA fades in.
    auto confirm = show(productFromJson(R"({"id": 8, "description": "POOL", "pickupEtaString": "Pickup in {string}"})"));
    confirm->setETA(std::string("4 min"), 8, true);
    // Read before the clock moves, while the fade is still running.
    EXPECT_TRUE(confirm->etaLabel()->layer()->hasAnimations());
    settle();
    EXPECT_EQ(confirm->etaLabel()->text(), "PICKUP IN 4 MIN");
    // The clock is not advanced after this call, so a fade started by it would still be found on
    // the layer.
    confirm->setETA(std::string("4 min"), 8, true);
    EXPECT_FALSE(confirm->etaLabel()->layer()->hasAnimations());

    confirm->setETA(std::nullopt, 8, true);
    settle();
    EXPECT_EQ(confirm->etaLabel()->alpha(), 0);
    // An invisible line must also leave the accessibility tree, or a screen reader would still
    // stop at it.
    EXPECT_FALSE(confirm->etaLabel()->isAccessibilityElement());
}

TEST_F(RQConfirmViewControllerTest, ConfirmingTellsTheFareAndMessageItWasShownWith)
{
    struct Case {
        std::optional<std::int64_t> fareID;
        std::optional<std::string> webViewID;
    };
    // The second case matters as much as the first: absent values must arrive absent, not as zero
    // or an empty string.
    const Case cases[] = { { 1201, std::string("confirm-message-7") }, { std::nullopt, std::nullopt } };
    for (const auto& c : cases) {
        // The same delegate serves both cases, so the count of one below depends on starting
        // empty.
        owner->confirmations.clear();
        auto confirm = show(product(8, "POOL"), false, c.fareID, c.webViewID);
        ASSERT_TRUE(tap(*confirm->confirmButton()));
        // Fatal, because the next lines read the first element.
        ASSERT_EQ(owner->confirmations.size(), 1U);
        EXPECT_EQ(owner->confirmations[0].fareID, c.fareID);
        EXPECT_EQ(owner->confirmations[0].confirmWebViewID, c.webViewID);
        EXPECT_EQ(confirm->confirmButton()->accessibilityIdentifier(), "confirm.request");
        confirm->view()->removeFromSuperview();
        confirm->removeFromParentViewController();
    }
}

TEST_F(RQConfirmViewControllerTest, ThePanelSlidesInAndOutAndPadsTheMapByItsHeight)
{
    // Built by hand rather than through show(), which would already have brought the panel up;
    // this test needs to see it before that.
    auto confirm = RQConfirmViewController::create();
    host->addChildViewController(confirm);
    confirm->view()->setFrame(host->view()->bounds());
    host->view()->addSubview(confirm->view());
    confirm->setTripRequestInfo(request);
    confirm->setVehicleView(product(8, "POOL"));
    window().layoutIfNeeded();
    const double bottom = confirm->view()->bounds().height();
    // The panel's top edge lies on the bottom edge of the view: in a view 667 high its y would be
    // 667.
    EXPECT_EQ(confirm->bottomContentView()->frame().minY(), bottom) << "out of sight";

    confirm->showAnimated(true, std::nullopt, std::nullopt);
    settle();
    const auto& panel = confirm->bottomContentView()->frame();
    EXPECT_EQ(panel.maxY(), bottom - RQConfirmViewController::kBottomInset);
    EXPECT_EQ(panel.minX(), RQConfirmViewController::kSideInset);
    // The height reported for the map is the panel's own plus 5, so a panel 140 high reports 145.
    // It does not depend on where the panel stands on the screen.
    EXPECT_EQ(confirm->bottomControlsHeight(), panel.height() + 5);
    EXPECT_EQ(confirm->fogOfWarGradientView()->alpha(), 1);

    bool hidden = false;
    confirm->hideAnimated(true, [&] { hidden = true; });
    // The completion must wait for the slide to end, so it is checked once before the clock moves
    // and once after.
    EXPECT_FALSE(hidden);
    settle();
    EXPECT_TRUE(hidden);
    EXPECT_EQ(confirm->bottomContentView()->frame().minY(), bottom);
    EXPECT_EQ(confirm->fogOfWarGradientView()->alpha(), 0);
}

// The payment selector opens the picker for a registered rider, the no-account prompt for a guest
// or a rider signed in with the phone's wallet; the terms and promotion buttons open theirs.
TEST_F(RQConfirmViewControllerTest, EachButtonOpensItsScreen)
{
    struct Case {
        const char* name;
        std::uint32_t status;
        const char* control;
        const char* screen;
    };
    // The same payment control leads to different screens depending on the rider's registration
    // status. The last column is the class name that the placeholder was asked to carry.
    const Case cases[] = {
        { "registered, payment", rider::kRQRegistrationStatusRegistered, "confirm.paymentSelector", "RQSelectCreditCardModalViewController" },
        { "guest, payment", rider::kRQRegistrationStatusRideNow, "confirm.paymentSelector", "RQNoAccountViewController" },
        { "wallet rider, payment", rider::kRQRegistrationStatusApplePayAuthenticated, "confirm.paymentSelector", "RQNoAccountViewController" },
        { "registered, promotion", rider::kRQRegistrationStatusRegistered, "promo code button", "RQModalPromoCodeViewController" },
        { "registered, fare estimate", rider::kRQRegistrationStatusRegistered, "fare estimate button", "RQFareQuoteFlowViewController" },
        { "guest, terms", rider::kRQRegistrationStatusRideNow, "confirm.terms", "RQTermsViewController" },
    };
    // These screens have no maker of their own in this test and are declared as such by name. The
    // placeholder maker from SetUp answers instead.
    for (const auto& seam : { "RQConfirmScreenSeam.makeSelectCreditCardModalViewController", "RQConfirmScreenSeam.makeNoAccountViewController",
             "RQConfirmScreenSeam.makeModalPromoCodeViewController", "RQConfirmScreenSeam.makeFareQuoteFlowViewController",
             "RQConfirmScreenSeam.makeTermsViewController" })
        expectUnsetSeam(seam);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The status is set before the step is shown, and the guest flag follows from it: the
        // wallet rider is sent to the no-account prompt too, but is not shown as a guest.
        rider::RQSharedRider()->setRegistrationStatus(c.status);
        auto confirm = show(productFromJson(R"({"id": 8, "description": "POOL", "allowFareEstimate": true})"),
            c.status == rider::kRQRegistrationStatusRideNow);
        // Searches inside the step's view. The placeholder's close button is looked up on the
        // whole screen instead, because the placeholder is presented over the host.
        auto control = platform::Accessibility::findByIdentifier(*confirm->view(), c.control);
        ASSERT_TRUE(control);
        ASSERT_TRUE(tap(*control));
        settle();
        EXPECT_EQ(presented(), std::optional<std::string>(c.screen));
        ASSERT_TRUE(platform::Accessibility::findOnScreen("placeholder.close"));
        ASSERT_TRUE(tap(*platform::Accessibility::findOnScreen("placeholder.close")));
        // The dismissal has to finish before the next case presents from the same host.
        settle();
        EXPECT_EQ(presented(), std::nullopt) << "the stand-in closes";
        confirm->view()->removeFromSuperview();
        confirm->removeFromParentViewController();
    }
    // The list has gathered the taps of six cases, and the fare estimate is the one that registers
    // a tap event.
    EXPECT_EQ(taps, (std::vector<std::string> { "search_dropoff_open_fare_estimate" }));
}

TEST_F(RQConfirmViewControllerTest, AGuestsPromotionCodeGoesIntoTheRequest)
{
    rider::RQSharedRider()->setRegistrationStatus(rider::kRQRegistrationStatusRideNow);
    std::shared_ptr<rider::RQTripRequestInfo> bound;
    // Takes the place of the promotion alert and keeps the record it is given, so the test can
    // compare it.
    rider::RQConfirmScreenSeam::shared().displayPromoAlertWithTripRequestInfo
        = [&](const std::shared_ptr<rider::RQTripRequestInfo>& record) { bound = record; };
    auto confirm = show(product(8, "POOL"), true);
    ASSERT_TRUE(tap(*confirm->confirmPickupView()->applyPromoButton()));
    // The same object, not an equal copy: a code entered in the alert must end up in the request
    // the step is showing.
    EXPECT_EQ(bound, request);
    EXPECT_EQ(presented(), std::nullopt);
}

TEST_F(RQConfirmViewControllerTest, AProductWithoutEstimatesSaysSo)
{
    auto confirm = show(productFromJson(R"({"id": 8, "description": "POOL", "allowFareEstimate": false})"));
    EXPECT_TRUE(confirm->confirmPickupView()->fareEstimateButton()->isDimmed());
    // A dimmed button still takes the tap; it answers with a message naming the product instead of
    // opening the estimate.
    ASSERT_TRUE(tap(*confirm->confirmPickupView()->fareEstimateButton()));
    settle();
    EXPECT_TRUE(platform::Accessibility::findOnScreen("Fare estimates are not available for POOL."));
    EXPECT_EQ(presented(), std::nullopt);
    // The refused tap is not registered as opening the estimate either.
    EXPECT_TRUE(taps.empty());
}

// The confirm step with the application's fare estimate, whose place search and estimates a
// local server answers.
class RQConfirmFareEstimateTest : public RQConfirmViewControllerTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because it installs the placeholder maker; the
        // application's fare estimate is installed over it at the end, once the server is ready to
        // answer.
        RQConfirmViewControllerTest::SetUp();
        http = std::make_unique<LocalHttpServer>();
        server = dispatchThrough(*http);
        rider::RQInstallFareEstimateScreens();
    }
    void TearDown() override
    {
        // The shared service outlives the test, so it is detached from the server connection
        // before anything is taken down.
        rider::RQServiceRider::sharedInstance()->setDispatchServer(nullptr);
        server.reset();
        // Timers and callbacks still waiting get their turn while the local server exists;
        // destroying it first would leave them a server that is gone.
        clock().advance(5s);
        runPending();
        http.reset();
        RQConfirmViewControllerTest::TearDown();
    }

    std::unique_ptr<LocalHttpServer> http;
    std::shared_ptr<rider::RQDispatchServer> server;
};

TEST_F(RQConfirmFareEstimateTest, ADestinationChosenInTheFareEstimateGoesToTheRequestScreen)
{
    // The returned step can be dropped: the host holds it as a child controller.
    show(productFromJson(R"({"id": 8, "description": "POOL", "allowFareEstimate": true})"));
    ASSERT_TRUE(tap("fare estimate button"));
    settle();
    // The cast fails if a placeholder came up, so this also checks that the application's own flow
    // was installed.
    auto flow = std::dynamic_pointer_cast<rider::RQFareQuoteFlowViewController>(host->presentedViewController());
    ASSERT_TRUE(flow);
    const SearchedPlace place { "Ferry Building", { 37.7955, -122.3937 }, std::string("cache") };
    // The search needs answers from the local server, so the helper is given a way to keep the
    // test running until its condition holds.
    ASSERT_TRUE(searchAndTapPlace(*http, *flow->destinationViewController(), place, clock(),
        [this](const std::function<bool()>& done) { return runUntil(done); }));
    ASSERT_EQ(owner->destinations.size(), 1U);
    EXPECT_TRUE(isSearchedPlace(owner->destinations[0], place));
}

// The rider picks the points card by its use-points row: the card and the preference go into the
// request and the picker closes; a plain card picked later takes no preference.
TEST_F(RQConfirmViewControllerTest, APickedCardGoesIntoTheRequestAndClosesThePicker)
{
    auto card = pointsCard();
    auto visa = visaCard();
    // The order decides the rows: the visa card comes first, so the row tapped at (0, 0) further
    // down is the visa.
    rider::RQSharedRider()->setPaymentProfiles(rider::RQRider::PaymentProfiles { visa, card });
    request->paymentInfo()->setPaymentProfile(visa);
    auto confirm = show(product(8, "POOL"));
    ASSERT_TRUE(openPicker(*confirm));
    ASSERT_TRUE(tap("cardList.usePoints"));
    settle();
    // Compares pointers: the request takes the rider's own profile object.
    EXPECT_EQ(request->paymentInfo()->paymentProfile(), card);
    EXPECT_EQ(request->paymentInfo()->rewardsPreference(), rider::kRQRewardsPreferenceUsePoints);
    // Card and preference change together but are reported as one change of height.
    EXPECT_EQ(owner->heightChanges, 1);
    EXPECT_EQ(presented(), std::nullopt);

    auto picker = openPicker(*confirm);
    ASSERT_TRUE(picker);
    ASSERT_TRUE(tapRow(*picker->cardListView()->tableView(), platform::IndexPath::forItem(0, 0)));
    settle();
    EXPECT_EQ(request->paymentInfo()->paymentProfile(), visa);
    // The use-points preference from the first choice is still in the request when the picker
    // opens again, so None shows that the plain card's row clears it.
    EXPECT_EQ(request->paymentInfo()->rewardsPreference(), rider::kRQRewardsPreferenceNone);
    EXPECT_EQ(owner->heightChanges, 2);
    EXPECT_EQ(presented(), std::nullopt);
}

// The memo the rider writes in the picker goes into the request with the card already chosen.
TEST_F(RQConfirmViewControllerTest, AMemoWrittenInThePickerGoesIntoTheRequest)
{
    auto card = visaCard();
    rider::RQSharedRider()->setPaymentProfiles(rider::RQRider::PaymentProfiles { card });
    request->paymentInfo()->setPaymentProfile(card);
    auto confirm = show(product(8, "POOL"));
    auto picker = openPicker(*confirm);
    ASSERT_TRUE(picker);
    ASSERT_TRUE(tap(*picker->expenseMemoButton()));
    settle();
    auto memo = std::dynamic_pointer_cast<rider::RQExpenseMemoModalViewController>(picker->presentedViewController());
    ASSERT_TRUE(memo);
    // Typed without tapping a field first. The text is expected in the code, so the memo screen
    // must open with its code field ready for typing.
    window().insertText("AB");
    // Moves the typing to the memo; without this tap the next text would go on in the code field.
    ASSERT_TRUE(tap(*memo->memoView()));
    window().insertText("Client visit");
    ASSERT_TRUE(tap(*memo->titleBar()->rightButton()));
    settle();
    const auto& info = request->paymentInfo()->expenseInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->code(), "AB");
    EXPECT_EQ(info->memo(), "Client visit");
    // Saving a memo goes through the picker without a card being tapped, so the payment already
    // chosen has to survive it.
    EXPECT_EQ(request->paymentInfo()->paymentProfile(), card);
    EXPECT_EQ(presented(), std::nullopt) << "the memo and the picker both close";
}

// The picker's switches turn the request's credits and the trip's expensing off.
TEST_F(RQConfirmViewControllerTest, ThePickersSwitchesTurnCreditsAndExpensingOff)
{
    // The rider linked the expense service, and has credit.
    const platform::Json linked = { { "thirdPartyIdentities", { { "concur", { { "type", "concur" } } } } } };
    rider::RQSharedRider()->updateWithPingResponse(&linked, nullptr);
    // Fatal, because the switch tapped later belongs to a rider who has linked the service.
    ASSERT_TRUE(rider::RQSharedRider()->isLinkedToConcur());
    giveCredit("USD", "$5.00");
    // Credits and expensing both start on, so that one tap on each switch has to turn it off.
    request->paymentInfo()->setUseCredits(true);
    auto memo = std::make_shared<rider::RQExpenseInfo>(std::nullopt, std::string("Client visit"), true, true);
    request->paymentInfo()->setExpenseInfo(memo);
    auto confirm = show(product(8, "POOL"));
    auto picker = openPicker(*confirm);
    ASSERT_TRUE(picker);
    ASSERT_TRUE(tap(*picker->useCreditsToggleView()->creditsSwitch()));
    settle();
    // Checked without closing the picker: the switch writes to the request at once, not when the
    // picker is dismissed.
    EXPECT_EQ(request->paymentInfo()->useCredits(), std::optional<bool>(false));
    ASSERT_TRUE(tap(*picker->useConcurToggleView()->expenseServiceSwitch()));
    settle();
    // Reads the object made above, so this passes when the switch changes the request's expense
    // record in place rather than replacing it.
    EXPECT_EQ(memo->isExpensingTrip(), std::optional<bool>(false));
}

TEST_F(RQConfirmViewControllerTest, LooksLikeItsSnapshots)
{
    struct Case {
        const char* name;
        platform::Size size;
    };
    const Case cases[] = { { "confirm_375.png", { 375, 667 } }, { "confirm_320.png", { 320, 568 } } };
    giveCredit("USD", "$5.00");
    request->paymentInfo()->setPaymentProfile(visaCard());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The backdrop has the size of the pictured screen and the step takes its frame from it,
        // so the picture does not depend on the window's size.
        auto ground = mapGround(c.size);
        window().addSubview(ground);
        auto confirm = RQConfirmViewController::create();
        host->addChildViewController(confirm);
        confirm->view()->setFrame(ground->bounds());
        ground->addSubview(confirm->view());
        confirm->setTripRequestInfo(request);
        confirm->setVehicleView(productFromJson(
            R"({"id": 8, "description": "POOL", "allowCredits": true, "pickupEtaString": "Pickup time is approximately {string}"})"));
        // The ETA and the showing both go without animation, so the picture is of the finished
        // state and no clock has to move.
        confirm->setETA(std::string("3 min"), 8, false);
        confirm->showAnimated(false, std::nullopt, std::nullopt);
        // The panel and its labels need their final frames before the backdrop is drawn.
        ground->layoutIfNeeded();
        expectLooksLike(*platform::Renderer::renderView(*ground), snapshotsBeside(__FILE__), c.name);
        // Host and backdrop each hold a part of the step, the controller and its view, so both are
        // cleared before the next size.
        confirm->removeFromParentViewController();
        ground->removeFromSuperview();
    }
}

// The confirm step of a rider whose cards the sandbox keeps, with the application's picker and
// card editor, in a year when the rider's first card has run out.
class ConfirmExpiredCardTest : public PaymentScreensFixture {
protected:
    // 1 January 2030, after the sandbox's first card ran out in 2029.
    static constexpr double kJanuary2030 = 1893456000;

    void SetUp() override
    {
        PaymentScreensFixture::SetUp();
        settleConfirmRider();
        // The application's picker and the expired card's editor.
        rider::RQInstallPaymentScreens();
        // This fixture does not share the first one's SetUp, so it gives the request its pickup
        // place and the window its root controller itself.
        request->setPickupLocation(rider::RQLocation::create(platform::Coordinate2D { 37.7749, -122.4194 }, std::string("manual")));
        host = std::make_shared<platform::ViewController>();
        window->setRootViewController(host);
    }

    // The rider's first card has run out, the second pays the request; the rider opens the picker
    // from the payment row and taps the expired card, whose editor opens over the picker.
    void openExpiredCardEditor()
    {
        refreshRider();
        addSecondCard();
        // The clock moves after both cards are with the rider. From here the first card counts as
        // expired while the second still pays.
        clock().setSecondsSince1970(kJanuary2030);
        expired = profileAt(0);
        // Checks the starting point: if the sandbox's card were still valid, the rest would pass
        // or fail for the wrong reason.
        ASSERT_TRUE(expired && expired->isExpired());
        before = profileAt(1);
        auto confirm = showStepPayingWith(before);
        // A fatal assertion inside a helper ends just the helper. This wrapper makes the caller
        // stop as well, before it uses a picker that was not found.
        ASSERT_NO_FATAL_FAILURE(openPaymentPicker(*confirm));
        // Row 0 is the first profile, the one that has run out.
        ASSERT_TRUE(tapRow(*picker->cardListView()->tableView(), platform::IndexPath::forItem(0, 0)));
        settle();
        editor = std::dynamic_pointer_cast<rider::RQCreditCardViewController>(picker->presentedViewController());
        ASSERT_TRUE(editor) << "the editor, over the picker";
        EXPECT_EQ(request->paymentInfo()->paymentProfile(), before) << "an expired card is not taken";
    }

    // The confirm step, shown with `card` as the request's payment.
    std::shared_ptr<RQConfirmViewController> showStepPayingWith(const std::shared_ptr<rider::RQPaymentProfile>& card)
    {
        // The payment is in the request before the step is shown, so setting it cannot be mistaken
        // for a choice made in the picker.
        request->paymentInfo()->setPaymentProfile(card);
        auto confirm = showConfirmStep(*host, owner, request, product(8, "POOL"));
        settle();
        return confirm;
    }
    // The rider taps the step's card button: the payment picker comes up.
    void openPaymentPicker(RQConfirmViewController& confirm)
    {
        // Returns nothing and leaves the picker in a member, which lets it use fatal assertions
        // and lets later steps look at what the picker presents.
        ASSERT_TRUE(tap(*confirm.confirmPickupView()->changeCreditCardButton()));
        settle();
        picker = std::dynamic_pointer_cast<rider::RQSelectCreditCardModalViewController>(host->presentedViewController());
        ASSERT_TRUE(picker);
    }
    // The rider types a new expiry date and the card's security code in the open editor and saves:
    // the editor and the picker both close.
    void renewInEditor(const std::string& securityCode)
    {
        ASSERT_TRUE(tap(*editor->expiryField()));
        settle();
        // Sent one character at a time, like keystrokes. The digits read as 12/34, December 2034,
        // which is later than the clock's January 2030, so the saved card counts as valid again.
        for (const char key : std::string("1234"))
            ASSERT_TRUE(window->insertText(std::string(1, key)));
        ASSERT_TRUE(tap(*editor->securityCodeField()));
        settle();
        // The length depends on the card: the first card is renewed with three digits, the points
        // card with four.
        for (const char key : securityCode)
            ASSERT_TRUE(window->insertText(std::string(1, key)));
        ASSERT_TRUE(tap(*editor->titleBar()->rightButton()));
        // Saving goes through the sandbox, so this waits for a condition rather than a fixed time.
        // The picker presents the editor, so a host that presents nothing means both have gone.
        ASSERT_TRUE(runUntilAdvancing([&] { return !host->presentedViewController(); })) << "the editor and the picker both close";
    }

    std::shared_ptr<rider::RQTripRequestInfo> request = std::make_shared<rider::RQTripRequestInfo>();
    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
    std::shared_ptr<platform::ViewController> host;
    // The card under test. Its uuid gives the address that the delete and update commands are
    // expected to use.
    std::shared_ptr<rider::RQPaymentProfile> expired;
    // The card paying the request before the picker opens, kept to show that the payment is
    // untouched until a renewal succeeds.
    std::shared_ptr<rider::RQPaymentProfile> before;
    std::shared_ptr<rider::RQSelectCreditCardModalViewController> picker;
    std::shared_ptr<rider::RQCreditCardViewController> editor;
};

// The rider deletes the expired card in its editor: the editor goes, the picker stays open for
// another choice, and the request keeps its card.
TEST_F(ConfirmExpiredCardTest, DeletingTheExpiredCardLeavesThePickerOpen)
{
    ASSERT_NO_FATAL_FAILURE(openExpiredCardEditor());

    ASSERT_TRUE(tap(*editor->deleteButton()));
    // Deleting asks for confirmation first. The alert's button is found by its localised title, so
    // the check does not depend on the wording of one language.
    tapAlertButton(rider::localized("delete_card"));
    // Looks at what the picker presents, not the host: the editor must go while the picker
    // remains.
    ASSERT_TRUE(runUntilAdvancing([&] { return !picker->presentedViewController(); }));
    settle();
    const auto commands = apiCommands();
    ASSERT_FALSE(commands.empty());
    // The last command is the one that counts, since loading the rider and adding a card may have
    // sent commands earlier.
    EXPECT_EQ(commands.back().value("apiMethod", ""), "DELETE");
    EXPECT_EQ(commands.back().value("apiUrl", ""), "/payment_profiles/" + expired->uuid().value_or(""));
    EXPECT_EQ(host->presentedViewController(), picker);
    EXPECT_EQ(request->paymentInfo()->paymentProfile(), before);
    // Removing a card is not a choice of payment, so the request screen hears of no change.
    EXPECT_EQ(owner->heightChanges, 0);
}

// An expired card opens its editor over the picker and is not taken; once the rider types a new
// date and the security code and saves, the renewed card is the request's, with the preference of
// the row the rider tapped, and the editor and the picker both close.
TEST_F(ConfirmExpiredCardTest, ARenewedExpiredCardBecomesThePaymentChoice)
{
    // Starts with points on purpose. The row tapped is the plain one, so the None expected at the
    // end can come just from that row's choice and not from an untouched default.
    request->paymentInfo()->setRewardsPreference(rider::kRQRewardsPreferenceUsePoints);
    ASSERT_NO_FATAL_FAILURE(openExpiredCardEditor());
    EXPECT_EQ(owner->heightChanges, 0);

    ASSERT_NO_FATAL_FAILURE(renewInEditor("123"));

    const auto commands = apiCommands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back().value("apiMethod", ""), "PUT");
    EXPECT_EQ(commands.back().value("apiUrl", ""), "/payment_profiles/" + expired->uuid().value_or(""));
    const auto& chosen = request->paymentInfo()->paymentProfile();
    ASSERT_TRUE(chosen);
    // The card is recognised by its uuid, because the renewed profile need not be the object held
    // before the update.
    EXPECT_EQ(chosen->uuid(), expired->uuid());
    EXPECT_FALSE(chosen->isExpired()) << "the renewed card";
    EXPECT_EQ(request->paymentInfo()->rewardsPreference(), rider::kRQRewardsPreferenceNone);
    // Opening the editor reported nothing; the one report comes with the renewed card.
    EXPECT_EQ(owner->heightChanges, 1);
}

// The request's card runs out while the confirm step is open, and the rider writes a memo in the
// picker: the memo goes into the request, and once the memo has gone the card's editor opens over
// the picker, as for any expired card chosen there.
TEST_F(ConfirmExpiredCardTest, AMemoSavedWithARunOutCardOpensTheCardsEditor)
{
    refreshRider();
    addSecondCard();
    expired = profileAt(0);
    // The card must still be valid here: it has to run out while the step is on the screen, not
    // before.
    ASSERT_TRUE(expired && !expired->isExpired());
    auto confirm = showStepPayingWith(expired);
    clock().setSecondsSince1970(kJanuary2030);
    // The same object was valid a few lines earlier, so expiry is worked out against the current
    // clock and not fixed when the card was loaded.
    ASSERT_TRUE(expired->isExpired());
    ASSERT_NO_FATAL_FAILURE(openPaymentPicker(*confirm));
    ASSERT_TRUE(tap(*picker->expenseMemoButton()));
    settle();
    auto memo = std::dynamic_pointer_cast<rider::RQExpenseMemoModalViewController>(picker->presentedViewController());
    ASSERT_TRUE(memo);
    // Focus starts in the code field, so the memo has to be tapped before its text is typed.
    ASSERT_TRUE(tap(*memo->memoView()));
    settle();
    window->insertText("Client visit");
    ASSERT_TRUE(tap(*memo->titleBar()->rightButton()));
    // Waits for the editor's type, not for just any screen: the memo is still presented when the
    // wait begins, so a plain check for a screen would be met at once.
    ASSERT_TRUE(runUntilAdvancing([&] { return std::dynamic_pointer_cast<rider::RQCreditCardViewController>(picker->presentedViewController()) != nullptr; }))
        << "the editor, over the picker, once the memo has gone";
    settle();
    // The editor takes the memo's place over the picker; the picker itself is not closed by saving
    // the memo.
    EXPECT_EQ(host->presentedViewController(), picker);
    const auto& info = request->paymentInfo()->expenseInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->memo(), "Client visit");
    // The editor is left open and nothing is renewed, so the request still holds the run-out card,
    // and the memo was stored without waiting for a renewal.
    EXPECT_EQ(request->paymentInfo()->paymentProfile(), expired) << "nothing else was chosen";
}

// A run-out card enrolled in the points programme: the rider taps its use-points row, renews it in
// its editor, and the renewed card pays the request with points, as that row chose.
TEST_F(ConfirmExpiredCardTest, ARenewedPointsCardPaysWithThePointsTheRiderChose)
{
    // The card is added to the sandbox before the rider is refreshed, because the refresh is what
    // brings it into the rider's profiles. It has already run out, so this test leaves the clock
    // alone.
    const auto uuid = sandbox.addExpiredCard(kPaymentRiderToken, true);
    ASSERT_TRUE(uuid);
    refreshRider();
    const auto points = rider::RQSharedRider()->paymentProfileForUUID(*uuid);
    ASSERT_TRUE(points && points->isExpired());
    before = profileAt(0);
    auto confirm = showStepPayingWith(before);
    ASSERT_NO_FATAL_FAILURE(openPaymentPicker(*confirm));
    ASSERT_TRUE(tap("cardList.usePoints"));
    settle();
    // Filled in here because this test reaches the editor through the points row rather than
    // openExpiredCardEditor; renewInEditor works on this member.
    editor = std::dynamic_pointer_cast<rider::RQCreditCardViewController>(picker->presentedViewController());
    ASSERT_TRUE(editor) << "the editor, over the picker";
    EXPECT_EQ(request->paymentInfo()->paymentProfile(), before) << "an expired card is not taken";

    ASSERT_NO_FATAL_FAILURE(renewInEditor("1234"));

    const auto commands = apiCommands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back().value("apiMethod", ""), "PUT");
    EXPECT_EQ(commands.back().value("apiUrl", ""), "/payment_profiles/" + *uuid);
    const auto& chosen = request->paymentInfo()->paymentProfile();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->uuid(), uuid);
    EXPECT_FALSE(chosen->isExpired()) << "the renewed card";
    // The preference was chosen before the editor opened, so it has to be carried through the
    // renewal and applied together with the card.
    EXPECT_EQ(request->paymentInfo()->rewardsPreference(), rider::kRQRewardsPreferenceUsePoints);
}

} // namespace
} // namespace tavo::test
