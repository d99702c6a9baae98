#pragma once

// The sandbox's sign-in: "Login" with the digest of an account's password (SandboxAccounts), and
// "AuthenticateThirdParty" with an access token of the social network, whose part the sandbox
// plays too: its log-in dialog (kSocialDialogPath, a page with a link that grants and one that
// refuses, each to the application's callback address) hands out tokens for one identity at a
// time, chosen with setNextIdentity (POST /sandbox/social-identity?email=E&first=F&last=L).
//
//   "Login" {"email", "password": digest}
//       an account's digest: signed in (the rider of that e-mail, made on first sign-in)
//       anything else: "Error" "Wrong e-mail or password."
//   "AuthenticateThirdParty" {"credentials": {"type": "facebook", "accessToken": T}}
//       a token the dialog granted, for an e-mail with an account or a rider: signed in
//       a granted token of an unknown e-mail: "OK" with "signupRequired" {"fields": {"email",
//           "firstName", "lastName", "pictureUrl"}}
//       any other token or type: "Error" with a "description"
//
// Pure functions and a small state that the dispatch service guards with its mutex.

#include "sandbox/SandboxAccounts.h"

#include "platform/foundation/Json.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavo::sandbox {

inline constexpr const char* kSocialDialogPath = "/dialog/oauth";

// Who the rider is at the social network.
struct SocialIdentity {
    std::string email { "dee@example.com" };
    std::string firstName { "Dee" };
    std::string lastName { "Social" };
    std::string pictureUrl { "https://graph.example/dee/picture" };
    // Links the network's page shows below its two (its help pages, say), as text and address,
    // in this order; written into the page as they are given, links of any scheme included.
    std::vector<std::pair<std::string, std::string>> otherLinks;
};

class SandboxIdentityProvider {
public:
    // The identity the next dialog's grant link is for.
    void setNextIdentity(SocialIdentity identity) { m_next = std::move(identity); }
    const SocialIdentity& nextIdentity() const { return m_next; }
    // A new token for the next identity: Base64 with its padding, as the network's tokens can be.
    std::string grant();
    // The identity a token was granted for; none for a token never granted.
    std::optional<SocialIdentity> identityForToken(const std::string& token) const;

private:
    SocialIdentity m_next;
    std::map<std::string, SocialIdentity> m_granted;
};

// The dialog's page for its query (the client's parameters, decoded). A query whose
// "redirect_uri" is not the application's own callback ("fb" + "client_id" + "://authorize")
// gets a page without links: the network sends tokens to registered addresses only.
struct SocialDialogPage {
    int status { 200 };
    std::string html;
};
SocialDialogPage socialDialogPage(const std::map<std::string, std::string>& query, SandboxIdentityProvider&);

// What a sign-in message decides: a refusal, or the e-mail of the rider signed in, or entries of
// an "OK" answer without a rider (the sign-up the service asks for).
struct SignInDecision {
    std::optional<std::string> refusal;
    std::optional<std::string> email;
    platform::Json entries = platform::Json::object();
};
SignInDecision decideLogin(const SandboxAccounts&, const platform::Json& message);
// `hasAccount`: whether an e-mail address belongs to an account or a rider already.
SignInDecision decideThirdPartySignIn(const SandboxIdentityProvider&, const platform::Json& message,
    const std::function<bool(const std::string& email)>& hasAccount);

} // namespace tavo::sandbox
