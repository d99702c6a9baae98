// What the log-in screen makes of an answer to "Login" and "AuthenticateThirdParty".

#include "rider/Account/RQLoginViewController.h"

#include "rider/Models/RQLocalizationRider.h"
#include "support/PlatformTest.h"

#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using Kind = rider::RQSignInAnswerOutcome::Kind;
using SignInAnswerOutcomeTest = PlatformTest;

// The cases walk the decision in order. Without a "messageType" of "OK" the answer is a refusal,
// even if it carries a client token. With it, the outcome is a sign-up only if a social token was
// sent and "signupRequired" holds a "fields" object; otherwise the user is signed in.
TEST_F(SignInAnswerOutcomeTest, ReadsEveryKindOfAnswer)
{
    // The fallback for a refusal whose "description" is missing, empty or not text, and for no
    // answer at all.
    const std::string standard = rider::localized("login_error_message");
    const struct {
        const char* name;
        const char* answer; // JSON text; "" for no answer at all
        bool social;
        Kind kind;
        std::string refusal;
        // Expected only for a sign-up. An "email" of 7 leaves it empty but does not change the
        // kind, since "fields" is still an object.
        std::optional<std::string> email;
    } cases[] = {
        { "signed in", R"({"messageType":"OK","client":{"token":"t"}})", false, Kind::SignedIn, "", std::nullopt },
        { "signed in by the identity", R"({"messageType":"OK","client":{"token":"t"}})", true, Kind::SignedIn, "", std::nullopt },
        { "a sign-up asked for", R"({"messageType":"OK","signupRequired":{"fields":{"email":"dee@example.com","firstName":"Dee"}}})",
            true, Kind::SignupRequired, "", std::string("dee@example.com") },
        { "fields without an e-mail", R"({"messageType":"OK","signupRequired":{"fields":{"email":7}}})", true, Kind::SignupRequired, "",
            std::nullopt },
        { "no fields", R"({"messageType":"OK","signupRequired":{}})", true, Kind::SignedIn, "", std::nullopt },
        { "fields that are no object", R"({"messageType":"OK","signupRequired":{"fields":[1]}})", true, Kind::SignedIn, "", std::nullopt },
        { "a sign-up is no answer to Login", R"({"messageType":"OK","signupRequired":{"fields":{}}})", false, Kind::SignedIn, "",
            std::nullopt },
        { "refused with a reason", R"({"messageType":"Error","description":"Locked."})", false, Kind::Refused, "Locked.", std::nullopt },
        { "refused with an empty reason", R"({"messageType":"Error","description":""})", false, Kind::Refused, standard, std::nullopt },
        { "refused without a reason", R"({"messageType":"Error"})", true, Kind::Refused, standard, std::nullopt },
        { "a reason of another type", R"({"messageType":"Error","description":5})", false, Kind::Refused, standard, std::nullopt },
        { "no message type", R"({"client":{"token":"t"}})", false, Kind::Refused, standard, std::nullopt },
        { "an array", R"([1,2])", true, Kind::Refused, standard, std::nullopt },
        { "no answer", "", true, Kind::Refused, standard, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays empty for the case with no answer, whose text is not parsed. It is declared
        // outside the condition so that the pointer passed below stays valid through the call.
        std::optional<platform::Json> json;
        if (*c.answer)
            json = platform::Json::parse(c.answer);
        const platform::SecretText socialToken("social-access-token");
        // The second pointer tells the two requests apart: null for "Login", the social token for
        // "AuthenticateThirdParty". The same "signupRequired" answer can therefore end differently
        // depending on it.
        const auto outcome = rider::RQSignInAnswerOutcomeOf(json ? &*json : nullptr, c.social ? &socialToken : nullptr);
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.refusalText, c.refusal);
        // A record exists exactly when a sign-up is asked for, so the other kinds must leave the
        // pointer null.
        EXPECT_EQ(outcome.accountInfo != nullptr, c.kind == Kind::SignupRequired);
        if (outcome.accountInfo) {
            EXPECT_EQ(outcome.accountInfo->email(), c.email);
            // The sign-up the service asks for goes on with the identity it was asked with.
            EXPECT_EQ(outcome.accountInfo->thirdPartyIdentityType(), std::optional<std::string>("facebook"));
            // Stops here if the token is missing, because the next line dereferences it.
            ASSERT_TRUE(outcome.accountInfo->thirdPartyAccessToken());
            EXPECT_EQ(outcome.accountInfo->thirdPartyAccessToken()->reveal(), "social-access-token");
        }
    }
}

} // namespace
} // namespace tavo::test
