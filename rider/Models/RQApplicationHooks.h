#pragma once

// The application's functions through which the shared model code reaches the application's own
// classes without naming them: the rider application sets them once at start-up, before the first
// ping; tests set fakes. The hooks live in a shared instance, so every test starts with none.
//
//   auto& hooks = RQApplicationHooks::shared();
//   hooks.vehicleViewRiderCreate = [] { return std::make_shared<RQVehicleViewRider>(); };
//   hooks.surgeRiderCreate = [] { return std::make_shared<RQSurgeRider>(); };
//   hooks.sharedCity = [] { return RQCityRider::sharedInstance(); };
//
// Main thread only.

#include "rider/Models/Forward.h"

#include <functional>
#include <memory>

namespace rider {

struct RQApplicationHooks {
    // A new, empty vehicle view of the application's class.
    std::function<std::shared_ptr<RQVehicleView>()> vehicleViewRiderCreate;
    // A new, empty surge of the application's class.
    std::function<std::shared_ptr<RQSurge>()> surgeRiderCreate;
    // The application's city and trip, the shared instances of the abstract bases RQCity and RQTrip.
    std::function<std::shared_ptr<RQCity>()> sharedCity;
    std::function<std::shared_ptr<RQTrip>()> sharedTrip;

    static RQApplicationHooks& shared();
};

// A new, empty vehicle view through the application's hook. Throws std::logic_error when the
// application has set none: the shared code must never make one of its own.
std::shared_ptr<RQVehicleView> RQVehicleViewRiderCreate();
// A new, empty surge through the application's hook; throws std::logic_error without one.
std::shared_ptr<RQSurge> RQSurgeRiderCreate();

} // namespace rider
