#pragma once

// A stand-in for a modal screen that a later part of the application will bring: a kit modal
// screen with a close button whose content names the class it stands for. The close tells its
// modal delegate, as the real screen's would, so the presenter dismisses it; with no delegate it
// dismisses itself, so a stand-in never traps the rider. Main thread only.
//
//   auto picker = rider::RQModalPlaceholderViewController::create("RQSelectCreditCardModalViewController");
//   picker->setModalDelegate(confirmScreen);
//   confirmScreen->presentViewController(picker, platform::Animated::Yes);

#include "rider/UI/RQModalViewController.h"

#include <memory>
#include <string>

namespace rider {

class RQPlaceholderViewController;

class RQModalPlaceholderViewController final : public RQModalViewController {
public:
    // The close button's accessibility identifier.
    static constexpr const char* kCloseIdentifier = "placeholder.close";

    static std::shared_ptr<RQModalPlaceholderViewController> create(std::string placeholderName);
    explicit RQModalPlaceholderViewController(std::string placeholderName);
    const std::string& placeholderName() const { return m_placeholderName; }
    const std::shared_ptr<RQPlaceholderViewController>& content() const { return m_content; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    // RQTitleBarDelegate
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;

private:
    std::string m_placeholderName;
    std::shared_ptr<RQPlaceholderViewController> m_content;
};

} // namespace rider
