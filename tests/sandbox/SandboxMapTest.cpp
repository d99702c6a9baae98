// The map the sandbox serves: generated tiles and routing answers, over HTTP as the client asks.

#include "sandbox/SandboxFixture.h"

#include "platform/graphics/Image.h"

#include <cmath>
#include <utility>
#include <vector>

namespace tavo::sandbox::test {

namespace {

using SandboxMapTest = SandboxFixture;

// Latitude and longitude pairs from the encoded polyline format, five decimals.
std::vector<std::pair<double, double>> decodePolyline(const std::string& text)
{
    // Values in this format are differences from the point before, in units of 0.00001 degrees.
    // The sums stay in integers and are divided once per point, so rounding errors do not build
    // up.
    std::vector<std::pair<double, double>> points;
    long long lat = 0;
    long long lon = 0;
    std::size_t i = 0;
    // Reads one number, five bits per character with the lowest group first. Taking off 63 leaves
    // those bits plus 0x20 when more follow. "_ibE" gives the groups 0, 10, 3 and 6, which make
    // 200000, halved to 100000: one degree. Text cut off in mid-number makes at() throw.
    auto next = [&]() {
        long long result = 0;
        int shift = 0;
        int byte = 0;
        do {
            byte = text.at(i++) - 63;
            result |= static_cast<long long>(byte & 0x1F) << shift;
            shift += 5;
        } while (byte >= 0x20);
        // The lowest bit is the sign: 2 becomes 1, and 1 becomes -1.
        return (result & 1) ? ~(result >> 1) : (result >> 1);
    };
    while (i < text.size()) {
        // Latitude comes first in each pair, so these two calls must keep their order.
        lat += next();
        lon += next();
        points.emplace_back(lat / 1e5, lon / 1e5);
    }
    return points;
}

TEST_F(SandboxMapTest, TilesAreDeterministicPicturesThatDifferFromTheirNeighbours)
{
    // The same tile twice and its eastern neighbour: the bytes must match for the first two and
    // differ for the third.
    auto first = m_client->Get("/tiles/14/8800/5373.png");
    auto again = m_client->Get("/tiles/14/8800/5373.png");
    auto east = m_client->Get("/tiles/14/8801/5373.png");
    ASSERT_TRUE(first && again && east);
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(first->get_header_value("Content-Type"), "image/png");
    auto image = platform::Image::fromPngData(first->body);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 256);
    EXPECT_EQ(image->pixelHeight(), 256);
    EXPECT_EQ(first->body, again->body);
    EXPECT_NE(first->body, east->body);

    // Zoom 2 has columns 0 to 3, so 4 is outside; the others have a negative row, too deep a zoom,
    // a letter for a number, and a missing coordinate.
    for (const char* path : { "/tiles/2/4/0.png", "/tiles/2/0/-1.png", "/tiles/23/0/0.png", "/tiles/2/a/0.png",
             "/tiles/2/0.png" }) {
        SCOPED_TRACE(path);
        auto result = m_client->Get(path);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 404);
    }
    EXPECT_EQ(m_sandbox.tileRequestCount("/tiles/14/8800/5373.png"), 2u);
    // Three good requests and five refused ones: tiles that were not found count too.
    EXPECT_EQ(m_sandbox.tileRequestCount(), 8u);
}

TEST_F(SandboxMapTest, ATileFailsWhenTold)
{
    Fault fault;
    fault.kind = FaultKind::ServerError;
    // The fault belongs to one path and is used up by one request, so the tile next to it loads
    // and the retry succeeds.
    m_sandbox.failNext("/tiles/3/1/1.png", fault);
    auto failed = m_client->Get("/tiles/3/1/1.png");
    auto other = m_client->Get("/tiles/3/1/2.png");
    auto retried = m_client->Get("/tiles/3/1/1.png");
    ASSERT_TRUE(failed && other && retried);
    EXPECT_EQ(failed->status, 500);
    EXPECT_EQ(other->status, 200);
    EXPECT_EQ(retried->status, 200);
}

TEST_F(SandboxMapTest, ARouteRunsAlongAnLBetweenTheTwoPlaces)
{
    // The URL gives longitude before latitude, while the decoded points below are latitude first.
    auto result = m_client->Get("/route/v1/driving/13.40,52.52;13.38,52.51?overview=full&geometries=polyline");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    Json answer = Json::parse(result->body);
    EXPECT_EQ(answer["code"], "Ok");
    ASSERT_EQ(answer["routes"].size(), 1u);
    const Json& route = answer["routes"][0];
    const auto points = decodePolyline(route["geometry"].get<std::string>());
    // The corner has the start's latitude and the end's longitude: the route runs west first, then
    // south.
    const std::vector<std::pair<double, double>> expected { { 52.52, 13.40 }, { 52.52, 13.38 }, { 52.51, 13.38 } };
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].first, expected[i].first, 1e-9);
        EXPECT_NEAR(points[i].second, expected[i].second, 1e-9);
    }
    // About 1.35 km west and 1.1 km south, at town speed.
    EXPECT_NEAR(route["distance"].get<double>(), 2467, 25);
    // 30 km/h divided by 3.6 is 8.33 metres a second, so 2467 metres take about 296 seconds.
    EXPECT_NEAR(route["duration"].get<double>(), route["distance"].get<double>() / (30 / 3.6), 1);
    ASSERT_EQ(answer["waypoints"].size(), 2u);
    EXPECT_EQ(answer["waypoints"][1]["location"], Json::array({ 13.38, 52.51 }));
    // The query was sent with overview first; the record lists its parameters by name.
    EXPECT_EQ(m_sandbox.mapRequests(),
        std::vector<std::string> { "/route/v1/driving/13.40,52.52;13.38,52.51?geometries=polyline&overview=full" });
}

TEST_F(SandboxMapTest, RoutesAnswerNoRouteWhenToldAndRefuseWhatNamesNoTwoPlaces)
{
    struct Case {
        const char* path;
        bool routesAvailable;
        const char* code;
    };
    // The first path is valid and fails just because routes are off. The rest run with routes on,
    // so the path itself is at fault: one place, a latitude above 90, a word for a number, three
    // places. All answer 400, and the code tells them apart.
    const Case cases[] = {
        { "/route/v1/driving/13.40,52.52;13.38,52.51", false, "NoRoute" },
        { "/route/v1/driving/13.40,52.52", true, "InvalidQuery" },
        { "/route/v1/driving/13.40,95;13.38,52.51", true, "InvalidQuery" },
        { "/route/v1/driving/east,52.52;13.38,52.51", true, "InvalidQuery" },
        { "/route/v1/driving/13.40,52.52;13.38,52.51;13.1,52.1", true, "InvalidQuery" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Set in every round, because the first case turns routes off for those after it.
        m_sandbox.setRoutesAvailable(c.routesAvailable);
        auto result = m_client->Get(c.path);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400);
        EXPECT_EQ(Json::parse(result->body)["code"], c.code);
    }
    // The control endpoint says the same, and a reset makes routes available again.
    ASSERT_TRUE(m_client->Post("/sandbox/routes?available=false", "", "text/plain"));
    EXPECT_EQ(Json::parse(m_client->Get("/route/v1/driving/1,1;2,2")->body)["code"], "NoRoute");
    // The server keeps running through the reset, so the same client can repeat the request that
    // was just refused.
    m_sandbox.reset();
    EXPECT_EQ(Json::parse(m_client->Get("/route/v1/driving/1,1;2,2")->body)["code"], "Ok");
}

} // namespace

} // namespace tavo::sandbox::test
