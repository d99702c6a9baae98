/*
 * Shows a surge offer as a web page and turns the page's links into actions of the screen. On
 * loading, the view looks for the HTML and hands it to a web view; from then on the web view's
 * navigation requests go through webViewShouldStartLoad, which has linkActionForNavigation
 * classify them and then acts on the result. A flag raised just around the screen's own load tells
 * that load from those the page starts. A missing page and a failed load both end in
 * offerNatively, which swaps the root panel for the native pricing view.
 */
#include "rider/Request/RQSurgeBackupWebViewController.h"

#include "platform/foundation/AsciiCase.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "rider/Models/RQWebView.h"
#include "rider/Models/Request/RQHTMLCache.h"
#include "rider/Models/Request/RQSurgeRider.h"
#include "rider/UI/RQTitleBar.h"

namespace rider {

std::shared_ptr<RQSurgeBackupWebViewController> RQSurgeBackupWebViewController::create(
    std::optional<std::int64_t> vehicleViewId, std::optional<std::int64_t> fareId, const RQLocation& pickupLocation)
{
    auto screen = std::make_shared<RQSurgeBackupWebViewController>(vehicleViewId, fareId, pickupLocation);
    // The set-up runs once a shared pointer owns the screen, because viewDidLoad calls
    // shared_from_this, which cannot work inside a constructor.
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
    // The web view is shared and may outlive the screen, so it must not keep a delegate that is
    // being destroyed.
    if (m_webView)
        m_webView->setDelegate({});
}

std::optional<std::string> RQSurgeBackupWebViewController::pageHTMLForSurge(const RQSurgeRider& surge)
{
    const auto& page = surge.webView();
    if (!page)
        return std::nullopt;
    // Empty HTML counts as none: a page with an empty text and an identifier goes on to the cache.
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
        offerNatively("no page for the surge");
        return;
    }
    m_webView = platform::WebView::create(panelFrame(0));
    // The delegate is set before the load starts, so that the first navigation is also put to
    // webViewShouldStartLoad.
    m_webView->setDelegate(std::static_pointer_cast<platform::WebViewDelegate>(self));
    m_webView->setOpaque(false);
    m_webView->setBackgroundColor(platform::Color::clear());
    m_webView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    m_webView->setAccessibilityIdentifier("surge page");
    // Keeps the title bar above the page, so the page cannot cover it.
    view()->insertSubviewBelow(m_webView, *titleBar());
    setRootPanel(m_webView);
    // The flag is up only during the loadHTMLString call. A navigation put to the delegate after
    // it, such as a redirect by the page's script, finds the flag down and is refused.
    m_pageLoadAllowed = true;
    m_webView->loadHTMLString(*html, std::nullopt);
    m_pageLoadAllowed = false;
}

void RQSurgeBackupWebViewController::offerNatively(const std::string& why)
{
    // A blank page would leave the rider only the close button: the offer shows natively.
    platform::logDiagnostic("RQSurgeBackupWebViewController: " + why + ", showing it natively");
    if (m_webView) {
        // The delegate goes first, so that the dropped web view cannot report to the screen again.
        // When viewDidLoad found no page there is no web view yet, and this is skipped.
        m_webView->setDelegate({});
        m_webView->removeFromSuperview();
        m_webView.reset();
    }
    m_fallbackPricingView = makeSurgePricingView();
    setRootPanel(m_fallbackPricingView);
}

void RQSurgeBackupWebViewController::webViewDidFailLoad(platform::WebView&, const platform::Error& error)
{
    offerNatively("the surge page cannot be shown (error " + std::to_string(error.code) + ")");
}

RQSurgeBackupWebViewController::LinkAction RQSurgeBackupWebViewController::linkActionForNavigation(
    const std::string& url, platform::WebNavigationType type, bool pageLoad)
{
    // An address that cannot be parsed gets an empty scheme, so it cannot match a native action
    // and falls to the link rules below.
    const auto parsed = platform::Url::parse(url);
    const std::string scheme = parsed ? platform::asciiLowercase(parsed->scheme()) : std::string();
    if (scheme == "native") {
        const std::string host = platform::asciiLowercase(parsed->host());
        if (host == "cancel_button_tap")
            return LinkAction::Cancel;
        if (host == "accept_surge")
            return LinkAction::Accept;
        if (host == "show_fare_estimate")
            return LinkAction::ShowFareEstimate;
        if (host == "show_sobriety_test")
            return LinkAction::ShowSobrietyTest;
        // An unknown native host does nothing, and is not passed on as an outside link.
        return LinkAction::Ignore;
    }
    if (type == platform::WebNavigationType::LinkClicked)
        return platform::WebView::isExternallyOpenable(url) ? LinkAction::OpenOutside : LinkAction::Refuse;
    // The page this screen loaded, and nothing the page itself asks for.
    return pageLoad && type == platform::WebNavigationType::Other ? LinkAction::LoadInPlace : LinkAction::Refuse;
}

bool RQSurgeBackupWebViewController::webViewShouldStartLoad(
    platform::WebView&, const platform::HttpRequest& request, platform::WebNavigationType type)
{
    // Only LoadInPlace answers true. The other actions are carried out here in place of the
    // navigation, and the web view stays on its page.
    switch (linkActionForNavigation(request.url, type, m_pageLoadAllowed)) {
    case LinkAction::Accept:
        acceptSurge();
        return false;
    case LinkAction::Cancel:
        closeWithoutCancelEvent();
        return false;
    case LinkAction::ShowFareEstimate:
        showFareEstimate();
        return false;
    case LinkAction::ShowSobrietyTest:
        showSobrietyTest();
        return false;
    case LinkAction::OpenOutside:
        platform::WebView::openExternally(request.url);
        return false;
    case LinkAction::LoadInPlace:
        return true;
    case LinkAction::Ignore:
    case LinkAction::Refuse:
        break;
    }
    if (type == platform::WebNavigationType::LinkClicked)
        platform::logDiagnostic("RQSurgeBackupWebViewController: a link of the surge page goes nowhere: " + request.url);
    return false;
}

} // namespace rider
