/*
 * Checks the fare comparison gauge on its own and then the module that combines it with the
 * arrival and seat labels and the estimate button. Products are built from JSON text; handing one
 * to the module sets both labels, the gauge and whether the button works, using an arrival
 * dictionary and a list of compared products given separately. Animated changes finish once the
 * test clock is advanced and pending work is run, so end states are read after that step.
 */
#include "rider/Request/RQFareComparisonModule.h"

#include "ProductPickerTestSupport.h"
#include "rider/Request/RQFareComparisonGraphView.h"
#include "rider/Request/RQFareComparisonLabelView.h"
#include "rider/UI/RQButton.h"

#include "support/Snapshots.h"
#include "support/Taps.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/Renderer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavo::test {
namespace {

using rider::RQFareComparisonGraphView;
using rider::RQFareComparisonModule;

// A product with a minimum fare text and seats.
std::shared_ptr<rider::RQVehicleViewRider> pricedProduct(int id, const std::string& minimum, int capacity = 4)
{
    // The minimum goes into the JSON text as it is, so it must not contain a quote or a backslash.
    // pricedProduct(7, "$5.00") is product 7, named P7, with four seats.
    return product(id, "P" + std::to_string(id),
        R"("capacity": )" + std::to_string(capacity) + R"(, "allowFareEstimate": true, "fare": {"minimum": ")" + minimum + R"("})");
}

double seconds(platform::Duration d)
{
    return std::chrono::duration<double>(d).count();
}

class RQFareComparisonGraphViewTest : public ProductPickerTest {
protected:
    void SetUp() override
    {
        ProductPickerTest::SetUp();
        graph = RQFareComparisonGraphView::create({ 20, 300, 315, 71 });
        window->addSubview(graph);
        window->layoutIfNeeded();
    }
    void TearDown() override
    {
        graph.reset();
        ProductPickerTest::TearDown();
    }
    // Duration of the first animation found on the blue part, or nothing when none was started;
    // the loop returns in its first pass.
    std::optional<double> fillAnimationSeconds() const
    {
        for (const auto& key : graph->lineFillView()->layer()->animationKeys())
            return seconds(graph->lineFillView()->layer()->animationForKey(key)->duration());
        return std::nullopt;
    }
    std::shared_ptr<RQFareComparisonGraphView> graph;
};

TEST_F(RQFareComparisonGraphViewTest, TheBlueShareFollowsTheValueAtTwoSecondsAWholeBar)
{
    const auto line = graph->lineView()->frame();
    EXPECT_EQ(line, (platform::Rect { (315 - 193) / 2.0, 34, 193, 3 }));
    EXPECT_EQ(graph->dollarLabel()->frame(), (platform::Rect { 0, 0, line.x(), 71 }));
    EXPECT_EQ(graph->fourDollarLabel()->text(), "$$$$");

    struct Step {
        double value;
        double width;
        std::optional<double> animationSeconds;
    };
    // Each step starts where the one before ended, and the time is two seconds times the distance:
    // 0.2 to 0.7 takes 1.0 s, 0.7 to 1 takes 0.6 s. The -1 is held at 0, a whole bar away from 1,
    // hence 2.0 s.
    const Step steps[] = {
        { 0.2, 0.2 * 193, 0.4 },
        { 0.7, 0.7 * 193, 1.0 },
        // The same value again starts nothing.
        { 0.7, 0.7 * 193, std::nullopt },
        { 1, 193, 0.6 },
        // Beyond the bar: held at its ends.
        { 3, 193, std::nullopt },
        { -1, 0, 2.0 },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.value);
        // Clears the previous step's animation, since the clock is not advanced here to let it run
        // out; otherwise a step that starts nothing would appear to animate.
        graph->lineFillView()->layer()->removeAllAnimations();
        graph->setValue(step.value, true);
        EXPECT_NEAR(graph->lineFillView()->frame().width(), step.width, 1e-9);
        EXPECT_NEAR(graph->lineFillView()->frame().x(), line.x(), 1e-9) << "the blue starts at the bar's left end";
        const auto animated = fillAnimationSeconds();
        ASSERT_EQ(animated.has_value(), step.animationSeconds.has_value());
        if (animated) {
            EXPECT_NEAR(*animated, *step.animationSeconds, 1e-6);
        }
    }
}

TEST_F(RQFareComparisonGraphViewTest, LooksLikeAGaugeAtTwoFifths)
{
    graph->setValue(0.4, false);
    auto card = platform::View::create({ 0, 0, 315, 71 });
    card->setBackgroundColor(platform::Color::white());
    graph->setFrame(card->bounds());
    card->addSubview(graph);
    window->addSubview(card);
    window->layoutIfNeeded();
    clock().advance(std::chrono::seconds(1));
    runPending();
    expectLooksLike(*platform::Renderer::renderView(*card), snapshotsBeside(__FILE__), "fare_comparison_graph.png");
}

class RQFareComparisonModuleTest : public ProductPickerTest {
protected:
    void SetUp() override
    {
        ProductPickerTest::SetUp();
        module = RQFareComparisonModule::create();
        module->view()->setFrame({ 0, 300, 375, RQFareComparisonModule::kHeight });
        window->addSubview(module->view());
        window->layoutIfNeeded();
    }
    void TearDown() override
    {
        module.reset();
        ProductPickerTest::TearDown();
    }
    // The figures once every fade has ended.
    std::string eta()
    {
        clock().advance(std::chrono::seconds(1));
        runPending();
        return module->leftLabel()->infoLabel()->text();
    }
    // Does not advance the clock, so after a product change eta() must be called first to let the
    // fade end.
    std::string seats() { return module->rightLabel()->infoLabel()->text(); }
    std::shared_ptr<RQFareComparisonModule> module;
};

TEST_F(RQFareComparisonModuleTest, ShowsTheProductsArrivalAndSeatsInTheRidersLanguage)
{
    EXPECT_EQ(module->leftLabel()->typeLabel()->text(), "ETA");
    EXPECT_EQ(module->rightLabel()->typeLabel()->text(), "SEATS");
    EXPECT_EQ(module->fareEstimateButton()->titleForState(platform::ControlState::Normal), "GET FARE ESTIMATE");

    module->setEtaDictionary({ { "7", 7 }, { "8", 3 } });
    module->setVehicleView(pricedProduct(7, "$5.00", 4));
    EXPECT_EQ(eta(), "7");
    EXPECT_EQ(seats(), "4 PERSONS");

    // A product whose arrival is not known says so, never "0".
    module->setVehicleView(pricedProduct(9, "$5.00", 6));
    EXPECT_EQ(eta(), "\u2014");
    EXPECT_EQ(seats(), "6 PERSONS");

    // A newer dictionary moves the shown product's arrival at once.
    module->setEtaDictionary({ { "9", 12 } });
    EXPECT_EQ(eta(), "12");
}

TEST_F(RQFareComparisonModuleTest, TheSameProductByIdChangesNothingAndAnotherObjectOfItIsTheSame)
{
    module->setEtaDictionary({ { "7", 7 } });
    module->setVehicleView(pricedProduct(7, "$5.00", 4));
    EXPECT_EQ(eta(), "7");
    EXPECT_EQ(seats(), "4 PERSONS");
    // The same product, parsed afresh from a later ping: no new fade, no jump.
    module->setVehicleView(pricedProduct(7, "$5.00", 5));
    // The later object has five seats, yet the text stays at four: the id alone decides whether
    // the product is new. The label is read without eta(), so a fade begun by mistake would not
    // have had time to finish.
    EXPECT_EQ(module->rightLabel()->infoLabel()->text(), "4 PERSONS");
    EXPECT_EQ(module->rightLabel()->labelForCrossfade()->alpha(), 0);
}

TEST_F(RQFareComparisonModuleTest, TheGaugeComparesTheMinimumFaresAndHidesWithoutThem)
{
    const RQFareComparisonModule::VehicleViews city { pricedProduct(1, "$5.00"), pricedProduct(2, "$12.50"),
        pricedProduct(3, "$25.00") };
    module->setComparedVehicleViews(city);
    struct Case {
        std::shared_ptr<rider::RQVehicleViewRider> product;
        std::optional<double> value;
    };
    // The gauge shows a minimum fare as a share of the highest one compared: 5 / 25 = 0.2 and 12.5
    // / 25 = 0.5. A fare text without a number, or a product without a fare, gives no value and
    // the gauge hides.
    const Case cases[] = {
        { city[0], 0.2 },
        { city[1], 0.5 },
        { city[2], 1.0 },
        { pricedProduct(4, "free"), std::nullopt },
        { product(5, "No rate"), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product->shortDescription().value_or(""));
        module->setVehicleView(c.product);
        EXPECT_EQ(module->graphView()->isHidden(), !c.value);
        if (c.value) {
            EXPECT_NEAR(module->graphView()->value(), *c.value, 1e-9);
        }
    }
}

TEST_F(RQFareComparisonModuleTest, ReadsTheAmountOfAFareText)
{
    struct Case {
        const char* text;
        std::optional<double> amount;
    };
    // The same comma is read in two ways. Two digits follow it in 12,50, where it is the decimal
    // sign, and three follow it in 1,200, where it groups thousands. With a point after it, as in
    // 1,234.50, it groups as well. A text without digits gives no amount, not zero.
    const Case cases[] = {
        { "$5.00", 5 },
        { "$1,234.50", 1234.5 },
        { "12,50 \u20ac", 12.5 },
        { "\u00a51,200", 1200 },
        { "R$ 7", 7 },
        { "free", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RQFareComparisonModule::fareAmount(c.text), c.amount);
    }
}

TEST_F(RQFareComparisonModuleTest, TheButtonAsksForTheShownProductsFareEstimate)
{
    int asked = 0;
    // The handler refers to a local counter, so it must not be called once the test body has
    // ended.
    module->setFareEstimateHandler([&asked](RQFareComparisonModule&) { ++asked; });
    EXPECT_FALSE(tap(*module->fareEstimateButton())) << "no product shown yet";
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(module->fareEstimateButton()->isEnabled());
    module->setVehicleView(pricedProduct(7, "$5.00"));
    EXPECT_TRUE(module->fareEstimateButton()->isEnabled());
    ASSERT_TRUE(tap(*module->fareEstimateButton()));
    EXPECT_EQ(asked, 1);
}

TEST_F(RQFareComparisonModuleTest, ACrossFadeEndsOnTheNewestText)
{
    auto& label = *module->leftLabel();
    label.setInformationText("5", true);
    // The second text arrives before the clock has moved, while the first fade is still under way;
    // the end state must be that of the later text, with the helper label for the fade hidden
    // again.
    label.setInformationText("6", true);
    clock().advance(std::chrono::seconds(1));
    runPending();
    EXPECT_EQ(label.infoLabel()->text(), "6");
    EXPECT_EQ(label.infoLabel()->alpha(), 1);
    EXPECT_EQ(label.labelForCrossfade()->alpha(), 0);
    label.setInformationText("6", true);
    EXPECT_TRUE(label.infoLabel()->layer()->animationKeys().empty()) << "the same text again does not fade";
}

} // namespace
} // namespace tavo::test
