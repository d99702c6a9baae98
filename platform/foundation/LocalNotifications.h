#pragma once

// Notifications the program schedules for itself at a wall-clock date: an alert text with its
// action, a sound and a badge number, and user information that comes back when it fires. The
// scheduler holds them until their date, fires them through the main run loop on the current
// clock (so tests advance the manual clock), and posts kLocalNotificationFiredNotification with
// the fired notification; the desktop shows it from there.
//
//   platform::LocalNotification reminder;
//   reminder.fireDate = platform::Clock::current().secondsSince1970() + 600;
//   reminder.alertBody = localized("ready_to_go");
//   reminder.userInfo = { { "store_notification_id", 1 } };
//   const auto id = platform::LocalNotificationScheduler::shared().scheduleLocalNotification(reminder);
//   ...
//   platform::LocalNotificationScheduler::shared().cancelLocalNotification(id);
//
// The date is read against the wall clock when the notification is scheduled; a later change of
// the wall clock does not move it. A date already past (or none) fires at the next turn of the run
// loop. Main thread only.

#include "platform/foundation/Json.h"
#include "platform/foundation/Object.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Timer;

// Posted by the scheduler (the sender) when a notification fires; the user information is the
// notification's own, and the whole notification is the user object under
// kLocalNotificationUserObjectKey.
inline constexpr const char* kLocalNotificationFiredNotification = "LocalNotificationDidFireNotification";
inline constexpr const char* kLocalNotificationUserObjectKey = "localNotification";
// The sound name that asks for the system's default sound.
inline constexpr const char* kLocalNotificationDefaultSoundName = "default";

using LocalNotificationID = std::uint64_t;

struct LocalNotification {
    // Seconds since 1970 (wall clock); none fires at once.
    std::optional<double> fireDate;
    std::string alertBody;
    // The title of the action that opens the program; none for the default.
    std::optional<std::string> alertAction;
    // None is silent.
    std::optional<std::string> soundName;
    // The application badge to show; 0 leaves it unchanged.
    std::int64_t applicationIconBadgeNumber { 0 };
    // Travels back with the notification when it fires; JSON null when none.
    Json userInfo;
    // Set by the scheduler: the id it was scheduled under (0 before).
    LocalNotificationID identifier { 0 };
};

// A fired notification, as the user object of kLocalNotificationFiredNotification.
class FiredLocalNotification final : public Object {
public:
    explicit FiredLocalNotification(LocalNotification notification)
        : m_notification(std::move(notification))
    {
    }
    const LocalNotification& notification() const { return m_notification; }

private:
    LocalNotification m_notification;
};

class LocalNotificationScheduler final : public Object {
public:
    LocalNotificationScheduler();
    ~LocalNotificationScheduler() override;

    // The process-wide scheduler (a shared instance: tests get a fresh one).
    static LocalNotificationScheduler& shared();

    // Holds the notification until its date and returns the id it is known by from now on.
    LocalNotificationID scheduleLocalNotification(LocalNotification);
    // Drops a scheduled notification; an id that is not scheduled (fired, cancelled, unknown) is
    // ignored. True when one was dropped.
    bool cancelLocalNotification(LocalNotificationID);
    void cancelAllLocalNotifications();
    // The notifications still to fire, earliest first (those without a date first, then in the
    // order they were scheduled).
    std::vector<LocalNotification> scheduledLocalNotifications() const;

private:
    struct Entry;
    void fire(LocalNotificationID);

    std::map<LocalNotificationID, std::unique_ptr<Entry>> m_entries;
    LocalNotificationID m_nextIdentifier { 1 };
};

} // namespace platform
