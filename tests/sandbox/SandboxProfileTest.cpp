// The service's side of the profile: a save takes every field or none, a lock refuses with the
// service's words, an identity is linked only with what its provider gave, and the music partner's
// page hands out codes good for one exchange, to the application's own redirect only.

#include "sandbox/SandboxProfile.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tavo::sandbox {
namespace {

using platform::Json;

// An authorization query the partner accepts as it stands. Tests copy it and spoil one entry at a
// time, so a refusal can only come from that entry. The space in "state" makes the escaping
// visible in the page's links.
const std::map<std::string, std::string> kGoodQuery { { "response_type", "code" },
    { "client_id", "5e2b8c0d7a1f4e6b9c3d2a8f0b7e4c1d" }, { "redirect_uri", "tavo://spovan/auth" },
    { "scope", "streaming" }, { "state", "S 1" } };

TEST(SandboxProfileTest, ASaveTakesEveryFieldOrNone)
{
    // The first name is left at its default, "Ann", which the checks after each refused save rely
    // on.
    Rider rider;
    rider.email = "ann@example.com";
    rider.uuid = "rider-1";
    SandboxAccounts accounts;
    ASSERT_TRUE(accounts.add("ann@example.com", "old-secret"));
    ASSERT_TRUE(accounts.add("taken@example.com", "secret"));
    // The accounts are captured by reference, so the answer follows the changes that a successful
    // save makes to them.
    const auto taken = [&](const std::string& email) { return accounts.contains(email); };

    struct Case {
        const char* what;
        Json parameters;
        std::optional<int> status;
        std::vector<std::string> refusedFields;
    };
    // The first case pairs a good first name with a taken address: if fields were saved one by
    // one, "Zed" would stick. Its refusal is filed under "username", not "email". The second case
    // has two bad fields, and both must be named. The last shows that the rider's own address,
    // though it has an account, does not count as taken.
    const Case cases[] = {
        { "another account's address", { { "first_name", "Zed" }, { "email", "taken@example.com" } }, 406, { "username" } },
        { "no address", { { "email", "nowhere" }, { "mobile", "12" } }, 406, { "email", "mobile" } },
        { "a short password", { { "password", "abc" } }, 406, { "password" } },
        { "a long name", { { "last_name", std::string(51, 'x') } }, 406, { "last_name" } },
        { "the rider's own address", { { "email", "ann@example.com" } }, std::nullopt, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto answer = updateRiderProfile(rider, c.parameters, taken, accounts);
        EXPECT_EQ(answer.errorStatus, c.status);
        for (const auto& field : c.refusedFields)
            EXPECT_TRUE(answer.data.contains(field)) << answer.data.dump();
        EXPECT_EQ(rider.firstName, "Ann") << "nothing taken from a refused save";
    }

    // The save also reaches the account: the old address disappears and the new one signs in with
    // the new password.
    const auto saved = updateRiderProfile(rider,
        { { "first_name", "Zoe" }, { "email", "zoe@example.com" }, { "mobile", "4155550123" }, { "mobile_country_iso2", "CA" },
            { "password", "new-secret" } },
        taken, accounts);
    EXPECT_FALSE(saved.errorStatus);
    EXPECT_EQ(rider.firstName, "Zoe");
    EXPECT_EQ(rider.mobile, "4155550123");
    EXPECT_EQ(rider.mobileCountryIso2, "CA");
    EXPECT_FALSE(accounts.contains("ann@example.com"));
    // The account is checked against the digest of the password, the form in which a login
    // presents it.
    EXPECT_EQ(accounts.check("zoe@example.com", loginPasswordDigest("new-secret")), SandboxAccounts::Check::Accepted);

    // Setting the message is all it takes to lock the profile, and the same text comes back as the
    // error's message.
    rider.profileLockMessage = "Your session has expired.";
    const auto locked = updateRiderProfile(rider, { { "first_name", "Eve" } }, taken, accounts);
    EXPECT_EQ(locked.errorStatus, std::optional<int>(401));
    EXPECT_EQ(locked.errorMessage, std::optional<std::string>("Your session has expired."));
    EXPECT_EQ(rider.firstName, "Zoe");
}

TEST(SandboxProfileTest, TheMusicPartnersCodesAreForTheApplicationAndGoodOnce)
{
    // The partner remembers the codes its page hands out, and linkIdentity() redeems them from the
    // same object, so both steps have to share this instance.
    SandboxMusicPartner partner;
    for (const auto& [key, bad] : std::map<std::string, std::string> { { "response_type", "token" },
             { "client_id", "not-hex" }, { "redirect_uri", "https://elsewhere.example/auth" } }) {
        SCOPED_TRACE(key);
        auto query = kGoodQuery;
        query[key] = bad;
        const auto page = partner.authorizePage(query);
        EXPECT_EQ(page.status, 400);
        // A refusal offers no link at all, so nobody is led on to a redirect that was not
        // accepted.
        EXPECT_EQ(page.html.find("href"), std::string::npos);
    }
    EXPECT_TRUE(partner.issuedCodes().empty());

    const auto page = partner.authorizePage(kGoodQuery);
    EXPECT_EQ(page.status, 200);
    ASSERT_EQ(partner.issuedCodes().size(), 1u);
    const auto code = partner.issuedCodes().front();
    // The state is escaped twice over: for the URL, where "S 1" becomes "S%201", and for HTML,
    // where the ampersand is written as an entity.
    EXPECT_NE(page.html.find("tavo://spovan/auth?code=" + code + "&amp;state=S%201"), std::string::npos) << page.html;
    EXPECT_NE(page.html.find("tavo://spovan/auth?error=access_denied&amp;state=S%201"), std::string::npos);

    Rider rider;
    SandboxIdentityProvider socialNetwork;
    const Json link { { "identity_type", "spovan" }, { "access_token_code", code } };
    EXPECT_FALSE(linkIdentity(rider, link, socialNetwork, partner).errorStatus);
    EXPECT_TRUE(rider.linkedIdentities.contains("spovan"));
    // The same link succeeded just before, so it is the used code that is refused here.
    EXPECT_EQ(linkIdentity(rider, link, socialNetwork, partner).errorStatus, std::optional<int>(400)) << "spent";
    // The identity provider was never asked for a token, so it cannot recognize this one.
    EXPECT_EQ(linkIdentity(rider, { { "identity_type", "facebook" }, { "access_token", "made-up" } }, socialNetwork, partner).errorStatus,
        std::optional<int>(400));
    EXPECT_EQ(linkIdentity(rider, { { "identity_type", "other" } }, socialNetwork, partner).errorStatus, std::optional<int>(400));
    EXPECT_EQ(linkedIdentitiesJson(rider)["spovan"]["type"], "spovan");

    EXPECT_FALSE(unlinkIdentity(rider, "spovan").errorStatus);
    EXPECT_EQ(unlinkIdentity(rider, "spovan").errorStatus, std::optional<int>(404));
    EXPECT_TRUE(linkedIdentitiesJson(rider).empty());
}

} // namespace
} // namespace tavo::sandbox
