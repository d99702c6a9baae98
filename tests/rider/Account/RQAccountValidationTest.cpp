// How the sign-up screens read the service's validation answer and which messages their banners
// list.

#include "rider/Account/RQAccountValidation.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using platform::Json;
namespace Validation = rider::RQAccountValidation;

// The kind depends on the status code and the data together, so the table varies one at a time. A
// 406 with field data gives FieldErrors, the same 406 without data gives Refused, and a 500 is
// Refused whatever message it brings.
TEST(AccountValidationTest, AnswersAreSortedByKind)
{
    struct Case {
        const char* name;
        Json answer;
        Validation::Kind kind;
        std::optional<std::string> message;
    };
    // The "status as text" row has the same data as the first 406 row but carries "406" as a
    // string. It comes out as Refused, so only a numeric status opens the field errors. An answer
    // with no apiResponse is Nothing, unless its messageType is "Error", in which case the
    // description becomes the message.
    const Case cases[] = {
        { "no apiResponse", Json { { "messageType", "OK" } }, Validation::Kind::Nothing, std::nullopt },
        { "clean", Json { { "apiResponse", { { "data", Json::object() } } } }, Validation::Kind::Clean, std::nullopt },
        { "406 with data", Json { { "apiResponse", { { "data", { { "email", "x" } } }, { "error", { { "statusCode", 406 } } } } } },
            Validation::Kind::FieldErrors, std::nullopt },
        { "406 without data", Json { { "apiResponse", { { "error", { { "statusCode", 406 } } } } } }, Validation::Kind::Refused,
            std::nullopt },
        { "500 with a message",
            Json { { "apiResponse", { { "error", { { "statusCode", 500 }, { "message", "Try later." } } } } } },
            Validation::Kind::Refused, "Try later." },
        { "status as text", Json { { "apiResponse", { { "data", { { "email", "x" } } }, { "error", { { "statusCode", "406" } } } } } },
            Validation::Kind::Refused, std::nullopt },
        { "Error answer", Json { { "messageType", "Error" }, { "description", "Paused." } }, Validation::Kind::Refused, "Paused." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = Validation::read(c.answer);
        EXPECT_EQ(answer.kind, c.kind);
        // Comparing the optionals keeps "no message" apart from an empty one: a refusal without
        // text must give nullopt, not "".
        EXPECT_EQ(answer.message, c.message);
    }
}

TEST(AccountValidationTest, BannerMessagesFollowTheFields)
{
    struct Case {
        Json fields;
        std::vector<std::string> account;
        std::vector<std::string> completion;
        bool emailHasAccount;
    };
    // Traced by row: with E, U and M present the account step lists E and M and leaves U out,
    // while U alone is listed. The completion step takes only the e-mail and mobile messages, so a
    // lone U or P gives it nothing. It is the username's message, not the e-mail's, that makes
    // emailHasAccount true. An empty message and an unlisted field such as first_name add no line.
    const Case cases[] = {
        { { { "email", "E" }, { "username", "U" }, { "mobile", "M" } }, { "E", "M" }, { "E", "M" }, true },
        { { { "username", "U" } }, { "U" }, {}, true },
        { { { "email", "E" }, { "mobile", "M" }, { "password", "P" } }, { "E", "M", "P" }, { "E", "M" }, false },
        { { { "password", "P" } }, { "P" }, {}, false },
        { { { "email", "" }, { "first_name", "F" } }, {}, {}, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields.dump());
        EXPECT_EQ(Validation::accountStepMessages(c.fields), c.account);
        EXPECT_EQ(Validation::completionMessages(c.fields), c.completion);
        EXPECT_EQ(Validation::emailHasAccount(c.fields), c.emailHasAccount);
    }
}

} // namespace
} // namespace tavo::test
