// The log-in screen in the application the program runs, against the in-process sandbox over real
// HTTP: reached from the welcome screen's LOG IN, typed into and tapped as a rider would, by
// e-mail and password and through the social network's dialog, which the sandbox plays. Also what
// must hold when sign-in goes wrong: the rider's token and form are kept, every failure is told,
// and the password is nowhere but in the digest the service got.

#include "HeadlessApplicationFixture.h"

#include "rider/Account/RQFacebookWebDialogViewController.h"
#include "rider/Account/RQFacebookZero.h"
#include "rider/Account/RQLoginViewController.h"
#include "rider/Account/RQVerifyAccountViewController.h"
#include "rider/Account/RQAccountInfo.h"
#include "rider/App/RQLaunchComponents.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/App/RQWindow.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Networking/RQService.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQInput.h"
#include "rider/UI/RQLineBoundedLabel.h"
#include "rider/UI/RQTitleBar.h"
#include "sandbox/SandboxAccounts.h"
#include "sandbox/SandboxLogin.h"
#include "support/Snapshots.h"
#include "support/Taps.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/location/LocationSource.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tavo::test {
namespace {

constexpr const char* kEmail = "ann@example.com";
constexpr const char* kPassword = "sesame-street-42";

class LoginScreenTest : public HeadlessApplicationFixture {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        // Nobody signed in: the program starts at the welcome screen.
        rider::RQSharedRider()->setToken(std::nullopt);
        ASSERT_TRUE(sandbox.addAccount(kEmail, kPassword));
    }

    // The welcome screen's LOG IN, tapped; the log-in screen once it has faded in.
    std::shared_ptr<rider::RQLoginViewController> openFromWelcome()
    {
        if (!delegate)
            launch();
        EXPECT_EQ(run("wait-tap \"welcome.signIn\" 10s\ntap \"welcome.signIn\"\nadvance 3s"), std::nullopt)
            << testing::PrintToString(lines());
        return loginScreen();
    }

    static std::shared_ptr<rider::RQLoginViewController> loginScreen()
    {
        return std::dynamic_pointer_cast<rider::RQLoginViewController>(rider::RQSharedRootContainerRider()->rootViewController());
    }

    // Taps the row's field and types `text` into it.
    testing::AssertionResult typeInto(rider::RQLoginViewController& screen, std::size_t row, const std::string& text)
    {
        const auto& fields = screen.inputTableView()->textFields();
        if (row >= fields.size())
            return testing::AssertionFailure() << "no row " << row;
        if (auto tapped = tap(*fields[row]); !tapped)
            return tapped;
        // The form may move for the keyboard.
        if (auto error = run("advance 500ms"))
            return testing::AssertionFailure() << *error;
        if (text.empty())
            return testing::AssertionSuccess();
        if (auto error = run("type \"" + text + "\"\nadvance 300ms"))
            return testing::AssertionFailure() << *error;
        return testing::AssertionSuccess();
    }

    std::vector<sandbox::LoggedMessage> sent(const std::string& type)
    {
        std::vector<sandbox::LoggedMessage> found;
        for (auto& message : sandbox.messages()) {
            if (message.messageType == type)
                found.push_back(std::move(message));
        }
        return found;
    }

    // The last alert the headless rider saw, as drawn; empty when none.
    std::string lastAlert()
    {
        std::string last;
        for (const auto& line : lines()) {
            if (line.starts_with("alert "))
                last = line;
        }
        return last;
    }

    void expectOneLoginAfterWaitingForALocation(bool fixArrives);

    std::string lastLines()
    {
        const auto all = lines();
        const auto count = std::min<std::size_t>(12, all.size());
        return testing::PrintToString(std::vector<std::string>(all.end() - static_cast<std::ptrdiff_t>(count), all.end()));
    }

    // Taps the row and deletes what it holds.
    testing::AssertionResult clearRow(rider::RQLoginViewController& screen, std::size_t row)
    {
        const auto& input = row == 0 ? static_cast<rider::RQInput&>(*screen.emailInput()) : *screen.passwordInput();
        const std::size_t length = input.valueText().size();
        if (auto typed = typeInto(screen, row, ""); !typed)
            return typed;
        for (std::size_t i = 0; i < length; ++i) {
            if (auto error = run("key backspace"))
                return testing::AssertionFailure() << *error;
        }
        return testing::AssertionSuccess();
    }

    bool loadingShows() const
    {
        auto window = rider::RQWindow::mainAppWindow();
        return window && window->loadingView();
    }
};

TEST_F(LoginScreenTest, TheWelcomeScreensLogInOpensTheScreenWithTheSocialButton)
{
    platform::Screen::main().setSize(platform::Screen::kSize375x667);
    auto screen = openFromWelcome();
    ASSERT_TRUE(screen) << "the log-in screen is the root screen itself";
    EXPECT_TRUE(wrote("screen RQLoginViewController")) << testing::PrintToString(lines());
    EXPECT_FALSE(screen->forceHideFacebookButton());
    EXPECT_EQ(read(*screen->titleBar()->titleLabel()), "SIGN IN");
    EXPECT_EQ(read(*screen->facebookButton()), "CONNECT WITH FACEBOOK");
    EXPECT_EQ(read(*screen->orLineBoundedLabel()), "OR");
    EXPECT_EQ(read(*screen->forgotPasswordButton()), "FORGOT PASSWORD?");
    EXPECT_FALSE(screen->titleBar()->rightButton()->isEnabled()) << "done waits for both rows";
    // With the social button offered nothing has the focus, and the form sits below the divider.
    EXPECT_FALSE(platform::Keyboard::shared().isVisible());
    EXPECT_DOUBLE_EQ(screen->facebookButton()->frame().y(), rider::RQTitleBar::height() + 12);
    EXPECT_DOUBLE_EQ(screen->inputTableView()->frame().y(), screen->orLineBoundedLabel()->frame().maxY() + 20);
    expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), "login-empty-375x667.png");

    // Cancel fades the screen out and the welcome screen comes back.
    ASSERT_TRUE(tap(*screen->titleBar()->leftButton()));
    ASSERT_EQ(run("advance 1s\nwait \"welcome.signIn\" 5s"), std::nullopt) << testing::PrintToString(lines());
    EXPECT_FALSE(loginScreen());
}

TEST_F(LoginScreenTest, SignsInWithEmailAndPasswordAndTheServiceGetsOnlyTheDigest)
{
    auto screen = openFromWelcome();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(typeInto(*screen, 0, kEmail));
    ASSERT_TRUE(typeInto(*screen, 1, kPassword));
    EXPECT_EQ(read(*screen->inputTableView()->textFields()[1]).find(kPassword), std::string::npos) << "a secret field shows dots";
    EXPECT_TRUE(screen->titleBar()->rightButton()->isEnabled());
    ASSERT_EQ(run("wait-tap \"login.done\" 15s\ntap \"login.done\""), std::nullopt) << testing::PrintToString(lines());
    ASSERT_EQ(run("wait-status Looking 30s\nadvance 1s"), std::nullopt) << testing::PrintToString(lines());

    EXPECT_TRUE(wrote("screen RQPanelNavigationViewController")) << testing::PrintToString(lines());
    ASSERT_TRUE(rider::RQSharedRider()->token());
    EXPECT_EQ(rider::RQSharedRider()->email(), kEmail);
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey("username"), std::optional<std::string>(kEmail));
    const auto logins = sent("Login");
    ASSERT_EQ(logins.size(), 1u);
    const auto body = platform::Json::parse(logins[0].body);
    EXPECT_EQ(body["email"], kEmail);
    EXPECT_EQ(body["password"], rider::RQLoginPasswordDigest(kPassword));
    EXPECT_FALSE(body.contains("token")) << "sent without a token";
    EXPECT_EQ(logins[0].body.find(kPassword), std::string::npos);
    EXPECT_TRUE(screen->passwordInput()->valueText().empty()) << "the password is forgotten once signed in";
}

// The client's digest is the one the service checks, for any text.
TEST(LoginDigestTest, TheClientAndTheServiceDigestAlike)
{
    for (const char* password : { "secret", "", "Pässwörd", "密码密码密码", "emoji 😀 pass", "a\xFF\xFE", "\xED\xA0\x80 lone" }) {
        SCOPED_TRACE(password);
        EXPECT_EQ(rider::RQLoginPasswordDigest(password), sandbox::loginPasswordDigest(password));
    }
}

TEST_F(LoginScreenTest, TheChecksComeBeforeAnythingIsSent)
{
    const struct {
        const char* name;
        const char* email;
        const char* password;
        bool pressReturn; // else "done"
        const char* alert;
        bool sends;
    } cases[] = {
        { "4 characters", kEmail, "1234", false, "Your password must have at least 5 characters.", false },
        { "short password first, even with no e-mail", "", "1234", true, "Your password must have at least 5 characters.", false },
        { "4 characters of 2 bytes each", kEmail, "éééé", false, "Your password must have at least 5 characters.", false },
        { "no e-mail", "", "12345", true, "Please enter your email address.", false },
        { "5 characters, wrong", kEmail, "12345", false, "Wrong e-mail or password.", true },
        { "unknown e-mail", "nobody@example.com", kPassword, true, "Wrong e-mail or password.", true },
    };
    launch();
    std::size_t sentBefore = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = openFromWelcome();
        ASSERT_TRUE(screen);
        // The last e-mail typed comes back: cleared first.
        ASSERT_TRUE(clearRow(*screen, 0));
        ASSERT_TRUE(typeInto(*screen, 0, c.email));
        ASSERT_TRUE(typeInto(*screen, 1, c.password));
        EXPECT_EQ(screen->titleBar()->rightButton()->isEnabled(), std::string(c.email).size() > 0);
        if (c.pressReturn)
            ASSERT_EQ(run("key return\nadvance 300ms"), std::nullopt);
        else
            ASSERT_EQ(run("wait-tap \"login.done\" 15s\ntap \"login.done\""), std::nullopt) << testing::PrintToString(lines());
        ASSERT_TRUE(alertSays(c.alert));
        EXPECT_EQ(sent("Login").size(), sentBefore + (c.sends ? 1 : 0));
        sentBefore = sent("Login").size();
        EXPECT_FALSE(loadingShows());
        // The form stays as it was, and the e-mail is remembered for next time.
        EXPECT_EQ(screen->emailInput()->valueText(), c.email);
        EXPECT_EQ(screen->passwordInput()->valueText(), c.password);
        EXPECT_EQ(platform::UserDefaults::standard().stringForKey("username"), std::optional<std::string>(c.email));
        EXPECT_EQ(loginScreen(), screen);
        EXPECT_FALSE(rider::RQSharedRider()->token());
        ASSERT_TRUE(tap(*screen->titleBar()->leftButton()));
        ASSERT_EQ(run("advance 1s"), std::nullopt);
    }
    // The next screen starts with the last e-mail typed.
    auto screen = openFromWelcome();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->emailInput()->valueText(), "nobody@example.com");
}

// Without a fix yet (services on, permission not denied), the log-in waits for the first one or
// 15 seconds, whichever comes first, and sends once.
void LoginScreenTest::expectOneLoginAfterWaitingForALocation(bool fixArrives)
{
    platform::SharedInstances::destroy<platform::LocationSource>();
    platform::LocationSource::shared().setAnswerToAuthorizationRequest(platform::AuthorizationStatus::AuthorizedWhenInUse);
    auto screen = openFromWelcome();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(typeInto(*screen, 0, "nobody@example.com"));
    ASSERT_TRUE(typeInto(*screen, 1, "wrong-pass"));
    ASSERT_EQ(run("wait-tap \"login.done\" 15s\ntap \"login.done\"\nadvance 10s"), std::nullopt) << testing::PrintToString(lines());
    EXPECT_TRUE(screen->waitingForLocation());
    EXPECT_TRUE(loadingShows());
    EXPECT_TRUE(sent("Login").empty()) << "held back";
    if (fixArrives) {
        platform::LocationSource::shared().pushLocation(platform::Location(kDevice));
    } else {
        ASSERT_EQ(run("advance 4900ms"), std::nullopt);
        EXPECT_TRUE(sent("Login").empty()) << "not before 15 s";
        ASSERT_EQ(run("advance 100ms"), std::nullopt);
    }
    ASSERT_TRUE(alertSays("Wrong e-mail or password."));
    EXPECT_FALSE(screen->waitingForLocation());
    EXPECT_FALSE(screen->hasLocationTimeoutTimer());
    // A fix or the timer later sends nothing more.
    platform::LocationSource::shared().pushLocation(platform::Location({ 37.78, -122.41 }));
    ASSERT_EQ(run("advance 20s"), std::nullopt);
    const auto logins = sent("Login");
    ASSERT_EQ(logins.size(), 1u);
    const auto body = platform::Json::parse(logins[0].body);
    if (fixArrives) {
        EXPECT_NEAR(body.value("latitude", 0.0), kDevice.latitude, 1e-6) << "with the fix it waited for";
    }
}

TEST_F(LoginScreenTest, ALocationThatArrivesSendsTheLogIn)
{
    expectOneLoginAfterWaitingForALocation(true);
}

TEST_F(LoginScreenTest, WithoutALocationTheLogInGoesAfter15Seconds)
{
    expectOneLoginAfterWaitingForALocation(false);
}

// A social identity unknown to the service, completed with the e-mail of an existing account: the
// completion screen offers the log-in for that e-mail, which comes without the social button and
// with the keyboard on the password row, and signs the rider in.
TEST_F(LoginScreenTest, TheCompletionScreensSignInOpensTheScreenWithItsEmail)
{
    auto screen = openFromWelcome();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(tap(*screen->facebookButton()));
    ASSERT_EQ(run("advance 1s\nwait \"Continue as Dee\" 15s\nadvance 500ms\ntap \"Continue as Dee\"\n"
                  "wait \"signUp4.next\" 15s\nadvance 1s"),
        std::nullopt)
        << lastLines();
    // The mobile row has the keyboard; the e-mail the network gave is changed to the account's.
    std::string script = "type \"4155550123\"\nadvance 500ms\ntap \"Email\"\nadvance 500ms\n";
    for (std::size_t i = 0; i < std::string_view("dee@example.com").size(); ++i)
        script += "key backspace\n";
    script += std::string("type \"") + kEmail + "\"\nadvance 500ms\ntap \"signUp4.next\"";
    ASSERT_EQ(run(script), std::nullopt) << lastLines();
    ASSERT_TRUE(alertSays("An account with this email already exists. Please sign in.", "SIGN IN"));
    ASSERT_EQ(run("advance 1s"), std::nullopt);

    screen = loginScreen();
    ASSERT_TRUE(screen) << lastLines();
    EXPECT_EQ(screen->emailInput()->valueText(), kEmail);
    EXPECT_TRUE(screen->forceHideFacebookButton());
    EXPECT_TRUE(screen->facebookButton()->isHidden());
    EXPECT_FALSE(tap(*screen->facebookButton()));
    EXPECT_DOUBLE_EQ(screen->inputTableView()->frame().y(), rider::RQTitleBar::height() + 12);
    EXPECT_TRUE(screen->inputTableView()->textFields()[1]->isFirstResponder()) << "the e-mail is there: the password next";

    ASSERT_EQ(run(std::string("type \"") + kPassword + "\"\nadvance 300ms\nkey return\nwait-status Looking 30s"), std::nullopt)
        << lastLines();
    EXPECT_EQ(rider::RQSharedRider()->email(), kEmail);
}

// What goes wrong is always told, nothing typed is lost, and the token a rider had stays: a
// refused or failed sign-in must not sign anybody out.
TEST_F(LoginScreenTest, FailuresAreToldAndKeepTheRidersToken)
{
    // A rider who holds a token (one the service knows only by a wallet, say) and logs in from
    // the prompt that takes the account menu's place.
    rider::RQSharedRider()->setToken(std::string(kToken));
    ASSERT_TRUE(sandbox.setWalletOnly(kToken, true));
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nadvance 2s"), std::nullopt) << lastLines();
    ASSERT_EQ(waitFor("the wallet rider",
                  [] { return rider::RQSharedRider()->registrationStatus() == rider::kRQRegistrationStatusApplePayAuthenticated; }),
        std::nullopt);
    ASSERT_EQ(run("tap \"title bar account button\"\nwait-tap \"noAccount.logIn\" 10s\nadvance 1s\ntap \"noAccount.logIn\"\n"
                  "advance 2s\nwait \"login.forgotPassword\" 10s\nadvance 1s"),
        std::nullopt)
        << lastLines();
    auto screen = screenShowing<rider::RQLoginViewController>("login.forgotPassword");
    ASSERT_TRUE(screen);
    ASSERT_TRUE(typeInto(*screen, 0, kEmail));
    const auto status = rider::RQSharedRider()->registrationStatus();

    const struct {
        const char* name;
        sandbox::Fault fault;
        const char* alert;
    } cases[] = {
        // Every attempt fails, the retries too, however many the dispatch's shared retry count
        // allows by then.
        { "no answer at all", { sandbox::FaultKind::Refuse, 0, "", 0 }, "Network error. Please try again." },
        { "server error", { sandbox::FaultKind::ServerError, 500, "", 0 }, "Network error. Please try again." },
        { "refused with a reason", { sandbox::FaultKind::Error, 0, "Your account is locked.", 1 }, "Your account is locked." },
    };
    ASSERT_TRUE(typeInto(*screen, 1, kPassword));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sandbox.failNext("Login", c.fault);
        ASSERT_EQ(run("wait-tap \"login.done\" 15s\ntap \"login.done\""), std::nullopt) << testing::PrintToString(lines());
        ASSERT_TRUE(alertSays(c.alert));
        sandbox.clearFaults("Login");
        EXPECT_FALSE(loadingShows()) << "the loading panel went";
        EXPECT_EQ(rider::RQSharedRider()->token(), std::optional<std::string>(kToken));
        EXPECT_EQ(rider::RQSharedRider()->registrationStatus(), status);
        EXPECT_EQ(screen->emailInput()->valueText(), kEmail);
        EXPECT_EQ(screen->passwordInput()->valueText(), kPassword);
        EXPECT_EQ(screenShowing<rider::RQLoginViewController>("login.forgotPassword"), screen);
    }
    // A plain wrong password keeps the token too.
    ASSERT_TRUE(typeInto(*screen, 1, "x"));
    ASSERT_EQ(run("wait-tap \"login.done\" 15s\ntap \"login.done\""), std::nullopt) << testing::PrintToString(lines());
    ASSERT_TRUE(alertSays("Wrong e-mail or password."));
    EXPECT_EQ(rider::RQSharedRider()->token(), std::optional<std::string>(kToken));
}

// Each e-mail log-in records its request and then its answer with the time it took; an answer
// that arrives after the application went to the background is still handled, but its time is
// not recorded.
TEST_F(LoginScreenTest, TheLogInsTimeIsRecordedUnlessTheApplicationLeftMeanwhile)
{
    auto screen = openFromWelcome();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(typeInto(*screen, 0, kEmail));
    ASSERT_TRUE(typeInto(*screen, 1, "wrong-password"));
    ASSERT_EQ(run("wait-tap \"login.done\" 15s\ntap \"login.done\""), std::nullopt) << lastLines();
    ASSERT_TRUE(alertSays("Wrong e-mail or password."));
    ASSERT_EQ(waitFor("the answer recorded", [&] { return !analytics("SignInResponse", "requestGuid").empty(); }), std::nullopt);
    const auto requests = analytics("SignInRequest", "requestGuid");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].empty());
    EXPECT_EQ(analytics("SignInResponse", "requestGuid"), requests);
    EXPECT_EQ(analytics("SignInResponse", "statusCode"), std::vector<std::string> { "200" });
    const auto latency = analytics("SignInResponse", "latency");
    ASSERT_EQ(latency.size(), 1u);
    EXPECT_GE(std::stod(latency[0]), 0.0);

    // The service holds the answer while the application is in the background for a moment.
    sandbox.failNext("Login", sandbox::Fault { sandbox::FaultKind::Hold, 0, "", 1 });
    ASSERT_EQ(run("wait-tap \"login.done\" 15s\ntap \"login.done\""), std::nullopt) << lastLines();
    ASSERT_EQ(waitFor("the log-in sent", [&] { return sent("Login").size() == 2; }), std::nullopt);
    ASSERT_TRUE(sandbox.waitForWaiting("Login", 1, std::chrono::seconds(10)));
    platform::Application::shared().enterBackground();
    platform::Application::shared().becomeActive();
    sandbox.release("Login");
    ASSERT_TRUE(alertSays("Wrong e-mail or password.")) << "the answer is still handled";
    ASSERT_EQ(waitFor("the second request recorded", [&] { return analytics("SignInRequest", "requestGuid").size() == 2; }),
        std::nullopt);
    ASSERT_EQ(run("advance 10s"), std::nullopt);
    EXPECT_EQ(analytics("SignInResponse", "requestGuid"), requests) << "no time for the answer that came after";
}

// The social network's dialog, played by the sandbox, in the program's own web view: an identity
// with an account signs in; an unknown one is asked to sign up; refusing or closing the dialog
// tells the rider; a refused token is told as the service words it.
TEST_F(LoginScreenTest, TheSocialDialogSignsInOrAsksForASignUp)
{
    auto screen = openFromWelcome();
    ASSERT_TRUE(screen);
    const auto dialog = [&]() -> std::shared_ptr<rider::RQFacebookWebDialogViewController> {
        return std::dynamic_pointer_cast<rider::RQFacebookWebDialogViewController>(screen->presentedViewController());
    };

    // Refused in the dialog; what the rider had typed is still there afterwards.
    ASSERT_TRUE(typeInto(*screen, 1, "half-typed"));
    ASSERT_EQ(run("tap-at 187 620\nadvance 1s"), std::nullopt);
    ASSERT_TRUE(tap(*screen->facebookButton()));
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    ASSERT_TRUE(dialog()) << "the dialog in our web view";
    EXPECT_TRUE(dialog()->url().starts_with(sandbox.baseUrl() + "/dialog/oauth?client_id="));
    ASSERT_EQ(run("wait \"Not now\" 15s\nadvance 500ms\ntap \"Not now\"\nadvance 1s"), std::nullopt) << testing::PrintToString(lines());
    EXPECT_FALSE(dialog());
    ASSERT_TRUE(alertSays("We couldn’t connect to Facebook. Please try again."));
    EXPECT_EQ(screen->passwordInput()->valueText(), "half-typed");

    // Closed with cancel.
    ASSERT_TRUE(tap(*screen->facebookButton()));
    ASSERT_EQ(run("advance 1s\ntap \"facebookDialog.cancel\"\nadvance 1s"), std::nullopt) << testing::PrintToString(lines());
    ASSERT_TRUE(alertSays("We couldn’t connect to Facebook. Please try again."));
    EXPECT_TRUE(sent("AuthenticateThirdParty").empty());

    // A refused token: the service's words.
    sandbox::Fault refusal { sandbox::FaultKind::Error, 0, "That identity is suspended.", 1 };
    sandbox.failNext("AuthenticateThirdParty", refusal);
    ASSERT_TRUE(tap(*screen->facebookButton()));
    ASSERT_EQ(run("advance 1s\nwait \"Continue as Dee\" 15s\nadvance 500ms\ntap \"Continue as Dee\"\nadvance 1s"), std::nullopt)
        << testing::PrintToString(lines());
    ASSERT_TRUE(alertSays("That identity is suspended."));
    EXPECT_FALSE(loadingShows());

    // An identity nobody signed up with: the container is told to sign up with its record.
    ASSERT_TRUE(tap(*screen->facebookButton()));
    ASSERT_EQ(run("advance 1s\nwait \"Continue as Dee\" 15s\nadvance 500ms\ntap \"Continue as Dee\"\nadvance 1s"), std::nullopt);
    ASSERT_EQ(waitFor("the sign-up", [] { return !loginScreen(); }), std::nullopt) << testing::PrintToString(lines());
    EXPECT_TRUE(wrote("screen RQVerifyAccountViewController")) << testing::PrintToString(lines());
    const auto authenticated = sent("AuthenticateThirdParty");
    ASSERT_EQ(authenticated.size(), 2u);
    const auto body = platform::Json::parse(authenticated.back().body);
    EXPECT_EQ(body["credentials"]["type"], "facebook");
    const std::string token = body["credentials"]["accessToken"];
    EXPECT_TRUE(token.ends_with("==")) << "the whole token, padding and all: " << token;
    EXPECT_FALSE(body.contains("token"));
    EXPECT_FALSE(rider::RQSharedRider()->token());
    // The completion screen's record goes on with the identity it signed in with, so that the
    // sign-up form sends the same token.
    auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(
        rider::RQSharedRootContainerRider()->rootViewController());
    ASSERT_TRUE(navigation);
    auto completion = std::dynamic_pointer_cast<rider::RQVerifyAccountViewController>(navigation->topViewController());
    ASSERT_TRUE(completion);
    const auto& record = *completion->accountInfo();
    EXPECT_EQ(record.thirdPartyIdentityType(), std::optional<std::string>("facebook"));
    ASSERT_TRUE(record.thirdPartyAccessToken());
    EXPECT_EQ(record.thirdPartyAccessToken()->reveal(), token);

    // The identity of a rider with an account: signed in, on to the panel. The rider leaves the
    // sign-up for the welcome screen and logs in again.
    sandbox.setNextSocialIdentity({ kEmail, "Ann", "Known", "https://graph.example/ann", {} });
    ASSERT_EQ(run("wait-tap \"signUp4.cancel\" 10s\ntap \"signUp4.cancel\""), std::nullopt) << lastLines();
    ASSERT_TRUE(alertSays("Are you sure you want to stop creating your account?", "YES"));
    screen = openFromWelcome();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(tap(*screen->facebookButton()));
    ASSERT_EQ(run("advance 1s\nwait \"Continue as Ann\" 15s\nadvance 500ms\ntap \"Continue as Ann\"\nwait-status Looking 30s"),
        std::nullopt)
        << lastLines();
    EXPECT_EQ(rider::RQSharedRider()->email(), kEmail);
    // The token never reached a log.
    EXPECT_EQ(rider::RQLogs::logs().find(token), std::string::npos);
}

// The dialog loads web pages only; the application's callback goes to the parser, once, and any
// other link on the network's page is refused where the rider taps it.
TEST_F(LoginScreenTest, TheDialogRefusesLinksOfOtherSchemes)
{
    const std::string dialogPage = sandbox.baseUrl() + "/dialog/oauth?client_id=" + rider::kRQSocialLoginAppID
        + "&redirect_uri=fb" + rider::kRQSocialLoginAppID + "%3A%2F%2Fauthorize";
    sandbox::SocialIdentity identity;
    identity.otherLinks = {
        { "Run a script", "javascript:alert(1)" },
        { "Open a file", "file:///etc/passwd" },
        { "Another application", "tavo://deeplink?x=1" },
        { "Some data", "data:text/html,hi" },
        { "Another application's callback", "fb999://authorize#access_token=STOLEN" },
        { "Nearly our callback", std::string("fb") + rider::kRQSocialLoginAppID + "://authorizeX#access_token=STOLEN" },
        { "Start again", dialogPage },
    };
    sandbox.setNextSocialIdentity(identity);
    auto screen = openFromWelcome();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(tap(*screen->facebookButton()));
    ASSERT_EQ(run("advance 1s\nwait \"Start again\" 15s\nadvance 500ms"), std::nullopt) << lastLines();
    auto dialog = std::dynamic_pointer_cast<rider::RQFacebookWebDialogViewController>(screen->presentedViewController());
    ASSERT_TRUE(dialog);
    const auto pageShown = [&] {
        const auto& request = dialog->webView()->request();
        return request ? request->url : std::string();
    };
    const std::string firstPage = pageShown();
    const auto refusals = [&](const std::string& scheme) {
        const std::string refused = "refused a link of scheme \"" + scheme + "\"";
        return std::ranges::count_if(loggedLines(), [&](const std::string& line) { return line.find(refused) != std::string::npos; });
    };
    for (std::size_t i = 0; i + 1 < identity.otherLinks.size(); ++i) {
        const auto& [text, address] = identity.otherLinks[i];
        SCOPED_TRACE(text);
        const std::string scheme = address.substr(0, address.find(':'));
        const auto refusedBefore = refusals(scheme);
        ASSERT_EQ(run("tap \"" + text + "\"\nadvance 1s"), std::nullopt) << lastLines();
        // A link of the application's own scheme goes to the callback parser, which does not
        // take it; any other is refused by the dialog, which says so.
        const bool ownScheme = scheme == std::string("fb") + rider::kRQSocialLoginAppID;
        EXPECT_EQ(refusals(scheme), refusedBefore + (ownScheme ? 0 : 1)) << "refused where the rider tapped it";
        EXPECT_EQ(screen->presentedViewController(), dialog) << "the dialog stays";
        EXPECT_EQ(pageShown(), firstPage) << "nothing was loaded";
        EXPECT_TRUE(rider::RQFacebookZero::sharedInstance()->hasPendingCallbacks()) << "nothing delivered";
    }
    EXPECT_TRUE(sent("AuthenticateThirdParty").empty());
    for (const auto& line : loggedLines())
        EXPECT_EQ(line.find("STOLEN"), std::string::npos) << line;

    // A web page of the network's loads in place, and its grant still signs the rider in.
    ASSERT_EQ(run("tap \"Start again\"\nadvance 1s\nwait-tap \"Continue as Dee\" 15s"), std::nullopt) << lastLines();
    EXPECT_EQ(screen->presentedViewController(), dialog);
    EXPECT_NE(pageShown(), firstPage);
    ASSERT_EQ(run("advance 500ms\ntap \"Continue as Dee\"\nadvance 1s"), std::nullopt) << lastLines();
    EXPECT_EQ(waitFor("the sign-up", [] { return !loginScreen(); }), std::nullopt) << lastLines();
    EXPECT_EQ(sent("AuthenticateThirdParty").size(), 1u);
}

TEST_F(LoginScreenTest, ForgotPasswordOpensTheServicesPage)
{
    auto screen = openFromWelcome();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(tap(*screen->forgotPasswordButton()));
    const auto& opened = platform::Application::shared().openedURLsForTesting();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), "https://www.tavo.com/forgot-password");
}

// The social button goes while the keyboard is up and comes back only when the rider taps the
// background; a rider in mainland China (or of its locale) never sees it.
TEST_F(LoginScreenTest, TheSocialButtonMakesRoomForTheKeyboard)
{
    auto screen = openFromWelcome();
    ASSERT_TRUE(screen);
    const double formTop = screen->inputTableView()->frame().y();
    ASSERT_TRUE(typeInto(*screen, 0, ""));
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    EXPECT_TRUE(screen->facebookButton()->isHidden());
    EXPECT_DOUBLE_EQ(screen->inputTableView()->frame().y(), screen->facebookButton()->frame().y());
    EXPECT_FALSE(tap(*screen->facebookButton())) << "gone from under the finger";
    ASSERT_EQ(run("tap-at 187 600\nadvance 1s"), std::nullopt);
    EXPECT_FALSE(screen->facebookButton()->isHidden());
    EXPECT_DOUBLE_EQ(screen->inputTableView()->frame().y(), formTop);
    EXPECT_TRUE(tap(*screen->facebookButton()));
    ASSERT_EQ(run("advance 1s\ntap \"facebookDialog.cancel\"\nadvance 1s\ntap \"OK\"\nadvance 1s"), std::nullopt);

    platform::Locale::setCurrentForTesting("zh_CN");
    auto china = std::make_shared<rider::RQLoginViewController>(std::nullopt, true);
    EXPECT_TRUE(china->forceHideFacebookButton());
    platform::Locale::setCurrentForTesting("zh_TW");
    EXPECT_FALSE(std::make_shared<rider::RQLoginViewController>(std::nullopt, true)->forceHideFacebookButton());
    platform::Locale::setCurrentForTesting(std::nullopt);
}

TEST_F(LoginScreenTest, SnapshotsOfTheEmptyAndRefusedScreenOnTheSmallPhone)
{
    platform::Screen::main().setSize(platform::Screen::kSize320x568);
    auto screen = openFromWelcome();
    ASSERT_TRUE(screen);
    expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), "login-empty-320x568.png");
    ASSERT_TRUE(typeInto(*screen, 0, kEmail));
    ASSERT_TRUE(typeInto(*screen, 1, "wrong-password"));
    ASSERT_EQ(run("wait-tap \"login.done\" 15s\ntap \"login.done\""), std::nullopt) << testing::PrintToString(lines());
    ASSERT_EQ(waitFor("the refusal", [&] { return lastAlert().find("Wrong e-mail") != std::string::npos; }), std::nullopt);
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), "login-error-320x568.png");
}

TEST_F(LoginScreenTest, SnapshotOfTheRefusedScreen)
{
    platform::Screen::main().setSize(platform::Screen::kSize375x667);
    auto screen = openFromWelcome();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(typeInto(*screen, 0, kEmail));
    ASSERT_TRUE(typeInto(*screen, 1, "wrong-password"));
    ASSERT_EQ(run("wait-tap \"login.done\" 15s\ntap \"login.done\""), std::nullopt) << testing::PrintToString(lines());
    ASSERT_EQ(waitFor("the refusal", [&] { return lastAlert().find("Wrong e-mail") != std::string::npos; }), std::nullopt);
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), "login-error-375x667.png");
}

// After signing in, out and failing to sign in, no password typed on the screen is in any file of
// the data directory or in any log: only its digest reached the service.
TEST_F(LoginScreenTest, NoPasswordIsLeftInAFileOrALog)
{
    auto screen = openFromWelcome();
    ASSERT_TRUE(screen);
    const std::string wrong = "wrong-but-secret-77";
    ASSERT_TRUE(typeInto(*screen, 0, kEmail));
    ASSERT_TRUE(typeInto(*screen, 1, wrong));
    ASSERT_EQ(run("wait-tap \"login.done\" 15s\ntap \"login.done\""), std::nullopt) << testing::PrintToString(lines());
    ASSERT_TRUE(alertSays("Wrong e-mail or password."));
    ASSERT_TRUE(typeInto(*screen, 1, ""));
    for (std::size_t i = 0; i < wrong.size(); ++i)
        ASSERT_EQ(run("key backspace"), std::nullopt);
    ASSERT_TRUE(typeInto(*screen, 1, kPassword));
    ASSERT_EQ(run("wait-tap \"login.done\" 15s\ntap \"login.done\""), std::nullopt) << testing::PrintToString(lines());
    ASSERT_EQ(run("wait-status Looking 30s\nadvance 2s"), std::nullopt) << testing::PrintToString(lines());
    platform::UserDefaults::standard().synchronize();

    for (const std::string& secret : { std::string(kPassword), wrong }) {
        SCOPED_TRACE(secret);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dataDir())) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream file(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << file.rdbuf();
            EXPECT_EQ(bytes.str().find(secret), std::string::npos) << entry.path();
        }
        EXPECT_EQ(rider::RQLogs::logs().find(secret), std::string::npos);
        for (const auto& line : loggedLines())
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        for (const auto& line : lines())
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        for (const auto& message : sandbox.messages())
            EXPECT_EQ(message.body.find(secret), std::string::npos) << message.body;
    }
    // The request log shows that a digest went, not which.
    const auto logs = rider::RQLogs::logs();
    EXPECT_EQ(logs.find(rider::RQLoginPasswordDigest(kPassword)), std::string::npos);
}

} // namespace
} // namespace tavo::test
