/*
 * Turns the JSON answer of a card request into an error kind and a single alert. A top-level
 * "messageType" is tested first and ends the handling; otherwise an "error" inside "apiResponse"
 * decides, its "statusCode" choosing the texts and the kind. The details of a refused card are
 * read from "data", which lies beside "error" and not in it. The payment success test applies the
 * same two checks but shows nothing.
 */
#include "rider/Networking/RQAddCardResponseError.h"

#include "platform/foundation/Json.h"
#include "rider/Models/RQLocalization.h"
#include "rider/Networking/RQApiAnswerEntries.h"
#include "rider/Networking/RQApiResponseError.h"

#include <optional>
#include <string>

namespace rider {

namespace {

std::string addCardLocalized(const char* key)
{
    return RQLocalization::sharedInstance()->localizationForStringKey(key);
}

void addCardShowAlert(const std::string& title, const std::string& message)
{
    // An empty hook is logged by the seam itself.
    RQAlertControllerHooks::shared().showAlert(title, message, 0);
}

bool addCardIsErrorMessageType(const platform::Json& answer)
{
    const auto* type = platform::jsonFind(answer, "messageType");
    // The type test must come before get_ref, so that a "messageType" of another kind counts as no
    // error instead of being read as text.
    return type && type->is_string() && type->get_ref<const std::string&>() == "Error";
}

} // namespace

RQAddCardErrorKind RQAddCardErrorKindForCode(std::int64_t code)
{
    switch (code) {
    case 90001:
        return RQAddCardErrorKind::ServerCode90001;
    case 90002:
        return RQAddCardErrorKind::ServerCode90002;
    default:
        return RQAddCardErrorKind::General;
    }
}

RQAddCardErrorKind RQHandleAddCardResponseError(const platform::Json& answer)
{
    if (addCardIsErrorMessageType(answer)) {
        auto message = RQApiAnswerText(&answer, "description");
        addCardShowAlert(addCardLocalized("add_card_error_title"),
            message && !message->empty() ? *message : addCardLocalized("add_card_error_message"));
        // Returning here keeps an answer that also holds an "apiResponse" error from raising a
        // second alert.
        return RQAddCardErrorKind::General;
    }

    const auto* api = platform::jsonFind(answer, "apiResponse");
    const auto* error = api ? platform::jsonFind(*api, "error") : nullptr;
    if (!error)
        return RQAddCardErrorKind::None;

    // General values come first; the cases below overwrite only what they know better.
    auto title = addCardLocalized("add_card_error_title");
    auto message = addCardLocalized("add_card_error_message");
    auto kind = RQAddCardErrorKind::General;
    // A missing or unreadable status becomes 0 and takes the default case, so an "error" entry
    // still raises the general alert.
    switch (RQApiAnswerInteger(platform::jsonFind(*error, "statusCode")).value_or(0)) {
    case 406:
        if (const auto* data = platform::jsonFind(*api, "data"); data && data->is_object()) {
            if (auto dataTitle = RQApiAnswerText(data, "title"))
                title = std::move(*dataTitle);
            if (auto subhead = RQApiAnswerText(data, "subhead"))
                message = std::move(*subhead);
            else if (auto topOfForm = RQApiAnswerText(data, "top_of_form"))
                message = std::move(*topOfForm);
            // The presence of the key is enough. This follows the "title" and "subhead" steps so
            // that the postal-code texts win over them.
            if (platform::jsonFind(*data, "billing_zip")) {
                title = addCardLocalized("zip_error_title");
                message = addCardLocalized("zip_error_message");
                kind = RQAddCardErrorKind::BillingPostalCode;
            }
            // Last, so the code outranks the postal-code kind: "billing_zip" with "errorCode"
            // 90001 shows the postal-code texts but returns ServerCode90001, and an unreadable
            // code returns General.
            if (const auto* code = platform::jsonFind(*data, "errorCode")) {
                auto number = RQApiAnswerInteger(code);
                kind = number ? RQAddCardErrorKindForCode(*number) : RQAddCardErrorKind::General;
            }
        }
        break;
    case 420:
        message = addCardLocalized("rate_limit_error_message");
        kind = RQAddCardErrorKind::RateLimited;
        break;
    default:
        break;
    }
    addCardShowAlert(title, message);
    return kind;
}

bool RQIsPaymentResponseSuccessful(const platform::Json& answer)
{
    if (addCardIsErrorMessageType(answer))
        return false;
    const auto* api = platform::jsonFind(answer, "apiResponse");
    return !api || !platform::jsonFind(*api, "error");
}

void RQShowAddCardErrorAlert()
{
    addCardShowAlert(addCardLocalized("add_card_error_title"), addCardLocalized("add_card_error_message"));
}

} // namespace rider
