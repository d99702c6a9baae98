/*
 * Keeps a stack of panels as subviews of one window, which the first present() creates and later
 * ones reuse. present() and dismiss() change the stack, the view tree and the hidden flags
 * together, so that the last panel in the stack is the one left showing. The key window is saved
 * when the window goes from hidden to shown and restored when the stack runs empty.
 */
#include "platform/ui/AlertWindow.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace platform {

namespace {

// A shared instance, so that each test starts with no alert on screen.
struct AlertWindowState {
    std::shared_ptr<Window> window;
    // The panels it holds alive while they show, bottom to top.
    std::vector<std::shared_ptr<View>> panels;
    // Weak, so that an alert does not keep alive a window that its owner drops meanwhile.
    std::weak_ptr<Window> previousKey;
};

AlertWindowState& alertWindowState()
{
    return *SharedInstances::get<AlertWindowState>();
}

} // namespace

void AlertWindow::present(const std::shared_ptr<View>& panel)
{
    assertMainThread();
    auto& s = alertWindowState();
    // dismiss() erases one entry, so a panel listed twice would keep the window up after it was
    // dismissed.
    if (std::find(s.panels.begin(), s.panels.end(), panel) != s.panels.end())
        return;
    if (!s.window) {
        s.window = Window::create();
        s.window->setWindowLevel(Window::kLevelAlert);
    }
    if (!s.panels.empty())
        s.panels.back()->setHidden(true);
    s.panels.push_back(panel);
    panel->setFrame(s.window->bounds());
    panel->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    panel->setHidden(false);
    s.window->addSubview(panel);
    if (s.window->isHidden()) {
        if (auto key = Window::keyWindow(); key != s.window)
            s.previousKey = key;
        s.window->makeKeyAndVisible();
    }
}

void AlertWindow::dismiss(const View& panel)
{
    assertMainThread();
    auto& s = alertWindowState();
    auto it = std::find_if(s.panels.begin(), s.panels.end(), [&](auto& p) { return p.get() == &panel; });
    if (it == s.panels.end())
        return;
    // The stack may hold the last reference; this copy keeps `panel` valid through the erase and
    // the removal.
    auto protector = *it;
    // Read before the erase, which invalidates `it`. Taking a panel from lower down unhides
    // nothing.
    bool wasTop = it + 1 == s.panels.end();
    s.panels.erase(it);
    protector->removeFromSuperview();
    if (!s.panels.empty()) {
        if (wasTop)
            s.panels.back()->setHidden(false);
        return;
    }
    s.window->setHidden(true);
    if (auto previous = s.previousKey.lock(); previous && !previous->isHidden())
        previous->makeKeyWindow();
    s.previousKey.reset();
}

std::shared_ptr<View> AlertWindow::topPanel()
{
    auto& s = alertWindowState();
    return s.panels.empty() ? nullptr : s.panels.back();
}

std::vector<std::shared_ptr<View>> AlertWindow::panels()
{
    return alertWindowState().panels;
}

std::shared_ptr<Window> AlertWindow::window()
{
    return alertWindowState().window;
}

} // namespace platform
