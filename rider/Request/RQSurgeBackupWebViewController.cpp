#include "rider/Request/RQSurgeBackupWebViewController.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "rider/Models/RQWebView.h"
#include "rider/Models/Request/RQHTMLCache.h"
#include "rider/Models/Request/RQSurgeRider.h"
#include "rider/UI/RQTitleBar.h"

namespace rider {

namespace {

std::string surgeWebLower(std::string text)
{
    for (auto& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

} // namespace

std::shared_ptr<RQSurgeBackupWebViewController> RQSurgeBackupWebViewController::create(
    std::optional<std::int64_t> vehicleViewId, std::optional<std::int64_t> fareId, const RQLocation& pickupLocation)
{
    auto screen = std::make_shared<RQSurgeBackupWebViewController>(vehicleViewId, fareId, pickupLocation);
    setUpCreated(screen);
    return screen;
}

RQSurgeBackupWebViewController::RQSurgeBackupWebViewController(
    std::optional<std::int64_t> vehicleViewId, std::optional<std::int64_t> fareId, const RQLocation& pickupLocation)
    : RQSurgeViewController(vehicleViewId, fareId, pickupLocation)
{
}

RQSurgeBackupWebViewController::~RQSurgeBackupWebViewController()
{
    if (m_webView)
        m_webView->setDelegate({});
}

std::optional<std::string> RQSurgeBackupWebViewController::pageHTMLForSurge(const RQSurgeRider& surge)
{
    const auto& page = surge.webView();
    if (!page)
        return std::nullopt;
    if (page->HTML() && !page->HTML()->empty())
        return page->HTML();
    if (page->identifier())
        return RQHTMLCache::sharedInstance()->htmlForSurgeWebViewId(*page->identifier());
    return std::nullopt;
}

void RQSurgeBackupWebViewController::viewDidLoad()
{
    RQSurgeViewController::viewDidLoad();
    const auto self = std::static_pointer_cast<RQSurgeBackupWebViewController>(shared_from_this());
    const auto html = pageHTMLForSurge(*surge());
    if (!html) {
        // A blank page would leave the rider only the close button: the offer shows natively.
        platform::log("RQSurgeBackupWebViewController: no page for the surge, showing it natively");
        m_fallbackPricingView = makeSurgePricingView();
        setRootPanel(m_fallbackPricingView);
        return;
    }
    m_webView = platform::WebView::create(panelFrame(0));
    m_webView->setDelegate(std::static_pointer_cast<platform::WebViewDelegate>(self));
    m_webView->setOpaque(false);
    m_webView->setBackgroundColor(platform::Color::clear());
    m_webView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    m_webView->setAccessibilityIdentifier("surge page");
    view()->insertSubviewBelow(m_webView, *titleBar());
    setRootPanel(m_webView);
    m_pageLoadAllowed = true;
    m_webView->loadHTMLString(*html, std::nullopt);
    m_pageLoadAllowed = false;
}

bool RQSurgeBackupWebViewController::webViewShouldStartLoad(
    platform::WebView&, const platform::HttpRequest& request, platform::WebNavigationType type)
{
    const auto url = platform::Url::parse(request.url);
    const std::string scheme = url ? surgeWebLower(url->scheme()) : std::string();
    if (scheme == "native") {
        const std::string host = surgeWebLower(url->host());
        if (host == "cancel_button_tap")
            closeWithoutCancelEvent();
        else if (host == "accept_surge")
            acceptSurge();
        else if (host == "show_fare_estimate")
            showFareEstimate();
        else if (host == "show_sobriety_test")
            showSobrietyTest();
        return false;
    }
    if (type == platform::WebNavigationType::LinkClicked) {
        // Web and mail links only, through the application; any other scheme goes nowhere.
        platform::WebView::openExternally(request.url);
        return false;
    }
    // The page this screen loaded, and nothing the page itself asks for.
    return m_pageLoadAllowed && type == platform::WebNavigationType::Other;
}

} // namespace rider
