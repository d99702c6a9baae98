/*
 * Shows four localization rows and turns taps into changes of the shared developer settings or the
 * downloaded string tables. The language row only opens another screen, where the choice is made.
 * The URL row works in two steps: selectRow shows an alert, and its answer arrives later in
 * alertViewClickedButtonAtIndex. The switch, the URL answer and the clearing row make their change
 * first and then ask for the application to exit.
 */
#include "rider/DeveloperScreens/RQDeveloperLocalizationViewController.h"

#include "rider/DeveloperScreens/RQDeveloperLanguagesViewController.h"
#include "rider/DeveloperScreens/RQDeveloperScreenLook.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQColor.h"

#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

namespace rider {

std::shared_ptr<RQDeveloperLocalizationViewController> RQDeveloperLocalizationViewController::create()
{
    return std::make_shared<RQDeveloperLocalizationViewController>();
}

RQDeveloperLocalizationViewController::RQDeveloperLocalizationViewController()
    : RQDeveloperTableViewController("Localization", "developerLocalization", true, platform::TableViewStyle::Plain)
{
}

void RQDeveloperLocalizationViewController::viewWillAppear(bool animated)
{
    RQDeveloperTableViewController::viewWillAppear(animated);
    // The settings can change while another screen is on top, such as the language list pushed
    // from row 0, so the rows are read again at each appearance.
    reloadData();
}

void RQDeveloperLocalizationViewController::configureCell(platform::TableViewCell& cell, const platform::IndexPath& path)
{
    const auto developer = RQSharedDeveloperRider();
    const auto& detail = cell.detailTextLabel();
    switch (path.row()) {
    case 0:
        cell.textLabel()->setText("Language");
        // Blue marks a value set by hand, here and in the URL row; the default texts are left in
        // the cell's own colour.
        if (developer->usingLanguageCode()) {
            detail->setText(RQDeveloperScreenLook::englishLanguageName(developer->languageCode().value_or("")));
            detail->setTextColor(RQColor::tavoAccentBlue100());
        } else {
            detail->setText("iOS Default");
        }
        break;
    case 1:
        cell.textLabel()->setText("Extra Long UI Strings");
        // A flag that was never set counts as off. selectRow uses the same default, so the first
        // tap stores true.
        setSwitchAccessory(cell, path, developer->extraLongUIStrings().value_or(false));
        break;
    case 2:
        cell.textLabel()->setText("Fake localized strings URL");
        if (const auto url = developer->fakeCachedLocalizedStrings()) {
            detail->setText(*url);
            detail->setTextColor(RQColor::tavoAccentBlue100());
        } else {
            detail->setText("none");
        }
        break;
    case 3:
        cell.textLabel()->setText("Clear cached localized strings");
        break;
    }
}

void RQDeveloperLocalizationViewController::selectRow(const platform::IndexPath& path)
{
    const auto developer = RQSharedDeveloperRider();
    switch (path.row()) {
    case 0:
        if (auto navigation = navigationController())
            navigation->pushViewController(RQDeveloperLanguagesViewController::create(), platform::Animated::Yes);
        return;
    case 1:
        developer->setExtraLongUIStrings(!developer->extraLongUIStrings().value_or(false));
        // Redraws the switch from the stored value before the exit is requested.
        reloadData();
        RQDeveloperScreenLook::exitApplicationSoon();
        return;
    case 2: {
        // This screen is the alert's delegate, and the field starts with the current URL, or empty
        // when none is set.
        RQDeveloperScreenLook::makeTextAlert(std::nullopt,
            std::shared_ptr<platform::AlertViewDelegate>(sharedAs<RQDeveloperLocalizationViewController>()), "URL",
            developer->fakeCachedLocalizedStrings().value_or(""), platform::KeyboardType::URL, 0)
            ->show();
        return;
    }
    case 3:
        // Clearing comes before the exit call, so it does not depend on anything running
        // afterwards.
        RQSharedLocalizationRider()->clearAllDownloadedLocalizedStrings();
        RQDeveloperScreenLook::exitApplication();
        return;
    default:
        return;
    }
}

void RQDeveloperLocalizationViewController::alertViewClickedButtonAtIndex(platform::AlertView& alert, int buttonIndex)
{
    if (buttonIndex != 1)
        return; // "Cancel" changes nothing.
    auto text = alert.textFieldAtIndex(0)->text();
    // An empty answer removes the setting instead of storing an empty URL, and the row then reads
    // "none". The emptiness test is evaluated before the text is moved from, so the order within
    // this expression is sound.
    RQSharedDeveloperRider()->setFakeCachedLocalizedStrings(text.empty() ? std::nullopt : std::optional<std::string>(std::move(text)));
    RQDeveloperScreenLook::exitApplication();
}

} // namespace rider
