/*
 * Drives the local notification scheduler on a test clock: each test schedules notifications at
 * offsets from the current time, advances the clock and compares what fired with what should have.
 * The fixture observes the fired notification on the default center and appends its alert body to
 * m_fired, so that list shows both which ones fired and in what order. Scheduler and center are
 * shared instances, so the tests reach them through accessors and own neither. Besides order, the
 * tests pin down cancelling, changes made while a notification is firing, and the uniqueness of
 * identifiers.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/LocalNotifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <string>
#include <vector>

using namespace tavo::test;
using platform::LocalNotification;
using platform::LocalNotificationScheduler;

namespace {

class LocalNotificationsTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // The token has to be a member, because dropping it ends the observation and m_fired would
        // then stay empty.
        m_token = platform::NotificationCenter::defaultCenter().addObserver(
            platform::kLocalNotificationFiredNotification, nullptr, [this](const platform::Notification& n) {
                // The fired notification travels as a user object beside the JSON, and the cast
                // gives null when the object is missing or of another type.
                auto fired = std::dynamic_pointer_cast<platform::FiredLocalNotification>(
                    n.userObject(platform::kLocalNotificationUserObjectKey));
                // A failure here leaves only the lambda, not the test, but it keeps the lines
                // below from dereferencing null.
                ASSERT_TRUE(fired);
                EXPECT_EQ(n.userInfo(), fired->notification().userInfo);
                m_fired.push_back(fired->notification().alertBody);
            });
    }

    LocalNotificationScheduler& scheduler() { return LocalNotificationScheduler::shared(); }

    // A notification `seconds` from now on the wall clock.
    LocalNotification in(double seconds, std::string body)
    {
        // The date is absolute, so it is fixed by the clock's time at this call and later advances
        // count against it. A negative offset gives a date already past.
        LocalNotification notification;
        notification.fireDate = clock().secondsSince1970() + seconds;
        notification.alertBody = std::move(body);
        return notification;
    }

    // Keeps the order in which the scheduler lists its notifications, so comparing the result
    // checks order as well as content.
    std::vector<std::string> scheduledBodies()
    {
        std::vector<std::string> bodies;
        for (const auto& notification : scheduler().scheduledLocalNotifications())
            bodies.push_back(notification.alertBody);
        return bodies;
    }

    std::vector<std::string> m_fired;
    platform::ObserverToken m_token;
};

using Bodies = std::vector<std::string>;

TEST_F(LocalNotificationsTest, FiresAtItsDateWithEverythingItCarries)
{
    auto notification = in(600, "Prices have dropped");
    notification.alertAction = "Request";
    notification.soundName = platform::kLocalNotificationDefaultSoundName;
    notification.applicationIconBadgeNumber = 1;
    notification.userInfo = { { "store_notification_id", 2 } };
    const auto id = scheduler().scheduleLocalNotification(notification);
    // Zero is not a valid identifier, which lets a caller use it for "none yet".
    EXPECT_NE(id, 0u);

    const auto listed = scheduler().scheduledLocalNotifications();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].identifier, id);
    EXPECT_EQ(listed[0].fireDate, notification.fireDate);
    EXPECT_EQ(listed[0].alertAction, "Request");
    EXPECT_EQ(listed[0].soundName, "default");
    EXPECT_EQ(listed[0].applicationIconBadgeNumber, 1);
    EXPECT_EQ(listed[0].userInfo["store_notification_id"], 2);

    // One second short of the 600, nothing may have fired. The next second reaches the date
    // exactly, which is enough to fire.
    clock().advance(599s);
    EXPECT_TRUE(m_fired.empty());
    clock().advance(1s);
    EXPECT_EQ(m_fired, Bodies { "Prices have dropped" });
    // A fired notification is no longer scheduled and does not fire again.
    EXPECT_TRUE(scheduler().scheduledLocalNotifications().empty());
    clock().advance(3600s);
    EXPECT_EQ(m_fired.size(), 1u);
}

TEST_F(LocalNotificationsTest, ListsEarliestFirstAndFiresInThatOrder)
{
    // Scheduled out of date order, with two sharing the offset of 300 seconds: those two keep the
    // order in which they were scheduled.
    scheduler().scheduleLocalNotification(in(300, "third"));
    scheduler().scheduleLocalNotification(in(60, "first"));
    scheduler().scheduleLocalNotification(in(300, "fourth"));
    scheduler().scheduleLocalNotification(in(120, "second"));
    const Bodies order { "first", "second", "third", "fourth" };
    EXPECT_EQ(scheduledBodies(), order);
    // A single advance passes all four dates, and they must still fire one after another by date.
    clock().advance(1h);
    EXPECT_EQ(m_fired, order);
}

TEST_F(LocalNotificationsTest, APastOrMissingDateFiresAtTheNextTurn)
{
    scheduler().scheduleLocalNotification(in(-30, "late"));
    // The fire date keeps its default value, which sorts before a date thirty seconds ago, so
    // "now" is listed ahead of "late" although it was scheduled second.
    LocalNotification undated;
    undated.alertBody = "now";
    scheduler().scheduleLocalNotification(undated);
    EXPECT_EQ(scheduledBodies(), (Bodies { "now", "late" }));
    EXPECT_TRUE(m_fired.empty()); // Never inside the call that schedules.
    runPending();
    // Only the number is checked, so this test does not fix the order in which the two overdue
    // ones fire.
    EXPECT_EQ(m_fired.size(), 2u);
    EXPECT_TRUE(scheduledBodies().empty());
}

TEST_F(LocalNotificationsTest, CancelsOneOrAll)
{
    const auto first = scheduler().scheduleLocalNotification(in(60, "first"));
    scheduler().scheduleLocalNotification(in(120, "second"));
    EXPECT_TRUE(scheduler().cancelLocalNotification(first));
    // The result tells whether something was removed, so a second cancel of the same identifier
    // fails just as an unknown one does.
    EXPECT_FALSE(scheduler().cancelLocalNotification(first));
    EXPECT_FALSE(scheduler().cancelLocalNotification(12345));
    EXPECT_EQ(scheduledBodies(), Bodies { "second" });
    clock().advance(1h);
    EXPECT_EQ(m_fired, Bodies { "second" });

    // A fired one can no longer be cancelled.
    const auto fired = scheduler().scheduleLocalNotification(in(10, "fired"));
    clock().advance(10s);
    EXPECT_FALSE(scheduler().cancelLocalNotification(fired));

    scheduler().scheduleLocalNotification(in(60, "a"));
    // Already due but not yet fired, as no turn of the run loop has passed. Cancelling all must
    // catch this one too.
    scheduler().scheduleLocalNotification(in(-1, "b"));
    scheduler().cancelAllLocalNotifications();
    EXPECT_TRUE(scheduledBodies().empty());
    clock().advance(1h);
    EXPECT_EQ(m_fired, (Bodies { "second", "fired" }));
    // Neither fired nor cancelled notifications may leave a timer behind in the main run loop.
    EXPECT_EQ(platform::RunLoop::main().scheduledTimerCountForTesting(), 0u);
}

TEST_F(LocalNotificationsTest, AnObserverMayScheduleAndCancelWhileOneFires)
{
    // Declared before the observer, which captures it by reference, and filled in once the second
    // notification has its identifier, before the clock moves.
    platform::LocalNotificationID pending = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        platform::kLocalNotificationFiredNotification, nullptr, [&](const platform::Notification&) {
            // The fixture's observer was added earlier and has already appended when this one
            // runs, so a size of one means "first" is firing. At "follow-up" the size is two,
            // which keeps the block from scheduling again.
            if (m_fired.size() == 1) {
                EXPECT_TRUE(scheduler().cancelLocalNotification(pending));
                scheduler().scheduleLocalNotification(in(60, "follow-up"));
            }
        });
    scheduler().scheduleLocalNotification(in(10, "first"));
    pending = scheduler().scheduleLocalNotification(in(20, "cancelled"));
    // "first" fires at 10 seconds, so the follow-up is due at 70. It can fire within this same
    // advance only if the clock stands at 10 while the observer runs, not already at the full
    // hour.
    clock().advance(1h);
    EXPECT_EQ(m_fired, (Bodies { "first", "follow-up" }));
}

TEST_F(LocalNotificationsTest, IdsAreNeverReused)
{
    const auto first = scheduler().scheduleLocalNotification(in(10, "a"));
    scheduler().cancelAllLocalNotifications();
    const auto second = scheduler().scheduleLocalNotification(in(10, "b"));
    EXPECT_NE(first, second);
    // The stale identifier must not reach the later notification, even though both were scheduled
    // for the same offset.
    EXPECT_FALSE(scheduler().cancelLocalNotification(first));
    EXPECT_EQ(scheduledBodies(), Bodies { "b" });
}

} // namespace
