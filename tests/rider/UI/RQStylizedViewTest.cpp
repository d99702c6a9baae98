/*
 * Checks that a styled view hands its properties to two layers, its own and a gradient layer
 * inside it, and that the result matches a stored picture. Background and border go to the view's
 * layer, colours and locations to the gradient, and the corner radius to both.
 */
#include "rider/UI/RQStylizedView.h"

#include "KitWindowTest.h"
#include "support/Snapshots.h"

#include "rider/UI/RQColor.h"

#include "platform/ui/GradientLayer.h"
#include "platform/ui/Renderer.h"

#include <gtest/gtest.h>

namespace {

using rider::RQStylizedView;

class RQStylizedViewTest : public tavo::test::KitWindowTest { };

TEST_F(RQStylizedViewTest, PropertiesReachTheLayers)
{
    auto view = RQStylizedView::create({ 0, 0, 120, 60 });
    view->setColors({ rider::RQColor::tavoGrey40(), platform::Color::white() });
    view->setLocations({ 0, 0.75 });
    view->setCornerRadius(8);
    view->setBorderWidth(2);
    view->setBorderColor(rider::RQColor::tavoGrey120());
    view->setBackgroundColor(platform::Color::rgb(1, 0, 0));

    EXPECT_EQ(view->layer()->backgroundColor(), platform::Color::rgb(1, 0, 0));
    EXPECT_EQ(view->layer()->cornerRadius(), 8);
    EXPECT_EQ(view->layer()->borderWidth(), 2);
    EXPECT_EQ(view->layer()->borderColor(), rider::RQColor::tavoGrey120());
    const auto& gradient = view->gradientLayer();
    // Stops the test here if there is no gradient layer, since the checks below read through the
    // pointer.
    ASSERT_TRUE(gradient);
    EXPECT_EQ(gradient->superlayer(), view->layer());
    EXPECT_EQ(gradient->frame(), platform::Rect(0, 0, 120, 60)) << "fills the view from the start";
    EXPECT_EQ(gradient->colors(), view->colors());
    EXPECT_EQ(gradient->locations(), (std::vector<double> { 0, 0.75 }));
    EXPECT_EQ(gradient->cornerRadius(), 8) << "clipped to the same corners";
    EXPECT_TRUE(gradient->masksToBounds());

    // Taking the border colour away sets the layer to clear, so the earlier grey doesn't linger.
    view->setBorderColor(std::nullopt);
    EXPECT_EQ(view->layer()->borderColor(), platform::Color::clear());

    // The gradient is a separate layer with its own frame. The check comes after a layout pass, so
    // it holds whether the gradient is resized at once or during layout.
    view->setFrame({ 0, 0, 200, 90 });
    view->layoutIfNeeded();
    EXPECT_EQ(gradient->frame(), platform::Rect(0, 0, 200, 90)) << "the gradient follows the bounds";
}

TEST_F(RQStylizedViewTest, Looks)
{
    auto view = RQStylizedView::create({ 0, 0, 120, 60 });
    view->setBackgroundColor(platform::Color::white());
    view->setColors({ rider::RQColor::tavoGrey80(), platform::Color::white() });
    view->setCornerRadius(8);
    view->setBorderWidth(1);
    view->setBorderColor(rider::RQColor::tavoGrey80());
    window().addSubview(view);
    clock().advance(std::chrono::seconds(1)); // the gradient layer's own change has settled
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*view), snapshotFolder(), "stylized_view.png");
}

} // namespace
