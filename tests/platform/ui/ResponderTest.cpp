/*
 * Checks how a named action finds its taker along the responder chain and how editing ends within
 * one view subtree. The views form small chains by nesting, focus decides where an action starts,
 * and counters on the takers show who performed it. Input views must be in the window's tree
 * before they take focus, because the chain runs through their parents. The application responder
 * is set through a static call and stands last in the chain.
 */
#include "platform/ui/Responder.h"

#include "UITest.h"

#include <gtest/gtest.h>

namespace {

using platform::Object;
using platform::Responder;
using platform::View;

// A view that takes one named action and counts it.
class ActionView : public View {
public:
    ActionView(const platform::Rect& frame, std::string action = {}, bool focusable = false)
        : View(frame)
        , m_action(std::move(action))
        , m_focusable(focusable)
    {
    }
    bool canBecomeFirstResponder() const override { return m_focusable; }
    bool canPerformAction(std::string_view action, const std::shared_ptr<Object>&) const override
    {
        // An empty m_action takes nothing, even if the action's name were empty too. A view built
        // with the default can so serve as a link that the search passes over.
        return !m_action.empty() && action == m_action;
    }
    void performAction(std::string_view, const std::shared_ptr<Object>& sender) override
    {
        ++performed;
        lastSender = sender;
    }
    int performed { 0 };
    std::shared_ptr<Object> lastSender;

private:
    std::string m_action;
    bool m_focusable;
};

class ApplicationDelegate : public Responder {
public:
    bool canPerformAction(std::string_view action, const std::shared_ptr<Object>&) const override
    {
        // This responder is no view, so it can be reached just through setApplicationResponder.
        return action == "openSettings";
    }
    void performAction(std::string_view, const std::shared_ptr<Object>&) override { ++performed; }
    int performed { 0 };
};

class ResponderTest : public tavo::test::UITest { };

TEST_F(ResponderTest, TargetlessActionTravelsUpFromTheFirstResponder)
{
    auto screen = std::make_shared<ActionView>(platform::Rect { 0, 0, 300, 300 }, "dismiss");
    window().addSubview(screen);
    // The row has no action, so "dismiss" must pass from the input through it to the screen.
    auto row = std::make_shared<ActionView>(platform::Rect { 0, 0, 300, 44 });
    screen->addSubview(row);
    auto input = std::make_shared<ActionView>(platform::Rect { 0, 0, 100, 44 }, "copy", true);
    row->addSubview(input);
    ASSERT_TRUE(input->becomeFirstResponder());

    auto sender = std::make_shared<Object>();
    EXPECT_TRUE(Responder::sendActionToFirstResponder("copy", sender));
    EXPECT_EQ(input->performed, 1);
    // Compares shared pointers, so the very same sender object must arrive, not an equal one.
    EXPECT_EQ(input->lastSender, sender);
    EXPECT_TRUE(Responder::sendActionToFirstResponder("dismiss"));
    EXPECT_EQ(screen->performed, 1) << "past the row, which takes nothing";
    // The lookup alone gives the taker without performing the action, so the counts stay as they
    // are.
    EXPECT_EQ(input->targetForAction("dismiss", nullptr), screen);
    EXPECT_FALSE(Responder::sendActionToFirstResponder("unknown"));
}

TEST_F(ResponderTest, ApplicationResponderEndsEveryChain)
{
    auto delegate = std::make_shared<ApplicationDelegate>();
    Responder::setApplicationResponder(delegate);
    // No first responder: the action starts at the key window and ends at the application.
    EXPECT_TRUE(Responder::sendActionToFirstResponder("openSettings"));
    EXPECT_EQ(delegate->performed, 1);
    // Drops the test's own strong reference. If the chain kept one as well, the delegate would
    // live on and the next call would return true.
    delegate.reset();
    EXPECT_FALSE(Responder::sendActionToFirstResponder("openSettings")) << "held weakly";
}

TEST_F(ResponderTest, EndEditingReachesOnlyItsOwnSubtree)
{
    auto left = addView({ 0, 0, 100, 100 });
    auto right = addView({ 100, 0, 100, 100 });
    // The empty action leaves this view out of action handling. It is here because it can take
    // focus.
    auto input = std::make_shared<ActionView>(platform::Rect { 0, 0, 10, 10 }, "", true);
    left->addSubview(input);
    input->becomeFirstResponder();
    // True means nothing is left editing in this subtree, which also holds when nothing there was
    // editing.
    EXPECT_TRUE(right->endEditing(false));
    EXPECT_TRUE(input->isFirstResponder()) << "not in the right subtree";
    EXPECT_TRUE(left->endEditing(false));
    EXPECT_FALSE(input->isFirstResponder());
}

TEST_F(ResponderTest, ForcedEndEditingRemovesEvenAStubbornResponder)
{
    // Takes focus but refuses to give it up, so the force argument of endEditing alone decides the
    // outcome below.
    class Stubborn : public View {
    public:
        using View::View;
        bool canBecomeFirstResponder() const override { return true; }
        bool canResignFirstResponder() const override { return false; }
    };
    auto view = addView<Stubborn>({ 0, 0, 10, 10 });
    view->becomeFirstResponder();
    // Without force the refusal stands: the call returns false and focus stays. With force,
    // canResignFirstResponder no longer counts.
    EXPECT_FALSE(window().endEditing(false));
    EXPECT_TRUE(view->isFirstResponder());
    EXPECT_TRUE(window().endEditing(true));
    EXPECT_FALSE(window().firstResponder());
}

} // namespace
