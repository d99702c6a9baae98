#pragma once

// A stand-in for a screen that a later part of the application will bring: a kit screen whose
// view plainly says which class it stands for, so that a rider (or a test) sees which screen was
// chosen. Main thread only.

#include "rider/UI/RQViewController.h"

#include <memory>
#include <string>

namespace platform {
class Label;
}

namespace rider {

// A kit screen showing `placeholderName` and "(placeholder)" in the middle of its view.
class RQPlaceholderViewController : public RQViewController {
public:
    explicit RQPlaceholderViewController(std::string placeholderName);
    const std::string& placeholderName() const { return m_placeholderName; }
    const std::shared_ptr<platform::Label>& nameLabel() const { return m_nameLabel; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

private:
    std::string m_placeholderName;
    std::shared_ptr<platform::Label> m_nameLabel;
};

} // namespace rider
