/*
 * Sends a typed promotion code to the service from a modal screen and turns the answer into a
 * flash, a confirmation question or a call to the delegate. The return key starts
 * performPromoCodeRequest, which puts up the loading panel; the handler that ends up with the
 * answer takes it down before showing its own message. A confirmed question goes round the same
 * path again with the confirmed flag set. Callbacks hold the screen weakly, since it may be closed
 * while a request, flash or alert is pending.
 */
#include "rider/Promotions/RQModalPromoCodeViewController.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Promotions/RQPromoCodeEntry.h"
#include "rider/Promotions/RQPromotionAnswer.h"
#include "rider/Promotions/RQPromotionsWindowSeam.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQButton.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"

namespace rider {

namespace {

constexpr std::uint32_t kModalPromoCodeAlertStyle = 0;
constexpr std::uint32_t kModalPromoCodeCancelStyle = 1;
constexpr std::uint32_t kModalPromoCodeConfirmStyle = 2;

} // namespace

std::shared_ptr<RQModalPromoCodeViewController> RQModalPromoCodeViewController::create(int mode)
{
    return std::make_shared<RQModalPromoCodeViewController>(mode);
}

RQModalPromoCodeViewController::RQModalPromoCodeViewController(int mode)
    : m_mode(mode)
{
}

RQModalPromoCodeViewController::~RQModalPromoCodeViewController() = default;

const std::shared_ptr<RQPromoCodeView>& RQModalPromoCodeViewController::promoCodeView()
{
    // Asking for the view makes viewDidLoad run if it has not yet, and that is where the returned
    // pointer gets set.
    view();
    return m_promoCodeView;
}

void RQModalPromoCodeViewController::setDelegateKeptAlive(std::shared_ptr<RQModalPromoCodeViewControllerDelegate> delegate)
{
    // The delegate pointer is weak, so a go-between owned by nobody else would vanish on return;
    // this member is its owner.
    m_keptDelegate = std::move(delegate);
    m_delegate = m_keptDelegate;
}

void RQModalPromoCodeViewController::viewDidLoad()
{
    RQModalViewController::viewDidLoad();
    setShowCloseButton(true);
    if (auto close = titleBar()->rightButton())
        close->setAccessibilityIdentifier("promoCode.close");
    setTitle(localizedCapitals("promo_code"));
    m_promoCodeView = RQPromoCodeView::create(RQPromoCodeEntry::entryFrame(view()->bounds().size));
    m_promoCodeView->setDelegate(weakAs<RQModalPromoCodeViewController>());
    view()->addSubview(m_promoCodeView);
    // The entry view was added last and would otherwise lie above the title bar.
    view()->bringSubviewToFront(*titleBar());
}

void RQModalPromoCodeViewController::viewDidAppear(bool animated)
{
    RQModalViewController::viewDidAppear(animated);
    m_promoCodeView->becomeFirstResponder();
}

void RQModalPromoCodeViewController::viewWillDisappear(bool animated)
{
    RQModalViewController::viewWillDisappear(animated);
    m_promoCodeView->resignFirstResponder();
}

void RQModalPromoCodeViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    closeModalViewController();
}

void RQModalPromoCodeViewController::promoCodeViewDidClickGo(RQPromoCodeView&)
{
    performPromoCodeRequest(false);
}

void RQModalPromoCodeViewController::performPromoCodeRequest(bool confirmed)
{
    m_promoCodeView->resignFirstResponder();
    // Clears the text of an earlier refusal so that it does not stand under the field during the
    // new check.
    m_promoCodeView->setLastMessageText(std::nullopt);
    RQPromotionsWindowSeam::shared().showLoading(localized("loading"));
    RQPromoCodeEntry::sendFor(*this, m_mode, m_promoCodeView->promoCode(), confirmed, &RQModalPromoCodeViewController::promoCodeSuccessful, &RQModalPromoCodeViewController::promoCodeFailed);
}

void RQModalPromoCodeViewController::promoCodeSuccessful(const RQDispatchResponse& response)
{
    // The tunnelled command itself failed: told like any failed request.
    if (RQPromotionAnswer::isFailedCommand(response.json.get())) {
        // Handed over before the panel is hidden here, because promoCodeFailed hides it itself.
        promoCodeFailed(response);
        return;
    }
    auto& window = RQPromotionsWindowSeam::shared();
    window.hideLoading();
    const auto answer = RQPromotionAnswer::fromResponse(response.json.get());
    auto weak = weakAs<RQModalPromoCodeViewController>();
    // A refusal is either a question, whose three texts the service helper fills in, or final. The
    // JSON may be null, so it is tested before it is dereferenced.
    if (answer.refused) {
        std::string message, confirm, cancel;
        if (response.json && RQServiceRider::handlePromoWithConfirmation(*response.json, message, confirm, cancel)) {
            auto alert = RQAlertController::alertControllerWithTitle("", message, kModalPromoCodeAlertStyle);
            alert->addAction(RQAlertAction::actionWithTitle(cancel, kModalPromoCodeCancelStyle, nullptr));
            // Repeats the request with confirmed set to true; the code is read from the field
            // again at that moment.
            alert->addAction(RQAlertAction::actionWithTitle(confirm, kModalPromoCodeConfirmStyle, [weak](RQAlertAction&) {
                if (auto self = weak.lock())
                    self->performPromoCodeRequest(true);
                return true;
            }));
            m_confirmationAlert = alert;
            alert->show();
            return;
        }
        const auto text = RQPromoCodeEntry::refusalText(answer);
        window.flashMessageForDuration(text, kRQPromotionsFlashStyleFailure, RQPromoCodeEntry::kLongFlashDuration, true,
            [weak] {
                if (auto self = weak.lock())
                    self->takeKeyboardBack();
            });
        // Only the service's own text stays under the field. Without one, the localized "error"
        // flashes and the line remains cleared.
        if (answer.errorText)
            m_promoCodeView->setLastMessageText(text);
        return;
    }
    const auto text = answer.description.value_or(localized("success"));
    window.flashMessageForDuration(text, kRQPromotionsFlashStyleSuccess, RQPromoCodeEntry::kLongFlashDuration, true,
        [weak, answer] {
            // Runs after the flash, up to 3 seconds later, so screen and delegate are both looked
            // up again. The answer was copied in because the response is only borrowed for this
            // call.
            auto self = weak.lock();
            if (!self)
                return;
            if (auto delegate = self->m_delegate.lock()) {
                delegate->modalPromoCodeViewControllerDidSubmitPromoCode(*self, self->m_promoCodeView->promoCode(),
                    answer.promotionValueString.value_or(""), answer.inviterFirstName.value_or(""), answer.inviterPictureURL);
            }
        });
    if (answer.description)
        m_promoCodeView->setLastMessageText(text);
}

void RQModalPromoCodeViewController::promoCodeFailed(const RQDispatchResponse& response)
{
    auto& window = RQPromotionsWindowSeam::shared();
    window.hideLoading();
    // The failure flash below is given no callback, so a timer of 1.2 seconds returns the keyboard
    // instead.
    platform::dispatchAfterMain(kKeyboardBackDelay, [weak = weakAs<RQModalPromoCodeViewController>()] {
        if (auto self = weak.lock())
            self->takeKeyboardBack();
    });
    const auto failure = RQPromotionAnswer::failureFromResponse(response.json.get());
    // Also when the service was not reached at all: the rider hears that it did not work.
    window.flashMessage(RQPromoCodeEntry::failureText(response), kRQPromotionsFlashStyleFailure);
    if (failure.message)
        m_promoCodeView->setLastMessageText(*failure.message);
}

void RQModalPromoCodeViewController::takeKeyboardBack()
{
    // The timer or a flash may end when the screen still exists but its view has left the window;
    // the keyboard is then left alone.
    if (m_promoCodeView && m_promoCodeView->window())
        m_promoCodeView->becomeFirstResponder();
}

} // namespace rider
