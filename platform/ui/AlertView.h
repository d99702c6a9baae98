#pragma once

// The platform's plain alert: a title, a message, up to two text fields and a row or column of
// buttons over a dimmed screen. show() puts it on top of everything (see AlertWindow); a tapped
// button tells the delegate its index and dismisses the alert. The cancel button, when given at
// creation, has index 0 and the other buttons follow in order; buttons added later come after.
// Buttons are found on screen by their titles, as a script or a test taps them. Main thread only.
//
//   auto alert = platform::AlertView::create("Change server", "Leave blank for production",
//       weakDelegate, "Cancel", { "Set" });
//   alert->setAlertViewStyle(platform::AlertViewStyle::PlainTextInput);
//   alert->textFieldAtIndex(0)->setPlaceholder("Server Name");
//   alert->setTag(0);
//   alert->show();

#include "platform/foundation/Clock.h"
#include "platform/ui/AlertPresentation.h"
#include "platform/ui/Animation.h"
#include "platform/ui/View.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class AlertView;
class Button;
class Label;
class TextField;

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

// Every operation is optional.
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    // A button was tapped; the alert is then dismissed with that index.
    virtual void alertViewClickedButtonAtIndex(AlertView&, int /*buttonIndex*/) { }
    virtual void willPresentAlertView(AlertView&) { }
    virtual void didPresentAlertView(AlertView&) { }
    virtual void alertViewWillDismissWithButtonIndex(AlertView&, int /*buttonIndex*/) { }
    // After the alert has left the screen.
    virtual void alertViewDidDismissWithButtonIndex(AlertView&, int /*buttonIndex*/) { }
    // Asked when the alert shows and after each edit of its fields; false disables the first
    // button after the cancel button.
    virtual bool alertViewShouldEnableFirstOtherButton(AlertView&) { return true; }
};

class AlertView : public View, private AlertPresentationSteps {
public:
    static constexpr Duration kShowDuration = std::chrono::milliseconds(200);
    static constexpr Duration kDismissDuration = std::chrono::milliseconds(200);
    static constexpr double kBoxWidth = 270;

    static std::shared_ptr<AlertView> create(std::optional<std::string> title,
        std::optional<std::string> message, std::weak_ptr<AlertViewDelegate> delegate = {},
        std::optional<std::string> cancelButtonTitle = std::nullopt,
        std::vector<std::string> otherButtonTitles = {});
    AlertView();
    ~AlertView() override;

    const std::string& title() const { return m_title; }
    void setTitle(std::string);
    const std::string& message() const { return m_message; }
    void setMessage(std::string);
    std::weak_ptr<AlertViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<AlertViewDelegate> d) { m_delegate = std::move(d); }

    AlertViewStyle alertViewStyle() const { return m_style; }
    void setAlertViewStyle(AlertViewStyle);
    // The fields of the style: one for the plain and secure styles, the login (0) and the
    // password (1) for the login style. Any other index is a programmer error
    // (std::out_of_range).
    std::shared_ptr<TextField> textFieldAtIndex(int index);

    // The new button's index.
    int addButtonWithTitle(std::string);
    int numberOfButtons() const { return m_buttons.count(); }
    // An index out of range is a programmer error (std::out_of_range).
    const std::string& buttonTitleAtIndex(int) const;
    // -1 when there is none.
    int cancelButtonIndex() const { return m_buttons.cancelIndex(); }
    void setCancelButtonIndex(int);
    // The first button that is not the cancel button; -1 when there is none.
    int firstOtherButtonIndex() const;
    // The button with the index (made on first use), for hosts and tests.
    std::shared_ptr<Button> buttonAtIndex(int);

    bool isVisible() const { return m_presentation.isVisible(); }
    void show();
    // Dismisses as if the button had been tapped, without telling the delegate of a click.
    void dismissWithClickedButtonIndex(int buttonIndex, Animated);

    // View
    void layoutSubviews() override;

private:
    // AlertPresentationSteps
    void willPresent() override;
    void didPresent() override;
    void clickedButton(int index) override;
    void willDismiss(int buttonIndex) override;
    void didDismiss(int buttonIndex) override;

    void build();
    void rebuildButtons();
    void rebuildTextFields();
    void buttonTapped(int index);
    void updateFirstOtherButton();

    std::string m_title;
    std::string m_message;
    std::weak_ptr<AlertViewDelegate> m_delegate;
    AlertViewStyle m_style { AlertViewStyle::Default };
    AlertButtons m_buttons;
    AlertPresentation m_presentation;

    std::shared_ptr<View> m_box;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<Label> m_messageLabel;
    std::vector<std::shared_ptr<TextField>> m_textFields;
};

} // namespace platform
