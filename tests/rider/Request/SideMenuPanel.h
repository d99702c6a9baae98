#pragma once

// The panel container a request screen stands in, with its side menu open or closed, for tests
// of what the screen does while the menu shows.

#include "rider/UI/RQPanelNavigation.h"

#include "platform/ui/ViewController.h"

#include <utility>

namespace tavo::test {

class SideMenuPanel final : public platform::ViewController, public rider::RQPanelNavigation {
public:
    bool isShowingMenu() const override { return showingMenu; }
    bool showAccountMenu() override { return true; }
    bool showMessagesMenu() override { return true; }
    bool closeMenu() override { return std::exchange(showingMenu, false); }
    bool showingMenu { false };
};

} // namespace tavo::test
