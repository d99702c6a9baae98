/*
 * Turns three identifiers into display text and gives the push token's row a cell of its own that
 * can copy that text. cellForRow leaves the other rows to the base class and builds the token's
 * cell itself, with configureCell supplying the texts. A long press makes that cell first
 * responder, which opens the edit menu; choosing "Copy" comes back to the cell as an action that
 * writes its detail text to the pasteboard. The identifiers are not stored here: configureCell
 * reads them from their sources whenever it runs.
 */
#include "rider/DeveloperScreens/RQDeveloperIdentifiersViewController.h"

#include "rider/Models/RQDeviceUtilitiesRider.h"
#include "rider/Networking/RQCloudKitUtilitySeam.h"
#include "rider/Networking/RQPushNotificationsSeam.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/graphics/AttributedString.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TableViewCell.h"

namespace rider {

namespace {

constexpr const char* kIdentifiersCopyCellIdentifier = "CopyableTableViewCell";
// Serves both as the row's height and as the height of the frame set on the cell, so the two
// agree.
constexpr double kIdentifiersPushTokenRowHeight = 64;

// The push token's cell: held down, it shows the edit menu with "Copy", and copies its detail text.
class RQDeveloperIdentifiersCopyableCell final : public platform::TableViewCell {
public:
    using TableViewCell::TableViewCell;

    bool canBecomeFirstResponder() const override { return true; }
    bool becomeFirstResponder() override
    {
        // The menu is touched only once the base class has accepted first responder status; a
        // refusal is passed on and leaves the menu as it was.
        if (!TableViewCell::becomeFirstResponder())
            return false;
        // The menu is one shared object, so its items and target are set again at each opening,
        // before it is made visible.
        auto& menu = platform::MenuController::shared();
        menu.setMenuItems({ { "Copy", RQDeveloperIdentifiersViewController::kCopyAction } });
        menu.setTargetRect(bounds(), sharedAs<platform::View>());
        menu.setMenuVisible(true, true);
        return true;
    }
    bool canPerformAction(std::string_view action, const std::shared_ptr<platform::Object>&) const override
    {
        // The comparison is by characters, not by pointer, because action is a string_view. Other
        // edit commands get false.
        return action == RQDeveloperIdentifiersViewController::kCopyAction;
    }
    void performAction(std::string_view action, const std::shared_ptr<platform::Object>& sender) override
    {
        if (action != RQDeveloperIdentifiersViewController::kCopyAction) {
            TableViewCell::performAction(action, sender);
            return;
        }
        // Copies what the label shows rather than the raw bytes, so with no token the pasteboard
        // gets "Unavailable".
        platform::Pasteboard::general().setString(detailTextLabel()->text());
        resignFirstResponder();
    }
};

} // namespace

std::string RQDeveloperShortenedInstallIdentifier(const std::optional<std::string>& identifier)
{
    // Nine is the shortest length at which the two ends hide something: "abcdefghi" becomes
    // "abcd...fghi", without the "e". The test also keeps size() - 4 below from wrapping around on
    // very short strings.
    if (!identifier || identifier->size() < 9)
        return "Unavailable";
    return identifier->substr(0, 4) + "..." + identifier->substr(identifier->size() - 4);
}

std::string RQDeveloperPushTokenText(const std::optional<std::string>& tokenBytes)
{
    if (!tokenBytes || tokenBytes->empty())
        return "Unavailable";
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(tokenBytes->size() * 2);
    // The byte must be unsigned: a negative char would give a negative index into digits. Byte
    // 0xA7 gives index 10, "A", then index 7, "7"; byte 0x05 keeps its zero as "05", so the text
    // is exactly twice as long as the token.
    for (const unsigned char byte : *tokenBytes) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0xF]);
    }
    return text;
}

std::shared_ptr<RQDeveloperIdentifiersViewController> RQDeveloperIdentifiersViewController::create()
{
    return std::make_shared<RQDeveloperIdentifiersViewController>();
}

RQDeveloperIdentifiersViewController::RQDeveloperIdentifiersViewController()
    : RQDeveloperTableViewController("Identifiers", "developerIdentifiers", true, platform::TableViewStyle::Plain)
{
}

std::optional<double> RQDeveloperIdentifiersViewController::heightForRow(platform::TableView&, const platform::IndexPath& path)
{
    // The token wraps onto as many lines as it needs.
    if (path.row() == kPushTokenRow)
        return kIdentifiersPushTokenRowHeight;
    return std::nullopt;
}

std::shared_ptr<platform::TableViewCell> RQDeveloperIdentifiersViewController::cellForRow(
    platform::TableView& table, const platform::IndexPath& path)
{
    if (path.row() != kPushTokenRow)
        return RQDeveloperTableViewController::cellForRow(table, path);
    // Only the token's row offers the edit menu.
    auto cell = table.dequeueReusableCell(kIdentifiersCopyCellIdentifier);
    // The recognizer is added only when a cell is created, so a reused cell does not gather a
    // second one.
    if (!cell) {
        cell = std::make_shared<RQDeveloperIdentifiersCopyableCell>(platform::TableViewCellStyle::Value1, kIdentifiersCopyCellIdentifier);
        auto hold = platform::LongPressGestureRecognizer::create();
        // A long press also reports later states, so acting on Began alone opens the menu once per
        // hold. The call is virtual and reaches the copyable cell's override, though held is typed
        // as the base cell.
        hold->addTarget(cell.get(), [](platform::TableViewCell& held, platform::GestureRecognizer& recognizer) {
            if (recognizer.state() == platform::GestureRecognizerState::Began)
                held.becomeFirstResponder();
        });
        cell->addGestureRecognizer(hold);
    }
    cell->setFrame({ 0, 0, table.bounds().width(), kIdentifiersPushTokenRowHeight });
    // The final 1 is written out and matches kPushTokenRow; the two have to change together.
    cell->setAccessibilityIdentifier(identifierPrefix() + ".0.1");
    cell->textLabel()->setFont(RQFont::narrowNews13());
    cell->detailTextLabel()->setTextColor(RQColor::tavoBlack40());
    // This path bypasses the base class's cellForRow, so the texts have to be filled in here.
    configureCell(*cell, path);
    return cell;
}

void RQDeveloperIdentifiersViewController::configureCell(platform::TableViewCell& cell, const platform::IndexPath& path)
{
    const auto& detail = cell.detailTextLabel();
    detail->setFont(RQFont::narrowNews10());
    switch (path.row()) {
    case 0:
        cell.textLabel()->setText("tavoId");
        detail->setText(RQDeveloperShortenedInstallIdentifier(RQDeviceUtilitiesRider::tavoId()));
        break;
    case kPushTokenRow:
        cell.textLabel()->setText("Push Notification Token");
        // Zero lifts the limit on lines. Hexadecimal text has no spaces to break at, hence
        // wrapping by character.
        detail->setNumberOfLines(0);
        detail->setLineBreakMode(platform::LineBreakMode::CharWrap);
        detail->setText(RQDeveloperPushTokenText(RQPushNotificationsSeam::shared().pushToken()));
        break;
    case 2:
        cell.textLabel()->setText("cloudKitId");
        // A missing identifier leaves this detail blank, unlike the other two rows, which show
        // "Unavailable".
        detail->setText(RQCloudKitUtilitySeam::shared().cloudKitID().value_or(""));
        break;
    }
}

} // namespace rider
