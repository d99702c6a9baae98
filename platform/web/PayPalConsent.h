#pragma once

// The payment provider's future-payment consent: a screen on which the account holder agrees that
// the application may charge the account later, and the provider's client set-up around it. The
// screen reports to its delegate either a cancel or an authorization, {"response": {"code": C}},
// whose code the application exchanges with its service for a payment profile. The provider's
// application correlation id goes with every later payment.
//
// The desktop form shows the provider's consent page in a web view: the page's "Agree" link is
// "native://paypal_consent?code=C" and its "Cancel" link "native://paypal_consent_cancel"; the
// screen turns them into the two reports and loads nothing else. Where the page comes from is the
// program's choice (setConsentPageURLProvider); a page that cannot be loaded is replaced by a
// notice with its own cancel link, so the rider is never left without a way back.
//
//   auto consent = std::make_shared<platform::PayPalConsentViewController>(configuration, weakDelegate);
//   presenter->presentViewController(consent, platform::Animated::Yes);
//
// The authorization code is a secret: the screen keeps no copy and never logs it. Main thread only.

#include "platform/foundation/Forward.h"
#include "platform/net/Forward.h"
#include "platform/ui/ViewController.h"
#include "platform/web/WebView.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace platform {

class PayPalConsentViewController;

inline constexpr const char* kPayPalConsentAgreeLink = "native://paypal_consent";
inline constexpr const char* kPayPalConsentCancelLink = "native://paypal_consent_cancel";

class PayPalConsentDelegate {
public:
    virtual ~PayPalConsentDelegate() = default;
    virtual void payPalConsentDidCancel(PayPalConsentViewController&) = 0;
    // `authorization`: {"response": {"code": C}}.
    virtual void payPalConsentDidAuthorize(PayPalConsentViewController&, const Json& authorization) = 0;
};

struct PayPalConsentConfiguration {
    bool acceptCreditCards { true };
    std::string merchantName;
    std::string merchantPrivacyPolicyURL;
    std::string merchantUserAgreementURL;
};

class PayPalConsentViewController : public ViewController, public WebViewDelegate {
public:
    // The provider's client set-up: the application's client id for each environment ("live").
    static void initializeWithClientIds(std::map<std::string, std::string> clientIdsByEnvironment);
    static bool isInitialized();
    // Readies the provider for payments in `environment`; an environment without a client id is
    // refused and logged.
    static void preconnectWithEnvironment(const std::string& environment);
    // The application's correlation id in `environment` (one for the whole run, 32 hexadecimal
    // digits); empty for an environment without a client id.
    static std::string applicationCorrelationIdForEnvironment(const std::string& environment);
    // Where the desktop form loads the consent page from, asked each time a screen loads; none
    // (or an empty answer) shows the notice that consent is not available.
    static void setConsentPageURLProvider(std::function<std::string()>);
    // Forgets the set-up and the provider (tests).
    static void resetForTesting();

    PayPalConsentViewController(PayPalConsentConfiguration, std::weak_ptr<PayPalConsentDelegate>);
    ~PayPalConsentViewController() override;

    const PayPalConsentConfiguration& configuration() const { return m_configuration; }
    std::shared_ptr<PayPalConsentDelegate> consentDelegate() const { return m_delegate.lock(); }
    // The page's view; none before the screen's view loads.
    const std::shared_ptr<WebView>& webView() const { return m_webView; }

    // ViewController
    void viewDidLoad() override;

    // WebViewDelegate: the two links report; anything but the first load is refused.
    bool webViewShouldStartLoad(WebView&, const HttpRequest&, WebNavigationType) override;
    void webViewDidFailLoad(WebView&, const Error&) override;

private:
    void showUnavailableNotice();

    PayPalConsentConfiguration m_configuration;
    std::weak_ptr<PayPalConsentDelegate> m_delegate;
    std::shared_ptr<WebView> m_webView;
    // Each report goes out once.
    bool m_authorized { false };
    bool m_cancelled { false };
};

} // namespace platform
