/*
 * Checks the size, layout, colours and spoken text of a fare bubble that stands on a map pin. Each
 * test gives setFareQuote a fare and a tagline, either of which may be missing, and reads the
 * frames directly afterwards, so the call itself must leave the bubble measured and laid out.
 * Expected widths are computed from measured text instead of being written down, and a snapshot
 * covers the look as a whole.
 */
#include "rider/UI/RQFareQuoteView.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQFont.h"
#include "support/PlatformTest.h"
#include "support/Snapshots.h"

#include "platform/foundation/Locale.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using rider::RQFareQuoteView;

class RQFareQuoteViewTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // Fixes the language, so the spoken "ETA" does not depend on the machine's settings.
        platform::Locale::setPreferredLanguagesForTesting(std::vector<std::string> { "en" });
    }
};

// The bubble is as wide as the fare and its icon (or the tagline, when wider) with 10 points of
// room inside and 5 outside each edge; the pin stands centred under it.
TEST_F(RQFareQuoteViewTest, TheBubbleTakesTheWidthOfItsTextsAndStandsOnThePin)
{
    auto bubble = RQFareQuoteView::create();
    bubble->setFareQuote("$12-15", std::nullopt);
    const double fare = platform::TextLayout::measure("$12-15", rider::RQFont::h2()).width;
    const double icon = bubble->infoImageView()->frame().width();
    // The 20 is the room inside, 10 at each end; the 10 added in the next check is the 5 left free
    // outside each edge.
    const double inner = fare + icon + 20;
    EXPECT_DOUBLE_EQ(bubble->width(), inner + 10);
    EXPECT_EQ(bubble->height(), 68);
    EXPECT_EQ(bubble->backgroundLayer()->frame(), (platform::Rect { 5, 0, inner, 35 }));
    EXPECT_TRUE(bubble->taglineLayer()->isHidden());
    EXPECT_FALSE(bubble->backgroundLayer()->isHidden());
    // The centred row includes a gap of 5 between fare and icon that the width does not add. With
    // a fare of 50 and an icon of 10 the bubble is 90 wide and the fare starts at (90 - 65) / 2 =
    // 12.5.
    EXPECT_DOUBLE_EQ(bubble->fareLabel()->frame().x(), (bubble->width() - (fare + 5 + icon)) / 2);
    // The icon snaps to half points, whole pixels at scale 2: 67.6 becomes 67.5.
    EXPECT_DOUBLE_EQ(bubble->infoImageView()->frame().x(), std::round((bubble->fareLabel()->frame().maxX() + 5) * 2) / 2);
    EXPECT_DOUBLE_EQ(bubble->pinImageView()->frame().midX(), bubble->width() / 2);
    EXPECT_EQ(bubble->pinImageView()->frame().maxY(), 68);
    EXPECT_EQ(bubble->accessibilityLabel(), "ETA");
    EXPECT_EQ(bubble->accessibilityValue(), "$12-15");

    // A tagline adds its band above the fare; its bold parts are blue and its markers go.
    bubble->setFareQuote("$12-15", "Fares are **1.9x** higher today than usual");
    // The band is 20 high, so 68 grows to 88 here and the background from 35 to 55.
    EXPECT_EQ(bubble->height(), 88);
    EXPECT_FALSE(bubble->taglineLayer()->isHidden());
    const double tagline = std::ceil(bubble->fareTaglineLabel()->intrinsicContentSize().width);
    EXPECT_DOUBLE_EQ(bubble->width(), std::max(fare + icon, tagline) + 30);
    EXPECT_EQ(bubble->backgroundLayer()->frame().height(), 55);
    EXPECT_EQ(bubble->fareTaglineLabel()->frame().x(), 5);
    // The band takes 20 and the body under it 30 without the pointer: 20 + 30 / 2 = 35.
    EXPECT_EQ(bubble->fareLabel()->frame().midY(), 35) << "centred in the body under the band";
    EXPECT_EQ(bubble->pinImageView()->frame().maxY(), 88);
    EXPECT_EQ(bubble->accessibilityValue(), "$12-15, Fares are 1.9x higher today than usual");
    const auto& text = bubble->fareTaglineLabel()->attributedText();
    ASSERT_TRUE(text);
    // The position is looked up in the text without markers, so the colour ranges must have been
    // shifted to match once the asterisks were taken out.
    EXPECT_EQ(text->attributesAt(text->string().find("1.9x"))->color, rider::RQColor::tavoAccentBlue120());
    EXPECT_EQ(text->attributesAt(0)->color, rider::RQColor::tavoBlack60());
}

TEST_F(RQFareQuoteViewTest, WithoutAFareOnlyThePinShows)
{
    auto bubble = RQFareQuoteView::create();
    bubble->setFareQuote("$12-15", "Fares are **1.9x** higher");
    // A tagline without a fare is dropped too. Setting a full quote first makes this a test of
    // taking things away, not of an empty bubble.
    bubble->setFareQuote(std::nullopt, "Fares are **1.9x** higher");
    EXPECT_EQ(bubble->width(), bubble->pinImageView()->frame().width());
    EXPECT_EQ(bubble->height(), 88) << "the height stays";
    EXPECT_EQ(bubble->pinImageView()->frame().x(), 0);
    EXPECT_EQ(bubble->pinImageView()->frame().maxY(), 88);
    EXPECT_TRUE(bubble->backgroundLayer()->isHidden());
    EXPECT_TRUE(bubble->fareLabel()->isHidden());
    EXPECT_TRUE(bubble->infoImageView()->isHidden());
    EXPECT_TRUE(bubble->fareTaglineLabel()->isHidden());
    EXPECT_EQ(bubble->fareLabel()->text(), "");
    EXPECT_FALSE(bubble->fareTaglineLabel()->attributedText());
}

// The outline: rounded corners of 6 and a pointer 10 wide and 5 deep under the middle.
TEST_F(RQFareQuoteViewTest, TheOutlineHasRoundedCornersAndAPointerUnderTheMiddle)
{
    const platform::Path outline = RQFareQuoteView::bubblePath(100, 30);
    // The height passed in is the body's alone; the pointer adds its 5 below, giving 35.
    EXPECT_EQ(outline.bounds(), (platform::Rect { 0, 0, 100, 35 }));
    EXPECT_TRUE(outline.contains({ 50, 34 })) << "the pointer's tip";
    // The pointer spans x 45 to 55 where it leaves the body, so 44 is outside at any depth.
    EXPECT_FALSE(outline.contains({ 44, 32 })) << "beside the pointer";
    // The corner's circle has its centre at { 6, 6 }; this point is about 7.8 away from it, beyond
    // the radius of 6.
    EXPECT_FALSE(outline.contains({ 0.5, 0.5 })) << "a rounded corner";
    EXPECT_TRUE(outline.contains({ 50, 15 }));
}

TEST_F(RQFareQuoteViewTest, Snapshot)
{
    auto bubble = RQFareQuoteView::create();
    bubble->setFareQuote("$12-15", "Fares are **1.9x** higher");
    auto backdrop = platform::View::create({ 0, 0, bubble->width() + 20, bubble->height() + 20 });
    backdrop->setBackgroundColor(platform::Color::rgb(0.86, 0.89, 0.84));
    // Keeps the size that setFareQuote chose and moves the bubble 10 points in, which leaves an
    // even margin on the backdrop made 20 larger each way.
    bubble->setFrame({ 10, 10, bubble->width(), bubble->height() });
    backdrop->addSubview(bubble);
    expectLooksLike(*platform::Renderer::renderView(*backdrop), snapshotsBeside(__FILE__), "fare_quote_bubble.png");
}

} // namespace
} // namespace tavo::test
