/*
 * Feeds RQUserLocation with fixes, errors and permission changes through the shared LocationSource
 * and checks the locations it reports, the notifications it posts and how its timed waits end.
 * Input pushed into the source is delivered when pending work runs, so a test pushes, runs and
 * then looks. Time moves only by advancing the test clock, which lets the limits of waits be
 * checked exactly. The fixture's observers append to one list of posted names that the tests
 * compare or count. Permission has to be set before the case begins, because it decides whether
 * fixes arrive.
 */
#include "rider/Models/Location/RQUserLocation.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/location/Location.h"
#include "platform/location/LocationSource.h"
#include "support/PlatformTest.h"

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::AuthorizationStatus;
using platform::Coordinate2D;
using platform::Location;
using platform::LocationSource;
using rider::RQUserLocation;

// The default course of -1 stands for an unknown course; interpolatedCourse then has to work one
// out from two fixes.
Location fixAt(Coordinate2D coordinate, double course = -1)
{
    return Location(coordinate, 0, 5, -1, course, -1, 0);
}

// Starts each test with permission granted and with both notifications being recorded. No user
// location is created here, so a test can still change the source before its first call of
// sharedInstance().
class RQUserLocationTest : public tavo::test::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // Both names append to the same list, so a test can check the order in which different
        // notifications were posted.
        for (const char* name : { rider::kRQUserLocationChangedNotification, rider::kRQUserAuthorizationStatusChangedNotification })
            m_observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(name, nullptr,
                [this](const platform::Notification& n) {
                    posted.push_back(n.name());
                    // Checked on each post in each test: neither notification carries a sender or
                    // user info, so observers have to ask the shared instance for the new state.
                    EXPECT_FALSE(n.sender());
                    EXPECT_TRUE(n.userInfo().is_null());
                }));
        // Granted up front so that fixes arrive without a call of start(). Tests about missing
        // permission override this before they create the user location.
        LocationSource::shared().setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    }

    // A fresh device and no user location, for the next case of a table.
    void startCase()
    {
        // The user location goes before the source, so that no manager of the last case outlives
        // the source it listened to. The caller must hold no reference to it any more.
        RQUserLocation::destroySharedInstance();
        platform::SharedInstances::destroy<LocationSource>();
        LocationSource::shared().setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
        // Cleared last, so that nothing posted while the old case was torn down counts for the new
        // one. The observers stay registered.
        posted.clear();
    }
    // A fix from the device, delivered.
    void pushFix(Coordinate2D coordinate, double course = -1)
    {
        // Pushing alone is not enough: the user location sees the fix once the pending work has
        // run.
        LocationSource::shared().pushLocation(fixAt(coordinate, course));
        runPending();
    }
    // Counts location changes only, so notifications about permission in the same test do not
    // disturb the number.
    int locationChangedCount() const
    {
        return static_cast<int>(std::count(posted.begin(), posted.end(), std::string(rider::kRQUserLocationChangedNotification)));
    }
    // Records the outcomes of a wait.
    std::function<void(bool)> recordInto(std::vector<bool>& outcomes)
    {
        // Keeps a reference, so the vector must outlive the wait. An entry of true means the limit
        // passed, false means a fix arrived, and the size tells how often the block was called.
        return [&outcomes](bool timedOut) { outcomes.push_back(timedOut); };
    }

    // Names in the order of posting, from the start of the test or the last clear().
    std::vector<std::string> posted;

private:
    // Declared after posted, so the tokens are destroyed before the list their observers write to.
    std::vector<platform::ObserverToken> m_observers;
};

TEST_F(RQUserLocationTest, UpdatesFromCreationAndAsksForPermissionOnlyOnStart)
{
    // Replaces the source that SetUp authorized, so that this test starts without permission.
    platform::SharedInstances::destroy<LocationSource>();
    auto& source = LocationSource::shared();
    // Only prepares the answer; it takes effect when start() asks.
    source.setAnswerToAuthorizationRequest(AuthorizationStatus::AuthorizedWhenInUse);
    // Pushed before anyone listens: the device remembers it as its current fix and delivers it
    // once permission is there.
    source.pushLocation(fixAt({ 4, 5 }));

    auto userLocation = RQUserLocation::sharedInstance();
    runPending();
    // The manager is already updating, yet without permission it neither asks nor receives the
    // fix.
    EXPECT_TRUE(userLocation->locationManagerForTesting()->isUpdatingLocation());
    EXPECT_EQ(source.authorizationRequestCount(), 0);
    EXPECT_FALSE(userLocation->location());

    userLocation->start();
    runPending();
    EXPECT_EQ(source.authorizationRequestCount(), 1);
    // The permission is announced before the fix that it makes possible.
    EXPECT_EQ(posted, std::vector<std::string>({ "user-authorization-status-changed", "user-location-changed" }));
    ASSERT_TRUE(userLocation->location());
    EXPECT_EQ(userLocation->location()->coordinate(), (Coordinate2D { 4, 5 }));
}

TEST_F(RQUserLocationTest, AFixEndsAWaitOnceAndItsLimitLaterDoesNothing)
{
    auto userLocation = RQUserLocation::sharedInstance();
    std::vector<bool> outcomes;
    userLocation->waitForNewLocationWithTimeout(2, recordInto(outcomes));
    // One second into a limit of two, so the fix comes first and the outcome is false.
    clock().advance(1s);
    pushFix({ 1, 1 });
    EXPECT_EQ(outcomes, std::vector<bool>({ false }));
    // Now at six seconds, well past the limit. A second entry would mean the limit was still
    // active after the fix.
    clock().advance(5s);
    EXPECT_EQ(outcomes, std::vector<bool>({ false }));
}

TEST_F(RQUserLocationTest, OneFixEndsEveryPendingWait)
{
    auto userLocation = RQUserLocation::sharedInstance();
    std::vector<bool> first, second;
    userLocation->waitForNewLocationWithTimeout(2, recordInto(first));
    userLocation->waitForNewLocationWithTimeout(30, recordInto(second));
    pushFix({ 1, 1 });
    EXPECT_EQ(first, std::vector<bool>({ false }));
    EXPECT_EQ(second, std::vector<bool>({ false }));
    // Passes both limits, 2 and 30 seconds. A total of two entries means one call for each wait.
    clock().advance(60s);
    EXPECT_EQ(first.size() + second.size(), 2u);
}

TEST_F(RQUserLocationTest, AWaitWithoutAFixTimesOutAtItsLimitAndLeavesOthersPending)
{
    auto userLocation = RQUserLocation::sharedInstance();
    std::vector<bool> shortWait, longWait;
    userLocation->waitForNewLocationWithTimeout(1.5, recordInto(shortWait));
    userLocation->waitForNewLocationWithTimeout(10, recordInto(longWait));

    // One nanosecond short of 1.5 seconds. The fraction of the limit counts: cut to whole seconds,
    // the wait would have ended at 1 s.
    clock().advance(1500ms - 1ns);
    EXPECT_TRUE(shortWait.empty());
    clock().advance(1ns);
    EXPECT_EQ(shortWait, std::vector<bool>({ true }));
    EXPECT_TRUE(longWait.empty());

    // The long wait is 1.5 seconds into its 10 and has to be untouched by the end of the short
    // one.
    pushFix({ 1, 1 });
    EXPECT_EQ(shortWait, std::vector<bool>({ true }));
    EXPECT_EQ(longWait, std::vector<bool>({ false }));
}

TEST_F(RQUserLocationTest, WaitsEndOnlyByTheirLimitWithoutPermission)
{
    // Set before the user location exists, so it never has permission during this test.
    LocationSource::shared().setAuthorizationStatus(AuthorizationStatus::Denied);
    auto userLocation = RQUserLocation::sharedInstance();
    std::vector<bool> outcomes;
    userLocation->waitForNewLocationWithTimeout(15, recordInto(outcomes));
    // This fix must not end the wait. The single true below shows that only the 15 seconds did.
    LocationSource::shared().pushLocation(fixAt({ 1, 1 }));
    clock().advance(15s);
    EXPECT_EQ(outcomes, std::vector<bool>({ true }));
    EXPECT_FALSE(userLocation->location());
}

TEST_F(RQUserLocationTest, AWaitWithoutABlockDoesNothing)
{
    auto userLocation = RQUserLocation::sharedInstance();
    // The clock then passes the limit and a fix follows, the two moments at which a stored empty
    // block would be called.
    userLocation->waitForNewLocationWithTimeout(1, nullptr);
    clock().advance(2s);
    pushFix({ 1, 1 });
    EXPECT_EQ(locationChangedCount(), 1);
}

// The block adds a wait while the fix is still ending the earlier ones. The new wait must not be
// ended by that same fix, or a block that always waits again would never return.
TEST_F(RQUserLocationTest, AWaitStartedByAnEndingWaitWaitsForTheNextFix)
{
    auto userLocation = RQUserLocation::sharedInstance();
    std::vector<bool> again;
    userLocation->waitForNewLocationWithTimeout(5, [&](bool) {
        userLocation->waitForNewLocationWithTimeout(5, recordInto(again));
    });
    pushFix({ 1, 1 });
    EXPECT_TRUE(again.empty());
    pushFix({ 2, 2 });
    EXPECT_EQ(again, std::vector<bool>({ false }));
}

TEST_F(RQUserLocationTest, AWaitPendingWhenTheInstanceIsDestroyedStillEndsByItsLimit)
{
    std::vector<bool> outcomes;
    // The temporary reference is gone at the end of this statement, so destroying the shared
    // instance really ends it. The wait must not depend on the object: no fix reaches it any more,
    // but its limit still calls the block.
    RQUserLocation::sharedInstance()->waitForNewLocationWithTimeout(3, recordInto(outcomes));
    RQUserLocation::destroySharedInstance();
    pushFix({ 1, 1 });
    EXPECT_TRUE(outcomes.empty());
    clock().advance(3s);
    EXPECT_EQ(outcomes, std::vector<bool>({ true }));
}

// The previous location changes only when a new fix differs in latitude or longitude. With (1,1),
// (2,2), (2,2) it stays (1,1), because the repeat is no move; a following (3,3) makes it (2,2).
TEST_F(RQUserLocationTest, KeepsTheFixBeforeTheLatestThatMoved)
{
    struct Case {
        const char* name;
        std::vector<Coordinate2D> fixes;
        // Empty when no earlier fix with another coordinate exists.
        std::optional<Coordinate2D> previous;
    };
    const Case cases[] = {
        { "first fix", { { 1, 1 } }, std::nullopt },
        { "first fix at the origin", { { 0, 0 } }, std::nullopt },
        { "moved", { { 1, 1 }, { 2, 2 } }, Coordinate2D { 1, 1 } },
        { "only the longitude moved", { { 1, 1 }, { 1, 2 } }, Coordinate2D { 1, 1 } },
        { "only the latitude moved", { { 1, 1 }, { 2, 1 } }, Coordinate2D { 1, 1 } },
        { "same coordinate again keeps the earlier one", { { 1, 1 }, { 2, 2 }, { 2, 2 } }, Coordinate2D { 1, 1 } },
        { "moved after standing still", { { 1, 1 }, { 2, 2 }, { 2, 2 }, { 3, 3 } }, Coordinate2D { 2, 2 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startCase();
        auto userLocation = RQUserLocation::sharedInstance();
        std::vector<bool> outcomes;
        for (auto coordinate : c.fixes) {
            // A new wait for each fix, since a wait ends only once.
            userLocation->waitForNewLocationWithTimeout(10, recordInto(outcomes));
            pushFix(coordinate);
        }
        EXPECT_EQ(userLocation->previousLocation().has_value(), c.previous.has_value());
        // A mismatch was already reported above; this only avoids reading an empty optional.
        if (c.previous && userLocation->previousLocation()) {
            EXPECT_EQ(userLocation->previousLocation()->coordinate(), *c.previous);
        }
        // Every fix, moved or not, is announced and ends the waits.
        EXPECT_EQ(locationChangedCount(), static_cast<int>(c.fixes.size()));
        EXPECT_EQ(outcomes, std::vector<bool>(c.fixes.size(), false));
    }
}

TEST_F(RQUserLocationTest, AFakeLocationReplacesTheDevicesUntilCleared)
{
    auto userLocation = RQUserLocation::sharedInstance();
    pushFix({ 1, 1 });
    // Announced at once, without running pending work, unlike a fix from the device.
    userLocation->setFakeLocation(fixAt({ 50, 8 }));
    EXPECT_EQ(locationChangedCount(), 2);
    EXPECT_EQ(userLocation->location()->coordinate(), (Coordinate2D { 50, 8 }));

    // The device's fix is announced and remembered although the reported location stays the fake
    // one. That is why clearing the fake below reveals (2, 2) and not (1, 1).
    pushFix({ 2, 2 });
    EXPECT_EQ(locationChangedCount(), 3);
    EXPECT_EQ(userLocation->location()->coordinate(), (Coordinate2D { 50, 8 }));
    EXPECT_EQ(userLocation->fakeLocation()->coordinate(), (Coordinate2D { 50, 8 }));

    userLocation->setFakeLocation(std::nullopt);
    EXPECT_EQ(locationChangedCount(), 4);
    EXPECT_EQ(userLocation->location()->coordinate(), (Coordinate2D { 2, 2 }));
}

// Courses are degrees clockwise from north and coordinates are latitude, then longitude: from
// (0,0) to (0,1) is east, 90. A course given by the fix is used before one worked out from two
// fixes.
TEST_F(RQUserLocationTest, InterpolatedCourse)
{
    struct Case {
        const char* name;
        std::vector<Coordinate2D> fixes;
        // Given to the last fix only; the earlier ones get -1.
        double lastCourse;
        // Without any location the result is 0, but a lone fix of unknown course gives its own -1.
        double expected;
    };
    const Case cases[] = {
        { "no location", {}, -1, 0 },
        { "north", { { 0, 0 }, { 1, 0 } }, -1, 0 },
        { "east", { { 0, 0 }, { 0, 1 } }, -1, 90 },
        { "south", { { 1, 0 }, { 0, 0 } }, -1, 180 },
        { "west", { { 0, 1 }, { 0, 0 } }, -1, 270 },
        { "a known course wins", { { 0, 0 }, { 0, 1 } }, 45, 45 },
        { "unknown course and no previous fix", { { 3, 3 } }, -1, -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startCase();
        auto userLocation = RQUserLocation::sharedInstance();
        for (std::size_t i = 0; i < c.fixes.size(); ++i)
            pushFix(c.fixes[i], i + 1 == c.fixes.size() ? c.lastCourse : -1);
        EXPECT_NEAR(userLocation->interpolatedCourse(), c.expected, 1e-9);
    }
}

TEST_F(RQUserLocationTest, InterpolatedCourseOfAFakeLocationStartsAtTheDevicesPreviousFix)
{
    auto userLocation = RQUserLocation::sharedInstance();
    pushFix({ 10, 10 });
    pushFix({ 0, 0 });
    userLocation->setFakeLocation(fixAt({ 0, 1 }));
    // From (10, 10), the previous device fix, to the fake (0, 1): south-west.
    double course = userLocation->interpolatedCourse();
    // Starting from the latest device fix (0, 0) instead would give 90, due east, which lies
    // outside this range.
    EXPECT_GT(course, 180);
    EXPECT_LT(course, 270);
}

TEST_F(RQUserLocationTest, AnnouncesEveryChangeOfPermission)
{
    auto userLocation = RQUserLocation::sharedInstance();
    LocationSource::shared().setAuthorizationStatus(AuthorizationStatus::Denied);
    // Run after each change, so that the two are delivered one by one and not only as the final
    // state.
    runPending();
    LocationSource::shared().setAuthorizationStatus(AuthorizationStatus::AuthorizedAlways);
    runPending();
    EXPECT_EQ(posted, std::vector<std::string>(2, "user-authorization-status-changed"));
}

TEST_F(RQUserLocationTest, ErrorsKeepTheLastFixAndAnnounceNothing)
{
    auto userLocation = RQUserLocation::sharedInstance();
    pushFix({ 1, 1 });
    // Drops the announcement of the fix, so that anything left afterwards comes from the error.
    posted.clear();
    LocationSource::shared().pushError({ "LocationError", 0, "unknown", {} });
    runPending();
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(userLocation->location()->coordinate(), (Coordinate2D { 1, 1 }));
}

TEST_F(RQUserLocationTest, AccuracyAndPausingGoStraightToTheManager)
{
    auto userLocation = RQUserLocation::sharedInstance();
    const auto& manager = userLocation->locationManagerForTesting();
    EXPECT_EQ(userLocation->accuracy(), platform::kLocationAccuracyBest);
    // Set on the user location and read from the manager, which shows that the value is passed on.
    userLocation->setAccuracy(100);
    EXPECT_EQ(manager->desiredAccuracy(), 100);
    userLocation->setPausesLocationUpdatesAutomatically(false);
    EXPECT_FALSE(manager->pausesLocationUpdatesAutomatically());
    EXPECT_FALSE(userLocation->pausesLocationUpdatesAutomatically());
}

TEST_F(RQUserLocationTest, DestroyingTheSharedInstanceStopsItsManagerAndTheNextHasANewOne)
{
    auto first = RQUserLocation::sharedInstance();
    // Weak, so that the test can see the manager end without keeping it alive.
    std::weak_ptr<platform::LocationManager> firstManager = first->locationManagerForTesting();
    pushFix({ 1, 1 });
    // The local reference has to go first, or it would keep the object and its manager alive after
    // the shared one is destroyed.
    first.reset();
    RQUserLocation::destroySharedInstance();
    EXPECT_TRUE(firstManager.expired());

    auto second = RQUserLocation::sharedInstance();
    EXPECT_TRUE(second->locationManagerForTesting()->isUpdatingLocation());
    // Only the new manager is left, so the old one has signed off from the source.
    EXPECT_EQ(LocationSource::shared().managerCountForTesting(), 1u);
    // The new manager starts from the device's current fix, with no history.
    runPending();
    EXPECT_EQ(second->location()->coordinate(), (Coordinate2D { 1, 1 }));
    EXPECT_FALSE(second->previousLocation());
}

} // namespace
