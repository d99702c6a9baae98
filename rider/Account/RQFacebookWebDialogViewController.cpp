/*
 * Shows the social log-in dialog in a web view inside the app and watches its links for the
 * answer. install() registers presentWithURL() as the dialog opener of RQFacebookZero, and that
 * function puts a new controller over the topmost screen. Every link the page wants to open then
 * passes webViewShouldStartLoad(), which hands answer links to RQFacebookZero, lets web pages load
 * and refuses the rest. Cancel and answer share m_finished, so whichever comes first settles the
 * dialog and the other does nothing.
 */
#include "rider/Account/RQFacebookWebDialogViewController.h"

#include "rider/Account/RQFacebookZero.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/net/HttpRequestOperation.h"
#include "platform/web/WebResourceLoader.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cctype>

namespace rider {

namespace {

std::string schemeOf(const std::string& url)
{
    const auto colon = url.find(':');
    if (colon == std::string::npos)
        return {};
    std::string scheme = url.substr(0, std::min<std::size_t>(colon, 32));
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char may hold.
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

// The dialog's pages straight from the network: they hold a fresh token in their links, which
// must neither be served again from a cache nor be kept on disk there.
class UncachedDialogLoader final : public platform::WebResourceLoader {
public:
    UncachedDialogLoader()
        : m_queue(platform::OperationQueue::create("social dialog pages"))
    {
    }
    void load(const platform::HttpRequest& request, Completion completion) override
    {
        const std::string scheme = schemeOf(request.url);
        if (scheme != "http" && scheme != "https") {
            platform::HttpResponse refused;
            refused.url = request.url;
            refused.error = platform::urlError(platform::kURLErrorUnsupportedURL);
            // A refusal completes before load() returns, while an accepted request completes
            // through its operation, so the caller must cope with both.
            completion(refused);
            return;
        }
        // The request arrives const, so the size limit is set on a copy.
        platform::HttpRequest bounded = request;
        bounded.maxBodyBytes = kMaxResourceBytes;
        auto operation = platform::HttpRequestOperation::create(std::move(bounded));
        operation->setCompletion(std::move(completion));
        m_queue->addOperation(operation);
    }

private:
    std::shared_ptr<platform::OperationQueue> m_queue;
};

} // namespace

void RQFacebookWebDialogViewController::install()
{
    RQFacebookZero::sharedInstance()->setDialogOpener(&RQFacebookWebDialogViewController::presentWithURL);
}

bool RQFacebookWebDialogViewController::presentWithURL(const std::string& url)
{
    auto window = platform::Window::keyWindow();
    auto top = window ? window->rootViewController() : nullptr;
    // With no key window or root controller there is nothing to present on, and false tells the
    // opener's caller that no dialog was shown.
    if (!top)
        return false;
    // Walks to the end of the chain of presented screens, so the dialog also appears above a modal
    // screen that is already up.
    while (auto presented = top->presentedViewController())
        top = presented;
    top->presentViewController(std::make_shared<RQFacebookWebDialogViewController>(url), platform::Animated::Yes);
    return true;
}

RQFacebookWebDialogViewController::RQFacebookWebDialogViewController(std::string url)
    : m_url(std::move(url))
{
}

RQFacebookWebDialogViewController::~RQFacebookWebDialogViewController() = default;

void RQFacebookWebDialogViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    auto& view = *this->view();
    view.setBackgroundColor(platform::Color::white());
    auto bar = titleBar();
    bar->setBackgroundSchema(RQTitleBar::kBackgroundSchemaWhite);
    bar->setDelegate(weakAs<RQFacebookWebDialogViewController>());
    bar->setTitle(localizedCapitals("connect_with_facebook"), false);
    bar->setLeftButtonVisible(true);
    if (auto left = bar->leftButton()) {
        left->setTitle(localizedCapitals("cancel"), platform::ControlState::Normal);
        left->setAccessibilityIdentifier("facebookDialog.cancel");
    }

    // The page fills the space under the bar. The floor of 0 keeps the height from going negative
    // when the view is shorter than the bar.
    m_webView = platform::WebView::create({ 0, RQTitleBar::height(), view.bounds().width(),
        std::max(0.0, view.bounds().height() - RQTitleBar::height()) });
    m_webView->setAccessibilityIdentifier("facebookDialog.page");
    m_webView->setDelegate(weakAs<RQFacebookWebDialogViewController>());
    // Delegate and loader are in place before loadRequest() below, so even the first page is
    // subject to the link check and bypasses the cache.
    m_webView->setResourceLoader(std::make_shared<UncachedDialogLoader>());
    view.addSubview(m_webView);
    view.bringSubviewToFront(*bar);

    platform::HttpRequest request;
    request.url = m_url;
    m_webView->loadRequest(std::move(request));
}

void RQFacebookWebDialogViewController::viewWillLayoutSubviews()
{
    RQViewController::viewWillLayoutSubviews();
    // The web view exists only once viewDidLoad() has made it, and a layout pass before that has
    // nothing to place.
    if (m_webView) {
        const auto& bounds = view()->bounds();
        m_webView->setFrame({ 0, RQTitleBar::height(), bounds.width(), std::max(0.0, bounds.height() - RQTitleBar::height()) });
    }
}

void RQFacebookWebDialogViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    // Once an answer was taken or cancel was tapped, another tap must not cancel a session that is
    // already settled.
    if (m_finished)
        return;
    // Set before the session is cancelled, so any link that arrives from here on finds the dialog
    // finished.
    m_finished = true;
    RQFacebookZero::sharedInstance()->cancelPendingSession();
    close();
}

bool RQFacebookWebDialogViewController::webViewShouldStartLoad(
    platform::WebView&, const platform::HttpRequest& request, platform::WebNavigationType)
{
    auto facebook = RQFacebookZero::sharedInstance();
    if (request.url.starts_with(facebook->ownBaseURLString())) {
        // The dialog's answer: the callback takes it, and the dialog has done its part.
        if (!m_finished && facebook->handleOpenURL(request.url, std::nullopt)) {
            m_finished = true;
            close();
        }
        // An answer link is never loaded as a page, even when handleOpenURL() turns it down; in
        // that case the dialog stays open.
        return false;
    }
    const std::string scheme = schemeOf(request.url);
    // After the dialog is finished no new page may start while it is being dismissed.
    if (scheme == "http" || scheme == "https")
        return !m_finished;
    // A script, a file or another application's link has no place in a log-in dialog. Its text
    // is not logged: a redirect may carry the token.
    platform::log("RQFacebookWebDialogViewController: refused a link of scheme \"" + scheme + "\"");
    return false;
}

void RQFacebookWebDialogViewController::close()
{
    // Dismissing may drop the presenter's reference, so this one keeps the controller alive until
    // close() returns.
    auto protector = shared_from_this();
    if (auto presenter = presentingViewController())
        presenter->dismissViewControllerAnimated(platform::Animated::Yes);
}

} // namespace rider
