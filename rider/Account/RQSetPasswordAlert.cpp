/*
 * Shows the password alert, sends the typed password through the rider service and turns the
 * answer into either a closed alert or an unlocked one that gives a reason. Control runs from show
 * to accept, then to answered or unlock; a stored password and a cancel both end in finish, which
 * reports to the caller. The button handlers and the pending request's callbacks own the
 * SetPasswordAlert object, while its observers hold it weakly. Reading the answer is a separate
 * function that touches neither the alert nor the network.
 */
#include "rider/Account/RQSetPasswordAlert.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/NotificationCenter.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQPersonWithCredentials.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQInsetTextField.h"
#include "rider/UI/RQPromoTextField.h"

#include <memory>
#include <utility>

namespace rider {

namespace {

// Compared with a character count, and only to enable the accept button; the return key reaches
// accept without this test.
constexpr std::size_t kShortestPassword = 5;
// The alert's look and its buttons' styles: ordinary and emphasised.
constexpr std::uint32_t kSetPasswordAlertStyle = 0;
constexpr std::uint32_t kSetPasswordCancelStyle = 1;
constexpr std::uint32_t kSetPasswordAcceptStyle = 2;

std::string setPasswordText(const std::string& key)
{
    return RQSharedLocalizationRider()->localizationForStringKey(key);
}

std::string setPasswordTitle(const std::string& key)
{
    return platform::Locale::current().uppercaseString(setPasswordText(key));
}

// Characters, not bytes: a password of accented letters counts as the rider typed it.
std::size_t passwordCharacterCount(const std::string& text)
{
    std::size_t count = 0;
    // In UTF-8 each byte after the first of a character has the form 10xxxxxx, so skipping those
    // counts code points. "né" is 6E C3 A9: 6E and C3 count, A9 & C0 gives 80 and does not, so the
    // result is 2. A letter followed by a separate combining accent counts as two.
    for (unsigned char byte : text)
        count += (byte & 0xC0) != 0x80;
    return count;
}

std::optional<std::string> nonEmptyText(const platform::Json* value)
{
    // The type test has to come before get_ref, which throws when the value is not a string; a
    // missing, non-string or empty value all give no text.
    if (!value || !value->is_string() || value->get_ref<const std::string&>().empty())
        return std::nullopt;
    return value->get<std::string>();
}

// One shown alert: the field, the alert and its two buttons, the two observations and the
// completion. The buttons' handlers and a request under way keep it alive; it holds the alert
// and its parts weakly, as the alert holds them (and the alert keeps itself on screen).
class SetPasswordAlert final : public platform::Object {
public:
    explicit SetPasswordAlert(std::function<void(bool)> completion)
        : m_completion(std::move(completion))
    {
    }

    void show()
    {
        auto field = RQPromoTextField::create();
        field->setTitle(setPasswordTitle("create_password_placeholder"));
        field->setPlaceholder(setPasswordTitle("password_placeholder"));
        field->setSecureTextEntry(true);
        field->textField()->setAccessibilityIdentifier("setPassword.field");
        auto alert = RQAlertController::alertControllerWithView(field, kSetPasswordAlertStyle);

        // The observers capture weakly because this object holds their tokens: with a strong
        // capture, object and observation would keep each other alive until the tokens were
        // cleared.
        auto weak = weakAs<SetPasswordAlert>();
        auto& center = platform::NotificationCenter::defaultCenter();
        m_textChanged = center.addObserver(kRQPromoTextFieldTextDidChangeNotification, field,
            [weak](const platform::Notification&) {
                if (auto self = weak.lock())
                    self->textChanged();
            });
        m_returnPressed = center.addObserver(kRQPromoTextFieldDidPressReturnKeyNotification, field,
            [weak](const platform::Notification&) {
                if (auto self = weak.lock())
                    self->accept();
            });

        // The handlers capture strongly, since nobody else owns this object once show returns.
        // cancel answers true and makes no dismiss call; accept answers false, and answered
        // dismisses the alert later.
        auto self = sharedAs<SetPasswordAlert>();
        auto cancel = RQAlertAction::actionWithTitle(setPasswordText("cancel"), kSetPasswordCancelStyle,
            [self](RQAlertAction&) { return self->cancel(); });
        auto accept = RQAlertAction::actionWithTitle(setPasswordText("accept"), kSetPasswordAcceptStyle,
            [self](RQAlertAction&) { return self->accept(); });
        // The field starts empty, so accept starts disabled; textChanged enables it from the fifth
        // character on and disables it again below that.
        accept->setEnabled(false);
        alert->addAction(cancel);
        alert->addAction(accept);
        // The members are weak, so the local pointers are what keeps the field, alert and actions
        // alive until the alert is on screen.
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
            accept->setEnabled(passwordCharacterCount(field->text()) >= kShortestPassword);
    }

    bool cancel()
    {
        // The observations end before the completion runs, so a late return key cannot start a
        // request after the rider has cancelled.
        endObservations();
        finish(false);
        return true;
    }

    // Also the return key's, whether or not the button is enabled: the service judges the
    // password then.
    bool accept()
    {
        auto field = m_field.lock();
        if (!field)
            return false;
        // Field and buttons are locked before the request goes out, so the text cannot change, nor
        // a button be pressed, while the service decides. The error mark of an earlier attempt is
        // cleared at the same time.
        field->setEditable(false);
        setActionsEnabled(false);
        field->setTitle(setPasswordTitle("loading_ellipsis"));
        field->setInErrorState(false);
        field->startAnimating();

        auto rider = RQSharedRider();
        // Held by both callbacks, so the object outlives the wait for an answer. The failure
        // callback has no explanation to pass on, which makes unlock show the general error text.
        auto self = sharedAs<SetPasswordAlert>();
        RQServiceRider::sharedInstance()->updateClientInfo(rider->uuid().value_or(""),
            platform::Json { { "password", field->text() } }, RQUserLocation::sharedInstance()->location(),
            RQPersonWithCredentials::sharedInstance()->token(), nullptr,
            [self](const RQDispatchResponse& response) { self->answered(response); },
            [self](const RQDispatchResponse&) { self->unlock(std::nullopt); });
        return false;
    }

    void answered(const RQDispatchResponse& response)
    {
        const auto answer = RQReadSetPasswordAnswer(response.json.get());
        if (answer.kind != RQSetPasswordAnswer::Kind::Stored) {
            // An answer that says nothing (a dispatch "Error") is told like a failure to reach the
            // service: the rider may try again or cancel, never left before a locked alert.
            unlock(answer.explanation);
            return;
        }
        if (auto field = m_field.lock())
            field->stopAnimating();
        // The completion comes last, when the observations are over and the alert has been told to
        // close, so the caller can go on to another screen from inside it.
        endObservations();
        if (auto alert = m_alert.lock())
            alert->dismiss();
        finish(true);
    }

    void unlock(const std::optional<std::string>& explanation)
    {
        auto field = m_field.lock();
        if (!field)
            return;
        field->stopAnimating();
        field->setEditable(true);
        setActionsEnabled(true);
        field->setInErrorState(true);
        // The service's explanation is shown as received. The fallback keeps its localised case,
        // unlike the field's other titles, which are put in capitals.
        field->setTitle(explanation ? *explanation : setPasswordText("error"));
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
        // An observation lasts as long as its token, so assigning an empty one ends it; doing this
        // twice does no harm.
        m_textChanged = {};
        m_returnPressed = {};
    }

    void finish(bool stored)
    {
        // The member is emptied before the call, so a second finish, even one made from within the
        // completion, finds nothing to run.
        if (auto completion = std::exchange(m_completion, nullptr))
            completion(stored);
    }

    std::function<void(bool)> m_completion;
    // Weak, because the alert owns its actions and their handlers own this object; a strong
    // pointer back would close a cycle and none of them would be freed.
    std::weak_ptr<RQPromoTextField> m_field;
    std::weak_ptr<RQAlertController> m_alert;
    std::weak_ptr<RQAlertAction> m_cancel;
    std::weak_ptr<RQAlertAction> m_accept;
    platform::ObserverToken m_textChanged;
    platform::ObserverToken m_returnPressed;
};

} // namespace

void showSetPasswordAlertController(std::function<void(bool stored)> completion)
{
    // The object must be made as a shared pointer, as show asks for weak and shared references to
    // itself. This temporary one goes at the end of the statement, leaving the handlers as owners.
    std::make_shared<SetPasswordAlert>(std::move(completion))->show();
}

RQSetPasswordAnswer RQReadSetPasswordAnswer(const platform::Json* answer)
{
    const platform::Json* apiResponse = answer && answer->is_object() ? platform::jsonFind(*answer, "apiResponse") : nullptr;
    if (!apiResponse || !apiResponse->is_object())
        return { RQSetPasswordAnswer::Kind::Unreadable, std::nullopt };
    const platform::Json* error = platform::jsonFind(*apiResponse, "error");
    // A null "error" counts the same as none: {"apiResponse":{"error":null}} reads as Stored.
    if (!error || error->is_null())
        return { RQSetPasswordAnswer::Kind::Stored, std::nullopt };

    RQSetPasswordAnswer refused { RQSetPasswordAnswer::Kind::Refused, std::nullopt };
    // From here on the answer is a refusal whatever form the error takes; an error that is plain
    // text, or has no numeric status, merely yields no explanation.
    const platform::Json* status = error->is_object() ? platform::jsonFind(*error, "statusCode") : nullptr;
    if (!status || !status->is_number())
        return refused;
    const double code = status->get<double>();
    // For 406 the text lies in "data", beside "error" and not inside it: an error with statusCode
    // 406 and data {"password":"Too short"} gives Refused with "Too short". For 401 it is the
    // error's own message. Another status, such as 500, leaves the explanation unset.
    if (code == 406) {
        const platform::Json* data = platform::jsonFind(*apiResponse, "data");
        refused.explanation = data && data->is_object() ? nonEmptyText(platform::jsonFind(*data, "password")) : std::nullopt;
    } else if (code == 401) {
        refused.explanation = nonEmptyText(platform::jsonFind(*error, "message"));
    }
    return refused;
}

} // namespace rider
