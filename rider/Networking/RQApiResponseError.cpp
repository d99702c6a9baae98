/*
 * Sorts the error in a tunnelled command's answer into a kind by its status code and, for some
 * kinds, shows the rider an alert. The error decides the kind, while the alert's wording comes
 * from the "data" entry beside it, with localized texts filling in what is missing.
 */
#include "rider/Networking/RQApiResponseError.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/SharedInstances.h"
#include "rider/Models/RQLocalization.h"
#include "rider/Networking/RQApiAnswerEntries.h"

#include <optional>

namespace rider {

namespace {

// A missing or unreadable status becomes 0, which matches no case and so falls to General along
// with every unlisted code.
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

    auto kind = kindOfStatus(RQApiAnswerInteger(platform::jsonFind(*error, "statusCode")));
    // Leaves before any text is looked up: these two kinds get no alert here even when `showAlert`
    // is set.
    if (kind == RQApiResponseErrorKind::BadRequest || kind == RQApiResponseErrorKind::Status418 || !showAlert)
        return kind;

    auto localization = RQLocalization::sharedInstance();
    // May be null when the answer has no "data"; RQApiAnswerText then gives nullopt and the
    // localized texts are used.
    const auto* data = platform::jsonFind(*apiResponse, "data");
    auto title = RQApiAnswerText(data, "title").value_or(localization->localizationForStringKey("error"));
    auto message = RQApiAnswerText(data, "subhead");
    if (!message)
        message = RQApiAnswerText(data, "top_of_form");
    // A rate limit replaces even a message the server sent, though a title from the server stays.
    if (kind == RQApiResponseErrorKind::RateLimited || !message)
        message = localization->localizationForStringKey(kind == RQApiResponseErrorKind::RateLimited
                ? "rate_limit_error_message"
                : "service_error_message");
    if (const auto& show = RQAlertControllerHooks::shared().showAlert)
        show(title, *message, 0);
    return kind;
}

} // namespace rider
