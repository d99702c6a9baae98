/*
 * Exercises a two-row address overlay, pickup above dropoff, by driving it through modes,
 * destinations and touches and reading back what the rows show and accept. The fixture puts an
 * overlay in the test window at y 64, gives it a pickup place and attaches a delegate that writes
 * down taps. Most checks go through helpers that turn row frames into overlay coordinates and
 * decide whether a person could see a row, because a row can be present yet covered by the other.
 * Destinations are set from code or cleared by a tap, and just the taps may reach the delegate.
 * The last test compares rendered pictures at two widths.
 */
#include "rider/Request/RQAddressOverlayView.h"

#include "rider/Models/RQLocation.h"
#include "rider/Request/RQAddressCell.h"
#include "support/Snapshots.h"
#include "support/Taps.h"

#include "platform/location/Location.h"
#include "platform/ui/Button.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/UITest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavo::test {
namespace {

using rider::RQAddressCell;
using rider::RQAddressOverlayView;

// The tests pass 37.62 for the destination, so it lies apart from the pickup, which keeps the
// default latitude.
std::shared_ptr<rider::RQLocation> placeNamed(const std::string& nickname, double latitude = 37.78)
{
    auto location = rider::RQLocation::create(platform::Coordinate2D { latitude, -122.41 }, std::string("manual"));
    location->setNickname(nickname);
    return location;
}

// Writes one word per callback into a single list, so one comparison checks which callbacks came,
// how often and in what order.
class OverlayTaps : public rider::RQAddressOverlayViewDelegate {
public:
    std::vector<std::string> events;
    void addressOverlayViewDidTapPickupLocation(RQAddressOverlayView&) override { events.push_back("pickup"); }
    void addressOverlayViewDidTapDropoffLocation(RQAddressOverlayView&) override { events.push_back("dropoff"); }
    void addressOverlayViewDidClearDropoffLocation(RQAddressOverlayView&) override { events.push_back("clear"); }
};

class RQAddressOverlayViewTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        // The overlay starts 64 points down the window, so overlay and window coordinates differ
        // and touch points must be converted.
        overlay = RQAddressOverlayView::create({ 0, 64, 375, RQAddressOverlayView::kHeight });
        window().addSubview(overlay);
        overlay->setDelegate(taps);
        overlay->setPickupLocation(placeNamed("1455 Market St"), false);
    }

    RQAddressCell& pickup() { return *overlay->pickupAddressCell(); }
    RQAddressCell& dropoff() { return *overlay->dropoffAddressCell(); }
    // A frame is given in its superview's coordinates, and the pickup row does not keep one place
    // relative to the container, so frames are compared after conversion to the overlay. The view
    // must have a superview.
    platform::Rect inOverlay(const platform::View& view) { return view.superview()->convertRect(view.frame(), overlay.get()); }
    // What a person sees of a row: not hidden, in a visible container, not covered by the pickup row.
    bool shows(RQAddressCell& row)
    {
        // The frames compared below are current only after a pending layout has run.
        overlay->layoutIfNeeded();
        if (row.isHidden())
            return false;
        // The container's alpha counts just for a row that is inside it; a row placed elsewhere is
        // judged by the other checks.
        if (row.superview() == overlay->containerView() && overlay->containerView()->alpha() == 0)
            return false;
        // With a single row the dropoff lies at the same frame behind the pickup without being
        // hidden, so it has to be ruled out by geometry. A hidden pickup covers nothing, which is
        // how mode 6 can show the dropoff in that place.
        if (&row == &dropoff() && !pickup().isHidden() && inOverlay(pickup()).contains(inOverlay(dropoff())))
            return false;
        return true;
    }

    std::shared_ptr<RQAddressOverlayView> overlay;
    std::shared_ptr<OverlayTaps> taps = std::make_shared<OverlayTaps>();
};

TEST_F(RQAddressOverlayViewTest, StartsLookingWithThePickupRowAlone)
{
    // Uses its own overlay, because the fixture's already has a pickup place and would not read as
    // a search prompt.
    auto fresh = RQAddressOverlayView::create({ 0, 0, 375, 120 });
    fresh->layoutIfNeeded();
    EXPECT_EQ(fresh->mode(), RQAddressOverlayView::kModeLooking);
    // The 10 point top margin plus one 50 point row.
    EXPECT_EQ(fresh->contentHeight(), 60);
    EXPECT_EQ(fresh->centerDivider()->alpha(), 0);
    EXPECT_EQ(fresh->dropoffAddressCell()->frame(), fresh->pickupAddressCell()->frame()); // behind it
    // The side margins are 10 points each, so 375 leaves 355 for the container.
    EXPECT_EQ(fresh->containerView()->frame(), (platform::Rect { 10, 10, 355, 50 }));
    EXPECT_EQ(fresh->pickupAddressCell()->accessibilityValue(), "Search for a location");
    // The proposed width is kept, but the height is the full 120, neither the proposed 500 nor the
    // 60 of the present content.
    EXPECT_EQ(fresh->sizeThatFits({ 320, 500 }), (platform::Size { 320, 120 }));
}

TEST_F(RQAddressOverlayViewTest, EachModeShowsAndEnablesItsRows)
{
    // One expected state per mode and destination. The modes are plain numbers handed to setMode,
    // and the flags say what a row must look like and accept once that mode is set.
    struct Case {
        int mode;
        bool destination;
        bool pickupShows;
        bool dropoffShows;
        bool pickupEnabled;
        bool dropoffEnabled;
        bool pickupAccessory;
        bool dropoffAccessory;
        int pickupPresentation;
        int dropoffPresentation;
        bool locked;
        // Either 60, a margin and one row, or 110, a margin and two. It does not simply follow the
        // visible rows: mode 0 with a destination expects 110 while the dropoff is still covered,
        // and mode 5 expects 110 although its top margin is 0.
        double contentHeight;
    };
    // Presentations: 1 search, 2 address, 3 address without the pickup's accessory, 4 prompt;
    // on a trip the hidden pickup row keeps the one it had while looking.
    const Case cases[] = {
        { 0, false, true, false, true, false, true, true, 1, 3, false, 60 },
        { 0, true, true, false, true, false, true, true, 1, 3, false, 110 },
        { 1, false, true, false, false, false, false, true, 2, 3, false, 60 },
        { 2, false, true, false, true, true, true, true, 2, 3, false, 60 },
        { 2, true, true, true, true, true, true, true, 3, 3, false, 110 },
        { 3, false, true, true, true, true, false, false, 2, 4, false, 110 },
        { 3, true, true, true, true, true, false, true, 3, 3, false, 110 },
        { 4, false, true, true, false, true, false, true, 2, 4, true, 110 },
        { 4, true, true, true, false, true, false, true, 3, 3, true, 110 },
        { 5, false, true, true, false, true, false, true, 2, 4, true, 110 },
        { 6, false, false, true, true, true, false, true, 1, 4, false, 60 },
        { 6, true, false, true, true, true, false, true, 1, 2, false, 60 },
        { 7, false, false, false, true, false, false, false, 1, 2, false, 60 },
        { 7, true, false, true, true, false, false, false, 1, 2, false, 60 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.destination ? " with" : " without") << " destination");
        // Every mode is reached from looking, as the screen reaches them.
        overlay->setDropoffLocation(nullptr, false);
        // The cases share one overlay, so destination and mode are both reset before the next
        // case, or the state left by one would colour the next.
        overlay->setMode(RQAddressOverlayView::kModeLooking, false);
        // The destination is in place before the mode changes, so setMode has to take account of
        // one that is already there. A destination arriving during a mode has its own test below.
        overlay->setDropoffLocation(c.destination ? placeNamed("SFO", 37.62) : nullptr, false);
        overlay->setMode(c.mode, false);
        EXPECT_EQ(shows(pickup()), c.pickupShows);
        EXPECT_EQ(shows(dropoff()), c.dropoffShows);
        EXPECT_EQ(pickup().isEnabled(), c.pickupEnabled);
        EXPECT_EQ(dropoff().isEnabled(), c.dropoffEnabled);
        // Reads the button's own hidden flag, not whether a person sees it, so a covered row can
        // still expect true, as the dropoff does in mode 0.
        EXPECT_EQ(!pickup().accessoryButton()->isHidden(), c.pickupAccessory);
        EXPECT_EQ(!dropoff().accessoryButton()->isHidden(), c.dropoffAccessory);
        EXPECT_EQ(pickup().mode(), c.pickupPresentation);
        EXPECT_EQ(dropoff().mode(), c.dropoffPresentation);
        EXPECT_EQ(overlay->isPickupRowLocked(), c.locked);
        // Lock flag, gradient and row colour must change together: a locked row is clear with the
        // gradient at full opacity, an unlocked one is white with the gradient gone.
        EXPECT_EQ(overlay->lockedGradientBackground()->opacity(), c.locked ? 1 : 0);
        EXPECT_EQ(pickup().backgroundColor(), c.locked ? platform::Color::clear() : platform::Color::white());
        EXPECT_EQ(overlay->contentHeight(), c.contentHeight);
        // Mode 5 drops the margin, the same 10 points by which the next test sees the rows move.
        EXPECT_EQ(overlay->topMargin(), c.mode == 5 ? 0 : 10);
    }
}

// Both modes keep the pickup row locked, and going between them shifts the whole arrangement by
// the 10 point margin: the pickup goes from 10 to 0, the container from 60 to 50 and the dropoff
// up by the same 10.
TEST_F(RQAddressOverlayViewTest, SwitchingBetweenDispatchingAndWaitingMovesOnlyTheLockedRow)
{
    overlay->setMode(RQAddressOverlayView::kModeDispatching, true);
    // The change is animated, yet no time passes before this check: frames hold their final values
    // as soon as setMode returns.
    EXPECT_EQ(inOverlay(pickup()).minY(), 10);
    EXPECT_EQ(overlay->containerView()->frame().minY(), 60);
    // A copy of the frame, kept to show that the way back ends exactly where it began, with no
    // drift.
    const auto dropoffFrame = inOverlay(dropoff());

    overlay->setMode(RQAddressOverlayView::kModeWaitingForPickup, true);
    EXPECT_EQ(inOverlay(pickup()).minY(), 0);
    EXPECT_EQ(overlay->containerView()->frame().minY(), 50);
    EXPECT_EQ(inOverlay(dropoff()), dropoffFrame.offsetBy(0, -10));
    EXPECT_TRUE(overlay->isPickupRowLocked());

    overlay->setMode(RQAddressOverlayView::kModeDispatching, true);
    EXPECT_EQ(inOverlay(pickup()).minY(), 10);
    EXPECT_EQ(inOverlay(dropoff()), dropoffFrame);
}

// While locked, the pickup row sits above the container, at 10 against 60. Leaving must make it
// the container's child again and move the container back up to 10, or the row would end up in the
// wrong place.
TEST_F(RQAddressOverlayViewTest, LeavingTheLockedModesPutsThePickupRowBack)
{
    // Both passes use the same overlay, so anything the first unlock leaves behind would show in
    // the second.
    for (int locked : { RQAddressOverlayView::kModeDispatching, RQAddressOverlayView::kModeWaitingForPickup }) {
        SCOPED_TRACE(locked);
        overlay->setMode(locked, true);
        overlay->setMode(RQAddressOverlayView::kModeLooking, true);
        EXPECT_EQ(pickup().superview(), overlay->containerView());
        EXPECT_EQ(overlay->lockedGradientBackground()->opacity(), 0);
        EXPECT_EQ(overlay->containerView()->frame(), (platform::Rect { 10, 10, 355, 50 }));
        // In container coordinates, so this origin is 10, 10 in the overlay.
        EXPECT_EQ(pickup().frame(), (platform::Rect { 0, 0, 355, 50 }));
        EXPECT_FALSE(shows(dropoff()));
    }
}

TEST_F(RQAddressOverlayViewTest, ModeChangesAnimateTheRowsIntoPlace)
{
    // Settles the starting frames, so the animated change runs from a known position.
    overlay->layoutIfNeeded();
    overlay->setMode(RQAddressOverlayView::kModeConfirmingWithDestination, true);
    EXPECT_FALSE(dropoff().layer()->animationKeys().empty());
    EXPECT_FALSE(overlay->centerDivider()->layer()->animationKeys().empty());
    // Time here is the test's own clock; moving it on by a second and running pending work ends
    // the animations without waiting.
    clock().advance(1s);
    runPending();
    EXPECT_TRUE(dropoff().layer()->animationKeys().empty());
    // The margin, the pickup row and a half point gap between the rows, 60.5 in total.
    EXPECT_EQ(inOverlay(dropoff()).minY(), 10 + 50 + 0.5);

    // Without animation the rows jump.
    overlay->setMode(RQAddressOverlayView::kModeLooking, false);
    EXPECT_TRUE(dropoff().layer()->animationKeys().empty());
    // Back at the pickup row's own top, behind it again.
    EXPECT_EQ(inOverlay(dropoff()).minY(), 10);
}

TEST_F(RQAddressOverlayViewTest, ADestinationComesAndGoesWithoutTellingTheDelegate)
{
    overlay->setMode(RQAddressOverlayView::kModeConfirmingOptionalDestination, false);
    EXPECT_FALSE(shows(dropoff()));
    overlay->setDropoffLocation(placeNamed("SFO", 37.62), true);
    EXPECT_TRUE(shows(dropoff()));
    EXPECT_EQ(dropoff().accessibilityValue(), "SFO");
    EXPECT_EQ(overlay->centerDivider()->alpha(), 1);
    overlay->setDropoffLocation(nullptr, true);
    EXPECT_FALSE(shows(dropoff()));
    EXPECT_EQ(overlay->centerDivider()->alpha(), 0);
    // The list covers both calls above: removing a destination from code is not reported as a
    // clear, which is what a tap on the dropoff's accessory reports.
    EXPECT_TRUE(taps->events.empty());
}

TEST_F(RQAddressOverlayViewTest, RowsReadAsTheirPlaces)
{
    EXPECT_EQ(pickup().accessibilityIdentifier(), "address overlay pickup");
    EXPECT_EQ(pickup().accessibilityLabel(), "Pickup location");
    EXPECT_EQ(pickup().accessibilityValue(), "1455 Market St");
    EXPECT_EQ(dropoff().accessibilityIdentifier(), "address overlay destination");
    EXPECT_EQ(dropoff().accessibilityLabel(), "Destination");

    // A new name for the same place shows at once.
    overlay->pickupLocation()->setNickname("Ferry Building");
    EXPECT_EQ(pickup().accessibilityValue(), "Ferry Building");

    overlay->setPickupLocationGoToPin(true);
    // Choosing the pin drops the place itself, so the row's text can no longer come from a
    // nickname.
    EXPECT_FALSE(overlay->pickupLocation());
    EXPECT_EQ(pickup().accessibilityValue(), "Go to pin");

    overlay->setMode(RQAddressOverlayView::kModeConfirmingWithDestination, false);
    EXPECT_EQ(dropoff().accessibilityValue(), "Enter destination");
    // The flag stays on for the rest of the test, so the loading text below must win over the
    // required text.
    overlay->setDestinationRequired(true);
    EXPECT_EQ(dropoff().addressLabel()->text(), "Destination required");
    overlay->setDropoffLocationIsLoading(true, false);
    EXPECT_EQ(dropoff().accessibilityValue(), "Loading…");
}

TEST_F(RQAddressOverlayViewTest, TapsReachTheDelegateFromEnabledRows)
{
    // Without a destination the pickup row offers to add one; with one, its row takes taps.
    overlay->setMode(RQAddressOverlayView::kModeConfirmingOptionalDestination, false);
    ASSERT_TRUE(tap(pickup()));
    // The pickup's accessory reports a dropoff tap, not a pickup one, since it is the way to add a
    // destination.
    ASSERT_TRUE(tap(*pickup().accessoryButton()));
    overlay->setDropoffLocation(placeNamed("SFO", 37.62), false);
    EXPECT_FALSE(tap(*pickup().accessoryButton())) << "a destination is already there";
    ASSERT_TRUE(tap(dropoff()));
    ASSERT_TRUE(tap(*dropoff().accessoryButton()));
    // Five taps but four events, because the one on the pickup's accessory was refused once a
    // destination existed.
    EXPECT_EQ(taps->events, (std::vector<std::string> { "pickup", "dropoff", "dropoff", "clear" }));

    // A finger on the locked pickup row while dispatching does nothing.
    taps->events.clear();
    overlay->setMode(RQAddressOverlayView::kModeDispatching, false);
    const auto middle = inOverlay(pickup()).center();
    // Raw touches are sent to the window, so the row's middle is converted from overlay
    // coordinates, whose top is at window y 64.
    const auto onScreen = overlay->convertPoint(middle, &window());
    down(onScreen);
    up(onScreen);
    EXPECT_TRUE(taps->events.empty());
}

TEST_F(RQAddressOverlayViewTest, TouchesOutsideTheRowsReachTheMap)
{
    overlay->layoutIfNeeded();
    // A null answer lets the touch pass to the views beneath. The single row ends at 10 + 50 = 60,
    // so y 100 is below it, and x 3 is left of the container's edge at 10.
    EXPECT_FALSE(overlay->hitTest({ 187, 100 }, nullptr)); // under the single row
    EXPECT_FALSE(overlay->hitTest({ 3, 30 }, nullptr));    // beside the container
    const auto hit = overlay->hitTest({ 187, 35 }, nullptr);
    ASSERT_TRUE(hit);
    // The hit may be a view inside the row, so descent from the row is what counts, not identity.
    EXPECT_TRUE(hit->isDescendantOf(pickup()));
}

TEST_F(RQAddressOverlayViewTest, LooksLikeItsReviewPicturesWhileLooking)
{
    for (const double width : { 375.0, 320.0 }) {
        SCOPED_TRACE(width);
        // A plain coloured ground behind the overlay gives its uncovered parts a fixed colour in
        // the picture.
        auto ground = platform::View::create({ 0, 0, width, RQAddressOverlayView::kHeight });
        ground->setBackgroundColor(platform::Color::rgb(0.91, 0.90, 0.87));
        auto shown = RQAddressOverlayView::create(ground->bounds());
        ground->addSubview(shown);
        shown->setPickupLocation(placeNamed("1455 Market St, San Francisco"), false);
        shown->layoutIfNeeded();
        clock().advance(1s); // the new name has faded in
        runPending();
        // The picture's name carries the width as a whole number, as in
        // address_overlay_looking_375.png; without the cast to int, to_string would add decimals.
        expectLooksLike(*platform::Renderer::renderView(*ground), snapshotsBeside(__FILE__),
            "address_overlay_looking_" + std::to_string(static_cast<int>(width)) + ".png");
    }
}

} // namespace
} // namespace tavo::test
