#pragma once

// The signed-in rider's membership of one of the service's experiments: the group the rider is in.
// The experiment's name is the key under which the rider keeps it (the rider's active
// experiments). Group 0 is the control group. Opens no update level and announces nothing: a
// change shows as a change of the rider's experiments. Main thread only.

#include "rider/Models/RQModel.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQExperiment;

// The rider's experiments by name.
using RQActiveExperiments = std::map<std::string, std::shared_ptr<RQExperiment>>;

class RQExperiment final : public platform::ModelBase<RQExperiment, RQModel> {
public:
    RQExperiment();
    ~RQExperiment() override;

    static const platform::ModelClass& staticModelClass();

    // Reads "treatment_group_serial" (0 when missing, null or not a number); none clears it.
    void updateWithPingResponse(const platform::Json* experiment) override;

    // No group, or group 0.
    bool isInControlGroup() const;

    const std::optional<std::int64_t>& treatmentGroup() const { return m_treatmentGroup; }
    void setTreatmentGroup(std::optional<std::int64_t>);

private:
    std::optional<std::int64_t> m_treatmentGroup;
};

} // namespace rider
