// The message button on the map: its strip and text, its growth upwards for a longer text, its
// pressed look while a finger is on it, its taps; and the pop-over backdrop behind message cards.

#include "platform/ui/UITest.h"

#include "rider/Messages/RQMessageMapViewButton.h"
#include "rider/Messages/RQMessagePopOverBackgroundButton.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "support/Snapshots.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using rider::RQMessageMapViewButton;

// Stores the ID the button carries at the moment of the tap. A button without one would add an
// empty optional, so the size of `taps` is still the number of taps.
class TapRecorder final : public rider::RQMessageMapViewButtonDelegate {
public:
    void messageMapViewButtonTouchUpInside(RQMessageMapViewButton& button) override { taps.push_back(button.mobileMessageID()); }
    std::vector<std::optional<std::string>> taps;
};

class RQMessageMapViewButtonTest : public UITest {
protected:
    // A button over the bottom of a 375-point wide map whose bottom edge is at 600.
    std::shared_ptr<RQMessageMapViewButton> makeButton(const std::string& text)
    {
        // Zero height at y 600 puts the bottom edge at 600. The text then gives the button its
        // height and the top edge moves up: a height of 40 would put it at 560.
        auto button = RQMessageMapViewButton::create(platform::Rect(0, 600, 375, 0));
        window().addSubview(button);
        button->setDelegate(recorder);
        button->setMobileMessageID("offer");
        button->setText(text);
        return button;
    }
    // Measured with far more room than the strip has, so a short text is not wrapped and the
    // result is one line in the label's own font.
    static double lineHeight(const RQMessageMapViewButton& button)
    {
        return button.textLabel()->sizeThatFits(platform::Size(1000, 1000)).height;
    }

    std::shared_ptr<TapRecorder> recorder = std::make_shared<TapRecorder>();
};

TEST_F(RQMessageMapViewButtonTest, TheStripShowsTheTextInCapitalsWithTheCaretAtItsRight)
{
    auto button = makeButton("Ride for less this weekend");
    EXPECT_EQ(button->text(), "Ride for less this weekend");
    EXPECT_EQ(button->textLabel()->text(), "RIDE FOR LESS THIS WEEKEND");
    const auto strip = button->containerView()->frame();
    // The strip is inset by 10 on both sides: 375 - 20 = 355. The caret's frame is in the strip's
    // own coordinates, so its right edge is at 345.
    EXPECT_EQ(strip.x(), 10);
    EXPECT_EQ(strip.width(), 355);
    EXPECT_EQ(button->containerView()->backgroundColor(), rider::RQColor::tavoBlack100());
    const auto caret = button->arrowImageView()->frame();
    EXPECT_EQ(caret.maxX(), strip.width() - 10);
    EXPECT_DOUBLE_EQ(caret.midY(), strip.height() / 2);
    EXPECT_EQ(button->textLabel()->frame().x(), 10);
    EXPECT_EQ(button->textLabel()->frame().width(), caret.x() - 20);
    // One line: the strip is 16 points taller than it, the button 26.
    const double line = lineHeight(*button);
    EXPECT_DOUBLE_EQ(strip.height(), line + 16);
    EXPECT_DOUBLE_EQ(button->frame().height(), line + 26);
    EXPECT_DOUBLE_EQ(button->frame().maxY(), 600) << "the bottom edge stays";
    EXPECT_DOUBLE_EQ(RQMessageMapViewButton::height(), button->frame().height()) << "a one-line button";
}

TEST_F(RQMessageMapViewButtonTest, ALongerTextGrowsTheButtonUpwardsByItsLines)
{
    auto button = makeButton("Short");
    const double oneLine = button->frame().height();
    button->setText("A much longer offer that cannot fit on one line of the strip, so it takes a second line");
    EXPECT_GT(button->frame().height(), oneLine);
    EXPECT_DOUBLE_EQ(button->frame().maxY(), 600);
    EXPECT_DOUBLE_EQ(button->containerView()->frame().height(), button->frame().height() - 10);
    // Laid out again for another width, the bottom edge still stays.
    button->setFrame(platform::Rect(0, button->frame().y(), 320, button->frame().height()));
    // The frame passed above carries the height found at width 375. This pass fits the text to a
    // strip of 320 - 20 = 300 and has to keep the bottom edge while doing so.
    button->layoutSubviews();
    EXPECT_EQ(button->containerView()->frame().width(), 300);
    EXPECT_DOUBLE_EQ(button->frame().maxY(), 600);
}

TEST_F(RQMessageMapViewButtonTest, AFingerOnTheStripShowsThePressedLookAndOnlyAReleaseOnItTaps)
{
    auto button = makeButton("Offer");
    // Touches are given in window coordinates, so the point inside the button is converted first.
    const auto at = button->convertPoint(platform::Point(100, 10), nullptr);
    down(at);
    EXPECT_FALSE(button->touchDownBackgroundView()->isHidden());
    EXPECT_EQ(button->textLabel()->textColor(), platform::Color::white());
    EXPECT_EQ(button->arrowImageView()->image(), platform::Image::named("messages_mapview_button_caret_down"));
    // The finger began 10 points below the button's top edge, so this is 290 above it.
    move(platform::Point(at.x, at.y - 300));
    EXPECT_TRUE(button->touchDownBackgroundView()->isHidden()) << "dragged off";
    EXPECT_EQ(button->textLabel()->textColor(), rider::RQColor::tavoGrey80());
    move(at);
    EXPECT_FALSE(button->touchDownBackgroundView()->isHidden()) << "back on";
    // Leaves again before lifting: where the finger ends decides, not that it was on the strip
    // earlier.
    move(platform::Point(at.x, at.y - 300));
    up(platform::Point(at.x, at.y - 300));
    EXPECT_TRUE(recorder->taps.empty()) << "released off the strip";
    EXPECT_TRUE(button->touchDownBackgroundView()->isHidden());

    down(at);
    up(at);
    EXPECT_EQ(recorder->taps, (std::vector<std::optional<std::string>> { "offer" }));
    EXPECT_TRUE(button->touchDownBackgroundView()->isHidden());
    EXPECT_EQ(button->arrowImageView()->image(), platform::Image::named("messages_mapview_button_caret"));
}

TEST_F(RQMessageMapViewButtonTest, Snapshot)
{
    auto button = makeButton("Ride for less this weekend: 20% off every trip to the stadium");
    expectLooksLike(*platform::Renderer::renderView(*button), snapshotsBeside(__FILE__), "message_map_view_button.png");
}

TEST(RQMessagePopOverBackgroundButtonTest, TheShadeReachesFartherOnLargerAreas)
{
    using rider::RQMessagePopOverBackgroundButton;
    // 320 x 568: k = 0.8, so the shade ends 256 points from the middle and the corners lie beyond.
    EXPECT_DOUBLE_EQ(RQMessagePopOverBackgroundButton::shadeRadius(platform::Rect(0, 0, 320, 568)), 256);
    // The radius equals the full width here, well past the corners, which are about 283 from the
    // middle. At 320 x 568 they are about 326 away, outside the 256.
    EXPECT_DOUBLE_EQ(RQMessagePopOverBackgroundButton::shadeRadius(platform::Rect(0, 0, 400, 400)), 400);
}

TEST_F(RQMessageMapViewButtonTest, TheBackdropIsDarkestAtTheEdges)
{
    auto backdrop = rider::RQMessagePopOverBackgroundButton::create(platform::Rect(0, 0, 320, 568));
    // At scale 1.0 a pixel is a point, so (160, 284) is the exact middle and (1, 1) lies about 325
    // from it, beyond the shade's radius of 256.
    auto image = platform::Renderer::renderView(*backdrop, 1.0);
    ASSERT_TRUE(image);
    const auto middle = image->pixelColor(160, 284);
    const auto corner = image->pixelColor(1, 1);
    EXPECT_NEAR(middle.a, 0.8, 0.02);
    // The two accepted ranges, 0.78 to 0.82 and 0.73 to 0.77, do not overlap, so an even shade
    // over the whole area fails at least one of them.
    EXPECT_NEAR(corner.a, 0.75, 0.02);
}

} // namespace
} // namespace tavo::test
