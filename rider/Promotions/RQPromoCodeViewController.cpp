/*
 * Sends the typed code to the service and shows what comes back. The apply button and the return
 * key both lead to validatePromoCodeRequest(), which puts up the loading panel, and each of the
 * two answer handlers takes it down again. An answer ends as a failure, a confirmation question, a
 * refusal or a success. Confirming the question goes through the same request once more with the
 * confirmed flag set.
 */
#include "rider/Promotions/RQPromoCodeViewController.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Promotions/RQPromoCodeEntry.h"
#include "rider/Promotions/RQPromotionAnswer.h"
#include "rider/Promotions/RQPromotionsWindowSeam.h"
#include "rider/UI/RQButton.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace rider {

namespace {

constexpr unsigned kPromoCodeApplyButtonStyle = 16;
// The alert is created with one cancel title and one other title; a click with any other index
// than this just closes the question.
constexpr int kPromoCodeConfirmButtonIndex = 1;

} // namespace

std::shared_ptr<RQPromoCodeViewController> RQPromoCodeViewController::create()
{
    return std::make_shared<RQPromoCodeViewController>();
}

RQPromoCodeViewController::RQPromoCodeViewController() = default;

RQPromoCodeViewController::~RQPromoCodeViewController()
{
    // The alert may still be on screen and outlive the controller, so it is detached first.
    if (m_confirmationAlert)
        m_confirmationAlert->setDelegate({});
}

void RQPromoCodeViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    view()->setBackgroundColor(platform::Color::white());
    auto bar = titleBar();
    bar->setDelegate(weakAs<RQPromoCodeViewController>());
    bar->setBackgroundSchema(RQTitleBar::kBackgroundSchemaWhite);
    bar->setShowTavoLogo(false, false);
    bar->setTitle(localizedCapitals("promotions"), false);
    bar->setLeftButtonVisible(true);
    if (auto left = bar->leftButton()) {
        left->setTitle(localizedCapitals("back"), platform::ControlState::Normal);
        left->setAccessibilityIdentifier("promotions.back");
    }
    bar->setRightButtonVisible(true);
    if (auto right = bar->rightButton()) {
        right->setStyle(kPromoCodeApplyButtonStyle);
        right->setTitle(localizedCapitals("apply"), platform::ControlState::Normal);
        right->setAccessibilityIdentifier("promotions.apply");
        // The field starts empty, so there is nothing to apply yet; from here on the entry's
        // reports switch the button.
        right->setEnabled(false);
    }
    m_promoCodeView = RQPromoCodeView::create(RQPromoCodeEntry::entryFrame(view()->bounds().size));
    m_promoCodeView->setDelegate(weakAs<RQPromoCodeViewController>());
    view()->addSubview(m_promoCodeView);
    // The entry was added after the title bar and would otherwise lie above it wherever the two
    // overlap.
    view()->bringSubviewToFront(*bar);
}

// Focus is given on every appearance, so it also returns when the rider comes back to this screen.
void RQPromoCodeViewController::viewDidAppear(bool animated)
{
    RQViewController::viewDidAppear(animated);
    m_promoCodeView->becomeFirstResponder();
}

void RQPromoCodeViewController::viewWillDisappear(bool animated)
{
    RQViewController::viewWillDisappear(animated);
    m_promoCodeView->resignFirstResponder();
}

void RQPromoCodeViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(platform::Animated::Yes);
}

void RQPromoCodeViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    validatePromoCodeRequest(false);
}

void RQPromoCodeViewController::promoCodeViewDidCompleteFields(RQPromoCodeView&)
{
    setApplyEnabled(true);
}

void RQPromoCodeViewController::promoCodeViewNeedsToCompleteFields(RQPromoCodeView&)
{
    setApplyEnabled(false);
}

void RQPromoCodeViewController::promoCodeViewDidClickGo(RQPromoCodeView&)
{
    validatePromoCodeRequest(false);
}

// Does nothing while there is no title bar or it has no right button.
void RQPromoCodeViewController::setApplyEnabled(bool enabled)
{
    if (const auto& bar = titleBar(); bar && bar->rightButton())
        bar->rightButton()->setEnabled(enabled);
}

// The old message goes and the loading panel comes up before the send, so the hideLoading() of
// either handler follows this showLoading(). The code is read from the field at each send, so a
// confirmed resend relies on the field still holding it.
void RQPromoCodeViewController::validatePromoCodeRequest(bool confirmed)
{
    m_promoCodeView->resignFirstResponder();
    m_promoCodeView->setLastMessageText(std::nullopt);
    RQPromotionsWindowSeam::shared().showLoading(localizedCapitals("loading"));
    RQPromoCodeEntry::sendFor(*this, RQPromoCodeEntry::kModeApply, m_promoCodeView->promoCode(), confirmed, &RQPromoCodeViewController::promoCodeAnswered, &RQPromoCodeViewController::promoCodeFailed);
}

void RQPromoCodeViewController::promoCodeAnswered(const RQDispatchResponse& response)
{
    // The tunnelled command itself failed: told like any failed request.
    if (RQPromotionAnswer::isFailedCommand(response.json.get())) {
        // Handed on before anything else is read, because fromResponse() reports an answer without
        // "data" as not refused, which would end in the success flash below. promoCodeFailed()
        // hides the loading panel itself.
        promoCodeFailed(response);
        return;
    }
    auto& window = RQPromotionsWindowSeam::shared();
    window.hideLoading();
    const auto answer = RQPromotionAnswer::fromResponse(response.json.get());
    if (answer.refused) {
        std::string message, confirm, cancel;
        // A question arrives in the form of a refusal, so it has to be looked for before the
        // refusal is told. The code stays in the field for the resend.
        if (response.json && RQServiceRider::handlePromoWithConfirmation(*response.json, message, confirm, cancel)) {
            // Kept in a member both for its lifetime and so that the click handler can recognise
            // it.
            m_confirmationAlert = RQAlertView::create(std::nullopt, message, weakAs<RQPromoCodeViewController>(), cancel, { confirm });
            m_confirmationAlert->show();
            return;
        }
        const auto text = RQPromoCodeEntry::refusalText(answer);
        window.flashMessageForDuration(text, kRQPromotionsFlashStyleFailure, RQPromoCodeEntry::kLongFlashDuration, true, nullptr);
        // Only the service's own words stay under the field; without them the rider just sees the
        // flash. The code is left in place to be corrected.
        if (answer.errorText)
            m_promoCodeView->setLastMessageText(text);
        return;
    }
    m_promoCodeView->setPromoCode("");
    // Without a description the flash falls back to the localized "success", and nothing is
    // written under the field.
    const auto text = answer.description.value_or(localized("success"));
    window.flashMessageForDuration(text, kRQPromotionsFlashStyleSuccess, RQPromoCodeEntry::kLongFlashDuration, true, nullptr);
    if (answer.description)
        m_promoCodeView->setLastMessageText(text);
}

// Reached for a request that failed and also from promoCodeAnswered(), for an answer that reports
// a failed command. The service's message is both flashed and left under the field.
void RQPromoCodeViewController::promoCodeFailed(const RQDispatchResponse& response)
{
    auto& window = RQPromotionsWindowSeam::shared();
    window.hideLoading();
    const auto failure = RQPromotionAnswer::failureFromResponse(response.json.get());
    if (failure.message) {
        window.flashMessageForDuration(*failure.message, kRQPromotionsFlashStyleFailure, RQPromoCodeEntry::kLongFlashDuration, true, nullptr);
        m_promoCodeView->setLastMessageText(*failure.message);
        return;
    }
    // Also when the service was not reached at all: the rider hears that it did not work.
    window.flashMessage(localized("error"), kRQPromotionsFlashStyleFailure);
}

// Only the current question counts: a click from an alert already dropped or replaced is ignored.
void RQPromoCodeViewController::alertViewClickedButtonAtIndex(RQAlertView& alert, int buttonIndex)
{
    if (&alert != m_confirmationAlert.get())
        return;
    m_confirmationAlert->setDelegate({});
    // Released before the resend, whose answer may put up a new question. This may drop the last
    // reference to the alert, so it must not be used below.
    m_confirmationAlert.reset();
    if (buttonIndex == kPromoCodeConfirmButtonIndex)
        validatePromoCodeRequest(true);
}

} // namespace rider
