/*
 * Checks the geometry that finds where a polyline comes nearest to a point: the closest point of
 * one segment, then the closest segment of a line, then the closest coordinate. Segments are
 * compared in map points, while distances come out in metres. Segment i runs from point i to point
 * i + 1.
 */
#include "rider/Location/RQPolylineNearestPoint.h"

#include "platform/location/Polyline.h"
#include "support/PlatformTest.h"

#include <limits>

namespace {

using platform::Coordinate2D;
using platform::MapPoint;
using platform::Polyline;

class RQPolylineNearestPointTest : public tavo::test::PlatformTest { };

TEST_F(RQPolylineNearestPointTest, TheClosestPointOfASegmentIsAnEndOrTheFootOfThePerpendicular)
{
    struct Case {
        const char* name;
        MapPoint point;
        MapPoint closest;
    };
    const MapPoint a { 0, 0 };
    const MapPoint b { 10, 0 };
    // The point is projected onto the segment and held within its ends. For { 4, 7 } the
    // projection falls at 4/10 of the length, giving { 4, 0 }; for { -5, 3 } it falls at -0.5 and
    // is held at a, for { 15, -3 } at 1.5 and is held at b.
    const Case cases[] = {
        { "before the start", { -5, 3 }, a },
        { "beyond the end", { 15, -3 }, b },
        { "beside the middle", { 4, 7 }, { 4, 0 } },
        { "on the segment", { 6, 0 }, { 6, 0 } },
        { "above the start", { 0, 5 }, a },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rider::RQClosestMapPointOnSegment(c.point, a, b), c.closest);
    }
    // A segment of no length has only one point.
    EXPECT_EQ(rider::RQClosestMapPointOnSegment({ 3, 4 }, a, a), a);
}

TEST_F(RQPolylineNearestPointTest, FindsTheFirstNearestSegmentAndItsDistanceInMetres)
{
    // A staircase in latitude and longitude: east, north, east. The point asked about lies 0.01
    // degrees east of the northward step, which is segment 1.
    const Polyline line({ { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 2 } });
    double metres = 0;
    const auto point = platform::mapPointForCoordinate({ 0.5, 1.01 });
    EXPECT_EQ(rider::RQPolylineClosestSegmentIndex(point, line, &metres), 1u);
    const auto foot = platform::coordinateForMapPoint(
        rider::RQClosestMapPointOnSegment(point, line.points()[1], line.points()[2]));
    EXPECT_NEAR(metres, platform::greatCircleDistance({ 0.5, 1.01 }, foot), 1e-6);
    EXPECT_NEAR(metres, 1113, 2); // A hundredth of a degree of longitude near the equator.

    // At the joint of two segments both are as near: the first wins.
    EXPECT_EQ(rider::RQPolylineClosestSegmentIndex(platform::mapPointForCoordinate({ -0.1, 1 }), line), 0u);
}

TEST_F(RQPolylineNearestPointTest, ALineOfFewerThanTwoPointsHasNoNearestSegment)
{
    // Starts at 0, so the largest double can only have been written by the call. Index 0 is also a
    // real segment's index; the distance is what tells that there was none.
    double metres = 0;
    EXPECT_EQ(rider::RQPolylineClosestSegmentIndex({ 1, 1 }, Polyline(), &metres), 0u);
    EXPECT_EQ(metres, std::numeric_limits<double>::max());
    EXPECT_EQ(rider::RQPolylineClosestSegmentIndex({ 1, 1 }, Polyline({ { 5, 5 } }), &metres), 0u);
    EXPECT_EQ(metres, std::numeric_limits<double>::max());
}

TEST_F(RQPolylineNearestPointTest, TheNearestCoordinateOfALine)
{
    const Polyline line({ { 0, 0 }, { 0, 1 } });
    // 99 is no segment of this line, so a 0 afterwards shows that the index was written.
    std::size_t index = 99;
    // Longitude 3 lies past the end of the line, so the answer is the end point and not a point on
    // its extension.
    const auto beyond = rider::RQPolylineClosestCoordinate({ 0.2, 3 }, line, &index);
    EXPECT_NEAR(beyond.latitude, 0, 1e-9);
    EXPECT_NEAR(beyond.longitude, 1, 1e-9);
    EXPECT_EQ(index, 0u);

    const auto beside = rider::RQPolylineClosestCoordinate({ 0.3, 0.5 }, line);
    EXPECT_NEAR(beside.latitude, 0, 1e-9);
    EXPECT_NEAR(beside.longitude, 0.5, 1e-9);

    // The point is 0.2 degrees from the second segment but 0.5 from the first, so the index has to
    // be 1.
    const Polyline bend({ { 0, 0 }, { 0, 1 }, { 1, 1 } });
    const auto onSecond = rider::RQPolylineClosestCoordinate({ 0.5, 1.2 }, bend, &index);
    EXPECT_EQ(index, 1u);
    EXPECT_NEAR(onSecond.longitude, 1, 1e-9);
    EXPECT_NEAR(onSecond.latitude, 0.5, 1e-3);
}

TEST_F(RQPolylineNearestPointTest, AOnePointLineAnswersItsPointAndAnEmptyOneTheInvalidCoordinate)
{
    std::size_t index = 99;
    EXPECT_EQ(rider::RQPolylineClosestCoordinate({ 3, 3 }, Polyline({ { 5, 6 } }), &index),
        (Coordinate2D { 5, 6 }));
    EXPECT_EQ(index, 0u);
    // Set back to 99, because the call before left 0 and would hide an index that was not written.
    index = 99;
    EXPECT_EQ(rider::RQPolylineClosestCoordinate({ 3, 3 }, Polyline(), &index), platform::kInvalidCoordinate);
    EXPECT_EQ(index, 0u);
}

} // namespace
