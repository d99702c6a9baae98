#pragma once

// The older help screen: three pages side by side that the rider pages through (request a ride,
// ride, rate the trip), each with a grey picture of the application's own screen for that step,
// its title and its description. Above them a lens shows the same screens in colour through a
// circular window, its strip of pictures sliding along as the rider pages; three dots say which
// page shows, and the bar at the foot opens the support web site in the desktop's browser. The
// request page is there from the start; the other two are drawn once the screen has slid in.
// Main thread only.
//
//   navigation->pushViewController(rider::RQOldSupportViewController::create(), platform::Animated::Yes);

#include "rider/UI/RQPageControlView.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ScrollView.h"

#include <memory>

namespace platform {
class Control;
class ImageView;
class Layer;
} // namespace platform

namespace rider {

class RQScreenshotView;
class RQSupportLinkButton;
class RQSupportPageView;

class RQOldSupportViewController final : public RQViewController,
                                         public RQTitleBarDelegate,
                                         public RQPageControlViewDelegate,
                                         public platform::ScrollViewDelegate {
public:
    // The service's help pages, where the link at the foot leads.
    static constexpr const char* kSupportWebSiteURL = "https://support.tavo.com";
    // The ride picture's sample licence plate.
    static constexpr const char* kSampleLicensePlate = "7TAV042";
    static constexpr int kNumberOfPages = 3;
    static constexpr double kLensAreaHeight = 301;
    static constexpr double kStripWidth = 1173;
    static constexpr double kCircularWindowSide = 197;
    static constexpr double kLensGridWidth = 391;

    static std::shared_ptr<RQOldSupportViewController> create();
    RQOldSupportViewController();
    ~RQOldSupportViewController() override;

    // How far the lens's strip moves left, in points, for the scroll offset `offset` of pages
    // `pageWidth` wide in content `contentWidth` wide: the page's centre is brought under the
    // lens's centre, in whole device pixels of `scale`.
    static double zoomedContentShift(double scale, double offset, double pageWidth, double contentWidth,
        double stripWidth, double lensAreaWidth);

    // Parts, as built.
    const std::shared_ptr<platform::ScrollView>& backgroundScrollView() const { return m_backgroundScrollView; }
    const std::shared_ptr<platform::View>& zoomedContainerView() const { return m_zoomedContainerView; }
    const std::shared_ptr<platform::View>& zoomedContentView() const { return m_zoomedContentView; }
    const std::shared_ptr<RQSupportPageView>& requestPageView() const { return m_requestPageView; }
    const std::shared_ptr<RQSupportPageView>& ridePageView() const { return m_ridePageView; }
    const std::shared_ptr<RQSupportPageView>& ratePageView() const { return m_ratePageView; }
    const std::shared_ptr<RQPageControlView>& pageControlView() const { return m_pageControlView; }
    const std::shared_ptr<RQSupportLinkButton>& supportLinkButton() const { return m_supportLinkButton; }
    // The colour pictures in the lens's strip, in page order (those drawn so far).
    const std::vector<std::shared_ptr<platform::ImageView>>& zoomedImageViews() const { return m_zoomedImageViews; }

    void updateStrings();

    // RQViewController
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidSlideIn(bool animated) override;
    // RQTitleBarDelegate
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // RQPageControlViewDelegate
    void pageControlViewDidSelectPage(RQPageControlView&, std::size_t page) override;
    // platform::ScrollViewDelegate
    void scrollViewDidScroll(platform::ScrollView&) override;

private:
    void observeApplication();
    void appDidEnterBackground(const platform::Notification&);
    void appWillEnterForeground(const platform::Notification&);
    void _supportLinkButtonPressed(platform::Control&);
    void _updateZoomedContentPosition();
    // Draws the page's screenshot, puts its colour picture in the strip and makes its page view.
    std::shared_ptr<RQSupportPageView> addPage(int index);

    std::shared_ptr<platform::ScrollView> m_backgroundScrollView;
    std::shared_ptr<platform::View> m_zoomedContainerView;
    std::shared_ptr<platform::View> m_zoomedContentView;
    std::shared_ptr<RQSupportPageView> m_requestPageView;
    std::shared_ptr<RQSupportPageView> m_ridePageView;
    std::shared_ptr<RQSupportPageView> m_ratePageView;
    std::shared_ptr<RQPageControlView> m_pageControlView;
    std::shared_ptr<RQSupportLinkButton> m_supportLinkButton;
    std::shared_ptr<platform::ImageView> m_lensImageView;
    std::vector<std::shared_ptr<platform::ImageView>> m_zoomedImageViews;
    std::shared_ptr<platform::Layer> m_lineLayer;
    std::shared_ptr<platform::Layer> m_hairlineLayer;

    platform::ObserverToken m_backgroundObserver;
    platform::ObserverToken m_foregroundObserver;
};

} // namespace rider
