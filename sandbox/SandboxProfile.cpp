/*
 * Applies changes to a rider's profile and manages the outside identities linked to it. A profile
 * update gathers its refusals first and writes to the rider and the accounts only when there are
 * none. Linking the music partner takes two steps that share SandboxMusicPartner's state: the
 * authorize page issues a code inside its "agree" link, and linkIdentity later exchanges that
 * code. Linked types are kept as a set in the rider, from which the JSON for the client is built.
 */
#include "sandbox/SandboxProfile.h"

#include "sandbox/SandboxPassword.h"
#include "sandbox/SandboxSignUp.h"
#include "sandbox/SurgePages.h"

#include "platform/foundation/Url.h"

namespace tavo::sandbox {

namespace {

using platform::Json;

std::optional<std::string> profileText(const Json& object, const char* key)
{
    const auto* value = platform::jsonFind(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

std::string queryValue(const std::map<std::string, std::string>& query, const std::string& key)
{
    auto it = query.find(key);
    return it == query.end() ? std::string() : it->second;
}

bool isLowerHexText(const std::string& text, std::size_t length)
{
    if (text.size() != length)
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

std::string queryEncoded(const std::string& text)
{
    static const platform::UrlCharacterSet kUnreserved(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~");
    return platform::percentEncode(text, kUnreserved);
}

// The message is used twice: members of a braced list are initialised left to right, so the JSON
// takes its copy before the move empties the string.
ProfileAnswer profileRefusal(int status, std::string message)
{
    return { Json { { "message", message } }, status, std::move(message) };
}

} // namespace

ProfileAnswer updateRiderProfile(Rider& rider, const Json& parameters,
    const std::function<bool(const std::string& email)>& emailTaken, SandboxAccounts& accounts)
{
    if (rider.profileLockMessage)
        return profileRefusal(401, *rider.profileLockMessage);
    // The same rules as a new rider's details, but the rider's own address is no other account's.
    auto validation = validateSignUpDetails(parameters, [&](const std::string& email) {
        return email != rider.email && emailTaken(email);
    }, "");
    // The checks below add to the sign-up refusals, so one 406 can name several fields at once; a
    // name that is too long replaces an earlier text under its key.
    Json fields = validation.errorStatus ? validation.data : Json::object();
    // The size is in bytes, so a letter that takes two bytes in UTF-8 counts twice.
    for (const char* key : { "first_name", "last_name" }) {
        if (auto name = profileText(parameters, key); name && name->size() > kLongestProfileName)
            fields[key] = "Keep the name under " + std::to_string(kLongestProfileName) + " characters.";
    }
    // Tested here because setRiderPassword runs last, when the other fields have already been
    // changed.
    if (auto password = profileText(parameters, "password");
        password && password->size() < SandboxAccounts::kMinimumPasswordLength)
        fields["password"] = "Choose a password of at least " + std::to_string(SandboxAccounts::kMinimumPasswordLength) + " characters.";
    if (!fields.empty())
        return { std::move(fields), 406, std::nullopt };

    // A copy, since the assignment below overwrites the address that the rename has to look up.
    const std::string oldEmail = rider.email;
    if (auto first = profileText(parameters, "first_name"))
        rider.firstName = *first;
    if (auto last = profileText(parameters, "last_name"))
        rider.lastName = *last;
    if (auto email = profileText(parameters, "email"))
        rider.email = *email;
    // The country is taken only along with a number. The confirmed flag and waiting code are not
    // touched here, and updateMobileNumber compares with rider.mobile, so it can notice a new
    // number only if it runs before this assignment.
    if (auto mobile = profileText(parameters, "mobile")) {
        rider.mobile = *mobile;
        if (auto country = profileText(parameters, "mobile_country_iso2"))
            rider.mobileCountryIso2 = *country;
    }
    // Comes before the password is set, because setRiderPassword files it under rider.email, which
    // is already the new address.
    if (rider.email != oldEmail)
        accounts.rename(oldEmail, rider.email);
    // Checked above: kept, and a rider known only through the wallet becomes a full account holder.
    static_cast<void>(setRiderPassword(rider, accounts, parameters));
    return { Json { { "uuid", rider.uuid } }, std::nullopt, std::nullopt };
}

SandboxMusicPartner::Page SandboxMusicPartner::authorizePage(const std::map<std::string, std::string>& query)
{
    // Shared by both pages below; it leaves the body open, and each page closes it.
    static constexpr const char* kHead = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=375">
<title>Authorize</title>
<style>
body { font-family: sans-serif; margin: 0; padding: 32px 24px; color: #191414; background: #ffffff; }
h1 { font-size: 22px; margin: 0 0 16px 0; color: #1a9e4b; }
p { font-size: 15px; line-height: 1.4; margin: 0 0 24px 0; }
a.agree { display: block; padding: 12px; text-align: center; background: #1a9e4b; color: #ffffff;
  text-decoration: none; font-size: 17px; margin-bottom: 16px; }
a.cancel { display: block; padding: 12px; text-align: center; color: #1a9e4b; text-decoration: none; font-size: 17px; }
</style></head>
<body>
)";
    const std::string redirect = queryValue(query, "redirect_uri");
    const bool application = redirect.starts_with("tavo://") && redirect.ends_with("/auth")
        && redirect.find_first_of("?#") == std::string::npos;
    if (queryValue(query, "response_type") != "code" || !isLowerHexText(queryValue(query, "client_id"), 32) || !application) {
        return { 400, std::string(kHead) + "<h1>Authorize</h1>\n<p>This application cannot sign in here.</p>\n</body></html>\n" };
    }
    // Numbered from the list of issued codes, which does not shrink when a code is exchanged.
    // Counting m_unspent instead would hand out "sandbox-music-1" again after its exchange.
    const std::string code = "sandbox-music-" + std::to_string(m_issued.size() + 1);
    m_issued.push_back(code);
    m_unspent.insert(code);
    const std::string state = queryValue(query, "state");
    // The state goes back on both links, encoded so that an "&" within it does not start another
    // parameter; an empty state is left out.
    const std::string stateSuffix = state.empty() ? "" : "&state=" + queryEncoded(state);
    const std::string agree = redirect + "?code=" + queryEncoded(code) + stateSuffix;
    const std::string cancel = redirect + "?error=access_denied" + stateSuffix;
    // Values were encoded for the URL above; the finished links are then escaped once more for the
    // HTML attribute they stand in.
    return { 200,
        std::string(kHead) + "<h1>Authorize</h1>\n<p>Tavo would like to see your playlists and play music for you. Scopes: "
            + escapedForWebPage(queryValue(query, "scope")) + ".</p>\n<a class=\"agree\" href=\"" + escapedForWebPage(agree)
            + "\">Agree</a>\n<a class=\"cancel\" href=\"" + escapedForWebPage(cancel) + "\">Cancel</a>\n</body></html>\n" };
}

bool SandboxMusicPartner::exchange(const std::string& code)
{
    // Looking up and spending are one step: the first exchange erases the code and gives true, a
    // second finds nothing and gives false.
    return m_unspent.erase(code) > 0;
}

ProfileAnswer linkIdentity(Rider& rider, const Json& parameters, const SandboxIdentityProvider& socialNetwork,
    SandboxMusicPartner& musicPartner)
{
    // A missing type becomes empty text and ends in the last branch as unknown.
    const auto type = profileText(parameters, "identity_type").value_or("");
    if (type == "facebook") {
        const auto token = profileText(parameters, "access_token");
        if (!token || !socialNetwork.identityForToken(*token))
            return profileRefusal(400, "The access token is not valid.");
    } else if (type == kMusicPartnerIdentityType) {
        const auto code = profileText(parameters, "access_token_code");
        // The exchange spends the code, so it stands last in the condition and must not be called
        // again for the same attempt.
        if (!code || !musicPartner.exchange(*code))
            return profileRefusal(400, "The authorization code is not valid.");
    } else {
        return profileRefusal(400, "Unknown identity type.");
    }
    // A set, so linking a type again succeeds without adding a second entry.
    rider.linkedIdentities.insert(type);
    return { Json { { "identity_type", type } }, std::nullopt, std::nullopt };
}

ProfileAnswer unlinkIdentity(Rider& rider, const std::string& type)
{
    // The erased count doubles as the test for whether the type was linked.
    if (rider.linkedIdentities.erase(type) == 0)
        return profileRefusal(404, "No such identity.");
    return {};
}

Json linkedIdentitiesJson(const Rider& rider)
{
    // Starts as an object, so a rider with no links gives {} and not null.
    Json identities = Json::object();
    for (const auto& type : rider.linkedIdentities)
        identities[type] = { { "type", type }, { "token", "sandbox-" + type } };
    // This link is a flag of its own outside linkedIdentities, so unlinkIdentity does not clear
    // it.
    if (rider.expenseServiceLinked)
        identities["concur"] = { { "type", "concur" }, { "token", "sandbox-concur" } };
    return identities;
}

} // namespace tavo::sandbox
