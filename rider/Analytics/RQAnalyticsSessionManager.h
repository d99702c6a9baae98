#pragma once

// Keeps the current analytics session: restored from the user defaults at creation, replaced at
// the first request once it is older than 1800 seconds (measured from its start, however busy the
// rider is), and saved to the user defaults when born and whenever it is foregrounded.
//
//   RQAnalyticsSessionManager manager;
//   auto session = manager.currentSession();
//
// currentSession() may be called from any thread.

#include "platform/foundation/Object.h"

#include <memory>
#include <mutex>

namespace platform {
class UserDefaults;
}

namespace rider {

class RQAnalyticsSession;

inline constexpr const char* kRQAnalyticsSessionDefaultsKey = "com.tavo.RQAnalyticsSessionManager.currentSession";

class RQAnalyticsSessionManager final : public platform::Object {
public:
    static constexpr double kSessionLifetime = 1800.0; // Seconds.

    // Reads and writes the standard user defaults unless given others.
    RQAnalyticsSessionManager();
    explicit RQAnalyticsSessionManager(std::shared_ptr<platform::UserDefaults> userDefaults);
    ~RQAnalyticsSessionManager() override;

    // The current session, created or renewed as needed.
    std::shared_ptr<RQAnalyticsSession> currentSession();

private:
    platform::UserDefaults& userDefaults() const;
    void startObservingForegroundDateChange(const std::shared_ptr<RQAnalyticsSession>& session);
    void saveCurrentSession();

    std::shared_ptr<platform::UserDefaults> m_userDefaults; // None: the standard ones.
    std::mutex m_mutex; // Guards the choice of the current session.
    std::shared_ptr<RQAnalyticsSession> m_currentSession;
    std::shared_ptr<bool> m_alive { std::make_shared<bool>(true) }; // Observers check it.
};

} // namespace rider
