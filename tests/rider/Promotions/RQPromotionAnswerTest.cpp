// What the promotion screens read of the service's answers: a refusal and its text, an accepted
// code's texts, a failed command, and a failure's message; values of the wrong kind count as absent.

#include "rider/Promotions/RQPromotionAnswer.h"

#include <gtest/gtest.h>

namespace rider {
namespace {

using platform::Json;

// One answer from the service and all that should be read from it. A nullopt text means absent,
// which also covers empty texts and values of the wrong kind.
struct AnswerCase {
    const char* name;
    const char* json;
    bool refused;
    std::optional<std::string> errorText;
    std::optional<std::string> description;
    std::optional<std::string> inviterFirstName;
    // Separate from refused: a command that failed was not a refusal of the code, so no row sets
    // both.
    bool failedCommand;
};

// Refusal depends on a non-null error inside data, whatever its kind: "" and 7 both refuse but
// give no text, while null does not. An error beside data, as in the 503 row, marks a failed
// command instead. A refusal also hides the description, so "no" in the row with 7 is not read.
const AnswerCase kAnswerCases[] = {
    { "accepted", R"({"apiResponse":{"data":{"description":"$10 off","promotion_value_string":"$10","inviter":{"first_name":"Maya"}}}})",
        false, std::nullopt, "$10 off", "Maya", false },
    { "refused with a text", R"({"apiResponse":{"data":{"error":"Expired."}}})", true, "Expired.", std::nullopt, std::nullopt, false },
    { "refused with an empty text", R"({"apiResponse":{"data":{"error":""}}})", true, std::nullopt, std::nullopt, std::nullopt, false },
    { "refused with a number", R"({"apiResponse":{"data":{"error":7,"description":"no"}}})", true, std::nullopt, std::nullopt,
        std::nullopt, false },
    { "a null error is none", R"({"apiResponse":{"data":{"error":null,"description":"ok"}}})", false, std::nullopt, "ok",
        std::nullopt, false },
    { "texts of other kinds", R"({"apiResponse":{"data":{"description":5,"inviter":"Maya"}}})", false, std::nullopt, std::nullopt,
        std::nullopt, false },
    { "a failed command", R"({"apiResponse":{"data":{},"error":{"statusCode":503,"message":"Resting"}}})", false, std::nullopt,
        std::nullopt, std::nullopt, true },
    // The dispatch service refused the message that carried the command: nothing was applied.
    { "refused by the dispatch service", R"({"messageType":"Error","description":"Not now"})", false, std::nullopt,
        std::nullopt, std::nullopt, true },
    { "no apiResponse", R"({"messageType":"OK"})", false, std::nullopt, std::nullopt, std::nullopt, false },
    { "not an object", R"([1,2])", false, std::nullopt, std::nullopt, std::nullopt, false },
};

TEST(RQPromotionAnswerTest, ReadsRefusalsAcceptedTextsAndFailedCommands)
{
    for (const auto& c : kAnswerCases) {
        SCOPED_TRACE(c.name);
        // Kept in a named variable because the readers take a pointer, with null standing for no
        // answer.
        const Json json = Json::parse(c.json);
        const auto read = RQPromotionAnswer::fromResponse(&json);
        EXPECT_EQ(read.refused, c.refused);
        EXPECT_EQ(read.errorText, c.errorText);
        EXPECT_EQ(read.description, c.description);
        EXPECT_EQ(read.inviterFirstName, c.inviterFirstName);
        EXPECT_EQ(RQPromotionAnswer::isFailedCommand(&json), c.failedCommand);
    }
    // A missing answer is not a refusal, so callers have to detect it in some other way.
    EXPECT_FALSE(RQPromotionAnswer::fromResponse(nullptr).refused);
}

// Covers the other reader, which looks for a failure's message in two places and reports whether
// an apiResponse object was there at all.
TEST(RQPromotionAnswerTest, AFailuresMessageIsTheApiResponsesOrTheDispatchServicesRefusal)
{
    struct Case {
        const char* json;
        // True only when apiResponse is an object: the plain string "Resting" in its place counts
        // as none.
        bool hasApiResponse;
        std::optional<std::string> message;
    };
    // The apiResponse's message wins over the description: the last row holds both "Full" and
    // "Resting" and reads "Full". A description counts only beside messageType "Error", so alone
    // it gives no message. An empty message, or an error that is a string, gives none either.
    const Case cases[] = {
        { R"({"apiResponse":{"error":{"message":"Resting"}}})", true, "Resting" },
        { R"({"apiResponse":{"error":{"message":""}}})", true, std::nullopt },
        { R"({"apiResponse":{"error":"Resting"}})", true, std::nullopt },
        { R"({"apiResponse":"Resting"})", false, std::nullopt },
        { R"({"description":"Resting"})", false, std::nullopt },
        { R"({"messageType":"Error","description":"Resting"})", false, "Resting" },
        { R"({"messageType":"Error","description":"Resting","apiResponse":{"error":{"message":"Full"}}})", true, "Full" },
    };
    for (const auto& c : cases) {
        // These cases have no names, so the answer's own text identifies a failing one.
        SCOPED_TRACE(c.json);
        const Json json = Json::parse(c.json);
        const auto failure = RQPromotionAnswer::failureFromResponse(&json);
        EXPECT_EQ(failure.hasApiResponse, c.hasApiResponse);
        EXPECT_EQ(failure.message, c.message);
    }
    EXPECT_FALSE(RQPromotionAnswer::failureFromResponse(nullptr).hasApiResponse) << "no answer at all";
}

} // namespace
} // namespace rider
