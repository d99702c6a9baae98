/*
 * Checks the card that sets out a product's fare: arrival time, minimum fare and capacity on top,
 * then base fare, fee and rates, or a fare message where the rates cannot be shown. Each test
 * feeds the card a product built from JSON fragments and reads its labels, alphas and frames
 * through parts(). The first update is applied at once, while a later one may be animated; such
 * tests advance the fixture's clock and run the pending work to reach a given phase. ETAs come
 * separately, in a dictionary keyed by product id.
 */
#include "rider/Request/RQVehicleSelectionDetailsRatesView.h"

#include "ProductPickerTestSupport.h"
#include "rider/UI/RQButton.h"

#include "platform/foundation/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <string>

namespace tavo::test {
namespace {

using rider::RQVehicleSelectionDetailsRatesView;

// Fare members in ping form.
const std::string kFullFare = R"("perMinute": "$0.30", "perDistanceUnit": "$1.50", "base": "$2.00", "minimum": "$5.00", "safeRidesFee": "$1.00", "distanceUnit": "km", "speedThresholdMps": 10.49)";

// Gives each test a new card in the window, 375 points wide and with a height of 0, so the sizes
// checked below come from the card's own layout.
class RQVehicleSelectionDetailsRatesViewTest : public ProductPickerTest {
protected:
    void SetUp() override
    {
        ProductPickerTest::SetUp();
        card = RQVehicleSelectionDetailsRatesView::create({ 0, 100, 375, 0 });
        window->addSubview(card);
    }
    void TearDown() override
    {
        card.reset();
        ProductPickerTest::TearDown();
    }

    // The first argument holds the members inside the fare object, without braces; the second
    // holds further product members, such as a surge. The id 8 is the key the ETA dictionaries
    // use, and the capacity of 4 is what reads "4 PEOPLE".
    static std::shared_ptr<rider::RQVehicleViewRider> priced(const std::string& fare, const std::string& more = {})
    {
        return product(8, "Eco", R"("capacity": 4, "fare": {)" + fare + "}" + (more.empty() ? "" : ", " + more));
    }
    // Moves the clock 800 ms in four steps. Running the pending work after each step lets a later
    // phase of the animation start from the end of an earlier one.
    void settle()
    {
        for (int step = 0; step < 4; ++step) {
            clock().advance(200ms);
            runPending();
        }
    }
    const RQVehicleSelectionDetailsRatesView::Parts& parts() const { return card->parts(); }
    // Measured in the card's coordinates, to show that the bottom edge holds its place while the
    // top one moves.
    double cardBottom() const { return card->ratesView()->frame().maxY(); }

    std::shared_ptr<RQVehicleSelectionDetailsRatesView> card;
};

TEST_F(RQVehicleSelectionDetailsRatesViewTest, TheTopRowShowsTheEtaTheMinimumFareAndTheCapacity)
{
    // The dictionary may come before the product: the entry for "8" is looked up when the product
    // arrives. The later calls show the reverse order, where the label changes at once because no
    // update is running.
    card->setEtaDictionary({ { "8", "3 min" } });
    card->updateForVehicleView(priced(kFullFare), true);
    EXPECT_FALSE(card->isUpdatingVehicleView()) << "the first update is never animated";
    EXPECT_EQ(parts().etaLabel->text(), "3 MIN");
    EXPECT_EQ(parts().minimumFareLabel->text(), "$5.00");
    EXPECT_EQ(parts().maximumSizeLabel->text(), "4 PEOPLE");
    EXPECT_EQ(parts().baseFareLabel->text(), "$2.00");
    EXPECT_EQ(parts().safeRidesFeeLabel->text(), "$1.00");
    EXPECT_EQ(parts().ratePerMinuteUnitLabel->text(), " / MIN");

    card->setEtaDictionary({ { "9", "1 min" } });
    EXPECT_EQ(parts().etaLabel->text(), "--") << "a product without an entry";
    card->setEtaDictionary({ { "8", "" } });
    EXPECT_EQ(parts().etaLabel->text(), "--") << "an empty entry";
}

TEST_F(RQVehicleSelectionDetailsRatesViewTest, SpeedThresholdsAreWholeMetresPerSecondConvertedAndCut)
{
    struct Case {
        double metresPerSecond;
        const char* unit;
        const char* below;
        const char* distanceUnit;
    };
    // The threshold is rounded to whole metres per second first, then converted, and the fraction
    // is cut. 10.49 becomes 10, which is 36 km/h or 22.4 mph, shown as 22. 10.5 becomes 11, which
    // is 39.6 km/h, shown as 39, or 24.6 mph, shown as 24. Rounding at the end would give 40 and
    // 25.
    const Case cases[] = {
        { 10.49, "km", "BELOW 36 KM/H", " / KM" },
        { 10.49, "mile", "BELOW 22 MPH", " / MI" },
        { 10.5, "km", "BELOW 39 KM/H", " / KM" },
        { 10.5, "mile", "BELOW 24 MPH", " / MI" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.below);
        card->updateForVehicleView(priced(R"("perMinute": "$0.30", "perDistanceUnit": "$1.50", "distanceUnit": ")"
                                       + std::string(c.unit) + R"(", "speedThresholdMps": )" + std::to_string(c.metresPerSecond)),
            false);
        EXPECT_EQ(parts().belowThresholdSpeedLabel->text(), c.below);
        // Cutting the five letters of "BELOW" leaves the speed with its leading space, so both
        // labels must name the same threshold.
        EXPECT_EQ(parts().aboveThresholdSpeedLabel->text(), "ABOVE" + std::string(c.below).substr(5));
        EXPECT_EQ(parts().ratePerDistanceUnitLabel->text(), c.distanceUnit);
    }
}

TEST_F(RQVehicleSelectionDetailsRatesViewTest, TheFareTypeDecidesTheJoinWordTheThresholdsAndTheRatesRow)
{
    struct Case {
        const char* type;
        const char* join;
        double thresholdAlpha;
        double ratesRowY;
    };
    // The base fare is present, so the rows start 40 points down.
    const Case cases[] = {
        { "timeAndDistance", "and", 0, 40 + 19.5 },
        { "timeOrDistance", "or", 1, 40 + 28 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The type is appended to the full fare as one more member, so nothing but the type
        // differs between the two cases.
        card->updateForVehicleView(priced(kFullFare + R"(, "type": ")" + c.type + "\""), false);
        EXPECT_EQ(parts().andOrLabel->text(), c.join);
        EXPECT_EQ(parts().belowThresholdSpeedLabel->alpha(), c.thresholdAlpha);
        EXPECT_EQ(parts().aboveThresholdSpeedLabel->alpha(), c.thresholdAlpha);
        // The row's labels are a whole line of their font tall, centred on the 12-point row.
        EXPECT_DOUBLE_EQ(parts().ratePerMinuteLabel->frame().midY(), c.ratesRowY + 6);
        EXPECT_GE(parts().ratePerMinuteLabel->frame().height(), parts().ratePerMinuteLabel->font().lineHeight());
        // Position matters only where the thresholds are visible; with an alpha of 0 their place
        // is left open.
        if (c.thresholdAlpha > 0) {
            EXPECT_DOUBLE_EQ(parts().belowThresholdSpeedLabel->frame().origin.y, 40 + 12);
        }
    }
}

TEST_F(RQVehicleSelectionDetailsRatesViewTest, SeparatorsShowOnlyBetweenRowsThatAreThere)
{
    struct Case {
        const char* what;
        std::string fare;
        double baseSeparator;
        double feeSeparator;
        double feeCaption;
    };
    // Empty rate texts are not shown, yet they do not turn the card to the fare message.
    const Case cases[] = {
        { "every row", kFullFare, 1, 1, 1 },
        { "base fare and fee without rates",
            R"("perMinute": "", "perDistanceUnit": "", "base": "$2.00", "safeRidesFee": "$1.00")", 1, 0, 1 },
        { "only the base fare", R"("perMinute": "", "perDistanceUnit": "", "base": "$2.00")", 0, 0, 0 },
    };
    // A separator needs a row on both sides. With base fare and fee but no rates, the one under
    // the base fare shows and the one under the fee does not; with the base fare alone, neither
    // shows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        card->updateForVehicleView(priced(c.fare), false);
        EXPECT_EQ(parts().ratesDataView->alpha(), 1);
        EXPECT_EQ(parts().baseFareSeparatorView->alpha(), c.baseSeparator);
        EXPECT_EQ(parts().safeRidesFeeSeparatorView->alpha(), c.feeSeparator);
        EXPECT_EQ(parts().safeRidesFeeUnitLabel->alpha(), c.feeCaption);
    }
}

TEST_F(RQVehicleSelectionDetailsRatesViewTest, AProductWithoutBothRatesShowsItsFareMessageAndLink)
{
    struct Case {
        const char* what;
        std::string product;
        const char* message;
        const char* link;
    };
    // The first product has both rates, yet its fare message takes precedence. Its link is shown
    // in capitals without the scheme and the www prefix. The second lacks a per-minute rate and
    // falls back to the general caption and the default link. Keep it last, because the tap after
    // the loop acts on whatever product the card shows then.
    const Case cases[] = {
        { "a fare message", R"("fare": {"perMinute": "$1", "perDistanceUnit": "$2"}, "fareMessage": "Flat fares in town", "fareDetailsUrl": "https://www.tavo.com/fares")",
            "FLAT FARES IN TOWN", "TAVO.COM/FARES" },
        { "no per-minute rate", R"("fare": {"perDistanceUnit": "$2"})", "FARE", "TAVO.COM/CITIES" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        card->updateForVehicleView(productFromJson(R"({"id": 8, "description": "Eco", )" + c.product + "}"), false);
        EXPECT_EQ(parts().fareMessageLabel->text(), c.message);
        EXPECT_EQ(parts().fareMessageLabel->alpha(), 1);
        EXPECT_EQ(parts().ratesDataView->alpha(), 0);
        EXPECT_EQ(parts().fareDetailsURLButton->titleForState(platform::ControlState::Normal), c.link);
        EXPECT_EQ(card->accessibilityValue(), std::string(c.message) + " " + c.link);
    }
    const auto& link = *parts().fareDetailsURLButton;
    window->tap(link.convertPoint(link.bounds().center(), nullptr));
    // The tap must open the default address in full, not the shortened text on the button.
    EXPECT_EQ(platform::Application::shared().openedURLsForTesting().back(),
        RQVehicleSelectionDetailsRatesView::defaultFareDetailsURLString());
}

TEST_F(RQVehicleSelectionDetailsRatesViewTest, ASurgeGrowsTheCardUpwardWithItsHeader)
{
    card->updateForVehicleView(priced(kFullFare), false);
    EXPECT_EQ(card->ratesView()->frame().origin.y, RQVehicleSelectionDetailsRatesView::kSurgeHeaderHeight);
    // The height of the rates background is read again for each check, since it may differ between
    // products; the 77 and 62 points above it are fixed.
    EXPECT_DOUBLE_EQ(cardBottom(), 77 + 62 + parts().ratesBackgroundView->frame().size.height);

    // Being the second update, this one really is animated. The surge has a per-minute rate but no
    // per-distance rate, so $0.63 replaces $0.30 while $1.50 stays.
    card->updateForVehicleView(priced(kFullFare, R"("surge": {"multiplier": 2.1, "perMinute": "$0.63"})"), true);
    EXPECT_TRUE(card->isUpdatingVehicleView());
    settle();
    EXPECT_FALSE(card->isUpdatingVehicleView());
    // The top moves up by the height of the surge header, from kSurgeHeaderHeight to 0, and the
    // bottom still follows the same sum as before.
    EXPECT_EQ(card->ratesView()->frame().origin.y, 0);
    EXPECT_DOUBLE_EQ(cardBottom(), 77 + 62 + parts().ratesBackgroundView->frame().size.height);
    EXPECT_EQ(parts().surgeMultiplierLabel->text(), "2.1");
    EXPECT_EQ(parts().ratePerMinuteLabel->text(), "$0.63") << "the surge's rate where it has one";
    EXPECT_EQ(parts().ratePerDistanceLabel->text(), "$1.50");
    EXPECT_NE(parts().adjustedRatesSurgeLabel->text().find("2.1x THE NORMAL FARE"), std::string::npos)
        << parts().adjustedRatesSurgeLabel->text();
    EXPECT_EQ(parts().adjustedRatesSurgeLabel->alpha(), 1);
}

TEST_F(RQVehicleSelectionDetailsRatesViewTest, AnEtaThatArrivesDuringAnAnimatedUpdateShowsWhenTheTextsChangeOrAtTheEnd)
{
    // Uses up the first update, which is never animated; without it the next call would not
    // animate either and there would be no phase in which an ETA is held.
    card->updateForVehicleView(priced(kFullFare), false);
    auto other = product(9, "Lux", R"("fare": {)" + kFullFare + "}");

    card->updateForVehicleView(other, true);
    card->setEtaDictionary({ { "9", "4 min" } });
    EXPECT_EQ(parts().etaLabel->text(), "--") << "held while fading out";
    // 200 ms brings the update to the point where the old texts have faded out and the new ones
    // are put in, with the waiting ETA among them.
    clock().advance(200ms);
    runPending();
    EXPECT_EQ(parts().etaLabel->text(), "4 MIN") << "taken with the new texts";

    // The texts have already changed but the update is still running, so this ETA waits for its
    // end.
    card->setEtaDictionary({ { "9", "6 min" } });
    EXPECT_EQ(parts().etaLabel->text(), "4 MIN");
    settle();
    EXPECT_EQ(parts().etaLabel->text(), "6 MIN") << "taken when the update ends";
}

TEST_F(RQVehicleSelectionDetailsRatesViewTest, OnlyTheCardTakesTouches)
{
    card->updateForVehicleView(priced(kFullFare), false);
    const auto frame = card->ratesView()->frame();
    EXPECT_TRUE(card->pointInside({ frame.midX(), frame.midY() }, nullptr));
    // The rates view is inset from the sides of the card, so a point 5 points from the left edge
    // lies beside it and is refused, as is one 5 points below it.
    EXPECT_FALSE(card->pointInside({ 5, frame.midY() }, nullptr));
    EXPECT_FALSE(card->pointInside({ frame.midX(), frame.maxY() + 5 }, nullptr));
}

TEST_F(RQVehicleSelectionDetailsRatesViewTest, AScreenReaderHearsTheRates)
{
    card->updateForVehicleView(priced(kFullFare + R"(, "type": "timeAndDistance")"), false);
    EXPECT_EQ(card->accessibilityLabel(), "Eco Rates");
    // The rows are joined with plus signs and the two rates with the word from the fare type. The
    // comparison is exact: the double space before "and" and the space at the end belong to the
    // expected value.
    EXPECT_EQ(card->accessibilityValue(), "$2.00 Base fare + $1.00 Safe rides fee + $0.30 / MIN  and $1.50 / KM ");
}

} // namespace
} // namespace tavo::test
