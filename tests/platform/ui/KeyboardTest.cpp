/*
 * Checks when the keyboard shows and hides, which input it serves and which notifications it posts
 * on the way. The fixture records the four show and hide notifications in order of arrival, and
 * the tests compare that list after moving the first responder or changing the window. Visibility,
 * client and frame change at once, while the closing "did" notification waits until the test clock
 * has passed the animation's duration, or until a reversal cuts the animation short. Tests that
 * care only about later notifications clear the list first.
 */
#include "platform/ui/Keyboard.h"

#include "UITest.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Button.h"
#include "support/Taps.h"

#include <gtest/gtest.h>

namespace {

using platform::Keyboard;
using platform::Rect;
using platform::TextField;

class KeyboardTest : public tavo::test::UITest {
protected:
    // Holds its own name and details, so a test can examine them after the observer's callback has
    // returned.
    struct Heard {
        std::string name;
        platform::Json userInfo;
    };

    void SetUp() override
    {
        UITest::SetUp();
        // The observers are registered before a test can focus the field, so the list begins with
        // the first notification the test causes.
        for (const char* name :
            { platform::kKeyboardWillShowNotification, platform::kKeyboardDidShowNotification,
                platform::kKeyboardWillHideNotification, platform::kKeyboardDidHideNotification }) {
            m_tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this](const platform::Notification& n) {
                    heard.push_back({ n.name(), n.userInfo() });
                }));
        }
        field = addView<TextField>({ 20, 100, 300, 40 });
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (const auto& h : heard)
            result.push_back(h.name);
        return result;
    }

    std::shared_ptr<TextField> field;
    std::vector<Heard> heard;

private:
    // Declared after the list, so the tokens are destroyed before the list that the callbacks
    // append to.
    std::vector<platform::ObserverToken> m_tokens;
};

TEST_F(KeyboardTest, ComesUpWithATextInputAndSaysWhereAndHow)
{
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(Keyboard::shared().isVisible());
    EXPECT_EQ(Keyboard::shared().client(), field);
    ASSERT_EQ(names(), std::vector<std::string> { platform::kKeyboardWillShowNotification });
    const auto& info = heard[0].userInfo;
    // The screen is 375 by 667 points: the keyboard starts just below it, at 667, and ends at 667
    // - 216 = 451.
    EXPECT_EQ(
        Keyboard::frameFromUserInfo(info, platform::kKeyboardFrameBeginUserInfoKey), Rect(0, 667, 375, 216));
    EXPECT_EQ(
        Keyboard::frameFromUserInfo(info, platform::kKeyboardFrameEndUserInfoKey), Rect(0, 451, 375, 216));
    EXPECT_EQ(Keyboard::animationDurationFromUserInfo(info), std::chrono::milliseconds(250));
    // The details carry the curve as the bare number 7, which animationOptionsFromUserInfo turns
    // into the ease-out curve.
    EXPECT_EQ(Keyboard::animationCurveFromUserInfo(info), 7);
    EXPECT_EQ(Keyboard::animationOptionsFromUserInfo(info).curve, platform::AnimationCurve::EaseOut);

    // The "did show" is due at exactly 250 ms, so one millisecond earlier only the "will show" has
    // been heard.
    clock().advance(std::chrono::milliseconds(249));
    EXPECT_EQ(heard.size(), 1u);
    clock().advance(std::chrono::milliseconds(1));
    EXPECT_EQ(names(),
        (std::vector<std::string> {
            platform::kKeyboardWillShowNotification, platform::kKeyboardDidShowNotification }));
    EXPECT_EQ(heard[1].userInfo, heard[0].userInfo);
}

TEST_F(KeyboardTest, GoesDownWhenTheInputResigns)
{
    field->becomeFirstResponder();
    // Lets the show animation finish, so that its "did show" goes with the clear and cannot mix
    // with the hide notifications.
    clock().advance(std::chrono::seconds(1));
    heard.clear();
    field->resignFirstResponder();
    EXPECT_FALSE(Keyboard::shared().isVisible());
    ASSERT_EQ(names(), std::vector<std::string> { platform::kKeyboardWillHideNotification });
    EXPECT_EQ(Keyboard::frameFromUserInfo(heard[0].userInfo, platform::kKeyboardFrameEndUserInfoKey),
        Rect(0, 667, 375, 216));
    clock().advance(Keyboard::kAnimationDuration);
    EXPECT_EQ(names().back(), platform::kKeyboardDidHideNotification);
    EXPECT_EQ(Keyboard::shared().frame(), Rect(0, 667, 375, 216));
}

TEST_F(KeyboardTest, StaysUpWhileFocusMovesBetweenInputs)
{
    auto other = addView<TextField>({ 20, 200, 300, 40 });
    other->setKeyboardType(platform::KeyboardType::EmailAddress);
    field->becomeFirstResponder();
    heard.clear();
    // Focus passes straight from one input to the other without a resign in between. The frame is
    // the same for both, so nothing is posted; only the client and its traits change.
    other->becomeFirstResponder();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(Keyboard::shared().client(), other);
    EXPECT_EQ(Keyboard::shared().traits().keyboardType, platform::KeyboardType::EmailAddress);
}

// Turning back before the animation ends posts the outstanding "did" at once, ahead of the next
// "will", so observers see matched pairs. Show, hide, show gives five notifications with no time
// passing; the sixth is the last "did show", which comes when the clock moves.
TEST_F(KeyboardTest, EveryWillHasItsDidWhenTurnedBackHalfWay)
{
    field->becomeFirstResponder();
    field->resignFirstResponder();
    field->becomeFirstResponder();
    EXPECT_EQ(names(),
        (std::vector<std::string> { platform::kKeyboardWillShowNotification,
            platform::kKeyboardDidShowNotification, platform::kKeyboardWillHideNotification,
            platform::kKeyboardDidHideNotification, platform::kKeyboardWillShowNotification }));
    clock().advance(std::chrono::seconds(1));
    EXPECT_EQ(heard.size(), 6u);
}

TEST_F(KeyboardTest, AnnouncedAfterTheFieldHasBegunEditing)
{
    // Observers of "will show" find the field already editing, as they do on the phone.
    bool editingWhenShown = false;
    auto token
        = platform::NotificationCenter::defaultCenter().addObserver(platform::kKeyboardWillShowNotification,
            nullptr, [&](const platform::Notification&) { editingWhenShown = field->isEditing(); });
    field->becomeFirstResponder();
    EXPECT_TRUE(editingWhenShown);
}

TEST_F(KeyboardTest, GoesDownWhenTheInputLeavesTheWindow)
{
    field->becomeFirstResponder();
    // Leaving the view tree is enough to bring the keyboard down; the test makes no resign call of
    // its own.
    field->removeFromSuperview();
    EXPECT_FALSE(Keyboard::shared().isVisible());
    EXPECT_EQ(names().back(), platform::kKeyboardWillHideNotification);
}

TEST_F(KeyboardTest, GoesDownWithItsWindowAndComesBackWithIt)
{
    field->becomeFirstResponder();
    window().setHidden(true);
    EXPECT_FALSE(Keyboard::shared().isVisible());
    // The field gets the keyboard back without a new becomeFirstResponder call, so hiding the
    // window must not lose track of which input had it.
    window().setHidden(false);
    EXPECT_TRUE(Keyboard::shared().isVisible());
    EXPECT_EQ(Keyboard::shared().client(), field);
}

TEST_F(KeyboardTest, OtherRespondersDoNotBringItUp)
{
    // A view that accepts focus but takes no text, which separates having a first responder from
    // needing a keyboard.
    class Focusable : public platform::View {
    public:
        using View::View;
        bool canBecomeFirstResponder() const override { return true; }
    };
    auto plain = addView<Focusable>({ 0, 0, 10, 10 });
    EXPECT_TRUE(plain->becomeFirstResponder());
    EXPECT_FALSE(Keyboard::shared().isVisible());
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(window().insertText("x")) << "no text input takes keys";

    // From a text input to a plain responder, the keyboard goes.
    field->becomeFirstResponder();
    plain->becomeFirstResponder();
    EXPECT_FALSE(Keyboard::shared().isVisible());
}

TEST_F(KeyboardTest, FramesFollowTheScreen)
{
    platform::Screen::main().setSize(platform::Screen::kSize320x568);
    field->becomeFirstResponder();
    // The top edge is 568 - 216 = 352, and the width follows the 320-point screen; the height
    // stays the same.
    EXPECT_EQ(Keyboard::shared().frame(), Rect(0, 352, 320, 216));
}

TEST_F(KeyboardTest, HostKeysReachTheFirstResponder)
{
    field->becomeFirstResponder();
    // The window hands keys to the first responder and returns whether they were taken. "Ma" and
    // "in" make "Main", and one delete leaves "Mai"; once the field has resigned, both calls
    // return false.
    EXPECT_TRUE(window().insertText("Ma"));
    EXPECT_TRUE(window().insertText("in"));
    EXPECT_TRUE(window().deleteBackward());
    EXPECT_EQ(field->text(), "Mai");
    field->resignFirstResponder();
    EXPECT_FALSE(window().insertText("x"));
    EXPECT_FALSE(window().deleteBackward());
}

} // namespace

// An input's own view and bar stand in the keyboard's place, in a window a finger reaches; moving
// to an input without them brings the plain keyboard back with a new "will show".
TEST_F(KeyboardTest, ShowsAnInputsOwnViewAndBarWhereAFingerReachesThem)
{
    auto dates = addView<platform::TextView>({ 20, 200, 300, 40 });
    auto picker = platform::DatePicker::create({ 0, 0, 375, platform::DatePicker::kHeight });
    auto bar = platform::Toolbar::create({ 0, 0, 375, platform::Toolbar::kHeight });
    int done = 0;
    bar->setItems({ platform::BarButtonItem::flexibleSpace(),
        platform::BarButtonItem::button("Done", platform::BarButtonItemStyle::Done, [&] { ++done; }) });
    dates->setInputView(picker);
    dates->setInputAccessoryView(bar);

    ASSERT_TRUE(dates->becomeFirstResponder());
    // The 44-point bar stands on top of the 216-point picker, so the keyboard's frame is 260
    // points high and starts at 407.
    const Rect shown(0, 667 - 216 - 44, 375, 216 + 44);
    EXPECT_EQ(Keyboard::shared().frame(), shown);
    EXPECT_EQ(Keyboard::frameFromUserInfo(heard.back().userInfo, platform::kKeyboardFrameEndUserInfoKey), shown);
    auto inputs = Keyboard::shared().inputViewsWindow();
    ASSERT_TRUE(inputs);
    EXPECT_EQ(inputs->frame(), shown);
    EXPECT_EQ(bar->window(), inputs);
    EXPECT_EQ(picker->window(), inputs);
    EXPECT_EQ(picker->frame(), Rect(0, 44, 375, 216));
    // The window for the custom views must not become key, or it would take that role from the
    // window holding the text input.
    EXPECT_FALSE(inputs->isKeyWindow());

    // A tap on the bar reaches its button; the text input stays first responder.
    platform::Window::layoutVisibleWindows();
    // The flexible space does not count among buttons(), so index 0 is the Done button although it
    // is the second item.
    ASSERT_TRUE(tavo::test::tap(*bar->buttons()[0]));
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(dates->isFirstResponder());

    clock().advance(std::chrono::seconds(1));
    heard.clear();
    ASSERT_TRUE(field->becomeFirstResponder());
    // No "will hide" comes in between, because the keyboard stays up. The new "will show" reports
    // the change of frame, whose top edge moves from 407 down to 451.
    EXPECT_EQ(names(), std::vector<std::string> { platform::kKeyboardWillShowNotification });
    EXPECT_EQ(Keyboard::frameFromUserInfo(heard[0].userInfo, platform::kKeyboardFrameEndUserInfoKey),
        Rect(0, 451, 375, 216));
    EXPECT_FALSE(Keyboard::shared().inputViewsWindow());
    EXPECT_FALSE(picker->window());
}
