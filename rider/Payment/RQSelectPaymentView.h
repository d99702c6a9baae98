#pragma once

// The panel with which a rider chooses how to pay: link a Paytm prepaid wallet, or add an
// international card. It only shows the choice and tells its delegate of the rider's taps; what
// follows is the owner's business. The appearance is given once, at creation: 0 is the dark look
// (white texts over the sign-up background, the agreement notice), any other value the light look
// (dark texts, a fixed notice), and exactly 1 also paints the panel white; each has the terms link
// under its notice. The owner places the panel with its frame; the panel lays out its own parts.
// Main thread only.
//
//   auto choice = RQSelectPaymentView::create(kRQSelectPaymentViewAppearanceLight, frame);
//   choice->setDelegate(weakSelf);
//   choice->setAddWalletButtonEnabled(!riderHasWallet);
//   view()->addSubview(choice);

#include "platform/ui/View.h"

#include <memory>

namespace platform {
class Label;
}

namespace rider {

class RQButton;
class RQSelectPaymentView;

inline constexpr int kRQSelectPaymentViewAppearanceDark = 0;
inline constexpr int kRQSelectPaymentViewAppearanceLight = 1;

class RQSelectPaymentViewDelegate {
public:
    virtual ~RQSelectPaymentViewDelegate() = default;
    virtual void selectPaymentViewDidPressWalletButton(RQSelectPaymentView&) = 0;
    virtual void selectPaymentViewDidPressLinkCardButton(RQSelectPaymentView&) = 0;
    // The terms link. An owner without an answer is not told.
    virtual void selectPaymentViewDidPressTermsButton(RQSelectPaymentView&) { }
};

class RQSelectPaymentView final : public platform::View {
public:
    // initWithAppearance:frame:
    static std::shared_ptr<RQSelectPaymentView> create(int appearance, const platform::Rect& frame);
    explicit RQSelectPaymentView(const platform::Rect& frame);
    ~RQSelectPaymentView() override;

    const std::shared_ptr<RQButton>& walletButton() const { return m_walletButton; }
    const std::shared_ptr<RQButton>& linkCardButton() const { return m_linkCardButton; }
    // None in the light appearance.
    const std::shared_ptr<RQButton>& termsButton() const { return m_termsButton; }
    // The last value given; no at first, although the button starts enabled.
    bool addWalletButtonEnabled() const { return m_addWalletButtonEnabled; }
    void setAddWalletButtonEnabled(bool enabled);
    std::weak_ptr<RQSelectPaymentViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQSelectPaymentViewDelegate> d) { m_delegate = std::move(d); }

private:
    void build(int appearance);
    void walletButtonTouchUpInside();
    void linkCardButtonTouchUpInside();
    void termsButtonTouchUpInside();

    std::shared_ptr<RQButton> m_walletButton;
    bool m_addWalletButtonEnabled { false };
    std::weak_ptr<RQSelectPaymentViewDelegate> m_delegate;
    std::shared_ptr<RQButton> m_linkCardButton;
    std::shared_ptr<RQButton> m_termsButton;
};

} // namespace rider
