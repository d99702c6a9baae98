#pragma once

// A stand-in for a screen of later work that is pushed onto a navigation stack: it shows the
// class's name, and its title bar's back button ("placeholder.back") returns to the screen below.
// Main thread only.
//
//   navigation->pushViewController(std::make_shared<RQBackButtonPlaceholderViewController>("RQShareViewController"), platform::Animated::Yes);

#include "rider/App/RQPlaceholderViewController.h"
#include "rider/UI/RQTitleBar.h"

#include <memory>
#include <string>

namespace rider {

class RQBackButtonPlaceholderViewController : public RQPlaceholderViewController, public RQTitleBarDelegate {
public:
    using RQPlaceholderViewController::RQPlaceholderViewController;

    void viewDidLoad() override;
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;
};

// `screen`, or, when a seam gave none, a stand-in showing `className` to push in its place.
std::shared_ptr<platform::ViewController> RQScreenOrPlaceholder(
    std::shared_ptr<platform::ViewController> screen, const std::string& className);

} // namespace rider
