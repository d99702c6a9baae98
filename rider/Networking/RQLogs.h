#pragma once

// The client's in-memory log, shared by the whole application: a full ring (every line, with the
// complete text of requests and responses) and a short ring (one line per request, response,
// cancellation or message), the last 128 entries each. Every short line also goes to the crash
// reporter's trail (RQCrashReporterLogSink). The log upload sends logs(); the employee screens
// show shortLogs(). Each entry reads "<local time>: <line>", the time as
// "yyyy-MM-dd HH:mm:ss ZZZZ".
//
//   RQLogs::logString("state change from 1 to 2");
//   RQLogs::logRequest(request);                 // before sending
//   RQLogs::logResponse(request, answerText, error); // when the outcome arrives
//
// Secrets never reach the rings: tokens, passwords and their digests, card numbers, security
// codes, one-time codes and payment bundles show as "<redacted>" (RQRedactSecrets), so every
// upload, screen and crash report is free of them too.
//
// Thread-safe: lines come from the main thread and from worker threads. A memory warning empties
// both rings.

#include "platform/foundation/Error.h"
#include "platform/foundation/Forward.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rider {

// What the logs show of one request operation. The operation's address ties a request's lines to
// its response's.
struct RQLoggedRequest {
    const void* operation { nullptr };
    std::optional<std::string> url;
    std::optional<std::string> method;
    std::optional<std::vector<std::pair<std::string, std::string>>> headers; // As sent.
    std::optional<std::string> body; // Bytes as sent.
    // The JSON object `body` was written from, when the sender has it at hand; only read during
    // logRequest. Spares reading the body back to find its "messageType".
    const platform::Json* bodyObject { nullptr };
    // Filled once the answer is in.
    std::optional<std::string> responseURL;
    std::optional<long> statusCode;
};

class RQLogs final {
public:
    static constexpr std::uint32_t kCapacity = 128;

    RQLogs() = delete;

    // Appends `line` to both logs.
    static void logString(std::string_view line);
    // The request's full entry (URL, method, headers, body) and its short line (URL and the body's
    // "messageType").
    static void logRequest(const RQLoggedRequest&);
    // The response's full entry (URL, status, the request's headers, error) and short line at
    // once; the answer's text as it was received (none: the answer held no JSON) follows in the
    // full log later, once a worker has hidden its secrets.
    static void logResponse(const RQLoggedRequest&, std::shared_ptr<const std::string> answerText,
        const std::optional<platform::Error>& error);
    static void logRequestCancelled(const void* operation);

    // Every entry, oldest first, each followed by "\n"; "" when nothing was logged.
    static std::string logs();
    static std::string shortLogs();

private:
    // The one place that appends: the full text, and the short text when given.
    static void addLogString(std::string_view full, std::optional<std::string_view> shortText);
};

// `text` with the values of secret keys replaced by "<redacted>"; the keys and the rest stay.
// Finds them as JSON members ("token": "..."), also inside JSON that is itself quoted in a JSON
// text (however many times), and as query or form parameters (?token=..., a form body's first "password=..."),
// however their names are nested or encoded ("card[cvc]=", "cvc%5B%5D=", a query inside another
// parameter's value: "next=%2F%3Ftoken%3D..."). Keys are matched whole, without regard to case,
// "_" or "-"; a nested name is secret when one of its parts is, or two neighbouring parts together
// ("card[number]").
std::string RQRedactSecrets(std::string_view text);

// An address as the log lines print it: "0x" and lowercase hex digits.
std::string RQLogPointerText(const void* pointer);

} // namespace rider
