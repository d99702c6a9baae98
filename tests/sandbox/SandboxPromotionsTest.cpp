// The promotion codes as the sandbox plays them over HTTP: the codes it knows and their refusals,
// checking without applying (also for a caller it does not know), the confirmation it asks before
// one promotion replaces another, a chosen failure, and the code a ride request carries.

#include "sandbox/SandboxFixture.h"

#include "sandbox/SandboxPromotions.h"

namespace tavo::sandbox::test {
namespace {

// Commands go over HTTP like the client's, while state() reads the sandbox's own record directly.
// That separates what an answer claims from what was really applied.
class SandboxPromotionsTest : public SandboxFixture {
protected:
    void SetUp() override
    {
        SandboxFixture::SetUp();
        send(message("PingClient"));
    }
    // The tunnelled call's "apiResponse".
    Json api(const char* method, const char* path, Json parameters)
    {
        Json answer = send(message("ApiCommand", { { "apiMethod", method }, { "apiUrl", path }, { "apiParameters", parameters } }));
        EXPECT_EQ(answer["messageType"], "OK") << answer.dump();
        return answer["apiResponse"];
    }
    Json apply(const std::string& code, bool confirmed = false)
    {
        // Hands back only the "data" part, because a refused code is an ordinary answer there with
        // an "error" text. A failure of the command itself lies outside it and needs api().
        return api("POST", "/clients_promotions", { { "token", kToken }, { "code", code }, { "confirmed", confirmed } })["data"];
    }
    Json check(const std::string& code)
    {
        // Unlike apply(), this puts no token among the parameters.
        return api("GET", "/validate/promotion", { { "promotion_code", code }, { "confirmed", false } })["data"];
    }
    Json state() { return m_sandbox.promotions().state(kToken); }
};

TEST_F(SandboxPromotionsTest, KnownCodesAreCheckedAndRefusedWithTheirTextsWithoutApplyingAnything)
{
    struct Case {
        const char* code;
        const char* error; // None for a code the service takes.
    };
    // The second case repeats the first in small letters, since codes are matched without regard
    // to case.
    const Case cases[] = {
        { "SPRING10", nullptr },
        { "spring10", nullptr },
        { "NEWRIDER", nullptr },
        { "WINTER5", "This promotion has expired." },
        { "BOGUS", "That promotion code is not valid." },
        { "", "Enter a promotion code." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const Json data = check(c.code);
        if (c.error) {
            // The whole object is compared, so a refused code must carry its text and nothing
            // else, no description or value.
            EXPECT_EQ(data, (Json { { "error", c.error } }));
        } else {
            EXPECT_FALSE(data.contains("error"));
            EXPECT_TRUE(data["description"].is_string() && !data["description"].get<std::string>().empty());
            EXPECT_TRUE(data["promotion_value_string"].is_string());
        }
    }
    EXPECT_EQ(check("SPRING10")["inviter"]["first_name"], "Maya");
    EXPECT_EQ(state()["applied"], Json::array()) << "checking applies nothing";
}

TEST_F(SandboxPromotionsTest, ASecondPromotionAsksFirstAndReplacesTheFirstOnlyWhenConfirmed)
{
    // Traced through: SPRING10 is applied, then refused as a repeat; NEWRIDER only raises the
    // question; NEWRIDER with "confirmed" takes its place. The list never holds both.
    EXPECT_EQ(apply("SPRING10")["promotion_value_string"], "$10");
    EXPECT_EQ(apply("SPRING10")["error"], "This promotion is already on your account.");
    const Json question = apply("NEWRIDER");
    EXPECT_EQ(question["error_obj"], (Json { { "require_confirmation", true },
                                         { "confirmation_message", "NEWRIDER will replace SPRING10." },
                                         { "confirmation_confirm_copy", "Replace" }, { "confirmation_cancel_copy", "Keep" } }));
    // Asking has changed nothing: the first promotion stays until the confirmed call.
    EXPECT_EQ(state()["applied"], Json::array({ "SPRING10" }));
    EXPECT_FALSE(apply("NEWRIDER", true).contains("error"));
    EXPECT_EQ(state()["applied"], Json::array({ "NEWRIDER" }));
}

TEST_F(SandboxPromotionsTest, TheNewRidersCodeIsRefusedOnceTheRiderHasRidden)
{
    EXPECT_FALSE(check("NEWRIDER").contains("error"));
    // The request alone makes the rider one who has ridden; the ride is neither advanced nor
    // finished before the code is refused.
    send(message("Pickup", { { "vehicleViewId", 8 }, { "promotionCode", "SPRING10" } }));
    EXPECT_EQ(state()["pickupPromotionCode"], "SPRING10") << "the ride request's code is kept";
    EXPECT_EQ(check("NEWRIDER")["error"], "This promotion is for new riders only.");
    EXPECT_EQ(apply("NEWRIDER")["error"], "This promotion is for new riders only.");
}

TEST_F(SandboxPromotionsTest, AChosenFailureAnswersTheNextCommandOnlyWithItsStatusAndMessage)
{
    ASSERT_TRUE(m_sandbox.promotions().failNext(kToken, 503, "Promotions are resting."));
    // Called through api() because the chosen failure stands in "error", beside the "data" that
    // apply() would return.
    const Json failed = api("POST", "/clients_promotions", { { "token", kToken }, { "code", "SPRING10" } });
    EXPECT_EQ(failed["error"], (Json { { "statusCode", 503 }, { "message", "Promotions are resting." } }));
    EXPECT_EQ(state()["applied"], Json::array());
    // The failure was spent on the command before, which applied nothing, so the same code is now
    // accepted as new.
    EXPECT_FALSE(apply("SPRING10").contains("error"));
    // A failure cannot be set for a token the sandbox does not know.
    EXPECT_FALSE(m_sandbox.promotions().failNext("nobody", 503, std::nullopt));
}

} // namespace
} // namespace tavo::sandbox::test
