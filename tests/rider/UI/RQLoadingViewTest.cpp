/*
 * Checks a loading panel with its message and accessory, and the spinner that serves as one of the
 * accessories. The panel tests measure the capitalised message themselves and derive the expected
 * frames from that size, then go through styles, taps and lost pictures. The spinner tests move
 * the fixture's clock by hand and read the angle at that moment, which is the elapsed time divided
 * by the duration of a turn, times two pi. A spinner has to be in a window before its rotation is
 * looked up or timed. Rendered pictures cover the looks of both views.
 */
#include "rider/UI/RQLoadingView.h"
#include "rider/UI/RQSpinnerView.h"

#include "KitWindowTest.h"
#include "MissingPictures.h"
#include "support/Snapshots.h"

#include "rider/UI/RQColor.h"

#include "platform/foundation/Application.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using rider::RQLoadingView;
using rider::RQSpinnerView;
using namespace std::chrono_literals;

class RQLoadingViewTest : public tavo::test::KitWindowTest {
protected:
    // The area under a 64-point title bar on a 320 by 568 screen.
    static constexpr platform::Rect kArea { 0, 64, 320, 504 };
};

TEST_F(RQLoadingViewTest, PanelSitsAboveTheMiddleAndFitsItsMessage)
{
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        { "Loading", "LOADING" },
        { "Finding the nearest drivers around your pickup spot, one moment please",
            "FINDING THE NEAREST DRIVERS AROUND YOUR PICKUP SPOT, ONE MOMENT PLEASE" },
        { "Your first ride is free, up to $20.", "YOUR FIRST RIDE IS FREE, UP TO $20." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto loading = RQLoadingView::create(kArea, RQLoadingView::kStyleSpinner, c.text, false);
        const auto& label = *loading->textLabel();
        EXPECT_EQ(label.text(), c.shown);
        // The capitals are measured, not the text passed in, because they are what the label draws
        // and they are wider. Lines may be at most 180 points long.
        const platform::Size measured = platform::TextLayout::measure(c.shown, label.font(), 180);
        const platform::Rect panel = loading->panelView()->frame();
        // 0.285 x 568 - 64 = 97.88, on whole pixels of a two-times screen.
        EXPECT_DOUBLE_EQ(panel.minY(), 98);
        EXPECT_NEAR(panel.midX(), 160, 0.5) << "centred across";
        // The text's width counts from 92 points upwards, and 54 points are added around it. The
        // narrowest panel is thus 92 + 54 = 146 points, and the widest 180 + 54 = 234.
        EXPECT_NEAR(panel.width(), std::max(measured.width, 92.0) + 54, 0.5);
        EXPECT_NEAR(label.frame().width(), std::max(measured.width, 92.0), 0.5);
        EXPECT_NEAR(label.frame().height(), measured.height, 0.5);
        EXPECT_NEAR(loading->solidView()->frame().maxY(), panel.height() - 12, 0.5);
        // The label is placed in the solid view's own coordinates, so its lower edge is compared
        // with that view's height and not with its maxY. Together with the 12 points above, the
        // message ends 33 points over the panel's bottom.
        EXPECT_NEAR(label.frame().maxY() + 21, loading->solidView()->frame().height(), 0.5);
    }
    auto shortPanel = RQLoadingView::create(kArea, 0, "Loading", false)->panelView()->frame();
    EXPECT_EQ(shortPanel.width(), 146) << "a short word keeps the smallest width";
}

// On a display of one pixel per point the panel is aligned to whole points: the message's room
// is never rounded below what its lines need, which would wrap it into a line more than the label
// holds and cut it off.
TEST_F(RQLoadingViewTest, OnAScreenOfOnePixelPerPointTheMessageKeepsItsLines)
{
    // The main screen is shared by everything in the process, so its scale is saved and put back
    // at the end. The loop uses only EXPECT checks: a failing ASSERT would return early and leave
    // the scale at 1 for later tests.
    const double scale = platform::Screen::main().scale();
    platform::Screen::main().setScale(1);
    for (const char* text : { "Your first ride is free, up to $20.", "That promotion code has expired",
             "Finding the nearest drivers around your pickup spot, one moment please" }) {
        SCOPED_TRACE(text);
        auto loading = RQLoadingView::create(kArea, RQLoadingView::kStyleSuccess, text, false);
        const auto& label = *loading->textLabel();
        const platform::Size measured = platform::TextLayout::measure(label.text(), label.font(), 180);
        // A lower bound and not a tolerance: rounding up is harmless, but a width even a fraction
        // too small can wrap the text into one more line.
        EXPECT_GE(label.frame().width(), measured.width);
        EXPECT_GE(label.frame().height(), measured.height);
    }
    platform::Screen::main().setScale(scale);
}

TEST_F(RQLoadingViewTest, OffsetMovesThePanelAndLaterTextKeepsIt)
{
    auto loading = RQLoadingView::create(kArea, 0, "Loading", false);
    const platform::Rect before = loading->panelView()->frame();
    loading->setOffsetY(20);
    EXPECT_EQ(loading->panelView()->frame(), before.offsetBy(0, 20));
    // Setting the same text again must neither drop the offset nor add it a second time.
    loading->setText("Loading");
    EXPECT_EQ(loading->panelView()->frame(), before.offsetBy(0, 20)) << "the same text changes nothing";
    loading->setText("Almost there, just a few more seconds while we get your ride ready");
    // The top edge is 98 + 20 = 118 as before. A longer message makes the panel wider, while its
    // top keeps its place.
    EXPECT_EQ(loading->panelView()->frame().minY(), before.minY() + 20);
    EXPECT_GT(loading->panelView()->frame().width(), before.width());
}

TEST_F(RQLoadingViewTest, WithoutTextThePanelKeepsItsFirstPlace)
{
    auto loading = RQLoadingView::create(kArea, 0, std::nullopt, false);
    // Without a message the panel is not centred: x stays 0, where centring 146 points in 320
    // would give 87. The top edge is already at 98.
    EXPECT_EQ(loading->panelView()->frame(), platform::Rect(0, 98, 146, 146));
    EXPECT_EQ(loading->textLabel()->text(), "");
}

TEST_F(RQLoadingViewTest, StyleChoosesTheAccessory)
{
    auto loading = RQLoadingView::create(kArea, RQLoadingView::kStyleSpinner, "Loading", false);
    // Holding the spinner here keeps it alive after the style changes, so that the last line of
    // the test can still ask whether it has left its superview.
    auto spinner = std::dynamic_pointer_cast<RQSpinnerView>(loading->accessoryView());
    ASSERT_NE(spinner, nullptr);
    // (122 - 30) / 2 = 46 points on either side.
    EXPECT_EQ(spinner->frame(), platform::Rect(46, 32, 30, 30)) << "centred in the 122-point solid view";

    // The unknown style 7 has to come last. It keeps the accessory it finds, which is then the
    // icon of the failure style; straight after the spinner there would be no icon to keep.
    const struct {
        int style;
        bool isIcon;
    } cases[] = { { RQLoadingView::kStyleSuccess, true }, { RQLoadingView::kStyleFailure, true }, { 7, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        // A copy taken before the change, so the old accessory outlives its replacement and can be
        // examined below.
        const auto previous = loading->accessoryView();
        loading->setStyle(c.style);
        const auto& accessory = loading->accessoryView();
        auto icon = std::dynamic_pointer_cast<platform::ImageView>(accessory);
        // The cast gives null for anything but an image view, so this has to stop the test before
        // the icon is used.
        ASSERT_EQ(icon != nullptr, c.isIcon);
        EXPECT_NE(icon->image(), nullptr);
        EXPECT_EQ(accessory->frame().minY(), 32);
        EXPECT_NEAR(accessory->frame().midX(), loading->solidView()->bounds().width() / 2, 0.5);
        EXPECT_EQ(accessory->superview(), loading->solidView());
        if (c.style == 7)
            EXPECT_EQ(accessory, previous) << "an unknown style keeps the icon";
        else
            EXPECT_EQ(previous->superview(), nullptr) << "the old accessory is gone";
    }
    // The style is stored as given, even though the unknown value changed nothing on screen.
    EXPECT_EQ(loading->style(), 7);
    EXPECT_EQ(spinner->superview(), nullptr);
}

struct TapCounter : rider::RQLoadingViewDelegate {
    int taps { 0 };
    void loadingViewDidTap(RQLoadingView&) override { ++taps; }
};

TEST_F(RQLoadingViewTest, TapsAnywhereGoToTheDelegateAndNotBeneath)
{
    // Covers the whole screen and is added first, so it lies under the loading view and would
    // count any tap that got through.
    auto beneath = addView({ 0, 0, 320, 568 });
    int beneathTaps = 0;
    beneath->addGestureRecognizer([&] {
        auto tap = platform::TapGestureRecognizer::create();
        tap->addTarget(nullptr, [&](platform::GestureRecognizer&) { ++beneathTaps; });
        return tap;
    }());
    auto loading = RQLoadingView::create(kArea, 0, "Loading", true);
    window().addSubview(loading);
    auto delegate = std::make_shared<TapCounter>();
    loading->setDelegate(delegate);
    // The panel is 146 points wide around x 160, so it spans 87 to 233. This tap lies beside it,
    // the next one in its middle column; both must reach the delegate.
    tap({ 10, 500 });
    tap({ 160, 200 });
    EXPECT_EQ(delegate->taps, 2);
    EXPECT_EQ(beneathTaps, 0);
    // Gives up the test's own reference while the loading view is still in the window. The counter
    // can't be read any more, so the check is simply that the tap passes without trouble.
    delegate.reset();
    tap({ 10, 500 }); // no delegate any more: nothing happens
}

TEST_F(RQLoadingViewTest, LooksOfTheThreeStyles)
{
    const struct {
        int style;
        const char* text;
        const char* file;
    } cases[] = {
        { RQLoadingView::kStyleSpinner, "Loading", "loading_spinner.png" },
        { RQLoadingView::kStyleSuccess, "Payment added", "loading_success.png" },
        { RQLoadingView::kStyleFailure, "We could not reach the server, please try again", "loading_failure.png" },
    };
    for (const auto& c : cases) {
        // The view is rendered inside a grey parent and not alone, so the picture shows it against
        // a known background.
        auto content = platform::View::create({ 0, 0, 320, 400 });
        content->setBackgroundColor(rider::RQColor::tavoGrey20());
        auto loading = RQLoadingView::create(content->bounds(), c.style, c.text, true);
        content->addSubview(loading);
        tavo::test::expectLooksLike(*platform::Renderer::renderView(*content), snapshotFolder(), c.file);
    }
}

TEST_F(RQLoadingViewTest, MissingPicturesLeaveTheirPlacesEmpty)
{
    // The pictures go before any view is made, since a view created earlier could already hold
    // them.
    tavo::test::loseAllPictures(dataDir());
    for (int style : { RQLoadingView::kStyleSpinner, RQLoadingView::kStyleSuccess, RQLoadingView::kStyleFailure }) {
        SCOPED_TRACE(style);
        auto loading = RQLoadingView::create(kArea, style, "Loading", true);
        window().addSubview(loading);
        EXPECT_FALSE(loading->panelView()->image());
        EXPECT_EQ(loading->textLabel()->text(), "LOADING") << "the message still shows";
        // The size follows from the message and not from the background picture, so it must
        // survive the loss of that picture.
        EXPECT_GT(loading->panelView()->frame().width(), 0);
        EXPECT_TRUE(platform::Renderer::renderView(*loading));
        // Each view leaves the window before the next style is tried, so they don't pile up on one
        // another.
        loading->removeFromSuperview();
    }
}

// MARK: - Spinner

class RQSpinnerViewTest : public tavo::test::KitWindowTest {
protected:
    // The angle in radians at the clock's present time, as a double to compare with fractions of
    // pi.
    static double angle(const RQSpinnerView& spinner) { return spinner.currentAnimationAngle(); }
};

TEST_F(RQSpinnerViewTest, TurnsOnceEvery1600MillisecondsFromEnteringAWindow)
{
    auto spinner = RQSpinnerView::create({ 10, 10, 30, 30 });
    // A new spinner counts as animating without any start call, even before it has a window. The
    // rotation itself is looked up only once it is in one.
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(spinner->intrinsicContentSize(), platform::Size(30, 30));
    window().addSubview(spinner);
    auto turn = spinner->spinnerLayer()->animationForKey(RQSpinnerView::kRotationAnimationKey);
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->duration(), 1600ms);
    EXPECT_EQ(turn->repeatCount(), platform::LayerAnimation::kRepeatForever);
    // 400 of 1600 milliseconds is a quarter turn, pi / 2.
    clock().advance(400ms);
    EXPECT_NEAR(angle(*spinner), std::numbers::pi / 2, 1e-3);
    // 2000 milliseconds in all are one and a quarter turns. The remainder by a full turn lets the
    // check hold whether the angle wraps round or keeps growing.
    clock().advance(1600ms);
    EXPECT_NEAR(std::fmod(angle(*spinner), 2 * std::numbers::pi), std::numbers::pi / 2, 1e-3) << "still turning";
}

TEST_F(RQSpinnerViewTest, StoppedStaysStillAcrossAForegroundReturn)
{
    auto spinner = RQSpinnerView::create({ 0, 0, 30, 30 });
    window().addSubview(spinner);
    spinner->stopAnimating();
    // The checks follow with no step of the clock between, so whatever the spinner does on this
    // notification must be done by the time post returns. A stopped one must not start again.
    platform::NotificationCenter::defaultCenter().post(platform::kApplicationWillEnterForegroundNotification);
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_EQ(spinner->spinnerLayer()->animationForKey(RQSpinnerView::kRotationAnimationKey), nullptr);

    auto turning = RQSpinnerView::create({ 0, 0, 30, 30 });
    window().addSubview(turning);
    // Half of the 1600 milliseconds is half a turn. Without this step the angle would be 0 already
    // and the restart below would prove nothing.
    clock().advance(800ms);
    EXPECT_NEAR(angle(*turning), std::numbers::pi, 1e-3);
    platform::NotificationCenter::defaultCenter().post(platform::kApplicationWillEnterForegroundNotification);
    EXPECT_NEAR(angle(*turning), 0, 1e-3) << "a spinning one starts over";
}

TEST_F(RQSpinnerViewTest, SwappedSpinnerContinuesFromTheOldAngle)
{
    auto old = RQSpinnerView::create({ 0, 0, 30, 30 });
    window().addSubview(old);
    // 200 of 1600 milliseconds is an eighth of a turn, so the new spinner should take over at pi /
    // 4.
    clock().advance(200ms);
    const float at = old->currentAnimationAngle();
    auto next = RQSpinnerView::create({ 0, 0, 30, 30 });
    window().addSubview(next);
    // Comes after the spinner has entered the window, where it begins turning from 0 by itself.
    // The given angle has to replace that start.
    next->startAnimatingAtAngle(at);
    EXPECT_NEAR(angle(*next), at, 1e-3);
    // Another quarter turn at the normal speed, from pi / 4 to 3 pi / 4, shows that the start
    // angle shifts the rotation without changing its pace.
    clock().advance(400ms);
    EXPECT_NEAR(angle(*next), at + std::numbers::pi / 2, 1e-3);
}

TEST_F(RQSpinnerViewTest, TracerTurnsSlowerOverItsBackground)
{
    auto spinner = RQSpinnerView::create({ 0, 0, 30, 30 });
    window().addSubview(spinner);
    // Brings the ordinary spinner to 3 pi / 8, so that the angle of 0 found after the switch shows
    // that the tracer starts afresh.
    clock().advance(300ms);
    EXPECT_EQ(spinner->tracerBackgroundLayer(), nullptr) << "made on first showing";
    spinner->setShowTracer(true);
    // The layers report their final opacities at once, although the tracer is still fading in on
    // screen.
    EXPECT_EQ(spinner->spinnerLayer()->opacity(), 0);
    EXPECT_EQ(spinner->tracerLayer()->opacity(), 1);
    ASSERT_NE(spinner->tracerBackgroundLayer(), nullptr);
    EXPECT_EQ(spinner->tracerBackgroundLayer()->opacity(), 1);
    EXPECT_NE(spinner->tracerBackgroundLayer()->contents(), nullptr);
    EXPECT_EQ(spinner->tracerLayer()->frame(), platform::Rect(1, 1, 28, 28));
    // The rotation moves from one layer to the other under the same key, so the layer that is
    // hidden no longer carries it.
    EXPECT_EQ(spinner->spinnerLayer()->animationForKey(RQSpinnerView::kRotationAnimationKey), nullptr);
    auto turn = spinner->tracerLayer()->animationForKey(RQSpinnerView::kRotationAnimationKey);
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->duration(), 10s);
    EXPECT_NEAR(angle(*spinner), 0, 1e-3) << "from angle 0";
    // 2.5 of 10 seconds is again a quarter turn.
    clock().advance(2500ms);
    EXPECT_NEAR(angle(*spinner), std::numbers::pi / 2, 1e-3);

    spinner->setShowTracer(false);
    EXPECT_EQ(spinner->spinnerLayer()->opacity(), 1);
    // The background layer is hidden and not removed, unlike its state before the tracer was first
    // shown, when it did not exist.
    EXPECT_EQ(spinner->tracerBackgroundLayer()->opacity(), 0);
    EXPECT_NE(spinner->spinnerLayer()->animationForKey(RQSpinnerView::kRotationAnimationKey), nullptr);
}

TEST_F(RQSpinnerViewTest, SchemasChooseThePictures)
{
    auto spinner = RQSpinnerView::create({ 0, 0, 30, 30 });
    // Schema 2 follows one that has a picture, so the old picture must be taken away and not
    // merely left in place.
    const struct {
        int schema;
        bool hasPicture;
    } cases[] = { { 0, true }, { 1, true }, { 2, false } };
    for (const auto& c : cases) {
        spinner->setSpinnerSchema(c.schema);
        EXPECT_EQ(spinner->spinnerLayer()->contents() != nullptr, c.hasPicture) << "schema " << c.schema;
    }
    // The tracer has to be shown first, because its background layer does not exist until then.
    spinner->setShowTracer(true);
    const auto up = spinner->tracerBackgroundLayer()->contents();
    spinner->setTracerSchema(3);
    EXPECT_NE(spinner->tracerBackgroundLayer()->contents(), up) << "any other schema points down";
}

TEST_F(RQSpinnerViewTest, LooksOfTheSpinnersAndTheTracer)
{
    auto row = platform::View::create({ 0, 0, 130, 50 });
    row->setBackgroundColor(rider::RQColor::tavoBlack80());
    for (int i = 0; i < 3; ++i) {
        // The spinners start at x 10, 50 and 90, and the last one ends at 120 in the row of 130
        // points.
        auto spinner = RQSpinnerView::create({ 10.0 + 40 * i, 10, 30, 30 });
        // Stopped before the clock moves on: in the second that passes below, a turning spinner
        // would go 1000 / 1600 of a turn, which is 225 degrees.
        spinner->stopAnimating();
        if (i < 2)
            spinner->setSpinnerSchema(i);
        else
            spinner->setShowTracer(true);
        row->addSubview(spinner);
    }
    clock().advance(1s); // past the tracer's fade
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*row), snapshotFolder(), "spinner_views.png");
}

} // namespace
