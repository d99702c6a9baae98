// The application's root container after each processed ping, on the manual clock: which root
// screen the rider sees, the guest rule, the verification detour, the forced upgrade, the log out
// of a rider whose status became invalid, ride now from the welcome screen, the pending deep link,
// and what every root change tells the ping controller and the window.

#include "rider/App/RQRootContainerViewControllerRider.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/location/LocationSource.h"
#include "platform/ui/NavigationController.h"
#include "rider/App/RQForceUpgradeViewController.h"
#include "rider/App/RQGeocoderSeam.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQProximityServiceRiderSeam.h"
#include "rider/App/RQRemoteNotificationHandler.h"
#include "rider/App/RQSplashViewController.h"
#include "rider/App/RQWindow.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQSession.h"
#include "rider/Networking/RQAnalyticsSeam.h"
#include "rider/Networking/RQCloudKitUtilitySeam.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQFakePingControllerProtocol.h"
#include "rider/Networking/RQPushNotificationsSeam.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Payment/RQAddMoneyPromptViewController.h"
#include "rider/Request/RQNewRequestViewController.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"
#include "support/Taps.h"
#include "support/PingAnswerModels.h"
#include "support/PlatformTest.h"
#include "support/SourceDir.h"
#include "platform/foundation/RunLoop.h"
#include "rider/Networking/RQDispatchResponse.h"
#include "platform/ui/Finger.h"
#include "support/LocalHttpServer.h"
#include "rider/Account/RQFacebookWebDialogViewController.h"
#include "rider/Account/RQFacebookZero.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/UI/RQInput.h"
#include "rider/UI/RQInputTableView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQRootContainerViewControllerRider;

// Reads and parses the fixture again at every call, so a test may edit the returned answer freely
// without changing what the next call hands out. The name carries its extension, as in
// "looking.json".
Json recordedAnswer(const std::string& name)
{
    return Json::parse(readFixture(TAVO_SOURCE_DIR "/tests/fixtures", "pings/" + name));
}

Json lookingAnswer()
{
    return recordedAnswer("looking.json");
}

// The arguments come as uuid, card type, token type, while the object lists the token type first.
// All three are strings, so swapping the last two would compile unnoticed and give a wallet the
// wrong kind.
Json profile(const std::string& uuid, const std::string& cardType, const std::string& tokenType)
{
    return Json { { "uuid", uuid }, { "useCase", "personal" }, { "accountName", "Lena" }, { "tokenType", tokenType },
        { "cardType", cardType } };
}

// The uuids are what the tests compare against: a screen that must have picked the wallet and not
// the card is recognised by "paytm-1". The card is the profile that needs no verification;
// inactive and alone it still leads to the panel.
const Json kCard = profile("card-1", "Visa", "braintree");
const Json kPaytm = profile("paytm-1", "Paytm", "paytm");
const Json kAlipay = profile("alipay-1", "Alipay", "alipay");

// Every message the dispatch server is asked to send; none goes out. A message of a type given an
// answer is answered as the service would, on a later turn of the main queue; the rest never are.
class SwallowingFakePingController final : public platform::Object, public rider::RQFakePingControllerProtocol {
public:
    // Reads nothing but the message type. The location, the headers and the last block are
    // ignored, so a test built on this fake can tell what was sent and in which order, but not
    // from where.
    bool didHandleFakePingWithDelegate(const std::weak_ptr<rider::RQPingResponseDelegate>&, bool,
        const Json& parameters, const platform::HttpHeaders&, const std::optional<rider::RQDispatchLocation>&,
        const std::optional<std::string>&, rider::RQDispatchBlock cleanup, rider::RQDispatchBlock success,
        rider::RQDispatchBlock) override
    {
        // A message without a type is noted as an empty string instead of being skipped, so the
        // list keeps one entry per call.
        const auto type = parameters.value("messageType", "");
        sent.push_back(type);
        // The answer is looked up when the message is sent, not when the reply runs. A test
        // therefore has to script it before the action that sends the message.
        if (const auto answer = answers.find(type); answer != answers.end()) {
            rider::RQDispatchResponse response;
            // The answer is copied out of the map, so a test may erase or replace its entry while
            // the reply is still queued.
            response.json = std::make_shared<const Json>(answer->second);
            response.statusCode = 200;
            // The queued closure owns the response and both blocks, so they outlive this call.
            // Nothing reaches the caller until the main queue runs, which is why tests call
            // runPending() before they look at the effect.
            platform::dispatchAsyncMain([response, cleanup = std::move(cleanup), success = std::move(success)] {
                // Success runs before cleanup. Either block may be empty, hence the test before
                // each call.
                if (success)
                    success(response);
                if (cleanup)
                    cleanup(response);
            });
        }
        // True claims the message whether or not an answer is scripted. An unscripted one simply
        // stays without a reply.
        return true;
    }
    // In order of sending and not cleared by the fake. Tests wait on the last entry for the
    // message they expect, or count the entries of one type.
    std::vector<std::string> sent;
    // Keyed by message type. One entry answers every message of that type until it is erased, so
    // the tests erase an answer once it has served.
    std::map<std::string, Json> answers;
};

// Holds a root container in a real window, with the network replaced by the fake. A test moves it
// with ping(), which feeds an answer to the models and then tells the container, or with taps on
// the shown screen, and reads the outcome through root(), request() and upgradeShown(). Time moves
// only where a test or a helper advances the manual clock.
class RootContainerRiderTest : public PlatformTest {
protected:
    // The order matters: the models, seams, fake factory and token are in place before the
    // container is fetched and the window shows it, so whatever the container starts at that point
    // already meets the replacements.
    void SetUp() override
    {
        PlatformTest::SetUp();
        installRiderPingModels();
        rider::RQInstallServiceRider();
        rider::RQInstallRootContainerSeam();
        platform::LocationSource::shared().setAuthorizationStatus(platform::AuthorizationStatus::AuthorizedWhenInUse);
        // Reasons are kept as plain integers so that a test can compare the whole list at once,
        // for example with a single 1.
        rider::RQAnalyticsSeam::shared().logSignOutWithReason
            = [this](rider::RQSignOutReason reason) { signOuts.push_back(static_cast<int>(reason)); };
        // A new fake is made at each call of the factory, and the member follows the newest one.
        // Before the first call it is null, and answers scripted on an earlier fake do not carry
        // over.
        rider::RQPingControllerRider::setFakePingControllerFactory([this] {
            fake = std::make_shared<SwallowingFakePingController>();
            return fake;
        });
        rider::RQSharedRider()->setToken("7f3c9a2e5b1d4f80a6c2e9b7d3f1a508");
        // The request screen reports its first pin; no geocoder finds an address for it here.
        rider::RQGeocoderSeam::shared().reverseGeocode
            = [](platform::Coordinate2D, const rider::RQGeocoderSeam::Answer& answer) { answer(nullptr); };

        container = RQRootContainerViewControllerRider::sharedInstance();
        window = rider::RQWindow::create();
        window->setRootViewController(container);
        window->makeKeyAndVisible();
        container->setMainAppWindow(window);
        // Runs what showing the window has queued, so that a test starts from a settled container.
        runPending();
    }

    // The rider taps `identifier` on the welcome screen once its buttons have faded in.
    testing::AssertionResult tapOnWelcome(const std::string& identifier)
    {
        // Three seconds on the manual clock cover the fade. Without them the buttons are not there
        // to be tapped yet.
        clock().advance(std::chrono::seconds(3));
        runPending();
        // The result is handed back and not asserted, because a refused tap can be the expected
        // outcome: the ride now test taps a second time and wants a failure.
        auto tapped = tavo::test::tap(identifier);
        runPending();
        return tapped;
    }

    // Ride now is on the welcome screen: the phone has a payment sheet and a cloud account, and the
    // last configuration the service sent switched wallet payments and guest riding on.
    static void offerRideNow()
    {
        // The replacement says yes whatever networks it is asked about, so the payment sheet
        // counts as available regardless of the machine running the test.
        rider::RQApplePayPaymentProfile::paymentSheetAvailability() = [](const std::vector<std::string>&) { return true; };
        rider::RQCloudKitUtilitySeam::shared().setAccountStatus(1);
        // The flags go straight onto the shared configuration, without a ping. Both tests that use
        // this call it before they show the welcome screen, so that the screen is built with them
        // set.
        auto config = rider::RQAppConfigRider::sharedInstance();
        config->setEnableApplePay(true);
        config->setEnableRideNow(true);
    }

    // The rider taps the title bar's cancel on an account screen, and YES where it asks whether to
    // leave what is filled in.
    testing::AssertionResult tapCancel(rider::RQViewController& screen, bool confirm = false)
    {
        auto tapped = tavo::test::tap(*screen.titleBar()->leftButton());
        runPending();
        // The question is tapped only if the cancel tap went through, and after the transitions,
        // so that it is on the screen. The second result replaces the first; a failed cancel is
        // returned as it is, with its own message.
        if (tapped && confirm) {
            finishTransitions();
            tapped = tavo::test::tap("YES");
            runPending();
        }
        return tapped;
    }

    // The rider connects with the social network from an account screen's `button`: its log-in
    // page (served here) opens in the dialog, the rider taps "Continue as Lena", and the service
    // answers the identity with `answer`.
    testing::AssertionResult connectWithFacebook(const platform::View& button, LocalHttpServer& network, const Json& answer)
    {
        auto facebook = rider::RQFacebookZero::sharedInstance();
        facebook->setAppID("1234");
        facebook->setPreferredAuthStrategy(2);
        // The dialog is pointed at the local server. The path has to be the same as the one
        // scripted below, or the dialog would load a page nobody serves.
        facebook->setDialogURL(network.baseUrl() + "/dialog/oauth");
        rider::RQFacebookWebDialogViewController::install();
        // The link's scheme is "fb" followed by the app ID set above, 1234, so the two must be
        // changed together. The token in its fragment is what the account steps later read back
        // from the verification screen's record.
        network.script("GET", "/dialog/oauth",
            LocalHttpServer::Answer::text(200,
                "<!DOCTYPE html><html><body><a href=\"fb1234://authorize#access_token=social-token&expires_in=5183999\">"
                "Continue as Lena</a></body></html>")
                .withContentType("text/html"));
        // Scripted before the tap, since the fake looks for an answer at the moment the identity
        // is sent.
        fake->answers["AuthenticateThirdParty"] = answer;
        if (auto tapped = tavo::test::tap(button); !tapped)
            return tapped;
        runPending();
        // Starts out as a refusal, so that leaving the loop without a single attempt still counts
        // as a failure. An empty value means that the link was tapped.
        std::optional<std::string> refusal = "never tried";
        // When the page arrives is not known beforehand, so the tap is tried again and again: each
        // round moves the manual clock by 100 ms, lays out the windows so that the page has its
        // place, and tries the link. The first round without a refusal ends the loop.
        runUntil([&] {
            clock().advance(100ms);
            platform::Window::layoutVisibleWindows();
            refusal = platform::Finger::tap("Continue as Lena");
            return !refusal;
        }, 15s);
        if (refusal)
            return testing::AssertionFailure() << "the dialog's link was not tapped: " << *refusal;
        // Looks at the last message, not at any message, so that an identity sent by an earlier
        // step is not mistaken for this one when something else has followed it.
        if (!runUntil([&] { return !fake->sent.empty() && fake->sent.back() == "AuthenticateThirdParty"; }))
            return testing::AssertionFailure() << "the identity never went to the service";
        // Delivers the queued answer to the screen. The entry is erased afterwards, so a later
        // connection has to bring its own.
        runPending();
        fake->answers.erase("AuthenticateThirdParty");
        return testing::AssertionSuccess();
    }

    // The looking answer with the client's status and whatever `change` makes of it.
    static Json answer(const std::string& status, const std::function<void(Json&)>& change = {})
    {
        // The status is written before the change runs, so a change may still override it. An
        // empty change, the default, leaves the recorded looking answer with nothing but the new
        // status.
        auto json = lookingAnswer();
        json["client"]["status"] = status;
        if (change)
            change(json);
        return json;
    }
    // Makes a change for answer() that leaves the rider no active profile. Wallet payments are
    // switched off too, so that the given inactive profiles are all there is to choose the root
    // by.
    static std::function<void(Json&)> inactiveOnly(std::vector<Json> inactive)
    {
        // The list is captured by value because the change runs later, often out of a table of
        // cases, when the argument is long gone.
        return [inactive](Json& json) {
            json["client"]["paymentProfiles"] = Json::array();
            json["client"]["inactivePaymentProfiles"] = inactive;
            json["appConfig"]["enableApplePay"] = false;
        };
    }

    // Feeds the models as the ping controller does, then tells the container, with the status
    // change the models show unless given.
    void ping(const Json& json, std::optional<std::pair<bool, std::int32_t>> change = std::nullopt)
    {
        // Read before the models take the answer, as the previous status cannot be had from them
        // afterwards.
        const auto oldStatus = rider::RQSharedRider()->status();
        applyPingAnswer(json);
        const auto newStatus = rider::RQSharedRider()->status();
        // Without a given change the pair comes from the models: after a looking answer, a
        // dispatching one yields (true, looking). A given pair replaces both halves, which lets a
        // test report a change the models do not show, such as entering the same status again.
        const auto [changed, old] = change.value_or(std::make_pair(newStatus != oldStatus, oldStatus));
        // The container hears of the answer only after the models hold it, with the very same
        // JSON, so what it reads from either agrees.
        container->pingControllerProcessedPingResponse(
            *container->pingController(), std::make_shared<const Json>(json), changed, old);
        finishTransitions();
    }
    void finishTransitions()
    {
        // Two seconds in four steps rather than in one jump: work queued when one transition ends
        // gets its turn and still has clock time left to finish.
        for (int i = 0; i < 4; ++i) {
            clock().advance(500ms);
            runPending();
        }
    }

    // The root screen's class: the placeholder's name, the first screen of a navigation
    // controller, or the shell's own screens.
    std::string root() const { return nameOf(container->rootViewController()); }
    // Takes the pointer by value because it is replaced on the way down: first by the content of a
    // navigation controller, then tested against the known classes.
    static std::string nameOf(std::shared_ptr<platform::ViewController> screen)
    {
        // Looks at the bottom screen of the stack, not the top one, so a pushed screen does not
        // change the name. An empty stack counts as no screen and gives "none".
        if (auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(screen))
            screen = navigation->viewControllers().empty() ? nullptr : navigation->viewControllers().front();
        if (!screen)
            return "none";
        if (auto placeholder = std::dynamic_pointer_cast<rider::RQPlaceholderViewController>(screen))
            return placeholder->placeholderName();
        // The casts are tried from top to bottom and the first that fits names the screen. A class
        // derived from another one in this list would have to stand above it to get its own name.
        if (std::dynamic_pointer_cast<rider::RQAlipayVerificationViewController>(screen))
            return "RQAlipayVerificationViewController";
        if (std::dynamic_pointer_cast<rider::RQPanelNavigationViewController>(screen))
            return "panel";
        if (std::dynamic_pointer_cast<rider::RQSplashViewController>(screen))
            return "splash";
        if (std::dynamic_pointer_cast<rider::RQWelcomeVideoViewController>(screen))
            return "RQWelcomeVideoViewController";
        if (std::dynamic_pointer_cast<rider::RQOTPVerificationViewController>(screen))
            return "RQOTPVerificationViewController";
        if (std::dynamic_pointer_cast<rider::RQCreateAccountViewController>(screen))
            return "RQCreateAccountViewController";
        if (std::dynamic_pointer_cast<rider::RQVerifyAccountViewController>(screen))
            return "RQVerifyAccountViewController";
        if (std::dynamic_pointer_cast<rider::RQLoginViewController>(screen))
            return "RQLoginViewController";
        // An unknown class does not fail here; the comparison in the test does, showing "other"
        // against the expected name. A new root screen needs its own branch above to be told
        // apart.
        return "other";
    }
    // Null when no panel exists or when its request screen is of another class, so a test should
    // establish that the root is the panel before it uses the result.
    std::shared_ptr<rider::RQRequestViewController> request() const
    {
        auto panel = container->panelNavigationViewController();
        return panel ? std::dynamic_pointer_cast<rider::RQRequestViewController>(panel->requestViewController())
                     : nullptr;
    }
    // What the container hands the shown request screen through its deep links: forwarded to the
    // real screen, and noted.
    struct DeepLinkScreen final : rider::RQDeepLinkRequestScreen {
        // Filled in each time the seam is asked for the screen. The methods below use it
        // unchecked, because the seam hands this object out only when there is a real screen
        // behind it.
        std::shared_ptr<rider::RQDeepLinkRequestScreen> real;
        std::vector<std::string> received;
        void setPickupLocationAndUpdateMapWithLocation(std::shared_ptr<rider::RQLocation> place) override
        {
            // Noted before it is forwarded, so the list keeps the order of the container's calls
            // even if the real screen sets off another one.
            received.push_back("pickup");
            real->setPickupLocationAndUpdateMapWithLocation(std::move(place));
        }
        void setDestination(std::shared_ptr<rider::RQLocation> place) override
        {
            received.push_back("destination");
            real->setDestination(std::move(place));
        }
        void goToConfirmScreenWithVehicleViewWithUUID(
            const std::string& uuid, const std::optional<std::string>& cachedFareMultiplier) override
        {
            // The uuid becomes part of the note, so a link for the product "pool" reads "confirm
            // pool". The fare multiplier is forwarded but not noted.
            received.push_back("confirm " + uuid);
            real->goToConfirmScreenWithVehicleViewWithUUID(uuid, cachedFareMultiplier);
        }
    };
    std::shared_ptr<DeepLinkScreen> watchDeepLinks()
    {
        auto watched = std::make_shared<DeepLinkScreen>();
        auto& seam = container->deepLinkHandler().seams().requestViewController;
        // The initializer copies the existing function before the assignment replaces it.
        // Capturing the seam by reference instead would make the new function call itself without
        // end.
        seam = [shown = seam, watched]() -> std::shared_ptr<rider::RQDeepLinkRequestScreen> {
            // The real screen is asked for anew at each call, so the watcher follows whichever
            // request screen is shown at that time.
            watched->real = shown();
            // A missing screen is passed on as null, so the container still finds nothing to hand
            // the link to while the splash is up and keeps the link pending.
            return watched->real ? watched : nullptr;
        };
        return watched;
    }
    void startOnSplash()
    {
        // Sets a bare splash as the root directly and does not go through
        // showSplashViewController(), the call from which the initial ping is expected. Tests that
        // start here send their first answer themselves.
        container->setRootViewController(std::make_shared<rider::RQSplashViewController>());
        runPending();
    }
    // The root screen as `Screen`, looking inside a navigation controller; the test stops when it
    // is another screen.
    template <class Screen> Screen& rootAs() const
    {
        auto screen = container->rootViewController();
        if (auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(screen))
            screen = navigation->viewControllers().front();
        auto typed = std::dynamic_pointer_cast<Screen>(screen);
        // The function returns a reference and has no null to give, so it throws. Google Test
        // reports the exception as a failure of the running test, with the name of the screen that
        // was found.
        if (!typed)
            throw std::logic_error("the root screen is " + nameOf(container->rootViewController()));
        // The reference does not keep the screen alive. It is good while the container holds that
        // screen, so fetch it again after a step that changes the root.
        return *typed;
    }
    static Json upgradeAnswer(const std::string& status = "Looking")
    {
        return answer(status, [](Json& json) {
            json["forceUpgrade"] = 1;
            json["forceUpgradeUrl"] = "https://tavo.example/download";
        });
    }
    // The forced-upgrade screen is presented and on the window.
    bool upgradeShown() const
    {
        // All three parts are needed. The container keeps the controller after it has been taken
        // down, so its mere existence proves nothing, and a presented screen counts only when its
        // view is in this test's window. Asking for the view if loaded avoids loading it by
        // looking.
        const auto& screen = container->forceUpgradeViewController();
        return screen && screen->presentingViewController() && screen->viewIfLoaded()
            && screen->viewIfLoaded()->window() == window;
    }

    std::shared_ptr<SwallowingFakePingController> fake;
    // The shared container from the setup, unless a test puts a fresh one in its place, as the
    // root screen cases do. The helpers go through this member and follow the replacement.
    std::shared_ptr<RQRootContainerViewControllerRider> container;
    std::shared_ptr<rider::RQWindow> window;
    std::vector<int> signOuts;
};

// Runs one valid answer per case through a container on the splash. The cases differ only in what
// the answer says of the guest flags and of the payment profiles.
TEST_F(RootContainerRiderTest, ValidPingChoosesTheRootScreen)
{
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        const char* expectedRoot;
    };
    // A guest needs both flags to stay: guest riding or wallet payments alone leads to the sign
    // up, both together to the panel. The flags are captured by value, since the returned change
    // runs after this call has ended.
    auto guest = [](bool rideNow, bool walletPay) {
        return [=](Json& json) {
            json["client"]["isRideNowRider"] = true;
            json["appConfig"]["enableRideNow"] = rideNow;
            json["appConfig"]["enableApplePay"] = walletPay;
        };
    };
    // An inactive wallet forces its verification only when no active profile stands beside it:
    // alone it leads to its verification screen, next to the recorded answer's active profile it
    // leaves the panel. An inactive card does not ask for verification at all.
    const Case cases[] = {
        { "registered rider", {}, "panel" },
        { "guest without guest riding", guest(false, true), "RQCreateAccountViewController" },
        { "guest without wallet payments", guest(true, false), "RQCreateAccountViewController" },
        { "guest with guest riding and wallet payments", guest(true, true), "panel" },
        { "only an inactive Paytm wallet", inactiveOnly({ kPaytm }), "RQOTPVerificationViewController" },
        { "only an inactive Alipay account", inactiveOnly({ kAlipay }), "RQAlipayVerificationViewController" },
        { "only an inactive card", inactiveOnly({ kCard }), "panel" },
        { "an inactive Paytm wallet beside an active card",
            [](Json& json) { json["client"]["inactivePaymentProfiles"] = Json::array({ kPaytm }); }, "panel" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A container remembers its panel and which verifications it has shown, so every case gets
        // a new one. With a reused container the outcome would depend on the cases before it.
        container = RQRootContainerViewControllerRider::create();
        window->setRootViewController(container);
        container->setMainAppWindow(window);
        startOnSplash();
        // Set again for each case, because the sign up of a guest clears the token.
        rider::RQSharedRider()->setToken("7f3c9a2e5b1d4f80a6c2e9b7d3f1a508");
        ping(answer("Looking", c.change));
        EXPECT_EQ(root(), c.expectedRoot);
    }
}

TEST_F(RootContainerRiderTest, GuestSignsUpWithTokenClearedAndPingStoppedAndRequestScreenNotTold)
{
    ping(answer("Looking"));
    ASSERT_EQ(root(), "panel");
    // Held here so that the screen can still be examined once the sign up has taken the panel's
    // place.
    auto oldRequest = request();
    const auto& server = container->pingController()->dispatchServer();
    // Started by hand so that there is a scheduled ping to lose. The assertion below proves that
    // it was there; without it the later check for no fire date could pass on a server that never
    // had one.
    server->startPing();
    ASSERT_TRUE(server->pendingPingFireDateForTesting());

    ping(answer("Looking", [](Json& json) {
        json["client"]["isRideNowRider"] = true;
        json["appConfig"]["enableApplePay"] = false;
    }));

    EXPECT_EQ(root(), "RQCreateAccountViewController");
    EXPECT_FALSE(rider::RQSharedRider()->token());
    EXPECT_FALSE(server->pendingPingFireDateForTesting());
    EXPECT_EQ(oldRequest->status(), rider::RQRequestViewController::kStatusLooking);
    EXPECT_FALSE(container->forceUpgradeViewController());
}

TEST_F(RootContainerRiderTest, VerificationDetourShowsTheOneTimeCodeOnceForTheFirstWalletInOrder)
{
    startOnSplash();
    // The card stands first but needs no verification, so the first wallet after it is the one
    // expected, by its uuid "paytm-1". The second wallet is there to show that it does not get a
    // turn of its own later.
    const auto detour = answer("Looking", inactiveOnly({ kCard, kPaytm, kAlipay }));
    ping(detour);
    ASSERT_EQ(root(), "RQOTPVerificationViewController");
    auto otp = std::dynamic_pointer_cast<rider::RQOTPVerificationViewController>(container->rootViewController());
    EXPECT_EQ(otp->paymentProfileUUID(), "paytm-1");
    EXPECT_TRUE(container->shouldShowAddMoneyPrompt());

    ping(detour); // No second screen, and no panel.
    EXPECT_EQ(container->rootViewController(), otp);

    finishTransitions();
    ASSERT_TRUE(tap("otp.cancel"));
    finishTransitions();
    // Closing the code screen brings the panel up without another ping, and without the money
    // prompt: a wallet that was not verified has nothing to be topped up for.
    ASSERT_EQ(root(), "panel");
    EXPECT_FALSE(request()->shouldShowAddMoneyPrompt());
    auto panel = container->panelNavigationViewController();

    ping(detour); // Closed once: the panel stays, and is not rebuilt.
    EXPECT_EQ(container->panelNavigationViewController(), panel);
    EXPECT_EQ(request()->status(), rider::RQRequestViewController::kStatusLooking);
    // The answer still lists both wallets as inactive. The flag of the first detour keeps the
    // one-time code from coming back, and the other wallet's flag, still unset, shows that its
    // screen was not offered instead.
    EXPECT_TRUE(container->hasShownOTPVerification());
    EXPECT_FALSE(container->hasShownAlipayVerification());
}

TEST_F(RootContainerRiderTest, AWalletVerifiedOnTheDetourIsPromptedForMoneyOnceOnTheRequestScreen)
{
    startOnSplash();
    ping(answer("Looking", inactiveOnly({ kPaytm })));
    ASSERT_EQ(root(), "RQOTPVerificationViewController");
    ASSERT_TRUE(container->shouldShowAddMoneyPrompt());

    // The code accepted, the next ping shows the wallet active: the request screen takes over and
    // prompts for money for that wallet.
    const auto active = answer("Looking", [](Json& json) {
        // The card comes first on purpose: the prompt has to pick the wallet out of the active
        // profiles, not simply the first of them, which the uuid check below confirms.
        json["client"]["paymentProfiles"] = Json::array({ kCard, kPaytm });
        json["appConfig"]["enableApplePay"] = false;
    });
    ping(active);
    ASSERT_EQ(root(), "panel");
    auto prompt = std::dynamic_pointer_cast<rider::RQAddMoneyPromptViewController>(request()->presentedViewController());
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->paymentProfile()->uuid(), "paytm-1");
    // The flag is already down while the prompt is still up. That is what keeps the prompt from
    // returning when the request screen appears again after the closing tap.
    EXPECT_FALSE(request()->shouldShowAddMoneyPrompt());

    // Closing it dismisses it, and it does not come again when the request screen shows anew.
    EXPECT_EQ(request()->appearanceState(), platform::ViewController::AppearanceState::Disappeared);
    // Closing takes the request screen from disappeared back to appeared, the very moment at which
    // a flag left standing would bring up a second prompt.
    ASSERT_TRUE(tap("addMoneyPrompt.close"));
    finishTransitions();
    EXPECT_EQ(request()->appearanceState(), platform::ViewController::AppearanceState::Appeared);
    EXPECT_FALSE(request()->presentedViewController());
}

TEST_F(RootContainerRiderTest, ARequestScreenWithoutAWalletShowsNoPrompt)
{
    startOnSplash();
    ping(answer("Looking", inactiveOnly({ kPaytm })));
    ASSERT_EQ(root(), "RQOTPVerificationViewController");
    ASSERT_TRUE(container->shouldShowAddMoneyPrompt());

    // The wallet is gone before it was verified: the next ping shows the card alone, and the
    // request screen that takes over, told to prompt, finds no wallet to prompt for.
    ping(answer("Looking", [](Json& json) {
        json["client"]["paymentProfiles"] = Json::array({ kCard });
        json["client"]["inactivePaymentProfiles"] = Json::array();
        json["appConfig"]["enableApplePay"] = false;
    }));
    ASSERT_EQ(root(), "panel");
    EXPECT_FALSE(request()->presentedViewController());
    // The order to prompt is used up even though no wallet was found for it.
    EXPECT_FALSE(request()->shouldShowAddMoneyPrompt());
}

TEST_F(RootContainerRiderTest, ClosedAlipayVerificationLeadsToThePanelAndIsNotShownAgain)
{
    startOnSplash();
    const auto detour = answer("Looking", inactiveOnly({ kAlipay }));
    ping(detour);
    auto alipay
        = std::dynamic_pointer_cast<rider::RQAlipayVerificationViewController>(container->rootViewController());
    ASSERT_TRUE(alipay);
    // The same detour again while its screen is up: comparing pointers shows that the screen was
    // kept and not replaced by an equal one.
    ping(detour);
    EXPECT_EQ(container->rootViewController(), alipay);

    finishTransitions();
    ASSERT_TRUE(tap("alipayVerification.cancel"));
    finishTransitions();
    ping(detour);
    EXPECT_EQ(root(), "panel");
    // Unlike the one-time code detour, which raises this flag as soon as it is shown, this one
    // leaves no money prompt behind.
    EXPECT_FALSE(container->shouldShowAddMoneyPrompt());
}

TEST_F(RootContainerRiderTest, PanelIsNeverRebuiltAndItsRequestScreenIsLaidOutForEveryPing)
{
    startOnSplash();
    ping(answer("Looking"));
    auto panel = container->panelNavigationViewController();
    ASSERT_TRUE(panel);
    auto screen = request();
    ASSERT_TRUE(screen && screen->isViewLoaded());
    EXPECT_EQ(screen->status(), rider::RQRequestViewController::kStatusLooking);
    EXPECT_EQ(screen->addressOverlayMode(), rider::RQAddressOverlayView::kModeLooking);

    // Going from looking to dispatching must change the existing screen in place: panel and
    // request screen stay the same objects, while the status, the overlay mode and the pin follow
    // the answer.
    ping(answer("Dispatching"));

    EXPECT_EQ(container->panelNavigationViewController(), panel);
    EXPECT_EQ(request(), screen);
    EXPECT_EQ(screen->status(), rider::RQRequestViewController::kStatusDispatching);
    EXPECT_EQ(screen->addressOverlayMode(), rider::RQAddressOverlayView::kModeDispatching);
    EXPECT_TRUE(screen->pickupPinView()->isHidden());
}

TEST_F(RootContainerRiderTest, ForcedUpgradeIsPresentedOnce)
{
    startOnSplash();
    ping(answer("Looking"));
    const auto upgrade = answer("Looking", [](Json& json) {
        json["forceUpgrade"] = 1;
        json["forceUpgradeUrl"] = "https://tavo.example/download";
    });

    ping(upgrade);
    auto screen = container->forceUpgradeViewController();
    ASSERT_TRUE(screen);
    EXPECT_EQ(container->rootViewController()->presentedViewController(), screen);
    // The second identical answer must neither make a new controller nor present the first one
    // again; both pointers below have to stay as they were.
    ping(upgrade);

    EXPECT_EQ(container->forceUpgradeViewController(), screen);
    EXPECT_EQ(container->rootViewController()->presentedViewController(), screen);
}

TEST_F(RootContainerRiderTest, ForcedUpgradeComesBackOverEveryNewRootWhileTheServiceAsks)
{
    startOnSplash();
    ping(upgradeAnswer());
    // A copy of the pointer and not a reference to the container's member, so that a replacement
    // made later would be noticed by the comparison in the loop.
    const auto screen = container->forceUpgradeViewController();
    ASSERT_TRUE(upgradeShown());

    // The upgrade panel covers each new root, so no rider could tap anything below it: the roots
    // change here as the application changes them by itself.
    struct Step {
        const char* name;
        std::function<void()> change;
        const char* root;
    };
    // The steps run in this order on one container, each from the root the step before it left, so
    // moving one changes what the others start from. Several of them bring no new answer: the
    // demand of the last answer has to hold across them.
    const Step steps[] = {
        { "log out", [this] { container->logoutWithReason(rider::RQSignOutReason::UserInitiated); },
            "RQWelcomeVideoViewController" },
        { "the log in", [this] { container->showLoginViewControllerWithEmail(std::nullopt, true); },
            "RQLoginViewController" },
        { "the welcome screen", [this] { container->showWelcomeVideoViewController(false); },
            "RQWelcomeVideoViewController" },
        { "the sign up", [this] { container->showCreateAccountViewController(); }, "RQCreateAccountViewController" },
        { "the splash again", [this] { startOnSplash(); }, "splash" },
        { "a ping that still asks", [this] { ping(upgradeAnswer()); }, "panel" },
        { "status turning invalid",
            [this] { ping(upgradeAnswer("Unknown"), std::make_pair(true, rider::kRQRiderStatusLooking)); },
            "RQWelcomeVideoViewController" },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        finishTransitions();
        EXPECT_EQ(root(), step.root);
        EXPECT_TRUE(upgradeShown());
        EXPECT_EQ(container->forceUpgradeViewController(), screen); // Never made twice.
    }
}

TEST_F(RootContainerRiderTest, ForcedUpgradeLeavesWithTheFirstNewRootAfterTheServiceStopsAsking)
{
    // An answer that no longer asks takes nothing down by itself...
    startOnSplash();
    ping(upgradeAnswer());
    ping(answer("Looking"));
    // Two separate facts: the demand follows the latest answer at once, while the screen that is
    // already up stays until the root changes.
    EXPECT_FALSE(container->forceUpgradeRequested());
    EXPECT_TRUE(upgradeShown());
    // ...but the next root comes without it.
    container->logoutWithReason(rider::RQSignOutReason::UserInitiated);
    finishTransitions();
    EXPECT_FALSE(upgradeShown());
    EXPECT_FALSE(container->rootViewController()->presentedViewController());

    // The answer that stops asking and brings a new root in one go: the new root comes without it.
    rider::RQSharedRider()->setToken("7f3c9a2e5b1d4f80a6c2e9b7d3f1a508");
    // Logging out has cleared the token, so the second half starts over with a token and a splash
    // before it sends answers.
    startOnSplash();
    ASSERT_FALSE(upgradeShown());
    // The status is invalid but reported as unchanged, so the container presents the upgrade and
    // stays on the splash. The looking answer that follows then both drops the demand and changes
    // the root in a single step, which is the case wanted here.
    ping(upgradeAnswer("Unknown"), std::make_pair(false, rider::kRQRiderStatusUnknown));
    ASSERT_TRUE(upgradeShown());
    ping(answer("Looking"));
    EXPECT_EQ(root(), "panel");
    EXPECT_FALSE(upgradeShown());
}

TEST_F(RootContainerRiderTest, ForcedUpgradeGoesOverAScreenAlreadyUpAndReturnsWhenTakenDownWithIt)
{
    startOnSplash();
    ping(answer("Looking"));
    // Any presented screen will do. The root is already presenting it, so the upgrade has to go on
    // top of this screen rather than on the root.
    auto modal = std::make_shared<platform::ViewController>();
    container->rootViewController()->presentViewController(modal, platform::Animated::No);
    runPending();

    ping(upgradeAnswer());
    const auto screen = container->forceUpgradeViewController();
    EXPECT_EQ(modal->presentedViewController(), screen);
    EXPECT_TRUE(upgradeShown());

    // Closing the screen below takes the upgrade down too; the next answer that asks brings it back.
    container->rootViewController()->dismissViewControllerAnimated(platform::Animated::No);
    runPending();
    // Not shown any more, yet the container still has the controller: the next answer that asks
    // presents the same object again, this time directly on the root.
    ASSERT_FALSE(upgradeShown());
    ping(upgradeAnswer());
    EXPECT_EQ(container->rootViewController()->presentedViewController(), screen);
    EXPECT_TRUE(upgradeShown());
}

TEST_F(RootContainerRiderTest, AnswerWithoutANumericForceUpgradeShowsNoUpgrade)
{
    startOnSplash();
    // A null, a string holding a digit and the number zero all mean no upgrade. The string shows
    // that the value is not converted, and the zero that being a number is not enough.
    for (const Json& value : { Json(nullptr), Json("1"), Json(0) }) {
        SCOPED_TRACE(value.dump());
        ping(answer("Looking", [&](Json& json) { json["forceUpgrade"] = value; }));
        EXPECT_FALSE(container->forceUpgradeViewController());
    }
}

TEST_F(RootContainerRiderTest, StatusTurningInvalidAfterAValidOneLogsOutWithReasonOne)
{
    startOnSplash();
    ping(answer("Dispatching"));
    ASSERT_EQ(root(), "panel");
    auto panel = container->panelNavigationViewController();
    // Put there so that its removal is visible afterwards. The panel itself is held in a local
    // pointer because it stops being the root.
    panel->setBackgroundViewController(std::make_shared<platform::ViewController>());

    ping(answer("Unknown"), std::make_pair(true, rider::kRQRiderStatusDispatching));

    // Compares the whole list, so a log out recorded twice would fail as well as one with another
    // reason.
    EXPECT_EQ(signOuts, std::vector<int> { 1 });
    EXPECT_EQ(root(), "RQWelcomeVideoViewController");
    EXPECT_FALSE(panel->backgroundViewController());
    EXPECT_FALSE(rider::RQSharedRider()->token());
}

TEST_F(RootContainerRiderTest, StatusTurningInvalidFromNoneOnlyClearsAndLeavesTheSplashForWelcome)
{
    struct Case {
        const char* name;
        bool onSplash;
        const char* expectedRoot;
    };
    const Case cases[] = {
        { "on the splash", true, "RQWelcomeVideoViewController" },
        { "on the login screen", false, "RQLoginViewController" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases end with the token cleared, so it is set again at the start of each;
        // otherwise the second case would find none to clear.
        rider::RQSharedRider()->setToken("7f3c9a2e5b1d4f80a6c2e9b7d3f1a508");
        if (c.onSplash)
            startOnSplash();
        else
            container->showLoginViewControllerWithEmail(std::nullopt, true);
        finishTransitions();

        // A change whose old status is already the invalid one: the rider never had a valid status
        // to be logged out of. The token goes, but no log out is recorded, and only the splash
        // gives way, while a rider already on the log in screen stays there.
        ping(answer("Unknown"), std::make_pair(true, rider::kRQRiderStatusUnknown));

        EXPECT_TRUE(signOuts.empty()); // No log out record.
        EXPECT_FALSE(rider::RQSharedRider()->token());
        EXPECT_EQ(root(), c.expectedRoot);
    }
}

TEST_F(RootContainerRiderTest, UnchangedInvalidStatusChangesNothing)
{
    startOnSplash();
    // Differs from the splash case above only in the reported change being false. That alone keeps
    // the splash and the token, so a repeated invalid answer does not disturb the rider.
    ping(answer("Unknown"), std::make_pair(false, rider::kRQRiderStatusUnknown));
    EXPECT_EQ(root(), "splash");
    EXPECT_TRUE(rider::RQSharedRider()->token());
}

// The proximity search, recording what is asked of it.
class RecordingProximityService final : public rider::RQProximityService {
public:
    // Keeps a reference to the test's list and no copy, so the test sees the calls in the order
    // they came. The list has to outlive the calls made on the service.
    explicit RecordingProximityService(std::vector<std::string>& calls)
        : m_calls(calls)
    {
    }
    void startDiscoveringPeersWithTripId(const std::string& tripId) override { m_calls.push_back("start " + tripId); }
    void stopDiscoveringPeers() override { m_calls.push_back("stop"); }
    void disconnectAllPeers() override { m_calls.push_back("disconnect"); }

private:
    std::vector<std::string>& m_calls;
};

TEST_F(RootContainerRiderTest, ProximitySearchFollowsTheWaitForThePickupWithOneService)
{
    std::vector<std::string> calls;
    int made = 0;
    bool supported = true;
    auto& seam = rider::RQProximityServiceRiderSeam::shared();
    // Reads the local by reference, so switching it off further down takes effect without
    // installing the seam again.
    seam.supportsProximity = [&] { return supported; };
    seam.create = [&] {
        ++made;
        return std::make_shared<RecordingProximityService>(calls);
    };
    startOnSplash();
    const auto waiting = recordedAnswer("waiting-accepted.json");
    // The trip id of the recorded waiting answer. It has to match the fixture, as the search is
    // started with the id taken from there.
    const std::string trip = "b3e91f42-6d0c-4a8e-9f17-5c2a7e0d4b68";

    ping(answer("Looking")); // Changed to looking, no service yet: nothing to stop.
    EXPECT_EQ(made, 0);
    ping(waiting);
    // The models already show the waiting status, so the change has to be given by hand; left to
    // itself, ping() would report none. This one starts the search a second time.
    ping(waiting, std::make_pair(true, rider::kRQRiderStatusDispatching)); // Entered again.
    ping(waiting); // Unchanged: nothing.
    ping(answer("OnTrip"));
    // Without support the last waiting answer, though it is a change from the trip, must add
    // nothing to the calls.
    supported = false;
    ping(waiting);

    // One service is made for both starts. The calls trace the answers: two entries into waiting
    // give two starts, the unchanged answer nothing, and the trip one stop followed by one
    // disconnect.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(calls, (std::vector<std::string> { "start " + trip, "start " + trip, "stop", "disconnect" }));
}

// The account screens' way through the root screens, one transition after the other.
TEST_F(RootContainerRiderTest, AccountScreensLeadFromOneRootToTheNext)
{
    using namespace rider;
    // The social network's log-in page, and the service's answer to an identity nobody signed up
    // with: a sign-up with what the network knows of the rider.
    LocalHttpServer network;
    // The fields given here are the values expected later on the verification screen, and the
    // e-mail is also the one carried on to the log in.
    const Json signupRequired { { "messageType", "OK" },
        { "signupRequired", { { "fields", { { "email", "lena@tavo.example" }, { "firstName", "Lena" }, { "lastName", "Berg" } } } } } };
    auto& push = RQPushNotificationsSeam::shared();
    push.registrationForRemoteNotificationsAttempted = [] { return true; };
    auto& application = platform::Application::shared();
    application.setEnabledRemoteNotificationTypes(platform::kRemoteNotificationTypeAlert);
    // The application object is shared and may already have registrations, so the test compares
    // with this count plus one and not with an absolute number.
    const auto registrationsBefore = application.remoteNotificationRegistrationsForTesting().size();
    auto session = [] { return RQSession::sharedInstance(); };
    // The account screens' loading panel is the window's.
    auto& panel = RQPaymentWindowSeam::shared();
    // Routed to the window because the account screens reach the loading panel through this seam
    // and not through the window itself.
    panel.showLoading = [this](const std::string& text) { window->showLoadingWithText(text); };
    panel.hideLoading = [this] { window->hideLoading(); };

    struct Step {
        const char* name;
        std::function<void()> act;
        const char* root;
        std::function<void()> check;
    };
    // One walk through the screens, not independent cases: each step acts on the screen that the
    // step before it brought up. The sign up and the log in are entered twice, first to be
    // cancelled and then to be followed through.
    const Step steps[] = {
        { "log in from the welcome screen", [&] { EXPECT_TRUE(tapOnWelcome("welcome.signIn")); },
            "RQLoginViewController",
            [&] {
                EXPECT_EQ(rootAs<RQLoginViewController>().email(), std::nullopt);
                EXPECT_FALSE(rootAs<RQLoginViewController>().forceHideFacebookButton());
            } },
        { "cancel the log in", [&] { EXPECT_TRUE(tapCancel(rootAs<RQLoginViewController>())); },
            "RQWelcomeVideoViewController", [&] { EXPECT_FALSE(rootAs<RQWelcomeVideoViewController>().animateLogo()); } },
        { "sign up from the welcome screen", [&] { EXPECT_TRUE(tapOnWelcome("welcome.register")); },
            "RQCreateAccountViewController",
            [&] {
                // The session hash follows the sign up: it is there once the sign up shows,
                // survives the move to the verification, and is gone after either of them is
                // cancelled.
                EXPECT_TRUE(session()->sessionHash());
                auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(container->rootViewController());
                ASSERT_TRUE(navigation);
                EXPECT_TRUE(navigation->isNavigationBarHidden());
                EXPECT_EQ(rootAs<RQCreateAccountViewController>().delegate(), container);
            } },
        { "cancel the sign up", [&] { EXPECT_TRUE(tapCancel(rootAs<RQCreateAccountViewController>())); },
            "RQWelcomeVideoViewController", [&] { EXPECT_FALSE(session()->sessionHash()); } },
        { "sign up again", [&] { EXPECT_TRUE(tapOnWelcome("welcome.register")); },
            "RQCreateAccountViewController", {} },
        { "the account needs verifying",
            [&] {
                finishTransitions();
                EXPECT_TRUE(connectWithFacebook(*rootAs<RQCreateAccountViewController>().facebookButton(), network, signupRequired));
            },
            "RQVerifyAccountViewController",
            [&] {
                // The record belongs to the screen and is only referenced, so it is read before
                // the next step replaces the root.
                const auto& record = *rootAs<RQVerifyAccountViewController>().accountInfo();
                EXPECT_EQ(record.email(), "lena@tavo.example");
                EXPECT_EQ(record.thirdPartyIdentityType(), std::optional<std::string>("facebook"));
                EXPECT_TRUE(std::dynamic_pointer_cast<platform::NavigationController>(container->rootViewController()));
                EXPECT_TRUE(session()->sessionHash());
            } },
        { "cancel the verification",
            [&] { EXPECT_TRUE(tapCancel(rootAs<RQVerifyAccountViewController>(), true)); },
            "RQWelcomeVideoViewController", [&] { EXPECT_FALSE(session()->sessionHash()); } },
        { "log in again", [&] { EXPECT_TRUE(tapOnWelcome("welcome.signIn")); },
            "RQLoginViewController", {} },
        { "the log in needs a sign up",
            [&] {
                finishTransitions();
                EXPECT_TRUE(connectWithFacebook(*rootAs<RQLoginViewController>().facebookButton(), network, signupRequired));
            },
            "RQVerifyAccountViewController",
            [&] {
                const auto& record = *rootAs<RQVerifyAccountViewController>().accountInfo();
                EXPECT_EQ(record.email(), "lena@tavo.example");
                EXPECT_EQ(record.firstName(), "Lena");
                // Asserted before it is read, since the token is optional. Its value is the one in
                // the fragment of the link that the rider tapped on the served page.
                ASSERT_TRUE(record.thirdPartyAccessToken());
                EXPECT_EQ(record.thirdPartyAccessToken()->reveal(), "social-token");
            } },
        { "the e-mail has an account",
            [&] {
                // The names and e-mail came filled in: the rider types the mobile number into the row
                // that has the focus and goes on; the service finds an account with that e-mail, and
                // the rider chooses to sign in.
                fake->answers["ApiCommand"] = Json { { "messageType", "OK" },
                    { "apiResponse",
                        { { "data", { { "username", "lena@tavo.example" } } }, { "error", { { "statusCode", 406 } } } } } };
                auto& verify = rootAs<RQVerifyAccountViewController>();
                // One character at a time, as from a keyboard, with an assertion on each: if the
                // focus were lost midway, the message names the character that found no field.
                for (const char c : std::string("4155550123"))
                    ASSERT_TRUE(window->insertText(std::string(1, c))) << "no field took \"" << c << "\"";
                finishTransitions();
                ASSERT_TRUE(tavo::test::tap(*verify.titleBar()->rightButton()));
                ASSERT_TRUE(runUntil([&] { return !fake->sent.empty() && fake->sent.back() == "ApiCommand"; }));
                // Lets the scripted reply arrive and the question come up before the answer is
                // erased and its button tapped. The button is found by its localized title, so the
                // test does not depend on the wording.
                finishTransitions();
                fake->answers.erase("ApiCommand");
                ASSERT_TRUE(tavo::test::tap(localizedCapitals("sign_in_title")));
                runPending();
            },
            "RQLoginViewController",
            [&] {
                // In contrast to the log in reached from the welcome screen, this one comes with
                // the known e-mail and without the social network's button.
                EXPECT_EQ(rootAs<RQLoginViewController>().email(), "lena@tavo.example");
                EXPECT_TRUE(rootAs<RQLoginViewController>().forceHideFacebookButton());
            } },
        { "logged in",
            [&] {
                // The e-mail came filled in: the rider types the password and logs in, and the service
                // takes it.
                fake->answers["Login"] = Json { { "messageType", "OK" } };
                auto& login = rootAs<RQLoginViewController>();
                ASSERT_EQ(login.emailInput()->valueText(), "lena@tavo.example");
                const auto& fields = login.inputTableView()->textFields();
                // Asserted before the second field is taken by its index. The first is the e-mail,
                // already filled in, and the second the password.
                ASSERT_EQ(fields.size(), 2u);
                ASSERT_TRUE(tavo::test::tap(*fields[1]));
                runPending();
                ASSERT_TRUE(window->insertText("a-long-secret"));
                finishTransitions();
                ASSERT_TRUE(tavo::test::tap(*login.titleBar()->rightButton()));
                // Logging in waits for the rider's location, fifteen seconds at most.
                clock().advance(rider::RQLoginViewController::kLocationTimeout);
                // The clock has just been moved by the whole location timeout, so the wait ends
                // without a location and the log in message can go out.
                runPending();
                ASSERT_TRUE(runUntil([&] { return !fake->sent.empty() && fake->sent.back() == "Login"; }));
                runPending();
            },
            "RQLoginViewController",
            [&] { EXPECT_EQ(application.remoteNotificationRegistrationsForTesting().size(), registrationsBefore + 1); } },
    };
    container->showWelcomeVideoViewController(true);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // Holding the old root also keeps its memory in use, so a new screen cannot land on the
        // same address and look unchanged in the comparison below.
        const auto before = container->rootViewController();
        step.act();
        finishTransitions();
        EXPECT_EQ(root(), step.root);
        // Logging in is the one step that leaves the root as it is: the log in screen stays up,
        // since no ping with a valid status follows here.
        if (std::string(step.name) != "logged in") {
            EXPECT_NE(container->rootViewController(), before); // A new screen each time.
        }
        if (step.check)
            step.check();
    }
    // Only logging in asked for the push registration.
    EXPECT_EQ(application.remoteNotificationRegistrationsForTesting().size(), registrationsBefore + 1);
}

TEST_F(RootContainerRiderTest, TheEmployeeSettingChoosesTheRequestScreen)
{
    struct Case {
        const char* name;
        bool admin;
        std::optional<bool> useStateMachine;
        const char* requestScreen;
    };
    const Case cases[] = {
        { "an employee with the state machine", true, true, "RQNewRequestViewController" },
        { "an employee without it", true, false, "RQRequestViewController" },
        { "an employee who never chose", true, std::nullopt, "RQRequestViewController" },
        { "a rider, whatever is stored", false, true, "RQRequestViewController" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored by an employee; it holds only while an employee is signed in.
        rider::RQDeveloper::hooks().signedInRiderIsAdmin = [] { return true; };
        // The stored value survives the change of hook on the next line, which is the point of the
        // last case: the state machine is stored as wanted, but a rider who is no employee gets
        // the ordinary screen. An empty value stands for a setting never chosen.
        rider::RQDeveloperRider::sharedInstance()->setUseRequestStateMachine(c.useStateMachine);
        rider::RQDeveloper::hooks().signedInRiderIsAdmin = [admin = c.admin] { return admin; };
        container->showWelcomeVideoViewController(false); // The panel is built anew.
        finishTransitions();
        ping(answer("Looking"));
        ASSERT_EQ(root(), "panel");
        auto screen = request();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->className(), c.requestScreen);
        EXPECT_EQ(bool(std::dynamic_pointer_cast<rider::RQNewRequestViewController>(screen)),
            std::string(c.requestScreen) == "RQNewRequestViewController");
        EXPECT_EQ(screen->delegate(), container);
    }
}

TEST_F(RootContainerRiderTest, RideNowWaitsOnceForTheLocationDecision)
{
    offerRideNow();
    auto& source = platform::LocationSource::shared();
    // Undoes the permission granted in the setup, so that ride now has a decision to wait for.
    source.setAuthorizationStatus(platform::AuthorizationStatus::NotDetermined);
    container->showWelcomeVideoViewController(true);
    ASSERT_EQ(root(), "RQWelcomeVideoViewController");

    ASSERT_TRUE(tapOnWelcome("welcome.rideNow"));
    finishTransitions();
    EXPECT_EQ(root(), "RQWelcomeVideoViewController");
    // The buttons have faded out while the rider decides: ride now cannot be asked twice.
    EXPECT_FALSE(tapOnWelcome("welcome.rideNow"));

    source.setAuthorizationStatus(platform::AuthorizationStatus::AuthorizedWhenInUse);
    runPending();
    ASSERT_EQ(root(), "splash");
    // Kept to be compared after the notification is posted once more. The wait must be over after
    // the first decision; a second run would put up another splash.
    auto splash = container->rootViewController();
    EXPECT_EQ(rider::RQSharedRider()->registrationStatus(), rider::kRQRegistrationStatusRideNow);

    platform::NotificationCenter::defaultCenter().post(
        rider::kRQUserAuthorizationStatusChangedNotification, nullptr);
    runPending();
    EXPECT_EQ(container->rootViewController(), splash);
}

TEST_F(RootContainerRiderTest, RideNowWithTheDecisionMadeRidesAtOnce)
{
    offerRideNow();
    container->showWelcomeVideoViewController(false);
    // The setup has already granted the location permission, so the tap leads to the splash
    // without any further event.
    ASSERT_TRUE(tapOnWelcome("welcome.rideNow"));
    finishTransitions();
    EXPECT_EQ(root(), "splash");
    EXPECT_EQ(rider::RQSharedRider()->registrationStatus(), rider::kRQRegistrationStatusRideNow);
}

TEST_F(RootContainerRiderTest, SplashStartsTheInitialPingWhenTheLocationGatePasses)
{
    // A location stamped with the current time has to be known before the splash shows, as the
    // first ping depends on it.
    platform::LocationSource::shared().pushLocation(
        platform::Location({ 52.52, 13.405 }, 0, 5, -1, -1, -1, platform::Clock::current().secondsSince1970()));
    runPending();
    container->showSplashViewController();
    runPending();
    EXPECT_EQ(root(), "splash");
    // Exactly one: showing the splash must send the ping, and must not send it twice.
    EXPECT_EQ(std::ranges::count(fake->sent, "PingClient"), 1);
}

TEST_F(RootContainerRiderTest, PendingDeepLinkRunsRightAfterThePanelAppears)
{
    startOnSplash();
    // Installed before the link is handled, so that no call to the request screen goes by unnoted.
    const auto links = watchDeepLinks();
    container->handleDeepLinkWithURL(
        "tavo://?action=setpickup&pickup[latitude]=52.52&pickup[longitude]=13.40&product_id=pool", std::nullopt);
    EXPECT_EQ(container->launchTavoURL().has_value(), true); // The splash cannot take it.

    ping(answer("Looking"));

    EXPECT_FALSE(container->launchTavoURL());
    // The link names a pickup and a product, and they arrive in that order: the pickup is set
    // before the confirmation opens for "pool". No destination is given, so none is noted.
    EXPECT_EQ(links->received, (std::vector<std::string> { "pickup", "confirm pool" }));
    EXPECT_EQ(links->real, request());
}

TEST_F(RootContainerRiderTest, PushWithAURLBecomesTheDeepLinkOfTheShownPanel)
{
    startOnSplash();
    ping(answer("Looking"));
    const auto links = watchDeepLinks();
    // The payload's value has no scheme, just the query. The panel is already up, so the link runs
    // without being kept, and without a product in it the pickup is the only call.
    container->processRemoteNotificationWithApplicationState(platform::ApplicationState::Active,
        Json { { "url", "action=setpickup&pickup[latitude]=52.52&pickup[longitude]=13.40" } });
    runPending();
    EXPECT_FALSE(container->launchTavoURL());
    EXPECT_EQ(links->received, std::vector<std::string> { "pickup" });
}

TEST_F(RootContainerRiderTest, EveryRootChangeTellsThePingControllerAndTheWindow)
{
    struct Step {
        const char* name;
        std::function<void()> show;
        bool employeeModals;
        bool networkBanner;
    };
    // The two columns differ: the employee modals are allowed over the panel alone, the network
    // banner everywhere but on the splash. The splash comes twice to show that the permissions are
    // taken back and not merely off at the start.
    const Step steps[] = {
        { "splash", [this] { startOnSplash(); }, false, false },
        { "panel", [this] { ping(answer("Looking")); }, true, true },
        { "welcome", [this] { container->showWelcomeVideoViewController(false); }, false, true },
        { "splash again", [this] { startOnSplash(); }, false, false },
        { "login", [this] { container->showLoginViewControllerWithEmail("a@b.example", false); }, false, true },
    };
    const auto& controller = container->pingController();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.show();
        finishTransitions();
        EXPECT_EQ(controller->canShowEmployeeGetNewAppModal(), step.employeeModals);
        EXPECT_EQ(controller->canShowEmployeeRedirectModal(), step.employeeModals);
        EXPECT_EQ(controller->canShowEmployeeUpgradeModal(), step.employeeModals);
        EXPECT_EQ(window->canHandleReachabilityChanges(), step.networkBanner);
    }
}

TEST_F(RootContainerRiderTest, WindowIsToldAroundAnImmediateSwapAndDismissesWhatTheOldRootPresented)
{
    EXPECT_EQ(container->delegate().lock(), window);
    startOnSplash();
    // Held beyond the swap, since the check at the end asks the old root, not the new one, whether
    // it still presents anything.
    auto old = container->rootViewController();
    old->presentViewController(std::make_shared<platform::ViewController>(), platform::Animated::No);
    runPending();
    ASSERT_TRUE(old->presentedViewController());

    // The change to the log in has to dismiss the old root's presented screen; left alone, it
    // would stay attached to a root that is no longer shown.
    container->showLoginViewControllerWithEmail(std::nullopt, true);
    runPending();
    EXPECT_FALSE(old->presentedViewController());
}

} // namespace
} // namespace tavo::test
