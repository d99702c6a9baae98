#include "rider/Networking/RQLogs.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/AsciiCase.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstances.h"
#include "rider/Models/JSONSerializationAdditions.h"
#include "rider/Models/RQLogSink.h"
#include "rider/Models/RQRingBuffer.h"
#include "rider/Models/StringAdditions.h"
#include "rider/Networking/RQCrashReporterLogSink.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace rider {

using platform::Json;

namespace {

// The model classes write their lines through their own seam, which the request logs fill as they
// load (they build on the models, not the other way round).
[[maybe_unused]] const bool kModelLogSinkInstalled = (RQSetLogLineSink(&RQLogs::logString), true);

// How an absent value prints, as it always has in these logs.
constexpr std::string_view kNull = "(null)";

// The rings and the time of the latest entry: one per run (a shared instance, so each test starts
// empty). Worker threads append as well as the main thread.
class LogsState final {
public:
    // The time of an entry as text. Every entry of one second reads the same, so the text of the
    // latest second is kept.
    std::string timeText(double secondsSince1970)
    {
        // The second the formatter shows: that of the whole milliseconds it is given (it drops
        // the fraction, towards the past).
        double milliseconds = std::floor(secondsSince1970 * 1000.0);
        if (!(std::abs(milliseconds) < 1e15)) // Not a time the clock gives; no need to keep it.
            return platform::DateFormatter::logTimestamp(secondsSince1970);
        auto wholeMilliseconds = static_cast<std::int64_t>(milliseconds);
        std::int64_t second = wholeMilliseconds / 1000 - (wholeMilliseconds % 1000 < 0 ? 1 : 0);
        std::lock_guard lock(timeMutex);
        if (second != formattedSecond || formattedTime.empty()) {
            formattedTime = platform::DateFormatter::logTimestamp(secondsSince1970);
            formattedSecond = second;
        }
        return formattedTime;
    }

    std::mutex timeMutex; // Guards the two below.
    std::int64_t formattedSecond { 0 };
    std::string formattedTime; // The text of formattedSecond; empty before the first entry.
    std::mutex mutex; // Guards the rings and the observer below.
    std::optional<RQRingBuffer<std::string>> fullLog;
    std::optional<RQRingBuffer<std::string>> shortLog;
    platform::ObserverToken memoryWarningObserver;
};

std::shared_ptr<LogsState> currentState()
{
    return platform::SharedInstances::get<LogsState>();
}

void didReceiveMemoryWarning(const std::shared_ptr<LogsState>&);
std::optional<std::string> redactedIfAny(std::string_view text);

// Appends lines whose secrets are already hidden.
void appendRedacted(const std::shared_ptr<LogsState>& state, const std::string& fullLine,
    const std::optional<std::string>& shortLine)
{
    std::string now = state->timeText(platform::Clock::current().secondsSince1970());
    {
        std::lock_guard lock(state->mutex);
        if (!state->fullLog) {
            state->fullLog.emplace(RQLogs::kCapacity);
            state->memoryWarningObserver = platform::NotificationCenter::defaultCenter().addObserver(
                platform::kApplicationDidReceiveMemoryWarningNotification, nullptr,
                [weak = std::weak_ptr<LogsState>(state)](const platform::Notification&) {
                    if (auto strong = weak.lock())
                        didReceiveMemoryWarning(strong);
                });
        }
        state->fullLog->addObject(now + ": " + fullLine);
        if (shortLine) {
            if (!state->shortLog)
                state->shortLog.emplace(RQLogs::kCapacity);
            state->shortLog->addObject(now + ": " + *shortLine);
        }
    }
    // Outside the lock: the crash reporter may take its own locks, or log.
    if (shortLine) {
        if (auto sink = RQCrashReporterLogSink::shared())
            sink->logLine(*shortLine);
    }
}

void append(
    const std::shared_ptr<LogsState>& state, std::string_view full, std::optional<std::string_view> shortText)
{
    std::optional<std::string> shortLine;
    if (shortText)
        shortLine = RQRedactSecrets(*shortText);
    appendRedacted(state, RQRedactSecrets(full), shortLine);
}

void didReceiveMemoryWarning(const std::shared_ptr<LogsState>& state)
{
    {
        std::lock_guard lock(state->mutex);
        if (state->fullLog)
            state->fullLog->removeAllObjects();
        if (state->shortLog)
            state->shortLog->removeAllObjects();
    }
    constexpr std::string_view kLine = "Received memory warning: logs cleared";
    append(state, kLine, kLine);
}

std::string joined(const std::optional<RQRingBuffer<std::string>>& ring)
{
    std::string text;
    if (!ring)
        return text;
    for (const auto& entry : *ring) {
        text += entry;
        text += '\n';
    }
    return text;
}

std::string optionalText(const std::optional<std::string>& text)
{
    return text ? *text : std::string(kNull);
}

// A JSON value as a line shows it: a text as itself, numbers plainly, flags as 1 and 0.
std::string valueText(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return value.get<std::string>();
    case Json::value_t::boolean:
        return value.get<bool>() ? "1" : "0";
    case Json::value_t::null:
        return "<null>";
    default:
        return platform::jsonCompact(value);
    }
}

std::string headersText(const RQLoggedRequest& request)
{
    if (!request.headers)
        return std::string(kNull);
    Json object = Json::object();
    for (const auto& [name, value] : *request.headers)
        object[name] = value;
    return optionalText(stringWithJSONObject(object));
}

// The body read as UTF-8 text; none when there is none or it is not text.
std::optional<std::string> bodyText(const RQLoggedRequest& request)
{
    if (!request.body || !RQIsValidUTF8(*request.body))
        return std::nullopt;
    return *request.body;
}

std::string statusText(const RQLoggedRequest& request)
{
    return request.statusCode ? std::to_string(*request.statusCode) : std::string(kNull);
}

std::string errorText(const std::optional<platform::Error>& error)
{
    if (!error)
        return std::string(kNull);
    return "Error Domain=" + error->domain + " Code=" + std::to_string(error->code) + " \""
        + error->localizedDescription + "\"";
}

// The body's "messageType" read from the object the body was written from, when the sender gave
// it and the answer is sure to be the one reading the body back would give: the body has no
// "messageType" at all, or it is a valid UTF-8 text, which writing and reading back leave as it
// is. Otherwise (a number, say) nothing, and the body itself is read.
std::optional<std::optional<std::string>> messageTypeOfBodyObject(const RQLoggedRequest& request)
{
    if (!request.bodyObject || !request.bodyObject->is_object())
        return std::nullopt;
    const Json* type = platform::jsonFind(*request.bodyObject, "messageType");
    if (!type)
        return std::optional<std::string>();
    if (type->is_string() && RQIsValidUTF8(type->get_ref<const std::string&>()))
        return std::optional<std::string>(type->get<std::string>());
    return std::nullopt;
}

} // namespace

void RQLogs::logString(std::string_view line)
{
    addLogString(line, line);
}

void RQLogs::logRequest(const RQLoggedRequest& request)
{
    std::string operation = RQLogPointerText(request.operation);
    std::optional<std::string> body = bodyText(request);
    std::optional<std::string> messageType;
    if (body && !body->empty()) {
        if (auto known = messageTypeOfBodyObject(request)) {
            messageType = std::move(*known);
        } else if (auto object = JSONObjectWithString(*body); object && object->is_object()) {
            if (const Json* type = platform::jsonFind(*object, "messageType"); type && !type->is_null())
                messageType = valueText(*type);
        }
    }
    // The body is redacted on its own first: a form body's first parameter starts its text.
    std::string full = "\n --- REQUEST (" + operation + ") ---\n   URL: " + optionalText(request.url)
        + "\n   Method: " + optionalText(request.method) + "\n   Headers: " + headersText(request)
        + "\n   Body: " + (body ? RQRedactSecrets(*body) : std::string(kNull)) + "\n";
    std::string shortLine = "REQUEST (" + operation + "): URL: " + optionalText(request.url)
        + ", MessageType: " + optionalText(messageType);
    addLogString(full, shortLine);
}

void RQLogs::logResponse(const RQLoggedRequest& request, std::shared_ptr<const std::string> answerText,
    const std::optional<platform::Error>& error)
{
    std::string operation = RQLogPointerText(request.operation);
    std::string url = optionalText(request.responseURL);
    std::string full = "\n --- RESPONSE (" + operation + ") ---\n   URL: " + url
        + "\n   Status: " + statusText(request) + "\n   Headers: " + headersText(request)
        + "\n   Error: " + errorText(error) + "\n";
    std::string shortLine = "RESPONSE (" + operation + "): URL: " + url + ", Status: " + statusText(request)
        + ", Error: " + errorText(error);
    addLogString(full, shortLine);

    // Hiding the secrets of a large answer takes long enough to matter, on the main thread as on
    // the request's own worker, whose outcome waits; a worker of low priority does it. Its entry
    // goes to the logs of this run only: a reset in between drops it.
    std::weak_ptr<LogsState> weakState = currentState();
    platform::OperationQueue::global(platform::OperationQueue::Priority::Low)
        ->addOperation([weakState, operation, answerText = std::move(answerText)] {
            const std::string_view text = answerText ? std::string_view(*answerText) : kNull;
            std::string entry;
            entry.reserve(text.size() + 64);
            entry += "\n --- RESPONSE (";
            entry += operation;
            entry += ") ---\n   Body: ";
            entry += text;
            entry += '\n';
            if (auto redacted = redactedIfAny(entry))
                entry = std::move(*redacted);
            platform::dispatchAsyncMain([weakState, entry = std::move(entry)] {
                if (auto state = weakState.lock())
                    appendRedacted(state, entry, std::nullopt);
            });
        });
}

void RQLogs::logRequestCancelled(const void* operation)
{
    std::string line = "Request (" + RQLogPointerText(operation) + ") cancelled";
    addLogString(line, line);
}

std::string RQLogs::logs()
{
    auto state = currentState();
    std::lock_guard lock(state->mutex);
    return joined(state->fullLog);
}

std::string RQLogs::shortLogs()
{
    auto state = currentState();
    std::lock_guard lock(state->mutex);
    return joined(state->shortLog);
}

void RQLogs::addLogString(std::string_view full, std::optional<std::string_view> shortText)
{
    append(currentState(), full, shortText);
}

// MARK: Redaction

namespace {

// Keys whose values never reach a log: the rider's token (also as the request header) and the
// other credentials a request header may carry, the sign-in password and its digest, third-party
// access tokens, card numbers, security codes and expiries, one-time codes, wallet and PayPal
// tokens and payment bundles. Lower case and without "_" or "-", which a key is matched without
// too ("card_number", "Card-Number" and "cardNumber" are one key); matched whole.
constexpr std::string_view kSecretKeys[] = {
    "token",
    "xtavotoken",
    "xauthparamstoken",
    "authorization",
    "cookie",
    "accesstoken",
    "accesstokencode",
    "thirdpartyaccesstoken",
    "refreshtoken",
    "password",
    "passworddigest",
    "digest",
    "cardnumber",
    "cardcode",
    "cardexpirationmonth",
    "cardexpirationyear",
    "cvv",
    "cvc",
    "cvv2",
    "cvc2",
    "securitycode",
    "cardsecuritycode",
    "code",
    "onetimecode",
    "otp",
    "mobiletoken",
    "tokendata",
    "paypalcorrelationid",
    "paypalapplicationcorrelationid",
    "paymentbundle",
    "extrapaymentdata.paymentbundle",
    "applepaypaymentdata",
};

constexpr std::string_view kRedacted = "<redacted>";
constexpr std::string_view kRedactedString = "\"<redacted>\"";

// For each length a secret key has, the first letters of those keys, one bit each: nearly every
// quoted text of a large answer is told apart from the secrets by these two alone.
constexpr std::size_t kLongestSecretKey = 30;
using FirstLetters = std::array<std::uint32_t, kLongestSecretKey + 1>;
static_assert(std::ranges::all_of(kSecretKeys, [](std::string_view secret) {
    return !secret.empty() && secret.size() <= kLongestSecretKey && secret.front() >= 'a'
        && secret.front() <= 'z';
}));

constexpr FirstLetters secretKeyFirstLetters()
{
    FirstLetters letters {};
    for (auto secret : kSecretKeys)
        letters[secret.size()] |= std::uint32_t { 1 } << (secret.front() - 'a');
    return letters;
}

bool isSecretKey(std::string_view key)
{
    static constexpr FirstLetters kFirstLetters = secretKeyFirstLetters();
    static constexpr std::uint32_t kAnyFirstLetter = [] {
        std::uint32_t any = 0;
        for (auto letters : kFirstLetters)
            any |= letters;
        return any;
    }();
    // The key in lower case without its "_" and "-", when it is short enough to be one. Nearly
    // every key of a large answer is told apart from the secrets by its first letter alone.
    constexpr std::size_t kLongestWrittenKey = 2 * kLongestSecretKey;
    if (key.empty() || key.size() > kLongestWrittenKey)
        return false;
    if (char c = platform::asciiLowercase(key.front());
        c >= 'a' && c <= 'z' && !((kAnyFirstLetter >> (c - 'a')) & 1))
        return false;
    char folded[kLongestWrittenKey];
    std::size_t length = 0;
    for (char c : key) {
        if (c != '_' && c != '-')
            folded[length++] = platform::asciiLowercase(c);
    }
    if (length == 0 || length > kLongestSecretKey)
        return false;
    int first = folded[0];
    if (first < 'a' || first > 'z' || !((kFirstLetters[length] >> (first - 'a')) & 1))
        return false;
    return std::ranges::find(kSecretKeys, std::string_view(folded, length)) != std::end(kSecretKeys);
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// How deep a piece of JSON is quoted is told by the backslashes before each of its own quotes:
// none in plain JSON, 1 in JSON quoted inside a JSON text, 3 in JSON quoted in that, then 7, 15...
bool isQuotingDepth(std::size_t escapes)
{
    return (escapes & (escapes + 1)) == 0;
}

// White space between a key and its value. In quoted JSON, line breaks and tabs appear as the
// escapes "\n", "\t" and "\r", with one backslash more for each depth of quoting past the first.
std::size_t skipSpace(std::string_view text, std::size_t i, std::size_t escapes)
{
    const std::size_t backslashes = (escapes + 1) / 2;
    while (i < text.size()) {
        if (isSpace(text[i])) {
            ++i;
            continue;
        }
        std::size_t k = i;
        while (escapes > 0 && k < text.size() && k - i < backslashes && text[k] == '\\')
            ++k;
        if (escapes == 0 || k - i != backslashes || k >= text.size()
            || (text[k] != 'n' && text[k] != 't' && text[k] != 'r'))
            break;
        i = k + 1;
    }
    return i;
}

// The count of backslashes right before position `i`.
std::size_t backslashesBefore(std::string_view text, std::size_t i)
{
    std::size_t count = 0;
    while (i > count && text[i - count - 1] == '\\')
        ++count;
    return count;
}

// Whether the quote at `k` opens or closes a string of JSON quoted to the depth of `escapes`. A
// quote inside such a string, and a backslash that ends one, are escaped once more: a quote of
// the string's own has `escapes` backslashes before it, after any number of escaped backslashes
// (0, 2, 4 ... in plain JSON; 1, 5, 9 ... quoted once).
bool isStringQuote(std::string_view text, std::size_t k, std::size_t escapes)
{
    return text[k] == '"' && backslashesBefore(text, k) % (2 * escapes + 2) == escapes;
}

// The end (one past) of the JSON value starting at `i`, or npos when no value starts there. A
// string or nested value that is never closed (a cut-off text) runs to the end of the text: all of
// it may be secret, and a later key inside it is no reason to scan the rest again. In quoted JSON
// a string starts with its depth's backslashes and a quote.
std::size_t valueEnd(std::string_view text, std::size_t i, std::size_t escapes)
{
    const std::size_t n = text.size();
    if (i >= n)
        return std::string_view::npos;
    std::size_t opening = i;
    while (opening < n && opening - i < escapes && text[opening] == '\\')
        ++opening;
    if (opening - i == escapes && opening < n && text[opening] == '"') {
        for (std::size_t k = opening + 1; k < n; ++k) {
            if (isStringQuote(text, k, escapes))
                return k + 1;
        }
        return n;
    }
    if (text[i] == '{' || text[i] == '[') {
        // A nested value (a payment bundle): up to its matching bracket, brackets inside strings
        // aside.
        int depth = 0;
        bool inString = false;
        for (std::size_t k = i; k < n; ++k) {
            char c = text[k];
            if (c == '"' && isStringQuote(text, k, escapes))
                inString = !inString;
            else if (inString)
                continue;
            else if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return k + 1;
        }
        return n;
    }
    std::size_t k = i;
    while (k < n && !isSpace(text[k]) && text[k] != ',' && text[k] != '}' && text[k] != ']' && text[k] != '"'
        && text[k] != '\\')
        ++k;
    return k == i ? std::string_view::npos : k;
}

// Characters of a query or form parameter's name, as far as it is read backwards from its "=":
// brackets of nested names ("card[cvc]", "cvc[]") and percent escapes ("cvc%5B%5D") included.
bool isQueryNameCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == '['
        || c == ']' || c == '%' || c == '+';
}

// Whether the character at `i` ends a parameter's value. A comma is a legal character of a value
// ("ids=1,2"); only one that a space follows ends it, where a log line goes on after a URL
// ("URL: https://...?token=..., MessageType: ...").
bool endsQueryValue(std::string_view text, std::size_t i)
{
    char c = text[i];
    if (c == ',')
        return i + 1 < text.size() && isSpace(text[i + 1]);
    return c == '&' || c == ';' || c == '#' || c == '"' || c == '\\' || isSpace(c);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = platform::asciiLowercase(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The escape "%XY" at `i`, decoded; none when there is no valid escape there.
std::optional<char> escapeAt(std::string_view text, std::size_t i)
{
    if (i + 2 >= text.size() || text[i] != '%')
        return std::nullopt;
    int high = hexValue(text[i + 1]);
    int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0)
        return std::nullopt;
    return static_cast<char>(high * 16 + low);
}

// Percent escapes decoded, as often as they were applied (a URL inside a URL), up to a few
// times; an invalid escape stays as it is.
std::string percentDecodedName(std::string_view name)
{
    std::string decoded(name);
    for (int round = 0; round < 4 && decoded.find('%') != std::string::npos; ++round) {
        std::string next;
        next.reserve(decoded.size());
        for (std::size_t i = 0; i < decoded.size(); ++i) {
            if (auto c = escapeAt(decoded, i)) {
                next += *c;
                i += 2;
            } else {
                next += decoded[i];
            }
        }
        if (next == decoded)
            break;
        decoded = std::move(next);
    }
    return decoded;
}

// Whether a key names a secret however it is written: whole ("cvc"), as one part of a nested
// name ("card[cvc]", "cvc[]", "payment[card][cvc]"), as a pair of parts that together name one
// ("card[number]" is a card number), and percent-encoded ("cvc%5B%5D").
bool isSecretName(std::string_view key)
{
    // Most names are plain; telling them apart takes one pass over their few characters.
    bool plain = std::ranges::none_of(key, [](char c) { return c == '[' || c == ']' || c == '%' || c == '.'; });
    if (plain)
        return isSecretKey(key);
    if (isSecretKey(key))
        return true; // "extraPaymentData.paymentBundle".
    std::string decoded = key.find('%') == std::string_view::npos ? std::string(key) : percentDecodedName(key);
    std::vector<std::string_view> parts;
    std::string_view rest = decoded;
    while (!rest.empty()) {
        auto bracket = rest.find_first_of("[].");
        auto part = rest.substr(0, bracket);
        if (!part.empty())
            parts.push_back(part);
        if (bracket == std::string_view::npos)
            break;
        rest.remove_prefix(bracket + 1);
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (isSecretKey(parts[i]))
            return true;
        if (i + 1 < parts.size()) {
            if (isSecretKey(std::string(parts[i]) + std::string(parts[i + 1])))
                return true;
        }
    }
    return false;
}

// The length of the escape at `i` when it stands, however many times encoded, for one of
// `characters` (3 for "%26", 5 for "%2526"); 0 when it does not.
std::size_t encodedLengthAt(std::string_view text, std::size_t i, std::string_view characters)
{
    auto c = escapeAt(text, i);
    if (!c)
        return 0;
    std::size_t end = i + 3;
    // "%25" is an escaped "%": the two hex digits after it are the rest of the escape.
    while (*c == '%' && end + 1 < text.size() && hexValue(text[end]) >= 0 && hexValue(text[end + 1]) >= 0) {
        c = static_cast<char>(hexValue(text[end]) * 16 + hexValue(text[end + 1]));
        end += 2;
    }
    return characters.find(*c) != std::string_view::npos ? end - i : 0;
}

// The parameter whose "=" (or an escape of it, in a query inside another parameter's value) is
// at `equals`, when it names a secret. The name runs back from there over name characters; it is
// a parameter's name when it follows the start of the text, "?", "&" or ";", or an escaped "?" or
// "&" inside the run itself ("next=%2F%3Ftoken%3D..."). Anything else ("Domain=...", "Code=..." in
// a line of text) is no parameter.
bool isSecretParameterAt(std::string_view text, std::size_t equals)
{
    // No parameter we hide has a longer name; the bound keeps a long run of "=" signs in an answer
    // from being walked over again and again.
    constexpr std::size_t kLongestParameterName = 256;
    // The walk also stops at an escaped "?", "&" or ";" (the name follows it) and after an
    // escaped "=" (which no name holds), so that a long run of escapes is not decoded again for
    // each of its "=".
    std::size_t start = equals;
    while (start > 0 && equals - start < kLongestParameterName && isQueryNameCharacter(text[start - 1])) {
        --start;
        if (text[start] != '%')
            continue;
        if (std::size_t length = encodedLengthAt(text, start, "="); length > 0 && start + length <= equals) {
            start += length;
            break;
        }
        if (encodedLengthAt(text, start, "?&;") > 0)
            break;
    }
    std::string_view run = text.substr(start, equals - start);
    if (run.empty())
        return false;
    std::string name = run.find('%') == std::string_view::npos ? std::string(run) : percentDecodedName(run);
    if (auto separator = name.find_last_of("?&;"); separator != std::string::npos)
        name.erase(0, separator + 1);
    else if (start > 0 && text[start - 1] != '?' && text[start - 1] != '&' && text[start - 1] != ';')
        return false;
    return !name.empty() && isSecretName(name);
}

// Calls `hide(start, end, replacement)` for each secret value in `text`, in order: the characters
// from `start` up to `end` are to read `replacement`. Everything else stays as it is.
template <class Hide> void findSecretValues(std::string_view text, Hide&& hide)
{
    constexpr std::size_t npos = std::string_view::npos;
    const std::size_t n = text.size();
    // Only a quote (a possible JSON key), "=" (a possible query or form parameter) or "%" (an
    // escaped "=" of a query inside a query) can start a secret. The next of each is looked for
    // with memchr, and again only once passed: a large answer is mostly other characters, and
    // seldom holds "=" or "%" at all.
    std::size_t quote = text.find('"');
    std::size_t equals = text.find('=');
    std::size_t percent = text.find('%');
    std::size_t i = 0;
    for (;;) {
        if (quote != npos && quote < i)
            quote = text.find('"', i);
        if (equals != npos && equals < i)
            equals = text.find('=', i);
        if (percent != npos && percent < i)
            percent = text.find('%', i);
        i = std::min({ quote, equals, percent });
        if (i == npos)
            break;
        if (text[i] == '"') {
            // A possible key, up to the next quote. A quote after backslashes opens a key of JSON
            // that is itself quoted in a text (a response body holding JSON text, say); the key
            // then ends with as many.
            const std::size_t escapes = backslashesBefore(text, i);
            std::size_t close = text.find('"', i + 1);
            if (close == std::string_view::npos) {
                // The last quote opens no key, but parameters may still follow it.
                quote = npos;
                ++i;
                continue;
            }
            std::string_view key = text.substr(i + 1, close - i - 1);
            if (!isQuotingDepth(escapes) || backslashesBefore(text, close) != escapes)
                key = {};
            else
                key.remove_suffix(escapes);
            // A key is followed by a colon; a text value, far more common, is not. A text with
            // other characters than a name's is no key either, and may hold query parameters.
            std::size_t colon = key.empty() ? n : skipSpace(text, close + 1, escapes);
            if (colon >= n || text[colon] != ':' || !isSecretName(key)
                || !std::ranges::all_of(key, isQueryNameCharacter)) {
                // Only the quote is passed over: a non-key string may itself hold quoted keys.
                ++i;
                quote = close;
                continue;
            }
            std::size_t valueStart = skipSpace(text, colon + 1, escapes);
            std::size_t end = valueEnd(text, valueStart, escapes);
            if (end == std::string_view::npos || text.substr(valueStart, end - valueStart) == "null") {
                // No value, or none worth hiding: a null says "not set", which helps reading.
                i = close + 1;
                continue;
            }
            if (escapes == 0) {
                hide(valueStart, end, kRedactedString);
            } else {
                std::string backslashes(escapes, '\\');
                hide(valueStart, end, backslashes + "\"<redacted>" + backslashes + "\"");
            }
            i = end;
            continue;
        }
        // "=", or an escaped "=": a parameter's value follows when a secret name precedes. The
        // value of an escaped query also ends at an escaped "&" or "#".
        bool encoded = text[i] == '%';
        std::size_t separatorLength = encoded ? encodedLengthAt(text, i, "=") : 1;
        if (separatorLength == 0 || !isSecretParameterAt(text, i)) {
            ++i;
            continue;
        }
        std::size_t value = i + separatorLength;
        std::size_t end = value;
        // An escaped value ends at an "&" or "#" escaped no more often than its "=" was; one
        // escaped more often belongs to the value itself.
        while (end < n && !endsQueryValue(text, end)) {
            if (encoded) {
                if (std::size_t length = encodedLengthAt(text, end, "&#"); length > 0 && length <= separatorLength)
                    break;
            }
            ++end;
        }
        if (end > value)
            hide(value, end, kRedacted);
        i = std::max(end, i + 1);
    }
}

// `text` with its secret values hidden; nothing when it holds none, so that a large text without
// secrets is not copied.
std::optional<std::string> redactedIfAny(std::string_view text)
{
    std::optional<std::string> out;
    std::size_t copied = 0;
    findSecretValues(text, [&](std::size_t start, std::size_t end, std::string_view replacement) {
        if (!out) {
            out.emplace();
            out->reserve(text.size());
        }
        out->append(text.substr(copied, start - copied));
        out->append(replacement);
        copied = end;
    });
    if (out)
        out->append(text.substr(copied));
    return out;
}

} // namespace

// "%p" of the operation, which ties a request's lines together.
std::string RQLogPointerText(const void* pointer)
{
    char buffer[2 + 16 + 1];
    std::snprintf(buffer, sizeof buffer, "0x%" PRIxPTR, reinterpret_cast<std::uintptr_t>(pointer));
    return buffer;
}

std::string RQRedactSecrets(std::string_view text)
{
    auto redacted = redactedIfAny(text);
    return redacted ? std::move(*redacted) : std::string(text);
}



} // namespace rider
