/*
 * Exercises the pickup callout in a test window: its text, width, touches, hiding, accessibility
 * label, redraws and pictures. The fixture gives one callout a delegate that counts taps and an
 * analytics handler that writes events to a list. Touches are given at window points, and the
 * tests then read the counter, the list and the callout's own state. Where a table of cases runs
 * on the fixture's callout, a row starts from whatever the row before left behind.
 */
#include "rider/Request/RQPickupCalloutView.h"

#include "rider/UI/RQAnalyticsRiderSeam.h"
#include "rider/UI/RQEtaSpinnerView.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQSpinnerView.h"
#include "support/Snapshots.h"

#include "platform/graphics/TextLayout.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/UITest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using rider::RQPickupCalloutView;

constexpr const char* kTitle = "SET PICKUP LOCATION";
constexpr const char* kNoneAvailable = "NO CARS AVAILABLE";

// Counts the requests the callout sends its delegate, so a test can tell a tap that was acted on
// from one that was suppressed.
class CalloutTaps : public rider::RQPickupCalloutViewDelegate {
public:
    int count = 0;
    void pickupCalloutAction(RQPickupCalloutView&) override { ++count; }
};

class RQPickupCalloutViewTest : public UITest {
protected:
    // The callout starts with no width or height and is laid out from its texts. It joins the
    // window before they are set, because setTitle() centres it in its superview.
    void SetUp() override
    {
        UITest::SetUp();
        // An event is kept as its type's number, a space and its name, so type 2 with the name
        // set_pickup_location_pin reads "2 set_pickup_location_pin".
        rider::RQAnalyticsRiderSeam::shared().registerEvent = [this](rider::RQAnalyticsEventType type, const std::string& name) {
            events.push_back(std::to_string(static_cast<int>(type)) + " " + name);
        };
        callout = RQPickupCalloutView::create({ 0, 200, 0, 0 });
        window().addSubview(callout);
        callout->setDelegate(taps);
        callout->setVehicleViewDescription("Everyday rides", kNoneAvailable, false);
        callout->setTitle(kTitle);
    }

    static double textWidth(const std::string& text) { return platform::TextLayout::measure(text, rider::RQFont::book16()).width; }
    // The middle of the bubble's body, in the window.
    platform::Point bodyPoint() const { return { callout->frame().midX(), callout->frame().minY() + 20 }; }
    void tap() { down(bodyPoint()); up(bodyPoint()); }

    std::shared_ptr<RQPickupCalloutView> callout;
    std::shared_ptr<CalloutTaps> taps = std::make_shared<CalloutTaps>();
    std::vector<std::string> events;
};

TEST_F(RQPickupCalloutViewTest, ShowsTheTitleOrTheNoneAvailableTextByEtaAndVehicleCount)
{
    // Set calls setEta() once; Cleared calls it and then clearEta(), which must bring the title
    // back although the last count was 0.
    enum class Eta { None, Set, Cleared };
    struct Case {
        const char* name;
        Eta eta;
        int count;
        const char* text;
        // Width the callout needs beside its text: 86 with the spinner and arrow showing, 34 when
        // both are transparent.
        double sideSpace;
        double elementAlpha;
    };
    const Case cases[] = {
        { "no ETA yet", Eta::None, 0, kTitle, 86, 1 },
        { "ETA with vehicles near", Eta::Set, 3, kTitle, 86, 1 },
        { "ETA for no vehicle", Eta::Set, 0, kNoneAvailable, 34, 0 },
        { "ETA for no vehicle, then cleared", Eta::Cleared, 0, kTitle, 86, 1 },
    };
    const double windowWidth = window().bounds().width();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        callout->clearEta(false);
        if (c.eta != Eta::None)
            callout->setEta("4 min", c.count, false);
        if (c.eta == Eta::Cleared)
            callout->clearEta(false);
        EXPECT_EQ(callout->textLabel()->text(), c.text);
        // The spinner and arrow vanish exactly when the no-vehicle text shows, so an expected
        // alpha of 0 also stands for that flag.
        EXPECT_EQ(callout->shouldShowNoVehiclesMessage(), c.elementAlpha == 0);
        // Doubling, rounding and halving gives the nearest half point: 86 beside a text of 150.3
        // makes 236.3, doubled 472.6, rounded 473, so 236.5.
        const double width = std::round((c.sideSpace + textWidth(c.text)) * 2) / 2;
        EXPECT_NEAR(callout->frame().width(), width, 0.5);
        EXPECT_NEAR(callout->frame().midX(), windowWidth / 2, 0.5); // centred in its superview
        EXPECT_EQ(callout->frame().height(), RQPickupCalloutView::kHeight);
        EXPECT_EQ(callout->arrowView()->alpha(), c.elementAlpha);
        EXPECT_EQ(callout->etaSpinnerView()->alpha(), c.elementAlpha);
        EXPECT_NEAR(callout->arrowView()->frame().minX(), callout->frame().width() - 38, 0.5);
        // The bubble is made of a left and a right image whose widths must add up to the
        // callout's; the tolerance of 1 leaves room for rounding both.
        EXPECT_NEAR(callout->leftCalloutImage()->frame().width() + callout->rightCalloutImage()->frame().width(),
            callout->frame().width(), 1);
    }
}

TEST_F(RQPickupCalloutViewTest, GivesTheEtaToTheSpinnerAsMinutes)
{
    callout->setEta("7 mins", 2, false);
    EXPECT_TRUE(callout->isEtaSet());
    EXPECT_EQ(callout->etaString(), "7 mins");
    EXPECT_EQ(callout->nearbyVehicleViewCount(), 2);
    EXPECT_EQ(callout->etaSpinnerView()->eta(), "7 mins");
    EXPECT_EQ(callout->etaSpinnerView()->actualEtaLabel()->text(), "7");
    callout->clearEta(false);
    EXPECT_FALSE(callout->isEtaSet());
    EXPECT_EQ(callout->etaSpinnerView()->actualEtaLabel()->text(), "");
}

TEST_F(RQPickupCalloutViewTest, CutsALongTitleToTheWidestCallout)
{
    callout->setTitle("SET PICKUP LOCATION FOR THE WHOLE FAMILY AND THEIR LUGGAGE");
    EXPECT_EQ(callout->frame().width(), RQPickupCalloutView::kMaximumWidth);
    EXPECT_EQ(callout->textLabel()->frame().width(), 218);
    EXPECT_LT(callout->textLabel()->fittingScaleFactor(), 1); // the font shrinks to fit
}

TEST_F(RQPickupCalloutViewTest, SettingTheSameTitleAgainLeavesTheLayoutAlone)
{
    const auto laidOut = callout->frame();
    // Moved off centre by 12 on purpose: a new layout would centre the callout again, so the
    // offset survives only if the repeated title is ignored. The different title below does bring
    // it back to the middle.
    callout->setFrame(laidOut.offsetBy(12, 0));
    callout->setTitle(kTitle, true);
    EXPECT_EQ(callout->frame(), laidOut.offsetBy(12, 0));
    callout->setTitle("CONFIRM PICKUP", true);
    EXPECT_NEAR(callout->frame().midX(), window().bounds().width() / 2, 0.5);
}

TEST_F(RQPickupCalloutViewTest, ATapAsksToStartTheConfirmationAndIsRecorded)
{
    tap();
    EXPECT_EQ(taps->count, 1);
    EXPECT_EQ(events, (std::vector<std::string> { "2 set_pickup_location_pin" }));
    EXPECT_TRUE(callout->isCalloutStateUp());
}

TEST_F(RQPickupCalloutViewTest, LooksPressedOnlyWhileAFingerIsDown)
{
    down(bodyPoint());
    EXPECT_FALSE(callout->isCalloutStateUp());
    EXPECT_EQ(callout->etaSpinnerView()->spinnerView()->tracerSchema(), 1);
    up(bodyPoint());
    EXPECT_TRUE(callout->isCalloutStateUp());
    EXPECT_EQ(callout->etaSpinnerView()->spinnerView()->tracerSchema(), 0);

    // Lifting far away releases without asking.
    down(bodyPoint());
    up({ bodyPoint().x, bodyPoint().y + 300 });
    EXPECT_TRUE(callout->isCalloutStateUp());
    EXPECT_EQ(taps->count, 1);
}

TEST_F(RQPickupCalloutViewTest, CancellingTheCurrentTouchSuppressesExactlyThatTap)
{
    struct Case {
        const char* name;
        bool cancelWhileDown;
        bool cancelBeforeTouch;
        int taps;
    };
    const Case cases[] = {
        { "cancelled while pressed", true, false, 0 },
        { "cancelled before any touch: nothing to cancel", false, true, 1 },
        { "not cancelled", false, false, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        taps->count = 0;
        if (c.cancelBeforeTouch)
            callout->cancelCurrentTouch();
        down(bodyPoint());
        if (c.cancelWhileDown)
            callout->cancelCurrentTouch();
        up(bodyPoint());
        EXPECT_EQ(taps->count, c.taps);
        EXPECT_TRUE(callout->isCalloutStateUp());
        tap(); // the next touch always fires
        EXPECT_EQ(taps->count, c.taps + 1);
    }
}

TEST_F(RQPickupCalloutViewTest, ACancelledTouchClearsTheCancellationToo)
{
    // This touch ends by cancel() and not by up(). If only a lift cleared the mark set by
    // cancelCurrentTouch(), the tap after it would be swallowed and the count would be 0.
    down(bodyPoint());
    callout->cancelCurrentTouch();
    cancel(bodyPoint());
    tap();
    EXPECT_EQ(taps->count, 1);
}

TEST_F(RQPickupCalloutViewTest, TakesTouchesOnlyInsideTheBubble)
{
    // The points are in the callout's own coordinates. The one at h + 12 lies below its bounds, so
    // pointInside() has to answer for the bubble's shape and not the rectangle; { 20, 2 } is
    // within the rectangle and still outside.
    const double w = callout->frame().width();
    const double h = RQPickupCalloutView::kHeight;
    struct Case {
        const char* name;
        platform::Point point;
        bool inside;
    };
    const Case cases[] = {
        { "body", { 20, 20 }, true },
        { "rounded right end, top", { w - 10, 1 }, true },
        { "above the body on the left", { 20, 2 }, false },
        { "the point under the bubble", { w / 2, h + 12 }, true },
        { "beside the point", { w / 2 - 20, h + 8 }, false },
        { "right of the callout", { w + 1, 20 }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(callout->pointInside(c.point, nullptr), c.inside);
        // Asks again through the window, since the hit view may be a child of the callout, and a
        // miss may return another view or null.
        const auto hit = window().hitTest(callout->convertPoint(c.point, &window()), nullptr);
        EXPECT_EQ(hit && hit->isDescendantOf(*callout), c.inside);
    }
}

TEST_F(RQPickupCalloutViewTest, HidesAtOnceAndFadesInWhenShown)
{
    struct Case {
        bool hidden;
        bool animated;
        bool expectHidden;
        double alpha;
    };
    // The rows alternate between hiding and showing, so each is a real change; the last leaves the
    // callout shown for the check after the loop.
    const Case cases[] = { { true, true, true, 0 }, { false, true, false, 1 }, { true, false, true, 0 }, { false, false, false, 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hidden << c.animated);
        callout->setHidden(c.hidden, c.animated);
        EXPECT_EQ(callout->isHidden(), c.expectHidden); // the flag changes at once
        EXPECT_EQ(callout->alpha(), c.alpha);
    }
    // Already shown: nothing changes, the alpha included.
    callout->setAlpha(0.5);
    // A real show would set the alpha to 1, so a remaining 0.5 proves the call had no effect.
    callout->setHidden(false, true);
    EXPECT_EQ(callout->alpha(), 0.5);
}

TEST_F(RQPickupCalloutViewTest, ReadsAsOneButtonWithItsEta)
{
    EXPECT_TRUE(callout->isAccessibilityElement());
    EXPECT_EQ(callout->accessibilityIdentifier(), "set pickup location button");
    EXPECT_TRUE(callout->accessibilityTraits() & platform::AccessibilityTrait::Button);
    EXPECT_EQ(callout->accessibilityLabel(), std::string(kTitle) + ", ETA Unavailable");
    callout->setEta("4 min", 2, false);
    EXPECT_EQ(callout->accessibilityLabel(), std::string(kTitle) + ", ETA 4 min");
    callout->setEta("4 min", 0, false);
    EXPECT_EQ(callout->accessibilityLabel(), std::string(kNoneAvailable) + ", ETA 4 min");
}

// Every ping brings the ETA again: the screen redraws for what the rider sees change, and only then.
TEST_F(RQPickupCalloutViewTest, RedrawsForANewEtaOrNoVehicleButNotForTheSameEtaAgain)
{
    struct Case {
        const char* name;
        const char* eta;
        int count;
        bool redraws;
    };
    // Each row is compared with the one before, the first with the "4 min" and 3 set ahead of the
    // loop. Going from 3 to 2 vehicles changes nothing on screen; 2 to 0 and 0 to 1 swap the text.
    const Case cases[] = {
        { "the same ETA and count", "4 min", 3, false },
        { "fewer vehicles, still some", "4 min", 2, false },
        { "a new ETA", "5 min", 2, true },
        { "the same ETA again", "5 min", 2, false },
        { "no vehicle near", "5 min", 0, true },
        { "vehicles again", "5 min", 1, true },
    };
    platform::Renderer renderer;
    // Frames until nothing moves: the turning ring alone would keep them coming.
    auto settle = [&] {
        // At most 50 frames of 100 ms, which is 5 seconds of test time, so a view that never rests
        // cannot hang the test.
        for (int i = 0; i < 50 && renderer.needsFrame(); ++i) {
            clock().advance(100ms);
            renderer.renderFrame();
        }
        // A failed ASSERT returns from the lambda and not from the test, so the remaining rows
        // still run.
        ASSERT_FALSE(renderer.needsFrame());
    };
    callout->etaSpinnerView()->spinnerView()->stopAnimating();
    callout->setEta("4 min", 3, false);
    settle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        callout->setEta(c.eta, c.count, false);
        // Asked before settle(), which draws the pending frames and leaves the next row a renderer
        // at rest.
        EXPECT_EQ(renderer.needsFrame(), c.redraws);
        EXPECT_EQ(callout->etaString(), c.eta);
        EXPECT_EQ(callout->nearbyVehicleViewCount(), c.count);
        EXPECT_EQ(callout->shouldShowNoVehiclesMessage(), c.count == 0);
        settle();
    }
}

TEST_F(RQPickupCalloutViewTest, LooksLikeItsReviewPictures)
{
    struct Case {
        const char* name;
        double width;
        // Null leaves setEta() uncalled, so the spinner stays in its waiting state and the row's
        // count is not used.
        const char* eta;
        int count;
    };
    const Case cases[] = {
        { "pickup_callout_eta_375.png", 375, "4 min", 3 },
        { "pickup_callout_eta_320.png", 320, "12 min", 3 },
        { "pickup_callout_spinning_375.png", 375, nullptr, 0 },
        { "pickup_callout_spinning_320.png", 320, nullptr, 0 },
        { "pickup_callout_no_cars_375.png", 375, "4 min", 0 },
        { "pickup_callout_no_cars_320.png", 320, "4 min", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A strip of map-coloured ground the width of the screen, with the callout over it.
        auto ground = platform::View::create({ 0, 0, c.width, 80 });
        ground->setBackgroundColor(platform::Color::rgb(0.91, 0.90, 0.87));
        auto shown = RQPickupCalloutView::create({ 0, 10, 0, 0 });
        ground->addSubview(shown);
        shown->setVehicleViewDescription("Everyday rides", kNoneAvailable, false);
        shown->setTitle(kTitle);
        if (c.eta)
            shown->setEta(c.eta, c.count, false);
        expectLooksLike(*platform::Renderer::renderView(*ground), snapshotsBeside(__FILE__), c.name);
    }
}

} // namespace
} // namespace tavo::test
