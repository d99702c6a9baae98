/*
 * Remembers an event name per control in a shared side table and reports a tap under that name
 * when the control fires. Registering stores the name and adds a target; the target looks the name
 * up again at each event and passes it to the seam's registerEvent hook. A later rename therefore
 * changes what is reported, and removing the name silences the control without removing the
 * target.
 */
#include "rider/Analytics/RQControlAnalytics.h"

#include "platform/foundation/SharedInstances.h"
#include "platform/ui/Control.h"
#include "rider/UI/RQAnalyticsRiderSeam.h"

#include <map>

namespace rider {

namespace {

// The event name of each control, held beside it so that a gone control's name goes too.
struct ControlEventNames {
    // owner_less orders keys by their ownership block, which does not change when a control dies,
    // so expired keys keep their place until pruned.
    std::map<std::weak_ptr<platform::Object>, std::string, std::owner_less<std::weak_ptr<platform::Object>>> names;

    void prune()
    {
        std::erase_if(names, [](const auto& entry) { return entry.first.expired(); });
    }
};

std::weak_ptr<platform::Object> keyOf(const platform::Control& control)
{
    // The cast is needed because a const control would yield a weak pointer to const, which does
    // not convert to the key type.
    return const_cast<platform::Control&>(control).weak_from_this();
}

} // namespace

std::optional<std::string> RQControlEventName(const platform::Control& control)
{
    auto shared = platform::SharedInstances::get<ControlEventNames>();
    auto it = shared->names.find(keyOf(control));
    if (it == shared->names.end())
        return std::nullopt;
    return it->second;
}

void RQSetControlEventName(platform::Control& control, std::optional<std::string> name)
{
    auto shared = platform::SharedInstances::get<ControlEventNames>();
    // Names of dead controls are dropped on each set, not on lookup.
    shared->prune();
    auto key = keyOf(control);
    if (key.expired())
        return; // Not held by a shared pointer: nothing could find the name again.
    if (name)
        shared->names[key] = std::move(*name);
    else
        shared->names.erase(key);
}

void RQRegisterEventNameForControlEvents(platform::Control& control, const std::string& name, unsigned events)
{
    RQSetControlEventName(control, name);
    control.addTarget(control.shared_from_this(), [](platform::Control& sender) { RQControlFireEvent(sender); }, events);
}

void RQControlFireEvent(platform::Control& control)
{
    auto name = RQControlEventName(control);
    if (!name)
        return;
    // With no hook installed the tap is dropped silently.
    if (const auto& registerEvent = RQAnalyticsRiderSeam::shared().registerEvent)
        registerEvent(RQAnalyticsEventType::Tap, *name);
}

} // namespace rider
