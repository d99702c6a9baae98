/*
 * Sorts a validation answer into one of four kinds, then picks the texts to show out of the
 * refused fields. The order of tests in read() decides the kind: a top-level error wins, then a
 * missing "apiResponse", then the error inside it. The key lookups treat a missing key, a wrong
 * type and a non-object parent alike as absent, so a malformed answer still ends in some kind.
 */
#include "rider/Account/RQAccountValidation.h"

namespace rider::RQAccountValidation {

namespace {

constexpr std::int64_t kFieldErrorsStatus = 406;

// The result points into `object`, so it must not be used after that object changes or dies.
const platform::Json* member(const platform::Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> nonEmptyText(const platform::Json& object, const char* key)
{
    const auto* value = member(object, key);
    if (!value || !value->is_string() || value->get_ref<const std::string&>().empty())
        return std::nullopt;
    return value->get<std::string>();
}

} // namespace

Answer read(const platform::Json& json)
{
    Answer answer;
    if (const auto type = nonEmptyText(json, "messageType"); type == "Error") {
        answer.kind = Kind::Refused;
        answer.message = nonEmptyText(json, "description");
        return answer;
    }
    const auto* api = member(json, "apiResponse");
    if (!api || !api->is_object())
        return answer;
    // Taken before the error is looked at, so a refusal can carry data too.
    const auto* data = member(*api, "data");
    if (data && data->is_object())
        answer.data = *data;
    const auto* error = member(*api, "error");
    // An explicit null counts as no error, the same as a missing key.
    if (!error || error->is_null()) {
        answer.kind = Kind::Clean;
        return answer;
    }
    const auto* status = member(*error, "statusCode");
    // The type is checked before the value is read: a status of "406" as text is not a match and
    // ends as Refused.
    const bool fieldErrors = status && status->is_number_integer() && status->get<std::int64_t>() == kFieldErrorsStatus;
    if (fieldErrors && data && data->is_object()) {
        answer.kind = Kind::FieldErrors;
        return answer;
    }
    answer.kind = Kind::Refused;
    answer.message = nonEmptyText(*error, "message");
    return answer;
}

std::vector<std::string> accountStepMessages(const platform::Json& fields)
{
    std::vector<std::string> messages;
    // At most one of the two is shown: with "email", "username" and "password" all refused, the
    // banner gets the e-mail and password texts only.
    if (auto email = nonEmptyText(fields, "email"))
        messages.push_back(*email);
    else if (auto username = nonEmptyText(fields, "username"))
        messages.push_back(*username);
    for (const char* key : { "mobile", "password" }) {
        if (auto text = nonEmptyText(fields, key))
            messages.push_back(*text);
    }
    return messages;
}

std::vector<std::string> completionMessages(const platform::Json& fields)
{
    std::vector<std::string> messages;
    if (!fields.is_object())
        return messages;
    for (const auto& [key, value] : fields.items()) {
        if ((key == "email" || key == "mobile") && value.is_string() && !value.get_ref<const std::string&>().empty())
            messages.push_back(value.get<std::string>());
    }
    return messages;
}

bool emailHasAccount(const platform::Json& fields)
{
    return nonEmptyText(fields, "username").has_value();
}

bool refuses(const platform::Json& fields, const char* key)
{
    return nonEmptyText(fields, key).has_value();
}

} // namespace rider::RQAccountValidation
