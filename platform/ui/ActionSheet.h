#pragma once

// The platform's plain action sheet: an optional title over a column of buttons that slides up
// from the bottom of the screen, the destructive button (in red) first and the cancel button
// last, set apart. At creation the indices follow that order (the destructive button, the other
// buttons, then the cancel button); buttons added later get the next indices. A tapped button
// tells the delegate its index and dismisses the sheet.
// Buttons are found on screen by their titles. Main thread only.
//
//   auto sheet = platform::ActionSheet::create("Edit picture", weakDelegate, "Cancel", std::nullopt,
//       { "Take photo", "Choose from library" });      // indices 0, 1; cancel is 2
//   sheet->setActionSheetStyle(platform::ActionSheetStyle::BlackTranslucent);
//   sheet->showInView(*controller->view());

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

class ActionSheet;
class Button;
class Label;

enum class ActionSheetStyle { Automatic = -1, Default = 0, BlackTranslucent = 2, BlackOpaque = 1 };

// Every operation is optional.
class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    // A button was tapped; the sheet is then dismissed with that index.
    virtual void actionSheetClickedButtonAtIndex(ActionSheet&, int /*buttonIndex*/) { }
    virtual void willPresentActionSheet(ActionSheet&) { }
    virtual void didPresentActionSheet(ActionSheet&) { }
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet&, int /*buttonIndex*/) { }
    // After the sheet has left the screen.
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet&, int /*buttonIndex*/) { }
};

class ActionSheet : public View, private AlertPresentationSteps {
public:
    static constexpr Duration kShowDuration = std::chrono::milliseconds(250);
    static constexpr Duration kDismissDuration = std::chrono::milliseconds(250);

    static std::shared_ptr<ActionSheet> create(std::optional<std::string> title,
        std::weak_ptr<ActionSheetDelegate> delegate = {},
        std::optional<std::string> cancelButtonTitle = std::nullopt,
        std::optional<std::string> destructiveButtonTitle = std::nullopt,
        std::vector<std::string> otherButtonTitles = {});
    ActionSheet();
    ~ActionSheet() override;

    const std::string& title() const { return m_title; }
    void setTitle(std::string);
    std::weak_ptr<ActionSheetDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> d) { m_delegate = std::move(d); }
    ActionSheetStyle actionSheetStyle() const { return m_style; }
    void setActionSheetStyle(ActionSheetStyle);

    // The new button's index.
    int addButtonWithTitle(std::string);
    int numberOfButtons() const { return m_buttons.count(); }
    // An index out of range is a programmer error (std::out_of_range).
    const std::string& buttonTitleAtIndex(int) const;
    // -1 when there is none.
    int cancelButtonIndex() const { return m_buttons.cancelIndex(); }
    void setCancelButtonIndex(int);
    int destructiveButtonIndex() const { return m_destructiveButtonIndex; }
    void setDestructiveButtonIndex(int);
    int firstOtherButtonIndex() const;
    // The button with the index (made on first use), for hosts and tests.
    std::shared_ptr<Button> buttonAtIndex(int);

    bool isVisible() const { return m_presentation.isVisible(); }
    // Shows the sheet over the whole screen; the view only says which screen asked.
    void showInView(const View&);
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
    void styleSheet();
    void buttonTapped(int index);
    // Slides the sheet below the screen and fades the dimming out.
    void slideOut();
    Rect sheetFrame() const;

    std::string m_title;
    std::weak_ptr<ActionSheetDelegate> m_delegate;
    ActionSheetStyle m_style { ActionSheetStyle::Automatic };
    AlertButtons m_buttons;
    int m_destructiveButtonIndex { -1 };
    AlertPresentation m_presentation;

    std::shared_ptr<View> m_sheet;
    std::shared_ptr<Label> m_titleLabel;
};

} // namespace platform
