/*
 * Each test builds an address row, drives it through its setters, and reads back the label,
 * caption, spoken text, font or frames. The cell derives its text from several inputs at once
 * (type, mode, place, loading flag, prompts), so the table tests set them all and check which one
 * wins. Animated changes are let finish by advancing the fixture's clock before anything is read.
 * The preferred language and the experiments hook live outside the cell, so the tests that need
 * them set them before creating one.
 */
#include "rider/Request/RQAddressCell.h"

#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQExperiment.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/UI/RQColor.h"
#include "support/PlatformTest.h"

#include "platform/location/Location.h"
#include "platform/foundation/Locale.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

#include <gtest/gtest.h>

#include <map>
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
    // The rows fix an order of precedence: loading beats a place, a place beats the prompts, and a
    // required destination beats the owner's override. That last order is the reverse of the one
    // RQAddressControl keeps, where the owner's placeholder wins. The final row shows that mode 2
    // leaves an empty destination blank, although mode 4 with the same inputs says "Enter
    // destination".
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
        // A fresh cell for each row keeps a place or override from one case out of the next.
        auto cell = RQAddressCell::create({ 0, 0, 355, RQAddressCell::kHeight });
        cell->setType(c.type);
        cell->setDestinationRequired(c.required);
        cell->setOverrideDefaultPrompt(c.override);
        cell->setDisplayLocationSearchPrompt(c.searchPrompt);
        // Rows with a null place never call setLocation, so their text comes from a cell that has
        // had no place at all.
        if (c.place) {
            auto location = rider::RQLocation::create(platform::Coordinate2D { 37.79, -122.39 }, std::string("manual"));
            location->setNickname(std::string(c.place));
            cell->setLocation(location);
        }
        cell->setIsLoading(c.loading);
        cell->setMode(c.mode);
        clock().advance(1s); // A new place fades in.
        EXPECT_EQ(cell->addressText(), c.text);
        EXPECT_EQ(cell->addressLabel()->text(), c.text);
        EXPECT_EQ(cell->accessibilityValue(), c.text);
        // The colour depends on the mode alone here: the three mode 4 rows expect the 60 shade,
        // while the loading row in mode 3 expects the 80 shade like the rest.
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
    // A type that is neither 0 nor 1 must clear the caption. Reusing the cell matters, because
    // "DESTINATION" is still there from the step before and would show if the caption were left
    // alone.
    cell->setType(5);
    EXPECT_EQ(cell->promptLabel()->text(), "");
}

} // namespace
} // namespace tavo::test

namespace tavo::test {
namespace {

using rider::RQAddressCell;

// Deriving from the fixture above adds no state; it gives these tests a suite name of their own.
class RQAddressCellLookTest : public RQAddressCellTest { };

// Presentation 3 joins the two rows' dots: the pickup's hairline runs down from its dot, the
// destination's down to its dot; every other presentation hides it, fading over a second.
TEST_F(RQAddressCellLookTest, OnlyPresentationThreeShowsTheDotConnector)
{
    for (int type : { 0, 1 }) {
        SCOPED_TRACE(type);
        auto cell = RQAddressCell::create({ 0, 0, 355, RQAddressCell::kHeight });
        cell->setType(type);
        cell->setMode(3, true);
        clock().advance(1s);
        // The frames compared below are valid only after layout.
        cell->layoutIfNeeded();
        EXPECT_EQ(cell->dotConnector()->alpha(), 1);
        const auto& dot = cell->dot()->frame();
        const auto& line = cell->dotConnector()->frame();
        // Ending exactly at kHeight and starting exactly at 0 lets the two halves meet when the
        // pickup row sits directly above the destination row.
        if (type == 0) {
            EXPECT_EQ(line.minY(), dot.maxY());
            EXPECT_EQ(line.maxY(), RQAddressCell::kHeight);
        } else {
            EXPECT_EQ(line.minY(), 0);
            EXPECT_EQ(line.maxY(), dot.minY());
        }
        EXPECT_EQ(cell->accessoryButton()->alpha(), type == 0 ? 0 : 1) << "a pickup row hides its accessory";
        // Without animation the connector must be gone at once, so no clock step comes before the
        // check.
        cell->setMode(2, false);
        EXPECT_EQ(cell->dotConnector()->alpha(), 0);
        // Animation is requested on purpose: if the setter ran its change again, this is the call
        // that could leave an animation on the layer.
        cell->setMode(2, true);
        EXPECT_FALSE(cell->dotConnector()->layer()->hasAnimations()) << "the same presentation again does nothing";
    }
}

TEST_F(RQAddressCellLookTest, APlaceNotYetInTheRidersLanguageShowsThePin)
{
    // The place's language is judged against the rider's preferred ones, so the list is fixed to
    // "en" instead of depending on the machine running the test.
    platform::Locale::setPreferredLanguagesForTesting(std::vector<std::string> { "en" });
    auto cell = RQAddressCell::create({ 0, 0, 355, RQAddressCell::kHeight });
    cell->setType(0);
    cell->setMode(2);
    auto place = rider::RQLocation::create(platform::Coordinate2D { 37.79, -122.39 }, std::string("google"));
    place->setNickname(std::string("Gare du Nord"));
    place->setLanguage(std::string("fr"));
    cell->setLocation(place);
    clock().advance(1s);
    EXPECT_EQ(cell->addressLabel()->text(), "Pin location");
    place->setLanguage(std::string("en"));
    // The language changed on a place the cell already holds. This call gives the cell an occasion
    // to work out its text again, and the name is expected without a clock step.
    cell->setIsLoading(false);
    EXPECT_EQ(cell->addressLabel()->text(), "Gare du Nord");
}

TEST_F(RQAddressCellLookTest, TheRidersPromptExperimentChoosesTheDestinationPrompt)
{
    auto experiment = std::make_shared<rider::RQExperiment>();
    experiment->setTreatmentGroup(1);
    // The hook returns the same experiment object on each call, so changing its group further down
    // is enough to change what the cell sees.
    rider::RQApplicationHooks::shared().activeExperiments = [&] {
        return std::optional<std::map<std::string, std::shared_ptr<rider::RQExperiment>>>({ { "destination_prompt_copy", experiment } });
    };
    auto cell = RQAddressCell::create({ 0, 0, 355, RQAddressCell::kHeight });
    cell->setType(1);
    // The numbers cross over: group 1 takes the string "destination_prompt-2" and group 2 takes
    // "destination_prompt-1".
    EXPECT_EQ(cell->defaultDestinationPrompt(), rider::RQSharedLocalizationRider()->localizationForStringKey("destination_prompt-2"));
    experiment->setTreatmentGroup(2);
    // The same cell gives a different prompt now, so the group has to be looked up on each call
    // and not kept from creation.
    EXPECT_EQ(cell->defaultDestinationPrompt(), rider::RQSharedLocalizationRider()->localizationForStringKey("destination_prompt-1"));
}

// In up to three lines a name too long for one line at 14 points takes 10 points; on one line it
// stays at 14 and is cut. The same text again starts no fade.
TEST_F(RQAddressCellLookTest, ALongNameTakesTheSmallFontOnlyInThreeLines)
{
    const std::string longName = "One Embarcadero Center, Financial District, San Francisco, California 94111";
    for (int style : { 0, 1 }) {
        SCOPED_TRACE(style);
        auto cell = RQAddressCell::create({ 0, 0, 355, RQAddressCell::kHeight });
        cell->setType(0);
        cell->setMode(2);
        // The font depends on whether the name fits the label, so the cell is laid out before the
        // name arrives.
        cell->layoutIfNeeded();
        cell->setDisplayStyle(style);
        auto place = rider::RQLocation::create(platform::Coordinate2D { 37.79, -122.39 }, std::string("manual"));
        place->setNickname(longName);
        cell->setLocation(place);
        clock().advance(1s);
        EXPECT_EQ(cell->addressLabel()->text(), longName);
        EXPECT_EQ(cell->addressFontForDisplay().size(), style == 1 ? 10 : 14);
        EXPECT_EQ(cell->addressLabel()->numberOfLines(), style == 1 ? 3 : 1);
        // The clock has already carried the first fade to its end, so any animation found now
        // would come from this call.
        cell->setIsLoading(false, true);
        EXPECT_FALSE(cell->addressLabel()->layer()->hasAnimations());
    }
}

} // namespace
} // namespace tavo::test
