/*
 * Turns navigations of a web view into consent reports. Loading the view asks the registered
 * provider for a page address and starts the load, or shows the notice when the address is empty.
 * Navigations then pass through webViewShouldStartLoad, which reports agree and cancel links to
 * the delegate instead of loading them and decides what else may load. Client ids, correlation id
 * and page provider live in one state shared by all screens, so they must be set before a screen's
 * view loads; the two report flags belong to each screen.
 */
#include "platform/web/PayPalConsent.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SecretText.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Uuid.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <optional>

namespace platform {

namespace {

struct PayPalProviderState {
    std::map<std::string, std::string> clientIds;
    bool initialized { false };
    std::string correlationId;
    std::function<std::string()> consentPageURL;
};

PayPalProviderState& payPalProvider()
{
    static PayPalProviderState state;
    return state;
}

bool payPalLinkIs(const std::string& url, std::string_view link)
{
    if (url.size() < link.size() || url.compare(0, link.size(), link) != 0)
        return false;
    // The link itself, or followed by its query or fragment: not a longer host.
    return url.size() == link.size() || url[link.size()] == '?' || url[link.size()] == '/' || url[link.size()] == '#';
}

// The code of an agree link, or none when the link carries no usable one.
std::optional<std::string> payPalConsentCode(const std::string& url)
{
    const auto parsed = Url::parse(url);
    if (!parsed)
        return std::nullopt;
    // An empty code is passed over, so "?code=&code=X" gives X.
    for (const auto& item : parsed->queryItems()) {
        if (item.first == "code" && item.second && !item.second->empty())
            return item.second;
    }
    return std::nullopt;
}

// The screen loads the provider's web page or its own notice, nothing of another scheme.
bool payPalPageLoadAllowed(const std::string& url)
{
    const auto parsed = Url::parse(url);
    if (!parsed)
        return url == "about:blank";
    return parsed->scheme() == "http" || parsed->scheme() == "https";
}

// The notice's link equals kPayPalConsentCancelLink, so it takes the same path to the delegate as
// the page's own cancel; change the two together.
constexpr const char* kPayPalUnavailableNotice = R"(<html><body style="font-family: sans-serif; margin: 24px; color: #333">
<p>PayPal can not be reached right now. Try again later, or add a card instead.</p>
<p><a href="native://paypal_consent_cancel">Cancel</a></p></body></html>)";

} // namespace

// Replaces the whole map, but keeps a correlation id already made.
void PayPalConsentViewController::initializeWithClientIds(std::map<std::string, std::string> clientIdsByEnvironment)
{
    auto& provider = payPalProvider();
    provider.clientIds = std::move(clientIdsByEnvironment);
    provider.initialized = true;
}

bool PayPalConsentViewController::isInitialized()
{
    return payPalProvider().initialized;
}

void PayPalConsentViewController::preconnectWithEnvironment(const std::string& environment)
{
    if (!payPalProvider().clientIds.contains(environment))
        log("PayPal: no client id for the environment \"" + environment + "\"; it cannot be used");
}

std::string PayPalConsentViewController::applicationCorrelationIdForEnvironment(const std::string& environment)
{
    auto& provider = payPalProvider();
    if (!provider.clientIds.contains(environment))
        return {};
    // Made on first request and then shared by all environments with a client id. Dropping the
    // four hyphens of a 36-character UUID leaves 32 digits.
    if (provider.correlationId.empty()) {
        auto id = uuidString();
        id.erase(std::remove(id.begin(), id.end(), '-'), id.end());
        std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        provider.correlationId = std::move(id);
    }
    return provider.correlationId;
}

void PayPalConsentViewController::setConsentPageURLProvider(std::function<std::string()> provider)
{
    payPalProvider().consentPageURL = std::move(provider);
}

void PayPalConsentViewController::resetForTesting()
{
    payPalProvider() = PayPalProviderState {};
}

PayPalConsentViewController::PayPalConsentViewController(
    PayPalConsentConfiguration configuration, std::weak_ptr<PayPalConsentDelegate> delegate)
    : m_configuration(std::move(configuration))
    , m_delegate(std::move(delegate))
{
}

PayPalConsentViewController::~PayPalConsentViewController()
{
    // webView() hands out shared ownership, so the view may outlive this screen. It is null when
    // the screen's view never loaded.
    if (m_webView)
        m_webView->setDelegate({});
}

void PayPalConsentViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(Color::white());
    m_webView = WebView::create(root->bounds());
    m_webView->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    m_webView->setAccessibilityIdentifier("paypal.consent");
    // Must precede the load below, so that webViewShouldStartLoad judges the first request too.
    // shared_from_this() needs the screen to be owned by a shared_ptr.
    m_webView->setDelegate(std::dynamic_pointer_cast<WebViewDelegate>(shared_from_this()));
    root->addSubview(m_webView);

    const auto& provider = payPalProvider().consentPageURL;
    // Calling an empty std::function throws, hence the test; no provider and an empty answer both
    // end in the notice.
    const std::string url = provider ? provider() : std::string();
    if (url.empty()) {
        log("PayPal: no consent page is configured");
        showUnavailableNotice();
        return;
    }
    HttpRequest request;
    request.url = url;
    m_webView->loadRequest(std::move(request));
}

bool PayPalConsentViewController::webViewShouldStartLoad(WebView&, const HttpRequest& request, WebNavigationType type)
{
    const bool agree = payPalLinkIs(request.url, kPayPalConsentAgreeLink);
    const bool cancel = payPalLinkIs(request.url, kPayPalConsentCancelLink);
    if (!agree && !cancel) {
        // The page the screen asked for, or the notice; a clicked web link opens outside.
        if (type == WebNavigationType::Other)
            return payPalPageLoadAllowed(request.url);
        if (type == WebNavigationType::LinkClicked)
            WebView::openExternally(request.url);
        // Refused here even for a clicked link, so the consent page stays in place while the link
        // opens elsewhere.
        return false;
    }
    auto delegate = m_delegate.lock();
    auto protector = shared_from_this(); // The delegate dismisses and may release this screen.
    // One authorization at most; a cancel stays possible after it, for when the service refused it.
    if (agree && !m_authorized) {
        if (auto code = payPalConsentCode(request.url)) {
            // Set before the delegate runs, so a second agree link arriving during or after the
            // call reports nothing.
            m_authorized = true;
            Json authorization { { "response", { { "code", *code } } } };
            // Wiped only after the code has gone into the Json, and before the delegate gets
            // control.
            wipeText(*code);
            if (delegate)
                delegate->payPalConsentDidAuthorize(*this, authorization);
            return false;
        }
        // Falls through to the cancel report below, with m_authorized still false.
        log("PayPal: the consent page agreed without a code; the consent is cancelled");
    } else if (agree) {
        // A repeated agree is dropped here; falling through would report it as a cancel.
        return false;
    }
    if (m_cancelled)
        return false;
    m_cancelled = true;
    if (delegate)
        delegate->payPalConsentDidCancel(*this);
    return false;
}

// The delegate hears nothing of the failure itself; a cancel is reported once the notice's link is
// followed.
void PayPalConsentViewController::webViewDidFailLoad(WebView&, const Error&)
{
    log("PayPal: the consent page could not be loaded");
    showUnavailableNotice();
}

void PayPalConsentViewController::showUnavailableNotice()
{
    // No base address is needed, as the notice's only link is absolute.
    if (m_webView)
        m_webView->loadHTMLString(kPayPalUnavailableNotice, std::nullopt);
}

} // namespace platform
