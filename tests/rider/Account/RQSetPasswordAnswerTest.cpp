/*
 * Runs a table of JSON answers through RQReadSetPasswordAnswer and checks the kind and the
 * explanation it returns for each. An "apiResponse" object whose "error" is missing or null counts
 * as stored, one with any other "error" in the table as refused, and an answer without such an
 * object as unreadable. The explanation is taken from a different place depending on the status
 * code.
 */
#include "rider/Account/RQSetPasswordAlert.h"

#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

namespace {

using Kind = rider::RQSetPasswordAnswer::Kind;

struct AnswerCase {
    const char* json;
    Kind kind;
    // Empty means that the answer offers no text to show, which is also what an empty "password"
    // text yields.
    std::optional<std::string> explanation;
};

// With status 406 the explanation is the text under "data.password"; with 401 it is the error's
// "message", and a "password" text beside it is ignored. Status 500 gives none even when both
// texts are there. A status of another type, such as "406" in quotes, still means refused but
// explains nothing.
const AnswerCase kAnswerCases[] = {
    { R"({"messageType":"OK","apiResponse":{"data":{"uuid":"u"}}})", Kind::Stored, std::nullopt },
    { R"({"apiResponse":{"data":{},"error":null}})", Kind::Stored, std::nullopt },
    { R"({"apiResponse":{"data":{"password":"Too short."},"error":{"statusCode":406}}})", Kind::Refused, "Too short." },
    { R"({"apiResponse":{"data":{"password":""},"error":{"statusCode":406}}})", Kind::Refused, std::nullopt },
    { R"({"apiResponse":{"data":{"password":["Too short."]},"error":{"statusCode":406}}})", Kind::Refused, std::nullopt },
    { R"({"apiResponse":{"data":"x","error":{"statusCode":406}}})", Kind::Refused, std::nullopt },
    { R"({"apiResponse":{"data":{},"error":{"statusCode":401,"message":"Sign in again."}}})", Kind::Refused, "Sign in again." },
    { R"({"apiResponse":{"data":{"password":"Too short."},"error":{"statusCode":401}}})", Kind::Refused, std::nullopt },
    { R"({"apiResponse":{"data":{"password":"Too short."},"error":{"statusCode":500,"message":"Down"}}})", Kind::Refused, std::nullopt },
    { R"({"apiResponse":{"error":{"statusCode":"406"}}})", Kind::Refused, std::nullopt },
    { R"({"apiResponse":{"error":{"statusCode":true}}})", Kind::Refused, std::nullopt },
    { R"({"apiResponse":{"error":"bad"}})", Kind::Refused, std::nullopt },
    // Nothing said: a dispatch "Error", or an "apiResponse" that is no object.
    { R"({"messageType":"Error","description":"Not now"})", Kind::Unreadable, std::nullopt },
    { R"({"apiResponse":"OK"})", Kind::Unreadable, std::nullopt },
    { R"([1,2])", Kind::Unreadable, std::nullopt },
};

TEST(RQSetPasswordAnswerTest, ReadsWhatTheAnswerSaysOfThePassword)
{
    for (const auto& c : kAnswerCases) {
        SCOPED_TRACE(c.json);
        const auto json = platform::Json::parse(c.json);
        const auto answer = rider::RQReadSetPasswordAnswer(&json);
        EXPECT_EQ(answer.kind, c.kind);
        EXPECT_EQ(answer.explanation, c.explanation);
    }
    // The answer is passed by pointer so that null can stand for no answer, which reads the same
    // as an unreadable one.
    EXPECT_EQ(rider::RQReadSetPasswordAnswer(nullptr).kind, Kind::Unreadable) << "no answer at all";
}

} // namespace
