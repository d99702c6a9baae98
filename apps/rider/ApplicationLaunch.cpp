/*
 * Starts the rider application by calling its delegate's launch steps directly, and gives sign-out
 * and status text through the shared root container and rider.
 */
#include "ApplicationLaunch.h"

#include "platform/foundation/Json.h"
#include "rider/App/RQAppDelegateRider.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/Models/RQRider.h"

namespace tavo::app {

std::shared_ptr<rider::RQAppDelegateRider> launchRiderApplication(const std::optional<std::string>& link)
{
    auto delegate = rider::RQAppDelegateRider::create();
    // Without a link this stays an empty object, so the delegate still gets a valid pointer, good
    // until this function returns.
    auto options = platform::Json::object();
    if (link)
        options[rider::kRQLaunchOptionsURLKey] = *link;
    delegate->applicationDidFinishLaunchingWithOptions(&options);
    // Comes after launching because the link is opened in an application that has finished its
    // launch.
    if (link)
        delegate->applicationOpenURL(*link, std::nullopt);
    return delegate;
}

void signOutRider()
{
    rider::RQSharedRootContainerRider()->logoutWithReason(rider::RQSignOutReason::UserInitiated);
}

std::string riderStatusText()
{
    // Read once, so the name looked up and the fallback number describe the same status.
    const auto status = rider::RQSharedRider()->status();
    return rider::RQRiderStatusString(status).value_or(std::to_string(status));
}

} // namespace tavo::app
