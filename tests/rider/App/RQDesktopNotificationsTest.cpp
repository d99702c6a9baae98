/*
 * Tests that a reminder is recorded, marked as not shown and logged when the desktop has no
 * notification service. The session bus address is pointed at a missing socket before the real
 * presenter is started, and is put back at the end.
 */
#include "rider/App/RQDesktopNotifications.h"

#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

class RQDesktopNotificationsTest : public tavo::test::PlatformTest {};

TEST_F(RQDesktopNotificationsTest, WithoutANotificationServiceShowingFailsAndTheRecordIsStillKept)
{
    // A session bus that is not there: the desktop has no notification service to answer.
    const char* previous = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied at once, because a later setenv may invalidate the pointer that getenv returned.
    const std::string restore = previous ? previous : "";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tavo-no-bus", 1);
    // Started only after the address has been changed, so that the presenter cannot reach a real
    // desktop.
    rider::RQDesktopNotifications::shared().start(rider::RQShowDesktopNotification);

    platform::LocalNotification reminder;
    reminder.alertBody = "Set your destination";
    reminder.soundName = "push_notification.aif";
    platform::LocalNotificationScheduler::shared().scheduleLocalNotification(reminder);
    runPending();

    const auto& records = rider::RQDesktopNotifications::shared().records();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_FALSE(records[0].shownOnDesktop);
    EXPECT_EQ(records[0].notification.alertBody, "Set your destination");
    const auto lines = loggedLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
        [](const std::string& line) { return line.starts_with("Desktop notification"); }));
    // The environment belongs to the whole process, so a variable that was unset before is removed
    // again rather than left empty.
    if (previous)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", restore.c_str(), 1);
    else
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace
