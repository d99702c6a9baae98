/*
 * Keeps the button titles and the show and dismiss sequence that alerts and sheets share. Two
 * flags drive the sequence: visible is set from show() until finishDismissal(), and dismissing
 * covers the last part of that time. Each entry point tests them first, so repeated or nested
 * calls do nothing.
 */
#include "platform/ui/AlertPresentation.h"

#include "platform/ui/AlertWindow.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <stdexcept>

namespace platform {

// MARK: Buttons

int AlertButtons::add(std::string title)
{
    // Only the title is recorded; button() has no view for this index until makeButtons() runs
    // again.
    m_titles.push_back(std::move(title));
    return count() - 1;
}

void AlertButtons::check(int index, const char* caller) const
{
    if (index < 0 || index >= count())
        throw std::out_of_range(std::string(caller) + ": no button at index " + std::to_string(index));
}

const std::string& AlertButtons::title(int index, const char* caller) const
{
    check(index, caller);
    return m_titles[static_cast<std::size_t>(index)];
}

void AlertButtons::setCancelIndex(int index, const char* caller)
{
    // -1 means no cancel button, so it skips the range check.
    if (index != -1)
        check(index, caller);
    m_cancelIndex = index;
}

int AlertButtons::firstOtherIndex(int alsoSkipped) const
{
    // With three buttons, cancel at 2 and 0 skipped, the result is 1. The default of -1 skips
    // nothing more, as no index equals it.
    for (int i = 0; i < count(); ++i) {
        if (i != m_cancelIndex && i != alsoSkipped)
            return i;
    }
    return -1;
}

void AlertButtons::makeButtons(View& container, const std::function<std::shared_ptr<Button>(int)>& make)
{
    for (auto& button : m_buttons)
        button->removeFromSuperview();
    m_buttons.clear();
    for (int i = 0; i < count(); ++i) {
        auto button = make(i);
        button->setTitle(m_titles[static_cast<std::size_t>(i)]);
        container.addSubview(button);
        m_buttons.push_back(std::move(button));
    }
}

// MARK: Presentation

void AlertPresentation::show(View& view, AlertPresentationSteps& steps, Duration duration,
    const std::function<void()>& prepare, const Animation::Changes& appear)
{
    assertMainThread();
    if (m_visible)
        return;
    auto protector = view.sharedAs<View>();
    m_visible = true;
    m_dismissing = false;
    // Told before the view is laid out, so changes the delegate makes here are in the layout that
    // `prepare` sees.
    steps.willPresent();
    AlertWindow::present(protector);
    view.layoutIfNeeded();
    if (prepare)
        prepare();
    // The view lives while the completion runs, and with it this presentation and its steps.
    Animation::animate(duration, appear, weakBlock(&view, [this, &steps](View&, bool) {
        // If dismissal began while the view was still appearing, didPresent is not told.
        if (m_visible && !m_dismissing)
            steps.didPresent();
    }));
}

void AlertPresentation::buttonTapped(View& view, AlertPresentationSteps& steps, int index, Duration duration,
    const Animation::Changes& disappear)
{
    if (!m_visible || m_dismissing)
        return;
    auto protector = view.sharedAs<View>(); // The delegate may drop its last reference to the view.
    steps.clickedButton(index);
    // If the delegate already dismissed the view during the click, this call does nothing and the
    // delegate's index stands.
    dismiss(view, steps, index, Animated::Yes, duration, disappear);
}

void AlertPresentation::dismiss(View& view, AlertPresentationSteps& steps, int buttonIndex, Animated animated,
    Duration duration, const Animation::Changes& disappear)
{
    assertMainThread();
    if (!m_visible || m_dismissing)
        return;
    auto protector = view.sharedAs<View>();
    // Set before any call out, so a dismissal asked for from willDismiss is ignored.
    m_dismissing = true;
    steps.willDismiss(buttonIndex);
    view.endEditing(true);
    if (animated == Animated::No) {
        // Without animation, didDismiss is told before dismiss() returns.
        finishDismissal(view, steps, buttonIndex);
        return;
    }
    Animation::animate(duration, disappear, weakBlock(&view, [this, &steps, buttonIndex](View& alive, bool) {
        finishDismissal(alive, steps, buttonIndex);
    }));
}

void AlertPresentation::finishDismissal(View& view, AlertPresentationSteps& steps, int buttonIndex)
{
    if (!m_visible || !m_dismissing)
        return;
    auto protector = view.sharedAs<View>();
    AlertWindow::dismiss(view);
    m_visible = false;
    m_dismissing = false;
    // Undoes the fade, and the new layout undoes any slide, so the view can be shown again. Both
    // flags are already clear, so didDismiss may itself call show().
    view.setAlpha(1);
    view.setNeedsLayout();
    steps.didDismiss(buttonIndex);
}

} // namespace platform
