/*
 * Gets an access token from an account store, an application switch or a web dialog, each behind a
 * hook, and turns the link that comes back into one outcome. openSession picks the road; authorize
 * opens a URL made from dialogParameters and, once something has opened, parks the caller's blocks
 * in m_pendingSuccess and m_pendingFailure. They wait there until handleOpenURL or
 * cancelPendingSession removes them through takePendingCallbacks, so a second link finds none. An
 * account store answer skips the parking and reaches the caller directly. The free functions read
 * and write the query text both directions need, and shareDeeplinkWithURL leaves the session
 * alone.
 */
#include "rider/Account/RQFacebookZero.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/Url.h"

namespace rider {

namespace {

// The network's own application takes the switch under this scheme, and under the second when a
// scheme suffix is set.
constexpr const char* kAppSwitchScheme = "fbauth";
constexpr const char* kAppSwitchSchemeWithSuffix = "fbauth2";
constexpr const char* kAppSwitchRedirectURI = "fbconnect://success";
constexpr const char* kShareDialogBase = "fbapi20130410://dialog/share";
constexpr const char* kShareSDKVersion = "3.17";
// The picture the share dialog shows for the application: a small JPEG.
constexpr const char* kShareAppIconBase64
    = "/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAP//////////////////////////////////////////////////////////////////////////"
      "////////////wgALCAABAAEBAREA/8QAFBABAAAAAAAAAAAAAAAAAAAAAP/aAAgBAQABPxA=";

// Built once, on first use. Commas, colons, slashes and dots are not in the set, so
// "public_profile,email" goes out as "public_profile%2Cemail" and a redirect's "://" as
// "%3A%2F%2F".
const platform::UrlCharacterSet& valueCharacters()
{
    static const platform::UrlCharacterSet set(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_~");
    return set;
}

const platform::UrlCharacterSet& keyCharacters()
{
    static const platform::UrlCharacterSet set(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_~[].");
    return set;
}

// "+" is a space in a form-encoded text; the escapes are decoded after it.
std::optional<std::string> decodeComponent(std::string_view text)
{
    // The order matters: "a+b%2Bc" becomes "a b%2Bc" here and "a b+c" after decoding. Decoding
    // first would turn the escaped plus into a space as well, which would spoil a Base64 value.
    std::string spaced(text);
    for (char& c : spaced) {
        if (c == '+')
            c = ' ';
    }
    return platform::percentDecode(spaced);
}

std::string joined(const std::vector<std::string>& texts, std::string_view separator)
{
    std::string out;
    for (const auto& text : texts) {
        if (!out.empty())
            out += separator;
        out += text;
    }
    return out;
}

// "127.a.b.c" with numbers of at most three digits.
bool isLoopbackIPv4(const std::string& host)
{
    if (!host.starts_with("127."))
        return false;
    int parts = 2; // "127" and the one being read
    int digits = 0;
    for (char c : host.substr(4)) {
        if (c == '.') {
            if (digits == 0)
                return false;
            ++parts;
            digits = 0;
        } else if (c >= '0' && c <= '9' && digits < 3) {
            ++digits;
        } else {
            return false;
        }
    }
    // The digits test refuses a trailing dot, as in "127.0.0.", where parts is already 4 but the
    // last number is empty.
    return parts == 4 && digits > 0;
}

platform::Error facebookError(long code, std::string description = {})
{
    return platform::Error { kRQFacebookZeroErrorDomain, code, std::move(description), {} };
}

} // namespace

std::map<std::string, std::string> RQFacebookZeroParseParameters(std::string_view text)
{
    std::map<std::string, std::string> parameters;
    // Each turn cuts one piece off the front. "a=1&&b=x==&c" gives a = "1", skips the empty piece,
    // then b = "x==" and c = "". The last piece finds no "&", so text becomes empty and the loop
    // ends.
    while (!text.empty()) {
        const auto end = text.find('&');
        const std::string_view piece = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (piece.empty())
            continue;
        const auto equals = piece.find('=');
        const std::string_view rawKey = piece.substr(0, equals);
        const std::string_view rawValue = equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
        auto key = decodeComponent(rawKey);
        auto value = decodeComponent(rawValue);
        // A pair that cannot be read is not guessed at: a token cut or garbled here would only
        // fail later, at the service, with less to say why.
        if (!key || !value)
            continue;
        parameters[std::move(*key)] = std::move(*value);
    }
    return parameters;
}

std::string RQFacebookZeroEscapeKey(std::string_view key)
{
    return platform::percentEncode(key, keyCharacters());
}

std::string RQFacebookZeroEscapeValue(std::string_view value)
{
    return platform::percentEncode(value, valueCharacters());
}

std::string RQFacebookZeroQueryText(const std::vector<std::pair<std::string, std::string>>& parameters)
{
    std::string query;
    for (const auto& [key, value] : parameters) {
        if (!query.empty())
            query += '&';
        query += RQFacebookZeroEscapeKey(key) + "=" + RQFacebookZeroEscapeValue(value);
    }
    return query;
}

std::optional<std::string> RQFacebookZeroLoopbackDialogURL(std::string_view dispatchBaseURL)
{
    auto url = platform::Url::parse(dispatchBaseURL);
    if (!url || (url->scheme() != "http" && url->scheme() != "https"))
        return std::nullopt;
    const std::string host = url->host();
    const bool loopback = host == "localhost" || host == "[::1]" || isLoopbackIPv4(host);
    if (!loopback)
        return std::nullopt;
    std::string base = url->scheme() + "://" + host;
    if (auto port = url->port())
        base += ":" + std::to_string(*port);
    return base + "/dialog/oauth";
}

std::shared_ptr<RQFacebookZero> RQFacebookZero::sharedInstance()
{
    platform::assertMainThread();
    return platform::SharedInstances::get<RQFacebookZero>();
}

void RQFacebookZero::destroySharedInstance()
{
    platform::assertMainThread();
    platform::SharedInstances::destroy<RQFacebookZero>();
}

RQFacebookZero::RQFacebookZero() = default;
RQFacebookZero::~RQFacebookZero() = default;

std::string RQFacebookZero::expectedURLScheme() const
{
    // With the id "1234" and the suffix "pro" this is "fb1234pro". handleOpenURL compares against
    // the values held at that moment, so changing either one while a session waits makes its
    // callback go unrecognised.
    return "fb" + m_appID.value_or("") + m_urlSchemeSuffix.value_or("");
}

std::string RQFacebookZero::ownBaseURLString() const
{
    return expectedURLScheme() + "://authorize";
}

std::vector<std::string> RQFacebookZero::allPermissions() const
{
    // A plain concatenation: a permission named in both lists appears twice.
    std::vector<std::string> all = m_readPermissions.value_or(std::vector<std::string> {});
    if (m_publishPermissions)
        all.insert(all.end(), m_publishPermissions->begin(), m_publishPermissions->end());
    return all;
}

std::vector<std::pair<std::string, std::string>> RQFacebookZero::dialogParameters() const
{
    // These are the values for the application switch; authorize puts another "redirect_uri" in
    // place for the dialog. Unset settings go out as empty values, except the suffix, which adds
    // its parameter only when it is set.
    std::vector<std::pair<std::string, std::string>> parameters {
        { "client_id", m_appID.value_or("") },
        { "response_type", "token,signed_request" },
        { "redirect_uri", kAppSwitchRedirectURI },
        { "display", "touch" },
        { "sdk", "ios" },
        { "return_scopes", "true" },
        { "sdk_version", "3" },
        { "scope", joined(allPermissions(), ",") },
    };
    if (m_urlSchemeSuffix)
        parameters.emplace_back("local_client_id", *m_urlSchemeSuffix);
    return parameters;
}

void RQFacebookZero::openSession(SuccessBlock success, FailureBlock failure)
{
    platform::assertMainThread();
    // Dropped before any road is tried, so that a late link for the earlier session cannot reach a
    // caller while this one is still being set up.
    m_pendingSuccess = nullptr;
    m_pendingFailure = nullptr;
    // Strategy 1 passes true for the application switch; 2 and above pass false and go straight to
    // the dialog.
    if (m_preferredAuthStrategy != 0) {
        authorize(m_preferredAuthStrategy == 1, true, std::move(success), std::move(failure));
        return;
    }
    if (!m_accountStore) {
        // No account store on this platform: as the store says when it holds no account.
        AccountStoreAnswer none;
        // This code is one of those accountStoreAnswered answers by trying the application and
        // then the dialog, so an unset store costs the caller nothing but that step.
        none.error = platform::Error { kRQAccountStoreErrorDomain, kRQAccountStoreErrorAccountNotFound, {}, {} };
        accountStoreAnswered(std::move(none), std::move(success), std::move(failure));
        return;
    }
    // Weak, because the store may hold the answer block longer than this object lives. If the
    // object is gone when the answer comes, neither block runs.
    auto weak = weakAs<RQFacebookZero>();
    m_accountStore(m_appID.value_or(""), m_readPermissions.value_or(std::vector<std::string> {}),
        [weak, success = std::move(success), failure = std::move(failure)](AccountStoreAnswer answer) mutable {
            // The store answers on a thread of its own.
            platform::dispatchAsyncMain([weak, answer = std::move(answer), success = std::move(success),
                                            failure = std::move(failure)]() mutable {
                if (auto self = weak.lock())
                    self->accountStoreAnswered(std::move(answer), std::move(success), std::move(failure));
            });
        });
}

void RQFacebookZero::accountStoreAnswered(AccountStoreAnswer answer, SuccessBlock success, FailureBlock failure)
{
    if (answer.error) {
        const long code = answer.error->code;
        // The domain is checked along with the code, since the codes are small numbers that
        // another domain may use for something else. An error outside this list goes to the caller
        // without a dialog.
        const bool tryDialog = answer.error->domain == kRQAccountStoreErrorDomain
            && (code == kRQAccountStoreErrorAccountNotFound || code == kRQAccountStoreErrorPermissionDenied
                || code == kRQAccountStoreErrorClientPermissionDenied || code == kRQAccountStoreErrorCredentialNotFound);
        if (tryDialog)
            authorize(true, true, std::move(success), std::move(failure));
        else if (failure)
            failure(*answer.error);
        return;
    }
    // An answer without an error is still no use when access was refused or the renewal did not
    // succeed: granted with renewResult 1 goes on to the application and the dialog.
    if (!answer.granted || answer.renewResult != 0) {
        authorize(true, true, std::move(success), std::move(failure));
        return;
    }
    if (success)
        success(answer.oauthToken);
}

void RQFacebookZero::authorize(bool appAuth, bool safariAuth, SuccessBlock success, FailureBlock failure)
{
    auto parameters = dialogParameters();
    bool opened = false;
    if (appAuth) {
        const char* scheme = m_urlSchemeSuffix ? kAppSwitchSchemeWithSuffix : kAppSwitchScheme;
        const std::string url = std::string(scheme) + "://authorize?" + RQFacebookZeroQueryText(parameters);
        // An opener that is not set counts as one that did not open, so control falls through to
        // the dialog.
        opened = m_applicationOpener && m_applicationOpener(url);
    }
    if (safariAuth && !opened) {
        // The dialog must come back through a link handleOpenURL recognises, so the redirect
        // becomes ownBaseURLString(). It is replaced in place, which keeps the order of the
        // parameters.
        for (auto& [key, value] : parameters) {
            if (key == "redirect_uri")
                value = ownBaseURLString();
        }
        const std::string url = m_dialogURL + "?" + RQFacebookZeroQueryText(parameters);
        opened = m_dialogOpener && m_dialogOpener(url);
    }
    if (!opened) {
        if (failure)
            failure(facebookError(kRQFacebookZeroErrorNoStrategy, "No authentication strategies were able to be attempted."));
        return;
    }
    // Stored only after something has opened, so a failed attempt leaves no session waiting and
    // hasPendingCallbacks() stays false.
    m_pendingSuccess = std::move(success);
    m_pendingFailure = std::move(failure);
}

std::pair<RQFacebookZero::SuccessBlock, RQFacebookZero::FailureBlock> RQFacebookZero::takePendingCallbacks()
{
    std::pair<SuccessBlock, FailureBlock> taken { std::move(m_pendingSuccess), std::move(m_pendingFailure) };
    // A moved-from std::function may still hold something, so both fields are cleared explicitly;
    // hasPendingCallbacks() and the one-outcome rule depend on it.
    m_pendingSuccess = nullptr;
    m_pendingFailure = nullptr;
    return taken;
}

bool RQFacebookZero::handleOpenURL(const std::string& url, const std::optional<std::string>&)
{
    platform::assertMainThread();
    if (!url.starts_with(ownBaseURLString()))
        return false;
    const std::string_view rest = std::string_view(url).substr(ownBaseURLString().size());
    // Only the callback itself: "fb1234://authorizeXYZ" is some other link of the scheme.
    if (!rest.empty() && rest.front() != '?' && rest.front() != '#' && rest.front() != '/')
        return false;

    // The fragment is split off first, so a "?" inside it is not taken for the start of a query.
    // Both parts are read, and on the same key the fragment wins: "?state=a#state=b" gives state =
    // "b".
    const auto hash = rest.find('#');
    const std::string_view beforeFragment = rest.substr(0, hash);
    const auto question = beforeFragment.find('?');
    std::map<std::string, std::string> parameters;
    if (question != std::string_view::npos)
        parameters = RQFacebookZeroParseParameters(beforeFragment.substr(question + 1));
    if (hash != std::string_view::npos) {
        for (auto& [key, value] : RQFacebookZeroParseParameters(rest.substr(hash + 1)))
            parameters[key] = std::move(value);
    }

    if (auto token = parameters.find("access_token"); token != parameters.end()) {
        // The token is taken before the map's plain text is wiped; the other order would hand the
        // caller a wiped text. The caller's block runs later from the main queue, after this
        // method has returned.
        platform::SecretText accessToken(token->second);
        platform::wipeText(token->second);
        // One outcome per session: a replayed link finds nobody waiting.
        auto [success, failure] = takePendingCallbacks();
        if (success) {
            platform::dispatchAsyncMain([success = std::move(success), accessToken = std::move(accessToken)] {
                success(accessToken);
            });
        }
        return true;
    }
    auto error = parameters.find("error");
    if (error != parameters.end() && error->second == "service_disabled_use_browser") {
        // The application cannot sign in now: the dialog takes over, for the same caller.
        auto [success, failure] = takePendingCallbacks();
        authorize(false, true, std::move(success), std::move(failure));
        return true;
    }
    // Any "error_message", or an "error" other than "access_denied", is the dialog's own failure.
    // "error=server_error&error_code=2" yields code 1 with "[2]" and an empty reason. A bare
    // "error=access_denied", or a link with no parameters at all, counts as cancelled.
    const auto message = parameters.find("error_message");
    platform::Error outcome;
    if (message != parameters.end() || (error != parameters.end() && error->second != "access_denied")) {
        const auto code = parameters.find("error_code");
        outcome = facebookError(kRQFacebookZeroErrorDialog,
            "Facebook login failed with error code [" + (code != parameters.end() ? code->second : std::string())
                + "] and reason: [" + (message != parameters.end() ? message->second : std::string()) + "]");
    } else {
        outcome = facebookError(kRQFacebookZeroErrorCancelled);
    }
    auto [success, failure] = takePendingCallbacks();
    if (failure)
        platform::dispatchAsyncMain([failure = std::move(failure), outcome] { failure(outcome); });
    return true;
}

void RQFacebookZero::cancelPendingSession()
{
    platform::assertMainThread();
    // Once handleOpenURL has taken the blocks there is nothing left here, so closing the dialog
    // after its outcome reports no second one.
    auto [success, failure] = takePendingCallbacks();
    if (failure)
        platform::dispatchAsyncMain([failure = std::move(failure)] { failure(facebookError(kRQFacebookZeroErrorCancelled)); });
}

std::string RQFacebookZero::shareDeeplinkWithURL(
    const std::string& url, const std::string& title, const std::string& description) const
{
    // Each text is written as a JSON string, so that a quote or a backslash in it stays inside
    // its string instead of ending it; the members keep the order the dialog reads them in.
    const auto quoted = [](const std::string& text) {
        // Compact output with non-ASCII characters kept as UTF-8. With the replace handler,
        // malformed bytes become the replacement character; the default handler would throw on
        // them.
        return platform::Json(text).dump(-1, ' ', false, platform::Json::error_handler_t::replace);
    };
    const std::string methodArgs = "{\"name\":" + quoted(title) + ",\"dataFailuresFatal\":false,\"link\":" + quoted(url)
        + ",\"description\":" + quoted(description) + "}";
    // The constants go in without quoting because they hold no quote or backslash; the characters
    // of Base64 may stand in a JSON string as they are.
    const std::string bridgeArgs = std::string("{\"sdk_version\":\"") + kShareSDKVersion
        + "\",\"app_icon\":{\"tag\":\"png\",\"isBase64\":true,\"fbAppBridgeType_jsonReadyValue\":\"" + kShareAppIconBase64
        + "\"}}";
    const std::string text = std::string(kShareDialogBase) + "?method_args=" + methodArgs
        + "&scheme_suffix=&cipher_key=&app_id=" + m_appID.value_or("") + "&bridge_args=" + bridgeArgs;
    return platform::percentEncode(text, platform::UrlCharacterSet::queryAllowed());
}

} // namespace rider
