/*
 * Fills the callback slots of three shared objects, so that the analytics can ask for the position
 * and the screen reader while the networking code and the screens can record events. The callbacks
 * look up the shared rider analytics and the user location when they run, not at installation.
 * Calling the function again assigns the same slots anew.
 */
#include "rider/Analytics/RQInstallAnalytics.h"

#include "platform/location/Location.h"
#include "platform/ui/Accessibility.h"
#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Networking/RQAnalyticsSeam.h"
#include "rider/UI/RQAnalyticsRiderSeam.h"

namespace rider {

void RQInstallAnalytics()
{
    auto& hooks = RQAnalytics::hooks();
    hooks.userLocation = [] { return RQUserLocation::sharedInstance()->location(); };
    hooks.isScreenReaderRunning = [] { return platform::Accessibility::isScreenReaderRunning(); };

    auto& networking = RQAnalyticsSeam::shared();
    networking.logSignOutWithReason = [](RQSignOutReason reason) { RQSharedAnalyticsRider()->logSignOutWithReason(reason); };
    networking.logNearestCabRequestWithReason
        = [](const std::string& reason) { RQSharedAnalyticsRider()->logNearestCabRequestWithReason(reason); };
    networking.trackPushPermissionAccepted = [] { RQSharedAnalyticsRider()->trackPushPermissionAccepted(); };
    networking.trackPushPermissionRejected = [] { RQSharedAnalyticsRider()->trackPushPermissionRejected(); };

    auto& ui = RQAnalyticsRiderSeam::shared();
    // The text is wrapped as a JSON string, the form in which the analytics call is given the
    // dismiss method.
    ui.logMessageDrawerDismissWithDismissMethod = [](const std::string& dismissMethod) {
        RQSharedAnalyticsRider()->logMessageDrawerDismissWithDismissMethod(platform::Json(dismissMethod));
    };
    ui.registerEvent = [](RQAnalyticsEventType type, const std::string& name) {
        // Both steps may yield nothing, the components for the type and name or the event made
        // from them; then no event is registered.
        auto components = RQAnalyticsEventComponents::componentsWithType(type, name);
        if (auto event = components ? components->analyticsDataEvent() : nullptr)
            RQSharedAnalyticsRider()->registerEvent(event);
    };
}

} // namespace rider
