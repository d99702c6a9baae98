/*
 * Sets up the base search screen for choosing a destination: the constructor passes the pickup and
 * the recent-places source to the base class, then puts in the localized title and prompt.
 */
#include "rider/Location/RQDestinationViewController.h"

#include "rider/Models/RQLocalizationRider.h"

#include "platform/foundation/Locale.h"

namespace rider {

std::shared_ptr<RQDestinationViewController> RQDestinationViewController::create(
    const RQLocation& pickupLocation, std::optional<std::int64_t> vehicleViewId)
{
    auto screen = std::make_shared<RQDestinationViewController>(pickupLocation, vehicleViewId);
    // Needs a finished shared object: inside the constructor no shared pointer to the screen
    // exists yet.
    observeKeyboard(screen);
    return screen;
}

RQDestinationViewController::RQDestinationViewController(
    const RQLocation& pickupLocation, std::optional<std::int64_t> vehicleViewId)
    : RQSearchViewController(pickupLocation, vehicleViewId, platform::Json::array({ "recent" }), true)
{
    const auto localization = RQSharedLocalizationRider();
    setTitle(platform::Locale::current().uppercaseString(localization->localizationForStringKey("dropoff_location_title")));
    setSearchBarPlaceholderString(localization->localizationForStringKey("enter_dropoff_placeholder"));
    setFilterMode(1);
}

} // namespace rider
