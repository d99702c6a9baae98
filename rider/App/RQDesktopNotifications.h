#pragma once

// Puts the program's local notifications on the desktop when they fire, and keeps a record of
// every one that fired, whether or not the desktop could show it (a session without a
// notification service still runs; the record is also what tests read).
//
//   rider::RQDesktopNotifications::shared().start(rider::RQShowDesktopNotification);
//
// Main thread only.

#include "platform/foundation/LocalNotifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"

#include <functional>
#include <memory>
#include <vector>

namespace rider {

// Shows one notification through the desktop's notification service (libnotify); false, logged,
// when there is no service or it refused.
bool RQShowDesktopNotification(const platform::LocalNotification&);

class RQDesktopNotifications final : public platform::Object {
public:
    struct Record {
        platform::LocalNotification notification;
        bool shownOnDesktop { false };
    };
    using Presenter = std::function<bool(const platform::LocalNotification&)>;

    // A shared instance, so every test starts with a fresh one.
    static RQDesktopNotifications& shared();

    // Starts listening to fired notifications; each is handed to `presenter` and recorded.
    void start(Presenter presenter);
    const std::vector<Record>& records() const { return m_records; }

private:
    void fired(const platform::Notification&);

    Presenter m_presenter;
    std::vector<Record> m_records;
    platform::ObserverToken m_observer;
};

} // namespace rider
