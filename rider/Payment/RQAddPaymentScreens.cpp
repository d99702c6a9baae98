/*
 * Carries a payment method from form to request around views and presenters that the callers own.
 * A card goes from the form through cardEntryFromForm, a number check and cardParameters to the
 * request, and either refusal shows an alert and stops there. An Alipay account goes through the
 * form's container and the linking request to the waiting screen, which takes the top place in
 * that same container. Callbacks that reach back to a presenter or view hold it weakly and leave
 * it alone once it is gone. The one state kept between calls is the country picker's delegate, in
 * a function-local static.
 */
#include "rider/Payment/RQAddPaymentScreens.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/Networking/RQAddCardResponseError.h"
#include "rider/Payment/RQAddAlipayViewController.h"
#include "rider/Payment/RQAddCardView.h"
#include "rider/Payment/RQAddPaymentMethodRequest.h"
#include "rider/Payment/RQAlipayVerificationViewController.h"
#include "rider/Payment/RQCardScanPaymentViewController.h"
#include "rider/Payment/RQCountryListViewController.h"
#include "rider/Payment/RQCreditCardInputView.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQNavigationController.h"

#include "platform/ui/CardScanner.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace rider::RQAddPaymentScreens {

void configureAlternatives(RQAddCardView& view, bool showsOtherPaymentMethod)
{
    // Asked at each call, so the button follows what the scanner reports at that moment.
    view.setShowsScanYourCardButton(platform::CardScanner::shared()->canReadCardWithCamera());
    view.setShowsOtherPaymentMethod(showsOtherPaymentMethod);
}

void presentAlipayForm(platform::ViewController& presenter, std::weak_ptr<RQAddAlipayViewControllerDelegate> delegate)
{
    auto form = RQAddAlipayViewController::create();
    form->setDelegate(std::move(delegate));
    auto container = RQNavigationController::create(form, RQNavigationController::kBackgroundNone);
    container->setNavigationBarHidden(true);
    presenter.presentViewController(container, platform::Animated::Yes);
}

void replaceAlipayFormWithVerification(
    platform::ViewController& presenter, std::weak_ptr<RQAlipayVerificationViewControllerDelegate> delegate)
{
    // The cast gives null both when nothing is presented and when something other than a
    // navigation container is, and then nothing is replaced.
    auto container = std::dynamic_pointer_cast<platform::NavigationController>(presenter.presentedViewController());
    if (!container)
        return;
    auto waiting = RQAlipayVerificationViewController::create();
    waiting->setDelegate(std::move(delegate));
    // A copy is edited and handed back whole. Only the top entry changes: [form] becomes
    // [waiting], [a, form] becomes [a, waiting], and an empty stack gets the waiting screen as its
    // only entry.
    auto stack = container->viewControllers();
    if (stack.empty())
        stack.push_back(waiting);
    else
        stack.back() = waiting;
    container->setViewControllers(std::move(stack), platform::Animated::Yes);
}

bool sendCardForm(RQAddCardView& form, std::function<void(std::optional<std::uint32_t> kind, const platform::Json& answer)> answered)
{
    form.resignFirstResponder();
    auto entry = RQAddPaymentMethodRequest::cardEntryFromForm(*form.creditCardInputView());
    // Checked before the parameters are built, because the two refusals differ: a bad number also
    // brings the form back to its number, while failed parameters only show an alert.
    if (!RQAddPaymentMethodRequest::cardNumberMayBeSent(entry)) {
        showNumberError(form);
        return false;
    }
    auto parameters = RQAddPaymentMethodRequest::cardParameters(entry);
    if (!parameters) {
        showCardNotAddedError();
        return false;
    }
    RQAddPaymentMethodRequest::send(std::move(*parameters), entry.scanned, localized("loading"),
        [answered = std::move(answered)](const RQAddPaymentMethodRequest::Answer& answer) { answered(answer.kind, answer.json); });
    // True says only that the request was handed over; success or refusal comes through
    // `answered`.
    return true;
}

void linkAlipayAccount(const std::shared_ptr<platform::ViewController>& presenter,
    std::weak_ptr<RQAlipayVerificationViewControllerDelegate> delegate, const platform::Json& parameters,
    std::function<void()> answered)
{
    RQAddPaymentMethodRequest::send(RQAddPaymentMethodRequest::alipayParameters(parameters), false, localized("saving"),
        [weak = std::weak_ptr<platform::ViewController>(presenter), delegate = std::move(delegate),
            answered = std::move(answered)](const RQAddPaymentMethodRequest::Answer& answer) {
            // The strong reference lasts for the whole callback, so the presenter outlives
            // `answered` even if that call drops its last other owner.
            auto self = weak.lock();
            if (!self)
                return;
            // Runs before the kind is looked at, so the caller also hears refusals and transport
            // failures, and hears them while the form is still in place.
            if (answered)
                answered();
            // No kind means a transport failure and a kind other than 0 an error answer; with
            // either, the form stays where it is.
            if (!answer.kind || *answer.kind != 0)
                return;
            RQPaymentWindowSeam::shared().flashMessage(localized("success"), kRQPaymentFlashStyleSuccess);
            replaceAlipayFormWithVerification(*self, delegate);
        });
}

void presentCardScanner(platform::ViewController& presenter, std::weak_ptr<platform::CardScanViewControllerDelegate> delegate)
{
    presenter.presentViewController(RQCardScanPaymentViewController::create(std::move(delegate)), platform::Animated::Yes);
}

void fillWithScannedCard(platform::ViewController& presenter, const std::shared_ptr<RQAddCardView>& view, const platform::ScannedCard& card)
{
    // The scanner keeps no copy; this one lives only until the form has it.
    auto kept = std::make_shared<platform::ScannedCard>(card);
    // The completion may run after `card`, a reference, has gone, hence the copy. It sits behind a
    // shared pointer because a card captured by value would be const in this lambda and could not
    // be cleared below.
    presenter.dismissViewControllerAnimated(platform::Animated::Yes, [weakView = std::weak_ptr<RQAddCardView>(view), kept] {
        auto view = weakView.lock();
        if (auto form = view ? view->creditCardInputView() : nullptr)
            form->populateWithScannedCardInfo(*kept);
        // Must come after the form was filled. It also runs when the view is gone, so the copy is
        // emptied without waiting for the callback to be released.
        kept->cardNumber.clear();
        kept->securityCode.clear();
    });
}

namespace {

// Answers the billing country picker of an add-card screen: the chosen country goes to the card
// form's flag, and the picker closes either way. The picker holds it weakly; the one picker shown
// at a time keeps it (below).
class AddCardCountryPickerAnswers final : public RQCountryListViewControllerDelegate, public RQModalViewControllerDelegate {
public:
    AddCardCountryPickerAnswers(platform::ViewController& presenter, const std::shared_ptr<RQAddCardView>& view)
        : m_presenter(presenter.weak_from_this())
        , m_view(view)
    {
    }

    void countryListViewControllerDidSelectCountryWithISO2(RQCountryListViewController&, const std::string& iso2) override
    {
        auto view = m_view.lock();
        // The flag is updated before close(), while the picker is still up; without a form the
        // choice is dropped and the picker still closes.
        if (auto form = view ? view->creditCardInputView() : nullptr)
            form->updateFlagWithIso2(iso2);
        close();
    }
    void didCloseModalViewController(RQModalViewController&) override { close(); }
    void didCancelModalViewController(RQModalViewController&) override { close(); }

private:
    void close()
    {
        // A presenter that is gone locks to null, the cast passes the null on, and nothing is
        // dismissed.
        if (auto presenter = std::dynamic_pointer_cast<platform::ViewController>(m_presenter.lock()))
            presenter->dismissViewControllerAnimated(platform::Animated::Yes);
    }

    // Kept as the base type that weak_from_this yields, so close() has to cast it back.
    std::weak_ptr<platform::Object> m_presenter;
    std::weak_ptr<RQAddCardView> m_view;
};

// The strong owner of the current delegate. It is not emptied when a picker closes: the last
// object stays until the next picker replaces it, which keeps neither presenter nor view alive,
// since it holds both weakly.
std::shared_ptr<AddCardCountryPickerAnswers>& addCardCountryPickerAnswers()
{
    static std::shared_ptr<AddCardCountryPickerAnswers> answers;
    return answers;
}

} // namespace

void presentCountryPicker(platform::ViewController& presenter, const std::shared_ptr<RQAddCardView>& view)
{
    auto& answers = addCardCountryPickerAnswers();
    // Stored before the picker gets its delegates, since those references alone would not keep the
    // object. The assignment also releases the delegate of an earlier picker.
    answers = std::make_shared<AddCardCountryPickerAnswers>(presenter, view);
    auto picker = RQCountryListViewController::create();
    // One object takes both roles, so a choice, a close and a cancel all end in the same close().
    picker->setModalDelegate(answers);
    picker->setDelegate(answers);
    presenter.presentViewController(picker, platform::Animated::Yes);
}

void showNumberError(RQAddCardView& view)
{
    RQAlertController::alertControllerWithTitle(localized("cc_number_error_title"), localized("cc_number_error_message"), 0)->show();
    // Without an input view the alert still shows and only the return to the number is skipped.
    if (auto form = view.creditCardInputView())
        form->showNumberInputMode();
}

void showCardNotAddedError()
{
    RQShowAddCardErrorAlert();
}


void wipeCardForm(RQAddCardView& view)
{
    if (auto form = view.creditCardInputView())
        form->clear();
}

} // namespace rider::RQAddPaymentScreens
