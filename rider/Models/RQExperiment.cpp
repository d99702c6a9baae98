/*
 * Keeps the group number read from an experiment's data and tells from it whether the rider is in
 * the control group.
 */
#include "rider/Models/RQExperiment.h"

#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/DictionaryAdditions.h"

namespace rider {

RQExperiment::RQExperiment() = default;
RQExperiment::~RQExperiment() = default;

const platform::ModelClass& RQExperiment::staticModelClass()
{
    static const auto cls
        = classBuilder("RQExperiment").property("treatmentGroup", &RQExperiment::m_treatmentGroup).build();
    return *cls;
}

void RQExperiment::setTreatmentGroup(std::optional<std::int64_t> v) { setProperty(m_treatmentGroup, v); }

void RQExperiment::updateWithPingResponse(const platform::Json* experiment)
{
    RQModel::updateWithPingResponse(experiment);
    // The fallback 0 is the control group, so incomplete data never puts the rider in treatment.
    setTreatmentGroup(validatedInt64(experiment, "treatment_group_serial", className(), 0));
}

// The test for none comes first, as reading an empty optional is undefined.
bool RQExperiment::isInControlGroup() const { return !m_treatmentGroup || *m_treatmentGroup == 0; }

} // namespace rider
