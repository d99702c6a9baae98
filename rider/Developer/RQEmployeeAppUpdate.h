#pragma once

// A newer internal (employee) build than the one running, as the ping controller's employee build
// check finds it and hands it to the screens: posted under kRQEmployeeAppUpdateNotificationKey in
// kRQEmployeeAppUpdateNotification, with no sender.
//
//   auto update = RQEmployeeAppUpdate::create();
//   update->setType(RQEmployeeAppUpdateType::InstallNewerVersion);
//   update->setUpdatedVersionNumber("3.41.2");
//
// A plain value holder. Main thread only.

#include "platform/foundation/Object.h"
#include "platform/foundation/Url.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace rider {

inline constexpr const char* kRQEmployeeAppUpdateNotification = "RQEmployeeAppUpdateNotification";
// The user-info key under which the notification carries the update.
inline constexpr const char* kRQEmployeeAppUpdateNotificationKey = "RQEmployeeAppUpdateNotificationKey";

// What the screens offer for the update.
enum class RQEmployeeAppUpdateType : std::uint32_t {
    OpenInstalledApp = 0, // The internal app is installed: open it.
    DownloadApp = 1, // The internal app must be downloaded first.
    InstallNewerVersion = 2, // A newer version of the internal app must be installed.
};

class RQEmployeeAppUpdate final : public platform::Object {
public:
    static std::shared_ptr<RQEmployeeAppUpdate> create() { return std::make_shared<RQEmployeeAppUpdate>(); }

    // The version of the newer build.
    const std::optional<std::string>& updatedVersionNumber() const { return m_updatedVersionNumber; }
    void setUpdatedVersionNumber(std::optional<std::string> v) { m_updatedVersionNumber = std::move(v); }
    // Its release notes, as HTML.
    const std::optional<std::string>& releaseNotesHTML() const { return m_releaseNotesHTML; }
    void setReleaseNotesHTML(std::optional<std::string> v) { m_releaseNotesHTML = std::move(v); }
    // Where to get the build, or how to open the installed app.
    const std::optional<platform::Url>& URL() const { return m_URL; }
    void setURL(std::optional<platform::Url> v) { m_URL = std::move(v); }
    RQEmployeeAppUpdateType type() const { return m_type; }
    void setType(RQEmployeeAppUpdateType v) { m_type = v; }

private:
    std::optional<std::string> m_updatedVersionNumber;
    std::optional<std::string> m_releaseNotesHTML;
    std::optional<platform::Url> m_URL;
    RQEmployeeAppUpdateType m_type { RQEmployeeAppUpdateType::OpenInstalledApp };
};

} // namespace rider
