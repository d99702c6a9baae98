#pragma once

// The screens the confirm step opens that later work brings: the payment picker, a card's editor,
// the fare estimate, the promotion code entry (a modal for riders, an alert for guests), the
// terms page and the no-account prompt. Each is made through a seam that the composition fills
// once its class exists; until then the confirm step shows the labelled stand-in that
// makePlaceholderViewController gives for the class's name, which closes like any modal screen,
// so every button works and a test sees what was opened.
//
//   auto& seam = RQConfirmScreenSeam::shared();
//   if (seam.makeTermsViewController)                       // empty: logged
//       present(seam.makeTermsViewController(self));
//   else
//       present(seam.makePlaceholderViewController("RQTermsViewController", self));
//
// The confirm screen hears the answers of each screen through its public operations named after
// them (RQConfirmViewController.h). Main thread only.

#include "platform/foundation/Seam.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class ViewController;
}

namespace rider {

class RQConfirmViewController;
class RQExpenseInfo;
class RQLocation;
class RQModalViewControllerDelegate;
class RQPaymentInfo;
class RQPaymentProfile;
class RQTripRequestInfo;
class RQVehicleViewRider;

struct RQConfirmScreenSeam : platform::SeamHolder<RQConfirmScreenSeam> {
    using Screen = std::shared_ptr<platform::ViewController>;
    using Answers = std::weak_ptr<RQConfirmViewController>;

    // What the payment picker starts from: the request's choice and the product.
    struct PaymentPickerInput {
        bool newConfirmationEnabled { false };
        std::shared_ptr<RQPaymentProfile> selectedCard;
        std::uint32_t rewardsPreference { 0 };
        bool creditsOn { false };
        std::shared_ptr<RQExpenseInfo> expenseInfo;
        std::shared_ptr<RQVehicleViewRider> vehicleView;
    };
    // What the fare estimate starts from.
    struct FareQuoteInput {
        std::shared_ptr<platform::Object> locationSearch;
        std::optional<std::string> token;
        std::shared_ptr<RQPaymentInfo> paymentInfo;
        std::optional<std::int64_t> vehicleViewID;
        std::optional<std::int64_t> fareID;
        bool showAcceptSurgeButton { false };
        std::shared_ptr<RQLocation> pickupLocation;
        std::shared_ptr<RQLocation> dropoffLocation;
    };

    platform::Seam<Screen(const PaymentPickerInput&, Answers)> makeSelectCreditCardModalViewController {
        "RQConfirmScreenSeam.makeSelectCreditCardModalViewController"
    };
    // The card's detail screen, in editing mode.
    platform::Seam<Screen(const std::shared_ptr<RQPaymentProfile>&, Answers)> makePaymentProfileViewController {
        "RQConfirmScreenSeam.makePaymentProfileViewController"
    };
    platform::Seam<Screen(const FareQuoteInput&, Answers)> makeFareQuoteFlowViewController {
        "RQConfirmScreenSeam.makeFareQuoteFlowViewController"
    };
    // The code is applied to the rider's account (mode 1).
    platform::Seam<Screen(int mode, Answers)> makeModalPromoCodeViewController {
        "RQConfirmScreenSeam.makeModalPromoCodeViewController"
    };
    // A guest's promotion code goes into the request: the alert writes the accepted code there.
    platform::Seam<void(const std::shared_ptr<RQTripRequestInfo>&)> displayPromoAlertWithTripRequestInfo {
        "RQConfirmScreenSeam.displayPromoAlertWithTripRequestInfo"
    };
    platform::Seam<Screen(Answers)> makeTermsViewController { "RQConfirmScreenSeam.makeTermsViewController" };
    platform::Seam<Screen(int style, bool partiallyRegistered, Answers)> makeNoAccountViewController {
        "RQConfirmScreenSeam.makeNoAccountViewController"
    };

    // A modal stand-in showing `className`; its close button tells `modalDelegate`.
    platform::Seam<Screen(const std::string& className, std::weak_ptr<RQModalViewControllerDelegate> modalDelegate)>
        makePlaceholderViewController { "RQConfirmScreenSeam.makePlaceholderViewController" };
};

} // namespace rider
