// The sign-up screens in the application the program runs, against the in-process sandbox, which
// plays the social network's dialog too, reached from the welcome screen's REGISTER. Signing up
// with the social identity from the account step, the dialog answered with a tap on its page: an
// unknown identity goes on to the completion screen and the card and lands signed in; a known one
// signs in at once; a refusal or a closed dialog is told and leaves the step as the rider left it.
// Leaving the sign-up from each step: asked first once something was typed, back at the welcome
// screen, what had been filled in recorded.

#include "HeadlessApplicationFixture.h"

#include "rider/Account/RQCreateAccountView.h"
#include "rider/Account/RQCreateAccountViewController.h"
#include "rider/Account/RQVerifyAccountViewController.h"
#include "rider/Account/RQWelcomeVideoViewController.h"
#include "rider/Analytics/RQAnalytics.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQLogs.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQInput.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Json.h"

namespace tavo::test {
namespace {

// As the headless rider writes an alert: its title, then its message.
constexpr const char* kFacebookError = "FACEBOOK ERROR\" \"We couldn’t connect to Facebook. Please try again.";

class SignUpScreensProgramTest : public HeadlessApplicationFixture {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        rider::RQSharedRider()->setToken(std::nullopt); // A rider who never signed in.
    }

    // The welcome screen's REGISTER, tapped: the account step once it has faded in.
    std::shared_ptr<rider::RQCreateAccountViewController> openAccountStep()
    {
        launch();
        EXPECT_EQ(run("wait-tap \"welcome.register\" 10s\ntap \"welcome.register\"\nwait-tap \"signUp1.facebook\" 5s\nadvance 1s"),
            std::nullopt)
            << testing::PrintToString(lines());
        return screenShowing<rider::RQCreateAccountViewController>("signUp1.facebook");
    }
    // CONNECT WITH FACEBOOK, then the dialog's link `link` tapped.
    std::optional<std::string> answerTheDialogWith(const std::string& link)
    {
        return run("tap \"signUp1.facebook\"\nadvance 1s\nwait-tap \"" + link + "\" 15s\nadvance 500ms\ntap \"" + link + "\"\nadvance 1s");
    }
    // Whether first name, last name, e-mail, password and mobile were reported filled by the last
    // "SignUpCancel", as "1" or "0" each, then the four card flags the same way.
    std::string lastCancelFlags()
    {
        std::string flags;
        for (const char* parameter :
            { "firstName", "lastName", "email", "password", "mobile", "cardNumber", "cardMonth", "cardYear", "cardCode" }) {
            const auto values = analytics("SignUpCancel", parameter);
            flags += values.empty() ? "?" : values.back();
        }
        return flags;
    }
    // How many analytics events `name` reached the sandbox, with or without parameters.
    std::size_t recorded(const std::string& name)
    {
        const auto events = sandbox.legacyEvents();
        return static_cast<std::size_t>(std::ranges::count_if(
            events, [&](const std::string& body) { return rider::RQAnalyticsParameters::parse(body).value("eventName", "") == name; }));
    }
    std::vector<platform::Json> received(const std::string& type)
    {
        std::vector<platform::Json> bodies;
        for (const auto& message : sandbox.messages()) {
            if (message.messageType == type)
                bodies.push_back(platform::Json::parse(message.body));
        }
        return bodies;
    }
};

// What went wrong is told, and the rider stays on the step with what was typed.
TEST_F(SignUpScreensProgramTest, TheAccountStepTellsWhyTheIdentityDidNotSignIn)
{
    auto step = openAccountStep();
    ASSERT_TRUE(step);
    ASSERT_EQ(run("tap \"Email\"\nadvance 500ms\ntype \"half@example.com\"\nadvance 500ms\ntap-at 187 640\nadvance 1s"), std::nullopt)
        << testing::PrintToString(lines());

    struct Case {
        const char* name;
        std::optional<sandbox::Fault> serviceFault;
        const char* gesture; // in the dialog
        const char* alert;
    };
    const Case cases[] = {
        { "refused in the dialog", std::nullopt, "tap \"Not now\"", kFacebookError },
        { "the dialog closed", std::nullopt, "tap \"facebookDialog.cancel\"", kFacebookError },
        { "the service refuses the identity", sandbox::Fault { sandbox::FaultKind::Error, 0, "That identity is suspended.", 1 },
            "tap \"Continue as Dee\"", "SIGN-IN FAILED\" \"That identity is suspended." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.serviceFault)
            sandbox.failNext("AuthenticateThirdParty", *c.serviceFault);
        ASSERT_EQ(run(std::string("wait-tap \"signUp1.facebook\" 5s\ntap \"signUp1.facebook\"\nadvance 1s\nwait \"Not now\" 15s\nadvance 500ms\n")
                      + c.gesture + "\nadvance 1s"),
            std::nullopt)
            << testing::PrintToString(lines());
        ASSERT_TRUE(alertSays(c.alert));
        EXPECT_EQ(screenShowing<rider::RQCreateAccountViewController>("signUp1.facebook"), step);
        EXPECT_EQ(step->createAccountView()->emailInput()->valueText(), "half@example.com");
        EXPECT_FALSE(rider::RQSharedRider()->token());
    }
    const auto sent = received("AuthenticateThirdParty");
    ASSERT_EQ(sent.size(), 1u) << "only the identity the dialog granted was sent";
    EXPECT_EQ(sent[0]["credentials"].value("type", ""), "facebook");
}

// An identity nobody signed up with: the completion screen comes with what the network knows, the
// rider adds the mobile number and a card, and is signed in; the sign-up carries the identity, no
// password.
TEST_F(SignUpScreensProgramTest, ANewIdentityCompletesItsDetailsAndSignsUpByCard)
{
    ASSERT_TRUE(openAccountStep());
    ASSERT_EQ(answerTheDialogWith("Continue as Dee"), std::nullopt) << testing::PrintToString(lines());
    ASSERT_EQ(run("wait \"signUp4.next\" 15s\nadvance 1s\nread \"Email\"\nread \"First name\"\nread \"Last name\""), std::nullopt)
        << testing::PrintToString(lines());
    EXPECT_TRUE(wrote("screen RQVerifyAccountViewController")) << testing::PrintToString(lines());
    EXPECT_TRUE(wrote("read \"Email\": dee@example.com")) << testing::PrintToString(lines());
    EXPECT_TRUE(wrote("read \"First name\": Dee"));
    EXPECT_TRUE(wrote("read \"Last name\": Social"));

    // The mobile row has the keyboard once the screen has faded in.
    ASSERT_EQ(run("type \"4155550123\"\nadvance 500ms\ntap \"signUp4.next\"\n"
                  "wait-tap \"card number\" 15s\ntap \"card number\"\nadvance 500ms\ntype \"4111111111111111\"\nadvance 500ms\n"
                  "type \"0530\"\nadvance 500ms\ntype \"737\"\nadvance 500ms\ntype \"94103\"\nadvance 500ms\n"
                  "wait-tap \"linkCard.done\" 5s\ntap \"linkCard.done\"\nwait-status Looking 30s"),
        std::nullopt)
        << testing::PrintToString(lines());

    const auto authenticated = received("AuthenticateThirdParty");
    ASSERT_EQ(authenticated.size(), 1u);
    const std::string accessToken = authenticated[0]["credentials"].value("accessToken", "");
    ASSERT_FALSE(accessToken.empty());
    const auto signUps = received("SignUpClient");
    ASSERT_EQ(signUps.size(), 1u);
    const auto& form = signUps[0];
    EXPECT_EQ(form.value("thirdPartyIdentityType", ""), "facebook");
    EXPECT_EQ(form.value("thirdPartyAccessToken", ""), accessToken) << "the identity the rider signed in with";
    EXPECT_FALSE(form.contains("password"));
    EXPECT_EQ(form.value("email", ""), "dee@example.com");
    EXPECT_EQ(form.value("mobile", ""), "4155550123");
    EXPECT_EQ(form.value("firstName", ""), "Dee");
    EXPECT_FALSE(form.value("cardNumber", "").empty());
    EXPECT_TRUE(rider::RQSharedRider()->token()) << "signed in";
    EXPECT_EQ(rider::RQSharedRider()->email(), "dee@example.com");
    const auto logs = rider::RQLogs::logs();
    const auto at = logs.find(accessToken);
    EXPECT_EQ(at, std::string::npos) << "the access token never reached a log: " << (at == std::string::npos ? std::string() : logs.substr(at > 600 ? at - 600 : 0, 900));
}

// Each sign-up records its request, then its answer with the time it took, and a good one its
// success; an answer that arrives after the application went to the background is still handled,
// but its time is not recorded.
TEST_F(SignUpScreensProgramTest, TheSignUpsTimeIsRecordedUnlessTheApplicationLeftMeanwhile)
{
    ASSERT_TRUE(openAccountStep());
    ASSERT_EQ(answerTheDialogWith("Continue as Dee"), std::nullopt) << testing::PrintToString(lines());
    ASSERT_EQ(run("wait \"signUp4.next\" 15s\nadvance 1s\ntype \"4155550123\"\nadvance 500ms\ntap \"signUp4.next\"\n"
                  "wait-tap \"card number\" 15s\ntap \"card number\"\nadvance 500ms\ntype \"4111111111111111\"\nadvance 500ms\n"
                  "type \"0530\"\nadvance 500ms\ntype \"737\"\nadvance 500ms\ntype \"94103\"\nadvance 500ms"),
        std::nullopt)
        << testing::PrintToString(lines());

    // Refused: the request and the answer are recorded, no success.
    sandbox.failNext("SignUpClient", sandbox::Fault { sandbox::FaultKind::Error, 0, "Your card was declined.", 1 });
    ASSERT_EQ(run("wait-tap \"linkCard.done\" 5s\ntap \"linkCard.done\""), std::nullopt) << testing::PrintToString(lines());
    ASSERT_TRUE(alertSays("Your card was declined."));
    EXPECT_EQ(recorded("SignUpSuccess"), 0u);
    ASSERT_EQ(waitFor("the answer recorded", [&] { return !analytics("SignUpResponse", "requestGuid").empty(); }), std::nullopt);
    const auto requests = analytics("SignUpRequest", "requestGuid");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(analytics("SignUpRequest", "cardIoScans"), std::vector<std::string> { "0.0" });
    EXPECT_EQ(analytics("SignUpResponse", "requestGuid"), requests);
    EXPECT_EQ(analytics("SignUpResponse", "statusCode"), std::vector<std::string> { "200" });

    // Held by the service while the application is in the background for a moment: signed up,
    // with no time recorded.
    sandbox.failNext("SignUpClient", sandbox::Fault { sandbox::FaultKind::Hold, 0, "", 1 });
    ASSERT_EQ(run("wait-tap \"linkCard.done\" 5s\ntap \"linkCard.done\""), std::nullopt) << testing::PrintToString(lines());
    ASSERT_EQ(waitFor("the sign-up sent", [&] { return received("SignUpClient").size() == 2; }), std::nullopt);
    ASSERT_TRUE(sandbox.waitForWaiting("SignUpClient", 1, std::chrono::seconds(10)));
    platform::Application::shared().enterBackground();
    platform::Application::shared().becomeActive();
    sandbox.release("SignUpClient");
    ASSERT_EQ(run("wait-status Looking 30s"), std::nullopt) << testing::PrintToString(lines());
    ASSERT_EQ(waitFor("the success recorded", [&] { return recorded("SignUpSuccess") == 1; }), std::nullopt);
    EXPECT_EQ(analytics("SignUpRequest", "requestGuid").size(), 2u);
    EXPECT_EQ(analytics("SignUpResponse", "requestGuid"), requests) << "no time for the answer that came after";
}

// The identity of a rider with an account signs in from the account step.
TEST_F(SignUpScreensProgramTest, AKnownIdentitySignsInFromTheAccountStep)
{
    ASSERT_TRUE(sandbox.addAccount("ann@example.com", "sesame-street-42"));
    sandbox.setNextSocialIdentity({ "ann@example.com", "Ann", "Known", "https://graph.example/ann", {} });
    ASSERT_TRUE(openAccountStep());
    ASSERT_EQ(answerTheDialogWith("Continue as Ann"), std::nullopt) << testing::PrintToString(lines());
    ASSERT_EQ(run("wait-status Looking 30s"), std::nullopt) << testing::PrintToString(lines());
    EXPECT_EQ(rider::RQSharedRider()->email(), "ann@example.com");
    EXPECT_TRUE(received("SignUpClient").empty());
    EXPECT_FALSE(wrote("screen RQVerifyAccountViewController"));
}

// Each step's CANCEL leaves the sign-up for the welcome screen: at once from an empty account
// step, otherwise after the rider confirms; NO keeps the step as it was. The profile step always
// asks. What was filled in is recorded, never the card.
TEST_F(SignUpScreensProgramTest, LeavingTheSignUpAsksOnceSomethingWasTyped)
{
    struct Case {
        const char* name;
        std::string steps; // from the account step, as it has faded in
        const char* cancel;
        bool asks;
        const char* flags;
    };
    const std::string account = "tap \"Email\"\nadvance 500ms\ntype \"leaving@example.com\"\nkey return\nadvance 500ms\n"
                                "type \"4155550123\"\nkey return\nadvance 500ms\ntype \"hunter22\"\nadvance 500ms\n";
    const Case cases[] = {
        { "the account step, empty", "", "signUp1.cancel", false, "000000000" },
        { "the account step with an e-mail", "tap \"Email\"\nadvance 500ms\ntype \"half@example.com\"\nadvance 500ms\n",
            "signUp1.cancel", true, "001000000" },
        { "the profile step, its names empty", account + "tap \"signUp1.next\"\nwait \"signUp2.cancel\" 15s\nadvance 1s\n",
            "signUp2.cancel", true, "001110000" },
        { "the completion screen", "tap \"signUp1.facebook\"\nadvance 1s\nwait-tap \"Continue as Dee\" 15s\nadvance 500ms\n"
                                   "tap \"Continue as Dee\"\nwait \"signUp4.cancel\" 15s\nadvance 1s\n",
            "signUp4.cancel", true, "111000000" },
    };
    launch();
    std::size_t cancels = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(run("wait-tap \"welcome.register\" 10s\ntap \"welcome.register\"\nwait-tap \"signUp1.cancel\" 5s\nadvance 1s\n" + c.steps),
            std::nullopt)
            << testing::PrintToString(lines());
        const std::string cancel = std::string("wait-tap \"") + c.cancel + "\" 5s\ntap \"" + c.cancel + "\"";
        if (c.asks) {
            ASSERT_EQ(run(cancel), std::nullopt) << testing::PrintToString(lines());
            ASSERT_TRUE(alertSays("Are you sure you want to stop creating your account?", "NO"));
            EXPECT_FALSE(screenShowing<rider::RQWelcomeVideoViewController>("welcome.register"));
            ASSERT_EQ(run(cancel), std::nullopt) << testing::PrintToString(lines());
            ASSERT_TRUE(alertSays("Are you sure you want to stop creating your account?", "YES"));
        } else {
            ASSERT_EQ(run(cancel + "\nadvance 1s"), std::nullopt) << testing::PrintToString(lines());
            EXPECT_TRUE(rider::RQAlertController::activeAlertControllers().empty()) << "nothing to lose, nothing asked";
        }
        ASSERT_EQ(run("wait-tap \"welcome.register\" 5s"), std::nullopt) << testing::PrintToString(lines());
        ++cancels;
        ASSERT_EQ(waitFor("the cancel recorded", [&] { return analytics("SignUpCancel", "email").size() >= cancels; }), std::nullopt);
        EXPECT_EQ(lastCancelFlags(), c.flags);
    }
    EXPECT_TRUE(received("SignUpClient").empty());
}

} // namespace
} // namespace tavo::test
