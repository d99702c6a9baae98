/*
 * Holds the status bar's style and visibility and decides who may change them; it draws nothing
 * itself. The m_viewControllerBased flag picks the source: direct requests pass while it is off,
 * and updateFromViewControllers() acts while it is on. That update starts at the topmost presented
 * controller and follows the children it names, separately for style and visibility, so two
 * different controllers may answer.
 */
#include "platform/ui/StatusBar.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

// The controller on screen in the key window: its root, or the topmost controller presented
// over it.
std::shared_ptr<ViewController> topController()
{
    auto window = Window::keyWindow();
    auto controller = window ? window->rootViewController() : nullptr;
    while (controller) {
        auto presented = controller->presentedViewController();
        if (!presented)
            break;
        controller = std::move(presented);
    }
    return controller;
}

} // namespace

StatusBar& StatusBar::shared()
{
    return *SharedInstances::get<StatusBar>();
}

void StatusBar::setStyle(StatusBarStyle style, Animated)
{
    assertMainThread();
    if (m_viewControllerBased) {
        logDiagnostic("StatusBar: style request ignored while the view controllers decide the status bar");
        return;
    }
    m_style = style;
}

void StatusBar::setHidden(bool hidden, StatusBarAnimation animation)
{
    assertMainThread();
    if (m_viewControllerBased) {
        logDiagnostic("StatusBar: visibility request ignored while the view controllers decide the status bar");
        return;
    }
    apply(m_style, hidden, animation);
}

Rect StatusBar::frame() const
{
    if (m_hidden)
        return {};
    return { 0, 0, Screen::main().size().width, kHeight };
}

// Switching on applies the controllers' wishes at once. Switching off keeps the last style and
// visibility, since the update then returns early, until a direct request changes them.
void StatusBar::setViewControllerBasedAppearance(bool on)
{
    assertMainThread();
    if (m_viewControllerBased == on)
        return;
    m_viewControllerBased = on;
    updateFromViewControllers();
}

// The walk ends at the first controller that names no child, so a chain of children must not loop
// back. The result is null without a key window or root controller, and the update then falls back
// to the default style and a shown bar.
std::shared_ptr<ViewController> StatusBar::controllerForStyle()
{
    auto controller = topController();
    while (controller) {
        auto child = controller->childViewControllerForStatusBarStyle();
        if (!child)
            break;
        controller = std::move(child);
    }
    return controller;
}

std::shared_ptr<ViewController> StatusBar::controllerForHidden()
{
    auto controller = topController();
    while (controller) {
        auto child = controller->childViewControllerForStatusBarHidden();
        if (!child)
            break;
        controller = std::move(child);
    }
    return controller;
}

void StatusBar::updateFromViewControllers()
{
    assertMainThread();
    if (!m_viewControllerBased)
        return;
    auto styleController = controllerForStyle();
    auto hiddenController = controllerForHidden();
    apply(styleController ? styleController->preferredStatusBarStyle() : StatusBarStyle::Default,
        hiddenController ? hiddenController->prefersStatusBarHidden() : false, StatusBarAnimation::None);
}

void StatusBar::apply(StatusBarStyle style, bool hidden, StatusBarAnimation animation)
{
    m_style = style;
    // Compared before m_hidden is overwritten, so a request that changes nothing keeps the
    // animation of the last real change.
    if (m_hidden != hidden)
        m_lastAnimation = animation;
    m_hidden = hidden;
}

} // namespace platform
