/*
 * Tests a view that centres a caption between two hairlines. The frames are checked after layout
 * at two screen scales, because line thickness and rounding depend on the pixel size; one more
 * test compares a picture.
 */
#include "rider/UI/RQSeparatorLabelView.h"

#include "KitWindowTest.h"
#include "support/Snapshots.h"

#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"

#include <gtest/gtest.h>

namespace {

using rider::RQSeparatorLabelView;

class RQSeparatorLabelViewTest : public tavo::test::KitWindowTest {
protected:
    void TearDown() override
    {
        // The scale belongs to the shared screen and would carry over into later tests, so it is
        // put back here.
        platform::Screen::main().setScale(platform::Screen::kDefaultScale);
        KitWindowTest::TearDown();
    }
};

TEST_F(RQSeparatorLabelViewTest, HairlinesRunFromTheEdgesToTheCaption)
{
    for (double scale : { 1.0, 2.0 }) {
        platform::Screen::main().setScale(scale);
        auto view = RQSeparatorLabelView::create({ 0, 0, 300, 20 });
        view->textLabel()->setText("OR");
        window().addSubview(view);
        window().layoutIfNeeded();
        const auto label = view->textLabel()->frame();
        const auto left = view->leftSeparatorView()->frame();
        const auto right = view->rightSeparatorView()->frame();
        EXPECT_DOUBLE_EQ(left.height(), 1 / scale) << scale;
        EXPECT_DOUBLE_EQ(right.height(), 1 / scale) << scale;
        // Centring may land between pixels, so half a pixel is allowed: 0.5 points at scale 1 and
        // 0.25 at scale 2.
        EXPECT_NEAR(label.midX(), 150, 0.5 / scale);
        EXPECT_DOUBLE_EQ(label.y(), 0);
        EXPECT_DOUBLE_EQ(label.height(), 20);
        EXPECT_DOUBLE_EQ(left.x(), 10);
        // The lines keep 10 points from the caption and 10 from the view's edges, so the right one
        // ends at 300 - 10 = 290.
        EXPECT_DOUBLE_EQ(left.maxX(), label.x() - 10);
        EXPECT_DOUBLE_EQ(right.x(), label.maxX() + 10);
        EXPECT_DOUBLE_EQ(right.maxX(), 290);
        EXPECT_NEAR(left.midY(), label.midY(), 0.5 / scale) << "to the nearest pixel";
        EXPECT_NEAR(right.midY(), label.midY(), 0.5 / scale);
        // Leaves the window empty for the view made at the next scale.
        view->removeFromSuperview();
    }
}

TEST_F(RQSeparatorLabelViewTest, Looks)
{
    auto view = RQSeparatorLabelView::create({ 0, 0, 300, 24 });
    view->setBackgroundColor(platform::Color::white());
    view->textLabel()->setText("OR");
    EXPECT_EQ(view->textLabel()->font(), rider::RQFont::narrowNews12());
    EXPECT_EQ(view->textLabel()->textColor(), rider::RQColor::tavoBlack60());
    EXPECT_EQ(view->leftSeparatorView()->backgroundColor(), rider::RQColor::tavoGrey80());
    window().addSubview(view);
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*view), snapshotFolder(), "separator_label.png");
}

} // namespace
