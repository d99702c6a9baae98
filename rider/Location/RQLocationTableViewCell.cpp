/*
 * Shows one place or one plain text in a table row. For a place, the static functions give the
 * style and reuse identifier, and updateWithSearchLocation() fills the cell; all three rely on the
 * same nickname test, so layout and texts agree. Both update methods set fonts and colours again
 * on each call, since a reused cell still has those of its former row.
 */
#include "rider/Location/RQLocationTableViewCell.h"

#include "rider/Models/RQAddress.h"
#include "rider/Models/RQLocation.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/foundation/Locale.h"
#include "platform/ui/Label.h"

namespace rider {

namespace {

// An empty nickname counts as none, so the row shows the address instead of a blank title.
bool hasNickname(const RQLocation& location)
{
    return location.nickname() && !location.nickname()->empty();
}

} // namespace

std::shared_ptr<RQLocationTableViewCell> RQLocationTableViewCell::create(
    platform::TableViewCellStyle style, std::string reuseIdentifier)
{
    return std::make_shared<RQLocationTableViewCell>(style, std::move(reuseIdentifier));
}

RQLocationTableViewCell::RQLocationTableViewCell(platform::TableViewCellStyle style, std::string reuseIdentifier)
    : platform::TableViewCell(style, std::move(reuseIdentifier))
{
    contentView()->setBackgroundColor(RQColor::tavoGrey20());
    auto selected = platform::View::create(frame());
    selected->setBackgroundColor(RQColor::tavoAccentBlue100());
    setSelectedBackgroundView(selected);
}

platform::TableViewCellStyle RQLocationTableViewCell::cellStyleForSearchLocation(const RQLocation& location)
{
    return hasNickname(location) ? platform::TableViewCellStyle::Subtitle : platform::TableViewCellStyle::Default;
}

std::string RQLocationTableViewCell::reuseIdentifierForSearchLocation(const RQLocation& location)
{
    // Separate identifiers keep cells of the two styles apart, since a cell gets its style at
    // creation and a reused one can't switch.
    return hasNickname(location) ? "subtitile_location_cell" : "default_location_cell";
}

void RQLocationTableViewCell::updateWithString(const std::string& text)
{
    textLabel()->setText(text);
    textLabel()->setTextColor(RQColor::tavoBlack40());
    textLabel()->setFont(RQFont::boldSystemFont15());
    textLabel()->setBackgroundColor(platform::Color::clear());
    // The detail label may be missing, depending on the style. Where it exists it is emptied, or a
    // reused cell would keep its old subtitle.
    if (const auto& detail = detailTextLabel()) {
        detail->setText({});
        detail->setBackgroundColor(platform::Color::clear());
    }
}

void RQLocationTableViewCell::updateWithSearchLocation(const RQLocation& location)
{
    const bool nickname = hasNickname(location);
    const auto& address = location.address();
    const auto& detail = detailTextLabel();
    // Call this only after checking the address, which it dereferences. An address without
    // formatted text gives an empty string.
    auto formatted = [&] { return address->formatted().value_or(""); };
    if (nickname) {
        textLabel()->setText(*location.nickname());
        // A place nicknamed "Work" with the formatted address "Old Pier" shows "Work" above "OLD
        // PIER", uppercased by the current locale's rules.
        if (detail)
            detail->setText(address ? platform::Locale::current().uppercaseString(formatted()) : std::string {});
    } else if (address) {
        textLabel()->setText(formatted());
        if (detail)
            detail->setText({});
    }
    textLabel()->setTextColor(RQColor::tavoBlack80());
    textLabel()->setFont(RQFont::news14());
    textLabel()->setBackgroundColor(platform::Color::clear());
    if (detail) {
        detail->setTextColor(RQColor::tavoBlack80());
        detail->setFont(RQFont::book10());
        detail->setBackgroundColor(platform::Color::clear());
    }
}

} // namespace rider
