/*
 * Answers each feature question by looking the experiment up by name in what the activeExperiments
 * hook returns. Nothing is kept between calls, so an answer can change as soon as the rider's
 * experiments do.
 */
#include "rider/Models/RQExperimentHelper.h"

#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQDeveloperOverrides.h"
#include "rider/Models/RQExperiment.h"

#include <string>

namespace rider {

namespace {

// The rider's experiment of that name; none without a rider or without the experiment.
std::shared_ptr<RQExperiment> riderExperiment(std::string_view name)
{
    const auto& activeExperiments = RQApplicationHooks::shared().activeExperiments;
    // The hook may be unset, and calling an empty function object would throw.
    if (!activeExperiments)
        return nullptr;
    // Held in a local so that the iterator found below stays valid until its value is copied out.
    const auto experiments = activeExperiments();
    if (!experiments)
        return nullptr;
    auto found = experiments->find(std::string(name));
    return found == experiments->end() ? nullptr : found->second;
}

bool inTreatment(std::string_view name)
{
    auto experiment = riderExperiment(name);
    return experiment && !experiment->isInControlGroup();
}

} // namespace

std::uint64_t RQExperimentHelper::getTreatmentGroupForExperiment(std::string_view experimentName)
{
    auto experiment = riderExperiment(experimentName);
    // Negative numbers are stopped before the cast, which would turn -1 into 18446744073709551615.
    if (!experiment || !experiment->treatmentGroup() || *experiment->treatmentGroup() < 0)
        return 0;
    return static_cast<std::uint64_t>(*experiment->treatmentGroup());
}

bool RQExperimentHelper::useProductView()
{
    // The developer setting is read only outside treatment, so it can turn the view on but not
    // off.
    return inTreatment("product_view") || RQDeveloperOverrides()->enableNewProductView().value_or(false);
}

bool RQExperimentHelper::useNewSurgeCopy() { return inTreatment("surge_information_copy"); }

bool RQExperimentHelper::shouldNotifyDestinationEntry()
{
    return inTreatment("destination_notify_destionation_not_set_v2");
}

bool RQExperimentHelper::shouldNotifyDetinationETA() { return inTreatment("destination_notify_eta_v2"); }

bool RQExperimentHelper::highlightDestinationInputWhenEmptyAndDispatching()
{
    return inTreatment("destination_not_set_highlight");
}

bool RQExperimentHelper::shouldShowAccountMenuFooter()
{
    // The city is asked only for a rider in treatment.
    return inTreatment("rider_growth_share_menu_button") && RQSharedCityRider()->countryISO2() == "US";
}

} // namespace rider
