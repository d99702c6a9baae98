#include "rider/Request/RQAddressCell.h"

#include "rider/Models/RQLocation.h"
#include "rider/UI/RQColor.h"
#include "support/PlatformTest.h"

#include "platform/location/Location.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavo::test {
namespace {

using rider::RQAddressCell;

class RQAddressCellTest : public PlatformTest { };

TEST_F(RQAddressCellTest, ShowsItsPlaceOrThePromptOfItsTypeAndPresentation)
{
    struct Case {
        const char* name;
        int type;
        int mode;
        const char* place;
        bool loading;
        bool searchPrompt;
        bool required;
        std::optional<std::string> override;
        const char* text;
    };
    const Case cases[] = {
        { "pickup with a place", 0, 1, "Ferry Building", false, true, false, {}, "Ferry Building" },
        { "empty pickup", 0, 1, nullptr, false, true, false, {}, "Search for a location" },
        { "empty pickup following the pin", 0, 2, nullptr, false, false, false, {}, "Go to pin" },
        { "loading wins over the place", 1, 3, "SFO", true, true, false, {}, "Loading…" },
        { "empty destination asking for one", 1, 4, nullptr, false, true, false, {}, "Enter destination" },
        { "the owner's prompt", 1, 4, nullptr, false, true, false, "Where are you headed?", "Where are you headed?" },
        { "a required destination, whatever the override", 1, 4, nullptr, false, true, true, "Where are you headed?",
            "Destination required" },
        { "empty destination beside its dot", 1, 2, nullptr, false, true, false, {}, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = RQAddressCell::create({ 0, 0, 355, RQAddressCell::kHeight });
        cell->setType(c.type);
        cell->setDestinationRequired(c.required);
        cell->setOverrideDefaultPrompt(c.override);
        cell->setDisplayLocationSearchPrompt(c.searchPrompt);
        if (c.place) {
            auto location = rider::RQLocation::create(platform::Coordinate2D { 37.79, -122.39 }, std::string("manual"));
            location->setNickname(std::string(c.place));
            cell->setLocation(location);
        }
        cell->setIsLoading(c.loading);
        cell->setMode(c.mode);
        EXPECT_EQ(cell->addressText(), c.text);
        EXPECT_EQ(cell->addressLabel()->text(), c.text);
        EXPECT_EQ(cell->accessibilityValue(), c.text);
        EXPECT_EQ(cell->addressLabel()->textColor(), c.mode == 4 ? rider::RQColor::tavoBlack60() : rider::RQColor::tavoBlack80());
    }
}

TEST_F(RQAddressCellTest, TheTypeGivesTheCaptionAndTheSpokenName)
{
    auto cell = RQAddressCell::create();
    cell->setType(0);
    EXPECT_EQ(cell->promptLabel()->text(), "PICKUP LOCATION");
    EXPECT_EQ(cell->accessibilityLabel(), "Pickup location");
    cell->setType(1);
    EXPECT_EQ(cell->promptLabel()->text(), "DESTINATION");
    EXPECT_EQ(cell->accessibilityLabel(), "Destination");
    cell->setType(5);
    EXPECT_EQ(cell->promptLabel()->text(), "");
}

} // namespace
} // namespace tavo::test
