/*
 * Decides both kinds of sign-in and plays the social network's dialog that leads to one of them.
 * The dialog checks the callback address, has the provider mint a token for its current identity
 * and puts that token in the grant link. A later third-party sign-in brings the token back, and
 * the provider finds the identity stored with it. The decisions only return values: creating
 * riders and answering the client are left to the caller.
 */
#include "sandbox/SandboxLogin.h"

#include "sandbox/SurgePages.h"

#include "platform/foundation/Digest.h"
#include "platform/foundation/Uuid.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace tavo::sandbox {

namespace {

// A missing key, a value that isn't a string and a parent that isn't an object all give none, so
// callers treat malformed input like absent input.
std::optional<std::string> stringMember(const platform::Json& object, std::string_view key)
{
    const platform::Json* value = object.is_object() ? platform::jsonFind(object, key) : nullptr;
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

bool isAlphanumeric(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

std::string loginQueryValue(const std::map<std::string, std::string>& query, const std::string& key)
{
    auto it = query.find(key);
    return it == query.end() ? std::string() : it->second;
}

} // namespace

// Sixteen bytes are five groups of three and one left over, hence 22 Base64 letters and "=="; with
// the prefix a token has 28 characters.
std::string SandboxIdentityProvider::grant()
{
    std::string bytes;
    for (int i = 0; i < 16; ++i)
        bytes += static_cast<char>(platform::random32() & 0xFF);
    // URL-safe letters, with the padding kept: the token ends in "==".
    std::string token = platform::base64Encode(bytes);
    std::replace(token.begin(), token.end(), '+', '-');
    std::replace(token.begin(), token.end(), '/', '_');
    token = "EAAS" + token;
    // The identity is stored by value, so a later setNextIdentity doesn't change whom an earlier
    // token stands for.
    m_granted[token] = m_next;
    return token;
}

// Looking a token up doesn't use it up: the same token can sign in repeatedly.
std::optional<SocialIdentity> SandboxIdentityProvider::identityForToken(const std::string& token) const
{
    auto it = m_granted.find(token);
    if (it == m_granted.end())
        return std::nullopt;
    return it->second;
}

SocialDialogPage socialDialogPage(const std::map<std::string, std::string>& query, SandboxIdentityProvider& provider)
{
    static constexpr const char* kHead = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=375">
<title>Log in</title>
<style>
body { font-family: sans-serif; margin: 0; padding: 32px 24px; color: #1c1e21; background: #ffffff; }
h1 { font-size: 22px; margin: 0 0 16px 0; color: #1877f2; }
p { font-size: 15px; line-height: 1.4; margin: 0 0 24px 0; }
a.grant { display: block; padding: 12px; text-align: center; background: #1877f2; color: #ffffff;
  text-decoration: none; font-size: 17px; margin-bottom: 16px; }
a.refuse { display: block; padding: 12px; text-align: center; color: #1877f2; text-decoration: none; font-size: 17px; }
p.more { font-size: 13px; text-align: center; margin: 8px 0 0 0; }
p.more a { color: #65676b; }
</style></head>
<body>
)";
    const std::string clientID = loginQueryValue(query, "client_id");
    const std::string redirect = loginQueryValue(query, "redirect_uri");
    if (!isAlphanumeric(clientID) || redirect != "fb" + clientID + "://authorize") {
        return { 400, std::string(kHead) + "<h1>Log in</h1>\n<p>This application cannot log in here: its address is not registered.</p>\n</body></html>\n" };
    }
    const SocialIdentity identity = provider.nextIdentity();
    // The token exists as soon as the page is built, whether or not the grant link is followed,
    // and every accepted request for the page makes another.
    const std::string token = provider.grant();
    // The token's letters are URL-safe and "=": it stands in the link as it is.
    const std::string grantLink = redirect + "#access_token=" + token + "&expires_in=5183999&signed_request=c2FuZGJveA.e30=";
    const std::string refuseLink = redirect
        + "?error=access_denied&error_code=200&error_description=Permissions+error&error_reason=user_denied#_=_";
    std::string otherLinks;
    for (const auto& [text, address] : identity.otherLinks)
        otherLinks += "<p class=\"more\"><a href=\"" + escapedForWebPage(address) + "\">" + escapedForWebPage(text) + "</a></p>\n";
    return { 200,
        std::string(kHead) + "<h1>Log in</h1>\n<p>Tavo would like your public profile and e-mail address. You are logged in as "
            + escapedForWebPage(identity.firstName + " " + identity.lastName) + ".</p>\n<a class=\"grant\" href=\"" + grantLink
            + "\">Continue as " + escapedForWebPage(identity.firstName) + "</a>\n<a class=\"refuse\" href=\"" + refuseLink
            + "\">Not now</a>\n" + otherLinks + "</body></html>\n" };
}

// A missing member, an unknown address and a wrong digest get the same refusal, so the answer
// doesn't tell which it was. On success the address comes from the accounts, not from the message.
SignInDecision decideLogin(const SandboxAccounts& accounts, const platform::Json& message)
{
    const auto email = stringMember(message, "email");
    const auto digest = stringMember(message, "password");
    if (!email || email->empty() || !digest || accounts.check(*email, *digest) != SandboxAccounts::Check::Accepted)
        return { "Wrong e-mail or password.", std::nullopt, platform::Json::object() };
    return { std::nullopt, accounts.emailAsAdded(*email), platform::Json::object() };
}

// The outcome is read in order: a refusal, else an e-mail to sign in, else the entries that ask
// for a sign-up.
SignInDecision decideThirdPartySignIn(const SandboxIdentityProvider& provider, const platform::Json& message,
    const std::function<bool(const std::string& email)>& hasAccount)
{
    const platform::Json* credentials = message.is_object() ? platform::jsonFind(message, "credentials") : nullptr;
    const auto type = credentials ? stringMember(*credentials, "type") : std::nullopt;
    const auto token = credentials ? stringMember(*credentials, "accessToken") : std::nullopt;
    // An absent type is an empty optional and differs from "facebook", so a message without
    // credentials is refused here, before its token is considered.
    if (type != std::optional<std::string>("facebook"))
        return { "That identity provider is not supported.", std::nullopt, platform::Json::object() };
    const auto identity = token ? provider.identityForToken(*token) : std::nullopt;
    if (!identity)
        return { "Your Facebook session could not be verified.", std::nullopt, platform::Json::object() };
    if (hasAccount(identity->email))
        return { std::nullopt, identity->email, platform::Json::object() };
    // Neither refusal nor e-mail is set in this case; the entries carry what the network knows, to
    // fill the sign-up form.
    platform::Json entries = platform::Json::object();
    entries["signupRequired"] = { { "fields",
        { { "email", identity->email }, { "firstName", identity->firstName }, { "lastName", identity->lastName },
            { "pictureUrl", identity->pictureUrl } } } };
    return { std::nullopt, std::nullopt, std::move(entries) };
}

} // namespace tavo::sandbox
