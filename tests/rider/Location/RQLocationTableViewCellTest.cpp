/*
 * Checks how a location cell picks its style, reuse identifier and texts from a place's nickname
 * and address. Style and identifier are asked for first and the cell is made from them, so the
 * three have to agree: a place with a nickname gets the two-line cell, any other the one-line
 * cell. The same cell can also show a plain line of text instead of a place.
 */
#include "rider/Location/RQLocationTableViewCell.h"

#include "rider/Models/RQAddress.h"
#include "rider/Models/RQLocation.h"
#include "rider/UI/RQColor.h"
#include "support/PlatformTest.h"

#include "platform/location/Location.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using platform::TableViewCellStyle;
using rider::RQLocation;
using rider::RQLocationTableViewCell;

// Without a formatted address the location gets no address object at all, so the cell also has to
// cope with a null one.
std::shared_ptr<RQLocation> place(std::optional<std::string> nickname, std::optional<std::string> formatted)
{
    std::shared_ptr<rider::RQAddress> address;
    if (formatted) {
        address = std::make_shared<rider::RQAddress>();
        address->setFormattedCode(formatted);
    }
    auto location = RQLocation::create(platform::Coordinate2D { 37.77, -122.42 }, std::nullopt, address);
    location->setNickname(std::move(nickname));
    return location;
}

class RQLocationTableViewCellTest : public PlatformTest {};

TEST_F(RQLocationTableViewCellTest, ShowsNicknameAndAddressByWhatThePlaceHas)
{
    struct Case {
        const char* name;
        std::optional<std::string> nickname;
        std::optional<std::string> address;
        TableViewCellStyle style;
        const char* identifier;
        const char* main;
        const char* detail;
    };
    // A nickname takes the main line and moves the address, in capitals, to the detail line. With
    // no nickname the address becomes the main line and keeps its case, as "500 Castro St" shows.
    const Case cases[] = {
        { "nickname and address", "Work", "1455 Market St", TableViewCellStyle::Subtitle, "subtitile_location_cell",
            "Work", "1455 MARKET ST" },
        { "nickname only", "Gym", {}, TableViewCellStyle::Subtitle, "subtitile_location_cell", "Gym", "" },
        { "empty nickname counts as none", "", "1 Ferry Building", TableViewCellStyle::Default,
            "default_location_cell", "1 Ferry Building", "" },
        { "address only", {}, "500 Castro St", TableViewCellStyle::Default, "default_location_cell", "500 Castro St",
            "" },
        { "neither keeps the texts", {}, {}, TableViewCellStyle::Default, "default_location_cell", "before", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto location = place(c.nickname, c.address);
        EXPECT_EQ(RQLocationTableViewCell::cellStyleForSearchLocation(*location), c.style);
        EXPECT_EQ(RQLocationTableViewCell::reuseIdentifierForSearchLocation(*location), c.identifier);
        auto cell = RQLocationTableViewCell::create(c.style, c.identifier);
        // A marker text: a place with neither nickname nor address must leave it standing, while
        // the other cases must replace it.
        cell->textLabel()->setText("before");
        cell->updateWithSearchLocation(*location);
        EXPECT_EQ(cell->textLabel()->text(), c.main);
        EXPECT_EQ(cell->textLabel()->textColor(), rider::RQColor::tavoBlack80());
        // A cell of the default style may have no detail label, so the detail text is compared
        // only where there is one.
        if (cell->detailTextLabel()) {
            EXPECT_EQ(cell->detailTextLabel()->text(), c.detail);
        }
    }
}

TEST_F(RQLocationTableViewCellTest, APlainLineClearsTheDetailAndSelectsInAccentBlue)
{
    auto cell = RQLocationTableViewCell::create(TableViewCellStyle::Subtitle, "subtitile_location_cell");
    // Fills both lines first, so that the empty detail below proves the plain line cleared it, as
    // a reused cell needs.
    cell->updateWithSearchLocation(*place("Work", "1455 Market St"));
    cell->updateWithString("Search for \"ferry\"");
    EXPECT_EQ(cell->textLabel()->text(), "Search for \"ferry\"");
    EXPECT_EQ(cell->textLabel()->textColor(), rider::RQColor::tavoBlack40());
    EXPECT_EQ(cell->detailTextLabel()->text(), "");
    EXPECT_EQ(cell->selectedBackgroundView()->backgroundColor(), rider::RQColor::tavoAccentBlue100());
    EXPECT_EQ(cell->contentView()->backgroundColor(), rider::RQColor::tavoGrey20());
}

} // namespace
} // namespace tavo::test
