#pragma once

// The add-card screens against the in-process sandbox over real HTTP: a signed-in rider, the
// window's loading panel and flashes and the answer alerts recorded, a scripted card scanner, the
// provider's consent page served by the sandbox, and a window to show the screens in. A rider
// types into the card form as on the phone: the number field first, the focus moving on by itself.

#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQApiResponseError.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/UI/RQAlertController.h"
#include "sandbox/PayPalConsent.h"
#include "sandbox/Sandbox.h"
#include "support/Taps.h"
#include "support/PlatformTest.h"
#include "support/ScriptedCardScanner.h"
#include "support/Snapshots.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "platform/web/PayPalConsent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavo::test {

inline constexpr const char* kAddCardToken = "add-card-rider";

// A screen the kind-5 refusal returns to.
class AddCardTestAccountMenu final : public platform::ViewController { };

class AddCardScreenFixture : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // A PayPal country, so the add-card view offers PayPal.
        platform::Locale::setCurrentForTesting("en_US");
        scanner = ScriptedCardScanner::install();
        sandbox.start();
        // Not the production service: card fields are encrypted with the sandbox's key.
        rider::RQBaseURL::setBuildBaseURL(sandbox.baseUrl());
        rider::RQBaseURL::sharedInstance()->setBaseURL(sandbox.baseUrl());
        useDispatchServer();
        sandbox.seedRider(kAddCardToken);
        rider::RQSharedRider()->setToken(kAddCardToken);
        platform::PayPalConsentViewController::setConsentPageURLProvider(
            [url = sandbox.baseUrl() + sandbox::kPayPalConsentPath] { return url; });

        auto& window = rider::RQPaymentWindowSeam::shared();
        window.showLoading = [this](const std::string& text) { panel.push_back("loading " + text); };
        window.hideLoading = [this] { panel.push_back("hidden"); };
        window.flashMessage = [this](const std::string& text, int style) {
            panel.push_back("flash " + text + " " + std::to_string(style));
        };
        window.isAccountMenuScreen = [](const platform::ViewController& screen) {
            return dynamic_cast<const AddCardTestAccountMenu*>(&screen) != nullptr;
        };
        rider::RQAlertControllerHooks::shared().showAlert = [this](const std::string& title, const std::string& message, std::int32_t) {
            alerts.push_back(title + " | " + message);
        };
    }
    void TearDown() override
    {
        if (m_window && m_window->rootViewController() && m_window->rootViewController()->presentedViewController())
            m_window->rootViewController()->dismissViewControllerAnimated(platform::Animated::No);
        m_window.reset();
        runPending();
        sandbox.stop();
        platform::PayPalConsentViewController::resetForTesting();
        rider::RQBaseURL::destroySharedInstance();
        platform::Locale::setCurrentForTesting(std::nullopt);
        PlatformTest::TearDown();
    }

    // The rider's messages go to the dispatch server at `baseUrl` (the sandbox by default).
    void useDispatchServer()
    {
        rider::RQInstallRiderApplicationHooks();
        rider::RQApplicationHooks::shared().anonymousRequestSenderCreate = [] { return rider::RQAnonymousRequestSender {}; };
        rider::RQAppConfig::setSharedInstanceProvider([] { return rider::RQAppConfigRider::sharedInstance(); });
        server = rider::RQDispatchServer::create();
        server->setDelaySuspendForPingSource([] { return false; });
        rider::RQServiceRider::sharedInstance()->setDispatchServer(server);
    }

    // `root` fills a window the size of the phone's screen.
    void show(const std::shared_ptr<platform::ViewController>& root)
    {
        m_window = platform::Window::create(platform::Screen::main().bounds());
        m_window->setRootViewController(root);
        m_window->makeKeyAndVisible();
        settle();
    }
    const std::shared_ptr<platform::Window>& window() const { return m_window; }

    // The phone sizes the add-card screens' pictures are kept at.
    static constexpr platform::Size kPictureSizes[] = { platform::Screen::kSize375x667, platform::Screen::kSize320x568 };
    // The window as drawn against the picture "<name>_<width>x<height>.png" of the screen's size.
    void expectWindowLooksLike(const std::string& name) const
    {
        expectLooksLikeAtScreenSize(*platform::Renderer::renderView(*m_window), snapshotsBeside(__FILE__), name);
    }
    void settle()
    {
        clock().advance(1s);
        runPending();
        if (m_window)
            m_window->layoutIfNeeded();
    }

    // Touches the visible view with this accessibility identifier or label.
    void tap(const std::string& identifierOrLabel)
    {
        ASSERT_TRUE(tavo::test::tap(identifierOrLabel));
        runPending();
    }
    // What holds the keyboard, for a refused key's message.
    std::string firstResponderKind() const
    {
        const auto responder = m_window->firstResponder();
        if (!responder)
            return "none";
        const auto& held = *responder;
        return typeid(held).name();
    }

    // Types `text` key by key into the first responder.
    void type(const std::string& text)
    {
        for (char c : text)
            ASSERT_TRUE(m_window->insertText(std::string(1, c)))
                << "no field took \"" << c << "\"; first responder: " << firstResponderKind();
        runPending();
    }
    // A whole card typed into the form, as a rider types it.
    void typeCard(const std::string& number, const std::string& expiryDigits, const std::string& code, const std::string& zip)
    {
        tap("card number");
        type(number);
        type(expiryDigits);
        type(code);
        if (!zip.empty())
            type(zip);
        settle();
    }

    // The REST commands the sandbox received, as {"apiMethod", "apiUrl", "apiParameters"}.
    std::vector<platform::Json> apiCommands() const
    {
        std::vector<platform::Json> commands;
        for (const auto& message : sandbox.messages()) {
            if (message.messageType == "ApiCommand")
                commands.push_back(platform::Json::parse(message.body));
        }
        return commands;
    }
    // Waits for the `count`th create-profile command and its answer to be handled.
    bool waitForAnswer(std::size_t panelEntries)
    {
        return runUntil([&] { return panel.size() >= panelEntries; });
    }

    sandbox::Sandbox sandbox;
    std::shared_ptr<rider::RQDispatchServer> server;
    std::shared_ptr<ScriptedCardScanner> scanner;
    // The loading panel's life: "loading TEXT", "hidden", "flash TEXT STYLE".
    std::vector<std::string> panel;
    // "TITLE | MESSAGE" of every answer alert.
    std::vector<std::string> alerts;

private:
    std::shared_ptr<platform::Window> m_window;
};

} // namespace tavo::test
