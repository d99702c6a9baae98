#include "rider/Request/RQAddressControl.h"

#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQExperiment.h"
#include "rider/Models/RQLocation.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQStylizedView.h"
#include "support/PlatformTest.h"
#include "support/Snapshots.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/graphics/Image.h"
#include "platform/location/Location.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using rider::RQAddressControl;
using rider::RQColor::redColor;
using rider::RQColor::tavoBlack60;
using rider::RQColor::tavoBlack80;

// Fields are created at this width, and the centring check expects the label's middle at half of
// it, 177.5.
constexpr double kWidth = 355;

// Without a language argument the place's language stays unset, and such a place is expected to
// show its name. Each call returns a new object, which the test of repeated text relies on to pass
// an equal name in a different place.
std::shared_ptr<rider::RQLocation> namedPlace(const std::string& name, std::optional<std::string> language = std::nullopt)
{
    auto location = rider::RQLocation::create(platform::Coordinate2D { 37.79, -122.39 }, std::string("google"));
    location->setNickname(name);
    if (language)
        location->setLanguage(*language);
    return location;
}

class RQAddressControlTest : public PlatformTest {
protected:
    // The base setup runs first, then the language is pinned to "en", so that a place marked "fr"
    // counts as foreign whatever the machine's own settings are.
    void SetUp() override
    {
        PlatformTest::SetUp();
        platform::Locale::setPreferredLanguagesForTesting(std::vector<std::string> { "en" });
    }

    // A field of that entry type and display type, enabled and laid out.
    std::shared_ptr<RQAddressControl> field(int entryType, int displayType)
    {
        auto control = RQAddressControl::create({ 0, 0, kWidth, RQAddressControl::kRowHeight });
        control->setEntryType(entryType);
        control->setDisplayType(displayType);
        // The first layout happens here, so frames can be read from the returned field. A test
        // that changes the display or entry type afterwards has to lay it out again before reading
        // them.
        control->layoutIfNeeded();
        return control;
    }

    // An empty group means a rider who is in the experiment but has no group. That differs from a
    // hook that returns no experiments at all, which the placeholder test installs itself.
    void riderInPromptGroup(std::optional<std::int64_t> group)
    {
        auto experiment = std::make_shared<rider::RQExperiment>();
        experiment->setTreatmentGroup(group);
        // The experiment is captured by value, so the hook shares ownership and can still return
        // it after this helper has ended.
        rider::RQApplicationHooks::shared().activeExperiments = [experiment] {
            return std::optional<rider::RQActiveExperiments>({ { "destination_prompt_copy", experiment } });
        };
    }

    // The setting enters the shared configuration through its ping update, so it affects more than
    // one field and has to be in place before the text is chosen.
    static void disableAddressLocalization(bool disabled)
    {
        const platform::Json config { { "disableAddressLocalization", disabled } };
        rider::RQSharedAppConfigRider()->updateWithPingResponse(&config);
    }
};

TEST_F(RQAddressControlTest, ChoosesItsTextByStatePlaceAndEntry)
{
    struct Case {
        const char* name;
        int entryType;
        int displayState;
        std::shared_ptr<rider::RQLocation> location;
        bool required;
        std::optional<std::string> placeholder;
        const char* text;
    };
    const Case cases[] = {
        { "a pickup without a place", 0, 0, nullptr, false, {}, "Go to pin" },
        { "a pickup whose place has no name", 0, 0, namedPlace(""), false, {}, "Go to pin" },
        { "a pickup ignores the placeholder", 0, 0, nullptr, false, "Set pickup", "Go to pin" },
        { "a destination without a place", 1, 0, nullptr, false, {}, "Enter destination" },
        { "the owner's placeholder", 1, 0, nullptr, false, "Where are you headed?", "Where are you headed?" },
        { "a required destination", 1, 0, nullptr, true, {}, "Destination required" },
        { "the owner's placeholder over the required one", 1, 0, nullptr, true, "Where are you headed?", "Where are you headed?" },
        { "a named place", 1, 0, namedPlace("Ferry Building"), false, {}, "Ferry Building" },
        { "loading, whatever the place", 1, 1, namedPlace("Ferry Building"), false, {}, "Loading…" },
        { "loading on the pickup", 0, 1, nullptr, false, {}, "Loading…" },
        { "the error state keeps the place", 1, 2, namedPlace("Ferry Building"), false, {}, "Ferry Building" },
        { "a place in another language", 0, 0, namedPlace("Gare du Nord", "fr"), false, {}, "Pin location" },
        { "a place in the rider's language", 0, 0, namedPlace("Ferry Building", "en"), false, {}, "Ferry Building" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Display type 2 is kept for all rows, so a difference in text can come only from the
        // values in the table.
        auto control = field(c.entryType, 2);
        control->setEntryRequired(c.required);
        control->setAddressPlaceholderText(c.placeholder);
        // Passing false skips the fade, so the label carries its final text as soon as the setters
        // return.
        control->setLocation(c.location, false);
        control->setDisplayState(c.displayState, false);
        EXPECT_EQ(control->addressLabel()->text(), c.text);
        EXPECT_EQ(control->displayedText(), c.text);
        EXPECT_EQ(control->accessibilityValue(), c.text);
    }
}

TEST_F(RQAddressControlTest, AnUnlocalizedAddressShowsItsNameWhenLocalizationIsOff)
{
    disableAddressLocalization(true);
    auto control = field(0, 2);
    // The table above expects "Pin location" for this same place; with localization turned off its
    // foreign name is shown as it is.
    control->setLocation(namedPlace("Gare du Nord", "fr"), false);
    EXPECT_EQ(control->addressLabel()->text(), "Gare du Nord");
}

TEST_F(RQAddressControlTest, DefaultPlaceholderByEntryRequirementAndExperiment)
{
    struct Case {
        const char* name;
        int entryType;
        bool required;
        std::optional<std::int64_t> group;
        const char* placeholder;
    };
    // Entry type 2 gets the pickup's text here, so the destination wording belongs to type 1
    // alone. Within type 1, being required comes before the experiment: the required row is in
    // group 1 yet does not say "Where to?".
    const Case cases[] = {
        { "the pickup field", 0, false, 1, "Pin location" },
        { "another entry type", 2, false, 1, "Pin location" },
        { "required", 1, true, 1, "Destination required" },
        { "treatment group 1", 1, false, 1, "Where to?" },
        { "treatment group 2", 1, false, 2, "Enter destination" },
        { "no group", 1, false, std::nullopt, "Enter destination" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The hook is replaced before the field is created, so each row sees its own group from
        // the start.
        riderInPromptGroup(c.group);
        auto control = field(c.entryType, 4);
        control->setEntryRequired(c.required);
        EXPECT_EQ(control->defaultAddressPlaceholderText(), c.placeholder);
        // No owner's placeholder has been set, so the effective placeholder has to fall back to
        // the default.
        EXPECT_EQ(control->addressPlaceholderText(), c.placeholder);
    }
    // Here the whole map is absent, not just the group inside an experiment. Both lead to "Enter
    // destination".
    rider::RQApplicationHooks::shared().activeExperiments = [] { return std::optional<rider::RQActiveExperiments>(); };
    EXPECT_EQ(field(1, 4)->defaultAddressPlaceholderText(), "Enter destination") << "a rider without experiments";
}

TEST_F(RQAddressControlTest, EachDisplayTypeSetsItsDecorationsAndConstraints)
{
    const auto identity = platform::AffineTransform::identity();
    // The picture is hidden by shrinking it almost to nothing instead of by its alpha. The
    // transforms are compared for equality, so this factor has to match the control's exactly.
    const auto shrunk = platform::AffineTransform::scale(0.001, 0.001);
    struct Case {
        int type;
        platform::AffineTransform search;
        double dot;
        double connector;
        double prompt;
        bool centredVertically;
        bool centredHorizontally;
        bool accessory;
    };
    // Type 1 stands apart: its prompt is visible, so the address sits below it and is centred
    // horizontally. The other three centre the address vertically and align it to the leading
    // side. Types 2 and 3 differ only in the connector.
    const Case cases[] = {
        { 1, identity, 0, 0, 1, false, true, false },
        { 2, shrunk, 1, 0, 0, true, false, true },
        { 3, shrunk, 1, 1, 0, true, false, true },
        { 4, identity, 0, 0, 0, true, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto control = field(1, c.type);
        // The accessory needs an address beside it, so without this place the last column would be
        // 0 for types 2 and 3 as well.
        control->setLocation(namedPlace("Ferry Building"), false);
        control->layoutIfNeeded();
        EXPECT_EQ(control->searchImageView()->layer()->transform(), c.search);
        EXPECT_EQ(control->dotView()->alpha(), c.dot);
        EXPECT_EQ(control->dotConnector()->alpha(), c.connector);
        EXPECT_EQ(control->promptLabel()->alpha(), c.prompt);
        // Constraints come in pairs, and both halves are checked: with two active at once the
        // label would have conflicting positions, and with neither it would have none.
        EXPECT_EQ(control->addressLabelVerticalCenterConstraint()->isActive(), c.centredVertically);
        EXPECT_EQ(control->addressLabelNotCenteredTopConstraint()->isActive(), !c.centredVertically);
        EXPECT_EQ(control->addressLabelHorizontalCenterConstraint()->isActive(), c.centredHorizontally);
        EXPECT_EQ(control->addressLabelLeadingAnchorConstraint()->isActive(), !c.centredHorizontally);
        EXPECT_EQ(control->addressLabelAccessoryButtonTrailingConstraint()->isActive(), c.accessory);
        EXPECT_EQ(control->addressLabelNoAccessoryButtonTrailingConstraint()->isActive(), !c.accessory);
        EXPECT_EQ(control->accessoryButton()->alpha(), c.accessory ? 1 : 0);
        // The constraints place the address where they say.
        const auto label = control->addressLabel()->frame();
        if (c.centredHorizontally) {
            // Half a point of tolerance allows for a label frame that is rounded, since the exact
            // middle is 177.5.
            EXPECT_NEAR(label.midX(), kWidth / 2, 0.5);
        } else {
            EXPECT_EQ(label.minX(), 40);
        }
        if (c.accessory) {
            // The address ends exactly where the button begins, so a long name cannot run
            // underneath it.
            EXPECT_EQ(label.maxX(), control->accessoryButton()->frame().minX());
        }
        if (c.centredVertically) {
            EXPECT_NEAR(label.midY(), RQAddressControl::kRowHeight / 2, 0.5);
        } else {
            EXPECT_GT(label.minY(), control->promptLabel()->frame().maxY());
        }
    }
}

// Display type 0 hides only the connector and takes the accessory away; the rest stays as it was.
TEST_F(RQAddressControlTest, DisplayTypeZeroLeavesTheRestAsItWas)
{
    // Type 3 is the starting point because the dot, the connector and the accessory are all
    // showing there, which makes it visible what type 0 removes and what it leaves.
    auto control = field(1, 3);
    control->setLocation(namedPlace("Ferry Building"), false);
    control->layoutIfNeeded();
    control->setDisplayType(0);
    control->layoutIfNeeded();
    EXPECT_EQ(control->dotConnector()->alpha(), 0);
    EXPECT_EQ(control->dotView()->alpha(), 1);
    EXPECT_EQ(control->searchImageView()->layer()->transform(), platform::AffineTransform::scale(0.001, 0.001));
    EXPECT_TRUE(control->addressLabelAccessoryButtonTrailingConstraint()->isActive()) << "constraints untouched";
    // The button disappears through its alpha while its trailing constraint stays active, so the
    // address keeps the width it had.
    EXPECT_EQ(control->accessoryButton()->alpha(), 0);
}

TEST_F(RQAddressControlTest, TheAccessoryShowsOnlyBesideAnAddressInTypesTwoAndThree)
{
    struct Case {
        const char* name;
        int displayType;
        bool hasPlace;
        bool hide;
        bool enabled;
        double alpha;
    };
    // Showing the accessory takes four things together: display type 2 or 3, a place, no ban from
    // the owner and an enabled field. Each row after the first two breaks one of them.
    const Case cases[] = {
        { "beside a place in type 2", 2, true, false, true, 1 },
        { "beside a place in type 3", 3, true, false, true, 1 },
        { "type 0", 0, true, false, true, 0 },
        { "type 1", 1, true, false, true, 0 },
        { "type 4", 4, true, false, true, 0 },
        { "over the placeholder", 2, false, false, true, 0 },
        { "forbidden by the owner", 2, true, true, true, 0 },
        { "disabled", 2, true, false, false, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto control = field(1, c.displayType);
        control->setLocation(c.hasPlace ? namedPlace("Ferry Building") : nullptr, false);
        control->setHideAccessoryButton(c.hide);
        control->setEnabled(c.enabled);
        EXPECT_EQ(control->accessoryButton()->alpha(), c.alpha);
        // Alpha and the hidden flag are separate: a row such as "over the placeholder" has alpha 0
        // but is not hidden, while the disabled row is both.
        EXPECT_EQ(control->accessoryButton()->isHidden(), !c.enabled) << "hidden outright while disabled";
    }
}

TEST_F(RQAddressControlTest, TheLabelColourMarksAnEmptyRequiredDestination)
{
    struct Case {
        const char* name;
        int displayType;
        bool hasPlace;
        int displayState;
        platform::Color colour;
    };
    // Red needs three conditions at once: display type 4, no place and the error state. Dropping
    // the error gives the 60 shade, while having a place or using type 2 gives the 80 shade even
    // in error.
    const Case cases[] = {
        { "placeholder in type 4", 4, false, 0, tavoBlack60() },
        { "placeholder in type 4, in error", 4, false, 2, redColor() },
        { "an address in type 4, in error", 4, true, 2, tavoBlack80() },
        { "placeholder in type 2, in error", 2, false, 2, tavoBlack80() },
        { "placeholder in type 1", 1, false, 0, tavoBlack80() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto control = field(1, c.displayType);
        control->setLocation(c.hasPlace ? namedPlace("Ferry Building") : nullptr, false);
        control->setDisplayState(c.displayState, false);
        EXPECT_EQ(control->addressLabelTextColor(), c.colour);
        // The computed colour and the one on the label are compared separately, so a colour that
        // is worked out but not applied is noticed.
        EXPECT_EQ(control->addressLabel()->textColor(), c.colour);
    }
}

TEST_F(RQAddressControlTest, TheErrorStateShakesOnlyWhenAnimated)
{
    // Both runs expect the red text; the flag decides only whether the shake is added.
    for (const bool animated : { true, false }) {
        SCOPED_TRACE(animated);
        auto control = field(1, 4);
        control->setDisplayState(2, animated);
        EXPECT_EQ(control->addressLabel()->textColor(), redColor());
        EXPECT_EQ(control->addressLabel()->text(), "Enter destination");
        // Looking the animation up by its key gives null when there is none, and the key keeps
        // other animations on the layer from counting as a shake.
        EXPECT_EQ(control->addressLabel()->layer()->animationForKey("shake") != nullptr, animated);
        clock().advance(1s);
    }
}

// A new text fades the label out, takes the text, and fades it in after a moment; the same text
// again starts nothing.
TEST_F(RQAddressControlTest, ANewTextFadesInAndTheSameTextDoesNothing)
{
    auto control = field(1, 2);
    auto ferry = namedPlace("Ferry Building");
    control->setLocation(ferry, true);
    EXPECT_EQ(control->addressLabel()->text(), "Enter destination") << "the old text while it fades out";
    EXPECT_EQ(control->accessibilityValue(), "Ferry Building");
    // No time has passed yet, so this is the value the fade is heading for, not what would be seen
    // on screen at this moment.
    EXPECT_EQ(control->addressLabel()->alpha(), 0);
    // By 200 ms the fade-out is over and the text has been swapped. The next step brings the total
    // to 600 ms, by which time the label is fully visible again.
    clock().advance(200ms);
    EXPECT_EQ(control->addressLabel()->text(), "Ferry Building");
    clock().advance(400ms);
    EXPECT_EQ(control->addressLabel()->alpha(), 1);
    EXPECT_FALSE(control->addressLabel()->layer()->hasAnimations());

    // This is a different place object with the same name, so the decision to skip the fade has to
    // rest on the text and not on the identity of the place.
    control->setLocation(namedPlace("Ferry Building"), true);
    EXPECT_FALSE(control->addressLabel()->layer()->hasAnimations()) << "the same text";

    // The place's new name follows, animated.
    control->setLocation(ferry, false);
    // The field was showing another place since the last call, which is why this one was handed in
    // again just above. The rename reaches the field without any setter being called on it.
    ferry->setNickname(std::string("Pier 1"));
    // The text value changes at once, while the label is still on its way there through the fade.
    EXPECT_EQ(control->addressText(), "Pier 1");
    EXPECT_TRUE(control->addressLabel()->layer()->hasAnimations());
    clock().advance(1s);
    EXPECT_EQ(control->addressLabel()->text(), "Pier 1");

    // Two quick changes end on the newer one.
    control->setDisplayState(1, true);
    // No clock step separates this from the change to loading, so the first fade is still pending.
    // When it ends it must not leave "Loading…" behind.
    control->setDisplayState(0, true);
    clock().advance(1s);
    EXPECT_EQ(control->addressLabel()->text(), "Pier 1");
}

TEST_F(RQAddressControlTest, AFieldNoLongerShowingAPlaceStopsFollowingIt)
{
    auto control = field(1, 2);
    auto ferry = namedPlace("Ferry Building");
    control->setLocation(ferry, false);
    // Clearing the place has to end the observation as well; otherwise the rename below would
    // bring a name back into an empty field.
    control->setLocation(nullptr, false);
    ferry->setNickname(std::string("Pier 1"));
    // The wait gives an unwanted fade time to finish, so a late change of text would be seen.
    clock().advance(1s);
    EXPECT_EQ(control->addressLabel()->text(), "Enter destination");
}

TEST_F(RQAddressControlTest, TheEntryTypeGivesTitleColoursAndAccessory)
{
    struct Case {
        int entryType;
        const char* title;
        platform::Color colour;
        const char* accessory;
    };
    // Entry type 7 is treated as a destination here, whereas the default placeholder sends
    // unlisted types to the pickup's side. Entry type 0 is the one singled out for these
    // attributes.
    const Case cases[] = {
        { 0, "Pickup location", rider::RQColor::greenColor(), "add_destination_button" },
        { 1, "Destination", redColor(), "delete_destination_button" },
        { 7, "Destination", redColor(), "delete_destination_button" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entryType);
        auto control = field(c.entryType, 1);
        EXPECT_EQ(control->accessibilityLabel(), c.title);
        // The expected caption is built with the current locale's upper-casing, from the same
        // title that is spoken.
        EXPECT_EQ(control->promptLabel()->text(), platform::Locale::current().uppercaseString(c.title));
        EXPECT_EQ(control->promptLabel()->textColor(), c.colour);
        EXPECT_EQ(control->dotConnector()->backgroundColor(), c.colour);
        const bool pickup = c.entryType == 0;
        // The pickup's dot is filled and has a clear border; the destination's is a coloured ring
        // with a clear inside.
        EXPECT_EQ(control->dotView()->backgroundColor(), pickup ? c.colour : platform::Color::clear());
        EXPECT_EQ(control->dotView()->borderColor(), pickup ? platform::Color::clear() : c.colour);
        const auto image = control->accessoryButton()->imageForState(platform::ControlState::Normal);
        // The check has to stop the test on a missing image, because the next line dereferences
        // it.
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), platform::Image::named(c.accessory)->size());
        // The field already speaks this title as its own label, so exposing the caption too would
        // have it read twice.
        EXPECT_FALSE(control->promptLabel()->isAccessibilityElement());
    }
}

TEST_F(RQAddressControlTest, BackgroundFollowsTheControlState)
{
    auto control = field(0, 2);
    EXPECT_EQ(control->backgroundColor(), platform::Color::white());
    control->setHighlighted(true);
    EXPECT_EQ(control->backgroundColor(), rider::RQColor::tavoGrey20());
    EXPECT_TRUE(control->addressLabel()->isHighlighted());
    // Hiding the background wins over highlighting, and ending the highlight must not bring white
    // back while it is hidden.
    control->setBackgroundHidden(true);
    EXPECT_EQ(control->backgroundColor(), platform::Color::clear());
    control->setHighlighted(false);
    EXPECT_EQ(control->backgroundColor(), platform::Color::clear());
    control->setBackgroundHidden(false);
    // A disabled field has the same white background as a normal one.
    control->setEnabled(false);
    EXPECT_EQ(control->backgroundColor(), platform::Color::white());
}

TEST_F(RQAddressControlTest, GeometryOfThePictureDotAndConnector)
{
    auto control = field(0, 3);
    EXPECT_EQ(control->intrinsicContentSize().height, 50);
    EXPECT_EQ(control->intrinsicContentSize().width, platform::kNoIntrinsicMetric);
    // The picture is at full size in type 1, while type 3 shrinks it to a thousandth, so its frame
    // is measured here.
    control->setDisplayType(1);
    control->layoutIfNeeded();
    const auto picture = control->searchImageView()->frame();
    const auto size = control->searchImageView()->image()->size();
    EXPECT_EQ(picture.minX(), 12);
    // The picture is centred in the row: one that is 20 points high, for example, would start at
    // (50 - 20) / 2 = 15.
    EXPECT_EQ(picture.minY(), (50 - size.height) / 2);
    EXPECT_EQ(picture.size, size);
    // A corner radius of half the width makes a square view round.
    EXPECT_EQ(control->dotView()->cornerRadius(), control->dotView()->bounds().width() / 2);
    // One physical pixel expressed in points: 0.5 on a screen of scale 2.
    EXPECT_EQ(control->dotConnector()->frame().width(), 1 / platform::Screen::main().scale());
    // The pickup's connector runs down from its dot, the destination's down to it.
    const auto dot = control->dotView()->frame();
    // The connector is transparent in type 1 but still has to be laid out, so its frame can be
    // checked here.
    EXPECT_EQ(control->dotConnector()->frame().minY(), dot.maxY());
    EXPECT_EQ(control->dotConnector()->frame().maxY(), 50);
    control->setEntryType(1);
    control->layoutIfNeeded();
    EXPECT_EQ(control->dotConnector()->frame().minY(), 0);
    // The dot's frame was read before the entry type changed, so this also requires the dot to
    // keep its top edge for both entry types.
    EXPECT_EQ(control->dotConnector()->frame().maxY(), dot.minY());
}

// Review pictures of the field's states: pickup and destination beside their dots, the empty
// destination, the same in error, the prompt of type 1 and loading.
TEST_F(RQAddressControlTest, LooksRightInItsStates)
{
    struct Row {
        int entryType;
        int displayType;
        int displayState;
        const char* name;
    };
    // The order is part of the stored picture: adding, removing or moving a row changes the image
    // and calls for a new reference.
    const Row rows[] = {
        { 0, 3, 0, "1 Ferry Building" },
        { 1, 3, 0, "Pier 39" },
        { 0, 1, 0, "1 Ferry Building" },
        { 1, 4, 0, nullptr },
        { 1, 4, 2, nullptr },
        { 1, 2, 1, "Pier 39" },
        { 0, 2, 0, nullptr },
    };
    // The column's height follows from the number of rows, so a row added to the table gets its
    // space without another change.
    auto column = platform::View::create({ 0, 0, kWidth, RQAddressControl::kRowHeight * std::size(rows) });
    column->setBackgroundColor(rider::RQColor::tavoGrey40());
    double y = 0;
    for (const auto& row : rows) {
        auto control = field(row.entryType, row.displayType);
        // Each field is one point shorter than its slot, which lets a line of the column's grey
        // show between rows.
        control->setFrame({ 0, y, kWidth, RQAddressControl::kRowHeight - 1 });
        control->setLocation(row.name ? namedPlace(row.name) : nullptr, false);
        // The states are set without animation, so the picture shows settled fields and not a
        // moment in a fade or shake.
        control->setDisplayState(row.displayState, false);
        column->addSubview(control);
        y += RQAddressControl::kRowHeight;
    }
    column->layoutIfNeeded();
    expectLooksLike(*platform::Renderer::renderView(*column), snapshotsBeside(__FILE__), "address_control_states.png");
}

} // namespace
} // namespace tavo::test
