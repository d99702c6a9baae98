/*
 * Checks how location managers pass on fixes, errors and permission changes from one shared
 * source. A test sets up the source, creates managers that report to a recording delegate, pushes
 * something into the source and then runs the pending main queue work. Delivery happens in that
 * last step, so what is checked before it shows the state while a callback is still on its way.
 * The recorded lines are compared as text, which checks content and order together. Tests that
 * walk through a table replace the source before each case, because its status and its current fix
 * would otherwise carry over.
 */
#include "platform/location/LocationManager.h"

#include "platform/foundation/SharedInstances.h"
#include "platform/location/LocationSource.h"
#include "support/PlatformTest.h"

#include <string>
#include <vector>

namespace {

using platform::AuthorizationStatus;
using platform::Coordinate2D;
using platform::Location;
using platform::LocationManager;
using platform::LocationSource;

// Records every callback in order, as one line each.
class RecordingDelegate final : public platform::LocationManagerDelegate {
public:
    void locationManagerDidUpdateLocations(LocationManager&, const std::vector<Location>& locations) override
    {
        // Writes one line per location, so a callback with several fixes looks the same as several
        // callbacks with one each.
        for (const auto& l : locations)
            events.push_back("fix " + std::to_string(l.coordinate().latitude) + "," + std::to_string(l.coordinate().longitude));
    }
    void locationManagerDidFailWithError(LocationManager& manager, const platform::Error& error) override
    {
        events.push_back("error " + std::to_string(error.code));
        // Read inside the callback, to show what the manager offers as its location at the moment
        // it reports an error.
        locationAtError = manager.location();
    }
    void locationManagerDidChangeAuthorizationStatus(LocationManager&, AuthorizationStatus status) override
    {
        events.push_back("authorization " + std::to_string(static_cast<int>(status)));
    }

    std::vector<std::string> events;
    std::optional<Location> locationAtError;
};

// Must format exactly as the delegate does, since the lines are compared as text. std::to_string
// writes six decimals, so { 1, 2 } becomes "fix 1.000000,2.000000".
std::string fixLine(Coordinate2D c)
{
    return "fix " + std::to_string(c.latitude) + "," + std::to_string(c.longitude);
}

class LocationManagerTest : public tavo::test::PlatformTest {
protected:
    // Looks the source up on each call. A reference kept across startCase would refer to a
    // destroyed object.
    LocationSource& source() { return LocationSource::shared(); }

    // All managers made here share one delegate, so their events end up in one list that does not
    // say which manager sent them.
    std::shared_ptr<LocationManager> makeManager()
    {
        auto manager = LocationManager::create();
        manager->setDelegate(m_delegate);
        return manager;
    }
    std::vector<std::string>& events() { return m_delegate->events; }
    // A new source and no recorded events, for the next case of a table.
    void startCase()
    {
        // Managers register with the source that exists at the time, so a case has to create its
        // manager after this call.
        platform::SharedInstances::destroy<LocationSource>();
        events().clear();
    }
    RecordingDelegate& delegate() { return *m_delegate; }

private:
    // Created with the fixture and held by it, so it outlives the managers that a test lets go.
    std::shared_ptr<RecordingDelegate> m_delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(LocationManagerTest, StartsUndeterminedWithServicesOnAndDefaults)
{
    auto manager = makeManager();
    EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::NotDetermined);
    EXPECT_TRUE(LocationManager::locationServicesEnabled());
    EXPECT_EQ(manager->desiredAccuracy(), platform::kLocationAccuracyBest);
    EXPECT_EQ(manager->distanceFilter(), platform::kDistanceFilterNone);
    EXPECT_TRUE(manager->pausesLocationUpdatesAutomatically());
    EXPECT_FALSE(manager->isUpdatingLocation());
    // There is no location before a first fix has been delivered, and callers have to expect an
    // empty optional.
    EXPECT_FALSE(manager->location());
}

TEST_F(LocationManagerTest, ReportsAFixOnTheMainQueueNotInsideThePush)
{
    source().setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    auto manager = makeManager();
    manager->startUpdatingLocation();

    source().pushLocation(Location({ 1, 2 }));
    // Neither the callback nor the manager's own location may change inside the push; both wait
    // for the queue.
    EXPECT_TRUE(events().empty());
    EXPECT_FALSE(manager->location());

    runPending();
    EXPECT_EQ(events(), std::vector<std::string>({ fixLine({ 1, 2 }) }));
    ASSERT_TRUE(manager->location());
    EXPECT_EQ(manager->location()->coordinate(), (Coordinate2D { 1, 2 }));
}

TEST_F(LocationManagerTest, ReportsFixesOnlyWhileUpdatingPermittedAndSwitchedOn)
{
    struct Case {
        const char* name;
        AuthorizationStatus status;
        bool servicesEnabled;
        bool updating;
        bool reported;
    };
    // The first two rows are the permitted ones. Each other row fails one condition alone, so all
    // three have to hold for a fix to be reported.
    const Case cases[] = {
        { "when in use", AuthorizationStatus::AuthorizedWhenInUse, true, true, true },
        { "always", AuthorizationStatus::AuthorizedAlways, true, true, true },
        { "not determined", AuthorizationStatus::NotDetermined, true, true, false },
        { "restricted", AuthorizationStatus::Restricted, true, true, false },
        { "denied", AuthorizationStatus::Denied, true, true, false },
        { "services off", AuthorizationStatus::AuthorizedWhenInUse, false, true, false },
        { "not updating", AuthorizationStatus::AuthorizedWhenInUse, true, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startCase();
        source().setAuthorizationStatus(c.status);
        source().setLocationServicesEnabled(c.servicesEnabled);
        auto manager = makeManager();
        if (c.updating)
            manager->startUpdatingLocation();
        source().pushLocation(Location({ 3, 4 }));
        runPending();
        // Counts the fix line alone, so an authorization line recorded along the way does not
        // disturb the result.
        EXPECT_EQ(std::count(events().begin(), events().end(), fixLine({ 3, 4 })), c.reported ? 1 : 0);
        // The manager's location follows the same rule as the callback: a fix that may not be
        // reported may not be read from the manager either.
        EXPECT_EQ(manager->location().has_value(), c.reported);
    }
}

TEST_F(LocationManagerTest, DropsAFixOnItsWayWhenStoppedOrRefused)
{
    struct Case {
        const char* name;
        // Runs between the push and its delivery, when the fix is already queued.
        std::function<void(LocationManager&)> afterPush;
    };
    const Case cases[] = {
        { "stopped", [](LocationManager& m) { m.stopUpdatingLocation(); } },
        { "denied", [](LocationManager&) { LocationSource::shared().setAuthorizationStatus(AuthorizationStatus::Denied); } },
        { "services off", [](LocationManager&) { LocationSource::shared().setLocationServicesEnabled(false); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startCase();
        source().setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
        auto manager = makeManager();
        manager->startUpdatingLocation();
        source().pushLocation(Location({ 5, 6 }));
        // The push was allowed when it was made. The fix must still be dropped, so the conditions
        // have to be looked at again on delivery.
        c.afterPush(*manager);
        runPending();
        EXPECT_EQ(std::count(events().begin(), events().end(), fixLine({ 5, 6 })), 0);
        EXPECT_FALSE(manager->location());
    }
}

TEST_F(LocationManagerTest, StartingReportsTheSourcesCurrentFix)
{
    source().setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    // No manager exists yet. The source keeps the fix and offers it to a manager that starts
    // later.
    source().pushLocation(Location({ 7, 8 }));
    auto manager = makeManager();
    manager->startUpdatingLocation();
    runPending();
    EXPECT_EQ(events(), std::vector<std::string>({ fixLine({ 7, 8 }) }));
}

TEST_F(LocationManagerTest, PermissionGrantedWhileUpdatingReportsTheChangeThenTheCurrentFix)
{
    // The source accepts a fix while permission is undetermined; it is only held back from the
    // manager.
    source().pushLocation(Location({ 7, 8 }));
    auto manager = makeManager();
    manager->startUpdatingLocation();
    runPending();
    EXPECT_TRUE(events().empty());

    source().setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    runPending();
    // 4 is the numeric value of AuthorizedWhenInUse. The change has to come before the fix that it
    // makes possible, and no new push is needed for that fix.
    EXPECT_EQ(events(), std::vector<std::string>({ "authorization 4", fixLine({ 7, 8 }) }));
}

TEST_F(LocationManagerTest, AppliesTheDistanceFilterToTheLastReportedFix)
{
    struct Case {
        const char* name;
        double filter;
        std::vector<Coordinate2D> pushed;
        std::vector<Coordinate2D> reported;
    };
    // 0.001 degree of latitude is about 111 metres.
    const Case cases[] = {
        { "none reports every fix", platform::kDistanceFilterNone, { { 0, 0 }, { 0, 0 }, { 0.0001, 0 } },
            { { 0, 0 }, { 0, 0 }, { 0.0001, 0 } } },
        { "first fix always", 100, { { 0, 0 } }, { { 0, 0 } } },
        { "short moves dropped, measured from the last reported",
            100, { { 0, 0 }, { 0.0005, 0 }, { 0.0008, 0 }, { 0.0010, 0 } }, { { 0, 0 }, { 0.0010, 0 } } },
        { "zero filter reports a repeated fix", 0, { { 0, 0 }, { 0, 0 } }, { { 0, 0 }, { 0, 0 } } },
    };
    // In the row with short moves, the pushes lie about 55, 89 and 111 metres from the first fix,
    // so with a filter of 100 the last one is reported. Measured from the previous push, the steps
    // would be about 55, 33 and 22 metres, and nothing after the first fix would get through.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startCase();
        source().setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
        auto manager = makeManager();
        manager->setDistanceFilter(c.filter);
        manager->startUpdatingLocation();
        for (auto coordinate : c.pushed) {
            source().pushLocation(Location(coordinate));
            // Delivers each fix before the next is pushed, so that each one is compared with a
            // last reported fix that is up to date.
            runPending();
        }
        std::vector<std::string> expected;
        for (auto coordinate : c.reported)
            expected.push_back(fixLine(coordinate));
        EXPECT_EQ(events(), expected);
    }
}

TEST_F(LocationManagerTest, ReportsErrorsToUpdatingManagersAndKeepsTheLastFix)
{
    source().setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    auto updating = makeManager();
    // Both managers share the delegate, so the single error line expected below also proves that
    // the idle one stays silent.
    auto idle = makeManager();
    updating->startUpdatingLocation();
    source().pushLocation(Location({ 1, 1 }));
    runPending();
    // Removes the line of the first fix, leaving the error as the one event to compare.
    events().clear();

    source().pushError({ "LocationError", 1, "denied", {} });
    EXPECT_TRUE(events().empty());
    runPending();
    EXPECT_EQ(events(), std::vector<std::string>({ "error 1" }));
    ASSERT_TRUE(delegate().locationAtError);
    // An error does not clear the last fix: the manager still had it during the callback, and the
    // source keeps it as well.
    EXPECT_EQ(delegate().locationAtError->coordinate(), (Coordinate2D { 1, 1 }));
    EXPECT_EQ(source().currentLocation()->coordinate(), (Coordinate2D { 1, 1 }));
}

TEST_F(LocationManagerTest, PermissionChangesReachEveryManagerOnlyWhenTheyChange)
{
    auto first = makeManager();
    auto second = makeManager();
    source().setAuthorizationStatus(AuthorizationStatus::Denied);
    // Setting the same status again must not send a second round.
    source().setAuthorizationStatus(AuthorizationStatus::Denied);
    runPending();
    // One line from each of the two managers. Neither has started updating, so permission changes
    // do not depend on that.
    EXPECT_EQ(events(), std::vector<std::string>({ "authorization 2", "authorization 2" }));
    EXPECT_EQ(LocationManager::authorizationStatus(), AuthorizationStatus::Denied);
}

TEST_F(LocationManagerTest, AsksForPermissionOnlyWhileUndetermined)
{
    struct Case {
        const char* name;
        AuthorizationStatus before;
        // What the source answers when asked. An empty value leaves the request open, so the
        // status stays undetermined although the request is counted.
        std::optional<AuthorizationStatus> answer;
        AuthorizationStatus after;
        int requests;
    };
    const Case cases[] = {
        { "granted", AuthorizationStatus::NotDetermined, AuthorizationStatus::AuthorizedWhenInUse,
            AuthorizationStatus::AuthorizedWhenInUse, 1 },
        { "refused", AuthorizationStatus::NotDetermined, AuthorizationStatus::Denied, AuthorizationStatus::Denied, 1 },
        { "not yet answered", AuthorizationStatus::NotDetermined, std::nullopt, AuthorizationStatus::NotDetermined, 1 },
        { "already denied", AuthorizationStatus::Denied, AuthorizationStatus::AuthorizedWhenInUse,
            AuthorizationStatus::Denied, 0 },
        { "restricted", AuthorizationStatus::Restricted, AuthorizationStatus::AuthorizedWhenInUse,
            AuthorizationStatus::Restricted, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startCase();
        source().setAuthorizationStatus(c.before);
        source().setAnswerToAuthorizationRequest(c.answer);
        // The manager is a temporary that is gone after this statement. The status is read without
        // running the queue, so the answer has to be in effect when the call returns.
        makeManager()->requestWhenInUseAuthorization();
        EXPECT_EQ(LocationManager::authorizationStatus(), c.after);
        // With 0 requests, the source was not asked at all. In those rows the prepared answer
        // would grant permission, so asking by mistake would also show in the status.
        EXPECT_EQ(source().authorizationRequestCount(), c.requests);
    }
}

TEST_F(LocationManagerTest, AManagerGoneWithCallbacksOnTheirWayHearsNothingAndIsForgotten)
{
    source().setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    auto manager = makeManager();
    manager->startUpdatingLocation();
    source().pushLocation(Location({ 1, 1 }));
    source().pushError({ "LocationError", 0, "", {} });
    // By now a fix, an error and a permission change are all waiting for the same manager.
    source().setAuthorizationStatus(AuthorizationStatus::Denied);
    EXPECT_EQ(source().managerCountForTesting(), 1u);

    // Drops the test's only pointer. Queued callbacks must not keep the manager alive or reach it
    // after this.
    manager.reset();
    runPending();
    EXPECT_TRUE(events().empty());
    // The source must not go on counting a manager that has gone, or its list would grow with each
    // one created.
    EXPECT_EQ(source().managerCountForTesting(), 0u);
}

TEST_F(LocationManagerTest, AManagerWhoseDelegateIsGoneStillKeepsItsFix)
{
    source().setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    auto manager = LocationManager::create();
    {
        // The test's only pointer to this delegate ends with the block, before the manager starts
        // updating.
        auto delegate = std::make_shared<RecordingDelegate>();
        manager->setDelegate(delegate);
    }
    manager->startUpdatingLocation();
    source().pushLocation(Location({ 2, 2 }));
    runPending();
    // Storing the fix must not depend on there being a delegate to tell.
    ASSERT_TRUE(manager->location());
    EXPECT_EQ(manager->location()->coordinate(), (Coordinate2D { 2, 2 }));
}

} // namespace
