/*
 * Exercises the surge offer, its rates card and the sobriety test, in which the rider types the
 * multiplier to confirm it. A fixture routes the screen seam and the experiment hook to its own
 * fields, so a test sets the loading state or the experiments and reads back the flashes, while
 * two recorder delegates collect passes and button presses. Offer tests build a product from JSON,
 * place the view below the title bar and check texts and frames. Entry tests type digit by digit
 * into a hidden field. Tests set the screen size before creating a view, because the frame helper
 * reads it at that moment.
 */
#include "rider/Request/RQSurgePricingRatesView.h"
#include "rider/Request/RQSurgePricingView.h"
#include "rider/Request/RQSurgeScreenSeam.h"
#include "rider/Request/RQSurgeSobrietyTestView.h"

#include "ProductPickerTestSupport.h"
#include "rider/Models/RQExperiment.h"
#include "rider/Models/Request/RQSurgeRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQLineBoundedLabel.h"
#include "support/Snapshots.h"

#include "platform/foundation/Locale.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavo::test {
namespace {

using rider::RQSurgePricingView;
using rider::RQSurgeSobrietyTestView;

// One call to the seam's flashMessage, with its arguments kept in order so that a test can compare
// them one by one. The optional duration keeps an absent value distinct from zero.
struct SurgeFlash {
    std::string text;
    int style;
    float offsetY;
    std::optional<platform::Duration> duration;
    bool tapToDismiss;
};

// Counts passes instead of keeping a flag, so a test can tell a repeated pass from a single one
// and can see that a refused entry reported none.
class SobrietyPassRecorder : public rider::RQSurgeSobrietyTestViewDelegate {
public:
    int passes { 0 };
    void surgeSobrietyTestViewDidPassTest(RQSurgeSobrietyTestView&) override { ++passes; }
};

// Writes both kinds of press to one list, so a test checks the order of the presses together with
// their fare ids.
class SurgePricingRecorder : public rider::RQSurgePricingViewDelegate {
public:
    std::vector<std::string> presses;
    void surgePricingViewDidPressContinue(RQSurgePricingView&, std::optional<std::int64_t> fareId) override
    {
        // A missing fare id is written as -1: fare 1201 gives "continue 1201", no fare gives
        // "continue -1".
        presses.push_back("continue " + std::to_string(fareId.value_or(-1)));
    }
    void surgePricingViewDidPressPushNotificationsButton(RQSurgePricingView&, std::optional<std::int64_t> fareId) override
    {
        presses.push_back("notify " + std::to_string(fareId.value_or(-1)));
    }
};

// Owns the state that the seam and hook closures read and write. They capture this object, so a
// field changed in mid-test takes effect at their next call, without building the view again.
class SurgeViewsTest : public ProductPickerTest {
protected:
    void SetUp() override
    {
        ProductPickerTest::SetUp();
        auto& seam = rider::RQSurgeScreenSeam::shared();
        seam.mainWindowShowsLoading = [this] { return loading; };
        seam.flashMessage = [this](const std::string& text, int style, float offsetY,
                                std::optional<platform::Duration> duration, bool tap) {
            flashes.push_back({ text, style, offsetY, duration, tap });
        };
        // Returns a copy of the optional map. While nothing is set, the caller gets no map at all,
        // which is not the same as an empty one.
        rider::RQApplicationHooks::shared().activeExperiments = [this] { return experiments; };
    }
    void TearDown() override
    {
        test.reset();
        // Some tests shrink the screen to 320 or 568 points, and later ones count on 375 by 667;
        // the centring check, for example, expects 187.5, half of 375.
        platform::Screen::main().setSize({ 375, 667 });
        ProductPickerTest::TearDown();
    }

    // A view below a 64-point title bar, across the screen.
    static platform::Rect underTheTitleBar(std::optional<double> height = std::nullopt)
    {
        const auto screen = platform::Screen::main().size();
        // Without a height the view fills the rest of the screen: 667 points leave 603, and 568
        // leave 504.
        return { 0, 64, screen.width, height.value_or(screen.height - 64) };
    }
    // Replaces the fixture's sobriety test view. Only the pointer changes, so a test that builds
    // several views takes the old one out of the window itself. They share one recorder, whose
    // count runs on until the test zeroes it.
    void makeTest(const std::string& multiplier)
    {
        test = RQSurgeSobrietyTestView::create(underTheTitleBar(), multiplier);
        test->setDelegate(passes);
        window->addSubview(test);
        test->becomeFirstResponder();
    }
    // Goes through the hidden field, from which the view takes its digits; the visible boxes then
    // follow.
    void type(const std::string& digit) { test->hiddenTextField()->insertText(digit); }
    std::vector<std::string> shownDigits() const
    {
        std::vector<std::string> digits;
        // A label still in the placeholder colour gets a trailing underscore. The placeholders are
        // the expected digits themselves, so text alone could not show what was typed: for 2.1 the
        // row reads "2_", "1_" at first and "2", "1_" after a 2.
        for (const auto& label : test->digitLabels())
            digits.push_back(label->text() + (label->textColor() == test->placeholderTextColor() ? "_" : ""));
        return digits;
    }
    // The index of the one highlighted box; -1 when none is.
    int highlightedBox() const
    {
        int found = -1;
        for (std::size_t i = 0; i < test->digitBackgroundViews().size(); ++i) {
            // A box counts as highlighted when it carries the active background image. A second
            // match fails the test but does not end the loop, so the later index is returned.
            if (test->digitBackgroundViews()[i]->image() == test->activeDigitBackgroundImage()) {
                EXPECT_EQ(found, -1) << "two boxes highlighted";
                found = static_cast<int>(i);
            }
        }
        return found;
    }

    // Takes the surge as a raw JSON object and sets it beside a complete fare, so a rate missing
    // from the surge still has a normal one in the product.
    static std::shared_ptr<rider::RQVehicleViewRider> surging(const std::string& surge)
    {
        return product(12, "SUV",
            R"("fare": {"minimum": "$25.00", "perMinute": "$0.90", "perDistanceUnit": "$5.00", "distanceUnit": "mile"}, "surge": )"
                + surge);
    }
    std::shared_ptr<RQSurgePricingView> makePricing(
        const std::shared_ptr<rider::RQVehicleViewRider>& product, std::optional<double> height = std::nullopt)
    {
        // The product must carry a surge of this type, because the result of the cast is used at
        // once to read the fare id.
        auto surge = std::dynamic_pointer_cast<rider::RQSurgeRider>(product->surge());
        auto view = RQSurgePricingView::create(underTheTitleBar(height), product, surge, surge->fareID());
        view->setDelegate(pricingPresses);
        window->addSubview(view);
        return view;
    }
    // Puts the rider in treatment group 1 of the copy experiment. The map is started anew, so
    // entries set earlier are dropped. Call it before creating the view whose wording should
    // follow the experiment.
    void joinNewSurgeCopy()
    {
        auto experiment = std::make_shared<rider::RQExperiment>();
        const auto json = platform::Json::parse(R"({"treatment_group_serial": 1})");
        experiment->updateWithPingResponse(&json);
        experiments.emplace();
        (*experiments)["surge_information_copy"] = experiment;
    }

    bool loading { false };
    std::vector<SurgeFlash> flashes;
    // Has no value until joinNewSurgeCopy fills it; resetting it takes the rider out of the
    // experiment again.
    std::optional<std::map<std::string, std::shared_ptr<rider::RQExperiment>>> experiments;
    std::shared_ptr<SobrietyPassRecorder> passes = std::make_shared<SobrietyPassRecorder>();
    std::shared_ptr<SurgePricingRecorder> pricingPresses = std::make_shared<SurgePricingRecorder>();
    std::shared_ptr<RQSurgeSobrietyTestView> test;
};

TEST_F(SurgeViewsTest, TheSobrietyTestHasABoxForEachDigitOfTheMultiplier)
{
    // In 2.1 the first box ends at 56 and the point takes 15, so the second box starts at 71 and
    // the row is 127 wide. In 1.75 the third box follows after a gap of 4, at 71 + 56 + 4 = 131,
    // and the row ends at 187. The x has no digit, hence no box to highlight, and its row is 15
    // wide.
    struct Case {
        const char* multiplier;
        const char* digits;
        std::vector<double> boxes;
        double rowWidth;
    };
    // Boxes of one number stand 4 points apart; a decimal point takes 15 points and no gap.
    const Case cases[] = {
        { "2.1", "21", { 0, 71 }, 127 },
        { "1.75", "175", { 0, 71, 131 }, 187 },
        { "12", "12", { 0, 60 }, 116 },
        { "x", "", {}, 15 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.multiplier);
        makeTest(c.multiplier);
        EXPECT_EQ(test->multiplierStringMinusDecimalPoint(), c.digits);
        std::vector<double> boxes;
        for (const auto& box : test->digitBackgroundViews()) {
            boxes.push_back(box->frame().origin.x);
            EXPECT_EQ(box->frame().size, (platform::Size { 56, 56 }));
        }
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_DOUBLE_EQ(test->digitRowView()->frame().size.width, c.rowWidth);
        // The half point of tolerance leaves room for an origin on a whole point: a 116-point row
        // would need to start at 129.5 to be centred exactly.
        EXPECT_NEAR(test->digitRowView()->frame().midX(), 187.5, 0.5) << "centred";
        EXPECT_EQ(highlightedBox(), c.boxes.empty() ? -1 : 0);
        // The next case adds another view to the same window, so this one has to leave it first.
        test->removeFromSuperview();
    }
}

TEST_F(SurgeViewsTest, TypedDigitsReplaceThePlaceholdersAndTheRightOnesPass)
{
    makeTest("2.1");
    EXPECT_EQ(shownDigits(), (std::vector<std::string> { "2_", "1_" }));
    type("2");
    EXPECT_EQ(shownDigits(), (std::vector<std::string> { "2", "1_" }));
    EXPECT_EQ(highlightedBox(), 1) << "the next digit to type";
    // The entry is judged once it has as many digits as the multiplier, here two, and the decimal
    // point is not typed. One right digit therefore reports nothing yet.
    EXPECT_EQ(passes->passes, 0);
    type("1");
    EXPECT_EQ(passes->passes, 1);
    EXPECT_TRUE(flashes.empty());
}

TEST_F(SurgeViewsTest, AWrongEntryIsRefusedWithAFlashAndStartsOver)
{
    struct Case {
        double screenHeight;
        float offsetY;
    };
    // A 568-point screen has its panel where it always is.
    for (const auto& c : { Case { 667, -60 }, Case { 568, 0 } }) {
        SCOPED_TRACE(c.screenHeight);
        // Has to come before makeTest, whose frame is taken from the screen. The width is the same
        // in both cases, so the height alone accounts for the different flash offsets.
        platform::Screen::main().setSize({ 320, c.screenHeight });
        // Flashes and passes belong to the fixture and not to the view, so the results of the
        // previous case would otherwise be counted again.
        flashes.clear();
        passes->passes = 0;
        makeTest("2.1");
        type("2");
        // This digit completes the entry, which is then judged as 23 against 21. The refusal
        // empties the field, brings both placeholders back and moves the highlight to the first
        // box.
        type("3");
        EXPECT_EQ(passes->passes, 0);
        EXPECT_EQ(test->hiddenTextField()->text(), "");
        EXPECT_EQ(shownDigits(), (std::vector<std::string> { "2_", "1_" }));
        EXPECT_EQ(highlightedBox(), 0);
        // An assertion rather than an expectation, because the lines below index the first flash
        // and must not run on an empty list.
        ASSERT_EQ(flashes.size(), 1u);
        EXPECT_EQ(flashes[0].text, rider::localized("surge_sobriety_test_try_again"));
        EXPECT_EQ(flashes[0].style, 2);
        EXPECT_EQ(flashes[0].offsetY, c.offsetY);
        EXPECT_EQ(flashes[0].duration, platform::Duration(std::chrono::seconds(1)));
        EXPECT_TRUE(flashes[0].tapToDismiss);
        // No limit on attempts.
        type("2");
        type("1");
        EXPECT_EQ(passes->passes, 1);
        test->removeFromSuperview();
    }
}

TEST_F(SurgeViewsTest, TypingWaitsWhileTheWindowShowsItsLoadingPanel)
{
    makeTest("2.1");
    loading = true;
    type("2");
    EXPECT_EQ(test->hiddenTextField()->text(), "");
    EXPECT_EQ(shownDigits(), (std::vector<std::string> { "2_", "1_" }));
    loading = false;
    // The digit typed during loading was dropped, not queued: the same key now leaves "2" in the
    // field and not "22".
    type("2");
    EXPECT_EQ(test->hiddenTextField()->text(), "2");
}

TEST_F(SurgeViewsTest, AMultiplierWithoutDigitsLetsTheRiderPassInsteadOfRefusingForEver)
{
    makeTest("x");
    // With no digits to match, no entry could ever be right, so the first key typed, here a 7,
    // counts as a pass and no flash appears.
    type("7");
    EXPECT_EQ(passes->passes, 1);
    EXPECT_TRUE(flashes.empty());
}

TEST_F(SurgeViewsTest, TheInstructionsHighlightTheMultiplier)
{
    makeTest("1.75");
    const auto text = test->instructionsLabel()->attributedText();
    ASSERT_TRUE(text);
    const auto at = text->string().find("1.75");
    // Stops here when the multiplier is missing, since the position found is used as an index
    // below.
    ASSERT_NE(at, std::string::npos) << text->string();
    // The colour is checked at the first character of the multiplier and at the first of the
    // sentence. The wording must therefore not open with the multiplier, or both checks would fall
    // on one character.
    EXPECT_EQ(text->attributesAt(at)->color, rider::RQColor::tavoAccentBlue100());
    EXPECT_EQ(text->attributesAt(0)->color, rider::RQColor::tavoBlack100());
    EXPECT_EQ(test->titleLabel()->textLabel()->text(), "CONFIRMATION");
    EXPECT_EQ(test->enteredMultiplierPostfixLabel()->text(), "TIMES THE NORMAL FARE");
}

TEST_F(SurgeViewsTest, TheRatesCardShowsTheSurgedRatesWithTheirUnit)
{
    struct Case {
        const char* distanceUnit;
        const char* unitText;
    };
    for (const auto& c : { Case { "km", " / KM" }, Case { "mile", " / MI" } }) {
        SCOPED_TRACE(c.distanceUnit);
        auto card = rider::RQSurgePricingRatesView::create({ 56, 300, 263, 90 });
        // The surge brings a minimum and a per-minute rate but no per-distance rate, so the card
        // has to mix $45.00 and $1.62 from the surge with $5.00 from the fare.
        card->updateForVehicleView(product(12, "SUV",
            std::string(R"("fare": {"minimum": "$25.00", "perMinute": "$0.90", "perDistanceUnit": "$5.00", "distanceUnit": ")")
                + c.distanceUnit + R"("}, "surge": {"multiplier": 1.8, "minimum": "$45.00", "perMinute": "$1.62", "distanceUnit": ")"
                + c.distanceUnit + R"("})"));
        // The card is not in a window here, so the test asks for layout itself before it reads any
        // frame.
        card->layoutIfNeeded();
        EXPECT_EQ(card->minimumFareAmountLabel()->text(), "$45.00");
        EXPECT_EQ(card->minimumFareDescriptionLabel()->text(), " MINIMUM FARE");
        EXPECT_EQ(card->ratePerMinuteLabel()->text(), "$1.62");
        EXPECT_EQ(card->ratePerDistanceLabel()->text(), "$5.00") << "the normal rate where the surge has none";
        EXPECT_EQ(card->ratePerMinuteUnitLabel()->text(), " / MIN");
        EXPECT_EQ(card->ratePerDistanceUnitLabel()->text(), c.unitText);
        // Three equal gaps around the two rates.
        const double left = card->ratePerMinuteLabel()->frame().minX();
        const double between = card->ratePerDistanceLabel()->frame().minX() - card->ratePerMinuteUnitLabel()->frame().maxX();
        // Label frames are measured from the card's left edge, so the gap on the right is taken
        // from its width of 263; the 56 in its origin plays no part.
        const double right = 263 - card->ratePerDistanceUnitLabel()->frame().maxX();
        EXPECT_NEAR(left, between, 1);
        EXPECT_NEAR(between, right, 1);
    }
}

TEST_F(SurgeViewsTest, AMinimumFareTooWideForTheCardNarrowsItsDescription)
{
    auto card = rider::RQSurgePricingRatesView::create({ 0, 0, 120, 90 });
    card->updateForVehicleView(product(12, "SUV", R"("fare": {"minimum": "$1,234,567.00"}, "surge": {"multiplier": 2})"));
    card->layoutIfNeeded();
    const auto amount = card->minimumFareAmountLabel()->frame();
    const auto description = card->minimumFareDescriptionLabel()->frame();
    // Amount and description together may take 110 of the card's 120 points, with one point of
    // tolerance. The description gives up the width and still begins where the amount ends.
    EXPECT_LE(amount.size.width + description.size.width, 110 + 1);
    EXPECT_NEAR(description.minX(), amount.maxX(), 0.5);
}

TEST_F(SurgeViewsTest, TheContinueTitleFollowsTheSurgeAndTheCopyExperiment)
{
    struct Case {
        bool forceFareEstimate;
        bool newCopy;
        std::string title;
    };
    // A forced fare estimate wins over the experiment, so both of its rows share a title. The new
    // copy changes the title only where no estimate is forced.
    const Case cases[] = {
        { false, false, "ACCEPT HIGHER FARE" },
        { true, false, "GET FARE ESTIMATE" },
        { true, true, "GET FARE ESTIMATE" },
        { false, true, platform::Locale::current().uppercaseString(rider::localized("send_my_tavo")) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Undoes the join of an earlier case, so each row starts outside the experiment.
        experiments.reset();
        if (c.newCopy)
            joinNewSurgeCopy();
        auto view = makePricing(surging(std::string(R"({"multiplier": 2.1, "fareId": 77, "forceFareEstimate": )")
            + (c.forceFareEstimate ? "true" : "false") + "}"));
        EXPECT_EQ(view->continueButton()->titleForState(platform::ControlState::Normal), c.title);
        view->removeFromSuperview();
    }
}

TEST_F(SurgeViewsTest, TheDescriptionTellsTheMultiplierUnderTheNewCopy)
{
    auto plain = makePricing(surging(R"({"multiplier": 2.1, "fareId": 77})"));
    EXPECT_EQ(plain->descriptionLabel()->text(), rider::localized("surge_description"));
    // The first view was built and read before this join, so one test covers both wordings.
    joinNewSurgeCopy();
    auto copy = makePricing(surging(R"({"multiplier": 2.1, "fareId": 77})"));
    EXPECT_EQ(copy->descriptionLabel()->text(), rider::localized("surge_description_without_percent", { "2.1" }));
    // The text that names the multiplier must still end above the circle, give or take half a
    // point.
    EXPECT_LE(copy->descriptionLabel()->frame().maxY(), copy->circleView()->frame().minY() + 0.5);
}

TEST_F(SurgeViewsTest, TheNotifyButtonAndItsBadgeShowOnlyWhenDropsMayBeNotified)
{
    struct Case {
        const char* surge;
        double screenHeight;
        double circleY;
        double margin;
        double expirationMargin;
        bool notify;
    };
    // The controls are stacked from the bottom up. At 568 points the view is 504 high, so the
    // expiry line ends at 504 - 16 = 488, the notify button ends 10 above the top of that line,
    // and the continue button 10 above the notify button. At 667 the view is 603 high, the line
    // ends at 597 and the margins are 5.
    const Case cases[] = {
        { R"({"multiplier": 1.8, "fareId": 1201, "expirationTime": 120, "dropNotification": {"enabled": true}})", 667, 62, 5, 6, true },
        { R"({"multiplier": 1.8, "fareId": 1201, "expirationTime": 120, "dropNotification": {"enabled": true}})", 568, 75, 10, 16, true },
        { R"({"multiplier": 1.8, "fareId": 1201, "expirationTime": 120})", 667, 62, 5, 6, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.screenHeight) + (c.notify ? " notify" : ""));
        platform::Screen::main().setSize({ 375, c.screenHeight });
        const double height = c.screenHeight - 64;
        auto view = makePricing(surging(c.surge), height);
        EXPECT_EQ(view->circleView()->frame().minY(), c.circleY);
        EXPECT_EQ(view->rateExpirationLabel()->text(), "THIS RATE EXPIRES IN 2 MINS");
        EXPECT_DOUBLE_EQ(view->rateExpirationLabel()->frame().maxY(), height - c.expirationMargin);
        const auto continueFrame = view->continueButton()->frame();
        // Without drop notifications the button and its "OR" label do not exist at all, rather
        // than being hidden, so the pointers themselves are tested.
        EXPECT_EQ(static_cast<bool>(view->pushNotificationsButton()), c.notify);
        EXPECT_EQ(static_cast<bool>(view->orLabel()), c.notify);
        if (c.notify) {
            const auto notifyFrame = view->pushNotificationsButton()->frame();
            EXPECT_DOUBLE_EQ(notifyFrame.maxY(), view->rateExpirationLabel()->frame().minY() - c.margin);
            EXPECT_DOUBLE_EQ(continueFrame.maxY(), notifyFrame.minY() - c.margin);
            EXPECT_EQ(view->orLabel()->text(), "OR");
        } else {
            // With no notify button between them, the continue button moves down to sit directly
            // above the expiry line.
            EXPECT_DOUBLE_EQ(continueFrame.maxY(), view->rateExpirationLabel()->frame().minY() - c.margin);
        }
        view->removeFromSuperview();
    }
}

TEST_F(SurgeViewsTest, BothButtonsGoToTheDelegateWithTheFareId)
{
    // Drop notifications have to be enabled here, because the loop below dereferences the notify
    // button.
    auto view = makePricing(surging(R"({"multiplier": 1.8, "fareId": 1201, "dropNotification": {"enabled": true}})"));
    EXPECT_EQ(view->multiplierLabel()->text(), "1.8x");
    EXPECT_EQ(view->multiplierLabel()->accessibilityLabel(), "1.8x the normal fare");
    for (const auto& button : { view->continueButton(), view->pushNotificationsButton() }) {
        const auto bounds = button->bounds();
        // The window takes taps in its own coordinates, so the button's centre is converted first;
        // a null target stands for the window.
        window->tap(button->convertPoint({ bounds.midX(), bounds.midY() }, nullptr));
        // Lets work queued by the tap run before the next tap, which keeps the recorded order
        // definite.
        runPending();
    }
    EXPECT_EQ(pricingPresses->presses, (std::vector<std::string> { "continue 1201", "notify 1201" }));
}

// The line under the buttons counts down only a rate that runs out: a surge without an expiry,
// or with less than a second of it, holds until the rider leaves and has no such line.
TEST_F(SurgeViewsTest, TheExpiryLineShowsOnlyForARateThatRunsOut)
{
    struct Case {
        const char* expiration;
        const char* line;
    };
    // Each fragment brings its own leading comma, so the empty one yields a surge with no
    // expirationTime member. The half second lies between the zero that shows nothing and the 45
    // that is told in seconds.
    const Case cases[] = {
        { R"(, "expirationTime": 120)", "THIS RATE EXPIRES IN 2 MINS" },
        { R"(, "expirationTime": 45)", "THIS RATE EXPIRES IN 45 SECONDS" },
        { "", nullptr },
        { R"(, "expirationTime": 0)", nullptr },
        { R"(, "expirationTime": 0.5)", nullptr },
        { R"(, "expirationTime": -30)", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expiration);
        auto view = makePricing(surging(std::string(R"({"multiplier": 1.8, "fareId": 1201)") + c.expiration + "}"));
        const auto& line = *view->rateExpirationLabel();
        if (c.line) {
            EXPECT_FALSE(line.isHidden());
            EXPECT_EQ(line.text(), c.line);
        } else {
            // Either way of showing nothing is accepted, a hidden label or an empty one.
            EXPECT_TRUE(line.isHidden() || line.text().empty()) << line.text();
        }
        view->removeFromSuperview();
    }
}

// Review pictures at each phone width: "NAME_375.png", "NAME_320.png".
TEST_F(SurgeViewsTest, SnapshotsOfTheSurgeOfferAndTheSobrietyTest)
{
    for (const auto& [size, width] : { std::pair { platform::Screen::kSize375x667, "375" }, std::pair { platform::Screen::kSize320x568, "320" } }) {
        SCOPED_TRACE(width);
        platform::Screen::main().setSize(size);
        auto view = makePricing(surging(
            R"({"multiplier": 1.8, "fareId": 1201, "expirationTime": 120, "minimum": "$45.00", "perMinute": "$1.62", "perDistanceUnit": "$9.00", "distanceUnit": "mile", "dropNotification": {"enabled": true}})"));
        expectLooksLike(*platform::Renderer::renderView(*view), snapshotsBeside(__FILE__), "surge_pricing_" + std::string(width) + ".png");
        view->removeFromSuperview();

        makeTest("1.8");
        // Typing one of the two digits pictures the half-way state, with a typed digit beside a
        // placeholder. A second digit would complete the entry and have it judged.
        type("1");
        expectLooksLike(*platform::Renderer::renderView(*test), snapshotsBeside(__FILE__), "surge_sobriety_test_" + std::string(width) + ".png");
        test->removeFromSuperview();
    }
}

} // namespace
} // namespace tavo::test
