#pragma once

// The shared base of the two surge screens (native and web page), shown before confirmation when
// the chosen product surges. The rider accepts the higher fare, which hands the fare id to the
// surge delegate, or leaves. On top of the location search it inherits, the screen slides between
// full-size panels: the subclass's surge content (the root), the destination search, the fare
// estimate at the surge price, the sobriety test and the walkthrough that explains how to turn
// notifications back on. It runs the rate's expiry timer (a surge without an expiry holds until
// the rider leaves), records the surge analytics and offers to tell the rider when the surge
// drops. It never dismisses itself: leaving goes through the modal delegate, accepting through
// the surge delegate. Main thread only.
//
//   auto surge = RQSurgeNativeViewController::create(8, 777, pickup);
//   surge->setSurgeDelegate(self);
//   surge->setModalDelegate(self);
//   presentViewController(surge, platform::Animated::Yes);

#include "rider/Location/RQSearchViewController.h"
#include "rider/Request/RQFareEstimateView.h"
#include "rider/Request/RQSurgePricingView.h"
#include "rider/Request/RQSurgeScreenSeam.h"
#include "rider/Request/RQSurgeSobrietyTestView.h"

#include "platform/foundation/RunLoop.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace rider {

class RQSurgeRider;
class RQSurgeViewController;
class RQVehicleViewRider;

class RQSurgeViewControllerDelegate {
public:
    virtual ~RQSurgeViewControllerDelegate() = default;
    // The rider accepted the higher fare of `fareId`.
    virtual void surgeViewControllerDidPressContinue(RQSurgeViewController&, std::optional<std::int64_t> fareId) = 0;
};

class RQSurgeViewController : public RQSearchViewController,
                              public RQSearchViewControllerDelegate,
                              public RQFareEstimateViewDelegate,
                              public RQSurgeSobrietyTestViewDelegate,
                              public RQSurgePricingViewDelegate {
public:
    enum class Panel { None, Root, Search, FareEstimate, SobrietyTest, Walkthrough };

    static constexpr platform::Duration kSlideInDuration = std::chrono::milliseconds(300);
    static constexpr platform::Duration kSlideDuration = std::chrono::milliseconds(200);

    RQSurgeViewController(std::optional<std::int64_t> vehicleViewId, std::optional<std::int64_t> fareId, const RQLocation& pickupLocation);
    ~RQSurgeViewController() override;

    std::weak_ptr<RQSurgeViewControllerDelegate> surgeDelegate() const { return m_surgeDelegate; }
    void setSurgeDelegate(std::weak_ptr<RQSurgeViewControllerDelegate> d) { m_surgeDelegate = std::move(d); }

    // The actions of the subclasses and of the web page's links.
    void acceptSurge();
    void showFareEstimate();
    void showSobrietyTest();
    void showPushNotificationAlertReenable();
    void showPushNotificationConfirmDialog();
    // Leaves as the close button does, without counting it as the rider's refusal (the web page's
    // own cancel link, the opt-in).
    void closeWithoutCancelEvent();

    // ViewController
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // RQTitleBarDelegate
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // Re-applies the title bar rule.
    void updateStrings();

    // RQSearchViewControllerDelegate
    void searchViewControllerDidSelectLocation(
        RQSearchViewController&, const std::shared_ptr<RQLocation>&, const std::string& resultType) override;
    // RQFareEstimateViewDelegate
    void enterNewDestination(RQFareEstimateView&) override;
    void acceptSurgeFare(RQFareEstimateView&) override;
    // RQSurgeSobrietyTestViewDelegate
    void surgeSobrietyTestViewDidPassTest(RQSurgeSobrietyTestView&) override;
    // RQSurgePricingViewDelegate, for the native offer: the surge, not the fare id given, decides
    // where Continue goes.
    void surgePricingViewDidPressContinue(RQSurgePricingView&, std::optional<std::int64_t> fareId) override;
    void surgePricingViewDidPressPushNotificationsButton(RQSurgePricingView&, std::optional<std::int64_t> fareId) override;

    Panel visiblePanel() const;
    const std::shared_ptr<platform::View>& visibleView() const { return m_visibleView; }
    const std::shared_ptr<platform::View>& rootView() const { return m_rootView; }
    const std::shared_ptr<RQFareEstimateView>& fareEstimateView() const { return m_fareEstimateView; }
    const std::shared_ptr<RQSurgeSobrietyTestView>& sobrietyTestView() const { return m_sobrietyTestView; }
    const std::shared_ptr<platform::View>& pushNotificationReenableView() const { return m_pushNotificationReenableView; }
    const std::shared_ptr<RQVehicleViewRider>& vehicleView() const { return m_vehicleView; }
    // The product's surge; an empty one when the product has none.
    std::shared_ptr<RQSurgeRider> surge() const;
    // The place chosen in the destination search whose estimate is on screen; none when no
    // estimate shows. Accepting from the estimate makes it the ride's destination.
    const std::shared_ptr<RQLocation>& estimateDestination() const { return m_estimateDestination; }
    const std::optional<std::int64_t>& fareId() const { return m_fareId; }
    const std::optional<std::int64_t>& vehicleViewId() const { return m_vehicleViewId; }
    std::int32_t rateExpirationTimeInSeconds() const { return m_rateExpirationTimeInSeconds; }
    std::int32_t dropNotificationExpirationTimeInSeconds() const { return m_dropNotificationExpirationTimeInSeconds; }
    bool isRateExpirationTimerRunning() const { return static_cast<bool>(m_rateExpirationTimer); }
    // The minutes the opt-in alert names: the drop-notification time in whole minutes.
    std::string dropNotificationMinutesText() const;

protected:
    // The native offer of the surge, answered by this screen, below the title bar.
    std::shared_ptr<RQSurgePricingView> makeSurgePricingView();
    // For the subclasses' loading: the panel made the root and the visible one, the title bar
    // left as the base's loading set it.
    void setRootPanel(std::shared_ptr<platform::View>);
    // The frame of a full-size panel below the title bar, at x.
    platform::Rect panelFrame(double x) const;
    // A screen made by a subclass's create() follows the keyboard and answers its own search.
    static void setUpCreated(const std::shared_ptr<RQSurgeViewController>&);

private:
    void showSearchView(bool animated);
    void hideSearchView(bool animated);
    void showFareEstimate(bool animated, const std::shared_ptr<RQLocation>& dropoffLocation);
    void hideFareEstimate(bool animated);
    void hidePushNotificationReenable(bool animated);
    void setVisibleView(std::shared_ptr<platform::View>);
    void updateTitleBarForVisibleView();
    void stopRateExpirationTimer();
    void rateExpirationTimerExpired();
    void sendSurgeDropNotification();
    double screenWidth() const;

    std::shared_ptr<platform::View> m_visibleView;
    std::shared_ptr<platform::View> m_rootView;
    std::shared_ptr<RQFareEstimateView> m_fareEstimateView;
    std::shared_ptr<RQSurgeSobrietyTestView> m_sobrietyTestView;
    std::shared_ptr<platform::View> m_pushNotificationReenableView;
    std::shared_ptr<RQVehicleViewRider> m_vehicleView;
    std::shared_ptr<RQLocation> m_pickupLocation;
    std::shared_ptr<RQLocation> m_estimateDestination;
    std::optional<std::int64_t> m_vehicleViewId;
    std::optional<std::int64_t> m_fareId;
    std::int32_t m_rateExpirationTimeInSeconds { 0 };
    std::shared_ptr<platform::Timer> m_rateExpirationTimer;
    std::int32_t m_dropNotificationExpirationTimeInSeconds { 0 };
    std::weak_ptr<RQSurgeViewControllerDelegate> m_surgeDelegate;
};

} // namespace rider
