/*
 * Checks the strip that shows a pool trip's state through a picture, a line of text and a
 * discount. After setTrip(), a parse() of new JSON is enough to move the strip on, because it
 * follows the trip through its view model. Time passes when a test advances the clock, so an
 * animation can be looked at on a chosen picture or partway through a count. The order of the
 * states matters: the discount shown while matching is where the count starts once a partner is
 * found.
 */
#include "rider/Trip/RQTripStatusView.h"

#include "PoolTripSupport.h"
#include "rider/UI/RQCountingLabel.h"
#include "support/Snapshots.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using rider::RQTripStatusView;

class RQTripStatusViewTest : public PoolTripTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up before the strip is made, and a test can replace the strip
        // later.
        PoolTripTest::SetUp();
        strip = RQTripStatusView::create();
        strip->setFrame({ 0, 0, 375, 40 });
    }
    std::string line() const
    {
        const auto& text = strip->statusLabel()->attributedText();
        // A label without attributed text reads as an empty line, so a strip that has shown
        // nothing can be compared as well.
        return text ? text->string() : "";
    }
    const platform::ImageView& indicator() const { return *strip->statusIndicatorView(); }
    std::string discount() const { return strip->discountLabel()->text(); }

    std::shared_ptr<RQTripStatusView> strip;
};

TEST_F(RQTripStatusViewTest, ItsPicturesAreAllThere)
{
    const struct {
        const RQTripStatusView::Images& images;
        std::size_t count;
    } sequences[] = {
        { strip->pulseAnimationImages(), 35 },
        { strip->checkmarkIntroImages(), 17 },
        { strip->checkmarkOutImages(), 18 },
    };
    for (const auto& sequence : sequences) {
        // Stops at a wrong count; the loop after it then looks for single pictures that failed to
        // load.
        ASSERT_EQ(sequence.images.size(), sequence.count);
        for (const auto& image : sequence.images)
            EXPECT_TRUE(image);
    }
    EXPECT_TRUE(RQTripStatusView::ridePoolImage());
    EXPECT_EQ(strip->intrinsicContentSize().height, 40);
    // The pattern's number is filled in for each picture, and index 1 must give the same picture
    // as the strip's own sequence has there.
    EXPECT_EQ(RQTripStatusView::animationImagesForFrameCount(2, "Pulse_%i_.png")[1], strip->pulseAnimationImages()[1]);
}

TEST_F(RQTripStatusViewTest, MatchingPulsesForEverWithTheLineAndDiscountAtOnce)
{
    parse(R"({"extraStates": {"FerrolaMatching": {"promoString": "10"}}})");
    strip->setTrip(trip);
    EXPECT_EQ(line(), "MATCHING");
    EXPECT_EQ(discount(), "10");
    EXPECT_EQ(strip->discountHeaderLabel()->text(), "SAVING");
    EXPECT_EQ(strip->discountPercentageLabel()->text(), "%");
    EXPECT_TRUE(indicator().isAnimating());
    EXPECT_EQ(indicator().displayedImage(), strip->pulseAnimationImages()[0]);
    // The step is a hair over a thirtieth of a second, so five of them come to 166,666,670 ns and
    // pass the start of picture 5 instead of falling just short of it.
    clock().advance(5 * 33'333'334ns); // Five pictures at 30 a second.
    EXPECT_EQ(indicator().displayedImage(), strip->pulseAnimationImages()[5]);
    // Ten seconds is more than eight rounds of 35 pictures at 30 a second, so a sequence with an
    // end would have stopped.
    clock().advance(10s);
    EXPECT_TRUE(indicator().isAnimating());
}

TEST_F(RQTripStatusViewTest, MatchedShowsTheMessageCountsTheDiscountThenShowsThePartner)
{
    // Starting in the matching state gives the strip the 10 from which the discount later counts
    // up.
    parse(poolTrip(0, "Matching", "10").c_str());
    strip->setTrip(trip);
    parse(poolTrip(0, "Matched", "30").c_str());

    // The check mark plays once and rests on its last picture; the line pushes in.
    EXPECT_EQ(indicator().displayedImage(), strip->checkmarkIntroImages()[0]);
    EXPECT_EQ(line(), "MATCHED");
    // The new discount is 30, but the old one stays while the message comes in.
    EXPECT_EQ(discount(), "10");
    clock().advance(250ms);
    // Counting up from the matching discount, over one second.
    clock().advance(500ms);
    // This is 750 ms after the match. The value is tested against its bounds alone, as its exact
    // size depends on the pace of the count.
    const int midway = std::stoi(discount());
    EXPECT_GT(midway, 10);
    EXPECT_LT(midway, 30);
    EXPECT_FALSE(indicator().isAnimating());
    EXPECT_EQ(indicator().displayedImage(), strip->checkmarkIntroImages().back());
    // At 1250 ms the count has ended, the partner's line has replaced the message and the check
    // mark has begun to leave.
    clock().advance(500ms);
    EXPECT_EQ(discount(), "30");
    EXPECT_EQ(line(), "SHARING WITH OTHER");
    EXPECT_EQ(indicator().displayedImage(), strip->checkmarkOutImages()[0]);
    clock().advance(1s);
    EXPECT_EQ(indicator().displayedImage(), RQTripStatusView::ridePoolImage());
}

TEST_F(RQTripStatusViewTest, AllYoursStopsThePicturesAndDissolvesToThePoolIcon)
{
    parse(poolTrip(2, "Matched", "30").c_str());
    strip->setTrip(trip);
    // Stops early in the matched sequence, so the next state has to interrupt steps that are still
    // to come.
    clock().advance(100ms);
    parse(poolTrip(2, "NotMatched", "30").c_str());
    EXPECT_FALSE(indicator().isAnimating());
    EXPECT_EQ(indicator().image(), RQTripStatusView::ridePoolImage());
    EXPECT_EQ(line(), "THE CAR IS ALL YOURS");
    EXPECT_EQ(discount(), "30");
    // The overtaken matched sequence does not come back.
    clock().advance(3s);
    EXPECT_EQ(line(), "THE CAR IS ALL YOURS");
    EXPECT_EQ(indicator().displayedImage(), RQTripStatusView::ridePoolImage());
}

TEST_F(RQTripStatusViewTest, APartnersNameOrDiscountArrivingWithinTheStateShows)
{
    parse(poolTrip(0, "Matched", "30", "").c_str()); // No name yet.
    strip->setTrip(trip);
    // Lets the matched sequence finish, so that what follows is an update within a resting state.
    clock().advance(3s);
    ASSERT_EQ(line(), "SHARING WITH ANOTHER RIDER");
    parse(poolTrip(1, "Matched", "35", "Kim").c_str());
    EXPECT_EQ(strip->tripStatusViewModel()->state(), 2u);
    // The clock has not moved since the parse: the name and the discount are put in place at once,
    // with no message and no counting.
    EXPECT_EQ(line(), "SHARING WITH KIM");
    EXPECT_EQ(discount(), "35");
}

TEST_F(RQTripStatusViewTest, TheSameTripAgainMakesANewModelWithoutAnimatingAgain)
{
    parse(poolTrip(0, "Matching", "10").c_str());
    strip->setTrip(trip);
    // Holding on to the first model keeps its address in use, so the comparison below cannot be
    // fooled by a new model at the same place.
    const auto first = strip->tripStatusViewModel();
    // Half a second takes the pulse well past its first picture, so a restart would show.
    clock().advance(500ms);
    const auto shown = indicator().displayedImage();
    strip->setTrip(trip);
    EXPECT_NE(strip->tripStatusViewModel(), first);
    EXPECT_EQ(indicator().displayedImage(), shown); // The pulse was not restarted.
    EXPECT_EQ(line(), "MATCHING");
}

TEST_F(RQTripStatusViewTest, NoPoolStateChangesNothing)
{
    parse("{}");
    strip->setTrip(trip);
    EXPECT_EQ(line(), "");
    EXPECT_FALSE(indicator().isAnimating());
    // With no pool state the strip rests on the pool icon.
    EXPECT_EQ(indicator().image(), RQTripStatusView::ridePoolImage());
}

TEST_F(RQTripStatusViewTest, LooksLikeItsReviewPictures)
{
    for (double width : { 375.0, 320.0 }) {
        const auto name = "pool_status_partner_" + std::to_string(static_cast<int>(width)) + ".png";
        SCOPED_TRACE(name);
        // A new strip for each width starts without the line and discount of the round before.
        strip = RQTripStatusView::create();
        strip->setFrame({ 0, 0, width, 40 });
        parse(poolTrip(0, "Matching", "10").c_str());
        strip->setTrip(trip);
        parse(poolTrip(1, "Matched", "25", "Kim").c_str());
        // Waits until the matched sequence is over, so the picture shows the strip at rest with
        // the partner's name.
        clock().advance(3s);
        strip->layoutIfNeeded();
        expectLooksLike(*platform::Renderer::renderView(*strip), snapshotsBeside(__FILE__), name);
    }
}

} // namespace
} // namespace tavo::test
