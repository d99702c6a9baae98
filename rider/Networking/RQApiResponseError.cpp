#include "rider/Networking/RQApiResponseError.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/SharedInstances.h"
#include "rider/Models/RQLocalization.h"

#include <charconv>
#include <optional>
#include <system_error>

namespace rider {

namespace {

std::optional<std::string> textEntry(const platform::Json* object, const char* key)
{
    const auto* value = object ? platform::jsonFind(*object, key) : nullptr;
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

// The status as an integer: a number, or a text that holds one, as some services send it.
std::optional<std::int64_t> statusCodeOf(const platform::Json* status)
{
    if (!status)
        return std::nullopt;
    if (status->is_string()) {
        const auto& text = status->get_ref<const std::string&>();
        std::int64_t value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        return error == std::errc() && end == text.data() + text.size() ? std::optional(value) : std::nullopt;
    }
    return platform::jsonInt64(*status);
}

RQApiResponseErrorKind kindOfStatus(std::optional<std::int64_t> status)
{
    switch (status.value_or(0)) {
    case 400:
        return RQApiResponseErrorKind::BadRequest;
    case 406:
        return RQApiResponseErrorKind::NotAcceptable;
    case 418:
        return RQApiResponseErrorKind::Status418;
    case 420:
        return RQApiResponseErrorKind::RateLimited;
    default:
        return RQApiResponseErrorKind::General;
    }
}

} // namespace

RQApiResponseErrorKind RQHandleApiResponseError(const platform::Json& answer, bool showAlert)
{
    const auto* apiResponse = platform::jsonFind(answer, "apiResponse");
    const auto* error = apiResponse ? platform::jsonFind(*apiResponse, "error") : nullptr;
    if (!error)
        return RQApiResponseErrorKind::None;

    auto kind = kindOfStatus(statusCodeOf(platform::jsonFind(*error, "statusCode")));
    if (kind == RQApiResponseErrorKind::BadRequest || kind == RQApiResponseErrorKind::Status418 || !showAlert)
        return kind;

    auto localization = RQLocalization::sharedInstance();
    const auto* data = platform::jsonFind(*apiResponse, "data");
    auto title = textEntry(data, "title").value_or(localization->localizationForStringKey("error"));
    auto message = textEntry(data, "subhead");
    if (!message)
        message = textEntry(data, "top_of_form");
    if (kind == RQApiResponseErrorKind::RateLimited || !message)
        message = localization->localizationForStringKey(kind == RQApiResponseErrorKind::RateLimited
                ? "rate_limit_error_message"
                : "service_error_message");
    if (const auto& show = RQAlertControllerHooks::shared().showAlert)
        show(title, *message, 0);
    return kind;
}

} // namespace rider
