/*
 * Feeds ratings and receipts to the trip card and checks what its labels then say and where its
 * parts stand. A rating goes in directly or inside a receipt, and both ways end in the one rating
 * label, whose colored text runs are read back to count the dark stars. The fixture builds a new
 * card for each test, but the cases within a test share it, so each case must overwrite what the
 * last one left.
 */
#include "rider/Trip/RQTripDetailsCollectionViewCell.h"

#include "rider/UI/RQColor.h"

#include "TripHistorySupport.h"
#include "support/PlatformTest.h"

#include "platform/graphics/AttributedString.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

namespace {

using namespace tavo::test;

// How many of the rating label's stars are dark.
int tripCardDarkStars(const platform::Label& label)
{
    // A label without attributed text counts as having no dark stars, so a canceled card gives 0
    // with plain text as well as with runs in another color.
    const auto& text = label.attributedText();
    if (!text)
        return 0;
    int dark = 0;
    for (const auto& run : text->runs()) {
        if (run.attributes.color != rider::RQColor::tavoBlack80())
            continue;
        // A star takes three bytes in UTF-8, E2 98 85. The last two start with the bits 10 and are
        // skipped, so two dark stars, six bytes, count as 2.
        for (unsigned char c : run.text)
            dark += (c & 0xC0) != 0x80; // One per character, not per byte.
    }
    return dark;
}

class RQTripDetailsCollectionViewCellTest : public PlatformTest {
protected:
    std::shared_ptr<rider::RQTripDetailsCollectionViewCell> cell
        = rider::RQTripDetailsCollectionViewCell::create({ 0, 0, 375, rider::RQTripDetailsCollectionViewCell::cellHeight() });
};

TEST_F(RQTripDetailsCollectionViewCellTest, DarkensAsManyStarsAsTheRatingWithinFive)
{
    // The text keeps its five stars whatever the rating. Only the number of dark ones moves, held
    // between 0 and 5, so 7 gives 5 and -2 gives 0.
    const std::pair<int, int> cases[] = { { 0, 0 }, { 1, 1 }, { 4, 4 }, { 5, 5 }, { 7, 5 }, { -2, 0 } };
    for (const auto& [rating, dark] : cases) {
        SCOPED_TRACE(rating);
        cell->setRating(rating);
        EXPECT_EQ(tripCardDarkStars(*cell->ratingLabel()), dark);
        EXPECT_EQ(cell->ratingLabel()->text(), "★★★★★");
    }
}

TEST_F(RQTripDetailsCollectionViewCellTest, ShowsTheRatingOfATripThatHappenedAndTheCanceledTextsOtherwise)
{
    struct Case {
        platform::Json status;
        platform::Json rating;
        const char* title;
        const char* ratingText;
        int dark;
    };
    const Case cases[] = {
        { "completed", 4, "YOUR RATING", "★★★★★", 4 },
        { "fare_split", 5, "YOUR RATING", "★★★★★", 5 },
        { "completed", nullptr, "YOUR RATING", "★★★★★", 0 },
        { "completed", 9, "YOUR RATING", "★★★★★", 5 },
        { "canceled", 4, "CANCELED", "RIDE", 0 },
        { "driver_canceled", 4, "CANCELED", "RIDE", 0 },
        { nullptr, 4, "CANCELED", "RIDE", 0 },
        // Back to a completed trip: the stars come back on a card that showed a canceled one.
        { "completed", 2, "YOUR RATING", "★★★★★", 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status.dump() + " " + c.rating.dump());
        auto json = shortTripJson("trip-1");
        json["status"] = c.status;
        json["driver_rating"] = c.rating;
        json["driver_name"] = "Ana Lima";
        auto receipt = receiptFromJson(json);
        ASSERT_TRUE(receipt);
        cell->updateWithTripReceipt(*receipt);
        EXPECT_EQ(cell->ratingTitleLabel()->text(), c.title);
        EXPECT_EQ(cell->ratingLabel()->text(), c.ratingText);
        EXPECT_EQ(tripCardDarkStars(*cell->ratingLabel()), c.dark);
        EXPECT_EQ(cell->textLabel()->text(), "ANA LIMA");
        EXPECT_EQ(cell->infoTextLabel()->text(), "$14.20");
        EXPECT_EQ(cell->infoTextTitleLabel()->text(), "TOTAL FARE");
    }
}

TEST_F(RQTripDetailsCollectionViewCellTest, ThePhotoStandsOverTheTopOfTheCard)
{
    auto receipt = receiptFromJson(shortTripJson("trip-1"));
    cell->updateWithTripReceipt(*receipt);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->imageView()->frame(), platform::Rect((375 - 75) / 2.0, 0, 75, 75));
    EXPECT_DOUBLE_EQ(cell->containerView()->frame().y(), 22.5);
    // The button's frame is in the container's coordinates, so the container's top is added: the
    // button ends at 140 in the cell, 20 above the bottom edge at 160.
    EXPECT_DOUBLE_EQ(cell->containerView()->frame().y() + cell->button()->frame().maxY(), 160 - 20);
    EXPECT_DOUBLE_EQ(cell->button()->frame().width(), 160);
}

} // namespace
