#pragma once

// The sign-up screens against the in-process sandbox over real HTTP: a guest rider with a token
// (signing up must not cost a guest the ride they have), every answer that is a ping applied to
// the models, the window's loading panel, the network error alert and the answer alerts recorded,
// the root container's sign-up seam recorded, a scripted card scanner and a phone-sized window
// with the sign-up navigation stack. The rider taps through the window's hit-testing and types
// into the first responder.

#include "rider/Account/RQAccountInfo.h"
#include "rider/Account/RQSignUpSeam.h"
#include "rider/Account/RQSignUpSubmission.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQApiResponseError.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQPingResponseDelegate.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQNavigationController.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQButton.h"
#include "sandbox/PayPalConsent.h"
#include "sandbox/Sandbox.h"

// The answers applied to the models as the ping controller applies them.
#include "rider/Payment/PaymentScreensFixture.h"

#include "support/PingAnswerModels.h"
#include "support/PlatformTest.h"
#include "support/ScriptedCardScanner.h"
#include "support/Taps.h"
#include "support/ViewTexts.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/Window.h"
#include "platform/web/PayPalConsent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavo::test {

inline constexpr const char* kSignUpGuestToken = "guest-rider";

// The desktop's picture chooser as the rider answers it: the file the next pick hands over; none:
// the rider gives up. Without a dialog the screens list the pictures folder themselves.
class ScriptedImagePicker final : public platform::ImagePicker {
public:
    bool pickFromLibrary(Completion completion) override
    {
        ++picks;
        if (!dialog)
            return false;
        platform::dispatchAsyncMain([completion = std::move(completion), file = nextFile] { completion(file); });
        return true;
    }
    bool dialog { true };
    std::optional<std::filesystem::path> nextFile;
    int picks { 0 };
};

class SignUpScreensFixture : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        platform::Locale::setCurrentForTesting("en_US");
        scanner = ScriptedCardScanner::install();
        scanner->setCanReadCardWithCamera(false);
        rider::RQInstallRiderApplicationHooks();
        rider::RQApplicationHooks::shared().anonymousRequestSenderCreate = [] { return rider::RQAnonymousRequestSender {}; };
        rider::RQAppConfig::setSharedInstanceProvider([] { return rider::RQSharedAppConfigRider(); });
        sandbox.start();
        ASSERT_TRUE(sandbox.seedRider(kSignUpGuestToken));
        rider::RQBaseURL::setBuildBaseURL(sandbox.baseUrl());
        rider::RQBaseURL::sharedInstance()->setBaseURL(sandbox.baseUrl());
        server = rider::RQDispatchServer::create();
        server->setDelaySuspendForPingSource([] { return false; });
        server->setDelegate(answers);
        rider::RQServiceRider::sharedInstance()->setDispatchServer(server);
        rider::RQSharedRider()->setToken(kSignUpGuestToken);
        platform::PayPalConsentViewController::setConsentPageURLProvider(
            [url = sandbox.baseUrl() + sandbox::kPayPalConsentPath] { return url; });

        auto& window = rider::RQPaymentWindowSeam::shared();
        window.showLoading = [this](const std::string& text) { panel.push_back("loading " + text); };
        window.hideLoading = [this] { panel.push_back("hidden"); };
        window.showNetworkErrorAlert = [this] { panel.push_back("network error"); };
        rider::RQAlertControllerHooks::shared().showAlert = [this](const std::string& title, const std::string& message, std::int32_t) {
            answerAlerts.push_back(title + " | " + message);
        };
        auto& signUp = rider::RQSignUpSeam::shared();
        signUp.signupWithAccountInfo = [this](const std::shared_ptr<rider::RQAccountInfo>& account) {
            signedUp.push_back(account);
        };
        signUp.cancelAccountCreation = [this] { ++cancellations; };
        m_completion = platform::NotificationCenter::defaultCenter().addObserver(
            rider::kRQLinkCardDidCompleteNotification, nullptr, [this](const platform::Notification&) { ++completions; });
    }
    void TearDown() override
    {
        for (const auto& alert : std::vector(rider::RQAlertController::activeAlertControllers().begin(),
                 rider::RQAlertController::activeAlertControllers().end()))
            alert->dismiss();
        settle();
        navigation.reset();
        m_window.reset();
        runPending();
        rider::RQServiceRider::sharedInstance()->setDispatchServer(nullptr);
        server.reset();
        sandbox.stop();
        platform::PayPalConsentViewController::resetForTesting();
        rider::RQBaseURL::destroySharedInstance();
        platform::Locale::setCurrentForTesting(std::nullopt);
        PlatformTest::TearDown();
    }

    // A record as step 2 leaves it.
    static std::shared_ptr<rider::RQAccountInfo> filledRecord(const std::string& email = "lena@example.com")
    {
        auto account = rider::RQAccountInfo::create();
        account->setEmail(email);
        account->setMobile("4155550123");
        account->setMobileCountryIso2("US");
        account->setPassword(platform::SecretText("hunter22"));
        account->setFirstName("Lena");
        account->setLastName("Ortiz");
        return account;
    }

    // `screen` as the root of the sign-up navigation stack in a phone-sized window.
    void show(const std::shared_ptr<platform::ViewController>& screen, platform::Size size = { 375, 667 })
    {
        m_window = platform::Window::create(platform::Rect { { 0, 0 }, size });
        navigation = rider::RQNavigationController::create(screen, rider::RQNavigationController::kBackgroundNone);
        navigation->setNavigationBarHidden(true, platform::Animated::No);
        m_window->setRootViewController(navigation);
        m_window->makeKeyAndVisible();
        settle();
    }
    const std::shared_ptr<platform::Window>& window() const { return m_window; }
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            runPending();
            clock().advance(std::chrono::milliseconds(500));
        }
        runPending();
        if (m_window)
            m_window->layoutIfNeeded();
    }
    // Types `text` key by key into the first responder.
    void type(const std::string& text)
    {
        for (char c : text)
            ASSERT_TRUE(m_window->insertText(std::string(1, c))) << "no field took \"" << c << "\"";
        runPending();
    }
    // Waits for the answer of the sign-up or validation sent: the loading panel hidden.
    bool waitForPanel(std::size_t entries)
    {
        for (int second = 0; second < 60; ++second) {
            if (runUntil([&] { return panel.size() >= entries; }, std::chrono::milliseconds(200)))
                break;
            clock().advance(std::chrono::seconds(1));
        }
        settle();
        return panel.size() >= entries;
    }

    // The bodies of the dispatch messages of `type` the sandbox received.
    std::vector<platform::Json> received(const std::string& type) const
    {
        std::vector<platform::Json> bodies;
        for (const auto& message : sandbox.messages()) {
            if (message.messageType == type)
                bodies.push_back(platform::Json::parse(message.body));
        }
        return bodies;
    }

    // The alert on screen made by the screen itself (not through the answer hook), or none.
    static std::shared_ptr<rider::RQAlertController> shownAlert()
    {
        std::shared_ptr<rider::RQAlertController> shown;
        for (const auto& alert : rider::RQAlertController::activeAlertControllers()) {
            if (!alert->isDismissing())
                shown = alert;
        }
        return shown;
    }
    static std::vector<std::string> shownAlertTexts()
    {
        auto alert = shownAlert();
        return alert ? labelTexts(*alert->alertView()) : std::vector<std::string> {};
    }
    // A finger on the shown alert's button titled `title`.
    void tapAlertButton(const std::string& title)
    {
        settle();
        auto alert = shownAlert();
        ASSERT_TRUE(alert) << "no alert on screen";
        const auto wanted = platform::Locale::current().uppercaseString(title);
        for (int i = 0; i < alert->collectionView()->numberOfItemsInSection(0); ++i) {
            auto cell = alert->collectionView()->cellForItem({ 0, i });
            if (cell && !labelTexts(*cell).empty() && labelTexts(*cell).front() == wanted) {
                ASSERT_TRUE(tap(*cell));
                settle();
                return;
            }
        }
        FAIL() << "no alert button " << title;
    }

    sandbox::Sandbox sandbox;
    std::shared_ptr<rider::RQDispatchServer> server;
    std::shared_ptr<PaymentAnswersApplied> answers = std::make_shared<PaymentAnswersApplied>();
    std::shared_ptr<ScriptedCardScanner> scanner;
    std::shared_ptr<rider::RQNavigationController> navigation;
    // "loading TEXT", "hidden", "network error".
    std::vector<std::string> panel;
    // "TITLE | MESSAGE" of every payment answer alert.
    std::vector<std::string> answerAlerts;
    std::vector<std::shared_ptr<rider::RQAccountInfo>> signedUp;
    int cancellations { 0 };
    int completions { 0 };

private:
    std::shared_ptr<platform::Window> m_window;
    platform::ObserverToken m_completion;
};

} // namespace tavo::test
