#pragma once

// The step that asks for the ride's destination before the rider shares the ride by text message,
// when the trip has none: a modal screen around the drop-off search, with cancel on the left of
// its title bar and skip on the right. It tells its delegate the place chosen (and then its modal
// delegate the cancel, which closes it) or the skip; it never dismisses itself. Main thread only.
//
//   auto flow = RQShareYourRideDestinationFlowViewController::create(search, token, pickup, vehicleViewId);
//   flow->setDelegate(weak_from_this());
//   flow->setModalDelegate(weak_from_this());
//   presentViewController(flow, platform::Animated::Yes);

#include "rider/Map/RQLocationSearchViewController.h"
#include "rider/UI/RQModalViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQLocation;
class RQLocationSearch;

// Both optional: a delegate that does not override skip leaves the flow on screen.
class RQShareYourRideDestinationFlowViewControllerDelegate {
public:
    virtual ~RQShareYourRideDestinationFlowViewControllerDelegate() = default;
    virtual void shareYourRideDestinationFlowViewControllerDidSelectLocation(
        platform::ViewController& /*flow*/, const std::shared_ptr<RQLocation>& /*location*/)
    {
    }
    virtual void didSkipShareYourRideDestinationViewController(platform::ViewController& /*flow*/) { }
};

class RQShareYourRideDestinationFlowViewController final : public RQModalViewController,
                                                           public RQLocationSearchViewControllerDelegate {
public:
    // The search's open reason reported with its selection: sharing the ride.
    static constexpr long kOpenReasonShareYourRide = 1;

    // The pickup location and the product are taken and not used.
    static std::shared_ptr<RQShareYourRideDestinationFlowViewController> create(std::shared_ptr<RQLocationSearch> locationSearch,
        std::optional<std::string> token, std::shared_ptr<RQLocation> pickupLocation, std::int64_t vehicleViewId);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQShareYourRideDestinationFlowViewController(Passkey, std::shared_ptr<RQLocationSearch>, std::optional<std::string> token);
    ~RQShareYourRideDestinationFlowViewController() override;

    std::shared_ptr<RQShareYourRideDestinationFlowViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQShareYourRideDestinationFlowViewControllerDelegate> d) { m_delegate = std::move(d); }
    const std::shared_ptr<RQLocationSearchViewController>& destinationViewController() const { return m_destinationViewController; }

    // RQAnalyticsizing
    std::optional<std::string> analyticsImpressionEventName() const override { return "share_eta_pick_destination"; }
    // RQModalViewController
    void viewDidLoad() override;
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // RQLocationSearchViewControllerDelegate
    void locationSearchViewControllerDidSelectLocation(RQLocationSearchViewController&, const std::shared_ptr<RQLocation>&,
        const std::optional<std::string>& resultType) override;

private:
    void didSelectLocation(const std::shared_ptr<RQLocation>&);

    std::weak_ptr<RQShareYourRideDestinationFlowViewControllerDelegate> m_delegate;
    std::shared_ptr<RQLocationSearchViewController> m_destinationViewController;
};

} // namespace rider
