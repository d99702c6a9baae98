#pragma once

// The two local reminders of a ride: "enter a destination" 30 seconds after the rider starts
// dispatching, and "almost there" about when the trip should reach its destination. The ping
// controller reports each change of the rider status; a rider who opened a reminder of a type once
// never gets that type again (counted per rider under "seen-local-notification-hash").
//
//   rider::RQLocalNotificationHelper::statusChanged(2);   // schedules the destination reminder
//
// At most one reminder of each type is scheduled at a time; the scheduled ones live for the run.
// Main thread only.

#include "platform/foundation/LocalNotifications.h"

#include <cstdint>
#include <string>

namespace rider {

inline constexpr const char* kRQLocalNotificationTypeKey = "store_notification_id";
inline constexpr const char* kRQLocalNotificationTypeSetDestination = "notification_type_set_destination";
inline constexpr const char* kRQLocalNotificationTypeETA = "notification_type_eta";
inline constexpr const char* kRQSeenLocalNotificationHashKey = "seen-local-notification-hash";
inline constexpr const char* kRQLocalNotificationSoundName = "push_notification.aif";

class RQLocalNotificationHelper final {
public:
    RQLocalNotificationHelper() = delete;

    // 0 or 1 cancels both reminders; 2 schedules the destination reminder and cancels the ETA one;
    // 3 schedules the ETA reminder when the trip has a destination; any other status does nothing.
    static void statusChanged(std::int32_t newStatus);
    // The rider opened the program through `notification`: counts its type as seen for the rider.
    static void receivedLocalNotification(const platform::LocalNotification& notification);

    // How often the signed-in rider has opened reminders of `type`.
    static std::int64_t seenCountForType(const std::string& type);

private:
    static void scheduleDestinationEntryNotification();
    static void scheduleETANotification(double seconds);
    static void cancelDestinationEntryNotification();
    static void cancelETANotification();
};

} // namespace rider
