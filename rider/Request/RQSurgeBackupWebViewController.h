#pragma once

// The surge screen that shows the service's page for the surge. The page's "native://" links are
// the screen's actions (accept, cancel, fare estimate, sobriety test); a touched web or mail link
// opens outside the application, and nothing else loads in the screen: the page is the service's
// HTML, so it gets no road of its own to other pages or schemes. Without any page to show (none
// sent and none cached, or one the web view cannot show) the screen offers the surge natively
// instead of staying blank. Main thread only.
//
//   auto surge = RQSurgeBackupWebViewController::create(8, 777, pickup);

#include "platform/web/WebView.h"
#include "rider/Request/RQSurgeViewController.h"

#include <optional>
#include <string>

namespace rider {

class RQSurgeBackupWebViewController : public RQSurgeViewController, public platform::WebViewDelegate {
public:
    static std::shared_ptr<RQSurgeBackupWebViewController> create(
        std::optional<std::int64_t> vehicleViewId, std::optional<std::int64_t> fareId, const RQLocation& pickupLocation);
    RQSurgeBackupWebViewController(
        std::optional<std::int64_t> vehicleViewId, std::optional<std::int64_t> fareId, const RQLocation& pickupLocation);
    ~RQSurgeBackupWebViewController() override;

    // What a navigation of the page does. Native links are the screen's actions and never load;
    // a touched link of another scheme opens outside (web and mail only); only the page the
    // screen loads itself (`pageLoad`, of type Other) loads in place.
    enum class LinkAction { Accept, Cancel, ShowFareEstimate, ShowSobrietyTest, Ignore, OpenOutside, LoadInPlace, Refuse };
    static LinkAction linkActionForNavigation(const std::string& url, platform::WebNavigationType, bool pageLoad);

    // The surge's page: the HTML it carries, else the cached HTML of its page id; none when
    // neither is there.
    static std::optional<std::string> pageHTMLForSurge(const RQSurgeRider&);

    void viewDidLoad() override;

    // WebViewDelegate
    bool webViewShouldStartLoad(platform::WebView&, const platform::HttpRequest&, platform::WebNavigationType) override;
    void webViewDidFailLoad(platform::WebView&, const platform::Error&) override;

    // None when the screen fell back to the native offer.
    const std::shared_ptr<platform::WebView>& webView() const { return m_webView; }
    const std::shared_ptr<RQSurgePricingView>& fallbackPricingView() const { return m_fallbackPricingView; }

private:
    // Drops the web view, if any, and shows the surge's native offer in its place.
    void offerNatively(const std::string& why);

    std::shared_ptr<platform::WebView> m_webView;
    std::shared_ptr<RQSurgePricingView> m_fallbackPricingView;
    // The page given to the web view: its one load that may show in the screen.
    bool m_pageLoadAllowed { false };
};

} // namespace rider
