#pragma once

// The service's side of the rider's profile and linked accounts, and the music partner's part
// that the sandbox plays:
//
//   PUT "/clients/{uuid}" {"first_name", "last_name", "email", "mobile", "mobile_country_iso2",
//       "password"}: every field given is taken, all or nothing. Refused with 406 and "data" naming
//       each field as sign-up's validation does ("username" for an e-mail address of another
//       account, "email" without "@", "mobile" of fewer than 6 digits, "password" of fewer than 5
//       characters), and "first_name" or "last_name" of more than 50 characters; with 401 and a
//       "message" while the rider's profile is locked (POST /sandbox/profile-lock?token=T&message=M).
//   POST "/third_party_identities" {"identity_type", "access_token" | "access_token_code"}: links
//       "facebook" with a token the social dialog granted, and the music partner with a code its
//       authorize page issued (each code once: the exchange); anything else 400 with a "message".
//   DELETE "/third_party_identities/{type}": unlinks; 404 when the type is not linked.
//   GET kMusicPartnerAuthorizePath: the partner's authorize page, with a link that agrees and one
//       that refuses, each to the application's redirect with the sign-in's "state".
//
// Pure functions and a small state that the dispatch service guards with its mutex.

#include "sandbox/SandboxAccounts.h"
#include "sandbox/SandboxLogin.h"
#include "sandbox/SandboxModel.h"

#include "platform/foundation/Json.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace tavo::sandbox {

inline constexpr const char* kMusicPartnerAuthorizePath = "/authorize";
// The partner's name, which types the rider's identity with it.
inline constexpr const char* kMusicPartnerIdentityType = "spovan";
inline constexpr std::size_t kLongestProfileName = 50;

// What a profile call answers: "data" and, for a refusal, its status and "message".
struct ProfileAnswer {
    platform::Json data = platform::Json::object();
    std::optional<int> errorStatus;
    std::optional<std::string> errorMessage;
};

// `emailTaken`: whether an e-mail address belongs to another rider or account. A new password is
// kept in `accounts` under the rider's (new) e-mail address.
ProfileAnswer updateRiderProfile(Rider&, const platform::Json& parameters,
    const std::function<bool(const std::string& email)>& emailTaken, SandboxAccounts& accounts);

// The music partner's authorization: the codes its page hands out, each good for one exchange.
class SandboxMusicPartner {
public:
    struct Page {
        int status { 200 };
        std::string html;
    };
    // The authorize page for the query (decoded): a redirect that is not the application's
    // ("tavo://" ... "/auth"), a client id that is not 32 lower-case hexadecimal characters or a
    // response type other than "code" gets a page without links.
    Page authorizePage(const std::map<std::string, std::string>& query);
    // Whether the code was issued and not yet exchanged; it is spent either way.
    bool exchange(const std::string& code);
    // The codes handed out so far, in order.
    const std::vector<std::string>& issuedCodes() const { return m_issued; }

private:
    std::vector<std::string> m_issued;
    std::set<std::string> m_unspent;
};

ProfileAnswer linkIdentity(Rider&, const platform::Json& parameters, const SandboxIdentityProvider& socialNetwork,
    SandboxMusicPartner& musicPartner);
ProfileAnswer unlinkIdentity(Rider&, const std::string& type);

// The rider's "thirdPartyIdentities" as the ping's client carries them ({type: {"type", "token"}}).
platform::Json linkedIdentitiesJson(const Rider&);

} // namespace tavo::sandbox
