/*
 * Shows web pages in a modal screen with back, forward and share buttons. The screen keeps its own
 * history, a list of addresses and an index into it: viewDidLoad seeds it with the destination,
 * webViewShouldStartLoad adds an entry for each newly accepted web page, and goBack and goForward
 * move the index and load the entry there. A flag raised around those loads keeps them from being
 * recorded again. Sharing passes the current address to a shared seam object, through a callout
 * whose rows are matched to actions by their order.
 */
#include "rider/Messages/RQMessageModalWebViewController.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/Url.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Messages/RQMessageViewSeam.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQStatusBarController.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/ViewAdditions.h"

namespace rider {

namespace {

constexpr unsigned kRQMessageBrowserBarButtonStyle = 14;
constexpr unsigned kRQMessageBrowserShareRowStyle = 25;
constexpr double kRQMessageBrowserBarButtonWidth = 44;
constexpr double kRQMessageBrowserStatusBarOffset = 20;
constexpr double kRQMessageBrowserCalloutWidth = 300;
constexpr double kRQMessageBrowserShareRowHeight = 60;

// picture names the normal image, and the same name with "_down" must exist for the highlighted
// one. label is a localisation key, while identifier is used as it is. The button reaches from 20
// points below the top to the bottom of the title bar.
std::shared_ptr<RQButton> browserBarButton(double x, const char* picture, const char* label, const char* identifier)
{
    auto button = RQButton::buttonWithStyle(kRQMessageBrowserBarButtonStyle);
    const double top = kRQMessageBrowserStatusBarOffset;
    button->setFrame(platform::Rect(x, top, kRQMessageBrowserBarButtonWidth, RQTitleBar::height() - top));
    button->setImage(platform::Image::named(std::string(picture)), platform::ControlState::Normal);
    button->setImage(platform::Image::named(std::string(picture) + "_down"), platform::ControlState::Highlighted);
    button->setAccessibilityLabel(localized(label));
    button->setAccessibilityIdentifier(identifier);
    alignFrame(*button);
    return button;
}

// An address that does not parse, or one of another scheme such as mailto, counts as no web
// address.
bool isWebAddress(const std::string& url)
{
    const auto parsed = platform::Url::parse(url);
    return parsed && (parsed->scheme() == "http" || parsed->scheme() == "https");
}

} // namespace

std::shared_ptr<RQMessageModalWebViewController> RQMessageModalWebViewController::create()
{
    return std::make_shared<RQMessageModalWebViewController>();
}

RQMessageModalWebViewController::RQMessageModalWebViewController() = default;

RQMessageModalWebViewController::~RQMessageModalWebViewController()
{
    // The web view exists only once viewDidLoad has run. Clearing the delegate detaches it from
    // this screen in case something else still holds it.
    if (m_webView)
        m_webView->setDelegate({});
}

// What the web view reports wins, since it can differ from the recorded entry. Before it has a
// request the history entry is used, and before the view has loaded, when the history is still
// empty, the destination.
std::string RQMessageModalWebViewController::currentURL() const
{
    if (m_webView && m_webView->request())
        return m_webView->request()->url;
    return m_historyIndex < m_history.size() ? m_history[m_historyIndex] : m_destinationURL;
}

std::string RQMessageModalWebViewController::pageTitle() const
{
    if (!m_webView)
        return {};
    // The title comes from a script run in the page; without an answer it is empty.
    return m_webView->evaluate("document.title").value_or(std::string());
}

void RQMessageModalWebViewController::viewDidLoad()
{
    RQModalViewController::viewDidLoad();
    setShowCloseButton(true);
    const auto bounds = view()->bounds();
    auto bar = titleBar();

    m_backButton = browserBarButton(0, "messages_browser_left_arrow", "back", "web view controller back button");
    m_backButton->addTarget(this, [](RQMessageModalWebViewController& screen, platform::Control&) { screen.goBack(); },
        platform::ControlEvent::TouchUpInside);
    // Placed by the back button's actual right edge, because alignFrame may have adjusted that
    // frame.
    m_forwardButton = browserBarButton(
        m_backButton->frame().maxX(), "messages_browser_right_arrow", "forward", "web view controller forward button");
    m_forwardButton->addTarget(this,
        [](RQMessageModalWebViewController& screen, platform::Control&) { screen.goForward(); },
        platform::ControlEvent::TouchUpInside);
    // Leaves 60 points free at the right edge: in a view 375 wide the button starts at 375 - 60 -
    // 44 = 271.
    m_shareButton = browserBarButton(bounds.width() - 60 - kRQMessageBrowserBarButtonWidth, "messages_browser_share",
        "share", "web view controller share button");
    // m_shareView is still null at this point; buildShareView sets it later in viewDidLoad, before
    // a tap can arrive.
    m_shareButton->addTarget(this,
        [](RQMessageModalWebViewController& screen, platform::Control&) { screen.m_shareView->showView(); },
        platform::ControlEvent::TouchUpInside);
    // The buttons are created even without a title bar, because other code uses them, such as
    // buildShareView, which reads the share button's frame.
    if (bar) {
        bar->addSubview(m_backButton);
        bar->addSubview(m_forwardButton);
        bar->addSubview(m_shareButton);
    }

    const double top = RQTitleBar::height();
    // Fills the space below the title bar; max keeps the height from going negative in a view
    // shorter than the bar.
    m_webView = platform::WebView::create(platform::Rect(0, top, bounds.width(), std::max(0.0, bounds.height() - top)));
    m_webView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    // Set before the first load so that the load's callbacks reach this screen. sharedAs needs a
    // shared_ptr owner, which create provides.
    m_webView->setDelegate(std::weak_ptr<platform::WebViewDelegate>(sharedAs<RQMessageModalWebViewController>()));
    m_webView->setAccessibilityIdentifier("message browser web view");
    view()->addSubview(m_webView);
    updateButtons();

    // Comes after the web view so that the callout lies above it, and after the share button,
    // whose frame it reads.
    buildShareView();

    // The first entry is written directly, and loadHistoryEntry loads it with the flag raised, so
    // the destination is not recorded twice.
    m_history = { m_destinationURL };
    m_historyIndex = 0;
    loadHistoryEntry();
}

void RQMessageModalWebViewController::buildShareView()
{
    const auto bounds = view()->bounds();
    m_shareView = RQSwipableCalloutView::create(bounds);
    m_shareView->setDelegate(std::weak_ptr<RQSwipableCalloutViewDelegate>(sharedAs<RQMessageModalWebViewController>()));
    m_shareView->setBackgroundColor(RQColor::tavoBlack100());
    m_shareView->setViewToBlurForBackground(view());
    m_shareView->setCalloutColor(platform::Color::black());
    m_shareView->setCalloutLineWidth(1.5F);
    // Points at the share button: its horizontal centre less one point, and half a title bar below
    // the 20-point offset, so a bar 64 high gives y 52.
    m_shareView->setCalloutPoint(platform::Point { m_shareButton->frame().midX() - 1,
        kRQMessageBrowserStatusBarOffset + RQTitleBar::height() / 2 });
    view()->addSubview(m_shareView);

    // Takes exactly the share button's frame, so that it stands in the same place while the
    // callout is open.
    auto close = RQButton::buttonWithStyle(kRQMessageBrowserBarButtonStyle);
    close->setFrame(m_shareButton->frame());
    close->setImage(platform::Image::named("messages_browser_share_close"), platform::ControlState::Normal);
    close->setImage(platform::Image::named("messages_browser_share_close_down"), platform::ControlState::Highlighted);
    close->setAccessibilityLabel(localized("close"));
    close->setAccessibilityIdentifier("web view controller close share button");
    alignFrame(*close);
    close->addTarget(this,
        [](RQMessageModalWebViewController& screen, platform::Control&) { screen.m_shareView->dismissViewAfterDelay(0); },
        platform::ControlEvent::TouchUpInside);
    m_shareView->middleSwipeView()->addSubview(close);

    struct Row {
        const char* title;
        const char* picture;
    };
    // The position in this table is the row number that share receives, so reordering or inserting
    // a row means changing the switch there too.
    static constexpr Row kRows[] = {
        { "send_as_message_from_ios_message_app_title", "messages_share_icon_text" },
        { "send_as_email_from_ios_message_app_title", "messages_share_icon_mail" },
        { "facebook", "messages_share_icon_facebook" },
        { "twitter", "messages_share_icon_twitter" },
    };
    // One physical pixel in points, for example 0.5 on a screen of scale 2.
    const double hairline = 1 / platform::Screen::main().scale();
    double y = 0;
    int index = 0;
    for (const auto& row : kRows) {
        // Each row after the first has a dark and a light line at its top edge. They lie within
        // the row's own 60 points, so they add nothing to y.
        if (index > 0) {
            auto dark = platform::View::create(platform::Rect(0, y, kRQMessageBrowserCalloutWidth, hairline));
            dark->setBackgroundColor(platform::Color::black());
            m_shareView->addSubview(dark);
            auto light = platform::View::create(platform::Rect(0, y + hairline, kRQMessageBrowserCalloutWidth, hairline));
            light->setBackgroundColor(RQColor::tavoBlack80());
            m_shareView->addSubview(light);
        }
        auto button = RQButton::buttonWithStyle(kRQMessageBrowserShareRowStyle);
        button->setFrame(platform::Rect(0, y, kRQMessageBrowserCalloutWidth, kRQMessageBrowserShareRowHeight));
        button->setTitle(platform::Locale::current().uppercaseString(localized(row.title)), platform::ControlState::Normal);
        button->setContentHorizontalAlignment(platform::ContentHorizontalAlignment::Left);
        button->setImage(platform::Image::named(row.picture), platform::ControlState::Normal);
        button->setImage(platform::Image::named(std::string(row.picture) + "_down"), platform::ControlState::Highlighted);
        // A left inset of 300 - 50 = 250 pushes the picture into the last 50 points of the row,
        // opposite the left-aligned title.
        button->setImageEdgeInsets(platform::EdgeInsets { 0, kRQMessageBrowserCalloutWidth - 50, 0, 0 });
        // index is captured by value, since the loop goes on changing it; a reference would also
        // dangle after this method.
        button->addTarget(this, [index](RQMessageModalWebViewController& screen, platform::Control&) { screen.share(index); },
            platform::ControlEvent::TouchUpInside);
        m_shareView->addSubview(button);
        y = button->frame().maxY();
        ++index;
    }
    // Done after the loop because y now holds the total height: four rows of 60 make 240. The
    // callout is centred, so in a view 375 wide it starts at 37.5.
    m_shareView->setViewFrame(platform::Rect((bounds.width() - kRQMessageBrowserCalloutWidth) / 2, 0,
        kRQMessageBrowserCalloutWidth, y));
}

// row is an index into kRows of buildShareView. The address is read once at the start, so the
// chosen action gets the page shown at the time of the tap.
void RQMessageModalWebViewController::share(int row)
{
    auto& seam = RQMessageViewSeam::shared();
    const auto url = currentURL();
    const auto presenting = sharedAs<platform::ViewController>();
    switch (row) {
    case 0:
        seam.shareMessage(presenting, url, false, std::nullopt, false);
        break;
    case 1:
        seam.shareEmail(presenting, pageTitle(), url);
        break;
    case 2:
        seam.shareFacebook(presenting, url);
        break;
    // Takes the last row, 3, and would take any number beyond it as well.
    default:
        seam.shareTwitter(presenting, std::string(), url);
        break;
    }
    // A composer that came up over the browser takes the callout with it.
    if (presentedViewController() && m_shareView)
        m_shareView->dismissViewAfterDelay(0);
}

void RQMessageModalWebViewController::viewWillAppear(bool animated)
{
    RQModalViewController::viewWillAppear(animated);
    // Raised again at each appearance, so that views added in the meantime do not cover the
    // callout.
    if (m_shareView)
        view()->bringSubviewToFront(*m_shareView);
    RQStatusBarController::sharedInstance()->setStatusBarStyle(platform::StatusBarStyle::Default, true);
    // Logs the address the screen was opened with, even if the user has since moved on; later
    // pages are logged by webViewDidFinishLoad.
    RQSharedAnalyticsRider()->logModalBrowserDisplayWithURL(m_destinationURL);
}

void RQMessageModalWebViewController::viewWillDisappear(bool animated)
{
    RQModalViewController::viewWillDisappear(animated);
    // Sets a fixed style rather than the one found on appearing, so a presenting screen that needs
    // another has to set it itself.
    RQStatusBarController::sharedInstance()->setStatusBarStyle(platform::StatusBarStyle::LightContent, true);
    // Hides a loading indicator that would otherwise remain after the browser has gone.
    RQPaymentWindowSeam::shared().hideLoading();
}

// Only the index moves. The entries after it stay, which is what makes goForward possible until a
// new page is opened.
void RQMessageModalWebViewController::goBack()
{
    if (!canGoBack())
        return;
    --m_historyIndex;
    loadHistoryEntry();
}

void RQMessageModalWebViewController::goForward()
{
    // loadHistoryEntry reads m_history without a bounds check, so the index must not pass the last
    // entry.
    if (!canGoForward())
        return;
    ++m_historyIndex;
    loadHistoryEntry();
}

// Loads the entry at m_historyIndex, which must be valid, and needs m_webView to exist. The
// callers set the index first, so the buttons already show the new position while the page loads.
void RQMessageModalWebViewController::loadHistoryEntry()
{
    updateButtons();
    platform::HttpRequest request;
    request.url = m_history[m_historyIndex];
    // The flag is up only during loadRequest, so it covers a webViewShouldStartLoad call made
    // inside it. One that arrives after the return is treated as a new navigation and recorded.
    m_loadingFromHistory = true;
    m_webView->loadRequest(std::move(request));
    m_loadingFromHistory = false;
}

bool RQMessageModalWebViewController::webViewShouldStartLoad(
    platform::WebView&, const platform::HttpRequest& request, platform::WebNavigationType type)
{
    // Neither a load from the history nor a reload changes the position, so both pass without
    // touching m_history.
    if (m_loadingFromHistory || type == platform::WebNavigationType::Reload)
        return true;
    // Pages of the web load here and become the next entry of the history; a mail link opens
    // the desktop's mail handler; nothing else leaves the screen.
    if (isWebAddress(request.url)) {
        // Drops the entries ahead of the current one before adding. With A, B, C and the index at
        // B, opening D leaves A, B, D and the index at 2. The entry is added when the load starts,
        // so a page that then fails stays in the history.
        m_history.resize(m_historyIndex + 1);
        m_history.push_back(request.url);
        ++m_historyIndex;
        updateButtons();
        return true;
    }
    // Requires a clicked link, so a navigation of another type does not open an outside program.
    // The web view itself refuses the load in either case.
    if (type == platform::WebNavigationType::LinkClicked && platform::WebView::isExternallyOpenable(request.url))
        platform::WebView::openExternally(request.url);
    return false;
}

void RQMessageModalWebViewController::webViewDidFinishLoad(platform::WebView& web)
{
    web.setBackgroundColor(platform::Color::patternImage(platform::Image::named("bg_profile")));
    updateButtons();
    // Without a request the page is logged with an empty address.
    RQSharedAnalyticsRider()->logModalBrowserPageDidChangeWithURL(web.request() ? web.request()->url : std::string());
}

void RQMessageModalWebViewController::webViewDidFailLoad(platform::WebView&, const platform::Error&)
{
    // The web view shows what it has; the buttons keep their states.
}

// Keeps the share button out of the picture that is blurred behind the callout, where the close
// button takes its place. The callback below must follow to show it again.
void RQMessageModalWebViewController::swipableCalloutViewWillTakeScreenshotForBlur(RQSwipableCalloutView&)
{
    m_shareButton->setHidden(true);
}

void RQMessageModalWebViewController::swipableCalloutViewControllerDidTakeScreenshotForBlur(RQSwipableCalloutView&)
{
    m_shareButton->setHidden(false);
}

// Has to run after every change to m_history or m_historyIndex, as the buttons do not watch them.
// The null checks allow a call before viewDidLoad has made the buttons.
void RQMessageModalWebViewController::updateButtons()
{
    if (m_backButton)
        m_backButton->setEnabled(canGoBack());
    if (m_forwardButton)
        m_forwardButton->setEnabled(canGoForward());
}

} // namespace rider
