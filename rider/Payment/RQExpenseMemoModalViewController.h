#pragma once

// The modal in which the rider gives a business trip its expense code and memo. The right title
// bar button saves ("save" while either field holds text), skips ("skip" while both are empty and
// skipping is enabled) or stays disabled; the use-last button copies the rider's last expense
// details while both fields are empty. Saving either only hands the details to the delegate or
// first sends them to the dispatch server ("AddExpenseInfo"), and closes only after the service
// took them. The layout follows the keyboard, and a quick downward pan puts the keyboard away.
// The modal never dismisses itself: its modal delegate does. Main thread only.
//
//   auto memo = rider::RQExpenseMemoModalViewController::create();
//   memo->setExpenseInfo(paymentInfo->expenseInfo());
//   memo->setSendExpenseInfoToDispatch(false);
//   memo->setEnableSkipping(true);
//   memo->setModalDelegate(screen);
//   memo->setDelegate(screen);             // hears didSaveExpenseMemoModalViewController
//   screen->presentViewController(memo, platform::Animated::Yes);

#include "rider/Payment/RQPaymentScreensSeam.h"
#include "rider/UI/RQModalViewController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <memory>
#include <optional>
#include <vector>

namespace platform {
class GestureRecognizer;
class Label;
}

namespace rider {

class RQButton;
class RQExpenseInfo;
class RQInsetTextField;
class RQPlaceholderTextView;
struct RQDispatchResponse;

class RQExpenseMemoModalViewController final : public RQModalViewController,
                                               public platform::TextFieldDelegate,
                                               public platform::TextViewDelegate {
public:
    static constexpr double kCodeFieldHeight = 45;
    static constexpr double kUseLastButtonHeight = 25;

    static std::shared_ptr<RQExpenseMemoModalViewController> create();
    // The memo made from what the seam's input says.
    static std::shared_ptr<RQExpenseMemoModalViewController> create(const RQPaymentScreensSeam::ExpenseMemoInput&);
    RQExpenseMemoModalViewController();
    ~RQExpenseMemoModalViewController() override;

    bool sendExpenseInfoToDispatch() const { return m_sendExpenseInfoToDispatch; }
    void setSendExpenseInfoToDispatch(bool s) { m_sendExpenseInfoToDispatch = s; }
    bool enableSkipping() const { return m_enableSkipping; }
    void setEnableSkipping(bool);
    // New details from the fields: the code, the memo, the expense-the-trip flag (only while the
    // rider is linked to the expense service) and skipped-or-saved always true.
    std::shared_ptr<RQExpenseInfo> expenseInfo() const;
    // Fills the fields and takes the details' expense-the-trip flag; before the view has loaded
    // the details wait and the loading view applies them.
    void setExpenseInfo(std::shared_ptr<RQExpenseInfo>);

    std::shared_ptr<RQExpenseMemoModalViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQExpenseMemoModalViewControllerDelegate> d) { m_delegate = std::move(d); }

    const std::shared_ptr<RQInsetTextField>& codeField() const { return m_codeField; }
    const std::shared_ptr<RQPlaceholderTextView>& memoView() const { return m_memoView; }
    const std::shared_ptr<platform::Label>& descriptionLabel() const { return m_descriptionLabel; }
    const std::shared_ptr<RQButton>& useLastButton() const { return m_useLastButton; }
    bool isUseLastButtonVisible() const { return m_useLastButtonVisible; }
    // The keyboard's top edge in the view; the view's bottom while no keyboard is up.
    double keyboardTop() const { return m_keyboardTop; }

    // ViewController
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    std::optional<std::string> analyticsImpressionEventName() const override { return "expense_info"; }
    // RQTitleBarDelegate
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // platform::TextFieldDelegate
    bool textFieldShouldReturn(platform::TextField&) override;

private:
    void applyExpenseInfo(const std::shared_ptr<RQExpenseInfo>&);
    bool shouldOfferUseLastButton() const;
    void layoutViews();
    // Lays out again, animated over `duration`, when the use-last button's offer changed.
    void relayoutWhenUseLastOfferChanges(platform::Duration duration);
    void updateTitleBarButtons();
    void textDidChange(const platform::Notification&);
    void keyboardWillChangeFrame(const platform::Notification&);
    void panned(platform::GestureRecognizer&);
    void useLastButtonTouchUpInside();
    void save();
    void saveAnswered(const RQDispatchResponse&);
    void saveFailed();
    // `saved`: the details sent; none: those of the fields.
    void tellDelegateSavedAndClose(std::shared_ptr<RQExpenseInfo> saved);

    bool m_sendExpenseInfoToDispatch { false };
    bool m_enableSkipping { false };
    bool m_expensingTrip { false };
    bool m_useLastButtonVisible { false };
    bool m_saving { false };
    double m_keyboardTop { 0 };
    std::shared_ptr<RQExpenseInfo> m_pendingExpenseInfo;
    std::shared_ptr<RQExpenseInfo> m_savingExpenseInfo;
    std::weak_ptr<RQExpenseMemoModalViewControllerDelegate> m_delegate;
    std::shared_ptr<platform::Label> m_descriptionLabel;
    std::shared_ptr<RQInsetTextField> m_codeField;
    std::shared_ptr<RQPlaceholderTextView> m_memoView;
    std::shared_ptr<RQButton> m_useLastButton;
    std::vector<platform::ObserverToken> m_observers; // Last: destroyed first, so no late callback.
};

} // namespace rider
