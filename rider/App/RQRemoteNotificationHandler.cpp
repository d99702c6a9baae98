/*
 * Turns a push payload into an analytics record, an alert and a deep link. The entry point reads
 * the payload through typed lookups that give nothing for a value of the wrong type, so a
 * malformed payload skips steps. The record and the link leave through the shared hooks, which
 * have to be set before a payload comes in. A link is taken apart, decoded and encoded again
 * before it is handed on.
 */
#include "rider/App/RQRemoteNotificationHandler.h"

#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/Url.h"
#include "rider/UI/RQAlertController.h"

#include <cctype>
#include <charconv>
#include <string_view>

namespace rider {

namespace {

// The pointer reaches into the JSON value itself, so it holds only while that value lives
// unchanged. A non-object, an absent key and a non-string all give null.
const std::string* stringAt(const platform::Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

// The byte of the escape "%XX" starting at `at`; none when it is not one.
std::optional<char> escapedByte(std::string_view text, std::size_t at)
{
    // Three characters are needed from `at`: "%41" has index 2 and passes, while "%4" is turned
    // away before its second digit would be read past the end.
    if (at + 2 >= text.size() || text[at] != '%' || !std::isxdigit(static_cast<unsigned char>(text[at + 1]))
        || !std::isxdigit(static_cast<unsigned char>(text[at + 2])))
        return std::nullopt;
    unsigned value = 0;
    std::from_chars(text.data() + at + 1, text.data() + at + 3, value, 16);
    return static_cast<char>(value);
}

// "+" is a space in a pushed link, read before the escapes; each escape gives its byte, and a "%"
// not followed by two hexadecimal digits stays as written. Bytes rather than text, so that any
// link survives being decoded and encoded again.
std::string decodedComponent(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            decoded += ' ';
        } else if (const auto byte = escapedByte(text, i)) {
            decoded += *byte;
            // The loop's own step passes the "%", this one the two digits. The "+" that "%2B"
            // gives is therefore not read again as a space.
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// "modal" reads true as the typed lookup reads any flag: a boolean, or a number other than 0.
bool modalFlag(const platform::Json& userInfo)
{
    if (!userInfo.is_object())
        return false;
    const auto found = userInfo.find("modal");
    return found != userInfo.end() && platform::jsonBool(*found).value_or(false);
}

std::string encodedComponent(const std::string& text)
{
    // Unescaped inside a name or value, these four would split the pair, end the query or read as
    // a space.
    static const auto allowed = platform::UrlCharacterSet::queryAllowed().removing("&=+#");
    return platform::percentEncode(text, allowed);
}

} // namespace

RQRemoteNotificationHandler::Hooks& RQRemoteNotificationHandler::hooks()
{
    return Hooks::shared();
}

void RQRemoteNotificationHandler::processRemoteNotificationWithApplicationState(
    platform::ApplicationState state, const platform::Json& userInfo)
{
    const auto& handlers = hooks();
    if (state != platform::ApplicationState::Active) {
        if (handlers.trackAppOpenFromPushWithType) {
            const auto* type = stringAt(userInfo, "t");
            // An opening without "t" is still recorded, with no type.
            handlers.trackAppOpenFromPushWithType(type ? std::optional<std::string>(*type) : std::nullopt);
        }
    } else if (modalFlag(userInfo)) {
        if (const auto text = alertText(userInfo))
            RQAlertController::alertControllerWithTitle("", *text, 0)->show();
    }

    if (const auto* url = stringAt(userInfo, "url"); url && handlers.handleTavoURL)
        handlers.handleTavoURL(tavoURLFromPushURL(*url));
}

std::optional<std::string> RQRemoteNotificationHandler::alertText(const platform::Json& userInfo)
{
    if (const auto* altAlert = stringAt(userInfo, "altAlert"))
        return *altAlert;
    if (!userInfo.is_object() || !userInfo.contains("aps"))
        return std::nullopt;
    // The const lookup cannot add a key, so the presence check above has to come first.
    const auto& aps = userInfo["aps"];
    if (const auto* alert = stringAt(aps, "alert"))
        return *alert;
    if (aps.is_object() && aps.contains("alert"))
        if (const auto* body = stringAt(aps["alert"], "body"))
            return *body;
    return std::nullopt;
}

std::string RQRemoteNotificationHandler::tavoURLFromPushURL(const std::string& value)
{
    std::string_view query(value);
    if (query.starts_with(kRQTavoURLPrefix))
        query.remove_prefix(std::string_view(kRQTavoURLPrefix).size());

    std::string rebuilt;
    while (true) {
        // "a=b=c&d" gives the pairs "a=b=c" and "d": the first splits at its first "=" and becomes
        // "a=b%3Dc", the second stays a bare name. An empty query makes one empty pair and ends
        // the loop.
        const auto end = query.find('&');
        const auto pair = query.substr(0, end);
        const auto equals = pair.find('=');
        std::string item = encodedComponent(decodedComponent(pair.substr(0, equals)));
        if (equals != std::string_view::npos)
            item += "=" + encodedComponent(decodedComponent(pair.substr(equals + 1)));
        rebuilt += item;
        if (end == std::string_view::npos)
            break;
        rebuilt += "&";
        query.remove_prefix(end + 1);
    }
    return kRQTavoURLPrefix + rebuilt;
}

} // namespace rider
