#pragma once

// The feature questions that depend on the service's experiments, answered from the signed-in
// rider's active experiments at the moment of the call, so that screens never look experiments up
// by name themselves. The rider is in treatment of an experiment when it holds one of that name
// outside its control group; without the experiment (before the first ping, or without a rider)
// every answer is the control group's. Main thread only.
//
//   if (RQExperimentHelper::useProductView()) ...

#include <cstdint>
#include <string_view>

namespace rider {

class RQExperimentHelper final {
public:
    RQExperimentHelper() = delete;

    // The rider's group of that experiment; 0 when the rider has none (or a negative group).
    static std::uint64_t getTreatmentGroupForExperiment(std::string_view experimentName);
    // In treatment of "product_view"; otherwise the developer setting enableNewProductView.
    static bool useProductView();
    static bool useNewSurgeCopy();
    static bool shouldNotifyDestinationEntry();
    static bool shouldNotifyDetinationETA();
    static bool highlightDestinationInputWhenEmptyAndDispatching();
    // In treatment of "rider_growth_share_menu_button" and in a city of the United States.
    static bool shouldShowAccountMenuFooter();
    static bool shouldShowNewShareViewController() { return false; }
};

} // namespace rider
