/*
 * Checks a narrow card that shows a pickup and a dropoff address in capitals with an arrow between
 * them. Both labels and the arrow sit in a container that is centred in the card, and a line runs
 * along the card's bottom edge. Cards are made through the fixture's helper, which puts them in a
 * window and lays them out, so frames can be read straight away. Further tests cover long
 * addresses, repeated layout and rendered pictures.
 */
#include "rider/UI/RQMiniAddressView.h"

#include "KitWindowTest.h"
#include "support/Snapshots.h"

#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/graphics/TextLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using rider::RQMiniAddressView;

class RQMiniAddressViewTest : public tavo::test::KitWindowTest {
protected:
    // The layout is forced before the card is returned, as its frames would otherwise not be
    // settled yet. The window keeps the card until the test removes it.
    std::shared_ptr<RQMiniAddressView> addCard(const std::string& pickup, const std::string& dropoff, double width = 375)
    {
        auto card = RQMiniAddressView::create({ 0, 100, width, 30 }, pickup, dropoff);
        window().addSubview(card);
        window().layoutIfNeeded();
        return card;
    }
};

TEST_F(RQMiniAddressViewTest, LaysOutAddressesAroundTheArrow)
{
    struct Case {
        const char* pickup;
        const char* dropoff;
        const char* pickupShown;
        const char* dropoffShown;
        double arrowWidth;
    };
    // The arrow shows only between two addresses. With either one empty its width becomes 0, while
    // its height and the gaps on both sides stay.
    const Case cases[] = {
        { "1 market st", "pier 39", "1 MARKET ST", "PIER 39", 18 },
        { "1 market st", "", "1 MARKET ST", "", 0 },
        { "", "pier 39", "", "PIER 39", 0 },
    };
    for (const auto& c : cases) {
        auto card = addCard(c.pickup, c.dropoff);
        const auto pickup = card->pickupLabel()->frame();
        const auto dropoff = card->dropoffLabel()->frame();
        const auto arrow = card->arrowView()->frame();
        const auto container = card->addressContainerView()->frame();
        EXPECT_EQ(card->pickupLabel()->text(), c.pickupShown);
        EXPECT_EQ(card->dropoffLabel()->text(), c.dropoffShown);
        EXPECT_DOUBLE_EQ(arrow.width(), c.arrowWidth) << c.pickup << " / " << c.dropoff;
        EXPECT_DOUBLE_EQ(arrow.height(), 7);
        EXPECT_NEAR(arrow.midY(), pickup.midY(), 0.5) << "to the nearest pixel";
        // From here the parts are followed from left to right. With both labels at their least
        // width of 150 that is 15 + 150 + 7 + 18 + 7 + 150 + 15 = 362 points, which fits in the
        // card's 375.
        EXPECT_DOUBLE_EQ(pickup.x(), 15);
        EXPECT_DOUBLE_EQ(pickup.maxX() + 7, arrow.x());
        EXPECT_DOUBLE_EQ(arrow.maxX() + 7, dropoff.x());
        EXPECT_DOUBLE_EQ(dropoff.maxX() + 15, container.width());
        EXPECT_GE(pickup.width(), 150);
        EXPECT_GE(dropoff.width(), 150);
        EXPECT_DOUBLE_EQ(dropoff.y(), pickup.y());
        EXPECT_NEAR(container.midX(), 375.0 / 2, 0.5) << "centred";
        EXPECT_EQ(container.height(), 30);
        card->removeFromSuperview();
    }
}

TEST_F(RQMiniAddressViewTest, LongAddressesStayInsideTheCard)
{
    auto card = addCard("1455 market street between tenth and eleventh", "the ferry building marketplace", 400);
    const auto container = card->addressContainerView()->frame();
    EXPECT_GE(container.x(), 0);
    EXPECT_LE(container.maxX(), 400);
    const auto font = rider::RQFont::news11();
    // Measures the whole address on one line. A label narrower than that has to cut its text,
    // which is what the truncation mode below is for.
    EXPECT_LT(card->pickupLabel()->frame().width(),
        platform::TextLayout::measure(card->pickupLabel()->text(), font).width)
        << "cut at the tail, not widened";
    EXPECT_EQ(card->pickupLabel()->lineBreakMode(), platform::LineBreakMode::TruncateTail);
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*card), snapshotFolder(), "mini_address_long.png");
}

TEST_F(RQMiniAddressViewTest, KeepsOneBottomLineThroughLayoutPasses)
{
    auto card = addCard("1 market st", "pier 39");
    // Counted after the first layout, when the bottom line is already there. A layout pass that
    // added another line would raise the number.
    const auto before = card->subviews().size();
    // The heights grow, stay the same and shrink. The line must follow each time: at 44 points its
    // top is at 43, at 20 points at 19.
    for (double height : { 30.0, 44.0, 44.0, 20.0 }) {
        card->setFrame({ 0, 100, 375, height });
        card->setNeedsLayout();
        card->layoutIfNeeded();
        EXPECT_EQ(card->subviews().size(), before);
        EXPECT_EQ(card->bottomLineView()->frame(), platform::Rect(0, height - 1, 375, 1));
    }
    EXPECT_EQ(card->bottomLineView()->backgroundColor(), rider::RQColor::tavoGrey80());
}

TEST_F(RQMiniAddressViewTest, Looks)
{
    auto card = addCard("1 market st", "pier 39");
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*card), snapshotFolder(), "mini_address.png");
    // The first card may stay in the window at the same place, because each card is rendered by
    // itself.
    auto pickupOnly = addCard("1 market st", "");
    tavo::test::expectLooksLike(
        *platform::Renderer::renderView(*pickupOnly), snapshotFolder(), "mini_address_pickup_only.png");
}

} // namespace
