#pragma once

// What an alert view and an action sheet share: their titled buttons, and the way they show in
// the alert window until a button is tapped or they are dismissed, each step told once and in
// order. Main thread only.

#include "platform/foundation/Clock.h"
#include "platform/ui/Animation.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Button;
class View;

// The buttons of an alert or a sheet by index, in the order they were added. An index out of
// range is a programmer error (std::out_of_range naming the caller).
class AlertButtons final {
public:
    // The new button's index.
    int add(std::string title);
    int count() const { return static_cast<int>(m_titles.size()); }
    const std::string& title(int, const char* caller) const;
    void check(int, const char* caller) const;
    // -1 when there is none.
    int cancelIndex() const { return m_cancelIndex; }
    void setCancelIndex(int, const char* caller);
    // The first button that is neither the cancel button nor `alsoSkipped`; -1 when none.
    int firstOtherIndex(int alsoSkipped = -1) const;

    // Makes the button views afresh in `container` (the old ones leave it): `make` gives each
    // index its styled button, which gets its title here.
    void makeButtons(View& container, const std::function<std::shared_ptr<Button>(int index)>& make);
    const std::shared_ptr<Button>& button(int index) const
    {
        return m_buttons[static_cast<std::size_t>(index)];
    }

private:
    std::vector<std::string> m_titles;
    int m_cancelIndex { -1 };
    std::vector<std::shared_ptr<Button>> m_buttons;
};

// The steps an alert or a sheet takes as it shows and goes; it tells its delegate of each.
class AlertPresentationSteps {
public:
    virtual ~AlertPresentationSteps() = default;
    virtual void willPresent() = 0;
    virtual void didPresent() = 0;
    virtual void clickedButton(int index) = 0;
    virtual void willDismiss(int buttonIndex) = 0;
    // After it has left the screen.
    virtual void didDismiss(int buttonIndex) = 0;
};

// Shows `view` (an alert or a sheet, which is also the steps) in the alert window and takes it
// away again. Calls out hold the view alive; the animations' completions hold it weakly.
class AlertPresentation final {
public:
    bool isVisible() const { return m_visible; }
    bool isDismissing() const { return m_dismissing; }

    // `prepare` runs once the view is in the window and laid out, `appear` animates it in.
    // Nothing happens while it is visible.
    void show(View&, AlertPresentationSteps&, Duration, const std::function<void()>& prepare,
        const Animation::Changes& appear);
    // A tap on a button: told as a click, then dismissed with its index.
    void buttonTapped(
        View&, AlertPresentationSteps&, int index, Duration, const Animation::Changes& disappear);
    // Ends any editing in the view and takes it away, `disappear` animating it out unless not
    // animated. Nothing happens unless it shows and is not already going.
    void dismiss(View&, AlertPresentationSteps&, int buttonIndex, Animated, Duration,
        const Animation::Changes& disappear);

private:
    void finishDismissal(View&, AlertPresentationSteps&, int buttonIndex);

    bool m_visible { false };
    bool m_dismissing { false };
};

} // namespace platform
