#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/location/Location.h"
#include "rider/App/RQDeepLinks.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQLocation.h"

#include <memory>
#include <optional>
#include <string>

namespace tavo::fuzz {

namespace {

// Stands in for the request screen and checks that the handler never passes it a null place. The
// vehicle step is accepted without a check.
class RequestScreen : public rider::RQDeepLinkRequestScreen {
public:
    void setPickupLocationAndUpdateMapWithLocation(std::shared_ptr<rider::RQLocation> place) override
    {
        FUZZ_CHECK(place != nullptr, "no pickup");
    }
    void setDestination(std::shared_ptr<rider::RQLocation> place) override { FUZZ_CHECK(place != nullptr, "no destination"); }
    void goToConfirmScreenWithVehicleViewWithUUID(const std::string&, const std::optional<std::string>&) override { }
};

// A null place is allowed and means that the link gave none that could be used.
void checkPlace(const std::shared_ptr<rider::RQLocation>& place)
{
    if (!place)
        return;
    FUZZ_CHECK(platform::isValidCoordinate(place->locationCoordinate2D()), "a place off the globe");
    FUZZ_CHECK(place->type() == "external", place->type().value_or("none"));
    // Formatting and writing the place must hold whatever address the link gave it.
    place->displayName();
    place->pingFormattedLocation();
}

} // namespace

int fuzzDeepLink(const std::uint8_t* data, std::size_t size)
{
    startInput();
    const std::string link(asText(data, size));
    // Fixes the rider's position, so that the result for a link does not depend on where the test
    // runs.
    rider::RQUserLocation::sharedInstance()->setFakeLocation(platform::Location({ 52.52, 13.405 }));

    auto parameters = rider::RQDeepLinkQueryDictionary(link);
    checkPlace(rider::RQDeepLinkPickupLocation(parameters));
    checkPlace(rider::RQDeepLinkDropoffLocation(parameters));

    if (auto request = rider::RQDirectionsRequest::fromURL(link)) {
        // The link made from a request reads back as the same trip, names included.
        auto converted = rider::RQDeepLinkQueryDictionary(rider::RQDeepLinkURLForDirectionsRequest(*request));
        FUZZ_CHECK(converted["action"] == "setpickup", link);
        auto dropoff = rider::RQDeepLinkDropoffLocation(converted);
        FUZZ_CHECK(dropoff != nullptr, link);
        // A name is compared only when the request has one of its own; the current location and
        // unnamed destinations are left out.
        if (!request->destination.isCurrentLocation && !request->destination.name.empty())
            FUZZ_CHECK(dropoff->nickname() == request->destination.name, link);
    }

    rider::RQDeepLinkSeams seams;
    // Both conditions are answered with yes, so neither a missing login nor another root screen is
    // reported to the handler.
    seams.riderHasToken = [] { return true; };
    seams.isPanelRootScreen = [] { return true; };
    seams.presentModalPromoCodeViewController = [](const std::string& code) { FUZZ_CHECK(!code.empty(), "empty code"); };
    seams.requestViewController = [] { return std::make_shared<RequestScreen>(); };
    rider::RQDeepLinkHandler handler(std::move(seams));
    FUZZ_CHECK(handler.handleDeepLinkWithURL(link, std::nullopt), link);
    platform::RunLoop::main().runPending();
    return 0;
}

} // namespace tavo::fuzz
