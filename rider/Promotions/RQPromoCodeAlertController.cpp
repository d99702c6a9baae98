/*
 * Asks for a promotion code in an alert, has the service validate it and stores an accepted code
 * in the trip request record. If the record already holds a code, a yes/no question comes first.
 * Typing switches the accept button, and that button and the return key both lead to submit(),
 * which locks the alert until answered() or failed() runs. A refusal or failure unlocks it for
 * another try, while acceptance dismisses it and flashes the result.
 */
#include "rider/Promotions/RQPromoCodeAlertController.h"

#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Promotions/RQPromotionAnswer.h"
#include "rider/Promotions/RQPromotionsWindowSeam.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQInsetTextField.h"
#include "rider/UI/RQPromoTextField.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/NotificationCenter.h"

namespace rider {

namespace {

constexpr std::uint32_t kPromoAlertStyle = 0;
constexpr std::uint32_t kPromoAlertCancelStyle = 1;
constexpr std::uint32_t kPromoAlertAcceptStyle = 2;
constexpr platform::Duration kPromoAlertSuccessFlashDuration = std::chrono::seconds(3);

// One shown entry alert: the field, the alert and its two buttons, the two observations and the
// request record. The buttons' handlers and a check under way keep it alive; it holds the alert
// and its parts weakly, as the alert holds them.
class PromoCodeAlert final : public platform::Object {
public:
    // The record may be null; the code is then still checked, and answered() skips storing it.
    explicit PromoCodeAlert(std::shared_ptr<RQTripRequestInfo> tripRequestInfo)
        : m_tripRequestInfo(std::move(tripRequestInfo))
    {
    }

    void show()
    {
        auto field = RQPromoTextField::create();
        field->setTitle(localizedCapitals("enter_promo_code"));
        field->setPlaceholder(localizedCapitals("promo_code"));
        // A code is no secret: the rider sees what is typed.
        field->setSecureTextEntry(false);
        field->textField()->setAccessibilityIdentifier("promoAlert.field");
        auto alert = RQAlertController::alertControllerWithView(field, kPromoAlertStyle);

        // The observers get a weak pointer: a strong one would keep this object alive for as long
        // as its own tokens keep the observations going.
        auto weak = weakAs<PromoCodeAlert>();
        auto& center = platform::NotificationCenter::defaultCenter();
        m_textChanged = center.addObserver(kRQPromoTextFieldTextDidChangeNotification, field,
            [weak](const platform::Notification&) {
                if (auto self = weak.lock())
                    self->textChanged();
            });
        m_returnPressed = center.addObserver(kRQPromoTextFieldDidPressReturnKeyNotification, field,
            [weak](const platform::Notification&) {
                if (auto self = weak.lock())
                    self->submit();
            });

        // Nothing else owns this object once show() returns, so the button handlers hold it
        // strongly. This needs an object already owned by a shared_ptr, so show() cannot be called
        // from the constructor.
        auto self = sharedAs<PromoCodeAlert>();
        auto cancel = RQAlertAction::actionWithTitle(localized("cancel"), kPromoAlertCancelStyle, [self](RQAlertAction&) {
            self->endObservations();
            return true;
        });
        auto accept = RQAlertAction::actionWithTitle(localized("accept"), kPromoAlertAcceptStyle,
            [self](RQAlertAction&) { return self->submit(); });
        // The field starts empty; textChanged() enables the button with the first character and
        // disables it when the text is erased.
        accept->setEnabled(false);
        alert->addAction(cancel);
        alert->addAction(accept);
        // Weak, because the alert holds the actions and their handlers hold this object; a strong
        // pointer back would close a cycle.
        m_field = field;
        m_alert = alert;
        m_cancel = cancel;
        m_accept = accept;
        alert->show();
        field->becomeFirstResponder();
    }

private:
    void textChanged()
    {
        auto field = m_field.lock();
        auto accept = m_accept.lock();
        if (field && accept)
            accept->setEnabled(!field->text().empty());
    }

    // The accept button's and the return key's; the alert stays open while the service checks.
    bool submit()
    {
        auto field = m_field.lock();
        // The return key does not pass through the accept button's enabled state, so empty text is
        // turned away here too. Returning false keeps the alert open.
        if (!field || field->text().empty())
            return false;
        // With the field and both buttons locked, the text that answered() later stores is the
        // text the service was asked about, and the rider cannot cancel halfway.
        field->setEditable(false);
        setActionsEnabled(false);
        field->setTitle(localizedCapitals("loading_ellipsis"));
        field->setInErrorState(false);
        field->startAnimating();
        auto self = sharedAs<PromoCodeAlert>();
        // The handlers hold this object strongly, so it lasts until the service answers.
        RQServiceRider::sharedInstance()->validatePromo(field->text(), RQUserLocation::sharedInstance()->location(), false,
            nullptr, [self](const RQDispatchResponse& response) { self->answered(response); },
            [self](const RQDispatchResponse& response) { self->failed(response); });
        return false;
    }

    void answered(const RQDispatchResponse& response)
    {
        auto field = m_field.lock();
        // Without the field there is no code to store and nowhere to show an answer.
        if (!field)
            return;
        // A request can come back as delivered while the command inside it failed; failed() then
        // stops the animation and unlocks the alert.
        if (RQPromotionAnswer::isFailedCommand(response.json.get())) {
            failed(response);
            return;
        }
        field->stopAnimating();
        const auto answer = RQPromotionAnswer::fromResponse(response.json.get());
        if (answer.refused) {
            // The refusal takes the place of the field's title, upper-cased like the titles set
            // through localizedCapitals.
            unlock(answer.errorText ? platform::Locale::current().uppercaseString(*answer.errorText) : localized("error"));
            return;
        }
        endObservations();
        // The local pointer to the field keeps it alive past the dismissal, so its text can still
        // be read for the record below.
        if (auto alert = m_alert.lock())
            alert->dismiss();
        if (m_tripRequestInfo)
            m_tripRequestInfo->setPromotionCode(field->text());
        auto& window = RQPromotionsWindowSeam::shared();
        if (answer.description)
            window.flashMessageForDuration(*answer.description, kRQPromotionsFlashStyleSuccess, kPromoAlertSuccessFlashDuration, true, nullptr);
        else
            window.flashMessage(localized("success"), kRQPromotionsFlashStyleSuccess);
    }

    void failed(const RQDispatchResponse& response)
    {
        if (auto field = m_field.lock())
            field->stopAnimating();
        // Also when the service was not reached at all: the title no longer says it is loading.
        const auto failure = RQPromotionAnswer::failureFromResponse(response.json.get());
        unlock(failure.message ? platform::Locale::current().uppercaseString(*failure.message) : localized("error"));
    }

    // Undoes the lock made by submit() and leaves the typed code in place for correction. Accept
    // can be enabled without looking at the text, since submit() does not lock an empty field.
    void unlock(const std::string& title)
    {
        auto field = m_field.lock();
        if (!field)
            return;
        field->setEditable(true);
        setActionsEnabled(true);
        field->setInErrorState(true);
        field->setTitle(title);
    }

    void setActionsEnabled(bool enabled)
    {
        if (auto cancel = m_cancel.lock())
            cancel->setEnabled(enabled);
        if (auto accept = m_accept.lock())
            accept->setEnabled(enabled);
    }

    void endObservations()
    {
        m_textChanged = {};
        m_returnPressed = {};
    }

    std::shared_ptr<RQTripRequestInfo> m_tripRequestInfo;
    std::weak_ptr<RQPromoTextField> m_field;
    std::weak_ptr<RQAlertController> m_alert;
    std::weak_ptr<RQAlertAction> m_cancel;
    std::weak_ptr<RQAlertAction> m_accept;
    platform::ObserverToken m_textChanged;
    platform::ObserverToken m_returnPressed;
};

} // namespace

void RQPromoCodeAlertController::displayPromoAlertControllerWithTripRequestInfo(const std::shared_ptr<RQTripRequestInfo>& tripRequestInfo)
{
    if (!tripRequestInfo || !tripRequestInfo->promotionCode()) {
        showPromoAlertControllerWithTripRequestInfo(tripRequestInfo);
        return;
    }
    auto question = RQAlertController::alertControllerWithTitle(
        localized("replace_promo_code_alert_title"), localized("replace_promo_code_alert_message"), kPromoAlertStyle);
    // Answering no runs no handler, so the record keeps its code.
    question->addAction(RQAlertAction::actionWithTitle(localized("no"), kPromoAlertCancelStyle, nullptr));
    // The copied pointer keeps the record alive until the rider answers. The old code is replaced
    // only when a new one is accepted, so cancelling the entry alert also leaves it in place.
    question->addAction(RQAlertAction::actionWithTitle(localized("yes"), kPromoAlertAcceptStyle, nullptr,
        [tripRequestInfo](RQAlertAction&) { showPromoAlertControllerWithTripRequestInfo(tripRequestInfo); }));
    question->show();
}

void RQPromoCodeAlertController::showPromoAlertControllerWithTripRequestInfo(const std::shared_ptr<RQTripRequestInfo>& tripRequestInfo)
{
    // The temporary pointer ends with this statement; from then on the handlers made in show()
    // keep the object alive.
    std::make_shared<PromoCodeAlert>(tripRequestInfo)->show();
}

} // namespace rider
