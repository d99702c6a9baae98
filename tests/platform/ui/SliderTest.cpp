/*
 * Checks a slider's value limits, the geometry of its thumb, and when it sends its value-changed
 * action. The fixture's action appends the current value to a list, so the list's length tells how
 * many actions were sent. Drags start at the thumb's centre, worked out from the slider's own rect
 * methods and turned into window coordinates.
 */
#include "UITest.h"

#include "platform/ui/Slider.h"

using namespace platform;

namespace tavo::test {

class SliderTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        // The thumb is 28 wide, so a width of 228 leaves 200 points of travel. A drag of 50 points
        // is then a quarter of the range.
        m_slider = addView<Slider>({ 0, 100, 228, 31 });
        m_slider->addTarget(
            nullptr, [this](Control& c) { values.push_back(static_cast<Slider&>(c).value()); },
            ControlEvent::ValueChanged);
        window().layoutIfNeeded();
    }
    Slider& slider() { return *m_slider; }
    Point thumbCentre()
    {
        Rect b = slider().bounds();
        Rect thumb = slider().thumbRectForBounds(b, slider().trackRectForBounds(b), slider().value());
        return slider().convertPoint(thumb.center(), nullptr);
    }
    std::vector<double> values;

private:
    std::shared_ptr<Slider> m_slider;
};

TEST_F(SliderTest, ValuesStayInTheRange)
{
    // The new minimum lies above the default maximum of 1 until the next line raises that as well.
    slider().setMinimumValue(10);
    slider().setMaximumValue(20);
    slider().setValue(25);
    EXPECT_EQ(slider().value(), 20);
    slider().setValue(-1);
    EXPECT_EQ(slider().value(), 10);
    EXPECT_TRUE(values.empty()) << "setting the value sends no action";
}

TEST_F(SliderTest, TheThumbTravelsTheTrack)
{
    Rect b = slider().bounds();
    Rect track = slider().trackRectForBounds(b);
    EXPECT_EQ(slider().thumbRectForBounds(b, track, 0).minX(), 0);
    EXPECT_EQ(slider().thumbRectForBounds(b, track, 1).maxX(), 228);
    EXPECT_EQ(slider().thumbRectForBounds(b, track, 0.5).midX(), 114);
}

TEST_F(SliderTest, DraggingTheThumbChangesTheValueAsItMoves)
{
    Point start = thumbCentre();
    down(start);
    move({ start.x + 50, start.y });
    move({ start.x + 100, start.y });
    up({ start.x + 100, start.y });
    // One action for each of the two moves; pressing and lifting add none.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_NEAR(values[0], 50.0 / 200, 1e-9);
    EXPECT_NEAR(slider().value(), 100.0 / 200, 1e-9);
    window().layoutIfNeeded();
    EXPECT_NEAR(thumbCentre().x, start.x + 100, 1e-9);
}

TEST_F(SliderTest, WhenNotContinuousOneActionComesAtTheEnd)
{
    slider().setContinuous(false);
    Point start = thumbCentre();
    down(start);
    move({ start.x + 50, start.y });
    move({ start.x + 100, start.y });
    // The thumb has been dragged, but the action is held back until the finger lifts.
    EXPECT_TRUE(values.empty());
    up({ start.x + 100, start.y });
    EXPECT_EQ(values.size(), 1u);
}

TEST_F(SliderTest, TouchingTheBareTrackDoesNothing)
{
    // At value 0 the thumb covers x 0 to 28, so x 200 is on the slider but away from the thumb.
    down({ 200, 115 });
    move({ 150, 115 });
    up({ 150, 115 });
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(slider().value(), 0);
}

TEST_F(SliderTest, AnAnimatedValueMovesTheThumbOverTime)
{
    slider().setValue(1, Animated::Yes);
    // The value changes at once; the thumb's layer alone takes time to catch up.
    EXPECT_EQ(slider().value(), 1);
    // Relies on the thumb being the slider's last subview, in front of the others.
    auto thumb = slider().subviews().back();
    EXPECT_TRUE(thumb->layer()->hasAnimations());
    clock().advance(1s);
    EXPECT_FALSE(thumb->layer()->hasAnimations());
    EXPECT_EQ(slider().accessibilityValue(), "100%");
}

} // namespace tavo::test
