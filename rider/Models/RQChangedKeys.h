#pragma once

// Reading a model's change notification: whether the property names it lists under its change
// key ("trip-prop-changed-key": ["driver", "eta"]) include any of the given names. User
// information of another shape lists nothing. Main thread only, as the notifications are.
//
//   if (RQChangedKeysContain(notification, kTripPropChangedKey, { "canShareETA", "canSplitFare" }))
//       restack();

#include <initializer_list>
#include <string_view>

namespace platform {
struct Notification;
}

namespace rider {

bool RQChangedKeysContain(const platform::Notification&, std::string_view changeKey,
    std::initializer_list<std::string_view> names);

} // namespace rider
