/*
 * Both readers depend only on the answer passed in; readSave starts from "nothing to act on" and
 * moves away from it only when the answer holds a case it knows.
 */
#include "rider/Account/RQProfileAnswers.h"

#include "rider/Networking/RQAddCardResponseError.h"

namespace rider::RQProfileAnswers {

namespace {

constexpr int kFieldErrorsStatus = 406;
constexpr int kUnauthorizedStatus = 401;

} // namespace

SaveAnswer readSave(const platform::Json& answer)
{
    SaveAnswer read;
    const auto* api = platform::jsonFind(answer, "apiResponse");
    if (!api || !api->is_object())
        return read;
    const auto* error = platform::jsonFind(*api, "error");
    if (!error) {
        // A dispatch "Error" answer saved nothing, whatever else it carries.
        if (accepted(answer))
            read.kind = SaveKind::Saved;
        return read;
    }
    const auto* status = platform::jsonFind(*error, "statusCode");
    // A missing or unreadable status leaves this empty, which equals neither constant, so the kind
    // stays Nothing.
    const auto code = status ? platform::jsonInt64(*status) : std::nullopt;
    if (code == kFieldErrorsStatus) {
        read.kind = SaveKind::FieldErrors;
        // Copied, so the result doesn't depend on the answer's lifetime. Without a "data" object
        // the default empty object stays, and a caller can walk it unchecked.
        if (const auto* data = platform::jsonFind(*api, "data"); data && data->is_object())
            read.fields = *data;
    } else if (code == kUnauthorizedStatus) {
        read.kind = SaveKind::Unauthorized;
        if (const auto* message = platform::jsonFind(*error, "message"); message && message->is_string())
            read.message = message->get<std::string>();
    }
    return read;
}

bool accepted(const platform::Json& answer)
{
    // The payment screens judge their answers by the same rule.
    return RQIsPaymentResponseSuccessful(answer);
}

} // namespace rider::RQProfileAnswers
