#pragma once

// What the program does with a push payload, whether it arrives while the program runs or the
// rider opens the program through it. The root container hands every payload here:
//
//   rider::RQRemoteNotificationHandler::processRemoteNotificationWithApplicationState(
//       platform::Application::shared().applicationState(), payload);
//
// Opened from the background or inactive, the push type "t" is recorded; arriving while active
// with "modal" true, the text of "altAlert" or the system alert shows in the kit's alert; in
// every state a "url" becomes the root container's pending deep link. The analytics and the root
// container sit elsewhere and are reached through the hooks the composition sets; unset, that
// step does nothing. Main thread only.

#include "platform/foundation/Application.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Seam.h"

#include <functional>
#include <optional>
#include <string>

namespace rider {

inline constexpr const char* kRQTavoURLPrefix = "tavo://?";

class RQRemoteNotificationHandler final {
public:
    struct Hooks : platform::SeamHolder<Hooks> {
        // The rider opened the program through a push of that type (none when it has no "t").
        platform::Seam<void(const std::optional<std::string>& pushType)> trackAppOpenFromPushWithType { "RQRemoteNotificationHandler.trackAppOpenFromPushWithType" };
        // Makes `url` the root container's pending deep link and tries to handle it.
        platform::Seam<void(const std::string& url)> handleTavoURL { "RQRemoteNotificationHandler.handleTavoURL" };
    };
    // A shared instance, so every test starts with none set.
    static Hooks& hooks();

    RQRemoteNotificationHandler() = delete;

    static void processRemoteNotificationWithApplicationState(platform::ApplicationState, const platform::Json& userInfo);

    // The text to show inside the program for a payload: "altAlert", else the system alert's
    // text, else its "body"; none when there is none.
    static std::optional<std::string> alertText(const platform::Json& userInfo);
    // The deep link a payload's "url" stands for: "+" read as a space and escapes decoded in each
    // name and value, which are then encoded again so that an "&", "=" or "%" they hold stays
    // data; prefixed with "tavo://?" unless already there.
    static std::string tavoURLFromPushURL(const std::string& value);
};

} // namespace rider
