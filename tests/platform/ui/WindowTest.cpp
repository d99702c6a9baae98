/*
 * Checks how windows are sized, stacked and made key, and how touches and typed text find their
 * way through them. Touches enter either at the screen, where a window has to be chosen first, or
 * directly at the fixture's window. Small recording views note what reaches them, so routing is
 * judged by what arrives rather than by the window's inner state.
 */
#include "UITest.h"

#include "platform/ui/KeyInput.h"
#include "platform/ui/Screen.h"

using namespace platform;

namespace tavo::test {

namespace {

// A minimal text target: it accepts focus, stores what is typed and counts the requests to give
// focus up.
class Field : public View, public KeyInput {
public:
    using View::View;
    std::string text;
    int resigned { 0 };
    bool canBecomeFirstResponder() const override { return true; }
    bool resignFirstResponder() override
    {
        ++resigned;
        return View::resignFirstResponder();
    }
    bool hasText() const override { return !text.empty(); }
    void insertText(std::string_view t) override { text += t; }
    void deleteBackward() override
    {
        // Calling pop_back on an empty string is undefined, so a backspace with no text does
        // nothing.
        if (!text.empty())
            text.pop_back();
    }
};

// Notes one phase for each call, not for each finger in the set. Cancelled touches are not noted.
class Counter : public View {
public:
    using View::View;
    std::vector<TouchPhase> phases;
    void touchesBegan(const TouchSet&, const Event&) override { phases.push_back(TouchPhase::Began); }
    void touchesMoved(const TouchSet&, const Event&) override { phases.push_back(TouchPhase::Moved); }
    void touchesEnded(const TouchSet&, const Event&) override { phases.push_back(TouchPhase::Ended); }
};

} // namespace

class WindowTest : public UITest { };

TEST_F(WindowTest, WindowsCoverTheScreenAndStartHidden)
{
    EXPECT_EQ(window().frame(), Rect(0, 0, 375, 667));
    Screen::main().setSize(Screen::kSize320x568);
    auto small = Window::create();
    EXPECT_EQ(small->frame(), Rect(0, 0, 320, 568));
    EXPECT_TRUE(small->isHidden());
    // The new window is still hidden, so it is missing from the list.
    EXPECT_EQ(Window::visibleWindows(), std::vector<std::shared_ptr<Window>> { windowPtr() });
    EXPECT_THROW(Screen::main().setSize({ 0, 10 }), std::invalid_argument);
}

TEST_F(WindowTest, OnlyOneWindowIsKey)
{
    EXPECT_TRUE(window().isKeyWindow());
    auto other = Window::create();
    other->makeKeyAndVisible();
    EXPECT_FALSE(window().isKeyWindow());
    EXPECT_EQ(Window::keyWindow(), other);
    other->setHidden(true);
    // Hiding the key window does not hand the role back to the earlier one, although that is still
    // visible.
    EXPECT_EQ(Window::keyWindow(), nullptr);
}

TEST_F(WindowTest, VisibleWindowsStackByLevelThenByShowing)
{
    auto alert = Window::create();
    alert->setWindowLevel(Window::kLevelAlert);
    alert->setHidden(false);
    auto later = Window::create();
    later->setHidden(false);
    // The list runs from back to front. The alert was shown before "later" but has the higher
    // level, so it stays last. Windows on the same level keep the order in which they were shown.
    EXPECT_EQ(Window::visibleWindows(), (std::vector<std::shared_ptr<Window>> { windowPtr(), later, alert }));
    EXPECT_EQ(Window::windowAtScreenPoint({ 10, 10 }), alert);
    // A window that refuses touches is passed over, and the next one below it is found.
    alert->setUserInteractionEnabled(false);
    EXPECT_EQ(Window::windowAtScreenPoint({ 10, 10 }), later);
}

TEST_F(WindowTest, AScreenTouchStaysWithTheWindowItBeganIn)
{
    auto panel = Window::create(Rect { 0, 400, 375, 267 });
    panel->setWindowLevel(Window::kLevelStatusBar);
    panel->setHidden(false);
    auto counter = std::make_shared<Counter>(Rect { 0, 0, 375, 267 });
    panel->addSubview(counter);

    Window::sendScreenTouch(1, TouchPhase::Began, { 100, 500 });
    // This point is above the panel, whose top is at 400, and over the fixture's window. The touch
    // still belongs to the panel, because it began there.
    Window::sendScreenTouch(1, TouchPhase::Moved, { 100, 100 });
    Window::sendScreenTouch(1, TouchPhase::Ended, { 100, 100 });
    EXPECT_EQ(counter->phases,
        (std::vector<TouchPhase> { TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended }));

    Window::sendScreenTouch(2, TouchPhase::Moved, { 100, 500 });
    EXPECT_EQ(counter->phases.size(), 3u) << "a move of no known touch goes nowhere";
}

TEST_F(WindowTest, TouchLocationsAreInTheAskedSpace)
{
    auto counter = addView<Counter>({ 100, 100, 100, 100 });
    // Keeps the touch after the callback. The same object is updated by later events, so the
    // checks after the move can read it again.
    std::shared_ptr<Touch> seen;
    class Keeper : public View {
    public:
        using View::View;
        std::shared_ptr<Touch>* seen { nullptr };
        void touchesBegan(const TouchSet& t, const Event&) override { *seen = t.front(); }
    };
    auto keeper = std::make_shared<Keeper>(Rect { 10, 10, 50, 50 });
    keeper->seen = &seen;
    counter->addSubview(keeper);
    down({ 130, 140 });
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->view(), keeper);
    // The keeper's origin is at 100 + 10 = 110 in the window, so (130, 140) becomes (20, 30).
    EXPECT_EQ(seen->locationInView(keeper.get()), Point(20, 30));
    EXPECT_EQ(seen->locationInView(nullptr), Point(130, 140));
    move({ 135, 140 });
    EXPECT_EQ(seen->previousLocationInView(keeper.get()), Point(20, 30));
    EXPECT_EQ(seen->phase(), TouchPhase::Moved);
    up({ 135, 140 });
}

TEST_F(WindowTest, TypedTextGoesToTheFirstResponder)
{
    auto field = addView<Field>({ 0, 0, 100, 30 });
    auto other = addView<Field>({ 0, 40, 100, 30 });
    EXPECT_FALSE(window().insertText("x")) << "nobody listens yet";
    EXPECT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(window().insertText("ab"));
    EXPECT_TRUE(window().deleteBackward());
    EXPECT_EQ(field->text, "a");

    EXPECT_TRUE(other->becomeFirstResponder());
    // Focus moving to the other field asks this one to resign exactly once.
    EXPECT_EQ(field->resigned, 1);
    EXPECT_FALSE(field->isFirstResponder());
    // Leaving the window gives up focus, so no removed view goes on receiving text.
    other->removeFromSuperview();
    EXPECT_EQ(window().firstResponder(), nullptr);

    auto plain = addView({ 0, 80, 10, 10 });
    EXPECT_FALSE(plain->becomeFirstResponder());
    auto detached = std::make_shared<Field>(Rect {});
    EXPECT_FALSE(detached->becomeFirstResponder()) << "not in a window";
}

TEST_F(WindowTest, AViewWithoutMultipleTouchFollowsOneFinger)
{
    auto counter = addView<Counter>({ 0, 0, 375, 667 });
    down({ 10, 10 }, 1);
    // The view already follows the first finger, so neither the start nor the end of the second
    // reaches it: four events leave two phases.
    down({ 20, 20 }, 2);
    up({ 20, 20 }, 2);
    up({ 10, 10 }, 1);
    EXPECT_EQ(counter->phases, (std::vector<TouchPhase> { TouchPhase::Began, TouchPhase::Ended }));
    counter->phases.clear();
    counter->setMultipleTouchEnabled(true);
    down({ 10, 10 }, 1);
    down({ 20, 20 }, 2);
    // With multiple touch on, both starts arrive.
    EXPECT_EQ(counter->phases.size(), 2u);
    up({ 20, 20 }, 2);
    up({ 10, 10 }, 1);
}

} // namespace tavo::test
