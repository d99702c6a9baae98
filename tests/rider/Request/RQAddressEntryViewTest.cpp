/*
 * The tests here run the controller that combines a pickup and a destination field into one entry
 * bar. The entry type, together with whether a destination exists, decides which rows appear,
 * which of them can be used, their order and the bar's height. The fixture creates one controller
 * with a pickup already set, and table tests reuse it from row to row, so each row also covers the
 * change from the previous one. Taps are sent through a real window and collected by a recording
 * delegate, whose list is compared in order.
 */
#include "rider/Request/RQAddressEntryView.h"

#include "rider/Models/RQLocation.h"
#include "rider/Request/RQAddressControl.h"
#include "rider/UI/RQStylizedView.h"
#include "support/PlatformTest.h"
#include "support/Snapshots.h"
#include "support/Taps.h"

#include "platform/location/Location.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavo::test {
namespace {

using rider::RQAddressEntryTypeLayout;
using rider::RQAddressEntryViewController;

// Destinations in these tests pass their own latitude, so they are not at the same point as the
// pickup "Home".
std::shared_ptr<rider::RQLocation> cachedPlace(const std::string& nickname, double latitude = 37.78)
{
    auto location = rider::RQLocation::create(platform::Coordinate2D { latitude, -122.41 }, std::string("cache"));
    location->setNickname(nickname);
    return location;
}

// Each callback appends one word, so comparing the whole list checks the order and the absence of
// extra calls together.
class Taps : public rider::RQAddressEntryViewControllerDelegate {
public:
    std::vector<std::string> events;
    void addressEntryViewControllerDidSelectPickupLocationControl(RQAddressEntryViewController&, platform::Control&) override
    {
        events.push_back("pickup");
    }
    void addressEntryViewControllerDidSelectDropoffLocationControl(RQAddressEntryViewController&, platform::Control&) override
    {
        events.push_back("dropoff");
    }
    // The pickup row's accessory arrives here too, since pressing it concerns adding a
    // destination.
    void addressEntryViewControllerDidSelectDropoffLocationAccessory(RQAddressEntryViewController&, platform::Control&) override
    {
        events.push_back("dropoff accessory");
    }
    void addressEntryViewControllerDidClearDropoffLocationControl(RQAddressEntryViewController&, platform::Control&) override
    {
        events.push_back("clear");
    }
};

class RQAddressEntryViewTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        entry = RQAddressEntryViewController::create();
        // The view is loaded before the rows are used, and the pickup gets a place here, so no
        // test starts with an empty pickup.
        entry->loadViewIfNeeded();
        entry->setDelegate(taps);
        entry->setPickupPlaceholderText("Set pickup location");
        entry->setDropoffPlaceholderText("Enter destination");
        entry->setPickupLocation(cachedPlace("Home"), false);
    }
    // The entry in a visible window, where a rider's taps land.
    void show()
    {
        window = platform::Window::create(platform::Rect(0, 0, 375, 667));
        window->setRootViewController(entry);
        window->makeKeyAndVisible();
        // Pending work is run after the window appears, so that it is done before the first tap is
        // sent.
        runPending();
    }
    rider::RQAddressEntryView& view() { return *entry->entryView(); }
    double height() { return view().intrinsicContentSize().height; }
    // The locked style puts the destination on top, so the rows' order tells the two styles apart.
    bool dropoffAbovePickup()
    {
        return entry->dropoffAddressControl()->frame().minY() < entry->pickupAddressControl()->frame().minY();
    }

    std::shared_ptr<RQAddressEntryViewController> entry;
    std::shared_ptr<platform::Window> window;
    // The fixture shares ownership of the recorder, so it lives through the test and can be read
    // after the taps.
    std::shared_ptr<Taps> taps = std::make_shared<Taps>();
};

TEST_F(RQAddressEntryViewTest, EachEntryTypeSetsTheRowsFlags)
{
    struct Case {
        int type;
        bool destination;
        unsigned options;
        bool pickupEnabled;
        bool dropoffEnabled;
        bool required;
        bool pickupAccessoryHidden;
        bool dropoffAccessoryHidden;
        double alpha;
        bool locked;
    };
    // The options are bits: 1 is the pickup row, 2 the destination row and 3 both. Types outside
    // the known range, -3 and 11, behave like type 0. A destination matters for some types: type 4
    // goes from 1 to 3 with one, and type 3 turns from transparent to visible. Type 5 alone makes
    // the destination required, and types 7 to 10 are locked.
    const Case cases[] = {
        { 0, false, 1, true, false, false, false, false, 1, false },
        { -3, false, 1, true, false, false, false, false, 1, false },
        { 11, true, 1, true, false, false, false, false, 1, false },
        { 1, false, 1, false, false, false, true, false, 1, false },
        { 2, false, 2, false, true, false, true, false, 1, false },
        { 3, false, 2, false, false, false, true, true, 0, false },
        { 3, true, 2, false, false, false, true, true, 1, false },
        { 4, false, 1, true, false, false, false, true, 1, false },
        { 4, true, 3, true, true, false, true, false, 1, false },
        { 5, false, 3, true, true, true, true, true, 1, false },
        { 6, true, 3, true, true, false, true, false, 1, false },
        { 7, true, 3, false, true, false, true, false, 1, true },
        { 8, false, 3, false, true, false, true, true, 1, true },
        { 9, true, 3, false, false, false, true, true, 1, true },
        { 10, true, 3, false, false, false, true, true, 1, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The destination is set or cleared before the type, because the flags depend on both and
        // the controller still holds the previous row's destination.
        entry->setDropoffLocation(c.destination ? cachedPlace("Work", 37.79) : nullptr, false);
        entry->setEntryType(c.type, false, nullptr);
        EXPECT_EQ(view().displayOptions(), c.options);
        EXPECT_EQ(entry->pickupAddressControl()->isEnabled(), c.pickupEnabled);
        EXPECT_EQ(entry->dropoffAddressControl()->isEnabled(), c.dropoffEnabled);
        EXPECT_EQ(entry->dropoffAddressControl()->isEntryRequired(), c.required);
        EXPECT_EQ(entry->pickupAddressControl()->shouldHideAccessoryButton(), c.pickupAccessoryHidden);
        EXPECT_EQ(entry->dropoffAddressControl()->shouldHideAccessoryButton(), c.dropoffAccessoryHidden);
        EXPECT_EQ(view().alpha(), c.alpha);
        EXPECT_EQ(dropoffAbovePickup(), c.locked);
        EXPECT_EQ(view().lockedPickupGradientView()->alpha(), c.locked ? 1 : 0);
        // The layout is also asked directly with the same type and destination, so its answer and
        // what the view shows have to agree.
        EXPECT_EQ(RQAddressEntryTypeLayout::forEntryType(c.type, c.destination).lockedStyle(), c.locked);
    }
}

TEST_F(RQAddressEntryViewTest, DisplayTypesFollowTheRowsPlaces)
{
    struct Case {
        int type;
        bool destination;
        int pickup;
        int dropoff;
    };
    // A 0 marks a row that is not shown. With both places under type 6 the rows take type 3, whose
    // connectors join their dots; without a destination the pickup falls back to 2 and the empty
    // row takes 4. Under type 7 the order is reversed, so both stay at 2, without connectors.
    const Case cases[] = {
        { 0, false, 1, 0 }, // pickup alone, tappable
        { 1, false, 2, 0 },
        { 2, false, 0, 4 }, // an empty destination alone
        { 2, true, 0, 2 },
        { 6, false, 2, 4 },
        { 6, true, 3, 3 },
        { 7, true, 2, 2 }, // the locked pickup apart from the destination
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        entry->setDropoffLocation(c.destination ? cachedPlace("Work", 37.79) : nullptr, false);
        entry->setEntryType(c.type, false, nullptr);
        EXPECT_EQ(entry->pickupAddressControl()->displayType(), c.pickup);
        EXPECT_EQ(entry->dropoffAddressControl()->displayType(), c.dropoff);
    }
}

TEST_F(RQAddressEntryViewTest, ADestinationBringsInItsRowUnderTypeFour)
{
    entry->setEntryType(4, false, nullptr);
    const double alone = height();
    EXPECT_FALSE(entry->pickupAddressControl()->shouldHideAccessoryButton());
    // The entry type is not set again: the arrival of a destination alone has to make the
    // controller work out its rows anew.
    entry->setDropoffLocation(cachedPlace("Work", 37.79), true);
    EXPECT_EQ(view().displayOptions(), 3u);
    // With a destination present, the pickup's button for adding one is withdrawn, and the
    // destination's own accessory takes over.
    EXPECT_TRUE(entry->pickupAddressControl()->shouldHideAccessoryButton());
    EXPECT_FALSE(entry->dropoffAddressControl()->shouldHideAccessoryButton());
    EXPECT_EQ(height(), alone + rider::RQAddressControl::kRowHeight);
}

TEST_F(RQAddressEntryViewTest, TypesWithoutTopInsetAreTenPointsShorter)
{
    entry->setDropoffLocation(cachedPlace("Work", 37.79), false);
    // Both types of each pair show two rows, so the top inset is what remains to explain the
    // difference of 10 points.
    for (const auto& [inset, flush] : { std::pair { 7, 8 }, std::pair { 9, 10 } }) {
        entry->setEntryType(inset, false, nullptr);
        const double tall = height();
        entry->setEntryType(flush, false, nullptr);
        EXPECT_EQ(height(), tall - 10);
        EXPECT_FALSE(view().isTopEdgeInset());
    }
}

TEST_F(RQAddressEntryViewTest, TheSameOrAnEqualPlaceChangesNothing)
{
    const auto home = entry->pickupAddressControl()->location();
    // The copy is equal in value but is another object, which lets the pointer comparison below
    // tell whether the field replaced its place.
    auto equal = std::static_pointer_cast<rider::RQLocation>(home->copy());
    // Without this precondition the next check would prove nothing, since an unequal copy is
    // supposed to replace the old place.
    ASSERT_TRUE(equal->isEqual(*home));
    entry->setPickupLocation(equal, false);
    EXPECT_EQ(entry->pickupAddressControl()->location(), home);
    entry->setPickupLocation(cachedPlace("Gym", 37.70), false);
    EXPECT_NE(entry->pickupAddressControl()->location(), home);
}

TEST_F(RQAddressEntryViewTest, ANewNameOfTheDestinationShowsTheHiddenBar)
{
    entry->setEntryType(3, false, nullptr);
    EXPECT_EQ(view().alpha(), 0);
    auto destination = rider::RQLocation::create(platform::Coordinate2D { 37.79, -122.40 }, std::nullopt);
    // The place goes straight into the field and not through the controller, so the bar has to
    // notice changes made on the field itself. It appears even though the place has no name yet.
    entry->dropoffAddressControl()->setLocation(destination, false);
    EXPECT_EQ(view().alpha(), 1);
    destination->setNickname("Office");
    clock().advance(1s); // The new name fades in.
    EXPECT_EQ(entry->dropoffAddressControl()->addressLabel()->text(), "Office");
}

TEST_F(RQAddressEntryViewTest, TapsReachTheDelegate)
{
    // The pickup alone, with its place: its accessory adds a destination, reported as the
    // accessory it is.
    entry->setEntryType(4, false, nullptr);
    show();
    // An assertion guards each tap, so one that does not land stops the test here instead of
    // showing up later as a missing event.
    ASSERT_TRUE(tap(*entry->pickupAddressControl()->accessoryButton()));
    entry->setDropoffLocation(cachedPlace("Work", 37.79), false);
    // Type 6 enables both rows, which the next two taps need; under type 4 the event list would
    // depend on that type's own rules.
    entry->setEntryType(6, false, nullptr);
    clock().advance(1s); // The destination row slides in.
    ASSERT_TRUE(tap(*entry->pickupAddressControl()));
    ASSERT_TRUE(tap(*entry->dropoffAddressControl()));
    ASSERT_TRUE(tap(*entry->dropoffAddressControl()->accessoryButton()));
    // The two accessories report differently: the pickup's comes first as "dropoff accessory", the
    // destination's last as "clear".
    EXPECT_EQ(taps->events, (std::vector<std::string> { "dropoff accessory", "pickup", "dropoff", "clear" }));
}

TEST_F(RQAddressEntryViewTest, LooksRightInTheLockedAndOpenStyles)
{
    entry->setDropoffLocation(cachedPlace("Work", 37.79), false);
    for (const auto& [type, name] : { std::pair { 6, "address_entry_open.png" }, std::pair { 7, "address_entry_locked.png" } }) {
        entry->setEntryType(type, false, nullptr);
        // No window sizes the view in this test, so it is given its own preferred height by hand.
        // The height is read anew for each type, and the width stays as it was.
        auto frame = view().frame();
        frame.size.height = height();
        view().setFrame(frame);
        view().layoutIfNeeded();
        expectLooksLike(*platform::Renderer::renderView(view()), snapshotsBeside(__FILE__), name);
    }
}

} // namespace
} // namespace tavo::test
