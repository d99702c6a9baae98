/*
 * Shows a grouped list of settings, whose rows are built on demand from the shared settings
 * stores, both when a cell is drawn and when it is tapped. A tap or a flipped switch runs the
 * row's select action, which may push a screen, store a value and reload the list, or open an
 * alert. The alert's tag then leads the answer to alertViewClickedButtonAtIndex, which turns the
 * button's position into a value to store. Row counts, row builders, alert choices and the
 * handler's value lists are tied together by position alone, so they have to change together.
 */
#include "rider/DeveloperScreens/RQDeveloperViewController.h"

#include "rider/DeveloperScreens/RQDeveloperAnalyticsViewController.h"
#include "rider/DeveloperScreens/RQDeveloperFakeViewsViewController.h"
#include "rider/DeveloperScreens/RQDeveloperIdentifiersViewController.h"
#include "rider/DeveloperScreens/RQDeveloperLocalizationViewController.h"
#include "rider/DeveloperScreens/RQDeveloperLogsViewController.h"
#include "rider/DeveloperScreens/RQDeveloperScreenLook.h"
#include "rider/DeveloperScreens/RQDeveloperVehicleViewPropertiesViewController.h"
#include "rider/DeveloperScreens/RQDeveloperVersions.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Developer/RQTestServerController.h"
#include "rider/Models/Location/RQRegions.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQCity.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQVehicleView.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQPanelNavigation.h"
#include "rider/UI/RQStatusBarController.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQUserDefaultsRiderSeam.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NumberFormatter.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace rider {

namespace {

using platform::Color;

// The rider's own settings where the in-app messages remember what was seen and opened.
const char* const kDeveloperSeenMessagesKeys[] = {
    "seen-messages-on-request-view",
    "seen-persistent-messages-on-request-view",
    "seen-messages-in-messages-drawer",
    "opened-messages",
    "seen-persistent-messages-after-requesting",
};

// Up to six significant digits without trailing zeros: 1.5 gives "1.5" and 2.0 gives "2". The same
// text serves as the row's detail and as the starting text of the multiplier alert.
std::string developerNumberText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Turns a stored lower-case word into a label, "sobriety" into "Sobriety". The locale is fixed to
// English because upper-casing can depend on the language: Turkish turns "i" into a dotted
// capital.
std::string developerCapitalized(std::string text)
{
    if (!text.empty())
        text = platform::Locale("en").uppercaseString(text.substr(0, 1)) + text.substr(1);
    return text;
}

// A flag the App Config section forces.
std::string developerForcedFlagText(const std::optional<bool>& forced)
{
    // Tests whether a value is there, not what it is: a stored false is a forced choice and reads
    // "Forced disabled".
    if (!forced)
        return "Not forced";
    return *forced ? "Forced enabled" : "Forced disabled";
}

} // namespace

// The screen has to be owned by a shared_ptr, since it hands itself through sharedAs to the table
// and to its alerts as their delegate.
std::shared_ptr<RQDeveloperViewController> RQDeveloperViewController::create()
{
    return std::make_shared<RQDeveloperViewController>();
}

RQDeveloperViewController::~RQDeveloperViewController()
{
    // The table is made in viewDidLoad, so it is null here if the view was never loaded. Otherwise
    // it is detached first, so that a table still held elsewhere does not go on asking this screen
    // for rows.
    if (m_tableView) {
        m_tableView->setDataSource({});
        m_tableView->setDelegate({});
    }
}

// The alert is held weakly, so this gives null once it is destroyed, and also while it is still in
// memory but no longer on screen.
std::shared_ptr<platform::AlertView> RQDeveloperViewController::shownAlert() const
{
    auto alert = m_shownAlert.lock();
    return alert && alert->isVisible() ? alert : nullptr;
}

void RQDeveloperViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    const auto& root = view();
    root->setBackgroundColor(RQColor::tavoGrey20());
    RQDeveloperScreenLook::apply(*this, sharedAs<RQDeveloperViewController>(), "Employee Settings", true, "developer.back");

    m_tableView = RQGroupedTableView::create(root->bounds());
    m_tableView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    m_tableView->setAccessibilityIdentifier("developer.list");
    m_tableView->setDataSource(sharedAs<RQDeveloperViewController>());
    m_tableView->setDelegate(sharedAs<RQDeveloperViewController>());
    root->addSubview(m_tableView);
    // The list was added after the screen's look was applied, so it would lie over the title bar
    // without this.
    root->bringSubviewToFront(*titleBar());
}

void RQDeveloperViewController::viewWillLayoutSubviews()
{
    RQViewController::viewWillLayoutSubviews();
    const auto bounds = view()->bounds();
    const double top = RQTitleBar::height();
    // The list fills the space between the title bar and the bottom gap. The lower bound matters
    // for a very short view: if bar and gap took 70 of a height of 50, the list would get 0
    // instead of -20.
    m_tableView->setFrame({ 0, top, bounds.width(), std::max(0.0, bounds.height() - top - kTableBottomGap) });
}

// Screens pushed from here may change the settings that the rows display, so the list is read
// again whenever this one comes back.
void RQDeveloperViewController::viewWillAppear(bool animated)
{
    RQViewController::viewWillAppear(animated);
    reload();
}

void RQDeveloperViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    // Found before the pop, which takes the screen out of the panel.
    const auto panel = RQPanelNavigation::of(*this);
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(platform::Animated::Yes);
    if (panel)
        panel->showForegroundViewControllerPartially(true);
}

// Redraws the list from the stores after a change. Before the view is loaded there is no table and
// nothing to do.
void RQDeveloperViewController::reload()
{
    if (m_tableView)
        m_tableView->reloadData();
}

// Each fixed count has to equal the number of cases in that section's row builder: a larger one
// shows blank rows, a smaller one hides the last ones. The two product sections put the products
// first and their fixed rows after them, so with 3 products the surge section has 8 rows and the
// properties section has 4.
int RQDeveloperViewController::numberOfRowsInSection(RQGroupedTableView&, int section)
{
    const int products = static_cast<int>(vehicleViews().size());
    switch (section) {
    case kNavigationSection:
        return 5;
    case kSettingsSection:
        return 22;
    case kAnalyticsSection:
        return 0;
    case kMessagingSection:
        return 4;
    case kFakeSurgeSection:
        return products + 5;
    case kFakeVehicleViewPropertiesSection:
        return products + 1;
    case kAppConfigSection:
        return 6;
    case kVersionsSection:
        return static_cast<int>(RQDeveloperVersions::libraries().size());
    default:
        return 0;
    }
}

std::optional<std::string> RQDeveloperViewController::titleForHeaderInSection(RQGroupedTableView&, int section)
{
    switch (section) {
    case kAnalyticsSection:
        return "Analytics";
    case kMessagingSection:
        return "Messaging";
    case kFakeSurgeSection:
        return "Fake Surge";
    case kFakeVehicleViewPropertiesSection:
        return "Fake Vehicle View Properties";
    case kAppConfigSection:
        return "App Config";
    case kVersionsSection:
        return "Third Party Version Numbers";
    default:
        return std::nullopt;
    }
}

std::optional<std::string> RQDeveloperViewController::titleForFooterInSection(RQGroupedTableView&, int section)
{
    // The sections without a footer return none rather than an empty text.
    if (section == kFakeSurgeSection)
        return "The fake surge settings will be reset to default when you change cities.";
    return std::nullopt;
}

// Cells are reused for other rows as the list scrolls, so whatever a row can set is set again
// here, even when it is empty. The accessibility identifier is made from the position: row 4 of
// section 1 is "developer.1.4", and its switch is "developer.1.4.switch". Inserting a row
// therefore renames the ones below it.
void RQDeveloperViewController::configureCell(RQGroupedTableView&, platform::TableViewCell& cell, const platform::IndexPath& path)
{
    const auto row = rowAt(path);
    const std::string identifier = "developer." + std::to_string(path.section) + "." + std::to_string(path.row());
    cell.setAccessibilityIdentifier(identifier);
    // Removes the switch of the row that used this cell before; a row without a switch would
    // otherwise show it.
    cell.setAccessoryView(nullptr);
    cell.textLabel()->setText(row.text);
    if (const auto& detail = cell.detailTextLabel()) {
        detail->setText(row.detail);
        detail->setTextColor(row.detailColor);
        detail->setAdjustsFontSizeToFitWidth(row.shrinkDetailToFit);
    }
    // Tests whether the row has a switch at all. A switch that is off holds false, which still
    // counts as having one.
    if (row.switchOn) {
        auto toggle = RQDeveloperScreenLook::makeSwitch(*row.switchOn);
        toggle->setAccessibilityIdentifier(identifier + ".switch");
        toggle->addTarget(this, &RQDeveloperViewController::switchDidChange, platform::ControlEvent::ValueChanged);
        cell.setAccessoryView(toggle);
    }
}

// The switch does not know its row, so the row is found from where the switch sits in the table.
// Flipping it then counts as a tap on that row, which keeps one path for both. The switch's new
// position is not read: the action stores the opposite of the stored value.
void RQDeveloperViewController::switchDidChange(platform::Control& toggle)
{
    const auto origin = toggle.convertPoint({ 0, 0 }, m_tableView.get());
    if (const auto path = m_tableView->indexPathForRowAtPoint(origin))
        didSelectRow(*m_tableView, *path);
}

void RQDeveloperViewController::didSelectRow(RQGroupedTableView&, const platform::IndexPath& path)
{
    // Keeps the screen alive through whatever the row does (a reload, a push, an exit).
    const auto keep = sharedAs<RQDeveloperViewController>();
    // The row is built anew from the stores, so its action starts from the value held now and not
    // from the one held when the cell was drawn. The local row also owns the action while it runs,
    // even if that reloads the table. Rows without an action ignore the tap.
    if (auto row = rowAt(path); row.select)
        row.select(*this);
}

// The one place where a position becomes a row, shared by drawing and tapping so that the two
// cannot disagree. An unknown section gives an empty row without an action.
RQDeveloperViewController::Row RQDeveloperViewController::rowAt(const platform::IndexPath& path) const
{
    switch (path.section) {
    case kNavigationSection:
        return navigationRow(path.row());
    case kSettingsSection:
        return settingsRow(path.row());
    case kMessagingSection:
        return messagingRow(path.row());
    case kFakeSurgeSection:
        return fakeSurgeRow(path.row());
    case kFakeVehicleViewPropertiesSection:
        return fakeVehicleViewPropertiesRow(path.row());
    case kAppConfigSection:
        return appConfigRow(path.row());
    case kVersionsSection:
        return versionRow(path.row());
    default:
        return {};
    }
}

std::vector<std::shared_ptr<RQVehicleView>> RQDeveloperViewController::vehicleViews()
{
    // Ids of the order that name no product are left out: there is nothing to show for them.
    return RQSharedCityRider()->orderedVehicleViews();
}


// Makes a row with no switch and no tap action. Callers that want the row to react set select
// afterwards; those that leave it null get a row that only informs.
RQDeveloperViewController::Row RQDeveloperViewController::textRow(std::string text, std::string detail, platform::Color color)
{
    return Row { std::move(text), std::move(detail), color, std::nullopt, false, nullptr };
}

RQDeveloperViewController::Row RQDeveloperViewController::navigationRow(int row) const
{
    // The order must match the cases below, and the bound in the check must match the length,
    // because the text is read by index.
    static const char* const texts[] = { "Fake Views", "Logs", "Identifiers", "Analytics", "Localization" };
    if (row < 0 || row >= 5)
        return {};
    Row shown = textRow(texts[row], "", RQColor::tavoBlack40());
    // The screen is created when the row is tapped, not when it is drawn, so scrolling the list
    // builds none of them.
    shown.select = [row](RQDeveloperViewController& self) {
        switch (row) {
        case 0:
            self.push(std::make_shared<RQDeveloperFakeViewsViewController>());
            return;
        case 1:
            self.push(RQDeveloperLogsViewController::create());
            return;
        case 2:
            self.push(RQDeveloperIdentifiersViewController::create());
            return;
        case 3:
            self.push(RQDeveloperAnalyticsViewController::create());
            return;
        case 4:
            self.push(RQDeveloperLocalizationViewController::create());
            return;
        }
    };
    return shown;
}

// The case number is the row's position in the section. A row added or removed here also needs the
// count in numberOfRowsInSection changed, and the cases after it renumbered.
RQDeveloperViewController::Row RQDeveloperViewController::settingsRow(int row) const
{
    const auto developer = RQSharedDeveloperRider();
    const Color plain = RQColor::tavoBlack40();
    const Color blue = RQColor::tavoAccentBlue100();
    const Color red = RQColor::redColor();
    // A switch over a flag of the store: tapping stores the opposite, then the list shows it.
    auto flag = [&](const char* text, bool on, std::function<void(bool)> store, bool exitAfter = false) {
        Row shown { text, "", plain, on, false, nullptr };
        // The action keeps the value the flag had when the row was built. As didSelectRow builds
        // the row just before running it, that is the current value, and storing its opposite
        // toggles the flag.
        shown.select = [on, store = std::move(store), exitAfter](RQDeveloperViewController& self) {
            store(!on);
            self.reload();
            // The exit comes last, after the new value has been handed to the store.
            if (exitAfter)
                RQDeveloperScreenLook::exitApplication();
        };
        return shown;
    };
    switch (row) {
    case 0: {
        // With no test server set, the row reads "Production" in the plain colour. Blue marks a
        // value that was chosen by hand, here and in the other rows that use it.
        const auto server = RQTestServerController::sharedInstance()->testServer();
        Row shown = server ? textRow("Server", server->absoluteString(), blue) : textRow("Server", "Production", plain);
        shown.select = [](RQDeveloperViewController&) { RQTestServerController::sharedInstance()->showChangeServerDialogWithURLAllowed(); };
        return shown;
    }
    case 1:
        return flag("Fake vehicle picture", developer->fakeVehiclePicture(),
            [developer](bool on) { developer->setFakeVehiclePicture(on); });
    case 2:
        // An optional flag that was never set looks the same as one that is off. The first tap
        // stores true and the second stores false, so tapping does not lead back to the unset
        // state.
        return flag("Fake driver company", developer->fakeDriverCompany().value_or(false),
            [developer](bool on) { developer->setFakeDriverCompany(on); });
    case 3: {
        // This flag belongs to the status bar controller and needs one more step after the reload,
        // so the row is built by hand instead of through the flag helper.
        const auto statusBar = RQStatusBarController::sharedInstance();
        Row shown { "Fake status bar", "", plain, statusBar->fakeStatusBarEnabled(), false, nullptr };
        shown.select = [on = statusBar->fakeStatusBarEnabled()](RQDeveloperViewController& self) {
            const auto bar = RQStatusBarController::sharedInstance();
            bar->setFakeStatusBarEnabled(!on);
            self.reload();
            // Hidden again as it is, so that the change shows at once.
            bar->setStatusBarHidden(bar->isStatusBarHidden());
        };
        return shown;
    }
    case 4:
        return flag("Fake Credit Card Info", developer->fakeCreditCardInfo().value_or(false),
            [developer](bool on) { developer->setFakeCreditCardInfo(on); });
    case 5:
        return flag("Add 10 fake credit cards", developer->addTenFakeCreditCardsInfo().value_or(false),
            [developer](bool on) { developer->setAddTenFakeCreditCardsInfo(on); });
    case 6:
        return flag("Fake Is Zero Tolerance Ride", developer->fakeIsZeroToleranceRide().value_or(false),
            [developer](bool on) { developer->setFakeIsZeroToleranceRide(on); });
    case 7:
        return flag("Force Enable All Car Types", developer->enableAllCarTypesAndDisableSurge(),
            [developer](bool on) { developer->setEnableAllCarTypesAndDisableSurge(on); });
    case 8: {
        const bool on = developer->enableAlipayEverywhere().value_or(false);
        Row shown { "Enable Alipay Everywhere", "", plain, on, false, nullptr };
        shown.select = [on, developer](RQDeveloperViewController& self) {
            developer->setEnableAlipayEverywhere(!on);
            self.reload();
            // The setting is read back after the store, so the notice appears when the tap turned
            // it on and stays away when the tap turned it off.
            if (developer->enableAlipayEverywhere().value_or(false))
                self.showNotice("Notice", "Alipay will replace PayPal on the add payment method screen.");
        };
        return shown;
    }
    case 9:
        return flag("Enable PayTM Everywhere", developer->enablePaytmEverywhere().value_or(false),
            [developer](bool on) { developer->setEnablePaytmEverywhere(on); });
    case 10: {
        const auto location = RQUserLocation::sharedInstance()->location();
        // While no location is known, the test is made for 0, 0, a point in the ocean off West
        // Africa, so the row has an answer either way. It has no action, as there is nothing to
        // change.
        const platform::Coordinate2D where = location ? location->coordinate() : platform::Coordinate2D { 0, 0 };
        return textRow("In China?", RQCoordinateIsInChina(where) ? "Yes" : "No", plain);
    }
    case 11: {
        static const char* const styles[] = { "Default", "Stacked", "Stacked Use Parent", "Stacked Use Group" };
        const auto style = developer->forceVehicleSliderStyle();
        // The range is checked before the value is used as an index into styles. A stored 4, say,
        // shows "Unknown Value" in red instead of reading past the end.
        Row shown = !style ? textRow("Force vehicle slider style", "Not forced", plain)
            : (*style >= 0 && *style <= 3) ? textRow("Force vehicle slider style", styles[*style], blue)
                                           : textRow("Force vehicle slider style", "Unknown Value", red);
        shown.select = [forced = style.has_value()](RQDeveloperViewController& self) {
            std::vector<std::string> choices { "Force Default", "Force Stacked", "Force Stacked Use Parent", "Force Stacked Use Group" };
            // Clearing is offered only while something is forced, and it has to stay last: the
            // handler maps buttons 1 to 4 to styles 0 to 3, and button 5 to none. "Force Stacked"
            // is button 2 and so stores 1.
            if (forced)
                choices.push_back("Clear Forced Style");
            self.showChoiceAlert(kVehicleSliderStyleAlertTag, std::nullopt, "Vehicle Slider Style", std::move(choices));
        };
        return shown;
    }
    case 12:
        return flag("Always show destination tutorial", developer->alwaysShowDestinationTutorial().value_or(false),
            [developer](bool on) { developer->setAlwaysShowDestinationTutorial(on); });
    case 13:
        return flag("Use request state machine", developer->useRequestStateMachine().value_or(false),
            [developer](bool on) { developer->setUseRequestStateMachine(on); }, true);
    case 14: {
        const auto mode = developer->addressEntryMode();
        // A stored mode wins over the app config: 1 means new, and another number means old. With
        // none stored the config decides, and the plain colour tells the two cases apart. A stored
        // 0 shows "Old" in blue; no mode with the config on shows "New" in the plain colour.
        const bool useNew = mode ? *mode == 1 : RQAppConfigRider::sharedInstance()->useNewAddressEntry();
        Row shown = textRow("Address Entry Mode", useNew ? "New" : "Old", mode ? blue : plain);
        shown.select = [](RQDeveloperViewController& self) {
            // "Default" is offered even when no mode is stored. Choosing it still goes through the
            // handler's clearing and exit.
            self.showChoiceAlert(kAddressEntryModeAlertTag, "Address Entry Mode", std::nullopt, { "New", "Old", "Default" });
        };
        return shown;
    }
    case 15:
        return flag("Force proximity detection", developer->forceProximityDetection(),
            [developer](bool on) { developer->setForceProximityDetection(on); });
    case 16:
        return flag("Use fake ping", developer->useFakePing().value_or(false),
            [developer](bool on) { developer->setUseFakePing(on); });
    case 17:
        return flag("Enable New Product View", developer->enableNewProductView().value_or(false),
            [developer](bool on) { developer->setEnableNewProductView(on); }, true);
    case 18:
        return flag("Send ignore redirect messages", developer->shouldSendIgnoreRedirectMessagesToDispatch(),
            [developer](bool on) { developer->setSendIgnoreRedirectMessagesToDispatch(on); });
    case 19: {
        const auto style = developer->forceLocationSearchPresentationStyle();
        // The stored numbers are 1 for before, 2 for after, and 0 for no prefill. Numbers outside
        // these also read "No prefill", as there is no separate text for them here.
        const char* text = !style ? "Not forced" : *style == 2 ? "Highlight after" : *style == 1 ? "Highlight before" : "No prefill";
        Row shown = textRow("Location Search Presentation", text, style ? blue : plain);
        shown.select = [forced = style.has_value()](RQDeveloperViewController& self) {
            // The buttons do not follow the order of the stored numbers. The handler's list 1, 2,
            // 0 mirrors this one, so reordering the buttons means reordering that list too.
            std::vector<std::string> choices { "Force Highlight Before", "Force Highlight After", "Force No Prefill" };
            if (forced)
                choices.push_back("Clear Forced Style");
            self.showChoiceAlert(kLocationSearchPresentationAlertTag, std::nullopt, "Location Search Presentation", std::move(choices));
        };
        return shown;
    }
    case 20:
        return flag("Force RT API for location search", developer->forceRTApiLocationSearch().value_or(false),
            [developer](bool on) { developer->setForceRTApiLocationSearch(on); });
    case 21: {
        const auto mode = developer->forceFavoritePlacesMode();
        // Here 0 and 1 are the known modes, and another stored number is shown in red. The buttons
        // match them directly: "Force None" stores 0 and "Force Home & Work" stores 1.
        Row shown = !mode ? textRow("Favorite Places Mode", "Not forced", plain)
            : *mode == 1  ? textRow("Favorite Places Mode", "Home & Work", blue)
            : *mode == 0  ? textRow("Favorite Places Mode", "None", blue)
                          : textRow("Favorite Places Mode", "Unknown Value", red);
        shown.select = [forced = mode.has_value()](RQDeveloperViewController& self) {
            std::vector<std::string> choices { "Force None", "Force Home & Work" };
            if (forced)
                choices.push_back("Clear Forced Mode");
            self.showChoiceAlert(kFavoritePlacesModeAlertTag, std::nullopt, "Favorite Places Mode", std::move(choices));
        };
        return shown;
    }
    default:
        return {};
    }
}

RQDeveloperViewController::Row RQDeveloperViewController::messagingRow(int row) const
{
    const auto developer = RQSharedDeveloperRider();
    switch (row) {
    case 0: {
        const auto url = developer->messagingTestJSONURL();
        Row shown = url ? textRow("Test JSON URL", *url, RQColor::tavoAccentBlue100())
                        : textRow("Test JSON URL", "none", RQColor::tavoBlack40());
        // The alert opens with the current address in its field, or empty when none is stored.
        // Confirming an empty field clears the setting, so this row has no separate button for
        // that.
        shown.select = [text = url.value_or("")](RQDeveloperViewController& self) {
            self.showTextAlert(kTestJSONURLAlertTag, std::nullopt, "URL", text, platform::KeyboardType::URL);
        };
        return shown;
    }
    case 1: {
        Row shown = textRow("Use Engineering.json", "", RQColor::tavoBlack40());
        // Replaces whatever address was set, without asking. The reload then shows the new one in
        // the row above.
        shown.select = [developer](RQDeveloperViewController& self) {
            developer->setMessagingTestJSONURL(std::string(kEngineeringMessagesURL));
            self.reload();
        };
        return shown;
    }
    case 2: {
        const bool on = developer->messagingDoubleTapToOpenDetailsOverMap().value_or(false);
        Row shown { "Double Tap to Show Over Map", "", RQColor::tavoBlack40(), on, false, nullptr };
        // The value is kept from when the row was built, as in the switches of the settings
        // section, and its opposite is stored.
        shown.select = [developer, on](RQDeveloperViewController& self) {
            developer->setMessagingDoubleTapToOpenDetailsOverMap(!on);
            self.reload();
        };
        return shown;
    }
    case 3: {
        Row shown = textRow("Clear seen and opened messages", "", RQColor::tavoBlack40());
        shown.select = [](RQDeveloperViewController& self) { self.clearSeenAndOpenedMessages(); };
        return shown;
    }
    default:
        return {};
    }
}

// The products take rows 0 to n - 1 and the fixed rows follow, so those are chosen by row - n.
// With 3 products, row 4 is case 1, "Force Fare Estimate". With no products the fixed rows start
// at the top.
RQDeveloperViewController::Row RQDeveloperViewController::fakeSurgeRow(int row) const
{
    const auto developer = RQSharedDeveloperRider();
    const auto products = vehicleViews();
    const int n = static_cast<int>(products.size());
    const Color plain = RQColor::tavoBlack40();
    const Color blue = RQColor::tavoAccentBlue100();
    if (row >= 0 && row < n) {
        // The identifier text comes from the same function that the properties section uses, so
        // both sections name a product in the same way.
        const auto identifier = RQDeveloperVehicleViewPropertiesViewController::vehicleViewIDText(*products[static_cast<std::size_t>(row)]);
        Row shown { products[static_cast<std::size_t>(row)]->shortDescription().value_or(""), "", plain,
            developer->hasFakeSurgeForVehicleViewID(identifier), false, nullptr };
        shown.select = [identifier](RQDeveloperViewController& self) { self.toggleFakeSurge(identifier); };
        return shown;
    }
    // A fake-surge switch stores 1 or 0.
    auto numberFlag = [&](const char* text, const char* setting, bool on) {
        Row shown { text, "", plain, on, false, nullptr };
        // The action keeps the pointer to the setting's name, not a copy of its text, so callers
        // must pass a string that outlives the row, as the literals below do.
        shown.select = [developer, setting, on](RQDeveloperViewController& self) {
            developer->setValueForSetting(setting, platform::Json(on ? 0 : 1));
            self.reload();
        };
        return shown;
    };
    switch (row - n) {
    case 0: {
        // An unset multiplier shows the default in the plain colour, while a stored one is blue.
        const auto multiplier = developer->fakeSurgeMultiplier();
        Row shown = multiplier ? textRow("Multiplier", developerNumberText(*multiplier), blue)
                               : textRow("Multiplier", developerNumberText(kDefaultFakeSurgeMultiplier), plain);
        // The field starts empty when no multiplier is stored, with the default as its
        // placeholder. Confirming it untouched then leaves the setting unset, instead of storing
        // the default as if it had been chosen.
        shown.select = [text = multiplier ? developerNumberText(*multiplier) : std::string()](RQDeveloperViewController& self) {
            self.showTextAlert(kMultiplierAlertTag, "Multiplier", developerNumberText(kDefaultFakeSurgeMultiplier), text,
                platform::KeyboardType::DecimalPad);
        };
        return shown;
    }
    case 1:
        return numberFlag("Force Fare Estimate", "fakeSurgeForceFareEstimate", developer->fakeSurgeForceFareEstimate().value_or(false));
    case 2:
        return numberFlag("Show Drop Notification Button", "fakeSurgeShowDropNotification",
            developer->fakeSurgeShowDropNotification().value_or(false));
    case 3:
        return numberFlag("Random Changes", "fakeSurgeRandomChanges", developer->fakeSurgeRandomChanges().value_or(false));
    case 4: {
        const auto type = developer->fakeSurgeScreenType();
        // The web flag is looked at first, so "Web" is shown even if a type is stored beside it.
        // Without the flag the stored type is shown, and with neither the row reads "Standard".
        Row shown = developer->fakeSurgeWebViewEnabled().value_or(false) ? textRow("Screen Type", "Web", blue)
            : type ? textRow("Screen Type", developerCapitalized(*type), blue)
                   : textRow("Screen Type", "Standard", plain);
        shown.select = [](RQDeveloperViewController& self) {
            self.showChoiceAlert(kScreenTypeAlertTag, std::nullopt, "Screen Type", { "Standard", "Sobriety", "Web" });
        };
        return shown;
    }
    default:
        return {};
    }
}

// Rows 0 to n - 1 open one product each, and row n clears the fakes of them all. With 3 products,
// row 3 is the clearing row.
RQDeveloperViewController::Row RQDeveloperViewController::fakeVehicleViewPropertiesRow(int row) const
{
    const auto developer = RQSharedDeveloperRider();
    const auto products = vehicleViews();
    const int n = static_cast<int>(products.size());
    if (row >= 0 && row < n) {
        const auto product = products[static_cast<std::size_t>(row)];
        const auto all = developer->fakeVehicleViewProperties();
        const auto identifier = RQDeveloperVehicleViewPropertiesViewController::vehicleViewIDText(*product);
        // Each test protects the next: the entry is looked up only after the stored value is known
        // to be an object that contains the key. An entry that is an empty object counts as not
        // faked.
        const bool faked = all && all->is_object() && all->contains(identifier) && (*all)[identifier].is_object()
            && !(*all)[identifier].empty();
        Row shown = textRow(product->shortDescription().value_or(""), faked ? "Faked" : "",
            faked ? RQColor::tavoAccentBlue100() : RQColor::tavoBlack40());
        // Holds the product by shared pointer, so it stays alive until the action has passed it to
        // the new screen, even if the city's list changes.
        shown.select = [product](RQDeveloperViewController& self) {
            self.push(RQDeveloperVehicleViewPropertiesViewController::create(product));
        };
        return shown;
    }
    if (row == n) {
        Row shown = textRow("Clear All Faked Properties", "", RQColor::tavoBlack40());
        shown.select = [developer](RQDeveloperViewController& self) {
            // Storing none drops the fakes of all the products together, not one entry at a time.
            developer->setFakeVehicleViewProperties(std::nullopt);
            self.reload();
        };
        return shown;
    }
    return {};
}

RQDeveloperViewController::Row RQDeveloperViewController::appConfigRow(int row) const
{
    using Developer = RQDeveloperRider;
    // What a row forces: a text, or a flag; none while not forced.
    using Forced = std::function<std::optional<platform::Json>(const Developer&)>;
    // The getters return optionals of different types, a text or a flag. This wraps each into one
    // function type that returns optional JSON, so that a single table can hold them. None stays
    // none, and a stored false stays a value.
    auto by = []<class Value>(std::optional<Value> (Developer::*getter)() const) -> Forced {
        return [getter](const Developer& d) { auto v = (d.*getter)(); return v ? std::optional<platform::Json>(*v) : std::nullopt; };
    };
    struct AppConfigRow {
        const char* text;
        int tag;
        const char* message;
        std::vector<std::string> choices;
        const char* clear;
        Forced forced;
    };
    const char* const needsDevice = " (note that an Apple Pay-capable device is still required)";
    // One entry describes a whole row: its label, the alert it opens, and the getter that tells
    // what is forced. The choices must keep the order of the values in
    // alertViewClickedButtonAtIndex: "Force GCJ02" is button 2 there, and stores the second value.
    // The getters are not called while the table is built.
    const std::vector<AppConfigRow> rows = {
        { "Coordinate System", kCoordinateSystemAlertTag, "Coordinate System", { "Force WGS84", "Force GCJ02" }, "Clear Forced Choice",
            by(static_cast<std::optional<std::string> (Developer::*)() const>(&Developer::forceAppConfigCoordinateSystem)) },
        { "Geocoding Service", kGeocodingServiceAlertTag, "Geocoding Service", { "Force Geocod", "Force Google", "Force Apple" },
            "Clear Forced Geocoder", by(&Developer::forceAppConfigGeocodeService) },
        { "Map Engine", kMapEngineAlertTag, "Map Engine", { "Force Google", "Force Apple" }, "Clear Forced Map Engine",
            by(&Developer::forceAppConfigMapEngine) },
        { "Apple Pay", kApplePayAlertTag, "Apple Pay", { "Force Enabled", "Force Disabled" }, "Reset to default",
            by(&Developer::forceApplePayEnabled) },
        { "Ride Now", kRideNowAlertTag, "Ride Now flow", { "Force Enabled", "Force Disabled" }, "Reset to default",
            by(&Developer::forceRideNowEnabled) },
        { "Ride Now Verification", kRideNowVerificationAlertTag, "Ride Now verify screen", { "Force Enabled", "Force Disabled" },
            "Reset to default", by(&Developer::forceRideNowVerifyScreenEnabled) },
    };
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size())
        return {};
    const auto& shown = rows[static_cast<std::size_t>(row)];
    // Only the chosen row's getter runs. The result tells whether something is forced, and that
    // decides the colour, the detail text and the clearing button below.
    const auto forced = shown.forced(*RQSharedDeveloperRider());
    std::string detail = "Not forced";
    // The type of the value picks the wording: a flag reads "Forced enabled" or "Forced disabled",
    // and a text is shown as it is stored.
    if (forced)
        detail = forced->is_boolean() ? developerForcedFlagText(forced->get<bool>()) : forced->get<std::string>();
    Row result = textRow(shown.text, detail, forced ? RQColor::tavoAccentBlue100() : RQColor::tavoBlack40());
    // The payment rows remind that the device must be able to pay, whatever is forced.
    std::string message = shown.message;
    if (shown.tag == kApplePayAlertTag || shown.tag == kRideNowAlertTag)
        message += needsDevice;
    auto choices = shown.choices;
    // The clearing button goes to the end, where the handler's list has its none. For the map
    // engine that makes it button 3, after "Force Google" and "Force Apple".
    if (forced)
        choices.push_back(shown.clear);
    // The action takes copies of the tag, message and choices, because the table they come from
    // ends with this call.
    result.select = [tag = shown.tag, message, choices](RQDeveloperViewController& self) {
        self.showChoiceAlert(tag, std::nullopt, message, choices);
    };
    return result;
}

// One row for each library, in the list's own order. These rows have no action, so a tap on them
// does nothing.
RQDeveloperViewController::Row RQDeveloperViewController::versionRow(int row) const
{
    const auto& libraries = RQDeveloperVersions::libraries();
    if (row < 0 || static_cast<std::size_t>(row) >= libraries.size())
        return {};
    const auto& library = libraries[static_cast<std::size_t>(row)];
    Row shown = textRow(library.name, library.version, RQColor::tavoBlack40());
    // Passed on to the detail label in configureCell, which sets it for each row, so a reused cell
    // does not keep the shrinking from another library.
    shown.shrinkDetailToFit = library.shrinkToFit;
    return shown;
}


// Does nothing when the screen is not inside a navigation controller; the new screen is then
// dropped.
void RQDeveloperViewController::push(std::shared_ptr<platform::ViewController> screen)
{
    if (auto navigation = navigationController())
        navigation->pushViewController(std::move(screen), platform::Animated::Yes);
}

// Adds the product if it is absent and removes it if it is present. With "1" and "5" stored,
// toggling "5" leaves "1", and toggling "7" gives "1", "5", "7". An unset list starts as an empty
// one. Removing the last product stores an empty list, not none.
void RQDeveloperViewController::toggleFakeSurge(const std::string& vehicleViewID)
{
    const auto developer = RQSharedDeveloperRider();
    auto identifiers = developer->fakeSurgeVehicleViewIDs().value_or(std::vector<std::string> {});
    // Finds the first match, and one entry is erased. This relies on an identifier being in the
    // list once, which holds for those added here, as they are added only when absent.
    const auto found = std::find(identifiers.begin(), identifiers.end(), vehicleViewID);
    if (found != identifiers.end())
        identifiers.erase(found);
    else
        identifiers.push_back(vehicleViewID);
    developer->setFakeSurgeVehicleViewIDs(std::move(identifiers));
    reload();
}

// Forcing takes two more steps than storing, which is why the alert's answer comes here and not
// straight to the setter: the style is also put into the running app config, and the change is
// announced.
void RQDeveloperViewController::forceVehicleSliderStyle(std::optional<std::int64_t> style)
{
    RQSharedDeveloperRider()->setForceVehicleSliderStyle(style);
    if (!style)
        return; // Cleared: the next ping's style applies.
    // Forced: the product picker regroups now, as if the city had changed.
    RQAppConfigRider::sharedInstance()->setVehicleSliderStyle(static_cast<std::int32_t>(*style));
    // Posted after both stores have the new style, so an observer that reads it in response finds
    // the new one. The payload names the product order as the property that changed.
    platform::NotificationCenter::defaultCenter().post(kCityPropChangedNotification, RQSharedCityRider(),
        platform::Json { { kCityPropChangedKey, platform::Json::array({ "vehicleViewOrder" }) } });
}

// Stores null under each key of the list at the top, then synchronizes once for the whole batch. A
// new kind of seen or opened message needs its key added to that list to be cleared here.
void RQDeveloperViewController::clearSeenAndOpenedMessages()
{
    auto& settings = RQUserDefaultsRiderSeam::shared();
    for (const char* key : kDeveloperSeenMessagesKeys)
        settings.setObjectForKey(platform::Json(nullptr), key);
    settings.synchronize();
    RQAlertController::alertControllerWithTitle("Success", "Seen and opened messages cleared", 0)->show();
}

void RQDeveloperViewController::showChoiceAlert(
    int tag, std::optional<std::string> title, std::optional<std::string> message, std::vector<std::string> choices)
{
    // "Cancel" is passed apart from the choices, and the handler counts the choices from 1. This
    // screen is the delegate, so the answer comes back to alertViewClickedButtonAtIndex.
    auto alert = platform::AlertView::create(std::move(title), std::move(message),
        std::shared_ptr<platform::AlertViewDelegate>(sharedAs<RQDeveloperViewController>()), "Cancel", std::move(choices));
    // The tag is the one thing that tells the handler which setting the answer is for, so it is
    // set before the alert is shown.
    alert->setTag(tag);
    m_shownAlert = alert;
    alert->show();
}

// Works as showChoiceAlert does, but the answer is the text in the alert's field, which the
// handler reads when a button other than "Cancel" is tapped.
void RQDeveloperViewController::showTextAlert(int tag, std::optional<std::string> title, const std::string& placeholder,
    const std::string& text, platform::KeyboardType keyboard)
{
    auto alert = RQDeveloperScreenLook::makeTextAlert(std::move(title),
        std::shared_ptr<platform::AlertViewDelegate>(sharedAs<RQDeveloperViewController>()), placeholder, text, keyboard, tag);
    m_shownAlert = alert;
    alert->show();
}

void RQDeveloperViewController::showNotice(const std::string& title, const std::string& message)
{
    // With no delegate, the tap on "OK" does not reach the handler, so a notice changes no
    // setting.
    auto alert = platform::AlertView::create(title, message, {}, std::nullopt, { "OK" });
    alert->setTag(kNoticeAlertTag);
    m_shownAlert = alert;
    alert->show();
}

// Stores the answer of an alert opened by this screen. The tag picks the setting and the button's
// position picks the value. Most cases end in the reload at the bottom; a cancelled alert or an
// unknown tag leaves the list as it was.
void RQDeveloperViewController::alertViewClickedButtonAtIndex(platform::AlertView& alert, int buttonIndex)
{
    if (buttonIndex <= 0 || buttonIndex == alert.cancelButtonIndex())
        return;
    const auto developer = RQSharedDeveloperRider();
    const int choice = buttonIndex; // 1 is the first choice.
    // A function rather than a value, because only the URL and multiplier alerts are asked for
    // their field.
    auto fieldText = [&] { return alert.textFieldAtIndex(0)->text(); };
    // The value of the chosen button among `values` (in the buttons' order after "Cancel"); none
    // past them.
    auto pickFrom = [choice]<class T>(std::initializer_list<std::optional<T>> values) -> std::optional<std::optional<T>> {
        // There are two levels of none. With the values "WGS84", "GCJ02" and none, button 2 gives
        // "GCJ02", and button 3 gives a result that holds none, which clears the setting. Button 4
        // gives no result at all, and nothing is stored.
        if (choice < 1 || static_cast<std::size_t>(choice) > values.size())
            return std::nullopt;
        return *(values.begin() + (choice - 1));
    };
    // These two name the value type, which the compiler cannot work out from a braced list that
    // mixes plain values with std::nullopt.
    auto pick = [&](std::initializer_list<std::optional<std::int64_t>> values) { return pickFrom(values); };
    auto pickText = [&](std::initializer_list<std::optional<std::string>> values) { return pickFrom(values); };
    // "Force Enabled", "Force Disabled" and the reset.
    auto pickFlag = [&] { return pickFrom(std::initializer_list<std::optional<bool>> { true, false, std::nullopt }); };

    switch (alert.tag()) {
    case kTestJSONURLAlertTag: {
        auto text = fieldText();
        // An empty field stores none, so the row goes back to showing "none" rather than a blank
        // address.
        developer->setMessagingTestJSONURL(text.empty() ? std::nullopt : std::optional<std::string>(std::move(text)));
        break;
    }
    case kMultiplierAlertTag: {
        const auto text = fieldText();
        // Stays none for an empty field or a text that is no number. Storing it then clears the
        // multiplier, and the row shows the default again.
        std::optional<double> multiplier;
        if (!text.empty()) {
            // The number is typed in the user's own format, where "1,5" may mean one and a half.
            // The formatter reads it first, because std::from_chars does not follow the locale and
            // takes only a period as the decimal sign.
            const platform::NumberFormatter formatter(platform::NumberFormatter::Style::Decimal, platform::Locale::current().identifier());
            if (auto decimal = formatter.parseDecimal(text)) {
                double value = 0;
                const auto* end = decimal->data() + decimal->size();
                // The number counts only if the whole text was consumed. A text with something
                // left over after the digits leaves the multiplier at none.
                if (std::from_chars(decimal->data(), end, value).ptr == end)
                    multiplier = value;
            }
        }
        developer->setFakeSurgeMultiplier(multiplier);
        break;
    }
    case kScreenTypeAlertTag:
        // Each choice writes both settings, so no earlier choice shows through. Going from "Web"
        // to "Sobriety" must also clear the web flag, because the row looks at that flag first.
        if (choice == 1) {
            developer->setFakeSurgeScreenType(std::nullopt);
            developer->setFakeSurgeWebViewEnabled(std::nullopt);
        } else if (choice == 2) {
            developer->setFakeSurgeScreenType(std::string("sobriety"));
            developer->setFakeSurgeWebViewEnabled(std::nullopt);
        } else if (choice == 3) {
            developer->setFakeSurgeScreenType(std::nullopt);
            developer->setFakeSurgeWebViewEnabled(true);
        }
        break;
    case kCoordinateSystemAlertTag:
        // The outer test asks whether the button has a value; the value itself may be none, and
        // passing that on clears the forced choice.
        if (auto value = pickText({ "WGS84", "GCJ02", std::nullopt }))
            developer->setForceAppConfigCoordinateSystem(*value);
        break;
    case kGeocodingServiceAlertTag:
        // These texts are stored exactly as written, and the spelling differs between settings:
        // lower case for the geocoders, a capital for the map engines. The row shows the stored
        // text, not the button's.
        if (auto value = pickText({ "geocod", "google", "apple", std::nullopt }))
            developer->setForceAppConfigGeocodeService(*value);
        break;
    case kMapEngineAlertTag:
        if (auto value = pickText({ "Google", "Apple", std::nullopt }))
            developer->setForceAppConfigMapEngine(*value);
        break;
    case kLocationSearchPresentationAlertTag:
        // Follows the buttons: before is 1, after is 2, no prefill is 0, then clearing.
        if (auto value = pick({ 1, 2, 0, std::nullopt }))
            developer->setForceLocationSearchPresentationStyle(*value);
        break;
    case kApplePayAlertTag:
        // Button 1 stores true, button 2 stores false, and button 3 clears the flag, so the
        // default applies again.
        if (auto value = pickFlag())
            developer->setForceApplePayEnabled(*value);
        break;
    case kFavoritePlacesModeAlertTag:
        if (auto value = pick({ 0, 1, std::nullopt }))
            developer->setForceFavoritePlacesMode(*value);
        break;
    case kRideNowAlertTag:
        if (auto value = pickFlag())
            developer->setForceRideNowEnabled(*value);
        break;
    case kRideNowVerificationAlertTag:
        if (auto value = pickFlag())
            developer->setForceRideNowVerifyScreenEnabled(*value);
        break;
    case kVehicleSliderStyleAlertTag:
        // Goes through the screen's own method and not the plain setter, because a forced style
        // also has to reach the running app config.
        if (auto value = pick({ 0, 1, 2, 3, std::nullopt }))
            forceVehicleSliderStyle(*value);
        break;
    case kAddressEntryModeAlertTag:
        // "New" stores 1, "Old" stores 0 and "Default" clears the mode. The value is stored before
        // the exit, and this case returns by itself because it has already reloaded.
        if (auto value = pick({ 1, 0, std::nullopt })) {
            developer->setAddressEntryMode(*value);
            reload();
            // Read once per run: the next start applies it.
            RQDeveloperScreenLook::exitApplication();
            return;
        }
        break;
    default:
        return;
    }
    // Reached by the cases that break, so the rows show what was just stored.
    reload();
}

} // namespace rider
