// The employee settings as an admin rider uses them: every row shows what the developer store
// holds, a tap on a switch or on its row writes the opposite back, choice alerts offer their
// clearing button only while a value is forced, text alerts store what was typed, the settings
// read once per run end the application, and the navigation rows open the sub-screens.

#include "DeveloperScreensTestSupport.h"

#include "rider/DeveloperScreens/RQDeveloperAnalyticsViewController.h"
#include "rider/DeveloperScreens/RQDeveloperFakeViewsViewController.h"
#include "rider/DeveloperScreens/RQDeveloperIdentifiersViewController.h"
#include "rider/DeveloperScreens/RQDeveloperLocalizationViewController.h"
#include "rider/DeveloperScreens/RQDeveloperLogsViewController.h"
#include "rider/DeveloperScreens/RQDeveloperVehicleViewPropertiesViewController.h"
#include "rider/DeveloperScreens/RQDeveloperViewController.h"
#include "rider/Developer/RQTestServerController.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQCity.h"
#include "rider/Models/RQVehicleView.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQGroupedTableView.h"
#include "rider/UI/RQStatusBarController.h"
#include "rider/UI/RQTitleBar.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TableView.h"

#include <functional>

namespace tavo::test {
namespace {

using platform::IndexPath;
using platform::Json;
using rider::RQDeveloperViewController;

// Fixture that drives the settings screen through real taps and reads the outcome back from the
// row and from the store behind it. Rows are addressed by section and item, so the numbers in the
// tests follow the list's order: 0 navigation, 1 general settings, 3 messaging, 4 fake surge, 5
// faked properties, 6 forced configuration. open() must come first, since the other helpers work
// through the screen it creates. The helpers that tap a row or switch let the interface settle
// before they return, so a check may follow at once.
class RQDeveloperViewControllerTest : public DeveloperScreensTest {
protected:
    // Values a test wants the first reading to find, such as an unknown forced style, must be
    // stored before this call. Later changes made behind the screen's back show after
    // leaveAndComeBack().
    void open()
    {
        screen = RQDeveloperViewController::create();
        show(screen);
    }
    rider::RQGroupedTableView& list() const { return *screen->tableView(); }
    // Scrolls the row into view before handing it out, because a tap needs a visible cell. A row
    // that cannot be revealed is reported as a failure but still returned. A missing row gives
    // null, which the helpers below check and which direct uses such as *row(4, 0) rely on not
    // getting.
    std::shared_ptr<platform::TableViewCell> row(int section, int item)
    {
        // The index path takes the row first and the section second, the reverse of this helper's
        // own parameters.
        auto cell = list().cellForRow(IndexPath::forRow(item, section));
        if (cell && !reveal(*list().scrollView(), *cell))
            ADD_FAILURE() << "row " << section << "." << item << " never shows";
        return cell;
    }
    // Returns an assertion result rather than asserting here, so that ASSERT_TRUE in the caller
    // stops the test itself and prints which row was missing.
    testing::AssertionResult tapRowAt(int section, int item)
    {
        auto cell = row(section, item);
        if (!cell)
            return testing::AssertionFailure() << "no row " << section << "." << item;
        auto result = tap(*cell);
        settle();
        return result;
    }
    // Taps the switch in the row's accessory view, not the row. Both ways must lead to the same
    // change, so the tests use this beside tapRowAt(). A row whose accessory is something else
    // gives a failure naming the row.
    testing::AssertionResult tapSwitchAt(int section, int item)
    {
        auto cell = row(section, item);
        auto toggle = cell ? std::dynamic_pointer_cast<platform::Switch>(cell->accessoryView()) : nullptr;
        if (!toggle)
            return testing::AssertionFailure() << "no switch in row " << section << "." << item;
        auto result = tap(*toggle);
        settle();
        return result;
    }
    // Gives the detail text as read on screen. An empty string stands for an empty label and for a
    // missing row alike.
    std::string detailAt(int section, int item)
    {
        auto cell = row(section, item);
        return cell ? read(*cell->detailTextLabel()) : "";
    }
    // The colour tells a forced value (blue) from an unknown one (red). Clear stands for a missing
    // row and so matches neither.
    platform::Color detailColorAt(int section, int item)
    {
        auto cell = row(section, item);
        return cell ? cell->detailTextLabel()->textColor() : platform::Color::clear();
    }
    // Three outcomes: on, off, or no value when the row has no switch. An empty optional is not
    // equal to false, so comparing with false also proves that a switch is there.
    std::optional<bool> switchAt(int section, int item)
    {
        auto cell = row(section, item);
        auto toggle = cell ? std::dynamic_pointer_cast<platform::Switch>(cell->accessoryView()) : nullptr;
        return toggle ? std::optional<bool>(toggle->isOn()) : std::nullopt;
    }
    // The employee opens the logs and comes back: the list is read afresh as it shows again.
    void leaveAndComeBack()
    {
        // A failed ASSERT leaves this helper, not the calling test, which then runs on with the
        // list possibly not refreshed.
        ASSERT_TRUE(tapRowAt(0, 1));
        ASSERT_TRUE(std::dynamic_pointer_cast<rider::RQDeveloperLogsViewController>(top()));
        ASSERT_TRUE(tap("developerLogs.back"));
        settle();
        ASSERT_EQ(top(), screen);
    }

    // Null until open(). Tests also compare it with top() to prove that the same screen is back in
    // front, not a new one.
    std::shared_ptr<RQDeveloperViewController> screen;
};

TEST_F(RQDeveloperViewControllerTest, LooksLikeAnEmployeeScreenAndCountsTheCitysProducts)
{
    open();
    EXPECT_EQ(read(*screen->titleBar()->titleLabel()), "EMPLOYEE SETTINGS");
    EXPECT_EQ(screen->view()->layer()->borderWidth(), 3);
    EXPECT_EQ(screen->view()->layer()->borderColor(), rider::RQColor::tavoEmployeeYellowColor());
    // Rows per section for a city with two products. Section 4 is 2 products + 5 surge settings =
    // 7, and section 5 is 2 products + 1 clearing row = 3. With no products the same sums give 5
    // and 1, as checked below.
    const int expected[] = { 5, 22, 0, 4, 7, 3, 6, 5 };
    for (int section = 0; section < 8; ++section)
        EXPECT_EQ(screen->numberOfRowsInSection(list(), section), expected[section]) << section;
    EXPECT_EQ(read(*row(4, 0)->textLabel()), "tavoX");
    EXPECT_EQ(read(*row(4, 1)->textLabel()), "BLACK");
    EXPECT_EQ(read(*row(5, 2)->textLabel()), "Clear All Faked Properties");

    // A city without products: the fake surge settings and the clearing row only.
    feedCity(R"({"cityName": "nowhere", "vehicleViewsOrder": [], "vehicleViews": {}})");
    // The new city is fed while the list is already open, so the list has to show again before its
    // rows are counted.
    leaveAndComeBack();
    EXPECT_EQ(screen->numberOfRowsInSection(list(), 4), 5);
    EXPECT_EQ(screen->numberOfRowsInSection(list(), 5), 1);
    EXPECT_EQ(read(*row(4, 0)->textLabel()), "Multiplier");
    EXPECT_EQ(read(*row(5, 0)->textLabel()), "Clear All Faked Properties");
}

// Each case goes from off to on by a tap on the row and back to off by a tap on the switch, so
// both ways are tried and no case leaves its setting on for the next. Settings that raise an alert
// or end the application have tests of their own.
TEST_F(RQDeveloperViewControllerTest, ASwitchAndATapOnItsRowWriteTheOppositeToTheStore)
{
    using Getter = std::function<bool()>;
    auto d = developer();
    struct Case {
        int section;
        int row;
        const char* text;
        // Reads the setting where it is stored, so that a switch that moves without writing is
        // caught. For optional settings, unset counts as off.
        Getter stored;
    };
    // The row numbers of section 4 depend on the two products of the default city: they take rows
    // 0 and 1, the multiplier row 2, and the surge switches start at 3. Another number of products
    // would shift them.
    const Case cases[] = {
        { 1, 1, "Fake vehicle picture", [d] { return d->fakeVehiclePicture(); } },
        { 1, 2, "Fake driver company", [d] { return d->fakeDriverCompany().value_or(false); } },
        { 1, 3, "Fake status bar", [] { return rider::RQStatusBarController::sharedInstance()->fakeStatusBarEnabled(); } },
        { 1, 4, "Fake Credit Card Info", [d] { return d->fakeCreditCardInfo().value_or(false); } },
        { 1, 5, "Add 10 fake credit cards", [d] { return d->addTenFakeCreditCardsInfo().value_or(false); } },
        { 1, 6, "Fake Is Zero Tolerance Ride", [d] { return d->fakeIsZeroToleranceRide().value_or(false); } },
        { 1, 7, "Force Enable All Car Types", [d] { return d->enableAllCarTypesAndDisableSurge(); } },
        { 1, 9, "Enable PayTM Everywhere", [d] { return d->enablePaytmEverywhere().value_or(false); } },
        { 1, 12, "Always show destination tutorial", [d] { return d->alwaysShowDestinationTutorial().value_or(false); } },
        { 1, 15, "Force proximity detection", [d] { return d->forceProximityDetection(); } },
        { 1, 16, "Use fake ping", [d] { return d->useFakePing().value_or(false); } },
        { 1, 18, "Send ignore redirect messages", [d] { return d->shouldSendIgnoreRedirectMessagesToDispatch(); } },
        { 1, 20, "Force RT API for location search", [d] { return d->forceRTApiLocationSearch().value_or(false); } },
        { 3, 2, "Double Tap to Show Over Map", [d] { return d->messagingDoubleTapToOpenDetailsOverMap().value_or(false); } },
        { 4, 3, "Force Fare Estimate", [d] { return d->fakeSurgeForceFareEstimate().value_or(false); } },
        { 4, 4, "Show Drop Notification Button", [d] { return d->fakeSurgeShowDropNotification().value_or(false); } },
        { 4, 5, "Random Changes", [d] { return d->fakeSurgeRandomChanges().value_or(false); } },
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read(*row(c.section, c.row)->textLabel()), c.text);
        EXPECT_EQ(switchAt(c.section, c.row), false);
        ASSERT_TRUE(tapRowAt(c.section, c.row));
        EXPECT_TRUE(c.stored());
        EXPECT_EQ(switchAt(c.section, c.row), true);
        ASSERT_TRUE(tapSwitchAt(c.section, c.row));
        EXPECT_FALSE(c.stored());
        EXPECT_EQ(switchAt(c.section, c.row), false);
    }
    // The fake surge switches store numbers, the others flags.
    ASSERT_TRUE(tapRowAt(4, 5));
    // Looks at the raw stored objects, because the getters above answer yes or no for both kinds.
    // Random Changes was just switched on again and holds the number 1. Use fake ping was switched
    // off in the loop and holds an explicit false instead of being removed.
    EXPECT_EQ(defaults().objectForKey("fakeSurgeRandomChanges"), Json(1));
    EXPECT_EQ(defaults().objectForKey("useFakePing"), Json(false));
    // None of the switches in the table may end the application.
    EXPECT_TRUE(exits.empty());
}

// The ending is recorded in exits with its status code instead of stopping the test process, so
// the test can go on and check what was stored. The first setting is changed by its row and the
// second by its switch, since both ways must end the run.
TEST_F(RQDeveloperViewControllerTest, SettingsReadOncePerRunEndTheApplicationOnceStored)
{
    open();
    ASSERT_TRUE(tapRowAt(1, 13));
    EXPECT_EQ(developer()->useRequestStateMachine(), true);
    EXPECT_EQ(exits, std::vector<int> { 0 });
    ASSERT_TRUE(tapSwitchAt(1, 17));
    EXPECT_EQ(developer()->enableNewProductView(), true);
    // The record adds up: one 0 from the row tap before and one from this switch.
    EXPECT_EQ(exits, (std::vector<int> { 0, 0 }));

    // Every answer of the address entry alert, "Default" too.
    struct Case {
        const char* button;
        std::optional<std::int64_t> stored;
        const char* shown;
    };
    // "Old" and "Default" show the same text, so the stored value tells them apart: 0 for a chosen
    // "Old", nothing at all for "Default". "Default" comes last so that it has a stored 0 to
    // remove.
    const Case cases[] = { { "New", 1, "New" }, { "Old", 0, "Old" }, { "Default", std::nullopt, "Old" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Emptied in each round, so that the check below proves exactly one ending per answer.
        exits.clear();
        ASSERT_TRUE(tapRowAt(1, 14));
        auto shown = alert();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->title(), "Address Entry Mode");
        // "Default" is offered in every round, whatever the round before has stored, unlike the
        // clearing buttons of the choice alerts.
        EXPECT_EQ(buttons(*shown), (std::vector<std::string> { "Cancel", "New", "Old", "Default" }));
        ASSERT_TRUE(answer(*shown, c.button));
        EXPECT_EQ(developer()->addressEntryMode(), c.stored);
        EXPECT_EQ(exits, std::vector<int> { 0 });
        EXPECT_EQ(detailAt(1, 14), c.shown);
    }
    // Cancel changes nothing and keeps the application running.
    exits.clear();
    ASSERT_TRUE(tapRowAt(1, 14));
    ASSERT_TRUE(answer(*alert(), "Cancel"));
    EXPECT_TRUE(exits.empty());
}

// Each case runs three rounds on one row: cancel and find nothing stored, pick and find the value,
// clear and find nothing again. The button list is compared before and after the pick, which shows
// that the clearing button depends on the stored value. Because each case ends cleared, the cases
// do not affect each other.
TEST_F(RQDeveloperViewControllerTest, ChoiceAlertsStoreTheChoiceAndOfferClearingOnlyWhileForced)
{
    auto d = developer();
    struct Case {
        int section;
        int row;
        const char* message;
        std::vector<std::string> choices; // Without the clearing button.
        const char* clear;
        const char* pick;
        std::function<Json()> stored;
        // The stored value is not simply the button's position. The third slider choice stores 2,
        // and so does the second location search choice, while the second favourite places choice
        // stores 1. The coordinate system, geocoder and map engine store text, and the last three
        // rows store flags.
        Json expected;
        const char* shown;
    };
    // Turns optionals of number, text and flag into one comparable type, with null for unset. A
    // forced "disabled" therefore stays apart from "not forced": it is false, not null.
    auto asJson = [](auto value) { return value ? Json(*value) : Json(); };
    // The lambdas capture by copy, so the getter handle and asJson live inside each stored
    // function.
    const std::vector<Case> cases = {
        { 1, 11, "Vehicle Slider Style", { "Force Default", "Force Stacked", "Force Stacked Use Parent", "Force Stacked Use Group" },
            "Clear Forced Style", "Force Stacked Use Parent", [=] { return asJson(d->forceVehicleSliderStyle()); }, Json(2),
            "Stacked Use Parent" },
        { 1, 19, "Location Search Presentation", { "Force Highlight Before", "Force Highlight After", "Force No Prefill" },
            "Clear Forced Style", "Force Highlight After", [=] { return asJson(d->forceLocationSearchPresentationStyle()); }, Json(2),
            "Highlight after" },
        { 1, 21, "Favorite Places Mode", { "Force None", "Force Home & Work" }, "Clear Forced Mode", "Force Home & Work",
            [=] { return asJson(d->forceFavoritePlacesMode()); }, Json(1), "Home & Work" },
        { 6, 0, "Coordinate System", { "Force WGS84", "Force GCJ02" }, "Clear Forced Choice", "Force GCJ02",
            [=] { return asJson(d->forceAppConfigCoordinateSystem()); }, Json("GCJ02"), "GCJ02" },
        { 6, 1, "Geocoding Service", { "Force Geocod", "Force Google", "Force Apple" }, "Clear Forced Geocoder", "Force Apple",
            [=] { return asJson(d->forceAppConfigGeocodeService()); }, Json("apple"), "apple" },
        { 6, 2, "Map Engine", { "Force Google", "Force Apple" }, "Clear Forced Map Engine", "Force Google",
            [=] { return asJson(d->forceAppConfigMapEngine()); }, Json("Google"), "Google" },
        { 6, 3, "Apple Pay (note that an Apple Pay-capable device is still required)", { "Force Enabled", "Force Disabled" },
            "Reset to default", "Force Disabled", [=] { return asJson(d->forceApplePayEnabled()); }, Json(false), "Forced disabled" },
        { 6, 4, "Ride Now flow (note that an Apple Pay-capable device is still required)", { "Force Enabled", "Force Disabled" },
            "Reset to default", "Force Enabled", [=] { return asJson(d->forceRideNowEnabled()); }, Json(true), "Forced enabled" },
        { 6, 5, "Ride Now verify screen", { "Force Enabled", "Force Disabled" }, "Reset to default", "Force Enabled",
            [=] { return asJson(d->forceRideNowVerifyScreenEnabled()); }, Json(true), "Forced enabled" },
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(detailAt(c.section, c.row), "Not forced");
        ASSERT_TRUE(tapRowAt(c.section, c.row));
        auto shown = alert();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->message(), c.message);
        // A copy that grows with the rounds: "Cancel" goes in front now and the clearing button is
        // added at the end once a value is forced. The case itself is const and stays as written.
        auto expected = c.choices;
        expected.insert(expected.begin(), "Cancel");
        EXPECT_EQ(buttons(*shown), expected);
        ASSERT_TRUE(answer(*shown, "Cancel"));
        // Nothing was stored before, so cancelling must leave null rather than a default value.
        EXPECT_TRUE(c.stored().is_null());

        ASSERT_TRUE(tapRowAt(c.section, c.row));
        ASSERT_TRUE(answer(*alert(), c.pick));
        EXPECT_EQ(c.stored(), c.expected);
        // The row's wording can differ from the button's: "Force Highlight After" is shown as
        // "Highlight after".
        EXPECT_EQ(detailAt(c.section, c.row), c.shown);
        EXPECT_EQ(detailColorAt(c.section, c.row), rider::RQColor::tavoAccentBlue100());

        // The same tap as before, but now with a value in the store, so the alert must list one
        // button more.
        ASSERT_TRUE(tapRowAt(c.section, c.row));
        shown = alert();
        expected.push_back(c.clear);
        EXPECT_EQ(buttons(*shown), expected);
        ASSERT_TRUE(answer(*shown, c.clear));
        EXPECT_TRUE(c.stored().is_null());
        EXPECT_EQ(detailAt(c.section, c.row), "Not forced");
    }
    EXPECT_TRUE(exits.empty());
}

// Forcing a style has to reach the running configuration without waiting for a server answer, and
// listeners are told so that they can regroup.
TEST_F(RQDeveloperViewControllerTest, AForcedSliderStyleRegroupsTheProductsAtOnce)
{
    // Declared before the observer, whose block writes into it by reference, so that it outlives
    // the observer at the end of the test.
    std::vector<Json> announced;
    auto observer = platform::NotificationCenter::defaultCenter().addObserver(rider::kCityPropChangedNotification, nullptr,
        [&](const platform::Notification& note) { announced.push_back(note.userInfo()); });
    open();
    ASSERT_TRUE(tapRowAt(1, 11));
    ASSERT_TRUE(answer(*alert(), "Force Stacked Use Group"));
    // "Force Stacked Use Group" is the fourth choice and stands for 3. The value is read from the
    // app configuration, not from the developer store.
    EXPECT_EQ(rider::RQAppConfigRider::sharedInstance()->vehicleSliderStyle(), 3);
    // Stops here when nothing was announced, because the next line reads the first element.
    ASSERT_EQ(announced.size(), 1u);
    // The announcement names the product order as the one changed property.
    EXPECT_EQ(announced[0], (Json { { rider::kCityPropChangedKey, Json::array({ "vehicleViewOrder" }) } }));
    // Clearing waits for the next ping.
    ASSERT_TRUE(tapRowAt(1, 11));
    ASSERT_TRUE(answer(*alert(), "Clear Forced Style"));
    // The configuration keeps 3 although the forced value was cleared, and no second announcement
    // is made.
    EXPECT_EQ(rider::RQAppConfigRider::sharedInstance()->vehicleSliderStyle(), 3);
    EXPECT_EQ(announced.size(), 1u);
}

// Neither 7 nor 4 belongs to a choice the rows can name. Such a value must be shown as unknown
// instead of being mistaken for "Not forced", since it is still in the store. Both are written
// before open() so that the first reading meets them.
TEST_F(RQDeveloperViewControllerTest, ValuesTheListDoesNotKnowShowInRed)
{
    developer()->setForceVehicleSliderStyle(7);
    developer()->setForceFavoritePlacesMode(4);
    open();
    EXPECT_EQ(detailAt(1, 11), "Unknown Value");
    EXPECT_EQ(detailColorAt(1, 11), rider::RQColor::redColor());
    EXPECT_EQ(detailAt(1, 21), "Unknown Value");
    EXPECT_EQ(detailColorAt(1, 21), rider::RQColor::redColor());
    // Still forced, so the alert offers to clear it.
    ASSERT_TRUE(tapRowAt(1, 21));
    ASSERT_TRUE(answer(*alert(), "Clear Forced Mode"));
    EXPECT_EQ(detailAt(1, 21), "Not forced");
}

// Products are stored by ID as text. With the default city, row 0 is tavoX with ID 8 and row 1 is
// BLACK with ID 3, so the IDs do not follow the row numbers.
TEST_F(RQDeveloperViewControllerTest, FakeSurgesFollowTheCitysProductsAndEndWithTheCity)
{
    open();
    EXPECT_EQ(switchAt(4, 1), false);
    ASSERT_TRUE(tapSwitchAt(4, 1));
    EXPECT_EQ(developer()->fakeSurgeVehicleViewIDs(), std::vector<std::string> { "3" });
    ASSERT_TRUE(tapRowAt(4, 0));
    // IDs are kept in the order of the taps, not of the rows: BLACK was switched on first, so "3"
    // stands before "8".
    EXPECT_EQ(developer()->fakeSurgeVehicleViewIDs(), (std::vector<std::string> { "3", "8" }));
    ASSERT_TRUE(tapRowAt(4, 1));
    // Switching one product off takes out its own ID and leaves the other.
    EXPECT_EQ(developer()->fakeSurgeVehicleViewIDs(), std::vector<std::string> { "8" });
    EXPECT_EQ(switchAt(4, 0), true);
    EXPECT_EQ(switchAt(4, 1), false);

    // Another city: its products, none surging.
    feedCity(R"({"cityName": "paris", "vehicleViewsOrder": [12], "vehicleViews": {"12": {"id": 12, "description": "POOL"}}})");
    leaveAndComeBack();
    EXPECT_EQ(read(*row(4, 0)->textLabel()), "POOL");
    // Row 0 was on for the city before. Its state must not pass to the product that now takes its
    // place.
    EXPECT_EQ(switchAt(4, 0), false);
    // The setting is unset altogether, so the old "8" cannot come back to life with a later city.
    EXPECT_FALSE(developer()->fakeSurgeVehicleViewIDs());
}

// The multiplier comes from a text alert and the screen type from a choice alert. In both tables
// the order matters, because each round starts from what the one before has stored.
TEST_F(RQDeveloperViewControllerTest, TheMultiplierAndTheScreenTypeAreAskedFor)
{
    open();
    EXPECT_EQ(detailAt(4, 2), "1.987");
    struct Case {
        const char* typed;
        std::optional<double> stored;
        const char* shown;
    };
    // Each clearing round follows one that stored a number: 2.5 is removed by the empty text and
    // 1.25 by the unreadable one. Starting from an unset value, those two would prove nothing.
    const Case cases[] = {
        { "2.5", 2.5, "2.5" },
        { "", std::nullopt, "1.987" },
        { "1.25", 1.25, "1.25" },
        { "lots", std::nullopt, "1.987" }, // Unreadable: back to the default.
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(tapRowAt(4, 2));
        auto shown = alert();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->title(), "Multiplier");
        // The placeholder is the default, not the current value: it reads 1.987 also in the second
        // round, when 2.5 is stored.
        EXPECT_EQ(shown->textFieldAtIndex(0)->placeholder(), "1.987");
        EXPECT_EQ(shown->textFieldAtIndex(0)->keyboardType(), platform::KeyboardType::DecimalPad);
        ASSERT_TRUE(typeInto(*shown, c.typed));
        ASSERT_TRUE(answer(*shown, "OK"));
        EXPECT_EQ(developer()->fakeSurgeMultiplier(), c.stored);
        EXPECT_EQ(detailAt(4, 2), c.shown);
    }

    struct TypeCase {
        const char* button;
        std::optional<std::string> type;
        bool web;
        const char* shown;
    };
    // The type is kept in two settings, a name and a web flag, and a choice has to set one and
    // reset the other. "Web" must remove the "sobriety" left by the first round, and "Standard"
    // must reset the flag left by the second.
    const TypeCase types[] = {
        { "Sobriety", "sobriety", false, "Sobriety" },
        { "Web", std::nullopt, true, "Web" },
        { "Standard", std::nullopt, false, "Standard" },
    };
    for (const auto& c : types) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(tapRowAt(4, 6));
        auto shown = alert();
        EXPECT_EQ(shown->message(), "Screen Type");
        ASSERT_TRUE(answer(*shown, c.button));
        EXPECT_EQ(developer()->fakeSurgeScreenType(), c.type);
        // An unset flag and a stored false both count as no web view.
        EXPECT_EQ(developer()->fakeSurgeWebViewEnabled().value_or(false), c.web);
        EXPECT_EQ(detailAt(4, 6), c.shown);
    }
}

// The first two rows work on the same setting: row 0 takes a typed URL and row 1 fills in the
// fixed engineering one. Row 3 clears what the rider settings remember about messages.
TEST_F(RQDeveloperViewControllerTest, MessagingRowsSetTheTestURLAndForgetWhatWasSeen)
{
    open();
    EXPECT_EQ(detailAt(3, 0), "none");
    ASSERT_TRUE(tapRowAt(3, 0));
    auto shown = alert();
    EXPECT_EQ(shown->textFieldAtIndex(0)->placeholder(), "URL");
    ASSERT_TRUE(typeInto(*shown, "https://example.org/messages.json"));
    ASSERT_TRUE(answer(*shown, "OK"));
    EXPECT_EQ(developer()->messagingTestJSONURL(), "https://example.org/messages.json");
    EXPECT_EQ(detailAt(3, 0), "https://example.org/messages.json");

    // The field opens with the value, and an emptied field clears it.
    ASSERT_TRUE(tapRowAt(3, 0));
    shown = alert();
    EXPECT_EQ(shown->textFieldAtIndex(0)->text(), "https://example.org/messages.json");
    ASSERT_TRUE(typeInto(*shown, ""));
    ASSERT_TRUE(answer(*shown, "OK"));
    EXPECT_FALSE(developer()->messagingTestJSONURL());

    // The URL was cleared just before, so the value found next can only come from this row.
    ASSERT_TRUE(tapRowAt(3, 1));
    EXPECT_EQ(developer()->messagingTestJSONURL(), RQDeveloperViewController::kEngineeringMessagesURL);

    // Five remembered lists are written straight into the rider settings. Together with the
    // unrelated flag below there are six entries, and the tap on row 3 must bring them down to
    // one.
    for (const char* key : { "seen-messages-on-request-view", "seen-persistent-messages-on-request-view",
             "seen-messages-in-messages-drawer", "opened-messages", "seen-persistent-messages-after-requesting" })
        riderSettings[key] = Json::array({ "m1" });
    riderSettings["fake-status-bar"] = true;
    ASSERT_TRUE(tapRowAt(3, 3));
    EXPECT_EQ(riderSettings.size(), 1u) << "only the unrelated setting stays";
    // Removing the entries is not enough: the settings must also have been synchronized at least
    // once.
    EXPECT_GE(riderSettingsSynchronized, 1);
    EXPECT_TRUE(platform::Accessibility::findOnScreen("Seen and opened messages cleared"));
}

// Turned on by the switch and off by the row, so that the notice is seen to depend on the new
// state and not on the way it was changed.
TEST_F(RQDeveloperViewControllerTest, AlipayEverywhereSaysWhatItReplacesWhenTurnedOn)
{
    open();
    ASSERT_TRUE(tapSwitchAt(1, 8));
    // Already stored while the notice is still waiting for its answer, so the notice informs and
    // does not ask for consent.
    EXPECT_EQ(developer()->enableAlipayEverywhere(), true);
    auto notice = alert();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->title(), "Notice");
    EXPECT_EQ(notice->message(), "Alipay will replace PayPal on the add payment method screen.");
    // Answered before the second tap, so that an alert found at the end would have to be a new
    // one.
    ASSERT_TRUE(answer(*notice, "OK"));
    ASSERT_TRUE(tapRowAt(1, 8));
    EXPECT_EQ(developer()->enableAlipayEverywhere(), false);
    EXPECT_FALSE(alert()) << "no notice when turned off";
}

// With no test server stored the row says "Production". A stored one is shown in the same blue as
// a forced value.
TEST_F(RQDeveloperViewControllerTest, TheServerRowShowsTheTestServerAndOpensTheServerDialog)
{
    open();
    EXPECT_EQ(detailAt(1, 0), "Production");
    // Written past the screen, so the list has to show again before the row changes. The address
    // is stored without a closing slash, and the row is expected to show it with one.
    defaults().setObject(Json("http://staging.dev.tavo.internal:8000"), "test-server-debug");
    leaveAndComeBack();
    EXPECT_EQ(detailAt(1, 0), "http://staging.dev.tavo.internal:8000/");
    EXPECT_EQ(detailColorAt(1, 0), rider::RQColor::tavoAccentBlue100());
    ASSERT_TRUE(tapRowAt(1, 0));
    auto dialog = alert();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), "Change server");
    EXPECT_NE(dialog->message().find("http://"), std::string::npos) << "full URLs are offered";
    ASSERT_TRUE(answer(*dialog, "Cancel"));
}

TEST_F(RQDeveloperViewControllerTest, FakedPropertiesAreMarkedAndCanAllBeCleared)
{
    // BLACK (3) has a property and tavoX (8) has an empty set. An entry without properties does
    // not count as faked, so row 0 stays blank while row 1 is marked.
    developer()->setFakeVehicleViewProperties(Json { { "3", { { rider::kFakeVehicleViewPropertiesDisallowCredits, true } } }, { "8", Json::object() } });
    open();
    EXPECT_EQ(detailAt(5, 0), "");
    EXPECT_EQ(detailAt(5, 1), "Faked");
    ASSERT_TRUE(tapRowAt(5, 1));
    auto properties = std::dynamic_pointer_cast<rider::RQDeveloperVehicleViewPropertiesViewController>(top());
    ASSERT_TRUE(properties);
    // The sub-screen must receive the product of the tapped row, which proves that row and product
    // are matched by position in the city's order.
    EXPECT_EQ(properties->vehicleView()->shortDescription(), "BLACK");
    ASSERT_TRUE(tap("developerVehicleView.back"));
    // A tap by identifier is followed by an explicit settle, as in leaveAndComeBack(). The row
    // helpers do this themselves.
    settle();
    ASSERT_EQ(top(), screen);
    // The clearing row comes right after the two products, hence item 2. It removes the whole
    // setting, and the mark on row 1 goes without leaving the screen.
    ASSERT_TRUE(tapRowAt(5, 2));
    EXPECT_FALSE(developer()->fakeVehicleViewProperties());
    EXPECT_EQ(detailAt(5, 1), "");
}

// The sub-screens are told apart by their type. Each round goes back to the list before the next
// begins, and the last step leaves the list itself for the screen beneath it.
TEST_F(RQDeveloperViewControllerTest, NavigationRowsOpenTheSubScreensAndBackReturns)
{
    open();
    struct Case {
        int row;
        // The lambdas wrap their cast in bool() because a shared pointer does not convert to bool
        // implicitly, and this function type needs a bool result.
        std::function<bool(const std::shared_ptr<platform::ViewController>&)> opened;
        const char* back;
    };
    const Case cases[] = {
        { 0, [](const auto& s) { return bool(std::dynamic_pointer_cast<rider::RQDeveloperFakeViewsViewController>(s)); },
            "fakeViews.back" },
        { 1, [](const auto& s) { return bool(std::dynamic_pointer_cast<rider::RQDeveloperLogsViewController>(s)); }, "developerLogs.back" },
        { 2, [](const auto& s) { return bool(std::dynamic_pointer_cast<rider::RQDeveloperIdentifiersViewController>(s)); },
            "developerIdentifiers.back" },
        { 3, [](const auto& s) { return bool(std::dynamic_pointer_cast<rider::RQDeveloperAnalyticsViewController>(s)); },
            "developerAnalytics.back" },
        { 4, [](const auto& s) { return bool(std::dynamic_pointer_cast<rider::RQDeveloperLocalizationViewController>(s)); },
            "developerLocalization.back" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        ASSERT_TRUE(tapRowAt(0, c.row));
        EXPECT_TRUE(c.opened(top()));
        ASSERT_TRUE(tap(c.back));
        settle();
        // Asserted, not just expected: the next round taps a row of this list and needs it in
        // front.
        ASSERT_EQ(top(), screen);
    }
    ASSERT_TRUE(tap("developer.back"));
    settle();
    EXPECT_EQ(top(), bottom);
}

} // namespace
} // namespace tavo::test

namespace tavo::test {
namespace {

// Stored values and server data may be inconsistent, and the list has to leave out what it cannot
// use while still working for the rest.
TEST_F(RQDeveloperViewControllerTest, DamagedOrDanglingSettingsNeverBreakTheList)
{
    // An order naming a product the city does not have, and fake properties of the wrong kind.
    feedCity(R"({"cityName": "chicago", "vehicleViewsOrder": [8, 99, 3],
        "vehicleViews": {"8": {"id": 8, "description": "tavoX"}, "3": {"id": 3, "description": "BLACK"}}})");
    // Stores a list where an object keyed by product ID is expected, going through the general
    // setter because the typed one is meant for the proper form.
    developer()->setValueForSetting("fakeVehicleViewProperties", Json::array({ "garbage" }));
    open();
    // 99 has no product and takes no row, so 2 products + 5 settings = 7. BLACK therefore sits in
    // row 1, although it is third in the order.
    EXPECT_EQ(screen->numberOfRowsInSection(list(), 4), 7) << "only the products there are";
    EXPECT_EQ(read(*row(5, 1)->textLabel()), "BLACK");
    // Unreadable properties count as none, so there is no mark.
    EXPECT_EQ(detailAt(5, 1), "");

    ASSERT_TRUE(tapRowAt(5, 1));
    auto properties = std::dynamic_pointer_cast<rider::RQDeveloperVehicleViewPropertiesViewController>(top());
    ASSERT_TRUE(properties);
    // Taps in the sub-screen's own table, which tapRowAt() cannot reach because it works on the
    // settings list.
    ASSERT_TRUE(tapRow(*properties->tableView(), IndexPath::forRow(2, 0)));
    settle();
    // The first change made here replaces the wrong list with a proper object that holds just this
    // product and property.
    EXPECT_EQ(developer()->fakeVehicleViewProperties(), (Json { { "3", { { rider::kFakeVehicleViewPropertiesDisallowCredits, true } } } }));
}

} // namespace
} // namespace tavo::test
