#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Url.h"
#include "rider/Networking/RQLogs.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace tavo::fuzz {

namespace {

// The keys whose values the logs must never show: the rider's token (also as request headers),
// third-party tokens, the sign-in password digest, card numbers, security codes, one-time codes
// and payment bundles.
constexpr std::array kSensitiveKeys {
    "token", "X-Tavo-Token", "X-Auth-Params-Token", "access_token", "accessToken", "refresh_token",
    "password", "card_number", "cardNumber", "card_code", "cardCode", "cvv", "cvc", "code",
    "paymentBundle", "extraPaymentData.paymentBundle", "applePayPaymentData",
};

// Keys of ordinary answers and requests, none of them secret.
constexpr std::array kPlainKeys {
    "messageType", "city", "client", "trip", "uuid", "id", "url", "name", "description",
    "firstName", "status", "vehicleViews", "location", "latitude", "body", "meta", "codes",
    "tokenType", "cardType", "lastFour",
};

// Every character a secret's parts are made of. A secret part always starts with '~', which
// nothing else that the logs write holds: any '~' in a redacted log is a leak.
constexpr char kSecretMark = '~';
constexpr std::string_view kSecretCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// What may stand between a secret's parts: characters that quoting, escaping and query syntax
// treat specially.
constexpr std::array kSeparators {
    "\"", "\\", " ", "&", "=", "%", "/", "?", "#", ",", "}", "]", ":", "\n", "\t", "+", "'", "\xc3\xa9", "\\\"", "[",
};
// Characters of ordinary text, and of names: never the secret mark.
constexpr std::string_view kPlainCharacters = "abcdefghijklmnopqrstuvwxyz0123456789 -_.:/\"\\{}[],?&=%#";
constexpr std::string_view kNameCharacters = "abcdefghijklmnopqrstuvwxyz0123456789_";

// Each read of the input is a statement of its own: the order in which a compiler evaluates the
// operands of one expression is not fixed, and both builds must make the same text of one input.
struct Generator {
    ByteReader& in;
    // Whether secrets go under nested names ("cvc[]", "card[cvc]", a URL in a parameter) and
    // first in form bodies.
    bool nestedNames { true };
    // How the last query held its secret, for the failure message.
    std::string queryShape;

    std::string plainText(std::size_t maxLength, std::string_view characters = kPlainCharacters)
    {
        std::string text;
        for (std::size_t n = in.below(maxLength + 1); n > 0; --n)
            text += characters[in.below(characters.size())];
        return text;
    }

    std::string plainKey()
    {
        if (in.flag())
            return kPlainKeys[in.below(kPlainKeys.size())];
        return "k" + plainText(8, kNameCharacters);
    }

    // A sensitive key, its letters in any case.
    std::string sensitiveKey()
    {
        std::string key = kSensitiveKeys[in.below(kSensitiveKeys.size())];
        for (auto& c : key) {
            if (in.flag())
                c = static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c));
        }
        return key;
    }

    std::string secretText()
    {
        std::string secret;
        for (std::size_t parts = 1 + in.below(4); parts > 0; --parts) {
            secret += kSecretMark;
            for (std::size_t n = 1 + in.below(8); n > 0; --n)
                secret += kSecretCharacters[in.below(kSecretCharacters.size())];
            if (in.flag())
                secret += kSeparators[in.below(kSeparators.size())];
        }
        return secret;
    }

    // A card number sent as a JSON number: long enough that nothing else in a log has its digits.
    std::uint64_t secretNumber()
    {
        std::uint64_t number = 1 + in.below(9);
        for (std::size_t n = 12 + in.below(7); n > 0; --n)
            number = number * 10 + in.below(10);
        return number;
    }

    platform::Json plainValue(int depth)
    {
        switch (in.below(depth > 0 ? 7 : 4)) {
        case 0:
            return static_cast<int>(in.below(1000));
        case 1:
            return in.flag();
        case 2:
            return nullptr;
        case 3:
            return plainText(12);
        case 4:
        case 5: {
            platform::Json object = platform::Json::object();
            for (std::size_t n = in.below(4); n > 0; --n) {
                std::string key = plainKey();
                object[key] = plainValue(depth - 1);
            }
            return object;
        }
        default: {
            platform::Json array = platform::Json::array();
            for (std::size_t n = in.below(4); n > 0; --n)
                array.push_back(plainValue(depth - 1));
            return array;
        }
        }
    }

    // The value of a sensitive key: a text, a card number, or a whole bundle of secrets.
    platform::Json secretValue(std::vector<std::string>& numbers)
    {
        switch (in.below(4)) {
        case 0: {
            std::uint64_t number = secretNumber();
            numbers.push_back(std::to_string(number));
            return number;
        }
        case 1: {
            platform::Json bundle = platform::Json::object();
            std::string key = plainKey();
            bundle[key] = secretText();
            key = plainKey();
            bundle[key] = platform::Json::array({ secretText(), plainValue(1) });
            return bundle;
        }
        default:
            return secretText();
        }
    }

    // Plain JSON with a sensitive key somewhere inside, at any depth.
    platform::Json bodyWithSecret(std::vector<std::string>& numbers)
    {
        platform::Json body = plainValue(2);
        if (!body.is_object())
            body = platform::Json { { plainKey(), std::move(body) } };
        platform::Json* holder = &body;
        for (std::size_t depth = in.below(4); depth > 0; --depth) {
            std::string key = plainKey();
            platform::Json& child = (*holder)[key];
            if (in.flag()) {
                child = platform::Json::array({ plainValue(1), platform::Json::object() });
                holder = &child[1];
            } else {
                child = platform::Json::object();
                holder = &child;
            }
        }
        std::string key = sensitiveKey();
        (*holder)[key] = secretValue(numbers);
        if (in.flag()) {
            key = plainKey();
            (*holder)[key] = plainValue(1);
        }
        return body;
    }

    std::string written(const platform::Json& json)
    {
        constexpr int kIndents[] = { -1, 0, 2, 4 };
        int indent = kIndents[in.below(4)];
        bool asciiOnly = in.flag();
        return json.dump(indent, ' ', asciiOnly);
    }

    // A plain JSON object, written out, with the text `field` makes under one of its keys.
    template <class Field> std::string jsonHolding(Field&& field)
    {
        platform::Json outer = plainValue(1);
        if (!outer.is_object())
            outer = platform::Json::object();
        std::string key = plainKey();
        outer[key] = field();
        return written(outer);
    }

    // A parameter of a query or form body, name and value percent-encoded as a client writes them.
    std::string parameter(std::string_view name, std::string_view value)
    {
        static const auto kAllowed = platform::UrlCharacterSet::queryAllowed().removing("&=+#");
        return platform::percentEncode(name, kAllowed) + "=" + platform::percentEncode(value, kAllowed);
    }

    std::string plainParameters()
    {
        std::string text;
        for (std::size_t n = in.below(3); n > 0; --n) {
            std::string name = plainKey();
            std::string value = plainText(10);
            text += parameter(name, value) + "&";
        }
        return text;
    }

    // A query string or form body carrying the secret under a sensitive name, nested or not:
    // "cvc=...", "cvc[]=...", "card[cvc]=...", brackets percent-encoded, or a whole URL with
    // such a query as the value of another parameter.
    std::string queryWithSecret()
    {
        std::string key = sensitiveKey();
        std::string secret = secretText();
        std::string query = plainParameters();
        // Only a form body has nothing before its first parameter.
        queryShape = query.empty() ? "first " : "";
        // Nested names are rarer than plain ones, as in real traffic.
        std::size_t shape = in.below(16);
        if (!nestedNames)
            shape = 0;
        switch (shape) {
        case 12:
            query += key + "[]=" + parameter("", secret).substr(1);
            queryShape += "name[]";
            break;
        case 13: {
            std::string outer = plainKey();
            query += outer + "[" + key + "]=" + parameter("", secret).substr(1);
            queryShape += "outer[name]";
            break;
        }
        case 14: {
            std::string outer = plainKey();
            query += outer + "%5B" + key + "%5D=" + parameter("", secret).substr(1);
            queryShape += "outer%5Bname%5D";
            break;
        }
        case 15: {
            std::string outer = plainKey();
            query += parameter(outer, "https://127.0.0.1/next?" + parameter(key, secret));
            queryShape += "URL in a value";
            break;
        }
        default:
            query += parameter(key, secret);
            queryShape += "name";
            break;
        }
        if (in.flag()) {
            std::string more = plainParameters();
            query += "&" + more;
        }
        return query;
    }
};

// A query's shape where a "?" comes before its first parameter.
std::string withoutFirst(std::string_view shape)
{
    return std::string(shape.starts_with("first ") ? shape.substr(6) : shape);
}

// `where` says which text leaked and how it held the secret; it is the failure's first line, so
// that repeats of one leak are told apart from other leaks.
void checkHidden(std::string_view logged, const std::vector<std::string>& numbers, const std::string& where,
    std::string_view input)
{
    auto mark = logged.find(kSecretMark);
    FUZZ_CHECK(mark == std::string_view::npos,
        "a secret shows " + where + "\n  ..." + std::string(logged.substr(mark > 300 ? mark - 300 : 0, 400))
            + "...\n  input: " + std::string(input.substr(0, 2000)));
    for (const auto& number : numbers)
        FUZZ_CHECK(logged.find(number) == std::string_view::npos,
            "a card number shows " + where + "\n  " + number + "\n  input: " + std::string(input.substr(0, 2000)));
}

} // namespace

int fuzzLogRedaction(const std::uint8_t* data, std::size_t size)
{
    startInput();
    ByteReader in(data, size);
    // A fuzzing session may set nested names aside while their known leak is being mended, so
    // that it looks for other leaks; the test run always replays every shape.
    static const bool s_nestedNames = !std::getenv("TAVO_FUZZ_REDACTION_FLAT");
    Generator make { in, s_nestedNames, {} };
    std::vector<std::string> numbers;

    rider::RQLoggedRequest request;
    request.method = in.flag() ? "POST" : "GET";
    std::string url = "https://127.0.0.1:8443/" + make.plainText(6, kNameCharacters);
    std::string urlShape = "no query";
    if (in.flag()) {
        std::string query = make.queryWithSecret();
        url += "?" + query;
        urlShape = withoutFirst(make.queryShape);
    }
    request.url = url;

    std::vector<std::pair<std::string, std::string>> headers;
    for (std::size_t n = in.below(3); n > 0; --n) {
        std::string name = make.plainKey();
        std::string value = make.plainText(10);
        headers.emplace_back(std::move(name), std::move(value));
    }
    if (in.flag()) {
        std::string name = make.sensitiveKey();
        std::string value = make.secretText();
        headers.emplace_back(std::move(name), std::move(value));
    }
    request.headers = std::move(headers);

    std::string body;
    std::string bodyShape;
    // An input of zeros (libFuzzer's first) makes the most ordinary request: a JSON body.
    switch (in.below(5)) {
    case 4:
        body = make.queryWithSecret(); // A form body.
        if (!make.nestedNames)
            body = "k=v&" + body;
        bodyShape = "form body, " + make.queryShape;
        break;
    case 1:
        // A JSON text quoted inside a JSON text: a field holding the body of another message.
        body = make.jsonHolding([&] {
            platform::Json inner = make.bodyWithSecret(numbers);
            return make.written(inner);
        });
        bodyShape = "JSON quoted in JSON";
        break;
    case 2:
        // A URL with a secret query in a JSON text.
        body = make.jsonHolding([&] {
            std::string path = make.plainText(4, kNameCharacters);
            std::string query = make.queryWithSecret();
            return "https://127.0.0.1/" + path + "?" + query;
        });
        bodyShape = "JSON with a URL, " + withoutFirst(make.queryShape);
        break;
    default: {
        platform::Json json = make.bodyWithSecret(numbers);
        body = make.written(json);
        bodyShape = "JSON";
        break;
    }
    }
    request.body = body;

    std::string input = "URL: " + url + "\nBody: " + body + "\nHeaders:";
    for (const auto& [name, value] : *request.headers)
        input += " " + name + ": " + value + ";";
    // Each text alone first, so that a failure says which one leaked; answers are redacted as
    // text, the way the response log hides them.
    checkHidden(rider::RQRedactSecrets(url), numbers, "in a URL (" + urlShape + ")", input);
    checkHidden(rider::RQRedactSecrets(body), numbers, "in a body (" + bodyShape + ")", input);
    rider::RQLogs::logRequest(request);
    checkHidden(rider::RQLogs::logs(), numbers, "in the request log (headers)", input);
    checkHidden(rider::RQLogs::shortLogs(), numbers, "in the short request log", input);
    return 0;
}

} // namespace tavo::fuzz
