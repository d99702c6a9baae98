#include "rider/Map/RQMapController.h"

#include "rider/Models/RQException.h"

#include "platform/ui/Layer.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/View.h"

#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace rider;
using namespace std::chrono_literals;
using platform::Coordinate2D;

namespace {

// A back-end that supplies only what the engine owns and records the route lines it is asked to
// draw; every other operation is the base's.
class EngineOnlyMapController final : public RQMapController {
public:
    // The width of 256 points equals one map tile, so a region 360 degrees wide comes out as zoom
    // level 0.
    EngineOnlyMapController()
        : m_view(platform::View::create(platform::Rect(0, 0, 256, 400)))
    {
    }

    std::shared_ptr<platform::View> mapView() const override { return m_view; }
    platform::CoordinateRegion region() const override { return m_region; }
    bool showsUserLocation() const override { return false; }
    void setShowsUserLocation(bool) override { }
    RQAnnotationList annotations() const override { return {}; }
    // The base falls back on this value when it has no centre of its own recorded.
    Coordinate2D untrustworthyCenterCoordinate() const override { return engineCenter; }

    // The engine insets its view by the padding, so a padding change shows on the view's layer.
    using RQMapController::setMapPadding;
    // The base runs first, so mapPadding() already gives the new value. Alpha stands in for the
    // inset: a top of 100 gives 0.9 and a top of 50 gives 0.95, so such a change can appear as an
    // opacity animation on the layer. Without the using declaration, this override would hide the
    // base's overload that takes the animated flag.
    void setMapPadding(const platform::EdgeInsets& padding) override
    {
        RQMapController::setMapPadding(padding);
        ++paddingChanges;
        m_view->setAlpha(1 - padding.top / 1000);
    }

    // Differs from the centres the tests set, so a reported centre shows which source it came
    // from.
    Coordinate2D engineCenter { 1, 2 };
    // Starts as the whole world in longitude. The zoom test narrows it to move the zoom level.
    platform::CoordinateRegion m_region { { 0, 0 }, { 1, 360 } };
    int paddingChanges { 0 };
    std::shared_ptr<platform::View> m_view;
};

// Has no view, since decoding, cutting and forwarding a route line need none.
class DrawingMapController final : public RQMapController {
public:
    std::shared_ptr<platform::View> mapView() const override { return nullptr; }
    platform::CoordinateRegion region() const override { return {}; }
    bool showsUserLocation() const override { return false; }
    void setShowsUserLocation(bool) override { }
    RQAnnotationList annotations() const override { return {}; }

    using RQMapController::displayRouteLine;
    // The base's overload with a cut position shortens the line and then ends up here, so what is
    // recorded is what would be drawn. The using declaration keeps that overload callable beside
    // this override.
    void displayRouteLine(const std::vector<Coordinate2D>& coordinates, RQRoutePathStyle style) override
    {
        drawn.push_back({ "display", coordinates, style });
    }
    void appendRouteLine(const std::vector<Coordinate2D>& coordinates, RQRoutePathStyle style) override
    {
        drawn.push_back({ "append", coordinates, style });
    }

    // The operation name tells replacing the line from extending it, which the coordinates alone
    // would not show.
    struct Drawing {
        std::string operation;
        std::vector<Coordinate2D> coordinates;
        RQRoutePathStyle style;
    };
    std::vector<Drawing> drawn;
};

class RQMapControllerTest : public tavo::test::PlatformTest {
protected:
    std::shared_ptr<EngineOnlyMapController> controller = std::make_shared<EngineOnlyMapController>();
};

} // namespace

TEST_F(RQMapControllerTest, OperationsLeftToTheBackEndsRaise)
{
    auto& c = *controller;
    const std::shared_ptr<RQAnnotation> none;
    // Pairs each operation with the selector that its exception must name. Null annotations and
    // empty lists are enough, because the call has to raise whatever it is given. The last case
    // names the base class explicitly, since a plain call would reach the override and return
    // engineCenter.
    const struct {
        const char* selector;
        std::function<void()> call;
    } cases[] = {
        { "regionThatFits:", [&] { c.regionThatFits({}); } },
        { "deselectAnnotation:animated:", [&] { c.deselectAnnotation(none, true); } },
        { "addAnnotation:animated:", [&] { c.addAnnotation(none, false); } },
        { "addAnnotations:animated:", [&] { c.addAnnotations({}, false); } },
        { "removeAnnotation:", [&] { c.removeAnnotation(none); } },
        { "removeAnnotations:", [&] { c.removeAnnotations({}); } },
        { "viewForAnnotation:", [&] { c.viewForAnnotation(none); } },
        { "dequeueReusableAnnotationViewWithIdentifier:", [&] { c.dequeueReusableAnnotationViewWithIdentifier("pin"); } },
        { "moveAnnotation:toCoordinate:duration:", [&] { c.moveAnnotation(none, { 1, 1 }, 500ms); } },
        { "rotateAnnotation:fromAngle:toAngle:duration:", [&] { c.rotateAnnotation(none, 0.f, 1.f, 500ms); } },
        { "rotateAnnotation:toAngle:", [&] { c.rotateAnnotation(none, 1.f); } },
        { "fadeAnnotation:toOpacity:duration:completion:", [&] { c.fadeAnnotation(none, 0.f, 300ms, nullptr); } },
        { "displayRouteLineWithCoordinates:pointCount:pathStyle:", [&] { c.displayRouteLine({}, RQRoutePathStyle::Solid); } },
        { "appendRouteLineWithCoordinates:pointCount:pathStyle:", [&] { c.appendRouteLine({}, RQRoutePathStyle::Dashed); } },
        { "clearRouteLine", [&] { c.clearRouteLine(); } },
        { "untrustworthyCenterCoordinate", [&] { c.RQMapController::untrustworthyCenterCoordinate(); } },
    };
    // A call that returns normally adds a failure and the loop goes on, so one run reports each
    // operation that fails to raise.
    for (const auto& each : cases) {
        try {
            each.call();
            ADD_FAILURE() << each.selector << " did not raise";
        } catch (const RQException& e) {
            EXPECT_EQ(e.name(), kObjectNotAvailableException) << each.selector;
            // For clearRouteLine the full text is "-[RQMapController clearRouteLine] isn't
            // accessible since RQMapController is an abstract class".
            EXPECT_EQ(e.reason(),
                std::string("-[RQMapController ") + each.selector
                    + "] isn't accessible since RQMapController is an abstract class");
        }
    }
}

TEST_F(RQMapControllerTest, CameraOperationsRecordTheTrustworthyCentre)
{
    EXPECT_EQ(controller->centerCoordinate(), (Coordinate2D { 1, 2 })) << "none at first: the engine's";

    // The centre asked for. It must be reported from the moment of the call, even while an
    // animated move has not arrived.
    const Coordinate2D target { 48.85, 2.35 };
    const struct {
        const char* name;
        std::function<void(RQMapController&)> move;
    } moves[] = {
        { "centre", [&](RQMapController& c) { c.setCenterCoordinate(target); } },
        { "centre, animated", [&](RQMapController& c) { c.setCenterCoordinate(target, 300ms); } },
        { "centre and zoom", [&](RQMapController& c) { c.setCenterCoordinate(target, 15u, 300ms); } },
        { "centre, keeping the zoom", [&](RQMapController& c) { c.setCenterCoordinate(target, kRQMapKeepZoomLevel, 0ms); } },
        { "region", [&](RQMapController& c) { c.setRegion({ target, { 0.1, 0.1 } }); } },
        { "region, animated", [&](RQMapController& c) { c.setRegion({ target, { 0.1, 0.1 } }, 500ms); } },
    };
    for (const auto& each : moves) {
        // Forgets the target left by the previous move. All the moves share one target, so without
        // this a move that recorded nothing would still pass.
        controller->invalidateTrustworthyCenterCoordinate();
        each.move(*controller);
        controller->engineCenter = { 3, 4 }; // Still on its way.
        EXPECT_EQ(controller->centerCoordinate(), target) << each.name;
        // Once invalidated, the recorded centre no longer hides the engine's, and { 3, 4 } shows
        // through.
        controller->invalidateTrustworthyCenterCoordinate();
        EXPECT_EQ(controller->centerCoordinate(), (Coordinate2D { 3, 4 })) << each.name;
    }
}

TEST_F(RQMapControllerTest, FittingAndZoomUseTheSharedGeometry)
{
    // The centre is the midpoint and the span is half the difference: latitudes 10 and 10.01 give
    // 10.005 and 0.005.
    const auto region = controller->regionThatFitsFirstCoordinate({ 10, 20 }, { 10.01, 20.004 });
    EXPECT_NEAR(region.center.latitude, 10.005, 1e-12);
    EXPECT_NEAR(region.span.latitudeDelta, 0.005, 1e-12);
    // Equal coordinates would give a span of zero, so the minimum of 0.0015 degrees applies on
    // both axes.
    EXPECT_EQ(controller->regionThatFitsCenterCoordinate({ 5, 5 }, { 5, 5 }).span,
        (platform::CoordinateSpan { 0.0015, 0.0015 }));

    // The view is 256 points wide and the engine shows the whole world.
    EXPECT_NEAR(controller->zoomLevel(), 0, 1e-12);
    // One 1024th of the world across one tile's width is ten halvings, hence level 10.
    controller->m_region.span.longitudeDelta = 360.0 / 1024;
    EXPECT_NEAR(controller->zoomLevel(), 10, 1e-9);
}

TEST_F(RQMapControllerTest, PaddingChangesOnlyWhenItDiffersAndAnimatesOnRequest)
{
    controller->setMapPadding({ 100, 10, 200, 10 }, false);
    EXPECT_EQ(controller->paddingChanges, 1);
    EXPECT_EQ(controller->mapPadding(), (platform::EdgeInsets { 100, 10, 200, 10 }));
    EXPECT_FALSE(controller->mapView()->layer()->hasAnimations()) << "not animated when not asked";

    // Asks for an animation with equal padding. The comparison comes first, so the back-end is not
    // called and no animation starts.
    controller->setMapPadding({ 100, 10, 200, 10 }, true);
    EXPECT_EQ(controller->paddingChanges, 1) << "the same padding changes nothing";
    EXPECT_FALSE(controller->mapView()->layer()->hasAnimations());

    controller->setMapPadding({ 50, 0, 0, 0 }, true);
    EXPECT_EQ(controller->paddingChanges, 2);
    EXPECT_EQ(controller->mapPadding(), (platform::EdgeInsets { 50, 0, 0, 0 }));
    // Lowering the top from 100 to 50 moves alpha from 0.9 to 0.95, and that change has to be
    // animated for 200 ms.
    const auto animation = controller->mapView()->layer()->animationForKey("opacity");
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->duration(), std::chrono::milliseconds(200));
}

TEST_F(RQMapControllerTest, RouteLinesFromEncodedPathsAreCutOrAppended)
{
    // (38.5, -120.2), (40.7, -120.95), (43.252, -126.453)
    const std::string path = "_p~iF~ps|U_ulLnnqC_mqNvxq`@";
    auto drawing = std::make_shared<DrawingMapController>();

    // The position lies nearest the segment from the second point to the third. The first two
    // points are dropped and the cut point takes their place, leaving it and the last point.
    drawing->displayRouteLineFromEncodedGMSPath(path, RQRoutePathStyle::Growing, { 42, -124 });
    ASSERT_EQ(drawing->drawn.size(), 1u);
    EXPECT_EQ(drawing->drawn[0].operation, "display");
    EXPECT_EQ(drawing->drawn[0].style, RQRoutePathStyle::Growing);
    ASSERT_EQ(drawing->drawn[0].coordinates.size(), 2u) << "cut on the second segment";
    EXPECT_EQ(drawing->drawn[0].coordinates[1], (Coordinate2D { 43.252, -126.453 }));

    drawing->appendRouteLineFromEncodedGMSPath(path, RQRoutePathStyle::FadeIn);
    ASSERT_EQ(drawing->drawn.size(), 2u);
    EXPECT_EQ(drawing->drawn[1].operation, "append");
    EXPECT_EQ(drawing->drawn[1].coordinates.size(), 3u) << "appended uncut";

    // The empty text has no points, and the other one breaks off inside its longitude. Both decode
    // to nothing, and then neither displaying nor appending may reach the back-end.
    for (const char* nothing : { "", "_p~iF~ps|" }) {
        drawing->displayRouteLineFromEncodedGMSPath(nothing, RQRoutePathStyle::Solid, { 42, -124 });
        drawing->appendRouteLineFromEncodedGMSPath(nothing, RQRoutePathStyle::Solid);
    }
    EXPECT_EQ(drawing->drawn.size(), 2u) << "a path without points leaves the route line as it is";

    // The position is halfway along the line, yet a line of two points is passed on without a cut.
    drawing->displayRouteLine({ { 0, 0 }, { 0, 1 } }, RQRoutePathStyle::Dashed, { 0, 0.5 });
    ASSERT_EQ(drawing->drawn.size(), 3u);
    EXPECT_EQ(drawing->drawn[2].coordinates.size(), 2u) << "two points are drawn whole";
}

TEST_F(RQMapControllerTest, TrackingOptionsAndDelegate)
{
    // A new options object has mode 0, is continuous and follows no annotation.
    const RQMapTrackingOptions fresh;
    EXPECT_EQ(fresh.mode(), 0u);
    EXPECT_TRUE(fresh.continuous());
    EXPECT_EQ(fresh.annotation(), nullptr);

    auto options = std::make_shared<RQMapTrackingOptions>();
    options->setMode(kRQMapTrackingModeBothAnnotations);
    controller->setTrackingOptions(options);
    EXPECT_EQ(controller->trackingOptions(), options);
    // Null is accepted and clears the options.
    controller->setTrackingOptions(nullptr);
    EXPECT_EQ(controller->trackingOptions(), nullptr);

    auto delegate = std::make_shared<RQMapControllerDelegate>();
    controller->setDelegate(delegate);
    EXPECT_EQ(controller->delegate(), delegate);
    // Drops the one strong reference. The controller then reports null, so whoever sets a delegate
    // has to keep it alive.
    delegate.reset();
    EXPECT_EQ(controller->delegate(), nullptr) << "held weakly";
}
