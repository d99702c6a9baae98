/*
 * Picks the promotion texts and failure messages out of the nested answer. Two small lookups
 * return nothing for a null parent, a missing key or a wrong kind, so they can be chained down the
 * levels without checks in between. isFailedCommand() should be asked before fromResponse(), which
 * leaves refused false when there is no "data" to read.
 */
#include "rider/Promotions/RQPromotionAnswer.h"

namespace rider {

namespace {

// The pointer returned looks into the caller's tree and is valid only as long as that answer
// lives.
const platform::Json* promotionObjectAt(const platform::Json* object, std::string_view key)
{
    if (!object || !object->is_object())
        return nullptr;
    const auto* value = platform::jsonFind(*object, key);
    return value && value->is_object() ? value : nullptr;
}

// An empty string counts as absent, so callers can fall back with value_or().
std::optional<std::string> promotionTextAt(const platform::Json* object, std::string_view key)
{
    if (!object || !object->is_object())
        return std::nullopt;
    const auto* value = platform::jsonFind(*object, key);
    if (!value || !value->is_string() || value->get_ref<const std::string&>().empty())
        return std::nullopt;
    return value->get<std::string>();
}

// The dispatch service's own refusal of the message that carried the command.
bool refusedByDispatch(const platform::Json* answer)
{
    return promotionTextAt(answer, "messageType") == std::optional<std::string>("Error");
}

} // namespace

RQPromotionAnswer RQPromotionAnswer::fromResponse(const platform::Json* answer)
{
    RQPromotionAnswer read;
    const auto* data = promotionObjectAt(promotionObjectAt(answer, "apiResponse"), "data");
    if (!data)
        return read;
    const auto* error = platform::jsonFind(*data, "error");
    // Tested by presence, not by text: an "error" of 5 still refuses the code, only without an
    // errorText.
    if (error && !error->is_null()) {
        read.refused = true;
        read.errorText = promotionTextAt(data, "error");
        return read;
    }
    read.description = promotionTextAt(data, "description");
    read.promotionValueString = promotionTextAt(data, "promotion_value_string");
    const auto* inviter = promotionObjectAt(data, "inviter");
    read.inviterFirstName = promotionTextAt(inviter, "first_name");
    read.inviterPictureURL = promotionTextAt(inviter, "picture_url");
    return read;
}

RQPromotionAnswer::Failure RQPromotionAnswer::failureFromResponse(const platform::Json* answer)
{
    Failure failure;
    const auto* apiResponse = promotionObjectAt(answer, "apiResponse");
    failure.hasApiResponse = apiResponse != nullptr;
    failure.message = promotionTextAt(promotionObjectAt(apiResponse, "error"), "message");
    // The outer "description" is read only when there is no "apiResponse" object; otherwise the
    // message under its "error" is the sole source.
    if (!apiResponse && refusedByDispatch(answer))
        failure.message = promotionTextAt(answer, "description");
    return failure;
}

// {"apiResponse": {"error": {}}} and {"messageType": "Error"} are failed commands; {"apiResponse":
// {"data": {}}} and a null answer are not.
bool RQPromotionAnswer::isFailedCommand(const platform::Json* answer)
{
    return promotionObjectAt(promotionObjectAt(answer, "apiResponse"), "error") != nullptr
        || (!promotionObjectAt(answer, "apiResponse") && refusedByDispatch(answer));
}

} // namespace rider
