/*
 * Tests the reminders that follow a trip's status: one to set a destination and one shortly before
 * arrival. A status change reads the shared trip, the rider's experiments and the types already
 * opened, then schedules or cancels local notifications. Tests therefore set the trip first,
 * report the status, and compare what is scheduled or, after moving the clock, what was recorded.
 * Opened reminders are counted per rider through a settings seam that the fixture backs with a
 * map.
 */
#include "rider/App/RQDesktopNotifications.h"
#include "rider/App/RQLocalNotificationHelper.h"
#include "rider/App/RQNotificationServices.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQExperiment.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Networking/RQLocalNotificationHelperSeam.h"
#include "rider/UI/RQUserDefaultsRiderSeam.h"

#include "support/PlatformTest.h"

#include "platform/foundation/LocalNotifications.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using rider::RQLocalNotificationHelper;
using platform::Json;

constexpr const char* kDestination = "notification_type_set_destination";
constexpr const char* kETA = "notification_type_eta";

// Puts the rider in both reminder experiments and gives each rider name a settings store of its
// own. Changing currentRider is enough to act as another rider on the same device.
class RQLocalNotificationHelperTest : public tavo::test::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // The odd spelling is part of the experiment's name and has to stay, or the rider would
        // not be in it.
        joinExperiment("destination_notify_destionation_not_set_v2");
        joinExperiment("destination_notify_eta_v2");
        // Answers with the member's present value, so a test can take the rider out of the
        // experiments later on.
        rider::RQApplicationHooks::shared().activeExperiments = [this] { return experiments; };
        // Each rider's own settings, as the per-rider store keeps them.
        auto& seam = rider::RQUserDefaultsRiderSeam::shared();
        // The rider is looked up on each call, and a key that was never stored gives nullopt
        // rather than a null value.
        seam.objectForKey = [this](const std::string& key) -> std::optional<Json> {
            auto& settings = riderSettings[currentRider];
            if (!settings.contains(key))
                return std::nullopt;
            return settings[key];
        };
        seam.setObjectForKey = [this](const Json& value, const std::string& key) { riderSettings[currentRider][key] = value; };
        // Counted so that tests can tell whether a change was also written out.
        seam.synchronize = [this] { ++synchronizations; };
    }
    void TearDown() override
    {
        // The hook is shared by the whole process and holds a pointer to this fixture, so it must
        // be cleared before the fixture goes away.
        rider::RQApplicationHooks::shared().activeExperiments = nullptr;
        PlatformTest::TearDown();
    }

    void joinExperiment(const std::string& name)
    {
        auto experiment = std::make_shared<rider::RQExperiment>();
        experiment->setTreatmentGroup(1);
        (*experiments)[name] = experiment;
    }

    // Fills the shared trip that the helper reads. It has to come before statusChanged(), which
    // takes no trip of its own.
    static void setTrip(std::optional<Json> eta, bool hasDestination)
    {
        auto trip = rider::RQTripRider::sharedInstance();
        trip->setETA(std::move(eta));
        trip->setDestinationLocation(
            hasDestination ? rider::RQLocation::create({ 37.77, -122.41 }, std::string("destination")) : nullptr);
    }

    // The scheduled reminders: type -> seconds from now until they fire.
    std::map<std::string, double> scheduled() const
    {
        // Fire times are turned into distances from the current clock, so expectations can be
        // written as 30 or 300 seconds. Each reminder must carry a type and a fire date; at()
        // throws without the first.
        std::map<std::string, double> result;
        const double now = platform::Clock::current().secondsSince1970();
        for (const auto& n : platform::LocalNotificationScheduler::shared().scheduledLocalNotifications())
            result[n.userInfo.at("store_notification_id").get<std::string>()] = *n.fireDate - now;
        return result;
    }

    // A notification as it comes back when the rider opens it, reduced to the type that the helper
    // counts by.
    static platform::LocalNotification opened(const std::string& type)
    {
        platform::LocalNotification n;
        n.userInfo = { { "store_notification_id", type } };
        return n;
    }

    std::optional<rider::RQActiveExperiments> experiments { rider::RQActiveExperiments {} };
    std::map<std::string, Json> riderSettings;
    std::string currentRider { "rider-a" };
    int synchronizations { 0 };
};

TEST_F(RQLocalNotificationHelperTest, StatusChangesScheduleAndCancelTheReminders)
{
    using Reminders = std::map<std::string, double>;
    struct Step {
        std::int32_t status;
        std::optional<Json> eta;
        bool hasDestination;
        Reminders expected;
    };
    // The ETA reminder fires one minute after the whole minutes of the ETA: 4 gives (4 + 1) * 60 =
    // 300 seconds, 4.9 is cut to 4 and also gives 300, "12 min" gives 780, and a missing ETA gives
    // 60. Each step lists everything that should be scheduled after it, so reminders left over
    // from earlier steps count as well.
    const std::vector<std::vector<Step>> sequences {
        // Dispatching: the destination reminder 30 s ahead; waiting with a destination: the ETA one.
        { { 2, std::nullopt, false, { { kDestination, 30 } } },
            { 3, Json(4), true, { { kDestination, 30 }, { kETA, 300 } } },
            { 4, Json(4), true, { { kDestination, 30 }, { kETA, 300 } } },
            { 0, Json(4), true, {} } },
        // Without a destination status 3 schedules and cancels nothing.
        { { 2, std::nullopt, false, { { kDestination, 30 } } }, { 3, Json(9), false, { { kDestination, 30 } } } },
        // Fractions and texts count whole minutes; no ETA counts 0.
        { { 3, Json(4.9), true, { { kETA, 300 } } } },
        { { 3, Json("12 min"), true, { { kETA, 780 } } } },
        { { 3, std::nullopt, true, { { kETA, 60 } } } },
        // Dispatching again cancels the ETA reminder; status 1 cancels both.
        { { 3, Json(2), true, { { kETA, 180 } } }, { 2, Json(2), true, { { kDestination, 30 } } },
            { 1, Json(2), true, {} } },
        // A second schedule of a type replaces the first.
        { { 3, Json(2), true, { { kETA, 180 } } }, { 3, Json(5), true, { { kETA, 360 } } } },
    };
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        for (const auto& step : sequences[i]) {
            setTrip(step.eta, step.hasDestination);
            RQLocalNotificationHelper::statusChanged(step.status);
            EXPECT_EQ(scheduled(), step.expected) << "sequence " << i << ", status " << step.status;
        }
        // Status 0 cancels both reminders, so the next sequence starts from nothing.
        RQLocalNotificationHelper::statusChanged(0);
        ASSERT_TRUE(scheduled().empty());
    }
}

TEST_F(RQLocalNotificationHelperTest, RemindersCarryTheirBodySoundAndTypeAndFireOnTheClock)
{
    // Starts the recording of fired reminders with a presenter that reports failure, so no real
    // desktop is involved.
    rider::RQDesktopNotifications::shared().start([](const platform::LocalNotification&) { return false; });
    // An ETA of 1 puts the arrival reminder (1 + 1) * 60 = 120 seconds ahead, well after the
    // destination one at 30.
    setTrip(Json(1), true);
    RQLocalNotificationHelper::statusChanged(2);
    RQLocalNotificationHelper::statusChanged(3);

    const auto list = platform::LocalNotificationScheduler::shared().scheduledLocalNotifications();
    ASSERT_EQ(list.size(), 2U);
    EXPECT_EQ(list[0].alertBody, "Where are you headed? Set your destination so your driver knows the way.");
    EXPECT_EQ(list[1].alertBody, "You are almost at your destination.");
    for (const auto& n : list)
        EXPECT_EQ(n.soundName, "push_notification.aif");

    // The clock stops one second short of the first reminder. One more second reaches 30, and
    // another 90 reach 120, where the second is due.
    clock().advance(std::chrono::seconds(29));
    runPending();
    EXPECT_TRUE(rider::RQDesktopNotifications::shared().records().empty());
    clock().advance(std::chrono::seconds(1));
    runPending();
    clock().advance(std::chrono::seconds(90));
    runPending();
    const auto& records = rider::RQDesktopNotifications::shared().records();
    ASSERT_EQ(records.size(), 2U);
    EXPECT_EQ(records[0].notification.userInfo, (Json { { "store_notification_id", kDestination } }));
    EXPECT_EQ(records[1].notification.userInfo, (Json { { "store_notification_id", kETA } }));
    // No notification service answered: still recorded.
    EXPECT_FALSE(records[0].shownOnDesktop);
}

TEST_F(RQLocalNotificationHelperTest, AnOpenedTypeIsNeverScheduledAgainForThatRider)
{
    // Opening a reminder stores a count under its type and writes the settings out once.
    RQLocalNotificationHelper::receivedLocalNotification(opened(kDestination));
    EXPECT_EQ(riderSettings["rider-a"]["seen-local-notification-hash"], (Json { { kDestination, 1 } }));
    EXPECT_EQ(synchronizations, 1);
    RQLocalNotificationHelper::receivedLocalNotification(opened(kDestination));
    EXPECT_EQ(RQLocalNotificationHelper::seenCountForType(kDestination), 2);

    // Both statuses are reported, but only the ETA reminder appears, at (3 + 1) * 60 = 240
    // seconds, because the destination type has been opened before.
    setTrip(Json(3), true);
    RQLocalNotificationHelper::statusChanged(2);
    RQLocalNotificationHelper::statusChanged(3);
    EXPECT_EQ(scheduled(), (std::map<std::string, double> { { kETA, 240 } }));

    // Another rider on the same device still gets it.
    RQLocalNotificationHelper::statusChanged(0);
    currentRider = "rider-b";
    RQLocalNotificationHelper::statusChanged(2);
    EXPECT_EQ(scheduled(), (std::map<std::string, double> { { kDestination, 30 } }));
}

TEST_F(RQLocalNotificationHelperTest, NotificationsWithoutATypeAndRidersOutOfTheExperimentCountNothing)
{
    // Three notifications without a usable type: another key, no user info at all, and a number
    // where text is expected. None may be counted or written out.
    platform::LocalNotification untyped;
    untyped.userInfo = { { "other", 1 } };
    RQLocalNotificationHelper::receivedLocalNotification(untyped);
    RQLocalNotificationHelper::receivedLocalNotification(platform::LocalNotification {});
    platform::LocalNotification numeric;
    numeric.userInfo = { { "store_notification_id", 7 } };
    RQLocalNotificationHelper::receivedLocalNotification(numeric);
    // Merely reading a setting creates the rider's entry in the map, so an entry is allowed as
    // long as the hash is not in it.
    EXPECT_TRUE(riderSettings.empty() || !riderSettings["rider-a"].contains("seen-local-notification-hash"));
    EXPECT_EQ(synchronizations, 0);

    // A damaged hash reads as nothing seen and is replaced by a sound one.
    riderSettings["rider-a"]["seen-local-notification-hash"] = "garbage";
    RQLocalNotificationHelper::receivedLocalNotification(opened(kETA));
    EXPECT_EQ(riderSettings["rider-a"]["seen-local-notification-hash"], (Json { { kETA, 1 } }));

    // The list of experiments is still there but empty, which is not the same as having no list;
    // no reminder may come of it.
    experiments->clear();
    RQLocalNotificationHelper::statusChanged(2);
    EXPECT_TRUE(scheduled().empty());
}

TEST_F(RQLocalNotificationHelperTest, ThePingControllerSeamReachesTheHelperOnceInstalled)
{
    // Connects the seam to the helper and starts the recording; the presenter reports success this
    // time.
    rider::RQInstallNotificationServices([](const platform::LocalNotification&) { return true; });
    rider::RQLocalNotificationHelperSeam::shared().statusChanged(2);
    EXPECT_EQ(scheduled(), (std::map<std::string, double> { { kDestination, 30 } }));
    clock().advance(std::chrono::seconds(30));
    runPending();
    ASSERT_EQ(rider::RQDesktopNotifications::shared().records().size(), 1U);
    // The flag repeats what the presenter returned, in contrast to the failing presenter used
    // earlier.
    EXPECT_TRUE(rider::RQDesktopNotifications::shared().records()[0].shownOnDesktop);
}

} // namespace
