// The address fields of the request screen in the application the program runs, against the
// in-process sandbox's place directory: the rider taps a field, types, and picks a place, which
// becomes the pickup or the destination; a destination on the pickup itself is refused.

#include "HeadlessApplicationFixture.h"

#include "support/Snapshots.h"

#include "platform/location/Location.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/Developer/RQDeveloper.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Map/RQLocationSearchViewController.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Request/RQAddressControl.h"
#include "rider/Request/RQAddressEntryView.h"
#include "rider/Request/RQRequestViewController.h"

#include <string>

namespace tavo::test {
namespace {

constexpr platform::Coordinate2D kUnionSquare { 37.7880, -122.4075 };
constexpr platform::Coordinate2D kFerryBuilding { 37.7955, -122.3937 };

class AddressSearchScreenTest : public HeadlessApplicationFixture {
protected:
    static std::shared_ptr<rider::RQLocationSearchViewController> search()
    {
        auto screen = requestScreen();
        return screen ? std::dynamic_pointer_cast<rider::RQLocationSearchViewController>(screen->presentedViewController())
                      : nullptr;
    }
    // The rider taps the field, replaces what the search starts from with `query`, and picks
    // `place` from the results.
    std::optional<std::string> searchAndPick(const std::string& field, const std::string& query, const std::string& place)
    {
        if (auto error = run("tap \"" + field + "\"\nadvance 1s"))
            return error;
        const auto shown = search();
        if (!shown)
            return "no search screen after tapping " + field;
        std::string steps;
        for (std::size_t i = 0; i < shown->searchField()->text().size(); ++i)
            steps += "key backspace\n";
        return run(steps + "type \"" + query + "\"\nwait \"" + place + "\" 10s\ntap \"" + place + "\"\nadvance 2s");
    }
    static bool near(const std::shared_ptr<rider::RQLocation>& location, platform::Coordinate2D at)
    {
        return location && platform::Location(location->locationCoordinate2D()).distanceFrom(platform::Location(at)) < 1;
    }
};

// With the address overlay: the pickup field's search takes a place as the pickup, shown in the
// field; in the confirm step the destination field's search takes another as the destination,
// and refuses the pickup itself.
TEST_F(AddressSearchScreenTest, TheRiderSearchesThePickupAndTheDestination)
{
    platform::Screen::main().setSize(platform::Screen::kSize375x667);
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"address overlay pickup\" 30s\nadvance 2s"), std::nullopt);
    auto screen = requestScreen();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->addressOverlayView());

    ASSERT_EQ(searchAndPick("address overlay pickup", "Union", "Union Square"), std::nullopt);
    EXPECT_TRUE(wrote("dismissed RQLocationSearchViewController")) << testing::PrintToString(lines());
    EXPECT_TRUE(near(screen->pickupLocation(), kUnionSquare));
    EXPECT_EQ(screen->addressOverlayView()->pickupLocation(), screen->pickupLocation());
    const auto name = screen->pickupLocation()->displayName().value_or("");
    ASSERT_FALSE(name.empty());
    ASSERT_EQ(run("read \"address overlay pickup\""), std::nullopt);
    EXPECT_TRUE(wrote("read \"address overlay pickup\": PICKUP LOCATION, " + name)) << testing::PrintToString(lines());

    ASSERT_EQ(run("tap \"set pickup location button\"\nwait \"confirm.request\" 5s\nadvance 2s"), std::nullopt);
    // Without a destination the pickup field offers to add one.
    ASSERT_EQ(searchAndPick("address overlay add destination", "Union", "Union Square"), std::nullopt);
    ASSERT_EQ(run("wait \"SAME LOCATION\" 5s"), std::nullopt) << "the pickup itself";
    EXPECT_TRUE(platform::Accessibility::findOnScreen(rider::localized("same_destination_as_pickup_error")));
    EXPECT_FALSE(screen->tripRequestInfo()->destinationLocation());
    ASSERT_EQ(run("tap \"OK\"\nadvance 1s"), std::nullopt);
    ASSERT_TRUE(search()) << "the search stays open for another place";

    std::string findFerry;
    for (std::size_t i = 0; i < search()->searchField()->text().size(); ++i)
        findFerry += "key backspace\n";
    ASSERT_EQ(run(findFerry + "type \"Ferry\"\nwait \"Ferry Building\" 10s\ntap \"Ferry Building\"\nadvance 2s"),
        std::nullopt);
    EXPECT_FALSE(search());
    EXPECT_TRUE(near(screen->tripRequestInfo()->destinationLocation(), kFerryBuilding));
    EXPECT_TRUE(near(screen->pickupLocation(), kUnionSquare)) << "the pickup stays";
}

// The place search opens, takes a query and lists its places with a layout that holds: no
// constraint of its screen or its rows has to be broken.
TEST_F(AddressSearchScreenTest, ThePlaceSearchLaysOutWithoutConflicts)
{
    platform::Screen::main().setSize(platform::Screen::kSize375x667);
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"address overlay pickup\" 30s\nadvance 2s"), std::nullopt);
    const auto before = loggedLines().size();
    ASSERT_EQ(run("tap \"address overlay pickup\"\nadvance 1s"), std::nullopt);
    ASSERT_TRUE(search());
    std::string query;
    for (std::size_t i = 0; i < search()->searchField()->text().size(); ++i)
        query += "key backspace\n";
    ASSERT_EQ(run(query + "type \"Union\"\nwait \"Union Square\" 10s\nadvance 1s"), std::nullopt);
    auto logged = loggedLines();
    logged.erase(logged.begin(), logged.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(constraintConflicts(logged), std::vector<std::string> {});
}

// With the new address entry: the same through its fields, whose texts follow; a review picture
// of the bar with both places at each phone size.
class NewAddressEntryAtSizeTest : public AddressSearchScreenTest, public testing::WithParamInterface<platform::Size> { };

TEST_P(NewAddressEntryAtSizeTest, TheNewAddressEntryTakesBothPlaces)
{
    platform::Screen::main().setSize(GetParam());
    rider::RQDeveloper::hooks().signedInRiderIsAdmin = [] { return true; };
    rider::RQSharedDeveloperRider()->setAddressEntryMode(1);
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"address entry pickup\" 30s\nadvance 2s"), std::nullopt);
    auto screen = requestScreen();
    ASSERT_TRUE(screen);
    const auto entry = screen->addressEntryViewController();
    ASSERT_TRUE(entry);

    ASSERT_EQ(searchAndPick("address entry pickup", "Union", "Union Square"), std::nullopt);
    EXPECT_TRUE(near(screen->pickupLocation(), kUnionSquare));
    EXPECT_EQ(entry->pickupAddressControl()->location(), screen->pickupLocation());
    EXPECT_EQ(entry->pickupAddressControl()->addressLabel()->text(), screen->pickupLocation()->displayName());

    ASSERT_EQ(run("tap \"set pickup location button\"\nwait \"confirm.request\" 5s\nadvance 2s"), std::nullopt);
    ASSERT_EQ(searchAndPick("address entry add destination", "Ferry", "Ferry Building"), std::nullopt);
    EXPECT_FALSE(search());
    const auto destination = screen->tripRequestInfo()->destinationLocation();
    EXPECT_TRUE(near(destination, kFerryBuilding));

    // The bar shows the chosen destination in its own field.
    ASSERT_EQ(run("advance 2s"), std::nullopt);
    ASSERT_TRUE(destination);
    EXPECT_EQ(entry->dropoffAddressControl()->location(), destination);
    EXPECT_EQ(entry->dropoffAddressControl()->addressLabel()->text(), destination->displayName());
    expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__),
        "address-entry-both-places-" + screenSizeName(GetParam()) + ".png");
}

INSTANTIATE_TEST_SUITE_P(Sizes, NewAddressEntryAtSizeTest, testing::ValuesIn(kPictureSizes), pictureSizeTestName);

} // namespace
} // namespace tavo::test
