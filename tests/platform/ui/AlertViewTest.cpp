/*
 * Takes alerts through creation, display, taps, typing and dismissal, checking the delegate calls,
 * the window that hosts them and the keyboard focus along the way. The recorder logs calls as
 * strings and also answers whether the first other button may be enabled, so it takes part in the
 * behaviour under test as well as watching it. Alerts share one window of their own, and the
 * stacking tests follow which panel is on top there.
 */
#include "UITest.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertWindow.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace tavo::test {

namespace {

class AlertRecorder final : public AlertViewDelegate {
public:
    std::vector<std::string> calls;
    bool enableFirstOther { true };

    void alertViewClickedButtonAtIndex(AlertView& alert, int index) override
    {
        // The tag shows that the delegate was handed the alert that was set up: tag 7 and button 1
        // give "clicked 1 tag 7".
        calls.push_back("clicked " + std::to_string(index) + " tag " + std::to_string(alert.tag()));
    }
    void willPresentAlertView(AlertView&) override { calls.push_back("willPresent"); }
    void didPresentAlertView(AlertView&) override { calls.push_back("didPresent"); }
    void alertViewWillDismissWithButtonIndex(AlertView&, int index) override
    {
        calls.push_back("willDismiss " + std::to_string(index));
    }
    void alertViewDidDismissWithButtonIndex(AlertView& alert, int index) override
    {
        calls.push_back("didDismiss " + std::to_string(index) + (alert.window() ? " on screen" : ""));
    }
    bool alertViewShouldEnableFirstOtherButton(AlertView& alert) override
    {
        // The default style has no text fields, and asking for field 0 would throw, so this case
        // must return before the text is read.
        if (alert.alertViewStyle() == AlertViewStyle::Default)
            return enableFirstOther;
        return enableFirstOther && !alert.textFieldAtIndex(0)->text().empty();
    }
    std::vector<std::string> take() { return std::exchange(calls, {}); }
};

} // namespace

class AlertViewTest : public UITest {
protected:
    // Taps the visible view with this label, as a script does. Panels take no touches while they
    // fade in, so the clock first runs past that.
    void tapOnScreen(const std::string& label)
    {
        clock().advance(AlertView::kShowDuration);
        auto view = Accessibility::findOnScreen(label);
        ASSERT_TRUE(view) << label;
        ASSERT_TRUE(Accessibility::isVisibleOnScreen(*view)) << label;
        Window::layoutVisibleWindows();
        view->window()->tap(view->convertPoint(view->bounds().center(), nullptr));
    }

    std::shared_ptr<AlertRecorder> m_delegate = std::make_shared<AlertRecorder>();
};

TEST_F(AlertViewTest, CreationNumbersTheButtonsCancelFirst)
{
    // Cancel takes 0, then "Set" and "Other" take 1 and 2. A button added later goes to the end as
    // 3, which makes 4 the first invalid index.
    auto alert = AlertView::create("Title", "Message", m_delegate, "Cancel", { "Set", "Other" });
    EXPECT_EQ(alert->title(), "Title");
    EXPECT_EQ(alert->message(), "Message");
    EXPECT_EQ(alert->numberOfButtons(), 3);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(2), "Other");
    EXPECT_EQ(alert->addButtonWithTitle("Later"), 3);
    EXPECT_THROW(alert->buttonTitleAtIndex(4), std::out_of_range);

    // Without a cancel title the numbering starts at the first other button, and the cancel index
    // is -1.
    auto plain = AlertView::create(std::nullopt, "Only OK", {}, std::nullopt, { "OK" });
    EXPECT_EQ(plain->cancelButtonIndex(), -1);
    EXPECT_EQ(plain->firstOtherButtonIndex(), 0);
}

TEST_F(AlertViewTest, ATappedButtonTellsTheDelegateAndDismisses)
{
    auto alert = AlertView::create("Change server", std::nullopt, m_delegate, "Cancel", { "Set" });
    alert->setTag(7);
    alert->setAlertViewStyle(AlertViewStyle::Default);
    alert->show();
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->window(), AlertWindow::window());
    EXPECT_EQ(AlertWindow::window()->windowLevel(), Window::kLevelAlert);
    EXPECT_TRUE(AlertWindow::window()->isKeyWindow());
    clock().advance(AlertView::kShowDuration);
    EXPECT_EQ(m_delegate->take(), (std::vector<std::string> { "willPresent", "didPresent" }));

    tapOnScreen("Set");
    // The present calls were drained above, so this list holds only what the tap caused. The
    // did-dismiss call is absent until the fade out has run.
    EXPECT_EQ(m_delegate->take(), (std::vector<std::string> { "clicked 1 tag 7", "willDismiss 1" }));
    EXPECT_TRUE(alert->isVisible()); // Fading out.
    clock().advance(AlertView::kDismissDuration);
    EXPECT_EQ(m_delegate->take(), std::vector<std::string> { "didDismiss 1" });
    EXPECT_FALSE(alert->isVisible());
    EXPECT_TRUE(AlertWindow::window()->isHidden());
    EXPECT_TRUE(window().isKeyWindow()); // The key goes back.
}

TEST_F(AlertViewTest, DismissingInCodeSkipsTheClick)
{
    auto alert = AlertView::create("Busy", std::nullopt, m_delegate, "OK");
    alert->show();
    m_delegate->take();
    // Without animation both dismiss calls arrive before this returns, with no clock advance. No
    // click is recorded, because no button was tapped.
    alert->dismissWithClickedButtonIndex(0, Animated::No);
    EXPECT_EQ(m_delegate->take(), (std::vector<std::string> { "willDismiss 0", "didDismiss 0" }));
    EXPECT_EQ(AlertWindow::topPanel(), nullptr);
    alert->dismissWithClickedButtonIndex(0, Animated::No); // Not on screen: nothing.
    EXPECT_TRUE(m_delegate->take().empty());
}

TEST_F(AlertViewTest, TextFieldsFollowTheStyle)
{
    struct Case {
        AlertViewStyle style;
        std::vector<bool> secure;
    };
    // The length of each list is the number of fields the style should have, and each entry says
    // whether that field hides its text.
    const Case cases[] = {
        { AlertViewStyle::Default, {} },
        { AlertViewStyle::PlainTextInput, { false } },
        { AlertViewStyle::SecureTextInput, { true } },
        { AlertViewStyle::LoginAndPasswordInput, { false, true } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        auto alert = AlertView::create("Sign in", std::nullopt, {}, "Cancel", { "OK" });
        alert->setAlertViewStyle(c.style);
        for (std::size_t i = 0; i < c.secure.size(); ++i)
            EXPECT_EQ(alert->textFieldAtIndex(static_cast<int>(i))->isSecureTextEntry(), c.secure[i]);
        // The first index past the expected fields must throw, which pins the count: the login
        // style has fields 0 and 1, so 2 fails. For the default style the loop does nothing and
        // index 0 fails.
        EXPECT_THROW(alert->textFieldAtIndex(static_cast<int>(c.secure.size())), std::out_of_range);
    }
}

TEST_F(AlertViewTest, TypedTextGoesToTheFirstFieldAndGatesTheFirstOtherButton)
{
    auto alert = AlertView::create("Test JSON URL", std::nullopt, m_delegate, "Cancel", { "OK" });
    alert->setAlertViewStyle(AlertViewStyle::PlainTextInput);
    auto field = alert->textFieldAtIndex(0);
    field->setPlaceholder("URL");
    alert->show();
    // Showing the alert is enough to focus the first field; nothing has tapped it.
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_FALSE(alert->buttonAtIndex(1)->isEnabled()); // Empty field.

    // Text goes in through the key window rather than the field, so this also checks that typing
    // is routed to the focused field.
    Window::keyWindow()->insertText("https://example.test");
    EXPECT_EQ(field->text(), "https://example.test");
    EXPECT_TRUE(alert->buttonAtIndex(1)->isEnabled());
    // Deleting one character leaves the field non-empty, so the button must stay enabled.
    Window::keyWindow()->deleteBackward();
    EXPECT_TRUE(alert->buttonAtIndex(1)->isEnabled());

    tapOnScreen("OK");
    clock().advance(AlertView::kDismissDuration);
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(field->text(), "https://example.tes"); // Still readable after the dismissal.
}

TEST_F(AlertViewTest, ALaterAlertCoversAnEarlierOneUntilItGoes)
{
    auto first = AlertView::create("First", std::nullopt, {}, "OK");
    auto second = AlertView::create("Second", std::nullopt, {}, "Close");
    first->show();
    second->show();
    EXPECT_EQ(AlertWindow::topPanel(), second);
    // The earlier alert is hidden but not dismissed, which is why a search for its button finds
    // nothing yet it can return later.
    EXPECT_TRUE(first->isHidden());
    EXPECT_EQ(Accessibility::findOnScreen("OK"), nullptr);

    tapOnScreen("Close");
    clock().advance(AlertView::kDismissDuration);
    EXPECT_EQ(AlertWindow::topPanel(), first);
    EXPECT_FALSE(first->isHidden());
    // The helper advances the clock by the show duration before it taps, which gives the uncovered
    // alert time to come back.
    tapOnScreen("OK");
    clock().advance(AlertView::kDismissDuration);
    EXPECT_EQ(AlertWindow::topPanel(), nullptr);
}

TEST_F(AlertViewTest, AnAlertNobodyHoldsStaysUntilDismissed)
{
    std::weak_ptr<AlertView> weak;
    {
        auto alert = AlertView::create(
            "Server successfully changed", "The app will now restart.", m_delegate, std::nullopt, { "OK" });
        // A weak pointer watches the alert's lifetime without extending it.
        weak = alert;
        alert->show();
    }
    // The local owner is gone by now, so only the act of showing the alert can be keeping it
    // alive.
    ASSERT_FALSE(weak.expired());
    tapOnScreen("OK");
    clock().advance(AlertView::kDismissDuration);
    EXPECT_TRUE(weak.expired());
    auto calls = m_delegate->take();
    // The list also holds the present and click calls, so just the last entry is compared. The
    // index is 0 because there is no cancel button ahead of "OK".
    EXPECT_EQ(calls.back(), "didDismiss 0");
}

} // namespace tavo::test
