// The products' taglines on the request screen of the application the program runs, against the
// in-process sandbox (POOL and BLACK have taglines): the strip over the product picker tells the
// chosen product's tagline, whole, above the picker and its row of sub-products, and a tap on it
// opens that product's rates.

#include "HeadlessApplicationFixture.h"

#include "support/Snapshots.h"
#include "support/ViewTexts.h"

#include "platform/graphics/TextLayout.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include "rider/Request/RQRequestViewController.h"
#include "rider/Request/RQVehicleSelectionDetailsRatesView.h"
#include "rider/Request/RQVehicleSelectionView.h"
#include "rider/Request/RQVehicleTaglineControl.h"

#include <string>
#include <vector>

namespace tavo::test {
namespace {

constexpr int kPool = 11;
constexpr int kBlack = 3;

// A label's text as it is drawn in its bounds: whole, or followed by " (cut)" when lines are
// dropped or the last one truncated.
std::string drawnText(const platform::Label& label)
{
    platform::ParagraphStyle style;
    style.alignment = label.textAlignment();
    style.lineBreakMode = label.lineBreakMode();
    style.maxLines = label.numberOfLines();
    const double scale = label.fittingScaleFactor();
    const auto bounds = label.bounds();
    bool cut = false;
    if (label.attributedText()) {
        auto text = *label.attributedText();
        text.updateAttributes(0, text.length(), [scale](platform::TextAttributes& a) { a.font = a.font.withSize(a.font.size() * scale); });
        cut = platform::TextLayout(text, style, bounds.width(), bounds.height()).isTruncated();
    } else {
        platform::TextAttributes attributes;
        attributes.font = label.font().withSize(label.font().size() * scale);
        cut = platform::TextLayout(label.text(), attributes, style, bounds.width(), bounds.height()).isTruncated();
    }
    return cut ? label.text() + " (cut)" : label.text();
}

void collectDrawnTexts(const platform::View& view, std::vector<std::string>& texts)
{
    if (view.isHidden() || view.alpha() == 0)
        return;
    if (const auto* label = dynamic_cast<const platform::Label*>(&view); label && !label->text().empty())
        texts.push_back(drawnText(*label));
    for (const auto& subview : view.subviews())
        collectDrawnTexts(*subview, texts);
}

class VehicleTaglineScreenTest : public HeadlessApplicationFixture {
protected:
    void launchLooking(platform::Size screen, int sliderStyle)
    {
        platform::Screen::main().setSize(screen);
        ASSERT_TRUE(sandbox.setSliderStyle(sliderStyle));
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 2s"), std::nullopt);
    }
    // The rider taps the product's stop on the picker. The stop's square touch area reaches past
    // the screen's bottom where the stacked styles lower the slider, so the finger lands on the
    // stop itself, the area's middle, through the window as any tap does.
    std::optional<std::string> choose(int productId)
    {
        const std::string name = "vehicle button for car type with id " + std::to_string(productId);
        auto stop = platform::Accessibility::findOnScreen(name);
        if (!stop)
            return "no stop " + name;
        const auto middle = stop->convertPoint(stop->bounds().center(), nullptr);
        return run("tap-at " + std::to_string(middle.x) + " " + std::to_string(middle.y) + "\nadvance 2s");
    }
    // The strip's texts as drawn; none while no strip shows.
    static std::vector<std::string> taglineTexts()
    {
        std::vector<std::string> texts;
        auto strip = platform::Accessibility::findOnScreen("vehicle tagline");
        if (strip && platform::Accessibility::isVisibleOnScreen(*strip))
            collectDrawnTexts(*strip, texts);
        return texts;
    }
    // The texts of the open rate card; none while it is closed.
    static std::vector<std::string> rateCardTexts()
    {
        const auto& picker = requestScreen()->vehicleSelectionView();
        if (!picker || !picker->isShowingPricingDetails() || !picker->vehicleSelectionDetailsRatesView())
            return {};
        return labelTexts(*picker->vehicleSelectionDetailsRatesView());
    }
    static bool contains(const std::vector<std::string>& texts, const std::string& text)
    {
        return std::ranges::find(texts, text) != texts.end();
    }
};

const std::vector<std::string> kBlackTagline { "ARRIVE IN STYLE", "HIGH-END CARS WITH TOP-RATED DRIVERS" };
const std::vector<std::string> kPoolTagline { "SHARE THE RIDE", "UP TO 2 SEATS, WITH OTHERS GOING YOUR WAY" };

// From BLACK to POOL the strip tells POOL's tagline and opens POOL's rates; a product without a
// tagline has no strip.
TEST_F(VehicleTaglineScreenTest, TheStripFollowsTheChosenProduct)
{
    launchLooking(platform::Screen::kSize320x568, 0);
    EXPECT_EQ(taglineTexts(), std::vector<std::string> {}) << "tavoX has no tagline";

    ASSERT_EQ(choose(kBlack), std::nullopt);
    EXPECT_EQ(taglineTexts(), kBlackTagline);
    ASSERT_EQ(choose(kPool), std::nullopt);
    EXPECT_EQ(taglineTexts(), kPoolTagline);

    ASSERT_EQ(run("tap \"vehicle tagline\"\nadvance 2s"), std::nullopt);
    const auto rates = rateCardTexts();
    EXPECT_TRUE(contains(rates, "$3.50")) << "POOL's minimum fare: " << testing::PrintToString(rates);
    EXPECT_FALSE(contains(rates, "$15.00")) << "not BLACK's: " << testing::PrintToString(rates);
    ASSERT_EQ(run("tap \"vehicle tagline\"\nadvance 2s"), std::nullopt);
    EXPECT_EQ(rateCardTexts(), std::vector<std::string> {}) << "a second tap closes the rates";

    ASSERT_EQ(choose(8), std::nullopt);
    EXPECT_EQ(taglineTexts(), std::vector<std::string> {}) << "tavoX has no tagline";
}

// In the stacked slider styles BLACK's stop holds SUV too: the row of sub-products opens above
// the slider, and the strip stands above the row, whole, where the rider can tap it to open
// BLACK's rates. Review snapshots of each style at both sizes.
class VehicleTaglineStackedStyleTest : public VehicleTaglineScreenTest,
                                       public testing::WithParamInterface<std::tuple<int, platform::Size, const char*>> { };

TEST_P(VehicleTaglineStackedStyleTest, TheStripStandsWholeAboveTheRowOfSubProducts)
{
    const auto& [style, size, name] = GetParam();
    launchLooking(size, style);
    ASSERT_EQ(choose(kBlack), std::nullopt);
    ASSERT_TRUE(requestScreen()->vehicleSelectionView()->isShowingSubGroups());
    EXPECT_EQ(taglineTexts(), kBlackTagline);
    expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__),
        "tagline-style-" + std::to_string(style) + "-" + name + ".png");

    ASSERT_EQ(run("tap \"vehicle tagline\"\nadvance 2s"), std::nullopt);
    const auto rates = rateCardTexts();
    EXPECT_TRUE(contains(rates, "$15.00")) << "BLACK's minimum fare: " << testing::PrintToString(rates);
}

INSTANTIATE_TEST_SUITE_P(, VehicleTaglineStackedStyleTest,
    testing::Values(std::tuple(1, platform::Screen::kSize375x667, "375x667"), std::tuple(1, platform::Screen::kSize320x568, "320x568"),
        std::tuple(2, platform::Screen::kSize375x667, "375x667"), std::tuple(2, platform::Screen::kSize320x568, "320x568"),
        std::tuple(3, platform::Screen::kSize375x667, "375x667"), std::tuple(3, platform::Screen::kSize320x568, "320x568")),
    [](const auto& info) { return "Style" + std::to_string(std::get<0>(info.param)) + "At" + std::get<2>(info.param); });

} // namespace
} // namespace tavo::test
