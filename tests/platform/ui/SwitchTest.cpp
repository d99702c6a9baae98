/*
 * Checks that a switch reports a new value when the user taps it, and stays silent when code sets
 * the value or the finger lifts elsewhere. A ValueChanged handler appends each reported state to a
 * list, which the tests compare with the switch itself.
 */
#include "UITest.h"

#include "platform/ui/Switch.h"

using namespace platform;

namespace tavo::test {

class SwitchTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        m_switch = addView<Switch>({ 20, 100, 51, 31 });
        m_switch->addTarget(
            nullptr, [this](Control& c) { values.push_back(static_cast<Switch&>(c).isOn()); },
            ControlEvent::ValueChanged);
        window().layoutIfNeeded();
    }
    Switch& toggle() { return *m_switch; }
    void tap(Point p)
    {
        down(p);
        up(p);
    }
    std::vector<bool> values;

private:
    std::shared_ptr<Switch> m_switch;
};

TEST_F(SwitchTest, ATapFlipsItAndSendsTheNewValue)
{
    tap({ 45, 115 });
    EXPECT_TRUE(toggle().isOn());
    tap({ 45, 115 });
    EXPECT_FALSE(toggle().isOn());
    EXPECT_EQ(values, (std::vector<bool> { true, false }));
}

TEST_F(SwitchTest, SettingTheValueOrLiftingOutsideSendsNothing)
{
    toggle().setOn(true);
    EXPECT_TRUE(toggle().isOn());
    down({ 45, 115 });
    // The switch covers x 20 to 71 and y 100 to 131, so this touch starts inside and ends outside.
    up({ 200, 300 });
    EXPECT_TRUE(toggle().isOn());
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(toggle().intrinsicContentSize(), Switch::kSize);
}

} // namespace tavo::test
