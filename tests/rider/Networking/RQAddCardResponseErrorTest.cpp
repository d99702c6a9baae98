/*
 * Checks how the answer to adding a card becomes an error kind and at most one alert, and when a
 * payment answer counts as successful. The fixture puts a recorder in place of the shared
 * showAlert hook, so whatever would be shown lands in a list that the tests compare. Answers are
 * written as raw JSON in tables, and expected texts are looked up by localization key, so the
 * checks do not depend on the wording.
 */
#include "rider/Networking/RQAddCardResponseError.h"

#include "platform/foundation/Json.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Networking/RQApiResponseError.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQAddCardErrorKind;

// What the recorder keeps of one alert. The defaulted equality compares title, message and style
// together, so a wrong style fails a test just as a wrong text does.
struct AddCardAlert {
    std::string title;
    std::string message;
    std::int32_t style;
    bool operator==(const AddCardAlert&) const = default;
};

class RQAddCardResponseErrorTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // The hook is shared by the whole process and this lambda writes into the fixture, so it
        // is only valid while the fixture lives.
        rider::RQAlertControllerHooks::shared().showAlert
            = [this](const std::string& title, const std::string& message, std::int32_t style) {
                  alerts.push_back({ title, message, style });
              };
    }
    static std::string text(const char* key)
    {
        return rider::RQSharedLocalizationRider()->localizationForStringKey(key);
    }

    // Alerts in the order they were shown. Nothing empties the list within a test, so a test that
    // handles several answers has to clear it itself.
    std::vector<AddCardAlert> alerts;
};

TEST_F(RQAddCardResponseErrorTest, EveryErrorShowsOneAlertAndGivesItsKind)
{
    const std::string addTitle = text("add_card_error_title");
    const std::string addMessage = text("add_card_error_message");
    const std::string zipTitle = text("zip_error_title");
    const std::string zipMessage = text("zip_error_message");
    const std::string rateLimit = text("rate_limit_error_message");
    struct Case {
        const char* answer;
        RQAddCardErrorKind kind;
        // No value means that no alert may appear at all.
        std::optional<AddCardAlert> alert;
    };
    // Kind and texts are chosen separately, which the 406 entries show. With "billing_zip" alone,
    // both the kind and the texts are those of the postal code. Add "errorCode" 12 and the kind
    // falls back to General while the postal code texts stay. The same happens with the unreadable
    // code "x", so the mere presence of a code takes the decision away from "billing_zip". Title
    // and message also fall back one by one: "title" without "subhead" or "top_of_form" gives "T"
    // with the general message. Numbers written as text, such as "406" and "90001", count like
    // numbers.
    const Case cases[] = {
        // Success: no error anywhere, no alert.
        { R"({"messageType":"OK"})", RQAddCardErrorKind::None, std::nullopt },
        { R"({"messageType":"OK","apiResponse":{"data":{"uuid":"pp-1"}}})", RQAddCardErrorKind::None, std::nullopt },
        // A dispatch "Error" answer: its description, else the general message.
        { R"({"messageType":"Error","description":"Card declined"})", RQAddCardErrorKind::General,
            AddCardAlert { addTitle, "Card declined", 0 } },
        { R"({"messageType":"Error","description":""})", RQAddCardErrorKind::General,
            AddCardAlert { addTitle, addMessage, 0 } },
        { R"({"messageType":"Error"})", RQAddCardErrorKind::General, AddCardAlert { addTitle, addMessage, 0 } },
        { R"({"messageType":"Error","description":7,"apiResponse":{"data":{}}})", RQAddCardErrorKind::General,
            AddCardAlert { addTitle, addMessage, 0 } },
        // 406 with the service's texts; "subhead" wins over "top_of_form".
        { R"({"apiResponse":{"error":{"statusCode":406},"data":{"title":"T","top_of_form":"M"}}})",
            RQAddCardErrorKind::General, AddCardAlert { "T", "M", 0 } },
        { R"({"apiResponse":{"error":{"statusCode":406},"data":{"title":"T","top_of_form":"M","subhead":"S"}}})",
            RQAddCardErrorKind::General, AddCardAlert { "T", "S", 0 } },
        { R"({"apiResponse":{"error":{"statusCode":406}}})", RQAddCardErrorKind::General,
            AddCardAlert { addTitle, addMessage, 0 } },
        { R"({"apiResponse":{"error":{"statusCode":"406"},"data":{"subhead":"S"}}})", RQAddCardErrorKind::General,
            AddCardAlert { addTitle, "S", 0 } },
        // A refused postal code, also with the service's texts present.
        { R"({"apiResponse":{"error":{"statusCode":406},"data":{"billing_zip":"bad"}}})",
            RQAddCardErrorKind::BillingPostalCode, AddCardAlert { zipTitle, zipMessage, 0 } },
        { R"({"apiResponse":{"error":{"statusCode":406},"data":{"billing_zip":"bad","title":"T","subhead":"S"}}})",
            RQAddCardErrorKind::BillingPostalCode, AddCardAlert { zipTitle, zipMessage, 0 } },
        // An error code decides the kind; the texts stay as chosen.
        { R"({"apiResponse":{"error":{"statusCode":406},"data":{"billing_zip":"bad","errorCode":90001}}})",
            RQAddCardErrorKind::ServerCode90001, AddCardAlert { zipTitle, zipMessage, 0 } },
        { R"({"apiResponse":{"error":{"statusCode":406},"data":{"title":"T","errorCode":90002}}})",
            RQAddCardErrorKind::ServerCode90002, AddCardAlert { "T", addMessage, 0 } },
        { R"({"apiResponse":{"error":{"statusCode":406},"data":{"errorCode":"90001"}}})",
            RQAddCardErrorKind::ServerCode90001, AddCardAlert { addTitle, addMessage, 0 } },
        { R"({"apiResponse":{"error":{"statusCode":406},"data":{"billing_zip":"bad","errorCode":12}}})",
            RQAddCardErrorKind::General, AddCardAlert { zipTitle, zipMessage, 0 } },
        { R"({"apiResponse":{"error":{"statusCode":406},"data":{"billing_zip":"bad","errorCode":"x"}}})",
            RQAddCardErrorKind::General, AddCardAlert { zipTitle, zipMessage, 0 } },
        // Rate limited.
        { R"({"apiResponse":{"error":{"statusCode":420},"data":{"title":"T","subhead":"S"}}})",
            RQAddCardErrorKind::RateLimited, AddCardAlert { addTitle, rateLimit, 0 } },
        // Any other status, or none: the general texts, even with the service's texts present.
        { R"({"apiResponse":{"error":{"statusCode":500},"data":{"title":"T","subhead":"S"}}})",
            RQAddCardErrorKind::General, AddCardAlert { addTitle, addMessage, 0 } },
        { R"({"apiResponse":{"error":{"message":"x"}}})", RQAddCardErrorKind::General,
            AddCardAlert { addTitle, addMessage, 0 } },
        { R"({"apiResponse":{"error":null}})", RQAddCardErrorKind::General, AddCardAlert { addTitle, addMessage, 0 } },
        // The error code counts only with 406.
        { R"({"apiResponse":{"error":{"statusCode":400},"data":{"errorCode":90002}}})", RQAddCardErrorKind::General,
            AddCardAlert { addTitle, addMessage, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Without this, the alert of the previous case would still be in the list and the
        // comparison below would fail.
        alerts.clear();
        EXPECT_EQ(rider::RQHandleAddCardResponseError(Json::parse(c.answer)), c.kind);
        // Comparing with a list of exactly one alert also catches an alert that is shown twice.
        if (c.alert)
            EXPECT_EQ(alerts, std::vector<AddCardAlert> { *c.alert });
        else
            EXPECT_TRUE(alerts.empty());
    }
}

TEST_F(RQAddCardResponseErrorTest, ServerErrorCodesHaveKindsOfTheirOwn)
{
    // Only the two exact codes have a kind of their own. The neighbour 90000, zero and the negated
    // 90001 all end up as General, so neither a range nor the absolute value may be used.
    const std::pair<std::int64_t, RQAddCardErrorKind> cases[] = {
        { 90001, RQAddCardErrorKind::ServerCode90001 },
        { 90002, RQAddCardErrorKind::ServerCode90002 },
        { 90000, RQAddCardErrorKind::General },
        { 0, RQAddCardErrorKind::General },
        { -90001, RQAddCardErrorKind::General },
    };
    for (const auto& [code, kind] : cases)
        EXPECT_EQ(rider::RQAddCardErrorKindForCode(code), kind) << code;
}

TEST_F(RQAddCardResponseErrorTest, APaymentAnswerSucceedsUnlessItIsAnErrorOrCarriesOne)
{
    // An answer fails in two independent ways: its "messageType" is "Error", or its "apiResponse"
    // has an "error" key. Presence of the key is enough, so a null error fails too, and so does an
    // error next to "messageType" "OK". What shows neither sign succeeds, even the empty object or
    // the list [1,2], which has no keys to look at.
    const std::pair<const char*, bool> cases[] = {
        { R"({"messageType":"OK"})", true },
        { R"({})", true },
        { R"({"apiResponse":{"data":{"uuid":"pp-1"}}})", true },
        { R"({"messageType":"Error"})", false },
        { R"({"messageType":"Error","apiResponse":{"data":{}}})", false },
        { R"({"messageType":"OK","apiResponse":{"error":{"statusCode":406}}})", false },
        { R"({"apiResponse":{"error":null}})", false },
        { R"([1,2])", true },
    };
    for (const auto& [answer, successful] : cases)
        EXPECT_EQ(rider::RQIsPaymentResponseSuccessful(Json::parse(answer)), successful) << answer;
    // Asking whether a payment succeeded is a plain question and must not show an alert, not even
    // for the failing answers above.
    EXPECT_TRUE(alerts.empty());
}

TEST_F(RQAddCardResponseErrorTest, TheGeneralAlertForACardThatCouldNotBeSent)
{
    rider::RQShowAddCardErrorAlert();
    // The extra parentheses keep the commas inside the braces from being read as separators
    // between macro arguments.
    EXPECT_EQ(alerts, (std::vector<AddCardAlert> { { text("add_card_error_title"), text("add_card_error_message"), 0 } }));
}

} // namespace
} // namespace tavo::test
