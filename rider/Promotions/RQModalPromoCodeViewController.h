#pragma once

// The promotion code screen shown modally: mode 1 applies the code to the rider's account, mode 0
// only has the service check it. Return sends the code; the service may refuse it (its text
// flashes and stays under the field) or ask the rider to confirm first. An accepted code goes to
// the delegate once the success flash has gone, with its value text and inviter; the screen never
// closes itself: the delegate or, through the close button, the modal delegate does. Main thread
// only.
//
//   auto entry = RQModalPromoCodeViewController::create(1);
//   entry->setModalDelegate(weak_from_this());
//   entry->setDelegate(weak_from_this());
//   entry->promoCodeView()->setPromoCode(codeFromLink);   // after the view has loaded
//   presentViewController(entry, platform::Animated::Yes);

#include "rider/Networking/RQDispatchResponse.h"
#include "rider/Promotions/RQPromoCodeView.h"
#include "rider/UI/RQModalViewController.h"

#include "platform/foundation/Clock.h"

#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQAlertController;
class RQModalPromoCodeViewController;

class RQModalPromoCodeViewControllerDelegate {
public:
    virtual ~RQModalPromoCodeViewControllerDelegate() = default;
    // The accepted code as the field holds it when the success flash goes, and what the service
    // said of it (empty where it said nothing).
    virtual void modalPromoCodeViewControllerDidSubmitPromoCode(RQModalPromoCodeViewController&,
        const std::string& promoCode, const std::string& promoValueString, const std::string& inviterFirstName,
        const std::optional<std::string>& inviterPictureURL)
        = 0;
};

class RQModalPromoCodeViewController final : public RQModalViewController, public RQPromoCodeViewDelegate {
public:
    // After a failed request the field takes the keyboard back this much later.
    static constexpr platform::Duration kKeyboardBackDelay = std::chrono::milliseconds(1200);

    // `mode`: 1 applies, 0 validates.
    static std::shared_ptr<RQModalPromoCodeViewController> create(int mode = 0);
    explicit RQModalPromoCodeViewController(int mode);
    ~RQModalPromoCodeViewController() override;

    int mode() const { return m_mode; }
    // Made with the view; callers may fill the code in.
    const std::shared_ptr<RQPromoCodeView>& promoCodeView();
    std::shared_ptr<RQModalPromoCodeViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQModalPromoCodeViewControllerDelegate> d) { m_delegate = std::move(d); }
    // For a presenter that answers through a small go-between: the screen keeps it as long as it
    // lives, and it is the delegate.
    void setDelegateKeptAlive(std::shared_ptr<RQModalPromoCodeViewControllerDelegate>);
    // The confirmation question on screen, if any.
    std::shared_ptr<RQAlertController> confirmationAlert() const { return m_confirmationAlert.lock(); }

    // RQAnalyticsizing
    std::optional<std::string> analyticsImpressionEventName() const override { return "enter_promo_code"; }
    // RQModalViewController
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // RQPromoCodeViewDelegate
    void promoCodeViewDidClickGo(RQPromoCodeView&) override;

private:
    void performPromoCodeRequest(bool confirmed);
    void promoCodeSuccessful(const RQDispatchResponse&);
    void promoCodeFailed(const RQDispatchResponse&);
    void takeKeyboardBack();

    int m_mode;
    std::shared_ptr<RQPromoCodeView> m_promoCodeView;
    std::weak_ptr<RQModalPromoCodeViewControllerDelegate> m_delegate;
    std::shared_ptr<RQModalPromoCodeViewControllerDelegate> m_keptDelegate;
    std::weak_ptr<RQAlertController> m_confirmationAlert;
};

} // namespace rider
