/*
 * Checks a cover view that darkens the screen around a hole over a target view. The fixture puts a
 * touchable target in a window and lays a mark over it. The tests then read the hole's path, send
 * taps through the window and step a controlled clock to follow the fade and the drawn line. The
 * hole is worked out at layout, so tests that read it lay the mark out after aligning it. Two
 * tests also compare the rendered screen with stored pictures.
 */
#include "rider/UI/RQCoachMarkCutoutView.h"

#include "KitWindowTest.h"
#include "support/Snapshots.h"

#include "rider/UI/RQColor.h"
#include "rider/UI/RQTouchableView.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ShapeLayer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Point;
using platform::Rect;
using rider::RQCoachMarkCutoutView;

// Counts actions and ignores which view sent them, which is enough with a single target.
class RecordingTouchDelegate : public rider::RQTouchableViewDelegate {
public:
    void touchableViewAction(rider::RQTouchableView&) override { ++actions; }
    int actions { 0 };
};

class RQCoachMarkCutoutViewTest : public tavo::test::KitWindowTest {
protected:
    void SetUp() override
    {
        // The base class goes first because the window is used right after.
        KitWindowTest::SetUp();
        screen = platform::View::create(window().bounds());
        screen->setBackgroundColor(rider::RQColor::tavoGrey20());
        window().addSubview(screen);
        // The middle of this frame is (187.5, 142), the point the expected values below are built
        // on.
        target = std::make_shared<rider::RQTouchableView>(Rect { 127.5, 120, 120, 44 });
        target->setBackgroundColor(rider::RQColor::tavoAccentBlue100());
        screen->addSubview(target);
        target->setDelegate(targetTouches);
    }
    // The mark is added after the target and so lies above it. A touch reaches the target only if
    // the mark lets it through.
    std::shared_ptr<RQCoachMarkCutoutView> cover(unsigned style)
    {
        auto mark = RQCoachMarkCutoutView::create(style);
        screen->addSubview(mark);
        mark->setFrame(screen->bounds());
        return mark;
    }

    std::shared_ptr<platform::View> screen;
    std::shared_ptr<rider::RQTouchableView> target;
    std::shared_ptr<RecordingTouchDelegate> targetTouches { std::make_shared<RecordingTouchDelegate>() };
};

TEST_F(RQCoachMarkCutoutViewTest, HoleIsTheInsetBoxOrACircleAroundTheTarget)
{
    auto mark = cover(RQCoachMarkCutoutView::Full);
    mark->layoutIfNeeded();
    EXPECT_FALSE(mark->cutoutPath().contains({ 187.5, 100.5 })) << "no hole before one is aligned";

    mark->alignCutoutToView(target, platform::EdgeInsets { -4, -6, -4, -6 });
    mark->layoutIfNeeded();
    // Negative insets widen the hole: 127.5 - 6 = 121.5 and 120 - 4 = 116 for the corner, 120 + 12
    // by 44 + 8 for the size. The last point tested is 0.2 inside that corner, so only rounding
    // can leave it out.
    EXPECT_EQ(mark->cutoutPath().bounds(), Rect(121.5, 116, 132, 52));
    EXPECT_TRUE(mark->cutoutPath().contains({ 122.5, 140 }));
    EXPECT_FALSE(mark->cutoutPath().contains({ 121.7, 116.2 })) << "rounded corners";

    mark->alignCutoutToView(target, 30.0F);
    mark->layoutIfNeeded();
    const Rect circle = mark->cutoutPath().bounds();
    EXPECT_NEAR(circle.midX(), 187.5, 1e-6);
    EXPECT_NEAR(circle.midY(), 142, 1e-6);
    EXPECT_NEAR(circle.width(), 60, 1e-6) << "the radius, whatever the target's size";

    target->setFrame({ 200, 300, 50, 50 });
    mark->setNeedsLayout();
    mark->layoutIfNeeded();
    EXPECT_NEAR(mark->cutoutPath().bounds().midX(), 225, 1e-6) << "the hole follows its target";
}

TEST_F(RQCoachMarkCutoutViewTest, TouchesInTheHoleReachTheTargetAndTapsElsewhereDismiss)
{
    for (unsigned style : { 0U, 1U }) {
        SCOPED_TRACE(style);
        // The delegate belongs to the fixture and is shared by both rounds, so its count starts
        // afresh.
        targetTouches->actions = 0;
        auto mark = cover(style);
        mark->alignCutoutToView(target, platform::EdgeInsets {});
        mark->layoutIfNeeded();

        tap({ 187.5, 140 });
        // A full second is longer than the fade, so a dismissal started by mistake would be over
        // and visible in the next checks.
        clock().advance(std::chrono::seconds(1));
        EXPECT_EQ(targetTouches->actions, 1) << "the hole passes touches on";
        EXPECT_EQ(mark->superview(), screen) << "and does not dismiss";

        tap({ 300, 500 });
        clock().advance(std::chrono::milliseconds(100));
        EXPECT_EQ(mark->superview(), screen) << "fading out";
        // Makes 250 milliseconds since the tap, by which time the mark must have removed itself.
        clock().advance(std::chrono::milliseconds(150));
        EXPECT_EQ(mark->superview(), nullptr) << "gone once faded";
    }
}

TEST_F(RQCoachMarkCutoutViewTest, PlainStyleIsOnlyTheBackdrop)
{
    auto plain = cover(RQCoachMarkCutoutView::Plain);
    EXPECT_EQ(plain->backgroundColor(), platform::Color::black().withAlpha(0.6));
    EXPECT_EQ(plain->headerLabel(), nullptr);
    EXPECT_EQ(plain->calloutLayer(), nullptr);
    // Neither call may depend on the texts or the line, which this style does not have.
    plain->animate();
    plain->alignCutoutToView(target, 22.0F);
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*screen), snapshotFolder(), "coach_mark_plain.png");

    // Added after the snapshot was taken, so the darker backdrop is not in that picture.
    auto full = cover(RQCoachMarkCutoutView::Full);
    EXPECT_EQ(full->backgroundColor(), platform::Color::black().withAlpha(0.8));
}

TEST_F(RQCoachMarkCutoutViewTest, RevealFadesTextsInByHalfASecondAndDrawsTheLineInSevenTenths)
{
    auto mark = cover(RQCoachMarkCutoutView::Full);
    mark->imageView()->setImage(platform::Image::draw({ 30, 30 }, 2, [](platform::Context& context) {
        context.fill(platform::Path::circle({ 15, 15 }, 12), rider::RQColor::tavoAccentBlue100());
    }));
    mark->headerLabel()->setText("WHERE TO?");
    mark->bodyLabel()->setText("Enter your destination to see the fare and share your arrival time.");
    mark->footerLabel()->setText("Tap anywhere to continue");
    mark->alignCutoutToView(target, platform::EdgeInsets { -4, -4, -4, -4 });
    mark->layoutIfNeeded();
    // Texts and line start out invisible and stay so until animate is called.
    EXPECT_EQ(mark->headerLabel()->alpha(), 0);
    EXPECT_EQ(mark->calloutLayer()->strokeEnd(), 0);
    EXPECT_EQ(mark->headerLabel()->frame().width(), 375 - 40) << "20 points from each side";
    EXPECT_GT(mark->bodyLabel()->frame().height(), mark->headerLabel()->frame().height()) << "the body wraps";
    // The hole's lower edge is the target's bottom at 164 plus the 4 points of widening, so 168.
    EXPECT_EQ(mark->calloutLayer()->position(), Point(187.5, 120 + 44 + 4)) << "from the middle of the hole's lower edge";

    mark->animate();
    // Reads the presentation values, which follow a running animation, and asks for them again on
    // every call.
    auto shownAlpha = [&] { return mark->bodyLabel()->layer()->presentationLayer()->opacity(); };
    auto shownStroke = [&] {
        return std::get<double>(*mark->calloutLayer()->presentationValueForKey("strokeEnd"));
    };
    // The checks fall at 300, 500, 700 and 1700 milliseconds after the start: texts still hidden,
    // texts done with the line unfinished, line done, line unchanged.
    clock().advance(std::chrono::milliseconds(300));
    EXPECT_EQ(shownAlpha(), 0) << "after the delay";
    clock().advance(std::chrono::milliseconds(200));
    EXPECT_EQ(shownAlpha(), 1);
    EXPECT_LT(shownStroke(), 1);
    clock().advance(std::chrono::milliseconds(200));
    EXPECT_EQ(shownStroke(), 1);
    clock().advance(std::chrono::seconds(1));
    EXPECT_EQ(shownStroke(), 1) << "stays drawn";
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*screen), snapshotFolder(), "coach_mark_full.png");
}

} // namespace
