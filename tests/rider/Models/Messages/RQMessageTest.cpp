/*
 * Parses messages and their modules from JSON and checks what each accessor returns for full,
 * missing, null and mistyped input. Parsing does not fail on bad input: each value falls back to
 * its own default, so the tests compare against those defaults. Switches and colours sit under
 * displayProps, at the level of the message and again in each module. Heights are not read from
 * JSON but set on the modules later, and the message adds them up.
 */
#include "rider/Models/Messages/RQMessage.h"

#include "platform/foundation/Json.h"
#include "rider/Models/Messages/RQMessageModule.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavo::test {
namespace {

using platform::Color;
using platform::Json;
using rider::RQMessage;
using rider::RQMessageModule;

class RQMessageTest : public PlatformTest {
protected:
    static std::shared_ptr<RQMessage> parsed(const char* text) { return RQMessage::initWithMessageDictionary(Json::parse(text)); }
};

// Sets each switch against its default where it can, since a value equal to the default would not
// show that the key was read.
TEST_F(RQMessageTest, ReadsTheWholeMessage)
{
    // Switches are given as true and false and also as 1 and 0; both forms have to be accepted.
    auto message = parsed(R"({"id": "m-1", "eTag": 42, "vehicleViewId": 8,
        "modules": [{"content": ["<p>1</p>", "<p>2</p>"]}, {}],
        "messageProps": {"tapDestination": "https://example.test/more"},
        "displayProps": {"showAsFareEstimateInfoForVehicleViewId": 8, "showAfterRequestingVehicleViewId": 9,
            "showAsPersistentAfterRequestingWithTimeout": 60, "showAsModalOverRequestView": true,
            "showAtBottomOfRequestView": 1, "showAsPersistantAtBottomOfRequestView": true,
            "showAtBottomOfRequestViewString": "New", "showInDrawer": false, "showHeaderOnFullScreen": 0,
            "showAsPersistentOverRequestViewWithTimeout": 30, "verticalAlignment": "top", "showNativeShadow": false,
            "expandHeaderNPixelsWhenOpenedInDrawer": 12, "headerDividerColor": {"red": 1, "green": 0.5, "blue": 0.25, "alpha": 1},
            "vehicleCalloutColor": {"blue": 1, "alpha": 0.5}, "showMessageDrawerCallout": false,
            "showTripActionsButtonCallout": true, "showVehicleViewCallout": false, "showWhileSurgeIsActive": false}})");
    EXPECT_EQ(message->identifier(), "m-1");
    // Tags and vehicle view ids stay JSON values, so they are compared as JSON numbers and not as
    // integers.
    EXPECT_EQ(message->eTag(), Json(42));
    EXPECT_EQ(message->vehicleViewID(), Json(8));
    ASSERT_EQ(message->modules().size(), 2u);
    EXPECT_EQ(message->modules()[0]->content(), (std::vector<std::string> { "<p>1</p>", "<p>2</p>" }));
    // A module without content gives no list at all, which differs from an empty list. It still
    // counts as a module.
    EXPECT_EQ(message->modules()[1]->content(), std::nullopt);
    EXPECT_EQ(message->tapDestination(), "https://example.test/more");
    EXPECT_EQ(message->showAsFareEstimateInfoForVehicleViewId(), Json(8));
    EXPECT_EQ(message->showAfterRequestingVehicleViewID(), Json(9));
    EXPECT_EQ(message->showAsPersistentAfterRequestingWithTimeout(), 60);
    EXPECT_TRUE(message->showAsModalOverRequestView());
    EXPECT_TRUE(message->showAtBottomOfRequestView());
    EXPECT_TRUE(message->showAsPersistantAtBottomOfRequestView());
    EXPECT_EQ(message->showAtBottomOfRequestViewString(), "New");
    EXPECT_FALSE(message->showInDrawer());
    // Read from the key showHeaderOnFullScreen, whose name differs from the accessor's. The 0
    // there turns it off.
    EXPECT_FALSE(message->showHeaderOnDetailsView());
    EXPECT_EQ(message->showAsPersistentOverRequestViewWithTimeout(), 30);
    EXPECT_EQ(message->verticalAlignment(), "top");
    EXPECT_FALSE(message->showNativeShadow());
    EXPECT_EQ(message->expandHeaderNPixelsWhenOpenedInDrawer(), 12);
    EXPECT_EQ(message->headerDividerColor(), Color::rgb(1, 0.5, 0.25, 1));
    // Red and green are absent from this colour and read as 0.
    EXPECT_EQ(message->vehicleCalloutColor(), Color::rgb(0, 0, 1, 0.5));
    EXPECT_FALSE(message->showMessageDrawerCallout());
    EXPECT_TRUE(message->showTripActionsButtonCallout());
    EXPECT_FALSE(message->showVehicleViewCallout());
    EXPECT_FALSE(message->showWhileSurgeIsActive());
    // No page loader has run for this message, so its pages do not count as loaded.
    EXPECT_FALSE(message->webViewsAreLoaded());
}

// All the inputs must give the same result, so a null or mistyped value can't be told from a
// missing one.
TEST_F(RQMessageTest, MissingNullOrMistypedValuesGiveTheirDefaults)
{
    const Color grey80 = Color::rgb(205 / 255.0, 205 / 255.0, 211 / 255.0);
    // The mistakes move inwards: an empty object, a root that is no object, null values,
    // containers of the wrong type, and wrong types inside proper containers.
    for (const char* text : {
             "{}",
             "[]",
             R"({"id": null, "eTag": null, "modules": null, "messageProps": null, "displayProps": null})",
             R"({"id": 7, "eTag": "42", "vehicleViewId": "8", "modules": {}, "messageProps": [], "displayProps": "top"})",
             R"({"messageProps": {"tapDestination": 1}, "displayProps": {"showAsFareEstimateInfoForVehicleViewId": "8",
                 "showAsPersistentAfterRequestingWithTimeout": "60", "showAsModalOverRequestView": "yes",
                 "showAtBottomOfRequestViewString": 3, "showInDrawer": "no", "showHeaderOnFullScreen": null,
                 "verticalAlignment": 1, "showNativeShadow": [], "headerDividerColor": "#ff0000",
                 "vehicleCalloutColor": null, "showVehicleViewCallout": {}, "showWhileSurgeIsActive": "false"}})",
         }) {
        SCOPED_TRACE(text);
        auto message = parsed(text);
        // The number 7 is not turned into the text "7", and below the text "42" is not taken as a
        // tag.
        EXPECT_EQ(message->identifier(), std::nullopt);
        EXPECT_EQ(message->eTag(), std::nullopt);
        EXPECT_EQ(message->vehicleViewID(), std::nullopt);
        EXPECT_TRUE(message->modules().empty());
        EXPECT_EQ(message->tapDestination(), std::nullopt);
        EXPECT_EQ(message->showAsFareEstimateInfoForVehicleViewId(), std::nullopt);
        EXPECT_EQ(message->showAsPersistentAfterRequestingWithTimeout(), std::nullopt);
        EXPECT_FALSE(message->showAsModalOverRequestView());
        EXPECT_EQ(message->showAtBottomOfRequestViewString(), "");
        // These switches are on by default. A text such as "no" is not read as false, so it leaves
        // them on.
        EXPECT_TRUE(message->showInDrawer());
        EXPECT_TRUE(message->showHeaderOnDetailsView());
        EXPECT_EQ(message->verticalAlignment(), "center");
        EXPECT_TRUE(message->showNativeShadow());
        EXPECT_EQ(message->headerDividerColor(), grey80);
        EXPECT_EQ(message->vehicleCalloutColor(), Color::white());
        EXPECT_TRUE(message->showMessageDrawerCallout());
        EXPECT_TRUE(message->showVehicleViewCallout());
        EXPECT_TRUE(message->showWhileSurgeIsActive());
    }
}

// A colour that is an object replaces the default as a whole, with 0 for each component that is
// missing or mistyped. So {"red": 1} has alpha 0 and is fully transparent; only a value that is no
// object gives the default colour.
TEST_F(RQMessageTest, AColourReadsMissingComponentsAsZero)
{
    auto message = parsed(R"({"displayProps": {"headerDividerColor": {"red": 1}, "vehicleCalloutColor": {"red": "1", "alpha": 1}}})");
    EXPECT_EQ(message->headerDividerColor(), Color::rgb(1, 0, 0, 0));
    EXPECT_EQ(message->vehicleCalloutColor(), Color::rgb(0, 0, 0, 1));
}

TEST_F(RQMessageTest, ModuleSwitchesAndTheirDefaults)
{
    // Content keeps its texts and skips the 3 and the null. The displayProps of 1 is no object and
    // counts as absent, so all the switches take their defaults.
    auto defaults = RQMessageModule::initWithModuleDictionary(Json::parse(R"({"content": ["<p>a</p>", 3, null], "displayProps": 1})"));
    EXPECT_EQ(defaults->content(), (std::vector<std::string> { "<p>a</p>" }));
    EXPECT_FALSE(defaults->showNativeOpenCloseButton());
    EXPECT_EQ(defaults->nativeOpenCloseButtonTopMargin(), 0);
    EXPECT_EQ(defaults->nativeOpenCloseButtonRightMargin(), 0);
    EXPECT_FALSE(defaults->showPageControlIndicator());
    EXPECT_EQ(defaults->pageControlIndicatorCurrentPageTintColor(), Color::black());
    EXPECT_EQ(defaults->nativeOpenCloseButtonColor(), Color::rgb(107 / 255.0, 107 / 255.0, 118 / 255.0));
    EXPECT_EQ(defaults->pageControlIndicatorTintColorAlpha(), 0.2);
    EXPECT_FALSE(defaults->disableSwipeGesture());
    // There is no key for the height; it stays 0 until setHeight is called.
    EXPECT_EQ(defaults->height(), 0u);

    // Each value differs from its default. The two colours name few components, so the others
    // become 0.
    auto set = RQMessageModule::initWithModuleDictionary(Json::parse(R"({"displayProps": {"showNativeOpenCloseButton": true,
        "nativeOpenCloseButtonTopMargin": 8, "nativeOpenCloseButtonRightMargin": 6, "showPageControlIndicator": 1,
        "pageControlIndicatorCurrentPageTintColor": {"green": 1, "alpha": 1}, "nativeOpenCloseButtonColor": {"alpha": 1},
        "pageControlIndicatorTintColorAlpha": 0.5, "disableSwipeGesture": true}})"));
    EXPECT_TRUE(set->showNativeOpenCloseButton());
    EXPECT_EQ(set->nativeOpenCloseButtonTopMargin(), 8);
    EXPECT_EQ(set->nativeOpenCloseButtonRightMargin(), 6);
    EXPECT_TRUE(set->showPageControlIndicator());
    EXPECT_EQ(set->pageControlIndicatorCurrentPageTintColor(), Color::rgb(0, 1, 0, 1));
    EXPECT_EQ(set->nativeOpenCloseButtonColor(), Color::rgb(0, 0, 0, 1));
    EXPECT_EQ(set->pageControlIndicatorTintColorAlpha(), 0.5);
    EXPECT_TRUE(set->disableSwipeGesture());
}

TEST_F(RQMessageTest, HeightsOfTheModules)
{
    auto message = parsed(R"({"modules": [{}, {}]})");
    // Parsing leaves both heights at 0, so they are set by hand before the message adds them: 40 +
    // 25 = 65.
    message->modules()[0]->setHeight(40);
    message->modules()[1]->setHeight(25);
    EXPECT_EQ(message->heightForModuleAtIndex(0), 40u);
    EXPECT_EQ(message->heightForModuleAtIndex(1), 25u);
    // An index past the last module gives 0 and does not fail.
    EXPECT_EQ(message->heightForModuleAtIndex(2), 0u);
    EXPECT_EQ(message->heightForAllModules(), 65u);
    // A message without modules has an empty sum.
    EXPECT_EQ(parsed("{}")->heightForAllModules(), 0u);
    EXPECT_EQ(RQMessage::width(), 280u);
    EXPECT_EQ(RQMessage::verticalPadding(), 10u);
}

TEST_F(RQMessageTest, ACopySharesTheModules)
{
    auto message = parsed(R"({"id": "m-1", "modules": [{}]})");
    // copy() returns a more general type, so the cast also checks that the copy is a real
    // RQMessage.
    auto copy = std::dynamic_pointer_cast<RQMessage>(message->copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->identifier(), "m-1");
    // Compares pointers: the copy holds the same module objects, so a height set through one
    // message shows in the other.
    EXPECT_EQ(copy->modules()[0], message->modules()[0]);
}

} // namespace
} // namespace tavo::test
