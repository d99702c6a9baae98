/*
 * Edits one product's part of a JSON object that the developer settings keep, keyed by product id.
 * Nothing of that object is cached here: the rows, the taps and the alert answers read it again
 * through fakeProperties(), which returns a copy. A change edits the copy and hands it to save(),
 * which puts it back into the whole object, stores that and reloads the table. The first section
 * holds flag switches; the second holds the message switch and, while that is on, two text rows
 * edited through an alert whose tag tells which one was answered.
 */
#include "rider/DeveloperScreens/RQDeveloperVehicleViewPropertiesViewController.h"

#include "rider/DeveloperScreens/RQDeveloperScreenLook.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/RQVehicleView.h"

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

#include <cstdio>

namespace rider {

namespace {

struct RQDeveloperFakeFlagRow {
    const char* text;
    const char* key;
};

// The index in this table is the row number in section 0. A new entry also needs the 4 in
// numberOfRowsInSection and in selectRow raised, or its row will not appear or not react.
const RQDeveloperFakeFlagRow kDeveloperFakeFlagRows[] = {
    { "Force Time AND Distance", kFakeVehicleViewPropertiesForceTimeAndDistance },
    { "Force Time OR Distance", kFakeVehicleViewPropertiesForceTimeOrDistance },
    { "Disallow Credits", kFakeVehicleViewPropertiesDisallowCredits },
    { "Require PayPal", kFakeVehicleViewPropertiesRequirePayPal },
};

bool developerFlagIsSet(const platform::Json& properties, const char* key)
{
    const auto found = properties.find(key);
    // Accepts true and numbers other than 0, so 1 counts as set, while 0, false, a missing key and
    // the string "true" do not.
    return found != properties.end() && ((found->is_boolean() && found->get<bool>()) || (found->is_number() && found->get<double>() != 0));
}

std::string developerTextOf(const platform::Json& properties, const char* key)
{
    const auto found = properties.find(key);
    // A value of another type reads as empty text instead of making get() throw.
    return found != properties.end() && found->is_string() ? found->get<std::string>() : std::string();
}

} // namespace

// The alert's field holds a single line, so a real line break is spelled out: the three characters
// A, line break, B become the four characters A, backslash, n, B.
std::string RQDeveloperRatesMessageForEditing(const std::string& message)
{
    std::string typed;
    for (const char c : message) {
        if (c == '\n')
            typed += "\\n";
        else
            typed.push_back(c);
    }
    return typed;
}

std::string RQDeveloperRatesMessageFromEditing(const std::string& typed)
{
    std::string message;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        // The length test comes before the look at the next character, so a backslash at the very
        // end is kept as it is. So is one followed by a letter other than n.
        if (typed[i] == '\\' && i + 1 < typed.size() && typed[i + 1] == 'n') {
            message.push_back('\n');
            // Skips the n, which has already been used up with its backslash.
            ++i;
        } else {
            message.push_back(typed[i]);
        }
    }
    return message;
}

std::shared_ptr<RQDeveloperVehicleViewPropertiesViewController> RQDeveloperVehicleViewPropertiesViewController::create(
    std::shared_ptr<RQVehicleView> vehicleView)
{
    return std::make_shared<RQDeveloperVehicleViewPropertiesViewController>(std::move(vehicleView));
}

// The base gets no fixed title because screenTitle() takes it from the product.
RQDeveloperVehicleViewPropertiesViewController::RQDeveloperVehicleViewPropertiesViewController(std::shared_ptr<RQVehicleView> vehicleView)
    : RQDeveloperTableViewController({}, "developerVehicleView", false, platform::TableViewStyle::Grouped)
    , m_vehicleView(std::move(vehicleView))
{
}

std::string RQDeveloperVehicleViewPropertiesViewController::screenTitle() const
{
    return m_vehicleView ? m_vehicleView->shortDescription().value_or("") : std::string();
}

// Gives the key under which the product's properties are stored, so a change of format here would
// no longer find entries saved before. The string "12" and the integer 12 both give 12.
std::string RQDeveloperVehicleViewPropertiesViewController::vehicleViewIDText(const RQVehicleView& vehicleView)
{
    const auto& identifier = vehicleView.identifier();
    if (!identifier)
        return {};
    // Strings are taken out directly because dump() would put quotes around them.
    if (identifier->is_string())
        return identifier->get<std::string>();
    if (identifier->is_number_integer())
        return std::to_string(identifier->get<std::int64_t>());
    return identifier->dump();
}

std::string RQDeveloperVehicleViewPropertiesViewController::vehicleViewID() const
{
    return m_vehicleView ? vehicleViewIDText(*m_vehicleView) : std::string();
}

platform::Json RQDeveloperVehicleViewPropertiesViewController::fakeProperties() const
{
    const auto all = RQSharedDeveloperRider()->fakeVehicleViewProperties();
    if (all && all->is_object()) {
        const auto found = all->find(vehicleViewID());
        // An entry that is not an object is treated like a missing one, so callers can use find,
        // erase and [] on the result without checking its type.
        if (found != all->end() && found->is_object())
            return *found;
    }
    return platform::Json::object();
}

bool RQDeveloperVehicleViewPropertiesViewController::messageEnabled() const
{
    return developerFlagIsSet(fakeProperties(), kFakeVehicleViewPropertiesMessageEnabled);
}

int RQDeveloperVehicleViewPropertiesViewController::numberOfRowsInSection(platform::TableView&, int section)
{
    if (section == 0)
        return 4;
    // The message and URL rows exist only while the stored switch is on, so the count changes
    // between 1 and 3 and needs the reload that save() does.
    return messageEnabled() ? 3 : 1;
}

void RQDeveloperVehicleViewPropertiesViewController::configureCell(platform::TableViewCell& cell, const platform::IndexPath& path)
{
    const auto properties = fakeProperties();
    if (path.section == 0) {
        // No range check is needed while numberOfRowsInSection gives this section as many rows as
        // the table has entries.
        const auto& row = kDeveloperFakeFlagRows[path.row()];
        cell.textLabel()->setText(row.text);
        setSwitchAccessory(cell, path, developerFlagIsSet(properties, row.key));
        return;
    }
    switch (path.row()) {
    case 0:
        cell.textLabel()->setText("Fake Rates Message");
        setSwitchAccessory(cell, path, developerFlagIsSet(properties, kFakeVehicleViewPropertiesMessageEnabled));
        break;
    case 1:
        cell.textLabel()->setText("Message");
        cell.detailTextLabel()->setText(developerTextOf(properties, kFakeVehicleViewPropertiesMessage));
        break;
    case 2:
        cell.textLabel()->setText("URL");
        cell.detailTextLabel()->setText(developerTextOf(properties, kFakeVehicleViewPropertiesURL));
        break;
    }
}

void RQDeveloperVehicleViewPropertiesViewController::selectRow(const platform::IndexPath& path)
{
    auto properties = fakeProperties();
    if (path.section == 0) {
        if (path.row() < 0 || path.row() >= 4)
            return;
        const char* key = kDeveloperFakeFlagRows[path.row()].key;
        // Off is stored as a missing key, not as false. If the flag was the only property, the
        // object is now empty and save() drops the product's entry altogether. The flags are
        // independent: setting one does not clear another.
        if (developerFlagIsSet(properties, key))
            properties.erase(key);
        else
            properties[key] = true;
        save(std::move(properties));
        return;
    }
    switch (path.row()) {
    case 0:
        if (developerFlagIsSet(properties, kFakeVehicleViewPropertiesMessageEnabled)) {
            // Off takes the message and its link with it.
            properties.erase(kFakeVehicleViewPropertiesMessageEnabled);
            // Without this, switching the message on again would bring back the old text and link.
            properties.erase(kFakeVehicleViewPropertiesMessage);
            properties.erase(kFakeVehicleViewPropertiesURL);
        } else {
            properties[kFakeVehicleViewPropertiesMessageEnabled] = true;
        }
        save(std::move(properties));
        return;
    case 1:
        showTextAlert(kMessageAlertTag, "Enter Fake Rates Message\n(\\n for a new line)", "Rates Message",
            RQDeveloperRatesMessageForEditing(developerTextOf(properties, kFakeVehicleViewPropertiesMessage)),
            platform::KeyboardType::Default);
        return;
    case 2: {
        auto url = developerTextOf(properties, kFakeVehicleViewPropertiesURL);
        // The prefill only spares typing; alertViewClickedButtonAtIndex treats it, left unchanged,
        // as no URL.
        showTextAlert(kURLAlertTag, "Enter Fake Rates URL", "Rates URL", url.empty() ? std::string(kURLPrefill) : url,
            platform::KeyboardType::URL);
        return;
    }
    default:
        return;
    }
}

void RQDeveloperVehicleViewPropertiesViewController::showTextAlert(
    int tag, std::string title, std::string placeholder, std::string text, platform::KeyboardType keyboard)
{
    // The alert is given the screen as a weak delegate, so this argument does not keep the screen
    // alive.
    RQDeveloperScreenLook::makeTextAlert(std::move(title),
        std::shared_ptr<platform::AlertViewDelegate>(sharedAs<RQDeveloperVehicleViewPropertiesViewController>()), placeholder, text,
        keyboard, tag)
        ->show();
}

void RQDeveloperVehicleViewPropertiesViewController::alertViewClickedButtonAtIndex(platform::AlertView& alert, int buttonIndex)
{
    // Only OK goes on; button 0, negative indices and the cancel button leave the settings as they
    // are.
    if (buttonIndex <= 0 || buttonIndex == alert.cancelButtonIndex())
        return;
    const auto text = alert.textFieldAtIndex(0)->text();
    // Read again now rather than remembered from when the alert was opened, so changes saved in
    // between are kept.
    auto properties = fakeProperties();
    if (alert.tag() == kMessageAlertTag) {
        if (text.empty())
            properties.erase(kFakeVehicleViewPropertiesMessage);
        else
            properties[kFakeVehicleViewPropertiesMessage] = RQDeveloperRatesMessageFromEditing(text);
    } else if (alert.tag() == kURLAlertTag) {
        if (text.empty() || text == kURLPrefill)
            properties.erase(kFakeVehicleViewPropertiesURL);
        else
            properties[kFakeVehicleViewPropertiesURL] = text;
    } else {
        return;
    }
    save(std::move(properties));
}

void RQDeveloperVehicleViewPropertiesViewController::save(platform::Json properties)
{
    const auto developer = RQSharedDeveloperRider();
    auto all = developer->fakeVehicleViewProperties().value_or(platform::Json::object());
    // A stored value of another type is replaced by an empty object, since entries cannot be set
    // by key in it.
    if (!all.is_object())
        all = platform::Json::object();
    // Only this product's key is touched, so other products' entries are written back unchanged.
    if (properties.empty())
        all.erase(vehicleViewID());
    else
        all[vehicleViewID()] = std::move(properties);
    developer->setFakeVehicleViewProperties(std::move(all));
    // The reload must follow the store, because the row count and the cells are read from the
    // stored settings.
    reloadData();
}

} // namespace rider
