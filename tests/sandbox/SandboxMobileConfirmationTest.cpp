// The confirmation of a rider's mobile number as the sandbox plays it over HTTP: a ride request of
// an unconfirmed rider is refused and a code "sent", the code confirms the number and nothing else
// does, a confirmed number answers a code request with 418, the control interface chooses the
// refusal of the next request, and a new number is unconfirmed until its own code comes back.

#include "sandbox/SandboxFixture.h"

#include "sandbox/SandboxMobileConfirmation.h"

namespace tavo::sandbox::test {
namespace {

// Two channels reach the same sandbox here: api() and send() speak as the rider's client, while
// control() speaks to the control interface beside it. A test sets a state on one channel and
// reads its effect on the other.
class SandboxMobileConfirmationTest : public SandboxFixture {
protected:
    void SetUp() override
    {
        SandboxFixture::SetUp();
        // The ping has to follow the base SetUp, which prepares the client that send() uses. Its
        // uuid is kept because api() builds each tunnelled URL from it.
        uuid = send(message("PingClient"))["client"]["uuid"].get<std::string>();
    }
    Json control(const std::string& path, int expectedStatus = 200, bool post = true)
    {
        auto result = post ? m_client->Post(path, "", "text/plain") : m_client->Get(path);
        EXPECT_TRUE(result) << path;
        // EXPECT_TRUE records a failure but does not stop, so a request that got no response has
        // to return here before its result is dereferenced.
        if (!result)
            return Json();
        EXPECT_EQ(result->status, expectedStatus) << path << ": " << result->body;
        // With exceptions off, a body that is no JSON gives a discarded value instead of a throw,
        // so a refusal can be checked by its status alone whatever its body holds.
        return Json::parse(result->body, nullptr, false);
    }
    // Opens the query string itself, so callers append further entries with an ampersand.
    std::string mine() const { return std::string("?token=") + kToken; }
    // The tunnelled call's "apiResponse".
    Json api(const std::string& path, Json parameters = Json::object())
    {
        // The parameters are taken by value, so adding the token leaves the caller's object as it
        // was.
        parameters["token"] = kToken;
        Json answer = send(message("ApiCommand", { { "apiMethod", "PUT" }, { "apiUrl", "/clients/" + uuid + path },
                                                    { "apiParameters", parameters } }));
        // A refused command is still an "OK" message; the refusal sits inside "apiResponse", where
        // statusOf() looks for it.
        EXPECT_EQ(answer["messageType"], "OK") << answer.dump();
        return answer["apiResponse"];
    }
    static std::optional<int> statusOf(const Json& apiResponse)
    {
        // No value means that the command was accepted, which lets a test compare both outcomes in
        // one expression.
        return apiResponse.contains("error") ? std::optional(apiResponse["error"]["statusCode"].get<int>()) : std::nullopt;
    }
    std::string uuid;
};

TEST_F(SandboxMobileConfirmationTest, AnUnconfirmedRidersRequestIsRefusedAndTheCodeSentConfirmsTheNumber)
{
    const Json state = control("/sandbox/mobile" + mine() + "&confirmed=false&optIn=true&number=4155550123&country=US");
    EXPECT_EQ(state, (Json { { "mobile", "4155550123" }, { "country", "US" }, { "confirmed", false }, { "requests", 0 } }));
    const Json client = send(message("PingClient"))["client"];
    EXPECT_EQ(client["hasConfirmedMobile"], false);
    EXPECT_EQ(client["hasToOptInSmsNotifications"], true);
    EXPECT_EQ(client["mobileDigits"], "4155550123");
    EXPECT_EQ(client["mobileCountryIso2"], "US");
    // Setting the number unconfirmed sends nothing by itself, so there is no code to read yet.
    control("/sandbox/mobile/code" + mine(), 404, false);

    const Json refused = send(message("Pickup", { { "vehicleViewId", 8 } }));
    EXPECT_EQ(refused["messageType"], "Error");
    EXPECT_EQ(refused["client"]["hasConfirmedMobile"], false) << "the answer tells the client why";
    // The refused request leaves no ride behind, but it is what sends the code read next.
    EXPECT_EQ(m_sandbox.ridesCreated(kToken), 0);
    const std::string code = control("/sandbox/mobile/code" + mine(), 200, false)["code"].get<std::string>();
    ASSERT_EQ(code.size(), 4u);
    EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos);

    // The first wrong code is picked to differ from the real one: a code of "0000" is tried as
    // "1111", any other as "0000". The number 1234 must fail for its type, even if the code
    // happens to be "1234".
    for (const Json& wrong : { Json(code == "0000" ? "1111" : "0000"), Json(""), Json(nullptr), Json(1234) }) {
        SCOPED_TRACE(wrong.dump());
        EXPECT_EQ(statusOf(api("/confirm_mobile", { { "mobile_token", wrong } })), 400);
    }
    // The right code still works after four wrong ones, so a failed try does not spend it.
    EXPECT_EQ(statusOf(api("/confirm_mobile", { { "mobile_token", code } })), std::nullopt);
    EXPECT_EQ(send(message("PingClient"))["client"]["hasConfirmedMobile"], true);
    EXPECT_EQ(statusOf(api("/confirm_mobile", { { "mobile_token", code } })), 400) << "a code works once";

    // Confirmed: a code request needs no answer but 418, with its message.
    const Json again = api("/request_mobile_confirmation");
    EXPECT_EQ(statusOf(again), 418);
    EXPECT_FALSE(again["error"].value("message", "").empty());
    // The same request that was refused at the start now goes through.
    EXPECT_EQ(send(message("Pickup", { { "vehicleViewId", 8 } }))["client"]["status"], "Dispatching");
}

TEST_F(SandboxMobileConfirmationTest, TheControlChoosesTheRefusalOfTheNextCodeRequest)
{
    control("/sandbox/mobile" + mine() + "&confirmed=false");
    struct Case {
        std::string query;
        int status;
        bool message;
    };
    // Each round arms one refusal and makes two code requests, so the second has to use up nothing
    // but its own turn and leave the next case a clean start. An empty "message" counts as none.
    for (const Case& c : std::vector<Case> { { "status=400", 400, false }, { "status=406", 406, false },
             { "status=418&message=Done", 418, true }, { "status=418&message=", 418, false }, { "status=420", 420, false },
             { "status=555", 555, false } }) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(control("/sandbox/mobile/refuse-request" + mine() + "&" + c.query)["status"], c.status);
        const Json answer = api("/request_mobile_confirmation");
        EXPECT_EQ(statusOf(answer), c.status);
        EXPECT_EQ(answer["error"].contains("message"), c.message);
        EXPECT_FALSE(answer["data"].value("title", "").empty());
        EXPECT_EQ(statusOf(api("/request_mobile_confirmation")), std::nullopt) << "only the next one";
    }
    control("/sandbox/mobile/refuse-request" + mine() + "&status=200", 400);
    control("/sandbox/mobile/refuse-request" + mine(), 400);
    control("/sandbox/mobile/refuse-request?token=nobody&status=418", 404);
    control("/sandbox/mobile?token=nobody&confirmed=false", 404);
    control("/sandbox/mobile?token=nobody", 404, false);
    // The six rounds made twelve code requests, one refused and one accepted in each, and the
    // count stands at 6: the two of a pair are not both counted.
    EXPECT_EQ(control("/sandbox/mobile" + mine(), 200, false)["requests"], 6);
}

TEST_F(SandboxMobileConfirmationTest, ANewNumberIsUnconfirmedUntilItsOwnCodeComesBack)
{
    const std::string oldCode = [&] {
        control("/sandbox/mobile" + mine() + "&confirmed=false");
        api("/request_mobile_confirmation");
        return m_sandbox.mobileConfirmation().code(kToken).value_or("");
    }();
    // The empty path addresses the rider itself, so this is a profile save and not a confirmation
    // command.
    const Json refused = api("", { { "mobile", "555" }, { "mobile_country_iso2", "CA" } });
    EXPECT_EQ(statusOf(refused), 406);
    EXPECT_FALSE(refused["data"].value("mobile", "").empty());
    EXPECT_EQ(control("/sandbox/mobile" + mine(), 200, false)["mobile"], "+15550100") << "a refused number is not kept";

    EXPECT_EQ(statusOf(api("", { { "mobile", "6045550142" }, { "mobile_country_iso2", "CA" } })), std::nullopt);
    const Json state = control("/sandbox/mobile" + mine(), 200, false);
    EXPECT_EQ(state["mobile"], "6045550142");
    EXPECT_EQ(state["country"], "CA");
    EXPECT_EQ(state["confirmed"], false);
    // No code has been requested for the new number yet, so the only code ever sent belongs to the
    // old one and must not confirm its successor.
    EXPECT_EQ(statusOf(api("/confirm_mobile", { { "mobile_token", oldCode } })), 400) << "the old number's code";
    api("/request_mobile_confirmation");
    const auto code = m_sandbox.mobileConfirmation().code(kToken);
    // Stops the test before the optional is dereferenced below.
    ASSERT_TRUE(code);
    EXPECT_EQ(statusOf(api("/confirm_mobile", { { "mobile_token", *code } })), std::nullopt);
    const Json client = send(message("PingClient"))["client"];
    EXPECT_EQ(client["hasConfirmedMobile"], true);
    EXPECT_EQ(client["mobileCountryIso2"], "CA");
}

} // namespace
} // namespace tavo::sandbox::test
