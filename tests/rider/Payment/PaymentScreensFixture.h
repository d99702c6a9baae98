#pragma once

// What the tests of the payment profile screens share: the client talking to an in-process sandbox
// over real loopback HTTP with one signed-in rider (each command's ping part applied to the models,
// as the ping controller applies it), a phone-sized window with a navigation stack, the window
// services of the payment screens recorded as text, and helpers to tap alert buttons and read
// alerts.

#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQApiResponseError.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQBraintreeUtilities.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQPingResponseDelegate.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQNavigationController.h"
#include "sandbox/Sandbox.h"

#include "support/Taps.h"
#include "support/PingAnswerModels.h"
#include "support/PlatformTest.h"
#include "support/Snapshots.h"
#include "support/ViewTexts.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavo::test {

inline constexpr const char* kPaymentRiderToken = "payment-rider";

// Applies the client part of every answer to the models, as the ping controller does.
class PaymentAnswersApplied final : public rider::RQPingResponseDelegate {
public:
    void handlePingResponse(const std::shared_ptr<const platform::Json>& response) override
    {
        if (response && response->is_object() && response->contains("client"))
            applyPingAnswer(*response);
    }
};

// Records each outcome of a command.
struct PaymentCommandOutcome {
    bool done { false };
    bool succeeded { false };
    std::shared_ptr<const platform::Json> json;
};

class PaymentScreensFixture : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        rider::RQInstallRiderApplicationHooks();
        rider::RQAppConfig::setSharedInstanceProvider([] { return rider::RQSharedAppConfigRider(); });
        sandbox.start();
        ASSERT_TRUE(sandbox.seedRider(kPaymentRiderToken));
        rider::RQBaseURL::sharedInstance()->setBaseURL(sandbox.baseUrl());
        // A build against a test server: card fields are encrypted under the sandbox's key.
        rider::RQBaseURL::setBuildBaseURL(sandbox.baseUrl());
        server = rider::RQDispatchServer::create();
        server->setDelaySuspendForPingSource([] { return false; });
        server->setDelegate(answers);
        rider::RQServiceRider::sharedInstance()->setDispatchServer(server);
        rider::RQSharedRider()->setToken(kPaymentRiderToken);

        auto& seam = rider::RQPaymentWindowSeam::shared();
        seam.showLoading = [this](const std::string& text) { events.push_back("loading " + text); };
        seam.hideLoading = [this] { events.push_back("hide loading"); };
        seam.flashMessage = [this](const std::string& text, int style) {
            events.push_back("flash " + text + " " + std::to_string(style));
        };
        seam.showNetworkErrorAlert = [this] { events.push_back("network error"); };
        seam.hideForegroundViewControllerCompletely = [this](bool) { events.push_back("hide foreground"); };
        seam.showForegroundViewControllerPartially = [this](bool) { events.push_back("show foreground"); };

        // The service's error texts come up in the kit's alert, as the program shows them.
        rider::RQAlertControllerHooks::shared().showAlert = [](const std::string& title, const std::string& message, std::int32_t style) {
            rider::RQAlertController::alertControllerWithTitle(title, message, static_cast<std::uint32_t>(style))->show();
        };

        window = platform::Window::create(platform::Rect(0, 0, 375, 667));
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        for (const auto& alert : std::vector(rider::RQAlertController::activeAlertControllers().begin(),
                 rider::RQAlertController::activeAlertControllers().end()))
            alert->dismiss();
        clock().advance(std::chrono::seconds(2));
        runPending();
        navigation.reset();
        window.reset();
        rider::RQServiceRider::sharedInstance()->setDispatchServer(nullptr);
        server.reset();
        sandbox.stop();
        PlatformTest::TearDown();
    }

    // A ping, answered and applied: the rider's profiles as the sandbox keeps them.
    void refreshRider()
    {
        auto outcome = std::make_shared<PaymentCommandOutcome>();
        rider::RQServiceRider::sharedInstance()->pingWithLocation(std::nullopt, kPaymentRiderToken, {},
            [outcome](const rider::RQDispatchResponse& response) {
                outcome->done = outcome->succeeded = true;
                outcome->json = response.json;
            },
            [outcome](const rider::RQDispatchResponse&) { outcome->done = true; });
        ASSERT_TRUE(runUntil([&] { return outcome->done; }));
        ASSERT_TRUE(outcome->succeeded);
    }

    // A second card on the rider's account at the sandbox, and the rider's profiles refreshed.
    void addSecondCard()
    {
        auto outcome = std::make_shared<PaymentCommandOutcome>();
        rider::RQServiceRider::sharedInstance()->createCard(secondCardValues(), false, std::nullopt, kPaymentRiderToken, {},
            [outcome](const rider::RQDispatchResponse& response) {
                outcome->done = outcome->succeeded = true;
                outcome->json = response.json;
            },
            [outcome](const rider::RQDispatchResponse&) { outcome->done = true; });
        ASSERT_TRUE(runUntil([&] { return outcome->done; }));
        ASSERT_TRUE(outcome->succeeded);
        refreshRider();
        ASSERT_TRUE(profileAt(1));
    }
    // The fields of a good Visa card as the add-card screen sends them, encrypted under the
    // sandbox's key.
    static platform::Json secondCardValues()
    {
        rider::RQBraintreeUtilities utilities;
        auto field = [&](std::string_view text) {
            auto encrypted = utilities.encrypt(text);
            EXPECT_TRUE(encrypted);
            return encrypted ? *encrypted : std::string();
        };
        return platform::Json { { "card_number", field("5555555555554444") }, { "card_code", field("123") },
            { "card_expiration_month", field("12") }, { "card_expiration_year", field("2034") }, { "billing_zip", "94103" },
            { "billing_country_iso2", "US" } };
    }

    // The rider's profile at `index` of the list the last answer gave.
    std::shared_ptr<rider::RQPaymentProfile> profileAt(std::size_t index) const
    {
        const auto& profiles = rider::RQSharedRider()->paymentProfiles();
        return profiles && index < profiles->size() ? (*profiles)[index] : nullptr;
    }

    // `screen` at the top of a navigation stack over a plain root screen, on screen.
    void push(std::shared_ptr<platform::ViewController> screen)
    {
        root = std::make_shared<platform::ViewController>();
        navigation = rider::RQNavigationController::create(root, rider::RQNavigationController::kBackgroundNone);
        navigation->setNavigationBarHidden(true);
        window->setRootViewController(navigation);
        navigation->pushViewController(std::move(screen), platform::Animated::No);
        settle();
    }
    // `screen` presented over a plain root screen, as the confirm step presents an editor.
    void present(std::shared_ptr<platform::ViewController> screen)
    {
        root = std::make_shared<platform::ViewController>();
        window->setRootViewController(root);
        window->layoutIfNeeded();
        root->presentViewController(std::move(screen), platform::Animated::No);
        settle();
    }
    // The phone sizes the payment screens' pictures are kept at.
    static constexpr platform::Size kPictureSizes[] = { platform::Screen::kSize375x667, platform::Screen::kSize320x568 };
    // The phone's screen at `size`, and the window made anew at its size.
    void useScreen(platform::Size size)
    {
        platform::Screen::main().setSize(size);
        window = platform::Window::create(platform::Screen::main().bounds());
        window->makeKeyAndVisible();
    }
    // The window as drawn against the payment picture "<name>_<width>x<height>.png" of the screen's size.
    void expectWindowLooksLike(const std::string& name)
    {
        expectLooksLikeAtScreenSize(*platform::Renderer::renderView(*window), snapshotsBeside(__FILE__), name);
    }

    // Animations and timers run out; the window is laid out.
    void settle()
    {
        runPending();
        clock().advance(std::chrono::seconds(1));
        runPending();
        platform::Window::layoutVisibleWindows();
    }

    // Waits for `done`, letting the manual clock run a second at a time for the dispatch server's
    // retries and timeouts.
    bool runUntilAdvancing(const std::function<bool()>& done)
    {
        for (int second = 0; second < 300; ++second) {
            if (runUntil(done, std::chrono::milliseconds(50)))
                return true;
            clock().advance(std::chrono::seconds(1));
        }
        return done();
    }

    // The texts of every alert on screen, one list per alert.
    static std::vector<std::vector<std::string>> alerts()
    {
        std::vector<std::vector<std::string>> all;
        for (const auto& alert : rider::RQAlertController::activeAlertControllers()) {
            if (!alert->isDismissing())
                all.push_back(labelTexts(*alert->alertView()));
        }
        return all;
    }
    // The alert on screen (the only one), or none.
    static std::shared_ptr<rider::RQAlertController> shownAlert()
    {
        std::shared_ptr<rider::RQAlertController> shown;
        for (const auto& alert : rider::RQAlertController::activeAlertControllers()) {
            if (!alert->isDismissing())
                shown = alert;
        }
        return shown;
    }
    // A finger on the alert's button titled `title` (shown in capitals).
    void tapAlertButton(const std::string& title)
    {
        settle();
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        for (int i = 0; i < alert->collectionView()->numberOfItemsInSection(0); ++i) {
            auto cell = alert->collectionView()->cellForItem({ 0, i });
            if (cell && !labelTexts(*cell).empty() && labelTexts(*cell).front() == platform::Locale::current().uppercaseString(title)) {
                EXPECT_TRUE(tavo::test::tap(*cell));
                settle();
                return;
            }
        }
        ADD_FAILURE() << "no alert button " << title;
    }
    // A finger on the web page's link labelled `label` (links are drawn by the page, not views).
    bool tapLink(const std::string& label)
    {
        auto link = platform::Accessibility::findOnScreen(label);
        if (!link)
            return false;
        const auto at = link->convertPoint(link->bounds().center(), nullptr);
        platform::Window::sendScreenTouch(1, platform::TouchPhase::Began, at);
        platform::Window::sendScreenTouch(1, platform::TouchPhase::Ended, at);
        runPending();
        return true;
    }
    // The deposit page of the wallet's provider, open in the top-up's web view: the rider taps
    // `choice` (Pay or Decline), waits for the answer page and taps Continue.
    testing::AssertionResult finishDeposit(const std::shared_ptr<platform::WebView>& page, const std::string& choice)
    {
        if (!runUntilAdvancing([&] { return page->request() && !page->isLoading(); }))
            return testing::AssertionFailure() << "the deposit page never loaded";
        settle();
        if (!tapLink(choice))
            return testing::AssertionFailure() << "no " << choice << " on the deposit page";
        const std::string answered = choice == "Pay" ? "Payment received" : "Payment declined";
        if (!runUntilAdvancing([&] { return page->title() == answered && !page->isLoading(); }))
            return testing::AssertionFailure() << "the page never said " << answered;
        settle();
        if (!tapLink("Continue"))
            return testing::AssertionFailure() << "no Continue on the answer page";
        settle();
        return testing::AssertionSuccess();
    }
    void dismissAlerts()
    {
        for (const auto& alert : std::vector(rider::RQAlertController::activeAlertControllers().begin(),
                 rider::RQAlertController::activeAlertControllers().end()))
            alert->dismiss();
        settle();
    }

    // The ApiCommand messages the sandbox received.
    std::vector<platform::Json> apiCommands() const
    {
        std::vector<platform::Json> commands;
        for (const auto& message : sandbox.messages()) {
            if (message.messageType == "ApiCommand")
                commands.push_back(platform::Json::parse(message.body, nullptr, false));
        }
        return commands;
    }

    sandbox::Sandbox sandbox;
    std::shared_ptr<rider::RQDispatchServer> server;
    std::shared_ptr<PaymentAnswersApplied> answers = std::make_shared<PaymentAnswersApplied>();
    std::vector<std::string> events;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::ViewController> root;
    std::shared_ptr<rider::RQNavigationController> navigation;
};

} // namespace tavo::test
