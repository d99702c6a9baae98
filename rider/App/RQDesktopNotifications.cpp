/*
 * Passes each fired local notification to a presenter and records what came of it. The
 * notification centre calls fired, which unwraps the payload, asks the presenter and appends a
 * record. RQShowDesktopNotification fits as that presenter and never touches the records, so a
 * failed display still leaves its entry.
 */
#include "rider/App/RQDesktopNotifications.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstances.h"

#include <libnotify/notify.h>

#include <string>

namespace rider {

namespace {

constexpr const char* kApplicationName = "Tavo";

bool notifyReady()
{
    // Initialised on the first call only, so a failed start is not retried: later calls return the
    // same false.
    static const bool ready = notify_init(kApplicationName) != 0;
    return ready;
}

} // namespace

bool RQShowDesktopNotification(const platform::LocalNotification& notification)
{
    if (!notifyReady()) {
        platform::log("Desktop notifications are unavailable: the notification library did not start");
        return false;
    }
    NotifyNotification* shown = notify_notification_new(kApplicationName, notification.alertBody.c_str(), nullptr);
    if (notification.soundName)
        notify_notification_set_hint_string(shown, "sound-name", notification.soundName->c_str());
    GError* error = nullptr;
    const bool ok = notify_notification_show(shown, &error) != 0;
    if (!ok) {
        // A failure may leave error null, so it is checked before its message is read.
        platform::log(std::string("Desktop notification not shown: ") + (error ? error->message : "no notification service"));
        if (error)
            g_error_free(error);
    }
    // The notification created above is owned here and released on success and failure alike.
    g_object_unref(G_OBJECT(shown));
    return ok;
}

RQDesktopNotifications& RQDesktopNotifications::shared()
{
    return *platform::SharedInstances::get<RQDesktopNotifications>();
}

void RQDesktopNotifications::start(Presenter presenter)
{
    // Stored before the observer is added, so the first notification already finds it.
    m_presenter = std::move(presenter);
    m_observer = platform::NotificationCenter::defaultCenter().addObserver(
        platform::kLocalNotificationFiredNotification, nullptr, platform::weakMethod(this, &RQDesktopNotifications::fired));
}

void RQDesktopNotifications::fired(const platform::Notification& notification)
{
    const auto fired = std::dynamic_pointer_cast<platform::FiredLocalNotification>(
        notification.userObject(platform::kLocalNotificationUserObjectKey));
    if (!fired)
        return;
    // Without a presenter the entry is still recorded, as not shown.
    Record record { fired->notification(), false };
    if (m_presenter)
        record.shownOnDesktop = m_presenter(record.notification);
    m_records.push_back(std::move(record));
}

} // namespace rider
