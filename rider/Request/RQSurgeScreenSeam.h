#pragma once

// What the surge screens ask of the application above them: the main window's loading panel (the
// sobriety test waits while it shows, and flashes its refusal on it), the fare estimate, and the
// walkthrough that explains how to turn notifications back on, which later work brings. The composition fills it;
// an empty seam is logged, the window counts as showing nothing and no walkthrough is shown.
//
//   auto& seam = RQSurgeScreenSeam::shared();
//   if (!seam.mainWindowShowsLoading())
//       ...

#include "platform/foundation/Clock.h"
#include "platform/foundation/Seam.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Label;
class View;
} // namespace platform

namespace rider {

class RQLocation;
class RQSurgeFareEstimate;

// What the fare estimate tells the surge screen.
class RQSurgeFareEstimateDelegate {
public:
    virtual ~RQSurgeFareEstimateDelegate() = default;
    virtual void enterNewDestination(RQSurgeFareEstimate&) = 0;
    virtual void acceptSurgeFare(RQSurgeFareEstimate&) = 0;
};

// The fare estimate at the surge price between the pickup and a chosen destination, with its
// accept button.
class RQSurgeFareEstimate {
public:
    virtual ~RQSurgeFareEstimate() = default;
    virtual std::shared_ptr<platform::View> view() = 0;
    virtual void setDelegate(std::weak_ptr<RQSurgeFareEstimateDelegate>) = 0;
    // Shows the product and asks for its estimate.
    virtual void setVehicleView(std::int64_t vehicleViewId, std::optional<std::int64_t> fareId,
        const std::shared_ptr<RQLocation>& pickup, const std::shared_ptr<RQLocation>& dropoff)
        = 0;
    virtual void cancelFareEstimateRequest() = 0;
    virtual std::shared_ptr<platform::Label> fareLabel() = 0;
};

struct RQSurgeScreenSeam : platform::SeamHolder<RQSurgeScreenSeam> {
    // Whether the main window shows its loading panel, a flashed message included.
    platform::Seam<bool()> mainWindowShowsLoading { "RQSurgeScreenSeam.mainWindowShowsLoading" };
    // A message on the main window's loading panel (its style), gone after `duration` (none: the
    // window's usual time).
    platform::Seam<void(const std::string& text, int style, float offsetY, std::optional<platform::Duration> duration,
        bool tapToDismiss)>
        flashMessage { "RQSurgeScreenSeam.flashMessage" };
    // The fare estimate view, with its accept button.
    platform::Seam<std::shared_ptr<RQSurgeFareEstimate>(const platform::Rect&)> makeFareEstimateView {
        "RQSurgeScreenSeam.makeFareEstimateView"
    };
    // The walkthrough to turn alert notifications back on in the system settings.
    platform::Seam<std::shared_ptr<platform::View>(const platform::Rect&)> makePushNotificationAlertReenableView {
        "RQSurgeScreenSeam.makePushNotificationAlertReenableView"
    };
};

} // namespace rider
