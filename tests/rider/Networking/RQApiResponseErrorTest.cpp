/*
 * Checks how the error in an API answer is sorted into a kind, and which alert, if any, goes with
 * it. The fixture records alerts through the shared showAlert hook, and each answer in the table
 * is handled twice, with alerts asked for and without. The kind has to be the same both times,
 * since the switch may only affect what is shown. One more test takes the hook away altogether.
 */
#include "rider/Networking/RQApiResponseError.h"

#include "platform/foundation/Json.h"
#include "rider/Models/RQLocalizationRider.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQApiResponseErrorKind;

struct Alert {
    std::string title;
    std::string message;
    std::int32_t style;
    // Lets whole lists of alerts be compared, with title, message and style all counting.
    bool operator==(const Alert&) const = default;
};

class RQApiResponseErrorTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // Replaces a hook shared by the whole process with one that writes to this fixture, so it
        // must not be called once the fixture is gone.
        rider::RQAlertControllerHooks::shared().showAlert
            = [this](const std::string& title, const std::string& message, std::int32_t style) {
                  alerts.push_back({ title, message, style });
              };
    }
    static std::string text(const char* key)
    {
        return rider::RQSharedLocalizationRider()->localizationForStringKey(key);
    }

    std::vector<Alert> alerts;
};

TEST_F(RQApiResponseErrorTest, TellsTheKindAndShowsTheAlertOfGeneralNotAcceptableAndRateLimitErrors)
{
    const std::string error = text("error");
    const std::string serviceError = text("service_error_message");
    const std::string rateLimit = text("rate_limit_error_message");
    struct Case {
        const char* answer;
        RQApiResponseErrorKind kind;
        std::optional<Alert> alert;
    };
    // Without an "error" key there is no error, even if "data" brings a title. An error with a
    // missing, unreadable or unlisted status, such as 503, is General. 400 and 418 give their own
    // kinds but stay silent, even when the service sent texts. For 406 the title and message fall
    // back separately: "top_of_form" alone gives the localized error title with "Check the
    // number", and "subhead" wins when both are there. Status values are compared as numbers, so
    // "406" and 420.0 are recognised.
    const Case cases[] = {
        { R"({"messageType":"OK"})", RQApiResponseErrorKind::None, std::nullopt },
        { R"({"apiResponse":{"data":{"title":"T"}}})", RQApiResponseErrorKind::None, std::nullopt },
        { R"({"apiResponse":{"error":{"statusCode":555}}})", RQApiResponseErrorKind::General,
            Alert { error, serviceError, 0 } },
        { R"({"apiResponse":{"error":{"statusCode":503}}})", RQApiResponseErrorKind::General,
            Alert { error, serviceError, 0 } },
        { R"({"apiResponse":{"error":{}}})", RQApiResponseErrorKind::General,
            Alert { error, serviceError, 0 } },
        { R"({"apiResponse":{"error":{"statusCode":"406"}}})", RQApiResponseErrorKind::NotAcceptable,
            Alert { error, serviceError, 0 } },
        { R"({"apiResponse":{"error":{"statusCode":"not a status"}}})", RQApiResponseErrorKind::General,
            Alert { error, serviceError, 0 } },
        { R"({"apiResponse":{"error":{"statusCode":400},"data":{"title":"T","subhead":"S"}}})",
            RQApiResponseErrorKind::BadRequest, std::nullopt },
        { R"({"apiResponse":{"error":{"statusCode":418}}})", RQApiResponseErrorKind::Status418,
            std::nullopt },
        { R"({"apiResponse":{"error":{"statusCode":406},"data":{"title":"Card refused","subhead":"Try another"}}})",
            RQApiResponseErrorKind::NotAcceptable, Alert { "Card refused", "Try another", 0 } },
        { R"({"apiResponse":{"error":{"statusCode":406},"data":{"top_of_form":"Check the number"}}})",
            RQApiResponseErrorKind::NotAcceptable, Alert { error, "Check the number", 0 } },
        { R"({"apiResponse":{"error":{"statusCode":406},"data":{"subhead":"S","top_of_form":"F"}}})",
            RQApiResponseErrorKind::NotAcceptable, Alert { error, "S", 0 } },
        // The rate limit always says so, whatever the answer's own text.
        { R"({"apiResponse":{"error":{"statusCode":420},"data":{"title":"Slow down","subhead":"S"}}})",
            RQApiResponseErrorKind::RateLimited, Alert { "Slow down", rateLimit, 0 } },
        { R"({"apiResponse":{"error":{"statusCode":420.0}}})", RQApiResponseErrorKind::RateLimited,
            Alert { error, rateLimit, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        alerts.clear();
        auto answer = Json::parse(c.answer);
        EXPECT_EQ(rider::RQHandleApiResponseError(answer, true), c.kind);
        // The whole list is compared, so a missing alert, a second one or an unexpected one all
        // fail.
        EXPECT_EQ(alerts, c.alert ? std::vector<Alert> { *c.alert } : std::vector<Alert> {});

        // Emptied again so that the alert of the first call is not taken for one shown by the
        // second.
        alerts.clear();
        EXPECT_EQ(rider::RQHandleApiResponseError(answer, false), c.kind);
        EXPECT_TRUE(alerts.empty()) << "an alert shown though none was asked for";
    }
}

TEST_F(RQApiResponseErrorTest, WithoutTheKitsAlertControllerNothingIsShown)
{
    expectUnsetSeam("RQAlertControllerHooks.showAlert");
    // Sorting must not depend on the hook. Status 555 with alerts asked for would normally show
    // one, and here it still has to return General with nothing to call.
    rider::RQAlertControllerHooks::shared().showAlert = nullptr;
    EXPECT_EQ(
        rider::RQHandleApiResponseError(Json::parse(R"({"apiResponse":{"error":{"statusCode":555}}})"), true),
        RQApiResponseErrorKind::General);
}

} // namespace
} // namespace tavo::test
