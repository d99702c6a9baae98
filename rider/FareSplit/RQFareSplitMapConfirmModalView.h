#pragma once

// The dialog over the map that asks a rider invited to split a fare to answer: the inviter's
// picture and name, the fee for joining when the service gives one, and decline and accept. An
// acceptance pays the share with the rider's selected payment profile, through the device's
// payment sheet first for a wallet profile; an unpaid balance brings up the arrears screen. The
// dialog slides away by itself once the rider's own entry of the split is no longer pending. The
// request screen creates it, lays it over its whole view, presents what it asks for and removes it
// when told that it has gone. Main thread only.
//
//   auto dialog = RQFareSplitMapConfirmModalView::create(screen->view()->bounds());
//   dialog->setDelegate(answers);
//   dialog->setPresentingViewController(screen);
//   screen->view()->addSubview(dialog);
//   dialog->showDialog();

#include "rider/Payment/RQArrearsViewController.h"
#include "rider/Request/RQRequestScreenSeam.h"
#include "rider/UI/RQSlideUpDialog.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/PaymentAuthorizationViewController.h"
#include "platform/ui/View.h"

#include <chrono>
#include <memory>
#include <string>

namespace platform {
class ImageView;
class Label;
class ViewController;
}

namespace rider {

class RQButton;
class RQMessagePopOverBackgroundButton;
class RQPaymentInfo;
class RQSpinnerView;

class RQFareSplitMapConfirmModalView final : public platform::View,
                                             public RQRequestScreenDialog,
                                             public platform::PaymentAuthorizationViewControllerDelegate,
                                             public RQArrearsViewControllerDelegate {
public:
    static constexpr double kDialogWidth = 280;
    static constexpr double kDialogHeight = 181;
    static constexpr platform::Duration kAnimationDuration = std::chrono::milliseconds(300);
    // After the arrears screen is asked for, the buttons come back once it is up.
    static constexpr platform::Duration kArrearsSpinnerDelay = std::chrono::milliseconds(300);

    static constexpr const char* kAcceptAccessibilityIdentifier = "fareSplitAnswer.accept";
    static constexpr const char* kDeclineAccessibilityIdentifier = "fareSplitAnswer.decline";
    static constexpr const char* kTitleAccessibilityIdentifier = "fareSplitAnswer.title";
    static constexpr const char* kInviterAccessibilityIdentifier = "fareSplitAnswer.inviter";
    static constexpr const char* kSecondaryTextAccessibilityIdentifier = "fareSplitAnswer.secondaryText";
    static constexpr const char* kAvatarAccessibilityIdentifier = "fareSplitAnswer.avatar";

    // initWithFrame: built hidden over `frame`; starts loading the inviter's picture and listens
    // to the fare split's changes.
    static std::shared_ptr<RQFareSplitMapConfirmModalView> create(const platform::Rect& frame);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQFareSplitMapConfirmModalView(Passkey, const platform::Rect& frame);
    ~RQFareSplitMapConfirmModalView() override;

    std::weak_ptr<RQFareSplitMapConfirmModalViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQFareSplitMapConfirmModalViewDelegate> delegate) { m_delegate = std::move(delegate); }
    // The screen that presents the arrears screen.
    std::weak_ptr<platform::ViewController> presentingViewController() const { return m_presentingViewController; }
    void setPresentingViewController(std::weak_ptr<platform::ViewController> presenting)
    {
        m_presentingViewController = std::move(presenting);
    }
    // The payment choice sent with the acceptance (credits used); it keeps wallet payment data once
    // authorized, so that a repeated attempt reuses it.
    const std::shared_ptr<RQPaymentInfo>& paymentInfo() const { return m_paymentInfo; }
    void setPaymentInfo(std::shared_ptr<RQPaymentInfo> paymentInfo) { m_paymentInfo = std::move(paymentInfo); }

    bool isShowing() const { return m_isShowing; }
    const std::shared_ptr<platform::View>& dialogView() const { return m_dialogView; }
    const std::shared_ptr<platform::View>& shadowView() const { return m_shadowView; }
    const std::shared_ptr<RQMessagePopOverBackgroundButton>& backgroundButton() const { return m_backgroundButton; }
    const std::shared_ptr<platform::ImageView>& avatarView() const { return m_avatarView; }
    const std::shared_ptr<platform::Label>& inviterLabel() const { return m_inviterLabel; }
    const std::shared_ptr<RQButton>& acceptButton() const { return m_acceptButton; }
    const std::shared_ptr<RQButton>& declineButton() const { return m_declineButton; }
    const std::shared_ptr<platform::Label>& secondaryLabel() const { return m_secondaryLabel; }
    const std::shared_ptr<RQSpinnerView>& acceptSpinnerView() const { return m_acceptSpinnerView; }

    // The inviter's name as the dialog shows it: the initiator's full name, or else the mobile
    // number in national format; empty without an initiator.
    static std::string inviterDisplayName();

    // RQRequestScreenDialog
    std::shared_ptr<platform::View> view() override { return sharedAs<platform::View>(); }
    // Slides the dialog in over a fading-in backdrop (once).
    void showDialog() override;

    // platform::PaymentAuthorizationViewControllerDelegate
    void paymentAuthorizationViewControllerDidAuthorizePayment(platform::PaymentAuthorizationViewController&,
        const platform::AuthorizedPayment&, std::function<void(platform::PaymentAuthorizationStatus)> completion) override;
    void paymentAuthorizationViewControllerDidFinish(platform::PaymentAuthorizationViewController&) override;

    // RQArrearsViewControllerDelegate
    void arrearsViewControllerDidSelectAlternatePaymentProfile(
        RQArrearsViewController&, const std::shared_ptr<RQPaymentProfile>&) override;
    void didCloseModalViewController(RQModalViewController&) override;
    void didCancelModalViewController(RQModalViewController&) override;

private:
    void buildParts();
    void observeFareSplit();
    void loadInviterPicture();
    void showInviterPicture(std::shared_ptr<const platform::Image>);

    void _hideDialog();
    void _showAcceptSpinner();
    void _hideAcceptSpinner();
    void _showSecondaryText(const std::string& text, const platform::Color& textColor, double fontSize);
    void _hideSecondaryText();
    void _acceptButtonTouchUpInside();
    void _declineButtonTouchUpInside();
    void _acceptFareSplit();
    void acceptanceAnswered(const platform::Json* answer);
    void acceptanceFailed();
    void _fareSplitPropertiesChanged(const platform::Notification&);
    void dismissPresentedArrears();
    // The backdrop, the shadow view and the panel, which slide together.
    RQSlideUpDialog slide() const;
    void setPanelHeight(double height);

    std::weak_ptr<RQFareSplitMapConfirmModalViewDelegate> m_delegate;
    std::weak_ptr<platform::ViewController> m_presentingViewController;
    std::shared_ptr<RQPaymentInfo> m_paymentInfo;

    bool m_isShowing { false };
    // Where the shadow view and the panel rest, in this view's coordinates.
    platform::Rect m_panelFrame;
    std::shared_ptr<RQMessagePopOverBackgroundButton> m_backgroundButton;
    std::shared_ptr<platform::View> m_shadowView;
    std::shared_ptr<platform::View> m_dialogView;
    std::shared_ptr<platform::ImageView> m_avatarView;
    std::shared_ptr<RQSpinnerView> m_avatarSpinnerView;
    std::shared_ptr<platform::Label> m_titleLabel;
    std::shared_ptr<platform::Label> m_inviterLabel;
    std::shared_ptr<RQButton> m_declineButton;
    std::shared_ptr<RQButton> m_acceptButton;
    std::shared_ptr<RQSpinnerView> m_acceptSpinnerView;
    std::shared_ptr<platform::View> m_secondaryLabelDivider;
    std::shared_ptr<platform::Label> m_secondaryLabel;

    platform::ObserverToken m_fareSplitObserver; // Last member: destroyed first, so no late callback.
};

// Makes the request screen's fare split invitation the dialog above.
void RQInstallFareSplitMapConfirmModalView();

} // namespace rider
