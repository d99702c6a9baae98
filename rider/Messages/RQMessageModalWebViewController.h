#pragma once

// The in-app browser of the messages: a modal screen with back, forward, share and close on its
// title bar over a web view that loads one address. Its history (back and forward) is its own;
// a touched link of the web loads in place, a mail link opens the desktop's mail handler, and
// nothing else leaves the screen. The share button slides in a callout that sends the current
// address by message, e-mail (the page's title its subject), Facebook or Twitter.
//
//   auto browser = RQMessageModalWebViewController::create();
//   browser->setDestinationURL("https://tavo.com/offer");
//   browser->setModalDelegate(opener);           // dismisses it on close
//   screen->presentViewController(browser, platform::Animated::Yes);
//
// Main thread only.

#include "platform/web/WebView.h"
#include "rider/UI/RQModalViewController.h"
#include "rider/UI/RQSwipableCalloutView.h"

#include <memory>
#include <string>
#include <vector>

namespace rider {

class RQButton;

class RQMessageModalWebViewController : public RQModalViewController,
                                         public platform::WebViewDelegate,
                                         public RQSwipableCalloutViewDelegate {
public:
    static std::shared_ptr<RQMessageModalWebViewController> create();
    RQMessageModalWebViewController();
    ~RQMessageModalWebViewController() override;

    const std::string& destinationURL() const { return m_destinationURL; }
    void setDestinationURL(std::string url) { m_destinationURL = std::move(url); }

    // The address shown, and the page's title ("" without one).
    std::string currentURL() const;
    std::string pageTitle() const;
    bool canGoBack() const { return m_historyIndex > 0; }
    bool canGoForward() const { return m_historyIndex + 1 < m_history.size(); }
    void goBack();
    void goForward();

    const std::shared_ptr<platform::WebView>& webView() const { return m_webView; }
    const std::shared_ptr<RQButton>& backButton() const { return m_backButton; }
    const std::shared_ptr<RQButton>& forwardButton() const { return m_forwardButton; }
    const std::shared_ptr<RQButton>& shareButton() const { return m_shareButton; }
    const std::shared_ptr<RQSwipableCalloutView>& shareView() const { return m_shareView; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override { closeModalViewController(); }

    // WebViewDelegate
    bool webViewShouldStartLoad(platform::WebView&, const platform::HttpRequest&, platform::WebNavigationType) override;
    void webViewDidFinishLoad(platform::WebView&) override;
    void webViewDidFailLoad(platform::WebView&, const platform::Error&) override;
    // RQSwipableCalloutViewDelegate
    void swipableCalloutViewWillTakeScreenshotForBlur(RQSwipableCalloutView&) override;
    void swipableCalloutViewControllerDidTakeScreenshotForBlur(RQSwipableCalloutView&) override;

private:
    void buildShareView();
    void loadHistoryEntry();
    void updateButtons();
    void share(int row);

    std::string m_destinationURL;
    std::shared_ptr<platform::WebView> m_webView;
    std::shared_ptr<RQButton> m_backButton;
    std::shared_ptr<RQButton> m_forwardButton;
    std::shared_ptr<RQButton> m_shareButton;
    std::shared_ptr<RQSwipableCalloutView> m_shareView;
    std::vector<std::string> m_history;
    std::size_t m_historyIndex { 0 };
    // A load from the history itself (back, forward, the first): it moves no entry.
    bool m_loadingFromHistory { false };
};

} // namespace rider
