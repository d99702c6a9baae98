/*
 * Schedules and cancels the two ride reminders as the rider status changes, and counts the
 * reminders the rider has opened. statusChanged picks the action; the schedule methods first check
 * that the type was never opened and that its experiment allows it, then replace any earlier
 * reminder of that type. The identifiers live in one shared ScheduledReminders, while the opened
 * counts are read and written through the user defaults seam. receivedLocalNotification raises a
 * count, and that count stops later reminders of the type.
 */
#include "rider/App/RQLocalNotificationHelper.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/SharedInstances.h"
#include "rider/Models/RQExperimentHelper.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/UI/RQUserDefaultsRiderSeam.h"

#include <cstdlib>

namespace rider {

namespace {

constexpr double kDestinationEntryDelaySeconds = 30;

// The reminders scheduled in this run (a shared instance, so each test starts with none).
struct ScheduledReminders {
    // Zero means that there is nothing to cancel. An identifier is not reset when its reminder
    // fires, so a later cancel can name one already delivered.
    platform::LocalNotificationID destinationEntry { 0 };
    platform::LocalNotificationID eta { 0 };
};

ScheduledReminders& scheduled()
{
    return *platform::SharedInstances::get<ScheduledReminders>();
}

platform::Json seenHash()
{
    const auto& seam = RQUserDefaultsRiderSeam::shared();
    auto hash = seam.objectForKey ? seam.objectForKey(kRQSeenLocalNotificationHashKey) : std::nullopt;
    // A missing getter, a missing value and a value that is not an object all read as an empty
    // hash, so callers can search the result without checks.
    if (!hash || !hash->is_object())
        return platform::Json::object();
    return *hash;
}

bool notYetSeen(const char* type)
{
    return RQLocalNotificationHelper::seenCountForType(type) == 0;
}

void cancel(platform::LocalNotificationID& identifier)
{
    if (identifier == 0)
        return;
    platform::LocalNotificationScheduler::shared().cancelLocalNotification(identifier);
    // Clearing the caller's identifier makes a second cancel do nothing.
    identifier = 0;
}

void schedule(platform::LocalNotificationID& identifier, const char* type, const char* bodyKey, double seconds)
{
    // The old reminder goes first, because its identifier is overwritten below and could not be
    // cancelled afterwards.
    cancel(identifier);
    platform::LocalNotification notification;
    notification.fireDate = platform::Clock::current().secondsSince1970() + seconds;
    notification.alertBody = RQSharedLocalizationRider()->localizationForStringKey(bodyKey);
    notification.soundName = kRQLocalNotificationSoundName;
    notification.userInfo = { { kRQLocalNotificationTypeKey, type } };
    identifier = platform::LocalNotificationScheduler::shared().scheduleLocalNotification(std::move(notification));
}

// The trip's ETA in whole minutes: numbers cut towards zero, texts read up to their first
// non-digit, anything else 0.
std::int64_t wholeMinutes(const std::optional<platform::Json>& eta)
{
    if (!eta)
        return 0;
    if (eta->is_number())
        return static_cast<std::int64_t>(eta->get<double>());
    if (eta->is_string())
        return std::strtoll(eta->get_ref<const std::string&>().c_str(), nullptr, 10);
    return 0;
}

} // namespace

void RQLocalNotificationHelper::statusChanged(std::int32_t newStatus)
{
    switch (newStatus) {
    case 0:
    case 1:
        cancelDestinationEntryNotification();
        cancelETANotification();
        break;
    case 2:
        scheduleDestinationEntryNotification();
        cancelETANotification();
        break;
    case 3: {
        const auto trip = RQTripRider::sharedInstance();
        // One minute is added to the whole minutes: an ETA of 7.9 is cut to 7 and gives (7 + 1) *
        // 60 = 480 seconds, and a missing ETA still gives 60.
        if (trip->destinationLocation())
            scheduleETANotification(static_cast<double>((wholeMinutes(trip->ETA()) + 1) * 60));
        break;
    }
    default:
        break;
    }
}

void RQLocalNotificationHelper::receivedLocalNotification(const platform::LocalNotification& notification)
{
    const auto& info = notification.userInfo;
    if (!info.is_object())
        return;
    const auto type = info.find(kRQLocalNotificationTypeKey);
    if (type == info.end() || !type->is_string())
        return;
    const auto& seam = RQUserDefaultsRiderSeam::shared();
    if (!seam.setObjectForKey)
        return;
    auto hash = seenHash();
    const auto& key = type->get_ref<const std::string&>();
    // The count is read afresh from the defaults, and an unusable old value counts as 0: a first
    // opening stores 1, which is enough for notYetSeen to turn false.
    hash[key] = seenCountForType(key) + 1;
    seam.setObjectForKey(hash, kRQSeenLocalNotificationHashKey);
    if (seam.synchronize)
        seam.synchronize();
}

std::int64_t RQLocalNotificationHelper::seenCountForType(const std::string& type)
{
    const auto hash = seenHash();
    const auto count = hash.find(type);
    if (count == hash.end() || !count->is_number())
        return 0;
    return static_cast<std::int64_t>(count->get<double>());
}

void RQLocalNotificationHelper::scheduleDestinationEntryNotification()
{
    if (!notYetSeen(kRQLocalNotificationTypeSetDestination) || !RQExperimentHelper::shouldNotifyDestinationEntry())
        return;
    schedule(scheduled().destinationEntry, kRQLocalNotificationTypeSetDestination,
        "destination_local_notification_destination_not_set", kDestinationEntryDelaySeconds);
}

void RQLocalNotificationHelper::scheduleETANotification(double seconds)
{
    if (!notYetSeen(kRQLocalNotificationTypeETA) || !RQExperimentHelper::shouldNotifyDetinationETA())
        return;
    schedule(scheduled().eta, kRQLocalNotificationTypeETA, "destination_local_notification_eta", seconds);
}

void RQLocalNotificationHelper::cancelDestinationEntryNotification()
{
    cancel(scheduled().destinationEntry);
}

void RQLocalNotificationHelper::cancelETANotification()
{
    cancel(scheduled().eta);
}

} // namespace rider
