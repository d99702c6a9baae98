/*
 * Checks the layout of an error banner made from an icon and a message. The banner has a minimum
 * height of 58 points and otherwise grows with the measured text, while a rule stays on its bottom
 * edge. The tests reach the backdrop as the first subview and the rule as the last, so they depend
 * on that order.
 */
#include "rider/UI/RQErrorView.h"

#include "KitWindowTest.h"
#include "support/Snapshots.h"

#include "rider/UI/RQColor.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using rider::RQErrorView;

// Draws the icon in code: a red disc with a one-point margin, and a white bar above a white dot,
// centred to form an exclamation mark.
std::shared_ptr<platform::Image> warningIcon()
{
    return platform::Image::draw({ 24, 24 }, 2, [](platform::Context& context) {
        context.fill(platform::Path::circle({ 12, 12 }, 11), rider::RQColor::redColor());
        context.fillRect({ 11, 5, 2, 9 }, rider::RQColor::whiteColor());
        context.fillRect({ 11, 16, 2, 2 }, rider::RQColor::whiteColor());
    });
}

class RQErrorViewTest : public tavo::test::KitWindowTest { };

TEST_F(RQErrorViewTest, ShortMessageKeepsTheBannerAtItsMinimumHeight)
{
    auto banner = RQErrorView::create(warningIcon(), "No network connection");
    EXPECT_EQ(banner->frame(), platform::Rect(0, 0, 375, 58)) << "the screen's width";
    EXPECT_EQ(banner->imageView()->frame(), platform::Rect(0, 5.5, 53, 54));
    // The text starts at 58 and is 297 wide, so it ends at 355 and leaves 20 points on the right.
    EXPECT_EQ(banner->textLabel()->frame(), platform::Rect(58, 6, 375 - 78, 54));
    const auto& rule = banner->subviews().back();
    // 56.5 + 1.5 = 58, so the rule ends exactly at the banner's lower edge.
    EXPECT_EQ(rule->frame(), platform::Rect(0, 56.5, 375, 1.5));
    EXPECT_EQ(rule->backgroundColor(), rider::RQColor::redColor());
    // The backdrop starts 40 points above the banner and is 40 + 58 = 98 high, so both end at the
    // same line.
    EXPECT_EQ(banner->subviews().front()->frame(), platform::Rect(0, -40, 375, 98)) << "black above the banner";
}

TEST_F(RQErrorViewTest, LongMessageGrowsTheBannerAndKeepsTheRuleAtTheBottom)
{
    const std::string text = "We can't reach our servers. Check that your phone is connected to the internet, "
                             "then try again. If it keeps happening, restart the application and try once more.";
    auto banner = RQErrorView::create(warningIcon(), text);
    const auto& label = *banner->textLabel();
    // With the height unbounded, only the label's width limits the text, which gives the full
    // wrapped height.
    const double fitting = label.sizeThatFits({ label.frame().width(), std::numeric_limits<double>::max() }).height;
    // The message must need more than 58 - 26 = 32 points, or the minimum height would hide the
    // growth this test is about.
    ASSERT_GT(fitting + 26, 58);
    EXPECT_DOUBLE_EQ(banner->frame().height(), fitting + 26);
    EXPECT_DOUBLE_EQ(banner->subviews().back()->frame().maxY(), banner->frame().height());
    // The short banner follows the same rule: 58 - 4 = 54.
    EXPECT_DOUBLE_EQ(label.frame().height(), banner->frame().height() - 4) << "the text follows the banner's height";

    auto shown = platform::View::create({ 0, 0, 375, 140 });
    shown->setBackgroundColor(rider::RQColor::tavoGrey20());
    // Moving the banner down by 40 brings the backdrop, which begins at -40, to the top of the
    // container and into the picture.
    banner->setFrame({ 0, 40, 375, banner->frame().height() });
    shown->addSubview(banner);
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*shown), snapshotFolder(), "error_view.png");
}

} // namespace
