/*
 * Runs a web view under a title bar and ties the window's loading panel to its loads. The load
 * methods go through webView(), which makes the view on first use; the view then calls back to ask
 * whether it may navigate and to report start, finish and failure. m_showingLoading records that
 * this screen put the panel up, and each path that hides the panel checks it first, so one show
 * gets one hide. The object must already be owned by a shared_ptr when webView() or viewDidLoad()
 * is called, since webView() uses shared_from_this().
 */
#include "rider/Legal/RQWebViewController.h"

#include "rider/Legal/RQLegalWindowSeam.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"

#include "platform/foundation/AsciiCase.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"

namespace rider {

namespace {

// One base address shared by all the pages, made on the first call and so independent of the order
// in which statics are initialized.
std::string& webViewControllerWebSiteBaseURL()
{
    static std::string base = RQWebViewController::kDefaultWebSiteBaseURL;
    return base;
}

} // namespace

void RQWebViewController::setWebSiteBaseURL(std::string base)
{
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    webViewControllerWebSiteBaseURL() = base.empty() ? std::string(kDefaultWebSiteBaseURL) : std::move(base);
}

std::string RQWebViewController::webSiteBaseURL()
{
    return webViewControllerWebSiteBaseURL();
}

std::string RQWebViewController::webSiteURL(const std::string& path)
{
    return webSiteBaseURL() + path;
}

std::string RQWebViewController::legalPageURL(const std::string& pathFormat)
{
    // A locale without a country reads the pages every country shares.
    const std::string country = platform::Locale::current().countryCode().value_or("global");
    std::string path = pathFormat;
    // Only the first "%@" is replaced; a format without one is used as it stands.
    if (const auto at = path.find("%@"); at != std::string::npos)
        path.replace(at, 2, country);
    // The small letters cover the query too, so an address whose capitals matter has to come from
    // webSiteURL().
    return platform::asciiLowercase(webSiteURL(path));
}

bool RQWebViewController::isDocumentURL(const std::string& url)
{
    const auto parsed = platform::Url::parse(url);
    // Only the path is tested, in any letter case: "/a.PDF?x=1" is a document, "/view?f=a.pdf" is
    // not. An address that does not parse is not one either.
    return parsed && platform::asciiLowercase(parsed->path()).ends_with(".pdf");
}

RQWebViewController::RQWebViewController() = default;

RQWebViewController::~RQWebViewController()
{
    // webView() hands out shared ownership, so the web view can outlive this screen and must not
    // keep it as delegate.
    if (m_webView)
        m_webView->setDelegate({});
    // Covers a screen destroyed while its panel is still up, without viewWillDisappear() having
    // run.
    if (m_showingLoading)
        RQLegalWindowSeam::shared().hideLoading();
}

const std::shared_ptr<platform::WebView>& RQWebViewController::webView()
{
    if (!m_webView) {
        m_webView = platform::WebView::create();
        // shared_from_this() throws inside a constructor, so a subclass cannot start a load from
        // its own; viewDidLoad() is the place.
        m_webView->setDelegate(std::dynamic_pointer_cast<platform::WebViewDelegate>(shared_from_this()));
        m_webView->setBackgroundColor(platform::Color::clear());
        m_webView->setOpaque(false);
        m_webView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
        m_webView->setAccessibilityIdentifier("webPage.content");
    }
    return m_webView;
}

void RQWebViewController::loadRequest(platform::HttpRequest request)
{
    webView()->loadRequest(std::move(request));
}

void RQWebViewController::loadURL(const std::string& url)
{
    platform::HttpRequest request;
    request.url = url;
    loadRequest(std::move(request));
}

void RQWebViewController::loadHTMLString(std::string html, std::optional<std::string> baseURL)
{
    webView()->loadHTMLString(std::move(html), std::move(baseURL));
}

void RQWebViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    view()->addSubview(webView());
    // Laid out at its width from the start, the page is not laid out twice.
    layOutWebView();
    if (titleBar()) {
        titleBar()->setDelegate(std::dynamic_pointer_cast<RQTitleBarDelegate>(shared_from_this()));
        // The web view was added last and would otherwise lie above the bar.
        view()->bringSubviewToFront(*titleBar());
    }
}

void RQWebViewController::viewDidLayoutSubviews()
{
    RQViewController::viewDidLayoutSubviews();
    layOutWebView();
}

void RQWebViewController::viewWillAppear(bool animated)
{
    RQViewController::viewWillAppear(animated);
    // The page's own title bar stands where a navigation bar would: a stack that opens it
    // alone (the confirm step's terms) shows no second bar.
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true);
}

void RQWebViewController::layOutWebView()
{
    // The page fills what the title bar leaves of the screen.
    const auto bounds = view()->bounds();
    const double top = RQTitleBar::height();
    // On a screen lower than the bar the height stops at 0: with bounds of 40 and a bar of 64 it
    // would be -24.
    webView()->setFrame(platform::Rect(0, top, bounds.width(), std::max(0.0, bounds.height() - top)));
}

void RQWebViewController::viewWillDisappear(bool animated)
{
    RQViewController::viewWillDisappear(animated);
    if (m_showingLoading) {
        // Once the flag is cleared, a finish or failure reported after the screen has gone does
        // not hide a panel that another screen may have put up.
        m_showingLoading = false;
        RQLegalWindowSeam::shared().hideLoading();
    }
}

void RQWebViewController::setUpTitleBar(const std::string& title, bool schema1)
{
    const auto& bar = titleBar();
    if (!bar)
        return;
    if (schema1)
        bar->setBackgroundSchema(1);
    bar->setLeftButtonVisible(true);
    if (auto back = bar->leftButton()) {
        back->setTitle(localizedCapitals("back"), platform::ControlState::Normal);
        back->setAccessibilityIdentifier("webPage.back");
    }
    bar->setTitle(title, false);
}

bool RQWebViewController::webViewShouldStartLoad(
    platform::WebView&, const platform::HttpRequest& request, platform::WebNavigationType type)
{
    // Tested before the document check, so a touched link to a PDF is opened once, here. Returning
    // false keeps the web view from loading the address itself.
    if (type == platform::WebNavigationType::LinkClicked) {
        // A link leaves the application; one of another scheme is dropped (and logged).
        platform::WebView::openExternally(request.url);
        return false;
    }
    if (isDocumentURL(request.url)) {
        // The web view draws HTML only: the desktop's reader shows the document.
        platform::WebView::openExternally(request.url);
        return false;
    }
    return true;
}

void RQWebViewController::webViewDidStartLoad(platform::WebView&)
{
    startedLoading();
}

void RQWebViewController::webViewDidFinishLoad(platform::WebView&)
{
    stoppedLoading(false);
}

void RQWebViewController::webViewDidFailLoad(platform::WebView&, const platform::Error& error)
{
    platform::log("RQWebViewController: the page did not load: " + error.localizedDescription);
    stoppedLoading(true);
}

void RQWebViewController::startedLoading()
{
    // A new load takes away the failure mark and picture of the one before, even when the panel is
    // already up and the method returns early below.
    m_failed = false;
    if (m_webView)
        m_webView->layer()->setContents(nullptr);
    // A second start while the panel is up shows nothing more, so the single hide at the end is
    // enough.
    if (!isViewLoaded() || m_showingLoading)
        return;
    m_showingLoading = true;
    RQLegalWindowSeam::shared().showLoading(localized("loading"), true, true);
}

void RQWebViewController::stoppedLoading(bool failed)
{
    if (failed) {
        m_failed = true;
        // Every failure, the network's before any page arrived included, shows the picture.
        m_webView->layer()->setContentsGravity(platform::ContentsGravity::ResizeAspectFill);
        m_webView->layer()->setContents(platform::Image::named("bg_profile"));
        // Aspect fill scales the picture until it covers the view, so without clipping its edges
        // could show outside the frame.
        m_webView->setClipsToBounds(true);
    }
    // Runs after success and failure alike, and does nothing if viewWillDisappear() has already
    // hidden the panel.
    if (m_showingLoading) {
        m_showingLoading = false;
        RQLegalWindowSeam::shared().hideLoading();
    }
}

void RQWebViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    // A screen shown without a navigation controller ignores the tap.
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(platform::Animated::Yes);
}

} // namespace rider
