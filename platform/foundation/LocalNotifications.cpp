/*
 * Keeps each pending notification in a map beside a one-shot timer, with the id as the only link
 * between the two. Scheduling turns the wall-clock date into a delay on the clock that drives the
 * timers. When a timer runs out, its callback passes the id to fire(), which takes the entry off
 * the map and posts it. Cancelling invalidates the timer and drops the entry.
 */
#include "platform/foundation/LocalNotifications.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstances.h"

#include <algorithm>

namespace platform {

struct LocalNotificationScheduler::Entry {
    LocalNotification notification;
    std::shared_ptr<Timer> timer;
};

LocalNotificationScheduler::LocalNotificationScheduler() = default;

LocalNotificationScheduler::~LocalNotificationScheduler()
{
    for (auto& [identifier, entry] : m_entries)
        entry->timer->invalidate();
}

LocalNotificationScheduler& LocalNotificationScheduler::shared()
{
    assertMainThread();
    return *SharedInstances::get<LocalNotificationScheduler>();
}

LocalNotificationID LocalNotificationScheduler::scheduleLocalNotification(LocalNotification notification)
{
    assertMainThread();
    // Counts up from 1 and is not reused, so a stale id cannot cancel a later notification, and 0
    // still means not scheduled.
    const LocalNotificationID identifier = m_nextIdentifier++;
    notification.identifier = identifier;

    Clock& clock = Clock::current();
    // Stays zero without a date. A date of 1000 read at 940 gives 60 seconds; read at 1060 it
    // gives -60, raised to zero.
    Duration delay = Duration::zero();
    if (notification.fireDate)
        delay = std::max(Duration::zero(), fromSeconds(*notification.fireDate - clock.secondsSince1970()));

    auto entry = std::make_unique<Entry>();
    entry->notification = std::move(notification);
    // The callback holds the scheduler weakly because the scheduler owns the entry and the entry
    // its timer; a strong reference could close a cycle.
    entry->timer = Timer::scheduledAt(clock.now() + delay, Duration::zero(), Timer::Repeats::No,
        [weakSelf = weakAs<LocalNotificationScheduler>(), identifier](Timer&) {
            if (auto self = weakSelf.lock())
                self->fire(identifier);
        });
    m_entries.emplace(identifier, std::move(entry));
    return identifier;
}

bool LocalNotificationScheduler::cancelLocalNotification(LocalNotificationID identifier)
{
    assertMainThread();
    auto it = m_entries.find(identifier);
    if (it == m_entries.end())
        return false;
    it->second->timer->invalidate();
    m_entries.erase(it);
    return true;
}

void LocalNotificationScheduler::cancelAllLocalNotifications()
{
    assertMainThread();
    // Empties the member before any timer is touched; clear() follows because a moved-from map has
    // unspecified contents.
    auto entries = std::move(m_entries);
    m_entries.clear();
    for (auto& [identifier, entry] : entries)
        entry->timer->invalidate();
}

std::vector<LocalNotification> LocalNotificationScheduler::scheduledLocalNotifications() const
{
    assertMainThread();
    std::vector<LocalNotification> scheduled;
    scheduled.reserve(m_entries.size());
    for (const auto& [identifier, entry] : m_entries)
        scheduled.push_back(entry->notification);
    // Ids grow with scheduling, so a stable sort by date keeps equal dates in scheduling order.
    std::stable_sort(scheduled.begin(), scheduled.end(),
        [](const LocalNotification& a, const LocalNotification& b) { return a.fireDate < b.fireDate; });
    return scheduled;
}

void LocalNotificationScheduler::fire(LocalNotificationID identifier)
{
    auto it = m_entries.find(identifier);
    if (it == m_entries.end())
        return;
    // Off the list before anyone hears of it, so that an observer may schedule or cancel freely.
    auto fired = std::make_shared<FiredLocalNotification>(std::move(it->second->notification));
    // The notification was moved out above, since erasing destroys the entry; from here on only
    // `fired` holds it.
    m_entries.erase(it);

    Notification posted(
        kLocalNotificationFiredNotification, shared_from_this(), fired->notification().userInfo);
    posted.withUserObject(kLocalNotificationUserObjectKey, fired);
    NotificationCenter::defaultCenter().post(posted);
}

} // namespace platform
