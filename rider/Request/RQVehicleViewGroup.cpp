/*
 * Turns an ordered list of products into the stops of the slider and answers for each stop whether
 * it surges or is available. A slider style maps to a scheme, and the scheme picks one of three
 * grouping functions, whose stops come out in the order their keys were first met. Availability is
 * a snapshot taken by updateNearbyVehicleViews(), so it is only as fresh as the last call.
 * Products are matched by JSON value when grouped by parent or looked up, but by identifierText()
 * for availability.
 */
#include "rider/Request/RQVehicleViewGroup.h"

#include "rider/Models/RQNearbyVehicleViews.h"
#include "rider/Models/RQVehicleViewRider.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace rider {

namespace {

using VehicleViews = RQVehicleViewGroup::VehicleViews;

// Keys kept in the order they were first met.
template <class Key> class OrderedSet {
public:
    void add(const Key& key)
    {
        if (!contains(key))
            m_keys.push_back(key);
    }
    bool contains(const Key& key) const { return position(key).has_value(); }
    // A linear search that needs no more of Key than ==. The index also serves
    // groupsStackedByParent() as a sort rank.
    std::optional<std::size_t> position(const Key& key) const
    {
        auto it = std::find(m_keys.begin(), m_keys.end(), key);
        if (it == m_keys.end())
            return std::nullopt;
        return static_cast<std::size_t>(it - m_keys.begin());
    }
    const std::vector<Key>& keys() const { return m_keys; }

private:
    std::vector<Key> m_keys;
};

RQVehicleViewGroup::Groups groupsWithoutStacking(const VehicleViews& views)
{
    RQVehicleViewGroup::Groups groups;
    for (const auto& view : views)
        groups.push_back(RQVehicleViewGroup::groupWithVehicleViews(
            { view }, RQVehicleViewGroup::identifierText(view->identifier()), view->shortDescription()));
    return groups;
}

// A stop takes the place of whichever member comes first. For products 2 (parent 1), 3 and 1,
// parentIds is 1, 3; the parents are found as 3, 1 and sorted to 1, 3, giving the stops {1, 2} and
// {3}.
RQVehicleViewGroup::Groups groupsStackedByParent(const VehicleViews& views)
{
    OrderedSet<platform::Json> parentIds;
    for (const auto& view : views) {
        if (const auto& parent = view->parentVehicleViewIdentifier())
            parentIds.add(*parent);
        else if (const auto& identifier = view->identifier())
            parentIds.add(*identifier);
    }
    VehicleViews parents;
    for (const auto& view : views) {
        if (view->identifier() && parentIds.contains(*view->identifier()))
            parents.push_back(view);
    }
    // The filter above lets in only products whose identifier is in parentIds, so neither
    // dereference can meet an empty optional.
    std::stable_sort(parents.begin(), parents.end(), [&](const auto& a, const auto& b) {
        return *parentIds.position(*a->identifier()) < *parentIds.position(*b->identifier());
    });
    RQVehicleViewGroup::Groups groups;
    for (const auto& parent : parents) {
        // The parent goes first because monoImageWithPreDownloadBlock() takes the stop's image
        // from the first product.
        VehicleViews members { parent };
        for (const auto& view : views) {
            // Leaving out the parent itself matters when a product names its own id as its parent:
            // it would be listed twice.
            if (view != parent && view->parentVehicleViewIdentifier() == parent->identifier())
                members.push_back(view);
        }
        groups.push_back(RQVehicleViewGroup::groupWithVehicleViews(
            std::move(members), RQVehicleViewGroup::identifierText(parent->identifier()), parent->shortDescription()));
    }
    return groups;
}

RQVehicleViewGroup::Groups groupsStackedByGroup(const VehicleViews& views)
{
    // An ungrouped product is a stop of its own, identified by its own id so that the stop stays
    // the same from one ping to the next; it never joins a group whose id reads the same.
    using Key = std::pair<bool, std::string>; // (grouped, identifier)
    OrderedSet<Key> keys;
    // The map sorts by key, so the stops are built by walking keys, which remembers the order of
    // the products.
    std::map<Key, VehicleViews> members;
    for (const auto& view : views) {
        // Group "7" and an ungrouped product 7 get the keys (true, "7") and (false, "7"), hence
        // two stops.
        const Key key = view->groupID() ? Key { true, *view->groupID() }
                                        : Key { false, RQVehicleViewGroup::identifierText(view->identifier()) };
        keys.add(key);
        members[key].push_back(view);
    }
    RQVehicleViewGroup::Groups groups;
    for (const auto& key : keys.keys()) {
        const auto& list = members[key];
        // The first non-empty group name wins, then the first non-empty short description; with
        // neither, the stop has no name.
        std::optional<std::string> name;
        for (const auto& view : list) {
            if (view->groupDisplayName() && !view->groupDisplayName()->empty()) {
                name = view->groupDisplayName();
                break;
            }
        }
        if (!name) {
            for (const auto& view : list) {
                if (view->shortDescription() && !view->shortDescription()->empty()) {
                    name = view->shortDescription();
                    break;
                }
            }
        }
        groups.push_back(RQVehicleViewGroup::groupWithVehicleViews(list, key.second, std::move(name)));
    }
    return groups;
}

} // namespace

RQVehicleViewGroup::Groups RQVehicleViewGroup::groupsFromOrderedVehicleViews(const VehicleViews& views, int scheme)
{
    // Null entries go here, since the grouping functions dereference each product unchecked.
    VehicleViews present;
    for (const auto& view : views) {
        if (view)
            present.push_back(view);
    }
    switch (scheme) {
    case static_cast<int>(RQVehicleGroupingScheme::NoStack):
        return groupsWithoutStacking(present);
    case static_cast<int>(RQVehicleGroupingScheme::StackByParent):
        return groupsStackedByParent(present);
    case static_cast<int>(RQVehicleGroupingScheme::StackByGroup):
        return groupsStackedByGroup(present);
    default:
        // An unknown scheme yields no stops, not a default grouping.
        return {};
    }
}

std::optional<int> RQVehicleViewGroup::schemeForSliderStyle(std::int64_t sliderStyle)
{
    switch (sliderStyle) {
    case 0:
        return static_cast<int>(RQVehicleGroupingScheme::NoStack);
    case 1:
    case 2:
        return static_cast<int>(RQVehicleGroupingScheme::StackByParent);
    case 3:
        return static_cast<int>(RQVehicleGroupingScheme::StackByGroup);
    default:
        // No scheme for this style; the choice of a fallback is left to the caller.
        return std::nullopt;
    }
}

std::shared_ptr<RQVehicleViewGroup> RQVehicleViewGroup::groupWithVehicleViews(
    VehicleViews views, std::string identifier, std::optional<std::string> name)
{
    return std::make_shared<RQVehicleViewGroup>(Passkey {}, std::move(views), std::move(identifier), std::move(name));
}

RQVehicleViewGroup::RQVehicleViewGroup(
    Passkey, VehicleViews views, std::string identifier, std::optional<std::string> name)
    : m_vehicleViews(std::move(views))
    , m_identifier(std::move(identifier))
    , m_name(std::move(name))
{
}

RQVehicleViewGroup::~RQVehicleViewGroup() = default;

// Gives an id one spelling whatever its JSON type: the string "8" and the numbers 8 and 8.0 all
// become "8". A missing id becomes the empty string.
std::string RQVehicleViewGroup::identifierText(const std::optional<platform::Json>& identifier)
{
    if (!identifier)
        return {};
    if (identifier->is_string())
        return identifier->get<std::string>();
    // Tested before the signed case, because is_number_integer() also holds for unsigned numbers
    // and values above the int64 range would come out wrong there.
    if (identifier->is_number_unsigned())
        return std::to_string(identifier->get<std::uint64_t>());
    if (identifier->is_number_integer())
        return std::to_string(identifier->get<std::int64_t>());
    if (identifier->is_number_float()) {
        char text[32];
        std::snprintf(text, sizeof text, "%.15g", identifier->get<double>());
        return text;
    }
    return identifier->dump();
}

std::shared_ptr<RQVehicleViewRider> RQVehicleViewGroup::vehicleViewWithId(const platform::Json& identifier) const
{
    for (const auto& view : m_vehicleViews) {
        // Compares JSON values and not texts, so the string "8" does not find a product whose id
        // is the number 8.
        if (view->identifier() && *view->identifier() == identifier)
            return view;
    }
    return nullptr;
}

bool RQVehicleViewGroup::isSurging() const
{
    // One product without surge is enough to make the stop not surging; an empty group counts as
    // surging.
    return std::all_of(m_vehicleViews.begin(), m_vehicleViews.end(), [](const auto& view) { return view->isSurging(); });
}

bool RQVehicleViewGroup::isAvailable() const
{
    // One available product is enough; an empty group is never available.
    return std::any_of(m_vehicleViews.begin(), m_vehicleViews.end(),
        [this](const auto& view) { return m_availableVehicleViewIds.contains(identifierText(view->identifier())); });
}

bool RQVehicleViewGroup::isVehicleViewAvailable(const platform::Json& identifier) const
{
    return m_availableVehicleViewIds.contains(identifierText(identifier));
}

std::string RQVehicleViewGroup::voiceOverDescription() const
{
    return spokenProductName(m_name.value_or(""));
}

void RQVehicleViewGroup::monoImageWithPreDownloadBlock(
    RQImage::PreDownloadBlock preDownload, RQImage::SuccessBlock success, RQImage::FailureBlock failure) const
{
    // With no product none of the three blocks is called, so a caller must not wait for one.
    if (m_vehicleViews.empty())
        return;
    m_vehicleViews.front()->monoImageWithPreDownloadBlock(std::move(preDownload), std::move(success), std::move(failure));
}

void RQVehicleViewGroup::updateNearbyVehicleViews(const std::vector<std::string>& vehicleViewIds)
{
    // Starts afresh, so products no longer nearby drop out.
    m_availableVehicleViewIds.clear();
    auto nearby = RQNearbyVehicleViews::sharedInstance();
    for (const auto& id : vehicleViewIds) {
        auto entry = nearby->nearbyVehicleView(id);
        // An entry without vehicle paths does not count as available. Ids are stored as passed and
        // must be spelled as identifierText() spells them; those of other stops do not affect
        // isAvailable(), which looks up its own members only.
        if (entry && entry->vehiclePaths() && !entry->vehiclePaths()->empty())
            m_availableVehicleViewIds.insert(id);
    }
}

std::string RQVehicleViewGroup::description() const
{
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "<RQVehicleViewGroup: " + std::string(address) + "; " + m_identifier + ": " + m_name.value_or("(null)") + ">";
}

} // namespace rider
