#pragma once

// The panel container as the screens inside it see it (the container itself is the application's):
// the menu it opens behind the request screen, and the callbacks its child screens hear when the
// menu will and did show or close. A screen finds its container among its parents:
//
//   if (auto panel = rider::RQPanelNavigation::of(*this); panel && panel->isShowingMenu()) ...
//
// Main thread only.

#include "platform/ui/ViewController.h"

#include <memory>

namespace rider {

class RQPanelNavigationViewController;

// Heard by the container's child screens that derive from it; every callback is optional.
class RQPanelNavigationDelegate {
public:
    virtual ~RQPanelNavigationDelegate() = default;
    virtual void panelNavigationControllerWillShowMenu(RQPanelNavigationViewController&) { }
    virtual void panelNavigationControllerDidShowMenu(RQPanelNavigationViewController&) { }
    virtual void panelNavigationControllerWillCloseMenu(RQPanelNavigationViewController&) { }
    virtual void panelNavigationControllerDidCloseMenu(RQPanelNavigationViewController&) { }
};

class RQPanelNavigation {
public:
    virtual ~RQPanelNavigation() = default;

    // Set at the start of an opening, cleared at the start of a closing.
    virtual bool isShowingMenu() const = 0;
    // Each answers false when refused.
    virtual bool showAccountMenu() = 0;
    virtual bool showMessagesMenu() = 0;
    virtual bool closeMenu() = 0;
    // Slides the foreground screen (the request screen) out of sight, for a screen that needs the
    // whole window; a container without one does nothing.
    virtual void hideForegroundViewControllerCompletely(bool /*animated*/) { }
    // Brings the foreground screen back to its strip beside the menu.
    virtual void showForegroundViewControllerPartially(bool /*animated*/) { }

    // The first container among the parents of `viewController` (starting with its parent), or none.
    static std::shared_ptr<RQPanelNavigation> of(const platform::ViewController& viewController)
    {
        for (auto parent = viewController.parentViewController(); parent; parent = parent->parentViewController()) {
            if (auto panel = std::dynamic_pointer_cast<RQPanelNavigation>(parent))
                return panel;
        }
        return nullptr;
    }
};

} // namespace rider
