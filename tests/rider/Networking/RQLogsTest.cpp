/*
 * Checks the text that logging lines, requests, responses and cancellations leaves in three
 * places: a full log, a short log and the crash reporter. The fixture installs a recording sink
 * for the crash reporter, and tests compare exact text using the manual clock's time. A response
 * is logged in two steps, its head at once and its body later from a worker, so tests that look at
 * the body must wait for it. The hiding of secrets is checked both directly on single texts and
 * through the logs, where a check for absence means something only once the body has arrived.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "rider/Networking/RQCrashReporterLogSink.h"
#include "rider/Networking/RQLogs.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tavo::test;
using namespace rider;
using platform::Json;

namespace {

// Records what the crash reporter would keep.
class RecordingCrashReporterSink final : public RQCrashReporterLogSink {
public:
    void logLine(const std::string& line) override
    {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(line);
    }
    std::vector<std::string> lines() const
    {
        // The copy is made under the lock, so the caller can walk through it while other threads
        // go on logging.
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    mutable std::mutex m_mutex; // Guards m_lines; lines may come from workers.
    std::vector<std::string> m_lines;
};

class RQLogsTest : public PlatformTest {
protected:
    // Each test installs a sink of its own, so recorded lines start from none. The fixture keeps a
    // reference to read them back.
    void SetUp() override
    {
        PlatformTest::SetUp();
        m_sink = std::make_shared<RecordingCrashReporterSink>();
        RQCrashReporterLogSink::setShared(m_sink);
    }

    // "<now>: " as every entry begins.
    std::string stamp() const
    {
        // Reads the clock at the moment of the call. A test that moves the clock must take the
        // stamp of an earlier entry before doing so.
        return platform::DateFormatter("yyyy-MM-dd HH:mm:ss ZZZZ", "en_US_POSIX")
                   .stringFromDate(platform::Clock::current().secondsSince1970())
            + ": ";
    }

    static std::vector<std::string> entries(const std::string& log)
    {
        // Entries may span lines; each begins with the date stamp of the manual clock's day.
        std::vector<std::string> result;
        // The newline found before the next stamp stays with the entry it ends, and the search
        // resumes at the stamp itself. Two one-line entries thus come back as two strings, each
        // with its own newline. The last entry has no stamp after it and is taken to the end, and
        // an empty log gives an empty list. The clock has to stay in 2026 for the split to work.
        std::size_t start = 0;
        while (start < log.size()) {
            std::size_t next = log.find("\n2026-", start);
            if (next == std::string::npos) {
                result.push_back(log.substr(start));
                break;
            }
            result.push_back(log.substr(start, next + 1 - start));
            start = next + 1;
        }
        return result;
    }

    // Fields not given stay unset, and the logs show those as "(null)".
    static RQLoggedRequest makeRequest(const void* operation, std::optional<std::string> url,
        std::optional<std::string> method = std::nullopt)
    {
        RQLoggedRequest request;
        request.operation = operation;
        request.url = std::move(url);
        request.method = std::move(method);
        return request;
    }

    // Carries the same secret in a header and in the body. Tests that compare exact text replace
    // the fields that hold it, so that hiding plays no part in them.
    static RQLoggedRequest pingRequest(const void* operation)
    {
        RQLoggedRequest request = makeRequest(operation, "https://dispatch.example/", "POST");
        request.headers = std::vector<std::pair<std::string, std::string>> { { "X-Tavo-Origin", "rider" },
            { "X-Tavo-Token", "secret-token" } };
        request.body = R"({"messageType":"PingClient","token":"secret-token","latitude":52.5})";
        return request;
    }

    std::shared_ptr<RecordingCrashReporterSink> m_sink;
};

// Only its address is used: it stands for the operation, which the logs identify by pointer.
const int kOperation = 0;

TEST_F(RQLogsTest, LogsAreEmptyBeforeAnyLine)
{
    EXPECT_EQ(RQLogs::logs(), "");
    EXPECT_EQ(RQLogs::shortLogs(), "");
}

TEST_F(RQLogsTest, PlainLineGoesToBothLogsAndTheCrashReporter)
{
    RQLogs::logString("state change from 1 to 2");
    std::string expected = stamp() + "state change from 1 to 2\n";
    EXPECT_EQ(RQLogs::logs(), expected);
    EXPECT_EQ(RQLogs::shortLogs(), expected);
    // The crash reporter gets the line without the time.
    EXPECT_EQ(m_sink->lines(), std::vector<std::string> { "state change from 1 to 2" });
}

TEST_F(RQLogsTest, EntriesCarryTheTimeOfLogging)
{
    RQLogs::logString("first");
    // Taken before the clock moves; afterwards `stamp()` would give the time of the second entry.
    std::string first = stamp();
    clock().advance(std::chrono::hours(2));
    RQLogs::logString("second");
    EXPECT_EQ(RQLogs::logs(), first + "first\n" + stamp() + "second\n");
    EXPECT_NE(first, stamp());
}

TEST_F(RQLogsTest, EachEntryCarriesTheSecondItWasLoggedIn)
{
    // Within a second, across one, the clock set back, and half a year on (another UTC offset
    // where the local zone has summer time).
    const double times[] = { 1767225600.0, 1767225600.5, 1767225600.9996, 1767225601.0, 1767225600.2,
        1767225659.999, 1767225660.001, 1767225600.0 + 182 * 86400 };
    std::string expected;
    for (double time : times) {
        SCOPED_TRACE(time);
        clock().setSecondsSince1970(time);
        RQLogs::logString("line");
        // `stamp()` builds a new formatter each time, so every entry is held to what a fresh
        // formatting of that moment gives.
        expected += stamp() + "line\n";
        EXPECT_EQ(RQLogs::shortLogs(), expected);
    }
}

TEST_F(RQLogsTest, KeepsTheLast128EntriesOldestFirst)
{
    for (int i = 1; i <= 200; ++i)
        RQLogs::logString("line " + std::to_string(i));
    std::string expected;
    // With 200 lines logged and 128 kept, the oldest survivor is 200 - 128 + 1 = 73.
    for (int i = 73; i <= 200; ++i)
        expected += stamp() + "line " + std::to_string(i) + "\n";
    EXPECT_EQ(RQLogs::logs(), expected);
    EXPECT_EQ(RQLogs::shortLogs(), expected);
}

TEST_F(RQLogsTest, RequestIsLoggedInFullAndInShort)
{
    RQLoggedRequest request = pingRequest(&kOperation);
    request.headers = std::vector<std::pair<std::string, std::string>> { { "X-Tavo-Origin", "rider" } };
    request.body = R"({"messageType":"PingClient","latitude":52.5})";
    RQLogs::logRequest(request);

    char address[32];
    // Written with the same "%p" on the test's side, so the expected text follows the platform's
    // own way of printing pointers.
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(&kOperation));
    std::string full = stamp() + "\n --- REQUEST (" + address
        + ") ---\n   URL: https://dispatch.example/\n   Method: POST\n   Headers: {\n  \"X-Tavo-Origin\": "
          "\"rider\"\n}\n   Body: "
        + *request.body + "\n\n";
    EXPECT_EQ(RQLogs::logs(), full);
    std::string shortLine
        = std::string("REQUEST (") + address + "): URL: https://dispatch.example/, MessageType: PingClient";
    // The short log keeps just the address, the URL and the message type taken from the JSON body.
    // The crash reporter receives that same line without the stamp.
    EXPECT_EQ(RQLogs::shortLogs(), stamp() + shortLine + "\n");
    EXPECT_EQ(m_sink->lines(), std::vector<std::string> { shortLine });
}

TEST_F(RQLogsTest, RequestWithoutAJSONBodyHasNoMessageType)
{
    struct BodyCase {
        const char* name;
        std::optional<std::string> body;
        const char* bodyText;
    };
    // The bytes FF FE cannot occur in UTF-8, so that body is shown as "(null)", like a missing
    // one. An empty body is shown as empty text, which keeps the two apart. A list or an object
    // without the key still prints in full but yields no message type.
    const BodyCase cases[] = {
        { "empty body", "", "" },
        { "no body", std::nullopt, "(null)" },
        { "a JSON list", "[1]", "[1]" },
        { "not UTF-8", "\xFF\xFE", "(null)" },
        { "no messageType", R"({"a":1})", R"({"a":1})" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RQLoggedRequest request = makeRequest(&kOperation, "https://x/", "GET");
        request.body = c.body;
        RQLogs::logRequest(request);
        // Logs pile up over the loop, and the entry of the current request is the last one.
        EXPECT_TRUE(entries(RQLogs::shortLogs()).back().ends_with(", MessageType: (null)\n"));
        EXPECT_TRUE(entries(RQLogs::logs())
                        .back()
                        .ends_with(std::string("   Headers: (null)\n   Body: ") + c.bodyText + "\n\n"));
    }
}

// The first parameter has no "?" or "&" before it, so the start of the body has to count as the
// start of a parameter. The second name is `card[cvc]` in percent-encoded form and is recognised
// by the part in brackets. The address after it must survive unchanged.
TEST_F(RQLogsTest, AFormBodyShowsNoSecretsFromItsFirstParameterOn)
{
    RQLoggedRequest request = makeRequest(&kOperation, "https://x/", "POST");
    request.body = "password=p4ssw0rd&card%5Bcvc%5D=cvc737&email=a%40b.c";
    RQLogs::logRequest(request);
    EXPECT_EQ(RQLogs::logs().find("p4ssw0rd"), std::string::npos);
    EXPECT_EQ(RQLogs::logs().find("cvc737"), std::string::npos);
    EXPECT_NE(RQLogs::logs().find("   Body: password=<redacted>&card%5Bcvc%5D=<redacted>&email=a%40b.c\n"),
        std::string::npos);
}

TEST_F(RQLogsTest, RequestWithABodyThatIsNotJSONLogsTheParseError)
{
    RQLoggedRequest request = makeRequest(&kOperation, "https://x/", "POST");
    request.body = "name=value";
    RQLogs::logRequest(request);
    auto lines = entries(RQLogs::shortLogs());
    // The failed parse adds an entry of its own ahead of the request's, which is still logged.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Error creating JSON object ("), std::string::npos);
    EXPECT_NE(lines[1].find("MessageType: (null)"), std::string::npos);
}

TEST_F(RQLogsTest, ResponseShowsTheHeadersThatWereSentAndItsBodyLater)
{
    RQLoggedRequest request = pingRequest(&kOperation);
    request.headers = std::vector<std::pair<std::string, std::string>> { { "X-Tavo-Origin", "rider" } };
    request.responseURL = "https://dispatch.example/answer";
    request.statusCode = 200;
    // The headers printed for a response are the ones the request carried, and the URL is the one
    // that answered, not the one asked for.
    RQLogs::logResponse(request, std::make_shared<const std::string>(R"({"messageType":"OK"})"), std::nullopt);

    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(&kOperation));
    std::string head = stamp() + "\n --- RESPONSE (" + address
        + ") ---\n   URL: https://dispatch.example/answer\n   Status: 200\n   Headers: {\n  "
          "\"X-Tavo-Origin\": \"rider\"\n}\n   Error: (null)\n\n";
    // The head must be there as soon as the call returns, without its body, which comes as a
    // separate entry.
    EXPECT_EQ(RQLogs::logs(), head);
    std::string shortLine = std::string("RESPONSE (") + address
        + "): URL: https://dispatch.example/answer, Status: 200, Error: (null)";
    EXPECT_EQ(RQLogs::shortLogs(), stamp() + shortLine + "\n");

    // The body comes once a worker has hidden its secrets, as it was received, in the full log only.
    ASSERT_TRUE(runUntil([] { return RQLogs::logs().find("Body:") != std::string::npos; }));
    // The second entry repeats the operation's address, which is what links a body to its head
    // when other entries come between them.
    EXPECT_EQ(RQLogs::logs(),
        head + stamp() + "\n --- RESPONSE (" + address + ") ---\n   Body: {\"messageType\":\"OK\"}\n\n");
    EXPECT_EQ(RQLogs::shortLogs(), stamp() + shortLine + "\n");
    EXPECT_EQ(m_sink->lines(), std::vector<std::string> { shortLine });
}

TEST_F(RQLogsTest, ResponseBodyIsTheTextAsReceived)
{
    struct AnswerCase {
        const char* name;
        std::optional<std::string> received;
        const char* text;
    };
    // The first case keeps its line breaks and spaces, which shows that the text is not parsed and
    // written out again. A bare number passes through as well.
    const AnswerCase cases[] = {
        { "object, pretty", std::string("{\n  \"a\": [1, 2]\n}"), "{\n  \"a\": [1, 2]\n}" },
        { "list", std::string("[1,2]"), "[1,2]" },
        { "bare value", std::string("4.5"), "4.5" },
        { "secret", std::string(R"({"token":"abc"})"), R"({"token":"<redacted>"})" },
        { "none", std::nullopt, "(null)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RQLoggedRequest request = makeRequest(&kOperation, "https://x/");
        // A null pointer stands for a response without text and is logged as "(null)".
        auto text = c.received ? std::make_shared<const std::string>(*c.received) : nullptr;
        RQLogs::logResponse(request, std::move(text), std::nullopt);
        std::string expected = std::string("   Body: ") + c.text + "\n";
        // The log keeps growing over the cases, so each wait looks for a text that no earlier case
        // has produced.
        EXPECT_TRUE(runUntil([&] { return RQLogs::logs().find(expected) != std::string::npos; }));
    }
}

TEST_F(RQLogsTest, ResponseShowsTheError)
{
    RQLoggedRequest request = makeRequest(&kOperation, "https://x/");
    // The request has a URL but no response URL or status, so both show as "(null)": the request's
    // own URL is not used in their place.
    RQLogs::logResponse(request, nullptr, platform::urlError(platform::kURLErrorTimedOut));
    std::string error = "Error: Error Domain=NSURLErrorDomain Code=-1001 \""
        + platform::urlErrorDescription(platform::kURLErrorTimedOut) + "\"";
    EXPECT_NE(RQLogs::shortLogs().find("URL: (null), Status: (null), " + error), std::string::npos);
    EXPECT_NE(RQLogs::logs().find("   " + error + "\n"), std::string::npos);
}

// A cancellation knows only the operation's address, so both logs get the same line.
TEST_F(RQLogsTest, CancellationGoesToBothLogs)
{
    RQLogs::logRequestCancelled(&kOperation);
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(&kOperation));
    std::string expected = stamp() + "Request (" + address + ") cancelled\n";
    EXPECT_EQ(RQLogs::logs(), expected);
    EXPECT_EQ(RQLogs::shortLogs(), expected);
}

TEST_F(RQLogsTest, MemoryWarningEmptiesBothLogsAndSaysSo)
{
    RQLogs::logString("before");
    RQLogs::logRequest(pingRequest(&kOperation));
    // The checks follow directly, so the warning has to be handled before this call returns. The
    // logs are emptied first and the notice written afterwards, which makes it the only entry in
    // both. What the crash reporter received earlier is not taken back, so there the notice is
    // just the last line.
    platform::Application::shared().receiveMemoryWarning();
    std::string expected = stamp() + "Received memory warning: logs cleared\n";
    EXPECT_EQ(RQLogs::shortLogs(), expected);
    EXPECT_EQ(RQLogs::logs(), expected);
    EXPECT_EQ(m_sink->lines().back(), "Received memory warning: logs cleared");
}

// With nothing logged yet there is nothing to clear, and no notice is written either.
TEST_F(RQLogsTest, MemoryWarningBeforeAnyLogLeavesTheLogsEmpty)
{
    platform::Application::shared().receiveMemoryWarning();
    EXPECT_EQ(RQLogs::logs(), "");
    EXPECT_TRUE(m_sink->lines().empty());
}

TEST_F(RQLogsTest, SecretsNeverReachTheLogsOrTheCrashReporter)
{
    RQLoggedRequest request = pingRequest(&kOperation);
    request.url = "https://dispatch.example/?token=secret-token&lang=en";
    RQLogs::logRequest(request);
    request.responseURL = request.url;
    request.statusCode = 200;
    RQLogs::logResponse(request, std::make_shared<const std::string>(R"({"client":{"token":"secret-token"}})"),
        std::nullopt);
    // Waits for the request's body and for the response's, recognised by its "client" key. Without
    // this the search for the secret could succeed merely because the response's body had not been
    // logged yet.
    ASSERT_TRUE(runUntil([] {
        return RQLogs::logs().find("Body: {") != std::string::npos
            && RQLogs::logs().find("\"client\"") != std::string::npos;
    }));

    // Both logs and the crash reporter's lines are searched as one text, so a secret in any of
    // them fails the test.
    std::string everything = RQLogs::logs() + RQLogs::shortLogs();
    for (const auto& line : m_sink->lines())
        everything += line;
    EXPECT_EQ(everything.find("secret-token"), std::string::npos);
    // The checks from here on show that only the values are replaced: keys, neighbouring members
    // and other parameters stay readable.
    EXPECT_NE(RQLogs::logs().find("\"X-Tavo-Token\": \"<redacted>\""), std::string::npos);
    EXPECT_NE(RQLogs::logs().find("\"X-Tavo-Origin\": \"rider\""), std::string::npos);
    EXPECT_NE(
        RQLogs::logs().find("\"messageType\":\"PingClient\",\"token\":\"<redacted>\",\"latitude\":52.5"),
        std::string::npos);
    EXPECT_NE(RQLogs::shortLogs().find("?token=<redacted>&lang=en"), std::string::npos);
}

// Each pair is a text and what must come out of it. A hidden number or object is replaced by a
// quoted string, so complete JSON stays valid: `{"code":482913,"b":2}` becomes
// `{"code":"<redacted>","b":2}`. An object is skipped up to its matching brace, and a brace inside
// a string, as in `{"a":"}"}`, does not count as that match.
TEST_F(RQLogsTest, SecretValuesAreRedactedAndEverythingElseStays)
{
    // The depth of escaping decides where a value ends. "%3D" is "=" encoded once and "%253D" the
    // same encoded twice, since "%25" stands for "%". After `token%253D` the value therefore runs
    // to "%2526", the "&" of the same depth. After `token%3D` it passes over "%2526" and stops at
    // "%26". Quoted JSON follows the same idea: quotes added around a replaced number carry as
    // many backslashes as those of its key.
    const std::pair<std::string, std::string> cases[] = {
        // JSON members, compact and pretty, any case of the key.
        { R"({"token":"abc","a":1})", R"({"token":"<redacted>","a":1})" },
        { "{\n  \"X-Tavo-Token\": \"abc\",\n  \"X-Tavo-Origin\": \"rider\"\n}",
            "{\n  \"X-Tavo-Token\": \"<redacted>\",\n  \"X-Tavo-Origin\": \"rider\"\n}" },
        { R"({"x-tavo-token": "abc"})", R"({"x-tavo-token": "<redacted>"})" },
        { R"({"Authorization": "Bearer abc", "Cookie": "s=1"})",
            R"({"Authorization": "<redacted>", "Cookie": "<redacted>"})" },
        { R"({"email":"a@b.c","password":"5F4DCC3B"})", R"({"email":"a@b.c","password":"<redacted>"})" },
        { R"({"card_number":"4111111111111111","card_code":"123"})",
            R"({"card_number":"<redacted>","card_code":"<redacted>"})" },
        { R"({"cardNumber":"4111","cardCode":"123","cvv":"999"})",
            R"({"cardNumber":"<redacted>","cardCode":"<redacted>","cvv":"<redacted>"})" },
        { R"({"code": "482913"})", R"({"code": "<redacted>"})" },
        { R"({"access_token":"t1","access_token_expiry":5})",
            R"({"access_token":"<redacted>","access_token_expiry":5})" },
        // Numbers and nested objects are hidden whole; null stays.
        { R"({"code":482913,"b":2})", R"({"code":"<redacted>","b":2})" },
        { R"({"paymentBundle":{"token":{"data":"x"},"client":{"firstName":"A"}},"b":[1]})",
            R"({"paymentBundle":"<redacted>","b":[1]})" },
        { R"({"extraPaymentData.paymentBundle":{"a":"}"}})",
            R"({"extraPaymentData.paymentBundle":"<redacted>"})" },
        { R"({"token":null})", R"({"token":null})" },
        // Escaped quotes inside a secret value.
        { R"({"password":"a\"b","c":1})", R"({"password":"<redacted>","c":1})" },
        // However a key is written, and the names of digests and security codes.
        { R"({"Card-Number":"4111","security_code":"123","passwordDigest":"5F4D","OTP":"1234"})",
            R"({"Card-Number":"<redacted>","security_code":"<redacted>",)"
            R"("passwordDigest":"<redacted>","OTP":"<redacted>"})" },
        // Keys are matched whole.
        { R"({"tokenType":"bearer","errorCode":5,"promotionCode":"FREE"})",
            R"({"tokenType":"bearer","errorCode":5,"promotionCode":"FREE"})" },
        // A secret key's name as a value is no key.
        { R"({"field":"token","next":"v"})", R"({"field":"token","next":"v"})" },
        // JSON quoted inside a JSON text.
        { R"({"payload":"{\"token\":\"abc\",\"a\":1}"})",
            R"({"payload":"{\"token\":\"<redacted>\",\"a\":1}"})" },
        { R"("{\n  \"token\" : \"abc\"\n}")", R"("{\n  \"token\" : \"<redacted>\"\n}")" },
        // JSON quoted in quoted JSON: each depth escapes the one inside it once more.
        { R"({"m":"{\"body\":\"{\\\"cvc\\\":\\\"7\\\\\\\"3\\\",\\\"a\\\":1}\"}"})",
            R"({"m":"{\"body\":\"{\\\"cvc\\\":\\\"<redacted>\\\",\\\"a\\\":1}\"}"})" },
        { "{\"m\":\"{\\\"body\\\":\\\"{\\\\\\\"code\\\\\\\":\\\\n 5}\\\"}\"}",
            "{\"m\":\"{\\\"body\\\":\\\"{\\\\\\\"code\\\\\\\":\\\\n \\\\\\\"<redacted>\\\\\\\"}\\\"}\"}" },
        // URL query parameters.
        { "GET https://x/y?token=abc&lang=en", "GET https://x/y?token=<redacted>&lang=en" },
        { "https://x/y?lang=en&Password=p#top", "https://x/y?lang=en&Password=<redacted>#top" },
        { "https://x/y?tokens=abc&code=", "https://x/y?tokens=abc&code=" },
        // Nested, bracketed and percent-encoded parameter names, in queries and form bodies.
        { "https://x/pay?cvc%5B%5D=737&a=1", "https://x/pay?cvc%5B%5D=<redacted>&a=1" },
        { "https://x/pay?card[cvc]=737&card[number]=4111&card[name]=A",
            "https://x/pay?card[cvc]=<redacted>&card[number]=<redacted>&card[name]=A" },
        { "https://x/pay?payment%5Bcard%5D%5Bcvc%5D=737", "https://x/pay?payment%5Bcard%5D%5Bcvc%5D=<redacted>" },
        { "https://x/pay?card%255Bcvc%255D=737", "https://x/pay?card%255Bcvc%255D=<redacted>" },
        { "https://x/pay?Token%5B0%5D=abc;lang=en", "https://x/pay?Token%5B0%5D=<redacted>;lang=en" },
        { "password=p4ss&email=a%40b.c", "password=<redacted>&email=a%40b.c" },
        // A comma belongs to a value; only one before a space ends it, where a line goes on.
        { "https://x/y?refresh_token=ab3,cd4&lang=en", "https://x/y?refresh_token=<redacted>&lang=en" },
        { "URL: https://x/y?token=ab3,cd4, MessageType: Ping", "URL: https://x/y?token=<redacted>, MessageType: Ping" },
        { "email=a%40b.c&card_number=4111+1111", "email=a%40b.c&card_number=<redacted>" },
        // A query inside another parameter's value.
        { "https://x/?next=%2Fpay%3Fcvc%3D737%26a%3D1", "https://x/?next=%2Fpay%3Fcvc%3D<redacted>%26a%3D1" },
        { "https://x/?next=%252Fpay%253Ftoken%253Dabc%2526a%253D1",
            "https://x/?next=%252Fpay%253Ftoken%253D<redacted>%2526a%253D1" },
        { "https://x/?a=%25253Ftoken%25253Dabc%252526b", "https://x/?a=%25253Ftoken%25253D<redacted>%252526b" },
        // An "&" escaped once more than the query it is in belongs to the value.
        { "https://x/?next=%2Fpay%3Ftoken%3Dab%2526cd%26a%3D1", "https://x/?next=%2Fpay%3Ftoken%3D<redacted>%26a%3D1" },
        // The social network's token the sign-up carries, and a partner's authorization code.
        { R"({"thirdPartyAccessToken":"EAAS-3Q==","thirdPartyIdentityType":"facebook"})",
            R"({"thirdPartyAccessToken":"<redacted>","thirdPartyIdentityType":"facebook"})" },
        { "identity_type=spovan&access_token_code=c0de", "identity_type=spovan&access_token_code=<redacted>" },
        // Nested names as JSON keys too.
        { R"({"card[cvc]":"737","card[exp]":"12/30"})", R"({"card[cvc]":"<redacted>","card[exp]":"12/30"})" },
        // An unmatched quote, or a quoted text that is no key, leaves the parameters after it found.
        { R"(say "hi ?token=abc)", R"(say "hi ?token=<redacted>)" },
        { R"("x?card[cvc]=737&":1)", R"("x?card[cvc]=<redacted>&":1)" },
        { "Headers: {\"k\":\"\\\"\"}\n   Body: a=1&token=abc", "Headers: {\"k\":\"\\\"\"}\n   Body: a=1&token=<redacted>" },
        // Words with "=" in a line of text are no parameters.
        { "Error Domain=NSURLErrorDomain Code=-1001", "Error Domain=NSURLErrorDomain Code=-1001" },
        { "discount%3D10 and 100%", "discount%3D10 and 100%" },
        // Lines without secrets are unchanged.
        { "state change from 1 to 2", "state change from 1 to 2" },
        { "", "" },
        // A secret value cut off before its end is hidden to the end of the text.
        { R"(unbalanced "token": "abc)", R"(unbalanced "token": "<redacted>")" },
        { R"({"a":1,"paymentBundle":{"card":{"cvc":"7)", R"({"a":1,"paymentBundle":"<redacted>")" },
        { R"({"body":"{"code":"12)", R"({"body":"{"code":"<redacted>")" },
    };
    for (const auto& [line, expected] : cases) {
        SCOPED_TRACE(line);
        // Calls the function on the bare text, so a failure here points at the hiding itself and
        // not at stamps, layout or the worker.
        EXPECT_EQ(RQRedactSecrets(line), expected);
    }
}

TEST_F(RQLogsTest, PaymentRequestsAndAnswersShowNoCardDataNorPaymentTokens)
{
    // Each body carries one secret value, "S3CRET", under the key the payment requests use;
    // "keep" values stay.
    const std::string bodies[] = {
        R"({"messageType":"ApiCommand","apiMethod":"POST","apiUrl":"/payment_profiles","apiParameters":)"
        R"({"card_number":"S3CRET","billing_zip":"keep"}})",
        R"({"apiParameters":{"card_code":"S3CRET","use_case":"keep"}})",
        R"({"apiParameters":{"card_expiration_month":"S3CRET","billing_country_iso2":"keep"}})",
        R"({"apiParameters":{"card_expiration_year":"S3CRET"}})",
        R"({"cardNumber":"S3CRET","billingZip":"keep"})",
        R"({"cardCode":"S3CRET"})",
        R"({"cardExpirationMonth":"S3CRET"})",
        R"({"cardExpirationYear":"S3CRET"})",
        R"({"apiParameters":{"token_type":"paypal","token_data":"S3CRET"}})",
        R"({"tokenType":"alipay","tokenData":"S3CRET"})",
        R"({"apiParameters":{"paypal_correlation_id":"S3CRET"}})",
        R"({"paypalApplicationCorrelationId":"S3CRET"})",
        R"({"extraPaymentData":{"payPalCorrelationId":"S3CRET","paymentProfileId":"keep"}})",
        R"({"extraPaymentData":{"paymentBundle":{"token":{"data":"S3CRET"}}}})",
        R"({"apiParameters":{"code":"S3CRET"}})",
        R"({"apiParameters":{"mobile_token":"S3CRET"}})",
        R"({"apiParameters":{"password":"S3CRET","email":"keep"}})",
    };
    for (const auto& body : bodies) {
        SCOPED_TRACE(body);
        RQLoggedRequest request = makeRequest(&kOperation, "https://dispatch.example/", "POST");
        // Puts the secret into a header too, which both the request and the response entry print.
        request.headers = std::vector<std::pair<std::string, std::string>> { { "X-Tavo-Token", "S3CRET" } };
        request.body = body;
        RQLogs::logRequest(request);
        RQLogs::logResponse(request, std::make_shared<const std::string>(body), std::nullopt);
        // The answer's text reaches the full log from a worker: wait until it is there too.
        const std::string shown = "   Body: " + RQRedactSecrets(body) + "\n";
        // The same body is logged once for the request and once for the answer, so it has to be
        // found twice. The second search starts one character after the first match, as it would
        // otherwise find the same place again.
        EXPECT_TRUE(runUntil([&] {
            auto logs = RQLogs::logs();
            auto first = logs.find(shown);
            return first != std::string::npos && logs.find(shown, first + 1) != std::string::npos;
        }));
        EXPECT_EQ(RQRedactSecrets(body).find("S3CRET"), std::string::npos);
        // Comes after the wait, so the answer's body is covered. Each pass adds three entries to
        // the full log, and 17 bodies make 51, well below the 128 kept, so every pass also
        // searches the entries of those before it.
        EXPECT_EQ(RQLogs::logs().find("S3CRET"), std::string::npos);
        EXPECT_EQ(RQLogs::shortLogs().find("S3CRET"), std::string::npos);
        // Not every body has a harmless value. Where there is one, it must survive, so hiding the
        // whole body would not pass.
        if (body.find("keep") != std::string::npos) {
            EXPECT_NE(RQRedactSecrets(body).find("\"keep\""), std::string::npos);
        }
    }
}

TEST_F(RQLogsTest, LinesFromSeveralThreadsAreAllKept)
{
    constexpr int kThreads = 4;
    constexpr int kLinesEach = 100;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // `t` is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([t] {
            for (int i = 0; i < kLinesEach; ++i)
                RQLogs::logString("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    }
    // Reads the log while the writers are busy, so that reading and writing overlap. The result is
    // of no interest.
    for (int i = 0; i < kLinesEach; ++i)
        (void)RQLogs::logs();
    // All writers must be done before counting, or the totals would depend on timing.
    for (auto& thread : threads)
        thread.join();
    // The threads write 4 x 100 = 400 lines, more than the logs hold, so both end exactly full.
    // Splitting them into that number of entries also shows that no line was torn by another.
    EXPECT_EQ(entries(RQLogs::logs()).size(), RQLogs::kCapacity);
    EXPECT_EQ(entries(RQLogs::shortLogs()).size(), RQLogs::kCapacity);
    // The crash reporter's record has no limit, so this is where a lost line would show: all 400
    // must be there.
    EXPECT_EQ(m_sink->lines().size(), static_cast<std::size_t>(kThreads * kLinesEach));
}

} // namespace
