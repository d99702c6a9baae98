/*
 * Checks the labels that show a ride's pickup and destination, first one at a time and then
 * stacked. Single labels are given a place through updateLocation(), after which texts, line
 * positions, fades and the gradient over a long address are read from their views and layers. The
 * stack passes places on to its two labels and sizes itself to the number shown, and its
 * separators and route line are checked as pixels of a rendered picture. Since an update also sets
 * which label is lowest, pictures have to be taken before the next update.
 */
#include "rider/Request/RQLocationLabelView.h"

#include "FareTestSupport.h"
#include "rider/Request/RQLocationSingleLabel.h"

#include "platform/graphics/Image.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Renderer.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using rider::RQLocationLabelView;
using rider::RQLocationSingleLabel;

class RQLocationLabelViewTest : public FareTest {
protected:
    // Type 0 is the pickup and type 1 the destination, as the accessibility labels expected below
    // show.
    std::shared_ptr<RQLocationSingleLabel> label(int type)
    {
        auto single = RQLocationSingleLabel::create({ 0, 0, 320, 48 }, type);
        window->addSubview(single);
        return single;
    }
    // A fade is seen as an animation attached to either text's layer, so this has to be asked
    // before settle() lets it run out.
    static bool fading(const RQLocationSingleLabel& single)
    {
        return !single.nicknameLabel()->layer()->animationKeys().empty() || !single.addressLabel()->layer()->animationKeys().empty();
    }
};

// What a place shows: its nickname over its address, the address alone, or a stand-in text of
// the label's kind; and where the two lines sit.
TEST_F(RQLocationLabelViewTest, APlaceShowsItsNicknameOverItsAddressOrAStandIn)
{
    auto myLocation = farePlace(37.78, -122.41, std::nullopt);
    myLocation->setIsMyLocation(true);
    struct Case {
        int type;
        std::shared_ptr<rider::RQLocation> place;
        const char* nickname;
        const char* address;
        double nicknameY;
        double addressY;
        const char* spoken;
    };
    const Case cases[] = {
        { 0, farePlace(37.78, -122.41, "1455 Market St", "Work"), "Work", "1455 Market St", 11, 26, "Work, 1455 Market St" },
        { 1, farePlace(37.78, -122.41, std::nullopt, "Gym"), "Gym", "", 17.5, 17.5, "Gym, " },
        { 1, farePlace(37.78, -122.41, "1 Ferry Building", ""), "", "1 Ferry Building", 11, 17.5, "1 Ferry Building" },
        { 0, farePlace(37.78, -122.41, std::nullopt), "", "Pin location", 11, 17.5, "Pin location" },
        { 1, myLocation, "", "My location", 11, 17.5, "My location" },
        { 1, farePlace(37.78, -122.41, ""), "", "Destination", 11, 17.5, "Destination" },
        { 1, nullptr, "", "Destination", 11, 17.5, "Destination" },
    };
    for (const auto& c : cases) {
        auto single = label(c.type);
        // The second argument says whether the label is the lowest, the third whether a change may
        // be animated.
        single->updateLocation(c.place, false, true);
        EXPECT_EQ(single->nicknameLabel()->text(), c.nickname) << c.spoken;
        EXPECT_EQ(single->addressLabel()->text(), c.address) << c.spoken;
        EXPECT_EQ(single->nicknameLabel()->frame().y(), c.nicknameY) << c.spoken;
        EXPECT_EQ(single->addressLabel()->frame().y(), c.addressY) << c.spoken;
        EXPECT_EQ(single->containerView()->accessibilityValue(), c.spoken);
        EXPECT_EQ(single->containerView()->accessibilityLabel(), c.type == 0 ? "Pickup location" : "Destination");
        // Each case adds its own label at the same spot, so the old one has to leave the window.
        single->removeFromSuperview();
    }
}

TEST_F(RQLocationLabelViewTest, OnlyALaterChangeOfTextFades)
{
    auto single = label(1);
    single->updateLocation(farePlace(37.78, -122.41, "1 Ferry Building"), false, true);
    EXPECT_TRUE(single->hasUpdated());
    EXPECT_FALSE(fading(*single)) << "the first update is never animated";

    settle();
    // The place has moved but its address reads the same: the texts, not the coordinates, decide
    // whether there is a fade.
    single->updateLocation(farePlace(37.79, -122.40, "1 Ferry Building"), true, true);
    EXPECT_FALSE(fading(*single)) << "the same texts";
    EXPECT_TRUE(single->isLowestButton());

    single->updateLocation(farePlace(37.79, -122.40, "Pier 39"), true, true);
    EXPECT_TRUE(fading(*single));
    settle();
    EXPECT_EQ(single->addressLabel()->text(), "Pier 39");
    EXPECT_EQ(single->addressLabel()->alpha(), 1);
}

TEST_F(RQLocationLabelViewTest, AnAddressTooLongForTheLineFadesOutAtItsEnd)
{
    auto single = label(0);
    single->updateLocation(farePlace(37.78, -122.41, "1455 Market St"), false, false);
    EXPECT_EQ(single->addressTextFadeLayer()->opacity(), 0);

    single->updateLocation(farePlace(37.78, -122.41,
                               "Corner of Embarcadero and the long promenade beside the old ferry terminal, San Francisco"),
        false, false);
    EXPECT_EQ(single->addressTextFadeLayer()->opacity(), 1);
    // The gradient begins 35 points before the address label's right end; for a label 280 wide
    // that would be x 245.
    EXPECT_EQ(single->addressTextFadeLayer()->frame().x(), single->addressLabel()->frame().width() - 35);
}

// The stack's height follows its places; the lowest label draws its separator from the left
// edge in grey 0.8, a label above it from x 25.
TEST_F(RQLocationLabelViewTest, TheStackIsAsHighAsItsPlacesAndItsLowestLabelSeparatesFully)
{
    // Created with height 0, the stack sets its own height on each update, 48 for each place: 96
    // for two, 48 for one and 0 for none.
    auto stack = RQLocationLabelView::create({ 0, 0, 320, 0 });
    window->addSubview(stack);
    stack->updateWithPickupLocation(pickup, dropoff, 8, false);
    EXPECT_EQ(stack->frame().height(), 96);
    EXPECT_FALSE(stack->pickupLabel()->isLowestButton());
    EXPECT_TRUE(stack->dropoffLabel()->isLowestButton());
    EXPECT_EQ(stack->vehicleViewId(), 8);

    // Without a destination the pickup label becomes the lowest. The dropoff label still exists,
    // so it has to be hidden from accessibility or it would be read out with no place to show.
    stack->updateWithPickupLocation(pickup, nullptr, 8, false);
    EXPECT_EQ(stack->frame().height(), 48);
    EXPECT_TRUE(stack->pickupLabel()->isLowestButton());
    EXPECT_TRUE(stack->dropoffLabel()->accessibilityElementsHidden());
    // At scale 2: the separator fills pixel rows 94 and 95, the route line columns 53 and 54.
    auto pixel = [](const platform::Image& picture, int x, int y) { return picture.pixelColor(x, y).hexString(); };
    // Taken while the pickup is the only place, as its label is the lowest only then. At scale 2
    // the 48 points become pixel rows 0 to 95; column 10 is x 5, left of the inset at 25, and
    // column 600 is x 300 of 320.
    const auto picture = platform::Renderer::renderView(*stack->pickupLabel(), 2.0);
    EXPECT_EQ(pixel(*picture, 10, 95), platform::Color::white(0.8).hexString()) << "full-width separator";
    EXPECT_EQ(pixel(*picture, 600, 95), platform::Color::white(0.8).hexString());
    EXPECT_EQ(pixel(*picture, 54, 40), platform::Color::rgb(0, 0.8117647, 0.3176471).hexString()) << "the pickup's route line";

    // This label stands outside the stack and is told it is not the lowest, so column 10 stays
    // white and the separator further right is a lighter grey than 0.8.
    auto above = RQLocationSingleLabel::create({ 0, 0, 320, 48 }, 0);
    above->updateLocation(pickup, false, false);
    const auto upper = platform::Renderer::renderView(*above, 2.0);
    EXPECT_EQ(pixel(*upper, 10, 95), platform::Color::white().hexString()) << "no separator left of x 25";
    EXPECT_EQ(pixel(*upper, 600, 95), platform::Color::white(0.8784314).hexString());

    stack->updateWithPickupLocation(nullptr, nullptr, 8, false);
    EXPECT_EQ(stack->frame().height(), 0);
    EXPECT_TRUE(stack->pickupLabel()->accessibilityElementsHidden());
}

TEST_F(RQLocationLabelViewTest, AProductTheCityDoesNotListHidesTheIconCircle)
{
    auto stack = RQLocationLabelView::create({ 0, 0, 320, 0 });
    stack->updateWithPickupLocation(pickup, dropoff, 8, false);
    EXPECT_EQ(stack->vehicleViewBackgroundLayer()->opacity(), 1);
    EXPECT_EQ(stack->vehicleViewIconLayer()->opacity(), 1);
    // The circle spans y 35 to 61, so its centre is 48, half of the stack's 96. Its centre x is
    // 27, the middle of the route line, whose pixel columns 53 and 54 cover 26.5 to 27.5.
    EXPECT_EQ(stack->vehicleViewBackgroundLayer()->frame(), (platform::Rect { 14, 35, 26, 26 })) << "centred on the stack";
    // Both layers were at opacity 1 for product 8, so the 0 here is a change made by this update
    // and not a starting value. An ID the city lacks and no ID at all both hide the circle.
    stack->updateWithPickupLocation(pickup, dropoff, 404, false);
    EXPECT_EQ(stack->vehicleViewBackgroundLayer()->opacity(), 0);
    EXPECT_EQ(stack->vehicleViewIconLayer()->opacity(), 0);
    stack->updateWithPickupLocation(pickup, dropoff, std::nullopt, false);
    EXPECT_EQ(stack->vehicleViewBackgroundLayer()->opacity(), 0);
}

} // namespace
} // namespace tavo::test
