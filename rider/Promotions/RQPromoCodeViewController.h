#pragma once

// The promotions screen the account menu pushes: the rider types a code and applies it to the
// account. The apply button follows whether the field holds text; the service may refuse the code
// (its text flashes and stays under the field) or ask the rider to confirm it first, and a failed
// request says so. Main thread only.
//
//   navigation->pushViewController(RQPromoCodeViewController::create(), platform::Animated::Yes);

#include "rider/Networking/RQDispatchResponse.h"
#include "rider/Promotions/RQPromoCodeView.h"
#include "rider/UI/RQAlertView.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include <memory>

namespace rider {

class RQPromoCodeViewController final : public RQViewController,
                                        public RQTitleBarDelegate,
                                        public RQAlertViewDelegate,
                                        public RQPromoCodeViewDelegate {
public:
    static std::shared_ptr<RQPromoCodeViewController> create();
    RQPromoCodeViewController();
    ~RQPromoCodeViewController() override;

    const std::shared_ptr<RQPromoCodeView>& promoCodeView() const { return m_promoCodeView; }
    // The confirmation question on screen, if any.
    const std::shared_ptr<RQAlertView>& confirmationAlert() const { return m_confirmationAlert; }

    // RQViewController
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation o) const override
    {
        return o == platform::InterfaceOrientation::Portrait;
    }

    // RQTitleBarDelegate
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // RQAlertViewDelegate: the confirm button sends the code again, confirmed.
    void alertViewClickedButtonAtIndex(RQAlertView&, int buttonIndex) override;
    // RQPromoCodeViewDelegate
    void promoCodeViewDidCompleteFields(RQPromoCodeView&) override;
    void promoCodeViewNeedsToCompleteFields(RQPromoCodeView&) override;
    void promoCodeViewDidClickGo(RQPromoCodeView&) override;

private:
    void validatePromoCodeRequest(bool confirmed);
    void promoCodeAnswered(const RQDispatchResponse&);
    void promoCodeFailed(const RQDispatchResponse&);
    void setApplyEnabled(bool);

    std::shared_ptr<RQPromoCodeView> m_promoCodeView;
    std::shared_ptr<RQAlertView> m_confirmationAlert;
};

} // namespace rider
