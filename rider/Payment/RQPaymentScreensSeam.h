#pragma once

// The screens the payment menu and the payment picker open that later work brings: the free-rides
// screen, the wallet screens, the expense memo and the promotion code entry. Each is made through
// a seam that the composition fills once its class exists; until then the payment screens show the
// labelled stand-in that makePlaceholderViewController gives for the class's name, so every row
// and button works and a test sees what was opened.
//
//   auto& seams = RQPaymentScreensSeam::shared();
//   auto screen = seams.makeTripBalanceViewController ? seams.makeTripBalanceViewController() : nullptr;
//   if (!screen)                                             // an empty seam is logged
//       screen = seams.makePlaceholderViewController("RQTripBalanceViewController", {});
//
// Main thread only.

#include "platform/foundation/Seam.h"

#include <memory>
#include <string>

namespace platform {
class Object;
class ViewController;
}

namespace rider {

class RQExpenseInfo;
class RQModalViewControllerDelegate;

// The expense memo's owner hears a saved memo here; a cancel or close comes as the modal
// delegate's.
class RQExpenseMemoModalViewControllerDelegate {
public:
    virtual ~RQExpenseMemoModalViewControllerDelegate() = default;
    virtual void didSaveExpenseMemoModalViewController(
        platform::ViewController& memo, const std::shared_ptr<RQExpenseInfo>& expenseInfo) = 0;
};

struct RQPaymentScreensSeam : platform::SeamHolder<RQPaymentScreensSeam> {
    using Screen = std::shared_ptr<platform::ViewController>;
    using ModalDelegate = std::weak_ptr<RQModalViewControllerDelegate>;

    // What the expense memo starts from.
    struct ExpenseMemoInput {
        std::shared_ptr<RQExpenseInfo> expenseInfo;
        // Whether saving also sends the details to the dispatch server.
        bool sendExpenseInfoToDispatch { false };
        bool enableSkipping { false };
        ModalDelegate modalDelegate;
        std::weak_ptr<RQExpenseMemoModalViewControllerDelegate> delegate;
    };

    // Pushed by the payment menu.
    platform::Seam<Screen()> makeTripBalanceViewController { "RQPaymentScreensSeam.makeTripBalanceViewController" };
    platform::Seam<Screen()> makeAddWalletViewController { "RQPaymentScreensSeam.makeAddWalletViewController" };
    // Presented by the payment picker.
    platform::Seam<Screen(ModalDelegate)> makeModalAddWalletViewController {
        "RQPaymentScreensSeam.makeModalAddWalletViewController"
    };
    platform::Seam<Screen(const ExpenseMemoInput&)> makeExpenseMemoModalViewController {
        "RQPaymentScreensSeam.makeExpenseMemoModalViewController"
    };
    // Mode 1 applies the code to the rider's account; `delegate` hears the accepted code.
    platform::Seam<Screen(int mode, ModalDelegate, std::weak_ptr<platform::Object> delegate)> makeModalPromoCodeViewController {
        "RQPaymentScreensSeam.makeModalPromoCodeViewController"
    };

    // A stand-in showing `className`: a modal one whose close tells `modalDelegate`, or, without a
    // modal delegate, one to push.
    platform::Seam<Screen(const std::string& className, ModalDelegate modalDelegate)> makePlaceholderViewController {
        "RQPaymentScreensSeam.makePlaceholderViewController"
    };
    // A page of the service's web site at `path` (from "/"), titled by the localization key
    // `titleKey`, to push: the Alipay terms.
    platform::Seam<Screen(const std::string& titleKey, const std::string& path)> makeDisclaimerViewController {
        "RQPaymentScreensSeam.makeDisclaimerViewController"
    };
};

} // namespace rider
