#pragma once

// The screen the rider requests rides from, behind the panel. Records every call made of it, in
// order ("layoutForState 1", "didUpdateModelWithPing", "showPendingModal",
// "setShouldShowAddMoneyPrompt 0", "setPickup", "setDestination", "goToConfirm <uuid>").

#include "rider/Request/RQDeepLinkRequestScreen.h"
#include "rider/UI/RQViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Label;
}

namespace rider {

class RQLocation;
class RQRequestViewController;

class RQRequestViewControllerDelegate {
public:
    virtual ~RQRequestViewControllerDelegate() = default;
    // The rider moved the pickup: a dropped pin ("manual"), a place from elsewhere ("external") or
    // a chosen one.
    virtual void requestViewControllerNewPickupLocation(RQRequestViewController&,
        const std::shared_ptr<RQLocation>& location, const std::optional<std::string>& vehicleViewId,
        const std::optional<std::string>& analyticsReason)
        = 0;
};

class RQRequestViewController : public RQViewController, public RQDeepLinkRequestScreen {
public:
    RQRequestViewController();

    const std::string& className() const { return m_className; }
    std::shared_ptr<RQRequestViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQRequestViewControllerDelegate> d) { m_delegate = std::move(d); }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    virtual void layoutForState(bool animated);
    virtual void didUpdateModelWithPing();
    virtual void showPendingModal();
    bool shouldShowAddMoneyPrompt() const { return m_shouldShowAddMoneyPrompt; }
    void setShouldShowAddMoneyPrompt(bool);

    // RQDeepLinkRequestScreen
    void setPickupLocationAndUpdateMapWithLocation(std::shared_ptr<RQLocation>) override;
    void setDestination(std::shared_ptr<RQLocation>) override;
    void goToConfirmScreenWithVehicleViewWithUUID(
        const std::string& uuid, const std::optional<std::string>& cachedFareMultiplier) override;

    const std::vector<std::string>& recordedCalls() const { return m_calls; }

protected:
    explicit RQRequestViewController(std::string className);

private:
    std::string m_className;
    std::weak_ptr<RQRequestViewControllerDelegate> m_delegate;
    std::shared_ptr<platform::Label> m_nameLabel;
    bool m_shouldShowAddMoneyPrompt { false };
    std::vector<std::string> m_calls;
};

// The request screen driven by a state machine, chosen by an employee setting.
class RQNewRequestViewController final : public RQRequestViewController {
public:
    RQNewRequestViewController();
};

} // namespace rider
