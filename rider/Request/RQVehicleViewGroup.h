#pragma once

// One stop of a product slider: the products it stands for (the head product first), with an
// identifier, a name, and what the pickers ask of a stop: is any of its products near, does the
// whole stop surge, what a screen reader says, which picture to show. The class operation cuts a
// city's ordered products into stops by one of three schemes. Members never change after
// creation; only the set of available products does. Main thread only.
//
//   auto groups = RQVehicleViewGroup::groupsFromOrderedVehicleViews(city->orderedVehicleViews(),
//       RQVehicleViewGroup::schemeForSliderStyle(config->vehicleSliderStyle()));
//   groups.front()->updateNearbyVehicleViews(RQNearbyVehicleViews::sharedInstance()->nearbyVehicleViewIds());

#include "platform/foundation/Json.h"
#include "platform/foundation/Object.h"
#include "rider/Models/RQImage.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace rider {

class RQVehicleViewRider;

// How a city's products are stacked into stops.
enum class RQVehicleGroupingScheme { NoStack = 0, StackByParent = 1, StackByGroup = 2 };

class RQVehicleViewGroup final : public platform::Object {
public:
    using VehicleViews = std::vector<std::shared_ptr<RQVehicleViewRider>>;
    using Groups = std::vector<std::shared_ptr<RQVehicleViewGroup>>;

    // The stops in slider order. Scheme 0: one stop per product. Scheme 1: each parent with the
    // products naming it as their parent, in the order the parents are first met (a product whose
    // parent is not in the list is left out). Scheme 2: products sharing a group id, in the order
    // the ids are first met; a product without one is a stop of its own under its own id. Any other scheme gives
    // no stops.
    static Groups groupsFromOrderedVehicleViews(const VehicleViews&, int scheme);
    // The scheme of the configuration's slider style: 0 -> 0, 1 and 2 -> 1, 3 -> 2; none for any
    // other style.
    static std::optional<int> schemeForSliderStyle(std::int64_t sliderStyle);

    static std::shared_ptr<RQVehicleViewGroup> groupWithVehicleViews(
        VehicleViews, std::string identifier, std::optional<std::string> name);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQVehicleViewGroup(Passkey, VehicleViews, std::string identifier, std::optional<std::string> name);
    ~RQVehicleViewGroup() override;

    // A product's identifier as text: a number in decimal, a text as it is.
    static std::string identifierText(const std::optional<platform::Json>& identifier);

    const std::string& identifier() const { return m_identifier; }
    const std::optional<std::string>& name() const { return m_name; }
    const VehicleViews& vehicleViews() const { return m_vehicleViews; }

    // The member whose identifier equals `identifier` (a number does not match its text).
    std::shared_ptr<RQVehicleViewRider> vehicleViewWithId(const platform::Json& identifier) const;
    // Every member surges (a group without members counts as surging).
    bool isSurging() const;
    // Some member has nearby vehicles.
    bool isAvailable() const;
    // Whether the product with that identifier (number or text) has nearby vehicles.
    bool isVehicleViewAvailable(const platform::Json& identifier) const;
    // The name as a screen reader should say it.
    std::string voiceOverDescription() const;
    // Asks the first member for its one-colour picture with the same callbacks.
    void monoImageWithPreDownloadBlock(
        RQImage::PreDownloadBlock, RQImage::SuccessBlock, RQImage::FailureBlock) const;
    // Rebuilds the set of available products: an id counts when the nearby-vehicle table has an
    // entry for it with at least one vehicle path.
    void updateNearbyVehicleViews(const std::vector<std::string>& vehicleViewIds);
    const std::set<std::string>& availableVehicleViewIds() const { return m_availableVehicleViewIds; }

    std::string description() const;

private:
    VehicleViews m_vehicleViews;
    std::string m_identifier;
    std::optional<std::string> m_name;
    std::set<std::string> m_availableVehicleViewIds;
};

} // namespace rider
