#pragma once

// The application's functions through which the shared model code reaches the application's own
// classes without naming them: the rider application sets them once at start-up, before the first
// ping (RQInstallRiderApplicationHooks); tests set the rider's or fakes. The hooks live in a
// shared instance, so every test starts with none.
//
//   RQInstallRiderApplicationHooks();   // the rider's product, surge, city and trip
//   RQApplicationHooks::shared().vehicleViewRiderCreate = [] { return std::make_shared<Fake>(); };
//
// Main thread only.

#include "platform/foundation/Forward.h"
#include "platform/foundation/Seam.h"
#include "platform/location/Location.h"
#include "rider/Models/Forward.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQExperiment;

// Sends one request without the rider's token to the dispatch server: a GET of `path` (absolute,
// with its query) on the dispatch base URL. `success` runs on the main thread with the JSON answer
// (null when the answer held none); a failure runs nothing.
using RQAnonymousRequestSender
    = std::function<void(const std::string& path, std::function<void(const platform::Json& answer)> success)>;

struct RQApplicationHooks : platform::SeamHolder<RQApplicationHooks> {
    // A new, empty vehicle view of the application's class.
    platform::Seam<std::shared_ptr<RQVehicleView>()> vehicleViewRiderCreate { "RQApplicationHooks.vehicleViewRiderCreate" };
    // A new, empty surge of the application's class.
    platform::Seam<std::shared_ptr<RQSurge>()> surgeRiderCreate { "RQApplicationHooks.surgeRiderCreate" };
    // The application's city and trip, the shared instances of the abstract bases RQCity and RQTrip.
    platform::Seam<std::shared_ptr<RQCity>()> sharedCity { "RQApplicationHooks.sharedCity" };
    platform::Seam<std::shared_ptr<RQTrip>()> sharedTrip { "RQApplicationHooks.sharedTrip" };
    // The rider's current position, the user location's latest fix; none before the first.
    platform::Seam<std::optional<platform::Location>()> currentLocation { "RQApplicationHooks.currentLocation" };
    // A new sender with an HTTP client of its own. Without the hook such requests are not sent.
    platform::Seam<RQAnonymousRequestSender()> anonymousRequestSenderCreate { "RQApplicationHooks.anonymousRequestSenderCreate" };
    // Where the HTML cache hands the ping forms of its pages ({vehicle view id: page id}, none
    // when it holds no page) for the rider service to send with each ping; unset, they go nowhere.
    platform::Seam<void(const std::optional<platform::Json>&)> setSurgeWebViewIDDictionary { "RQApplicationHooks.setSurgeWebViewIDDictionary" };
    platform::Seam<void(const std::optional<platform::Json>&)> setConfirmWebViewIDDictionary { "RQApplicationHooks.setConfirmWebViewIDDictionary" };
    // Where the in-app messages hand the entity tags of the messages they hold ({message id: tag})
    // for the rider service to send with each ping; none forgets them. Unset, they go nowhere.
    platform::Seam<void(const std::optional<platform::Json>&)> setCachedMessagesDictionary { "RQApplicationHooks.setCachedMessagesDictionary" };
    // The signed-in rider's active experiments by name, as the last ping gave them; none without
    // a rider, or before the first ping. Unset, the rider takes part in no experiment.
    platform::Seam<std::optional<std::map<std::string, std::shared_ptr<RQExperiment>>>()> activeExperiments { "RQApplicationHooks.activeExperiments" };
    // The identifier of the phone's cloud account, by which a guest riding without an account is
    // known; none while it is not known. Unset, it is never known.
    platform::Seam<std::optional<std::string>()> cloudAccountIdentifier { "RQApplicationHooks.cloudAccountIdentifier" };

};

// A new, empty vehicle view through the application's hook. Throws std::logic_error when the
// application has set none: the shared code must never make one of its own.
std::shared_ptr<RQVehicleView> RQVehicleViewRiderCreate();
// A new, empty surge through the application's hook; throws std::logic_error without one.
std::shared_ptr<RQSurge> RQSurgeRiderCreate();

// The rider's current position through the application's hook; none without the hook.
std::optional<platform::Location> RQCurrentUserLocation();
// Sets the hooks to the rider application's classes: new products are RQVehicleViewRider, new
// surges RQSurgeRider, the shared city and trip are RQCityRider's and RQTripRider's, and the
// signed-in person is an RQRider, whose experiments and payment profiles the other models then
// ask for. The rider service's hooks are left as they are.
void RQInstallRiderApplicationHooks();

} // namespace rider
