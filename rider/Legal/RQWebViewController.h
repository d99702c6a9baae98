#pragma once

// The base of the screens that show one web page of the service, or an HTML text of the
// application's own, under the title bar: the window's loading panel shows while the page loads,
// and a page that fails to load (the network down, an answer with no page) shows the picture
// "bg_profile" in its place. A link the rider touches is never followed in the screen: web and
// mail links go to the desktop's opener, others are dropped; the page stays where it was. Every
// other navigation (the first load, redirects, form posts) is allowed. A PDF document, which the
// web view cannot draw, is handed to the desktop's opener, whose reader shows it with its own
// search, zoom and printing.
//
//   class RQCopyrightViewController : public RQWebViewController {
//       void viewDidLoad() override
//       {
//           RQWebViewController::viewDidLoad();
//           loadURL(legalPageURL("/legal/%@/copyright?plain=true"));
//       }
//   };
//
// The service's web site defaults to the production one; the composition points it at another
// (the sandbox) for a run. Main thread only.

#include "platform/net/HttpRequest.h"
#include "platform/web/WebView.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQWebViewController : public RQViewController, public platform::WebViewDelegate, public RQTitleBarDelegate {
public:
    static constexpr const char* kDefaultWebSiteBaseURL = "https://www.tavo.com";
    // The service's web site the pages come from: scheme, host and port, without a final "/".
    static void setWebSiteBaseURL(std::string);
    static std::string webSiteBaseURL();
    // `path` (starting with "/") on the service's web site.
    static std::string webSiteURL(const std::string& path);
    // `pathFormat` on the service's web site with "%@" replaced by the country code of the
    // device's locale ("global" for a locale that names no country), the whole URL in small
    // letters: "/legal/%@/terms?plain=true" gives ".../legal/gb/terms?plain=true" in Britain.
    static std::string legalPageURL(const std::string& pathFormat);
    // Whether `url` names a PDF document (its path ends in ".pdf").
    static bool isDocumentURL(const std::string& url);

    RQWebViewController();
    ~RQWebViewController() override;

    // Hands the request, or the HTML text, to the web view (made on first use).
    void loadRequest(platform::HttpRequest);
    // A plain GET of `url`.
    void loadURL(const std::string& url);
    void loadHTMLString(std::string html, std::optional<std::string> baseURL);
    const std::shared_ptr<platform::WebView>& webView();
    // Whether the page failed to load and the fallback picture stands in its place.
    bool showsFailurePicture() const { return m_failed; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // WebViewDelegate
    bool webViewShouldStartLoad(platform::WebView&, const platform::HttpRequest&, platform::WebNavigationType) override;
    void webViewDidStartLoad(platform::WebView&) override;
    void webViewDidFinishLoad(platform::WebView&) override;
    void webViewDidFailLoad(platform::WebView&, const platform::Error&) override;
    // RQTitleBarDelegate: the back button pops the page.
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;

protected:
    // The title bar of a page: background schema 1 when `schema1`, the back
    // button with the localized "back" in capitals, and `title`.
    void setUpTitleBar(const std::string& title, bool schema1 = true);
    // The title and the back button's text again, in the current language.
    virtual void updateStrings() { }

private:
    void layOutWebView();
    void startedLoading();
    void stoppedLoading(bool failed);

    std::shared_ptr<platform::WebView> m_webView;
    // The window's loading panel is ours to hide.
    bool m_showingLoading { false };
    bool m_failed { false };
};

} // namespace rider
