/*
 * Checks the routing class against a small HTTP server that runs inside the test and gives
 * scripted answers. A test scripts the answer for a path, starts a calculation and runs the event
 * loop until the completion has been called. Route lines and travel times are asked for
 * separately, and both report failures through the error of their completion. The last test skips
 * the network and hands JSON straight to the function that reads the service's answers.
 */
#include "rider/Map/RQMapKitRouting.h"

#include "rider/Networking/RQJSONRequestOperation.h"
#include "rider/Networking/RQLogs.h"

#include "platform/foundation/Json.h"

#include "support/LocalHttpServer.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace rider;
using platform::Coordinate2D;
using tavo::test::LocalHttpServer;

namespace {

// Coordinates are written latitude first, while the paths below carry longitude first, with six
// decimals. A changed coordinate needs its path changed too, or the scripted answer will not be
// found.
const Coordinate2D kFrom { 48.8566, 2.3522 };
const Coordinate2D kTo { 48.8584, 2.2945 };
const Coordinate2D kFarTo { 43.2965, 5.3698 };
const char* const kPath = "/route/v1/driving/2.352200,48.856600;2.294500,48.858400";
const char* const kFarPath = "/route/v1/driving/2.352200,48.856600;5.369800,43.296500";
// (38.5, -120.2), (40.7, -120.95), (43.252, -126.453)
const char* const kGeometry = "_p~iF~ps|U_ulLnnqC_mqNvxq`@";

// std::to_string writes six decimals, so 754.3 goes out as 754.300000 and reads back as the same
// number.
std::string routeAnswer(double duration)
{
    return R"({"code":"Ok","routes":[{"geometry":")" + std::string(kGeometry) + R"(","duration":)"
        + std::to_string(duration) + R"(,"distance":9000.5,"legs":[]}],"waypoints":[]})";
}

// What a completion delivered, and how often. The time starts at -1 because a failure reports 0,
// so an untouched outcome can be told from a failed one.
struct RouteOutcome {
    int calls { 0 };
    std::vector<Coordinate2D> coordinates;
    double time { -1 };
    std::optional<platform::Error> error;
};

class RQMapKitRoutingTest : public tavo::test::PlatformTest {
protected:
    void TearDown() override
    {
        // The service URL belongs to the class and not to an object, so a value set by one test
        // would reach the next unless it is put back here.
        RQMapKitRouting::setServiceURL("");
        PlatformTest::TearDown();
    }

    // The returned completion writes through a reference. The outcome must outlive the
    // calculation, so tests wait for the call before their local outcome goes out of scope.
    RQRouting::RouteLineCompletion record(RouteOutcome& outcome)
    {
        return [&outcome](const std::vector<Coordinate2D>& coordinates, double time, const std::optional<platform::Error>& error) {
            ++outcome.calls;
            outcome.coordinates = coordinates;
            outcome.time = time;
            outcome.error = error;
        };
    }

    // Declared before the routing object, which needs the server's address when it is built.
    // Members are destroyed in reverse order, so the server also outlives it.
    LocalHttpServer m_server;
    // The added slash checks that a base URL ending in one still leads to the paths above.
    std::shared_ptr<RQMapKitRouting> m_routing = std::make_shared<RQMapKitRouting>(m_server.baseUrl() + "/");
};

} // namespace

TEST_F(RQMapKitRoutingTest, RouteLineAndTravelTimeFromTheService)
{
    // Two answers for one path are used up in order: the route line gets 754.3 and the later time
    // estimate gets 760.
    m_server.script("GET", kPath, LocalHttpServer::Answer::json(200, routeAnswer(754.3)));
    m_server.script("GET", kPath, LocalHttpServer::Answer::json(200, routeAnswer(760)));
    EXPECT_TRUE(m_routing->isRoutingAvailable());

    RouteOutcome route;
    m_routing->calculateRouteLine(kFrom, kTo, record(route));
    // The answer arrives through the event loop, so nothing has been recorded until it runs. The
    // assertion ends the test if the call never comes.
    ASSERT_TRUE(runUntil([&] { return route.calls > 0; }));
    EXPECT_EQ(route.error, std::nullopt);
    EXPECT_EQ(route.time, 754.3);
    ASSERT_EQ(route.coordinates.size(), 3u);
    EXPECT_NEAR(route.coordinates[2].longitude, -126.453, 1e-9);

    int timeCalls = 0;
    double time = -1;
    m_routing->estimateTime(kFrom, kTo, [&](double seconds, const std::optional<platform::Error>& error) {
        ++timeCalls;
        time = seconds;
        EXPECT_EQ(error, std::nullopt);
    });
    ASSERT_TRUE(runUntil([&] { return timeCalls > 0; }));
    EXPECT_EQ(time, 760);

    const auto requests = m_server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The line needs the whole geometry in polyline form. The time estimate turns the overview
    // off, as it has no use for the points.
    EXPECT_NE(requests[0].query.find("overview=full"), std::string::npos);
    EXPECT_NE(requests[0].query.find("geometries=polyline"), std::string::npos);
    EXPECT_NE(requests[1].query.find("overview=false"), std::string::npos);
    // Handles whatever is still queued, so that a second call of either completion would show in
    // the counts.
    runPending();
    EXPECT_EQ(route.calls, 1);
    EXPECT_EQ(timeCalls, 1);
}

TEST_F(RQMapKitRoutingTest, FailuresAlwaysAnswerWithTheError)
{
    const struct {
        const char* name;
        LocalHttpServer::Answer answer;
        const char* domain;
        // Zero means that only the domain is compared, as for the dropped connection.
        long code;
    } cases[] = {
        { "no route", LocalHttpServer::Answer::json(400, R"({"code":"NoRoute","message":"Impossible route between points"})"),
            kRQRoutingErrorDomain, kRQRoutingErrorNoRoute },
        { "an answer without routes", LocalHttpServer::Answer::json(200, R"({"code":"Ok","routes":[]})"),
            kRQRoutingErrorDomain, kRQRoutingErrorNoRoute },
        { "a damaged geometry", LocalHttpServer::Answer::json(200, R"({"code":"Ok","routes":[{"geometry":"_p~iF~ps|","duration":3}]})"),
            platform::kURLErrorDomain, platform::kURLErrorBadServerResponse },
        { "a page instead of JSON", LocalHttpServer::Answer::text(200, "<html>Sign in</html>"),
            platform::kURLErrorDomain, platform::kURLErrorBadServerResponse },
        { "a server failure", LocalHttpServer::Answer::text(502, "Bad gateway"),
            platform::kURLErrorDomain, platform::kURLErrorBadServerResponse },
        { "a dropped connection", LocalHttpServer::Answer::closeConnection(),
            platform::kURLErrorDomain, 0 },
    };
    for (const auto& c : cases) {
        // Scripts a single answer for each case, which the request below uses up before the next
        // case begins.
        m_server.script("GET", kPath, c.answer);
        RouteOutcome route;
        m_routing->calculateRouteLine(kFrom, kTo, record(route));
        ASSERT_TRUE(runUntil([&] { return route.calls > 0; })) << c.name;
        ASSERT_TRUE(route.error) << c.name;
        EXPECT_EQ(route.error->domain, c.domain) << c.name;
        if (c.code) {
            EXPECT_EQ(route.error->code, c.code) << c.name;
        }
        // A failure hands over empty values along with the error: no points, and a time of 0 in
        // place of the -1 it started with.
        EXPECT_TRUE(route.coordinates.empty()) << c.name;
        EXPECT_EQ(route.time, 0) << c.name;
        runPending();
        EXPECT_EQ(route.calls, 1) << c.name;
    }
    // Compares part of the log text letter for letter, so rewording the message in the routing
    // class means changing it here as well.
    EXPECT_NE(RQLogs::logs().find("Could not retreive route directions and eta: "), std::string::npos);

    m_server.script("GET", kPath, LocalHttpServer::Answer::json(400, R"({"code":"NoRoute","message":"Impossible route"})"));
    std::optional<platform::Error> timeError;
    double time = -1;
    m_routing->estimateTime(kFrom, kTo, [&](double seconds, const std::optional<platform::Error>& error) {
        time = seconds;
        timeError = error;
    });
    ASSERT_TRUE(runUntil([&] { return timeError.has_value(); }));
    EXPECT_EQ(time, 0);
    // The message sent by the service becomes the description of the error.
    EXPECT_EQ(timeError->localizedDescription, "Impossible route");
    EXPECT_NE(RQLogs::logs().find("Could not retreive route eta: "), std::string::npos);
}

TEST_F(RQMapKitRoutingTest, WithoutAServiceRoutingIsUnavailable)
{
    RQMapKitRouting::setServiceURL("");
    auto routing = RQMapKitRouting::create();
    EXPECT_FALSE(routing->isRoutingAvailable());

    RouteOutcome route;
    routing->calculateRouteLine(kFrom, kTo, record(route));
    // The loop has not run yet, so the completion was called before calculateRouteLine returned.
    // Callers have to be ready for that.
    EXPECT_EQ(route.calls, 1) << "at once";
    const platform::Error unavailable { kRQRoutingErrorDomain, kRQRoutingErrorUnavailable, {}, {} };
    EXPECT_EQ(route.error, unavailable);
    EXPECT_TRUE(route.coordinates.empty());

    std::optional<platform::Error> timeError;
    routing->estimateTime(kFrom, kTo, [&](double seconds, const std::optional<platform::Error>& error) {
        EXPECT_EQ(seconds, 0);
        timeError = error;
    });
    EXPECT_EQ(timeError, unavailable);
    // No calculation was started, so there is none to hand out.
    EXPECT_EQ(routing->routeDirections(), nullptr);

    // The URL is picked up when a routing object is created, so a new one is made to see the
    // change.
    RQMapKitRouting::setServiceURL(m_server.baseUrl());
    EXPECT_TRUE(RQMapKitRouting::create()->isRoutingAvailable());
}

TEST_F(RQMapKitRoutingTest, ANewCalculationCancelsTheOneBefore)
{
    // The long delay keeps the first request open while the second starts. Its different
    // destination gives it a path of its own, so the two scripted answers cannot be mixed up.
    m_server.script("GET", kFarPath, LocalHttpServer::Answer::json(200, routeAnswer(30000)).after(std::chrono::seconds(30)));
    m_server.script("GET", kPath, LocalHttpServer::Answer::json(200, routeAnswer(700)));

    RouteOutcome first;
    RouteOutcome second;
    m_routing->calculateRouteLine(kFrom, kFarTo, record(first));
    // Kept here because routeDirections() returns the newest calculation once the second has
    // started.
    const auto firstCalculation = m_routing->routeDirections();
    m_routing->calculateRouteLine(kFrom, kTo, record(second));
    EXPECT_NE(m_routing->routeDirections(), firstCalculation);
    EXPECT_TRUE(firstCalculation->hasBeenCancelled());

    // Cancelling does not silence the first completion. It is still called, once the loop runs,
    // with the cancelled error.
    ASSERT_TRUE(runUntil([&] { return first.calls > 0 && second.calls > 0; }));
    ASSERT_TRUE(first.error);
    EXPECT_TRUE(first.error->is(platform::kURLErrorDomain, platform::kURLErrorCancelled));
    EXPECT_EQ(second.error, std::nullopt);
    EXPECT_EQ(second.time, 700);
}

TEST_F(RQMapKitRoutingTest, GoingAwayCancelsTheCalculation)
{
    m_server.script("GET", kPath, LocalHttpServer::Answer::json(200, routeAnswer(700)).after(std::chrono::seconds(30)));
    RouteOutcome route;
    m_routing->calculateRouteLine(kFrom, kTo, record(route));
    // Drops the fixture's only reference while the answer is 30 seconds away. The completion must
    // still be called, so it cannot depend on the routing object being alive.
    m_routing.reset();
    ASSERT_TRUE(runUntil([&] { return route.calls > 0; }));
    ASSERT_TRUE(route.error);
    EXPECT_TRUE(route.error->is(platform::kURLErrorDomain, platform::kURLErrorCancelled));
}

TEST(RQRouteAnswerTest, ReadsTheOSRMRouteFormat)
{
    const struct {
        const char* name;
        const char* json; // None: an answer without JSON.
        // Decides whether a missing geometry matters: a route with just a duration is fine for a
        // time estimate and a bad answer for a line.
        bool wantsGeometry;
        std::size_t points;
        double time;
        // None stands for success. Answers that do not fit the format give the bad response code,
        // while a service code such as NoSegment, or an Ok without a list of routes, gives the no
        // route code.
        std::optional<long> errorCode;
    } cases[] = {
        { "a route", R"({"code":"Ok","routes":[{"geometry":"_p~iF~ps|U_ulLnnqC","duration":12.5}]})", true, 2, 12.5, std::nullopt },
        { "a travel time only", R"({"code":"Ok","routes":[{"duration":12}]})", false, 0, 12, std::nullopt },
        { "the first of two routes", R"({"code":"Ok","routes":[{"duration":1},{"duration":2}]})", false, 0, 1, std::nullopt },
        { "a route of no length", R"({"code":"Ok","routes":[{"geometry":"","duration":0}]})", true, 0, 0, platform::kURLErrorBadServerResponse },
        { "a route of one point", R"({"code":"Ok","routes":[{"geometry":"_p~iF~ps|U","duration":0}]})", true, 0, 0, platform::kURLErrorBadServerResponse },
        { "no geometry", R"({"code":"Ok","routes":[{"duration":12}]})", true, 0, 0, platform::kURLErrorBadServerResponse },
        { "a negative duration", R"({"code":"Ok","routes":[{"duration":-1}]})", false, 0, 0, platform::kURLErrorBadServerResponse },
        { "a duration as text", R"({"code":"Ok","routes":[{"duration":"12"}]})", false, 0, 0, platform::kURLErrorBadServerResponse },
        { "a route that is no object", R"({"code":"Ok","routes":[7]})", false, 0, 0, platform::kURLErrorBadServerResponse },
        { "no code", R"({"routes":[{"duration":12}]})", false, 0, 0, platform::kURLErrorBadServerResponse },
        { "a list", R"([1,2])", false, 0, 0, platform::kURLErrorBadServerResponse },
        { "no JSON", nullptr, false, 0, 0, platform::kURLErrorBadServerResponse },
        { "no segment", R"({"code":"NoSegment","message":"Could not find a matching segment"})", false, 0, 0, kRQRoutingErrorNoRoute },
        { "routes is no list", R"({"code":"Ok","routes":{}})", false, 0, 0, kRQRoutingErrorNoRoute },
    };
    for (const auto& c : cases) {
        // Holds the parsed value for the whole round, since the function under test receives a
        // pointer into it, or null when there was no JSON.
        const auto json = c.json ? std::optional(platform::Json::parse(c.json)) : std::nullopt;
        const auto answer = RQRouteAnswerFromOSRMResponse(json ? &*json : nullptr, c.wantsGeometry);
        EXPECT_EQ(answer.coordinates.size(), c.points) << c.name;
        EXPECT_EQ(answer.travelTimeSeconds, c.time) << c.name;
        // Comparing optionals checks two things at once: whether there is an error, and which code
        // it has.
        EXPECT_EQ(answer.error ? std::optional(answer.error->code) : std::nullopt, c.errorCode) << c.name;
    }
}
