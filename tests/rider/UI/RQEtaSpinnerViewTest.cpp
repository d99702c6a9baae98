/*
 * Drives a small ETA view through setEta, clearEta and setEtaSpinnerMode, then reads the outcome
 * from its clock layer, its number and unit labels, its inner spinner and its accessibility value.
 * The fixture makes a new 30 by 30 view for each test, and two helpers tell from opacities which
 * of the two faces is up. The second argument of setEta is true just in the test about fades; the
 * third says that the text is a time of day rather than minutes.
 */
#include "rider/UI/RQEtaSpinnerView.h"

#include "rider/UI/RQSpinnerView.h"
#include "support/PlatformTest.h"

#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavo::test {
namespace {

using rider::RQEtaSpinnerView;

constexpr double kSide = 30;

class RQEtaSpinnerViewTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        eta = RQEtaSpinnerView::create({ 0, 0, kSide, kSide });
    }
    // All three values must agree, so a half-done swap, such as a number without its unit, is
    // neither this state nor showsClock.
    bool showsEta() const
    {
        return eta->clockLayer()->opacity() == 0 && eta->actualEtaLabel()->alpha() == 1 && eta->unitLabel()->alpha() == 1;
    }
    bool showsClock() const
    {
        return eta->clockLayer()->opacity() == 1 && eta->actualEtaLabel()->alpha() == 0 && eta->unitLabel()->alpha() == 0;
    }

    std::shared_ptr<RQEtaSpinnerView> eta;
};

TEST_F(RQEtaSpinnerViewTest, StartsWithTheClock)
{
    EXPECT_TRUE(showsClock());
    EXPECT_FALSE(eta->eta());
    EXPECT_FALSE(eta->spinnerView()->showTracer());
    EXPECT_EQ(eta->spinnerView()->frame(), (platform::Rect { 0, 0, 30, 30 }));
    // The clock sits 2.5 points in from each edge: 30 - 2 * 2.5 = 25.
    EXPECT_EQ(eta->clockLayer()->frame(), (platform::Rect { 2.5, 2.5, 25, 25 }));
}

TEST_F(RQEtaSpinnerViewTest, SplitsTheEtaIntoNumberAndUnit)
{
    // The unit comes from the text only for times: "12 h" still reads MIN. A number of five
    // characters drops to size 9, so "12345" and "12:45" are smaller than "1234" and "9:05".
    struct Case {
        std::optional<std::string> text;
        bool isTime;
        std::optional<std::string> eta;
        const char* number;
        const char* unit;
        double numberFontSize;
        double numberY;
    };
    // y = (30 + k - 19 + u) / 2 - 1: k 2, 4 or 6 by length; u 6 without a unit.
    const Case cases[] = {
        { "4 min", false, "4 min", "4", "MIN", 10, 5.5 },
        { "4 mins", false, "4 mins", "4", "MIN", 10, 5.5 },
        { "12 h", false, "12 h", "12", "MIN", 10, 5.5 },
        { "1234 min", false, "1234 min", "1234", "MIN", 10, 6.5 },
        { "12345 min", false, "12345 min", "12345", "MIN", 9, 7.5 },
        { "12:45", true, "12:45", "12:45", "", 9, 10.5 },
        { "12:45 PM", true, "12:45 PM", "12:45", "PM", 9, 7.5 },
        { "9:05 AM", true, "9:05 AM", "9:05", "AM", 10, 6.5 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.text);
        // Neighbouring rows can share a number, as "4 min" and "4 mins" do. Clearing between them
        // makes every row start from the clock instead of meeting the shortcut for an unchanged
        // number.
        eta->clearEta(false);
        eta->setEta(c.text, false, c.isTime);
        EXPECT_EQ(eta->eta(), c.eta);
        EXPECT_EQ(eta->actualEtaLabel()->text(), c.number);
        EXPECT_EQ(eta->unitLabel()->text(), c.unit);
        EXPECT_EQ(eta->actualEtaLabel()->font().size(), c.numberFontSize);
        EXPECT_EQ(eta->actualEtaLabel()->frame().minY(), c.numberY);
        // The unit starts where the number's box ends, so both move together when the text changes
        // its length.
        EXPECT_EQ(eta->unitLabel()->frame().minY(), c.numberY + RQEtaSpinnerView::kNumberLabelHeight);
        EXPECT_TRUE(showsEta());
        EXPECT_TRUE(eta->spinnerView()->showTracer());
    }
}

TEST_F(RQEtaSpinnerViewTest, ClearsForNoneOrMinutesWithoutAUnit)
{
    // "12:45" counts as an ETA in the table above because isTime is true there; as minutes it has
    // no unit to split off and is treated like no text at all.
    for (const auto& text : { std::optional<std::string>(), std::optional<std::string>("12:45") }) {
        SCOPED_TRACE(text.value_or("none"));
        // Something must be showing first, or the checks below would pass on an untouched view.
        eta->setEta("4 min", false, false);
        eta->setEta(text, false, false);
        EXPECT_FALSE(eta->eta());
        EXPECT_TRUE(showsClock());
        EXPECT_EQ(eta->actualEtaLabel()->text(), "");
        EXPECT_EQ(eta->unitLabel()->text(), "MIN"); // kept, unseen
        EXPECT_FALSE(eta->spinnerView()->showTracer());
        EXPECT_EQ(eta->accessibilityValue(), "Unavailable");
    }
}

TEST_F(RQEtaSpinnerViewTest, TheSameNumberAgainFadesNothing)
{
    eta->setEta("4 min", false, false);
    // A mark on the clock that a new fade would overwrite.
    eta->clockLayer()->setOpacity(0.25);
    // The number stays "4", so no fade runs and the mark survives, yet the stored text still
    // becomes "4 mins".
    eta->setEta("4 mins", true, false);
    EXPECT_EQ(eta->clockLayer()->opacity(), 0.25);
    EXPECT_EQ(eta->eta(), "4 mins");
    // A new number does fade and sets the clock to 0, which shows that the mark above would have
    // been lost had a fade run.
    eta->setEta("5 min", true, false);
    EXPECT_EQ(eta->clockLayer()->opacity(), 0);
}

TEST_F(RQEtaSpinnerViewTest, TheModeCanHoldTheTracerOnOrOff)
{
    struct Case {
        int mode;
        bool withEta;
        bool tracer;
    };
    const Case cases[] = {
        { RQEtaSpinnerView::kModeFollowsEta, true, true },
        { RQEtaSpinnerView::kModeFollowsEta, false, false },
        { RQEtaSpinnerView::kModeTracerOff, true, false },
        { RQEtaSpinnerView::kModeTracerOff, false, false },
        { RQEtaSpinnerView::kModeTracerOn, true, true },
        { RQEtaSpinnerView::kModeTracerOn, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.withEta);
        eta->setEtaSpinnerMode(7); // stored only: the next mode is always a change
        EXPECT_EQ(eta->etaSpinnerMode(), 7);
        eta->clearEta(false);
        if (c.withEta)
            eta->setEta("3 min", false, false);
        eta->setEtaSpinnerMode(c.mode);
        EXPECT_EQ(eta->spinnerView()->showTracer(), c.tracer);
        // The ETA changing under the mode keeps to it.
        eta->setEta(c.withEta ? std::nullopt : std::optional<std::string>("6 min"), false, false);
        // The flip turns an ETA into none or none into an ETA. When the tracer follows it, "3 min"
        // to none gives false, which is !withEta; the two fixed modes keep the row's value.
        EXPECT_EQ(eta->spinnerView()->showTracer(), c.mode == RQEtaSpinnerView::kModeFollowsEta ? !c.withEta : c.tracer);
    }
}

TEST_F(RQEtaSpinnerViewTest, ReadsAsTheEta)
{
    EXPECT_TRUE(eta->isAccessibilityElement());
    EXPECT_EQ(eta->accessibilityLabel(), "ETA");
    EXPECT_EQ(eta->accessibilityValue(), "Unavailable");
    eta->setEta("4 min", false, false);
    EXPECT_EQ(eta->accessibilityValue(), "4 min");
}

} // namespace
} // namespace tavo::test
