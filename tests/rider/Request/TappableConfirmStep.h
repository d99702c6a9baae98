#pragma once

// A confirm step that stands for the later class as far as the request screen drives it, for the
// tests that look at the request screen alone: it records what the screen hands it, and its view,
// which the screen frames below its title bar, has a REQUEST button along its bottom that the rider
// taps through the window. The button's touch is what tells the screen the rider confirmed. As the
// confirm step's own view does, the rest of the view lets touches through to the map behind.

#include "rider/Request/RQRequestScreenSeam.h"
#include "rider/UI/RQEventPassThroughView.h"

#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tavo::test {

class TappableConfirmStep final : public rider::RQRequestScreenConfirmContent {
public:
    // The height of the REQUEST button along the bottom of the step.
    static constexpr double kButtonHeight = 60;

    TappableConfirmStep()
    {
        m_controller->setView(std::make_shared<rider::RQEventPassThroughView>(platform::Rect { 0, 0, 320, 480 }));
        m_controller->view()->addSubview(m_button);
        m_button->setTitle("REQUEST");
        m_button->setAccessibilityIdentifier(rider::kRQConfirmButtonAccessibilityIdentifier);
        m_button->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleTopMargin);
        m_button->addTarget(
            nullptr,
            [this](platform::Control&) {
                if (auto delegate = m_delegate.lock())
                    delegate->confirmViewControllerConfirmed(*this, fareID, webViewID);
            },
            platform::ControlEvent::TouchUpInside);
    }

    std::shared_ptr<platform::ViewController> viewController() override { return m_controller; }
    void setNewConfirmationEnabled(bool) override { }
    void setDelegate(std::weak_ptr<rider::RQConfirmViewControllerDelegate> d) override { m_delegate = std::move(d); }
    void setShowTermsOfServiceButton(bool) override { }
    void setTripRequestInfo(const std::shared_ptr<rider::RQTripRequestInfo>& info) override { tripRequestInfo = info; }
    void setVehicleView(const std::shared_ptr<rider::RQVehicleView>&) override { }
    double bottomControlsHeight() const override { return kButtonHeight; }
    void setETA(const std::optional<std::string>&, std::int64_t, bool) override { }
    void showAnimated(bool, std::optional<std::int64_t> fare, std::optional<std::string> webView) override
    {
        // The screen has framed the step by now: the button goes along its bottom.
        const auto bounds = m_controller->view()->bounds();
        m_button->setFrame({ 0, bounds.height() - kButtonHeight, bounds.width(), kButtonHeight });
        fareID = fare;
        webViewID = std::move(webView);
        shown = true;
    }
    void hideAnimated(bool, std::function<void()> completion) override
    {
        if (onHide)
            onHide();
        shown = false;
        if (completion)
            completion();
    }

    // The REQUEST button the rider taps.
    platform::Button& requestButton() const { return *m_button; }

    bool shown { false };
    std::optional<std::int64_t> fareID;
    std::optional<std::string> webViewID;
    std::shared_ptr<rider::RQTripRequestInfo> tripRequestInfo;
    // Runs as the step starts to leave.
    std::function<void()> onHide;

private:
    std::shared_ptr<platform::ViewController> m_controller = std::make_shared<platform::ViewController>();
    std::shared_ptr<platform::Button> m_button = platform::Button::create();
    std::weak_ptr<rider::RQConfirmViewControllerDelegate> m_delegate;
};

} // namespace tavo::test
