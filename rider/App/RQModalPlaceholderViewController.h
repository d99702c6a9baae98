#pragma once

// A stand-in for a modal screen of later work: the placeholder of that class's name with a close
// button that dismisses it, so that a rider who opened it can go back. Main thread only.

#include "rider/App/RQPlaceholderViewController.h"

#include <memory>
#include <string>

namespace platform {
class Control;
}

namespace rider {

class RQButton;

class RQModalPlaceholderViewController final : public RQPlaceholderViewController {
public:
    static constexpr const char* kCloseIdentifier = "placeholder.close";

    explicit RQModalPlaceholderViewController(std::string placeholderName);

    const std::shared_ptr<RQButton>& closeButton() const { return m_closeButton; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

private:
    void closeTapped(platform::Control&);

    std::shared_ptr<RQButton> m_closeButton;
};

} // namespace rider
