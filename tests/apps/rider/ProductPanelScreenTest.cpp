// The product panel that replaces the product picker for a rider in the product-view experiment,
// in the application the program runs, against the in-process sandbox, as the headless host
// drives it: the rider slides to another product and the request screen follows.

#include "HeadlessApplicationFixture.h"

#include "support/Snapshots.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Window.h"

#include "rider/Models/RQExperimentHelper.h"
#include "rider/Request/RQRequestViewController.h"

#include <cstdio>
#include <string>

namespace tavo::test {
namespace {

class ProductPanelScreenTest : public HeadlessApplicationFixture {
protected:
    // The callout's words, as a screen reader reads them.
    static std::string calloutText()
    {
        auto callout = platform::Accessibility::findOnScreen("set pickup location button");
        return callout ? callout->accessibilityLabel() : std::string("(no callout)");
    }
    // The script step that drags the slider's thumb from where it rests onto stop `stop`.
    static std::string dragThumbTo(platform::Slider& slider, double stop)
    {
        const auto bounds = slider.bounds();
        const auto track = slider.trackRectForBounds(bounds);
        const auto from = slider.thumbRectForBounds(bounds, track, slider.value());
        const auto to = slider.thumbRectForBounds(bounds, track, stop);
        const auto a = slider.convertPoint({ from.midX(), from.midY() }, nullptr);
        const auto b = slider.convertPoint({ to.midX(), to.midY() }, nullptr);
        char step[128];
        std::snprintf(step, sizeof step, "drag %.1f %.1f %.1f %.1f", a.x, a.y, b.x, b.y);
        return step;
    }
};

// At each phone size, with the picture of the open panel.
class ProductPanelAtSizeTest : public ProductPanelScreenTest, public testing::WithParamInterface<platform::Size> { };

TEST_P(ProductPanelAtSizeTest, ARiderInTheExperimentSlidesToAnotherProductAndTheScreenFollows)
{
    const auto size = GetParam();
    platform::Screen::main().setSize(size);
    ASSERT_TRUE(sandbox.setExperiment(kToken, "product_view"));
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"product slider\" 30s\nwait \"set pickup location button\" 30s\nadvance 2s"),
        std::nullopt);
    EXPECT_TRUE(rider::RQExperimentHelper::useProductView());
    EXPECT_FALSE(platform::Accessibility::findOnScreen("vehicle button for car type with id 8")) << "no picker under the panel";
    EXPECT_NE(calloutText().find("3"), std::string::npos) << "tavoX's cars are 3 minutes away: " << calloutText();

    auto slider = std::dynamic_pointer_cast<platform::Slider>(platform::Accessibility::findOnScreen("product slider"));
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->value(), 0);
    // The sandbox's products one stop each: tavoX, POOL, tavoXL, BLACK, SUV, ASSIST.
    ASSERT_EQ(slider->maximumValue(), 5);
    ASSERT_EQ(run(dragThumbTo(*slider, 3) + "\nadvance 2s"), std::nullopt);
    EXPECT_EQ(slider->value(), 3);
    EXPECT_NE(calloutText().find("6"), std::string::npos) << "BLACK's cars are 6 minutes away: " << calloutText();

    // Open, the panel shows the chosen product's arrival and seats.
    // The panel is pulled up from its bottom edge.
    char pull[96];
    std::snprintf(pull, sizeof pull, "drag %.1f %.1f %.1f %.1f\nadvance 2s", size.width / 2, size.height - 67, size.width / 2,
        size.height - 287);
    ASSERT_EQ(run(pull), std::nullopt);
    auto estimate = platform::Accessibility::findOnScreen("fare estimate button");
    ASSERT_TRUE(estimate);
    EXPECT_LT(estimate->convertPoint({}, nullptr).y, size.height) << "the comparison is on screen";
    expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__),
        "product-panel-open-" + screenSizeName(size) + ".png");
}

INSTANTIATE_TEST_SUITE_P(Sizes, ProductPanelAtSizeTest, testing::ValuesIn(kPictureSizes), pictureSizeTestName);

// The panel's own controls take the rider's taps: the option row's products and GET FARE
// ESTIMATE answer, where the panel's tap (which opens and closes it) would otherwise take every
// tap inside it.
TEST_F(ProductPanelScreenTest, TheOptionRowAndTheFareEstimateButtonTakeTheRidersTaps)
{
    platform::Screen::main().setSize(platform::Screen::kSize375x667);
    // tavoX's stop holds POOL and tavoXL too, so the row of options shows.
    ASSERT_TRUE(sandbox.setSliderStyle(1));
    ASSERT_TRUE(sandbox.setExperiment(kToken, "product_view"));
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"product slider\" 30s\nwait \"set pickup location button\" 30s\nadvance 2s"),
        std::nullopt);
    EXPECT_NE(calloutText().find("3"), std::string::npos) << "tavoX's cars are 3 minutes away: " << calloutText();

    ASSERT_EQ(run("tap \"vehicle sub-group button for car type with id 11\"\nadvance 2s"), std::nullopt);
    EXPECT_NE(calloutText().find("5"), std::string::npos) << "POOL's cars are 5 minutes away: " << calloutText();

    ASSERT_EQ(run("drag 187 600 187 300\nadvance 2s\nwait-tap \"fare estimate button\" 5s"), std::nullopt);
    ASSERT_EQ(run("tap \"fare estimate button\"\nadvance 1s\nwait \"confirm.request\" 5s"), std::nullopt)
        << "GET FARE ESTIMATE leads to the confirm step";
    EXPECT_TRUE(requestScreen()->isConfirmingRequest());
}

} // namespace
} // namespace tavo::test
