#include "rider/Map/RQRealTimeAnnotation.h"
#include "rider/Map/RQRealTimeAnnotationView.h"
#include "rider/Models/RQVehiclePathPoint.h"

#include "RecordingMapController.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

using namespace rider;
using namespace std::chrono_literals;
using platform::Coordinate2D;

namespace {

// The device clock in the tests, in milliseconds since 1970.
constexpr std::int64_t kNow = 1'800'000'000'000;

std::shared_ptr<RQVehiclePathPoint> pointAt(std::int64_t epoch, Coordinate2D coordinate, std::optional<double> course = std::nullopt)
{
    auto point = std::make_shared<RQVehiclePathPoint>();
    point->setEpoch(epoch);
    point->setLocationCoordinate2D(coordinate);
    point->setCourse(course);
    return point;
}

std::vector<std::int64_t> epochs(const RQVehiclePathPoints& points)
{
    std::vector<std::int64_t> result;
    for (const auto& point : points)
        result.push_back(point->epoch());
    return result;
}

class RQRealTimeAnnotationTest : public tavo::test::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        clock().setSecondsSince1970(static_cast<double>(kNow) / 1000);
        RQRealTimeAnnotation::setFixedRealTimeDelayInMs(0);
    }
    void TearDown() override
    {
        RQRealTimeAnnotation::setFixedRealTimeDelayInMs(0);
        PlatformTest::TearDown();
    }

    // Three points along the equator reported 10 s apart, the newest just now.
    static std::shared_ptr<RQRealTimeAnnotation> equatorVehicle()
    {
        return std::make_shared<RQRealTimeAnnotation>("v1", 8,
            RQVehiclePathPoints { pointAt(0, { 0, 0 }, 90), pointAt(10000, { 0, 10 }, 90), pointAt(20000, { 0, 20 }, 90) });
    }
};

TEST_F(RQRealTimeAnnotationTest, ZeroFixedDelayRestoresTheDefault)
{
    RQRealTimeAnnotation::setFixedRealTimeDelayInMs(5000);
    EXPECT_EQ(RQRealTimeAnnotation::fixedRealTimeDelayInMs(), 5000);
    RQRealTimeAnnotation::setFixedRealTimeDelayInMs(0);
    EXPECT_EQ(RQRealTimeAnnotation::fixedRealTimeDelayInMs(), 16000);
}

// The vehicle replays its path the fixed delay behind its newest report, in step with the device
// clock, whatever the service's clock says.
TEST_F(RQRealTimeAnnotationTest, ReplaysThePathBehindRealTime)
{
    struct Case {
        std::int64_t fixedDelay;
        platform::Duration elapsed;
        double longitude;
    };
    const Case cases[] = {
        { 16000, 0ms, 4.5 }, // display time 4000, shown half a second ahead
        { 16000, 5500ms, 10 }, // exactly on the second report
        { 16000, 10500ms, 15 },
        { 16000, 16500ms, 20 }, // past the newest report: stays there
        { 16000, 60s, 20 },
        { 5000, 0ms, 15.5 }, // a shorter delay moves every vehicle 11 s further at once
        { 25000, 0ms, 0 }, // before the first report: where it was first seen, never further back
        { 25000, 4s, 0 },
        { 25000, 5000ms, 0.5 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << c.fixedDelay << " after " << c.elapsed.count());
        clock().setSecondsSince1970(static_cast<double>(kNow) / 1000);
        RQRealTimeAnnotation::setFixedRealTimeDelayInMs(16000);
        const auto vehicle = std::make_shared<RQRealTimeAnnotation>("v1", 8,
            RQVehiclePathPoints { pointAt(kNow - 20000, { 0, 0 }), pointAt(kNow - 10000, { 0, 10 }), pointAt(kNow, { 0, 20 }) });
        RQRealTimeAnnotation::setFixedRealTimeDelayInMs(c.fixedDelay);
        clock().advance(c.elapsed);
        const Coordinate2D at = vehicle->coordinate();
        EXPECT_NEAR(at.latitude, 0, 1e-9);
        EXPECT_NEAR(at.longitude, c.longitude, 1e-9);
    }
}

TEST_F(RQRealTimeAnnotationTest, SynchronisesWithTheNewestReportWhateverTheServiceClock)
{
    const auto vehicle = equatorVehicle();
    EXPECT_EQ(vehicle->syncDelayInMs(), kNow - 20000);
    EXPECT_EQ(vehicle->realTimeDelayInMs(), kNow - 20000 + 16000);
    EXPECT_EQ(vehicle->vehicleUuid(), "v1");
    EXPECT_EQ(vehicle->vehicleViewId(), 8);
}

TEST_F(RQRealTimeAnnotationTest, InterpolatesAlongTheGreatCircleWithTheEarlierCourse)
{
    // Two points on the 60th parallel a quarter turn apart: the great circle between them bends
    // towards the pole, so halfway is well north of the parallel.
    auto vehicle = std::make_shared<RQRealTimeAnnotation>(
        "v1", 8, RQVehiclePathPoints { pointAt(kNow - 10000, { 60, 0 }, 45), pointAt(kNow, { 60, 90 }, 135) });
    const auto point = vehicle->vehiclePathPointAtTime(kNow - 5000);
    ASSERT_TRUE(point);
    EXPECT_NEAR(point->latitude(), 67.7923, 1e-4);
    EXPECT_NEAR(point->longitude(), 45, 1e-9);
    EXPECT_EQ(point->epoch(), kNow - 5000);
    EXPECT_EQ(point->course(), 45);
}

TEST_F(RQRealTimeAnnotationTest, AnswersStoredPointsAtTheEdgesOfThePath)
{
    const auto first = pointAt(kNow + 5000, { 1, 1 });
    const auto second = pointAt(kNow + 5000, { 2, 2 });
    const auto last = pointAt(kNow + 9000, { 3, 3 });
    auto vehicle = std::make_shared<RQRealTimeAnnotation>("v1", 8, RQVehiclePathPoints { first, second, last });

    // Two reports at the same time after the query: the first of them itself.
    EXPECT_EQ(vehicle->vehiclePathPointAtTime(kNow + 1000), first);
    // Past the newest report: the newest.
    EXPECT_EQ(vehicle->vehiclePathPointAtTime(kNow + 9001), last);

    auto single = std::make_shared<RQRealTimeAnnotation>("v2", 8, RQVehiclePathPoints { first });
    for (std::int64_t t : { kNow - 100000, kNow + 5000, kNow + 100000 })
        EXPECT_EQ(single->vehiclePathPointAtTime(t), first) << t;
}

TEST_F(RQRealTimeAnnotationTest, AVehicleWithoutPointsStandsNowhere)
{
    auto vehicle = std::make_shared<RQRealTimeAnnotation>("v1", 8, RQVehiclePathPoints {});
    EXPECT_EQ(vehicle->vehiclePathPointAtTime(kNow), nullptr);
    EXPECT_EQ(vehicle->coordinate(), (Coordinate2D { 0, 0 }));
    EXPECT_EQ(vehicle->syncDelayInMs(), 0);
    vehicle->addPathPoints({});
    EXPECT_TRUE(vehicle->pathPoints().empty());
}

TEST_F(RQRealTimeAnnotationTest, NewPointsSupersedeTheStoredOnesFromTheirStartOn)
{
    // Newest report at kNow: the display time is 16 s back, before every point.
    const auto base = kNow - 3000;
    auto vehicle = std::make_shared<RQRealTimeAnnotation>("v1", 8,
        RQVehiclePathPoints { pointAt(base + 1000, {}), pointAt(base + 2000, {}), pointAt(base + 3000, {}) });
    vehicle->addPathPoints({ pointAt(base + 2500, {}), pointAt(base + 3500, {}) });
    EXPECT_EQ(epochs(vehicle->pathPoints()), (std::vector<std::int64_t> { base + 1000, base + 2000, base + 2500, base + 3500 }));
}

TEST_F(RQRealTimeAnnotationTest, KeepsOnlyTheLatestPointBeforeTheDisplayTime)
{
    auto vehicle = std::make_shared<RQRealTimeAnnotation>("v1", 8,
        RQVehiclePathPoints { pointAt(kNow - 4000, {}), pointAt(kNow - 3000, {}), pointAt(kNow - 2000, {}), pointAt(kNow, {}) });
    // Display time kNow - 16000 + 13500 = kNow - 2500.
    clock().advance(13500ms);
    vehicle->vehiclePathPointAtTime(0);
    EXPECT_EQ(epochs(vehicle->pathPoints()), (std::vector<std::int64_t> { kNow - 3000, kNow - 2000, kNow }));
    clock().advance(1h);
    vehicle->addPathPoints({ pointAt(kNow + 1, {}) });
    EXPECT_EQ(epochs(vehicle->pathPoints()), (std::vector<std::int64_t> { kNow + 1 }));
}

// MARK: The vehicle view

class RQRealTimeAnnotationViewTest : public RQRealTimeAnnotationTest {
protected:
    std::shared_ptr<tavo::test::RecordingMapController> controller { std::make_shared<tavo::test::RecordingMapController>() };
};

TEST_F(RQRealTimeAnnotationViewTest, StepsTwiceASecondTowardsWhereThePathLeads)
{
    const auto vehicle = equatorVehicle();
    auto view = std::make_shared<RQRealTimeAnnotationView>(vehicle, "real_time_annotation_view");
    view->setMapController(controller);

    view->startAnimations();
    // Turned at once to its course (90 degrees), then nothing until the first step.
    ASSERT_EQ(controller->rotations.size(), 1u);
    EXPECT_FALSE(controller->rotations[0].animated);
    EXPECT_FLOAT_EQ(controller->rotations[0].to, std::numbers::pi_v<float> / 2);
    EXPECT_TRUE(controller->moves.empty());

    clock().advance(499ms);
    EXPECT_TRUE(controller->moves.empty());
    clock().advance(1ms);
    ASSERT_EQ(controller->moves.size(), 1u);
    EXPECT_EQ(controller->moves[0].duration, 500ms);
    // Display time 4500 after half a second, moving to where it is at 5000.
    EXPECT_NEAR(controller->moves[0].to.longitude, 5, 1e-9);

    clock().advance(1s);
    ASSERT_EQ(controller->moves.size(), 3u);
    EXPECT_NEAR(controller->moves[1].to.longitude, 5.5, 1e-9);
    EXPECT_NEAR(controller->moves[2].to.longitude, 6, 1e-9);

    view->stopAnimations();
    clock().advance(5s);
    EXPECT_EQ(controller->moves.size(), 3u);
    EXPECT_FALSE(view->isAnimating());
}

TEST_F(RQRealTimeAnnotationViewTest, AViewThatIsGoneOrHasNoControllerIsNeverStepped)
{
    const auto vehicle = equatorVehicle();
    auto kept = std::make_shared<RQRealTimeAnnotationView>(vehicle, "real_time_annotation_view");
    kept->setMapController(controller);
    kept->startAnimations();
    auto released = std::make_shared<RQRealTimeAnnotationView>(vehicle, "real_time_annotation_view");
    released->setMapController(controller);
    released->startAnimations();
    released.reset();

    clock().advance(500ms);
    EXPECT_EQ(controller->moves.size(), 1u);

    controller.reset();
    clock().advance(500ms); // the controller is gone: the step passes silently
    EXPECT_TRUE(kept->isAnimating());
}

TEST_F(RQRealTimeAnnotationViewTest, TurnsTheShorterWay)
{
    constexpr double kDegree = std::numbers::pi / 180;
    struct Case {
        double current;
        double target;
        double from;
        double to;
    };
    const Case cases[] = {
        { 350, 10, -10, 10 }, // through north, not back round
        { 10, 350, 10, -10 },
        { 90, 180, 90, 180 },
        { -30, 30, -30, 30 },
        { 370, 20, 10, 20 },
    };
    for (const auto& c : cases) {
        const auto [from, to] = RQRealTimeAnnotationView::shortestRotation(
            static_cast<float>(c.current * kDegree), static_cast<float>(c.target * kDegree));
        EXPECT_NEAR(from / kDegree, c.from, 1e-3) << c.current << " -> " << c.target;
        EXPECT_NEAR(to / kDegree, c.to, 1e-3) << c.current << " -> " << c.target;
    }
}

TEST_F(RQRealTimeAnnotationViewTest, EachStepTurnsOnFromWhereTheLastEnded)
{
    auto vehicle = std::make_shared<RQRealTimeAnnotation>("v1", 8,
        RQVehiclePathPoints { pointAt(kNow - 20000, { 0, 0 }, 350), pointAt(kNow - 14000, { 0, 1 }, 10), pointAt(kNow, { 0, 2 }, 10) });
    auto view = std::make_shared<RQRealTimeAnnotationView>(vehicle, "real_time_annotation_view");
    view->setMapController(controller);
    view->startAnimations();
    // The steps ask for the points 15 and 14.5 s before now (course 350), then 14 s (course 10).
    clock().advance(1500ms);
    ASSERT_EQ(controller->rotations.size(), 4u);
    EXPECT_NEAR(controller->rotations[2].to * 180 / std::numbers::pi, 350, 1e-3);
    const auto& turn = controller->rotations[3];
    EXPECT_TRUE(turn.animated);
    EXPECT_NEAR(turn.from * 180 / std::numbers::pi, -10, 1e-3);
    EXPECT_NEAR(turn.to * 180 / std::numbers::pi, 10, 1e-3);
}

} // namespace
