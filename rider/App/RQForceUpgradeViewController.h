#pragma once

// The screen that blocks a version the service no longer supports: a white header with the logo,
// a warning with its explanation centred between the header and the one button, and that button,
// which opens the upgrade address the service gave, or the application's store page when it gave
// none. It has no close control. Main thread only.
//
//   auto upgrade = std::make_shared<rider::RQForceUpgradeViewController>();
//   upgrade->setUpgradeURL(answer.forceUpgradeUrl);
//   root->presentViewController(upgrade, platform::Animated::Yes);

#include "rider/UI/RQModalViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Label;
class View;
}

namespace rider {

class RQButton;
class RQLineBoundedLabel;

class RQForceUpgradeViewController final : public RQModalViewController {
public:
    static constexpr double kHeaderHeight = 115;
    static constexpr double kContentHeight = 195;
    static constexpr double kButtonBottomMargin = 32;
    // Taken off the room between the header and the button before the content is centred in it.
    static constexpr double kCenteringAllowance = 28;
    // Opened when the service names no upgrade address: the application's page in the desktop's
    // software centre.
    static constexpr const char* kStorePageURL = "appstream://com.tavo.rider";

    std::optional<std::string> analyticsImpressionEventName() const override { return "force_upgrade"; }

    const std::optional<std::string>& upgradeURL() const { return m_upgradeURL; }
    void setUpgradeURL(std::optional<std::string> url) { m_upgradeURL = std::move(url); }

    void viewDidLoad() override;
    void updateStrings();

    const std::shared_ptr<platform::View>& whiteView() const { return m_whiteView; }
    const std::shared_ptr<platform::View>& centerContentView() const { return m_centerContentView; }
    const std::shared_ptr<RQLineBoundedLabel>& upgradeLabel() const { return m_upgradeLabel; }
    const std::shared_ptr<platform::Label>& forceUpgradeTitleLabel() const { return m_forceUpgradeTitleLabel; }
    const std::shared_ptr<platform::Label>& forceUpgradeDescriptionLabel() const
    {
        return m_forceUpgradeDescriptionLabel;
    }
    const std::shared_ptr<RQButton>& updateButton() const { return m_updateButton; }

private:
    void updateButtonPressed();

    std::optional<std::string> m_upgradeURL;
    std::shared_ptr<platform::View> m_whiteView;
    std::shared_ptr<platform::View> m_centerContentView;
    std::shared_ptr<RQLineBoundedLabel> m_upgradeLabel;
    std::shared_ptr<platform::Label> m_forceUpgradeTitleLabel;
    std::shared_ptr<platform::Label> m_forceUpgradeDescriptionLabel;
    std::shared_ptr<RQButton> m_updateButton;
};

} // namespace rider
