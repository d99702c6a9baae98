#pragma once

// The social network's log-in dialog in our own web view: the desktop's road to an access token,
// where there is neither an account store nor the network's application. Shown over whatever is
// on the screen, it loads the dialog's web pages in place; the link back to the application
// (RQFacebookZero::ownBaseURLString(), which the dialog redirects to with the token or the
// refusal) is handed to RQFacebookZero::handleOpenURL instead of loading, and closes the dialog.
// Nothing but http and https pages loads in the dialog: a link of any other scheme is refused and
// logged without its text, which may carry a token. Cancel closes it as a refusal. Main thread
// only.
//
//   rider::RQFacebookWebDialogViewController::install(); // the shared RQFacebookZero opens dialogs here

#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include "platform/web/WebView.h"

#include <memory>
#include <string>

namespace rider {

class RQFacebookWebDialogViewController final : public RQViewController,
                                                public RQTitleBarDelegate,
                                                public platform::WebViewDelegate {
public:
    // Makes the shared RQFacebookZero open its dialog in this screen, over the key window's
    // topmost screen; with no window on the screen nothing opens.
    static void install();
    // Presents a dialog for `url` over the key window's topmost screen; false without one.
    static bool presentWithURL(const std::string& url);

    explicit RQFacebookWebDialogViewController(std::string url);
    ~RQFacebookWebDialogViewController() override;

    const std::string& url() const { return m_url; }
    // None before the view loads.
    const std::shared_ptr<platform::WebView>& webView() const { return m_webView; }

    std::optional<std::string> analyticsImpressionEventName() const override { return std::nullopt; }
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    // RQTitleBarDelegate: "cancel".
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // platform::WebViewDelegate
    bool webViewShouldStartLoad(platform::WebView&, const platform::HttpRequest&, platform::WebNavigationType) override;

private:
    void close();

    std::string m_url;
    std::shared_ptr<platform::WebView> m_webView;
    bool m_finished { false };
};

} // namespace rider
