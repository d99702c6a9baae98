/*
 * Joins two roles in one class: the modal screen that owns the fare estimate view, and the
 * delegate that view reports to, so an action passes from the view through this class to the outer
 * delegate. The stored inputs differ in when they are read: the payment info and the surge-button
 * flag once, while the view loads, but the product id, the fare id and the places at each
 * appearance. The setters only store their value and do not refresh a quote already on display.
 */
#pragma once

// The fare quote screen: a modal screen holding one fare estimate view for a product, a fare id,
// a pickup and a dropoff. Every appearance asks for the estimate again. The view's two actions go
// on to the screen's own delegate. Main thread only.
//
//   auto quote = rider::RQFareQuoteViewController::create(paymentInfo, 8, std::nullopt, false, pickup, dropoff, flow);
//   flow->addChildViewController(quote);

#include "rider/Request/RQFareEstimateView.h"
#include "rider/UI/RQModalViewController.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace rider {

class RQLocation;
class RQPaymentInfo;

class RQFareQuoteViewController : public RQModalViewController, public RQFareEstimateViewDelegate {
public:
    static std::shared_ptr<RQFareQuoteViewController> create(std::shared_ptr<RQPaymentInfo> paymentInfo,
        std::optional<std::int64_t> vehicleViewId, std::optional<std::int64_t> fareId, bool showAcceptSurgeButton,
        std::shared_ptr<RQLocation> pickupLocation, std::shared_ptr<RQLocation> dropoffLocation,
        std::weak_ptr<RQFareEstimateViewDelegate> fareEstimateViewDelegate);
    // Leaves the inputs unset; create() fills them. The instance must be owned by a shared_ptr,
    // since loading the view calls shared_from_this.
    RQFareQuoteViewController();
    ~RQFareQuoteViewController() override;

    bool showAcceptSurgeButton() const { return m_showAcceptSurgeButton; }
    // Has an effect only before the view loads, because the estimate view receives the flag when
    // it is created.
    void setShowAcceptSurgeButton(bool s) { m_showAcceptSurgeButton = s; }
    const std::shared_ptr<RQLocation>& dropoffLocation() const { return m_dropoffLocation; }
    void setDropoffLocation(std::shared_ptr<RQLocation> l) { m_dropoffLocation = std::move(l); }
    // Null when no delegate was set or when it has since been destroyed.
    std::shared_ptr<RQFareEstimateViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQFareEstimateViewDelegate> d) { m_delegate = std::move(d); }
    // Null until viewDidLoad has run, unless one was set from outside.
    const std::shared_ptr<RQFareEstimateView>& fareEstimateView() const { return m_fareEstimateView; }
    void setFareEstimateView(std::shared_ptr<RQFareEstimateView> v) { m_fareEstimateView = std::move(v); }
    const std::shared_ptr<RQPaymentInfo>& paymentInfo() const { return m_paymentInfo; }
    void setPaymentInfo(std::shared_ptr<RQPaymentInfo> p) { m_paymentInfo = std::move(p); }
    const std::optional<std::int64_t>& vehicleViewId() const { return m_vehicleViewId; }
    void setVehicleViewId(std::optional<std::int64_t> id) { m_vehicleViewId = id; }
    const std::optional<std::int64_t>& fareId() const { return m_fareId; }
    void setFareId(std::optional<std::int64_t> id) { m_fareId = id; }
    const std::shared_ptr<RQLocation>& pickupLocation() const { return m_pickupLocation; }
    void setPickupLocation(std::shared_ptr<RQLocation> l) { m_pickupLocation = std::move(l); }

    void dismissFareQuote();

    std::optional<std::string> analyticsImpressionEventName() const override { return "fare_quote"; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // RQTitleBarDelegate
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // RQFareEstimateViewDelegate
    void enterNewDestination(RQFareEstimateView&) override;
    void acceptSurgeFare(RQFareEstimateView&) override;

private:
    bool m_showAcceptSurgeButton { false };
    std::shared_ptr<RQLocation> m_dropoffLocation;
    // Weak, so that a parent that owns this screen and is also its delegate forms no ownership
    // cycle.
    std::weak_ptr<RQFareEstimateViewDelegate> m_delegate;
    std::shared_ptr<RQFareEstimateView> m_fareEstimateView;
    std::shared_ptr<RQPaymentInfo> m_paymentInfo;
    // When absent, it goes to the estimate view as product 0, whereas an absent fare id is passed
    // on as absent.
    std::optional<std::int64_t> m_vehicleViewId;
    std::optional<std::int64_t> m_fareId;
    std::shared_ptr<RQLocation> m_pickupLocation;
};

} // namespace rider
