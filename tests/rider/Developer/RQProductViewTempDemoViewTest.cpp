// The product pager's placeholder page: the named picture fitted over the page, or, where the
// picture is missing, a black page of an opacity drawn at random, different from page to page.

#include "rider/Developer/RQProductViewTempDemoView.h"

#include "support/PlatformTest.h"

#include "platform/ui/ImageView.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

class RQProductViewTempDemoViewTest : public PlatformTest {};

TEST_F(RQProductViewTempDemoViewTest, APictureFillsThePage)
{
    auto page = rider::RQProductViewTempDemoView::create({ 0, 0, 300, 200 }, "bg_profile.png");
    page->layoutIfNeeded();
    ASSERT_TRUE(page->tempFareView()->image());
    EXPECT_EQ(page->tempFareView()->frame(), page->bounds());
    EXPECT_DOUBLE_EQ(page->backgroundColor().a, 0) << "nothing behind the picture";
}

TEST_F(RQProductViewTempDemoViewTest, AMissingPictureGivesABlackPageOfRandomOpacityThatDiffersFromPageToPage)
{
    std::vector<double> opacities;
    for (int i = 0; i < 2; ++i) {
        auto page = rider::RQProductViewTempDemoView::create({ 0, 0, 300, 200 }, "detailview_No_Such_Product.png");
        EXPECT_FALSE(page->tempFareView()->image());
        const auto colour = page->backgroundColor();
        EXPECT_EQ(colour.r + colour.g + colour.b, 0) << "black";
        EXPECT_GE(colour.a, 0);
        EXPECT_LE(colour.a, 1);
        opacities.push_back(colour.a);
    }
    EXPECT_NE(opacities[0], opacities[1]);
}

} // namespace
} // namespace tavo::test
