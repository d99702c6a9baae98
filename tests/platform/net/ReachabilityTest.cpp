/*
 * Checks when a reachability object reports a change and how it reads the system's routes. The
 * fixture observes the change notification and records the status at each one, so tests compare
 * that list with the statuses they set or let a probe return. Periodic probing runs on the test
 * clock, which moves only when a test advances it. The route tests call static functions and need
 * no fixture.
 */
#include "platform/net/Reachability.h"

#include "support/PlatformTest.h"

#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::Reachability;
using Status = platform::Reachability::Status;

class ReachabilityTest : public tavo::test::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        reachability = Reachability::create("api.tavo.test");
        observer = platform::NotificationCenter::defaultCenter().addObserver(
            platform::kReachabilityChangedNotification, nullptr, [this](const platform::Notification& n) {
                EXPECT_EQ(n.sender(), reachability);
                // Reads the status back from the object, so the list also shows that the new
                // status is in place before observers hear of it.
                posted.push_back(reachability->currentReachabilityStatus());
            });
    }

    std::shared_ptr<Reachability> reachability;
    // Held as a member so that the observer's token lasts through the test and not just through
    // SetUp().
    platform::ObserverToken observer;
    std::vector<Status> posted;
};

TEST_F(ReachabilityTest, PostsOnlyWhenTheStatusChanges)
{
    EXPECT_TRUE(reachability->isReachable()) << "reachable until told otherwise";
    // Posts nothing, as this is the status the object starts with. Of the four calls only the
    // second and fourth change it.
    reachability->setStatus(Status::ReachableViaWiFi);
    reachability->setStatus(Status::NotReachable);
    reachability->setStatus(Status::NotReachable);
    reachability->setStatus(Status::ReachableViaWWAN);
    EXPECT_EQ(posted, (std::vector<Status> { Status::NotReachable, Status::ReachableViaWWAN }));
}

TEST_F(ReachabilityTest, ProbesAtStartThenOnEveryIntervalUntilStopped)
{
    // The fourth answer is for a probe that must not come: three are used before the notifier
    // stops.
    std::vector<Status> answers { Status::NotReachable, Status::NotReachable, Status::ReachableViaWiFi,
        Status::NotReachable };
    std::size_t probes = 0;
    reachability->setProbe([&] { return answers.at(probes++); });
    reachability->startNotifier();
    // The first probe runs inside startNotifier(), before any time has passed.
    EXPECT_EQ(probes, 1u);
    clock().advance(Reachability::kDefaultProbeInterval);
    clock().advance(Reachability::kDefaultProbeInterval);
    EXPECT_EQ(probes, 3u);
    // Three probes but two posts, because the second answer repeats the first.
    EXPECT_EQ(posted, (std::vector<Status> { Status::NotReachable, Status::ReachableViaWiFi }));
    reachability->stopNotifier();
    // Three intervals go by, so a timer still running would raise the count.
    clock().advance(Reachability::kDefaultProbeInterval * 3);
    EXPECT_EQ(probes, 3u);
}

TEST(ReachabilityRouteTable, FindsAnUpDefaultRouteThroughARealInterface)
{
    // Flags are hexadecimal as in Linux's route table, where bit 1 means up and bit 2 means
    // through a gateway. So 0003 passes and 0002 fails although its destination is the default
    // one. The first line is taken as the header whatever it holds.
    const std::string header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\n";
    const struct {
        const char* name;
        std::string table;
        bool found;
    } cases[] = {
        { "default route up", header + "enp0s3\t00000000\t0202000A\t0003\t0\t0\t100\t00000000\n", true },
        { "only a local network", header + "enp0s3\t0002000A\t00000000\t0001\t0\t0\t100\t00FFFFFF\n", false },
        { "default route down", header + "wlan0\t00000000\t0202000A\t0002\t0\t0\t100\t00000000\n", false },
        { "loopback", header + "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\n", false },
        { "header only", header, false },
        { "a default route in the header line is no route", "eth0\t00000000\t0\t0003\n", false },
        { "bad flags", header + "eth0\t00000000\t0\tzz\n", false },
        { "empty", "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Reachability::routeTableHasDefaultRoute(c.table), c.found) << c.name;
}

// A host on loopback is reached without any route of the network: a service on the same machine
// counts as reachable whatever the routes say.
TEST(ReachabilityRouteTable, ALoopbackHostNeedsNoDefaultRoute)
{
    for (const char* host : { "127.0.0.1", "127.0.1.1", "localhost", "::1", "[::1]" })
        EXPECT_EQ(Reachability::routeStatus(host), Reachability::Status::ReachableViaWiFi) << host;
}

} // namespace
