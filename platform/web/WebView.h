#pragma once

// A view that shows a web page of the service: HTML and CSS laid out and drawn by our renderer,
// so a page is part of the view tree, the snapshots and the headless host like any other view.
// Main thread only.
//
//   auto page = platform::WebView::create(frame);
//   page->setDelegate(self);                            // a WebViewDelegate, held weakly
//   page->setOpaque(false);                             // the screen behind shows through
//   page->loadHTMLString(html, std::nullopt);
//   ...
//   bool SurgeScreen::webViewShouldStartLoad(WebView& view, const HttpRequest& request, WebNavigationType type)
//   {
//       if (type == WebNavigationType::LinkClicked) {
//           view.openExternally(request.url);          // http, https and mailto only
//           return false;
//       }
//       return true;
//   }
//
// No scripts run: script elements are kept out of the page, and evaluate() answers only the two
// values read from the laid-out document ("document.title" and "document.body.offsetHeight").
//
// Pages are parsed, styled and laid out on a worker and taken over through the run loop, so the
// main thread only draws them (the part on screen) and no page holds the screen while it loads;
// the page shown stays until the next one is laid out, and a width change lays the page out
// again the same way.
//
// Every navigation (the first load included) is put to the delegate first, with its type; a
// refused one changes nothing. Pages, style sheets and pictures are fetched through the view's
// resource loader (the shared URL cache first, then HTTP), so a page's bytes never reach the
// layout engine by any other road. A page taller than the view scrolls.

#include "platform/foundation/Error.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ScrollView;
class WebResourceLoader;
class WebView;
struct WebBuiltPage;
struct WebPageBuildOrder;

enum class WebNavigationType {
    LinkClicked, // the rider touched a link
    FormSubmitted, // the rider submitted a form
    Reload, // reload()
    Other, // a load the program asked for (loadHTMLString, loadRequest)
};

// Every method is optional.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // Before each navigation; false refuses it, and nothing is loaded or changed.
    virtual bool webViewShouldStartLoad(WebView&, const HttpRequest&, WebNavigationType) { return true; }
    virtual void webViewDidStartLoad(WebView&) { }
    // The page and its style sheets and pictures have arrived (or failed to) and it is laid out.
    virtual void webViewDidFinishLoad(WebView&) { }
    // The page itself could not be loaded: its request failed, or answered with no page, or the
    // page (with its style sheets) is past one of the web view's limits on its length, nesting,
    // elements and styles (kURLErrorDataLengthExceedsMaximum), which bound the work of laying
    // any page out.
    virtual void webViewDidFailLoad(WebView&, const Error&) { }
};

class WebView : public View {
public:
    static std::shared_ptr<WebView> create(const Rect& frame = {});
    // Use create(): the view's parts are added once it is held.
    explicit WebView(const Rect& frame);
    ~WebView() override;

    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<WebViewDelegate> delegate() const { return m_delegate.lock(); }

    // Where pages, style sheets and pictures come from: the shared loader (WebResourceLoader::
    // shared(), the URL cache then HTTP unless the application installed another) unless set.
    // Never null.
    std::shared_ptr<WebResourceLoader> resourceLoader() const { return m_loader; }
    void setResourceLoader(std::shared_ptr<WebResourceLoader>);

    // Shows `html`; relative references resolve against `baseURL`, and without one only absolute
    // references load.
    void loadHTMLString(std::string html, std::optional<std::string> baseURL);
    // Loads the page that `request` answers: a GET, or a POST with its body (a form, say).
    void loadRequest(HttpRequest);
    // Loads the current page again (its request, or its HTML), asking the delegate with Reload.
    void reload();
    // Stops what is loading; the page shown so far stays.
    void stopLoading();
    bool isLoading() const;

    // The request of the page shown or loading (its URL is the base URL, or "about:blank" for
    // HTML without one); none before the first load.
    const std::optional<HttpRequest>& request() const { return m_request; }
    // The text of the page's title element; empty when it has none.
    std::string title() const;
    // The laid-out height of the page's body, margins left out, in points; 0 with no page.
    double contentHeight() const;
    // Answers "document.title" and "document.body.offsetHeight" (as text) from the laid-out page.
    // No scripts run here: any other expression answers none, and is logged.
    std::optional<std::string> evaluate(std::string_view expression);

    // When opaque (the default) the view paints white behind the page; when not, only the page's
    // own backgrounds are drawn over whatever lies behind the view.
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool);

    // Opens `url` outside the application through the application's URL opener, but only for
    // http, https and mailto; any other scheme is refused and logged. True when it was handed
    // over. Delegates call it for the links they choose not to load in place.
    static bool openExternally(const std::string& url);
    static bool isExternallyOpenable(std::string_view url);

    // The scroll view that holds the drawn page.
    std::shared_ptr<ScrollView> scrollView() const;

    // Touches the page at `point` (in this view's space) as a finger would, for the hosts and
    // tests: a link there navigates, a submit button there submits its form.
    void clickAt(Point point);

    // View
    void layoutSubviews() override;

    struct Page;

private:
    friend struct Page;
    void addPageViews();
    void showString(std::string html, std::string baseURL, HttpRequest request);
    void navigate(HttpRequest, WebNavigationType);
    void fail(const Error&);
    // Fails the load of a page past one of the web view's limits (WebPageLimits).
    void refuse(const std::string& limit);
    void showPage(std::string html, std::string baseURL);
    // Builds and lays out a page on a worker, handing it back through the run loop; a newer
    // build, or a new load, drops the page of an older one.
    enum class BuildPurpose { Load, Relayout };
    // Builds the page again with the style sheets and pictures fetched so far.
    void buildDocument(BuildPurpose);
    void startBuild(WebPageBuildOrder, BuildPurpose);
    void dropBuild();
    // A built page: fetches what it still misses (then builds again), or shows it and finishes.
    void receive(WebBuiltPage&, BuildPurpose);
    void showBuilt(WebBuiltPage);
    void fetch(const std::vector<std::string>& urls, bool styleSheets);
    void finishSoon();

    std::weak_ptr<WebViewDelegate> m_delegate;
    std::shared_ptr<WebResourceLoader> m_loader;
    std::optional<HttpRequest> m_request;
    bool m_opaque { true };
    std::unique_ptr<Page> m_page;
};

} // namespace platform
