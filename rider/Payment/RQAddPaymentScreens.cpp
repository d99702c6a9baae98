#include "rider/Payment/RQAddPaymentScreens.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/Networking/RQAddCardResponseError.h"
#include "rider/Payment/RQAddCardView.h"
#include "rider/Payment/RQCardScanPaymentViewController.h"
#include "rider/Payment/RQCreditCardInputView.h"
#include "rider/UI/RQAlertController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/CardScanner.h"
#include "platform/ui/ViewController.h"

namespace rider::RQAddPaymentScreens {

void configureAlternatives(RQAddCardView& view, bool showsOtherPaymentMethod)
{
    view.setShowsScanYourCardButton(platform::CardScanner::shared()->canReadCardWithCamera());
    // Alipay's linking screens are not in this application: its button would lead nowhere.
    const bool hasScreen = view.otherPaymentMethod() == RQAddCardOtherPaymentMethod::PayPal;
    view.setShowsOtherPaymentMethod(showsOtherPaymentMethod && hasScreen);
}

void presentCardScanner(platform::ViewController& presenter, std::weak_ptr<platform::CardScanViewControllerDelegate> delegate)
{
    presenter.presentViewController(RQCardScanPaymentViewController::create(std::move(delegate)), platform::Animated::Yes);
}

void fillWithScannedCard(platform::ViewController& presenter, const std::shared_ptr<RQAddCardView>& view, const platform::ScannedCard& card)
{
    // The scanner keeps no copy; this one lives only until the form has it.
    auto kept = std::make_shared<platform::ScannedCard>(card);
    presenter.dismissViewControllerAnimated(platform::Animated::Yes, [weakView = std::weak_ptr<RQAddCardView>(view), kept] {
        auto view = weakView.lock();
        if (auto form = view ? view->creditCardInputView() : nullptr)
            form->populateWithScannedCardInfo(*kept);
        kept->cardNumber.clear();
        kept->securityCode.clear();
    });
}

void presentCountryPicker(platform::ViewController&, const std::shared_ptr<RQAddCardView>&)
{
    // FIXME: the country picker comes with the card edit screen; until then the flag keeps the
    // country the form chose.
    platform::log("add card: no country picker to choose the billing country with");
}

void showNumberError(RQAddCardView& view)
{
    RQAlertController::alertControllerWithTitle(localized("cc_number_error_title"), localized("cc_number_error_message"), 0)->show();
    if (auto form = view.creditCardInputView())
        form->showNumberInputMode();
}

void showCardNotAddedError()
{
    RQShowAddCardErrorAlert();
}

void noteEnrollmentOfferUnavailable()
{
    static bool noted = false;
    if (std::exchange(noted, true))
        return;
    platform::log("add card: the new card may be enrolled in its issuer's rewards, but the enrolment offer is not in this application");
}

void wipeCardForm(RQAddCardView& view)
{
    if (auto form = view.creditCardInputView())
        form->clear();
}

} // namespace rider::RQAddPaymentScreens
