// The product picker's rate card in the application the program runs, against the in-process
// sandbox: the rider opens it from the picker and reads the product's minimum fare, arrival,
// seats and rates, every text whole as drawn, on the small and the standard screen and at one
// pixel a point (a plain desktop display) as well as two.

#include "HeadlessApplicationFixture.h"

#include "support/Snapshots.h"

#include "platform/graphics/TextLayout.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"

#include "rider/Request/RQVehicleSelectionDetailsRatesView.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

struct RateCardScreen {
    platform::Size size;
    double scale;
};

class RateCardScreenTest : public HeadlessApplicationFixture, public ::testing::WithParamInterface<RateCardScreen> {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        platform::Screen::main().setSize(GetParam().size);
        platform::Screen::main().setScale(GetParam().scale);
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 2s"), std::nullopt);
    }

    // The texts of the card that its labels cut as they draw them: a line taller or wider than
    // the label showing it (labels that wrap or shrink to fit their width aside).
    static void collectClipped(const platform::View& view, std::vector<std::string>& clipped)
    {
        if (view.isHidden() || view.alpha() <= 0)
            return;
        if (auto label = dynamic_cast<const platform::Label*>(&view);
            label && !label->text().empty() && label->numberOfLines() == 1 && !label->adjustsFontSizeToFitWidth()) {
            const auto needed = platform::TextLayout::measure(label->text(), label->font());
            const auto bounds = label->bounds();
            if (needed.height > bounds.height() + 0.01 || needed.width > bounds.width() + 0.01) {
                char line[160];
                std::snprintf(line, sizeof line, "\"%s\" needs %.1fx%.1f in %.1fx%.1f", label->text().c_str(),
                    needed.width, needed.height, bounds.width(), bounds.height());
                clipped.emplace_back(line);
            }
        }
        for (const auto& child : view.subviews())
            collectClipped(*child, clipped);
    }
};

TEST_P(RateCardScreenTest, TheRateCardShowsEveryFigureWhole)
{
    ASSERT_EQ(run("hold \"vehicle slider knob\" 1s\nadvance 2s\nwait \"vehicle rate card\" 5s\n"
                  "read \"vehicle rate card\""),
        std::nullopt)
        << ::testing::PrintToString(lines());
    auto card = std::dynamic_pointer_cast<rider::RQVehicleSelectionDetailsRatesView>(
        platform::Accessibility::findOnScreen("vehicle rate card"));
    ASSERT_TRUE(card);
    const auto& parts = card->parts();
    EXPECT_TRUE(parts.minimumFareLabel->text().starts_with("$")) << parts.minimumFareLabel->text();
    EXPECT_TRUE(std::ranges::any_of(lines(), [](const auto& line) { return line.starts_with("read \"vehicle rate card\": "); }));

    std::vector<std::string> clipped;
    collectClipped(*card, clipped);
    EXPECT_TRUE(clipped.empty()) << ::testing::PrintToString(clipped);

    const auto [size, scale] = GetParam();
    char name[64];
    std::snprintf(name, sizeof name, "rate_card_%gx%g%s.png", size.width, size.height, scale == 1 ? "_scale1" : "");
    expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), name);
}

INSTANTIATE_TEST_SUITE_P(Screens, RateCardScreenTest,
    ::testing::Values(RateCardScreen { platform::Screen::kSize375x667, 2 }, RateCardScreen { platform::Screen::kSize320x568, 2 },
        RateCardScreen { platform::Screen::kSize375x667, 1 }, RateCardScreen { platform::Screen::kSize320x568, 1 }),
    [](const auto& info) {
        return std::string(info.param.size.width == 320 ? "Small" : "Standard") + (info.param.scale == 1 ? "AtScaleOne" : "");
    });

} // namespace
} // namespace tavo::test
