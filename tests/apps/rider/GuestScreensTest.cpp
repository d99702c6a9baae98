// The guest's screens in the application the program runs, against the in-process sandbox over
// real HTTP, tapped and read as a rider would: a ride-now guest's request asks the contact
// details first; an e-mail that belongs to an account brings the sign-in-required screen, where
// "not me" starts over and a sign-in keeps the guest as before until the account's token arrives;
// a guest and a wallet-only rider see the no-account prompt in place of the account menu.

#include "HeadlessApplicationFixture.h"
#include "support/SourceDir.h"

#include "rider/App/RQAddContactInfoViewController.h"
#include "rider/Account/RQAvatarHeaderView.h"
#include "rider/App/RQCloudKitUtility.h"
#include "rider/App/RQNoAccountViewController.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQSignInRequiredViewController.h"
#include "rider/Account/RQCreateAccountViewController.h"
#include "rider/Account/RQLoginViewController.h"
#include "rider/Legal/RQTermsViewController.h"
#include "rider/Account/RQSignUpSubmission.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Request/RQRequestScreenSeam.h"
#include "rider/Request/RQRequestViewController.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQInput.h"
#include "rider/UI/RQInputTableView.h"
#include "rider/UI/RQInsetTextField.h"
#include "rider/UI/RQPhoneNumberFormatter.h"
#include "rider/UI/RQTitleBar.h"
#include "support/Snapshots.h"
#include "support/SourceDir.h"
#include "support/Taps.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/web/WebView.h"

#include <filesystem>

namespace tavo::test {
namespace {

constexpr const char* kKnownAccountEmail = "ann@example.com";
constexpr const char* kKnownAccountPassword = "sesame-street-42";

std::filesystem::path guestScreenSnapshots() { return std::filesystem::path(TAVO_SOURCE_DIR) / "tests/apps/rider/snapshots"; }

// The entry at `path` of `json`, null where there is none.
platform::Json entryAt(const platform::Json& json, std::initializer_list<const char*> path)
{
    const platform::Json* at = &json;
    for (const char* key : path) {
        at = at->is_object() ? platform::jsonFind(*at, key) : nullptr;
        if (!at)
            return nullptr;
    }
    return *at;
}

using rider::localized;
using rider::localizedCapitals;

class GuestScreensTest : public HeadlessApplicationFixture {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        ASSERT_TRUE(sandbox.addAccount(kKnownAccountEmail, kKnownAccountPassword));
    }

    virtual platform::Size screenSize() const { return platform::Screen::kSize375x667; }

    // A guest from the welcome screen's RIDE NOW, on the looking screen.
    void rideNowFromWelcome()
    {
        rider::RQSharedRider()->setToken(std::nullopt);
        // A guest rides with the device's cloud account, which the desktop does not have: the
        // composed one (the desktop's) gives way to one signed in.
        platform::SharedInstances::destroy<rider::RQCloudKitUtility>();
        rider::RQCloudKitUtility::setDefaultContainer({
            .accountStatus = [](auto answer) { answer(rider::kRQCloudKitAccountStatusAvailable); },
            .fetchUserRecordName = [](auto answer) { answer("_guest-record"); },
        });
        rider::RQCloudKitUtility::sharedInstance();
        platform::Screen::main().setSize(screenSize());
        launch();
        ASSERT_EQ(waitFor("the cloud account", [] { return rider::RQCloudKitUtility::sharedInstance()->cloudKitID().has_value(); }),
            std::nullopt);
        ASSERT_EQ(run("wait-tap \"welcome.rideNow\" 10s\ntap \"welcome.rideNow\"\nwait \"set pickup location button\" 30s\nadvance 2s"),
            std::nullopt)
            << ::testing::PrintToString(lines());
        ASSERT_EQ(rider::RQSharedRider()->registrationStatus(), rider::kRQRegistrationStatusRideNow);
    }

    // The guest asks for a ride and pays on the desktop's payment sheet: the contact form comes.
    std::shared_ptr<rider::RQAddContactInfoViewController> requestAndPay()
    {
        EXPECT_EQ(run("tap \"set pickup location button\"\nwait-tap \"confirm.request\" 10s\nadvance 1s\ntap \"confirm.request\"\n"
                      "wait-tap \"paymentSheet.pay\" 10s\nadvance 1s\ntap \"paymentSheet.pay\"\nwait \"addContactInfo.confirm\" 10s\nadvance 1s"),
            std::nullopt)
            << ::testing::PrintToString(lines());
        return screenShowing<rider::RQAddContactInfoViewController>("addContactInfo.confirm");
    }

    // Taps the field and deletes what it holds, one key at a time.
    testing::AssertionResult clear(platform::TextField& field)
    {
        if (auto tapped = tap(field); !tapped)
            return tapped;
        if (auto error = run("advance 500ms"))
            return testing::AssertionFailure() << *error;
        for (auto n = platform::utf16Length(field.text()); n > 0; --n) {
            if (auto error = run("key backspace"))
                return testing::AssertionFailure() << *error;
        }
        return testing::AssertionSuccess();
    }

    // Taps the field, types `text` after what it holds.
    testing::AssertionResult typeInto(platform::TextField& field, const std::string& text)
    {
        if (auto tapped = tap(field); !tapped)
            return tapped;
        if (auto error = run("advance 500ms\ntype \"" + text + "\"\nadvance 300ms"))
            return testing::AssertionFailure() << *error;
        return testing::AssertionSuccess();
    }

    // The guest's last ride request as the service got it.
    std::optional<platform::Json> lastRideNowRequest()
    {
        std::optional<platform::Json> last;
        for (auto& message : sandbox.messages()) {
            if (message.messageType == "PickupRideNow")
                last = platform::Json::parse(message.body, nullptr, false);
        }
        return last;
    }

    std::size_t count(const std::string& type)
    {
        return static_cast<std::size_t>(std::ranges::count_if(sandbox.messages(), [&](const auto& m) { return m.messageType == type; }));
    }

    // How often the tap event `name` reached the collector.
    int tapsNamed(const std::string& name) const
    {
        int taps = 0;
        for (const auto& batch : sandbox.eventBatches("/event/user/")) {
            if (!batch.events.is_array())
                continue;
            for (const auto& event : batch.events) {
                if (event.is_object() && event.value("type", "") == "tap" && event.value("name", "") == name)
                    ++taps;
            }
        }
        return taps;
    }

    bool flashed(const std::string& text)
    {
        return std::ranges::any_of(lines(), [&](const std::string& line) {
            return line.starts_with("flash ") && rider::capitals(line).find(rider::capitals(text)) != std::string::npos;
        });
    }

    // With the guest's contact form showing: the e-mail becomes the account's and the form is
    // confirmed; the sign-in-required screen comes.
    std::shared_ptr<rider::RQSignInRequiredViewController> confirmWithTheAccountsEmail(rider::RQAddContactInfoViewController& form)
    {
        EXPECT_TRUE(clear(*form.emailTextField()));
        EXPECT_TRUE(typeInto(*form.emailTextField(), kKnownAccountEmail));
        EXPECT_TRUE(tap(*form.confirmButton()));
        EXPECT_EQ(run("wait \"signInRequired.notMe\" 30s\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
        return screenShowing<rider::RQSignInRequiredViewController>("signInRequired.notMe");
    }
};

// The road of a guest whose e-mail belongs to an account: contact form, sign-in required, a
// refused password that changes nothing, "not me" and the form again, emptied.
TEST_F(GuestScreensTest, AGuestWithAnAccountsEmailIsAskedToSignInAndMayStartOver)
{
    rideNowFromWelcome();
    auto form = requestAndPay();
    ASSERT_TRUE(form) << ::testing::PrintToString(lines());
    // Prefilled from the payment sheet's contact.
    EXPECT_EQ(read(*form->nameTextField()), "Sandbox Rider");
    EXPECT_EQ(read(*form->avatarHeaderView()->label()), localized("guest_rider"));
    EXPECT_EQ(count("PickupRideNow"), 0u) << "nothing goes out before the contact is confirmed";

    auto signIn = confirmWithTheAccountsEmail(*form);
    ASSERT_TRUE(signIn) << ::testing::PrintToString(lines());
    const auto request = lastRideNowRequest();
    ASSERT_TRUE(request);
    const auto bundle = entryAt(*request, { "extraPaymentData", "paymentBundle" });
    EXPECT_EQ(entryAt(bundle, { "client", "emails" }), platform::Json::array({ kKnownAccountEmail })) << request->dump();
    EXPECT_EQ(entryAt(bundle, { "client", "first_name" }), "Sandbox") << request->dump();
    EXPECT_EQ(entryAt(bundle, { "isUserModified" }), true);

    // The known e-mail in the header and in the e-mail field.
    EXPECT_EQ(read(*signIn->avatarHeaderView()->label()), kKnownAccountEmail);
    EXPECT_EQ(read(*signIn->emailField()), kKnownAccountEmail);
    EXPECT_EQ(read(*signIn->notMeButton()), localizedCapitals("not_me_title"));
    EXPECT_EQ(read(*signIn->signInButton()), localizedCapitals("sign_in_title"));

    // A wrong password: the service's word flashes, the screen stays with the password typed, and
    // the guest is still the guest.
    ASSERT_TRUE(typeInto(*signIn->passwordField(), "wrong-password"));
    ASSERT_TRUE(tap(*signIn->signInButton()));
    ASSERT_EQ(waitFor("the refusal's flash", [&] { return std::ranges::any_of(lines(), [](const auto& l) { return l.starts_with("flash "); }); }),
        std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_EQ(signIn->passwordField()->text(), "wrong-password");
    EXPECT_EQ(screenShowing<rider::RQSignInRequiredViewController>("signInRequired.notMe"), signIn);
    EXPECT_EQ(rider::RQSharedRider()->registrationStatus(), rider::kRQRegistrationStatusRideNow);
    EXPECT_FALSE(rider::RQSharedRider()->token());

    // Not me, once the flash has gone: the form again, the name kept, e-mail and phone empty.
    ASSERT_EQ(run("advance 5s"), std::nullopt);
    ASSERT_TRUE(tap(*signIn->notMeButton()));
    ASSERT_EQ(run("advance 2s\nwait \"addContactInfo.confirm\" 10s\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
    auto again = screenShowing<rider::RQAddContactInfoViewController>("addContactInfo.confirm");
    ASSERT_TRUE(again);
    EXPECT_NE(again, form);
    EXPECT_EQ(again->nameTextField()->text(), "Sandbox Rider");
    EXPECT_EQ(again->emailTextField()->text(), "");
    EXPECT_EQ(again->mobileTextField()->text(), "");
    EXPECT_EQ(rider::RQSharedRider()->registrationStatus(), rider::kRQRegistrationStatusRideNow);

    // Cancel closes the form.
    ASSERT_EQ(run("tap \"addContactInfo.cancel\"\nadvance 2s"), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_FALSE(screenShowing<rider::RQAddContactInfoViewController>("addContactInfo.confirm"));
}

// Signing in on the sign-in-required screen makes the guest the account's rider, and the ride
// request goes again as theirs.
TEST_F(GuestScreensTest, ASignInOnTheSignInRequiredScreenRequestsTheRideAsTheAccount)
{
    rideNowFromWelcome();
    auto form = requestAndPay();
    ASSERT_TRUE(form);
    auto signIn = confirmWithTheAccountsEmail(*form);
    ASSERT_TRUE(signIn);
    ASSERT_TRUE(typeInto(*signIn->passwordField(), kKnownAccountPassword));
    // The return key of the password field signs in as the button does.
    ASSERT_EQ(run("key return"), std::nullopt);
    ASSERT_EQ(run("wait-status Dispatching 30s\nadvance 2s"), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_EQ(rider::RQSharedRider()->registrationStatus(), rider::kRQRegistrationStatusRegistered);
    ASSERT_TRUE(rider::RQSharedRider()->token());
    EXPECT_FALSE(rider::RQSharedRider()->token()->empty());
    EXPECT_EQ(count("Login"), 1u);
    EXPECT_EQ(count("Pickup"), 1u) << "the request again, as the signed-in rider";
    EXPECT_FALSE(screenShowing<rider::RQSignInRequiredViewController>("signInRequired.notMe"));
    ASSERT_EQ(waitFor("the return key's tap", [&] { return tapsNamed("sign_in_required_sign_in") == 1; }, std::chrono::seconds(120)),
        std::nullopt);
}

// The mobile field shows the number nationally formatted after every key; the return key of the
// mobile field confirms as the button does, with one tap event; the forgot-password button opens
// the page and leaves the screen.
TEST_F(GuestScreensTest, TheFormFormatsTheMobileAndConfirmsOnReturn)
{
    rideNowFromWelcome();
    auto form = requestAndPay();
    ASSERT_TRUE(form);
    ASSERT_TRUE(clear(*form->mobileTextField()));
    ASSERT_TRUE(clear(*form->emailTextField()));
    ASSERT_TRUE(typeInto(*form->emailTextField(), kKnownAccountEmail));
    ASSERT_TRUE(tap(*form->mobileTextField()));
    std::string typed;
    for (const char digit : std::string("4155550123")) {
        typed += digit;
        ASSERT_EQ(run(std::string("type \"") + digit + "\""), std::nullopt);
        EXPECT_EQ(read(*form->mobileTextField()), rider::RQPhoneNumberFormatter::formattedPhoneNumber(typed, true)) << typed;
    }
    EXPECT_EQ(form->mobileTextField()->text(), "(415) 555-0123");

    ASSERT_EQ(run("key return\nwait \"signInRequired.forgotPassword\" 30s\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
    const auto request = lastRideNowRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(entryAt(*request, { "extraPaymentData", "paymentBundle", "client", "phones" }),
        platform::Json::array({ "(415) 555-0123" }))
        << request->dump();
    ASSERT_EQ(waitFor("the confirm tap", [&] { return tapsNamed("add_contact_info_confirm") >= 1; }, std::chrono::seconds(120)),
        std::nullopt);
    EXPECT_EQ(tapsNamed("add_contact_info_confirm"), 1);

    auto signIn = screenShowing<rider::RQSignInRequiredViewController>("signInRequired.forgotPassword");
    ASSERT_TRUE(signIn);
    ASSERT_TRUE(tap(*signIn->forgotPasswordButton()));
    const auto& opened = platform::Application::shared().openedURLsForTesting();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), "https://www.tavo.com/forgot-password");
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    EXPECT_EQ(screenShowing<rider::RQSignInRequiredViewController>("signInRequired.forgotPassword"), signIn);
    // Cancel closes it.
    ASSERT_EQ(run("tap \"signInRequired.cancel\"\nadvance 2s"), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_FALSE(screenShowing<rider::RQSignInRequiredViewController>("signInRequired.forgotPassword"));
}

// Confirming an emptied form sends the three empty texts as they are.
TEST_F(GuestScreensTest, AnEmptyFormIsHandedOnAsItStands)
{
    rideNowFromWelcome();
    auto form = requestAndPay();
    ASSERT_TRUE(form);
    for (const auto& field : { form->nameTextField(), form->emailTextField(), form->mobileTextField() })
        ASSERT_TRUE(clear(*field));
    ASSERT_TRUE(tap(*form->confirmButton()));
    ASSERT_EQ(waitFor("the request", [&] { return lastRideNowRequest().has_value(); }), std::nullopt);
    const auto client = entryAt(*lastRideNowRequest(), { "extraPaymentData", "paymentBundle", "client" });
    EXPECT_EQ(entryAt(client, { "first_name" }), "");
    EXPECT_EQ(entryAt(client, { "last_name" }), "");
    EXPECT_EQ(entryAt(client, { "emails" }), platform::Json::array({ "" }));
    EXPECT_EQ(entryAt(client, { "phones" }), platform::Json::array({ "" }));
}

// A known mobile number shows in the header only; the e-mail field waits for the rider's address.
TEST_F(GuestScreensTest, AKnownMobileNumberShowsOnlyInTheHeader)
{
    platform::Screen::main().setSize(screenSize());
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nadvance 2s"), std::nullopt);
    auto request = requestScreen();
    ASSERT_TRUE(request);
    auto made = rider::RQRequestScreenSeam::shared().makeSignInRequiredViewController(
        "+14155550123", 1, std::weak_ptr<rider::RQSignInRequiredViewControllerDelegate>(request));
    ASSERT_TRUE(made);
    request->presentViewController(made, platform::Animated::Yes);
    ASSERT_EQ(run("wait \"signInRequired.notMe\" 10s\nadvance 1s"), std::nullopt);
    auto signIn = screenShowing<rider::RQSignInRequiredViewController>("signInRequired.notMe");
    ASSERT_TRUE(signIn);
    EXPECT_EQ(signIn->conflictType(), 1u);
    EXPECT_EQ(read(*signIn->avatarHeaderView()->label()), "+14155550123");
    EXPECT_EQ(signIn->emailField()->text(), "");
    // Cancel: the request screen dismisses it.
    ASSERT_EQ(run("tap \"signInRequired.cancel\"\nadvance 2s"), std::nullopt);
    EXPECT_FALSE(screenShowing<rider::RQSignInRequiredViewController>("signInRequired.notMe"));
}

TEST_F(GuestScreensTest, AtTheConfirmStepTheGuestReadsTheTermsAndClosesThem)
{
    rideNowFromWelcome();
    ASSERT_EQ(run("tap \"set pickup location button\"\nwait-tap \"confirm.terms\" 10s\nadvance 1s\n"
                  "tap \"confirm.terms\"\nwait \"webPage.content\" 10s\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    auto terms = screenShowing<rider::RQTermsViewController>("webPage.content");
    ASSERT_TRUE(terms);
    ASSERT_EQ(waitFor("the terms", [&] { return !terms->webView()->isLoading(); }), std::nullopt);
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    EXPECT_EQ(read(*terms->titleBar()->titleLabel()), "TERMS AND CONDITIONS");
    EXPECT_EQ(terms->webView()->title(), "Terms and conditions") << "the service's page, from its web site";
    EXPECT_TRUE(platform::Accessibility::findOnScreen("Questions about this page"));
    // Presented alone: a close button in place of back, and no second bar above the page's.
    EXPECT_FALSE(platform::Accessibility::findOnScreen("webPage.back"));
    ASSERT_TRUE(terms->navigationController());
    EXPECT_TRUE(terms->navigationController()->isNavigationBarHidden());
    ASSERT_TRUE(tap(*terms->titleBar()->rightButton()));
    ASSERT_EQ(run("advance 2s\nwait \"confirm.request\" 10s"), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_FALSE(screenShowing<rider::RQTermsViewController>("webPage.content"));
}

// The no-account prompt in place of the account menu.
class NoAccountPromptTest : public GuestScreensTest {
protected:
    // The menu of the signed-in seeded rider, made wallet-only by the service.
    std::shared_ptr<rider::RQNoAccountViewController> openAsWalletRider()
    {
        EXPECT_TRUE(sandbox.setWalletOnly(kToken, true));
        platform::Screen::main().setSize(screenSize());
        launch();
        EXPECT_EQ(run("wait-status Looking 30s\nadvance 2s"), std::nullopt);
        EXPECT_EQ(waitFor("the wallet rider", [] {
            return rider::RQSharedRider()->registrationStatus() == rider::kRQRegistrationStatusApplePayAuthenticated;
        }),
            std::nullopt);
        return openMenu();
    }

    std::shared_ptr<rider::RQNoAccountViewController> openMenu()
    {
        EXPECT_EQ(run("tap \"title bar account button\"\nwait \"noAccount.logIn\" 10s\nadvance 1s"), std::nullopt)
            << ::testing::PrintToString(lines());
        return screenShowing<rider::RQNoAccountViewController>("noAccount.logIn");
    }

    static std::shared_ptr<rider::RQLoginViewController> pushedLogin()
    {
        return screenShowing<rider::RQLoginViewController>("login.forgotPassword");
    }

    static bool menuShowing()
    {
        auto panel = requestScreen() ? rider::RQPanelNavigationViewController::panelViewControllerOf(*requestScreen()) : nullptr;
        return panel && panel->isShowingMenu();
    }
};

TEST_F(NoAccountPromptTest, AWalletRiderSeesTheirEmailAndNotMeBesideSignIn)
{
    auto prompt = openAsWalletRider();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->style(), 0);
    EXPECT_TRUE(prompt->partiallyRegistered());
    EXPECT_EQ(read(*prompt->avatarHeaderView()->label()), rider::RQSharedRider()->email().value_or("?"));
    EXPECT_EQ(read(*prompt->descriptionLabel()), localized("sign_up_menu_description"));
    ASSERT_TRUE(prompt->notMeButton());
    EXPECT_EQ(read(*prompt->notMeButton()), localizedCapitals("not_me_title"));
    EXPECT_EQ(read(*prompt->registerButton()), localizedCapitals("sign_in_title"));
    EXPECT_NEAR(prompt->notMeButton()->frame().midY(), prompt->registerButton()->frame().midY(), 0.5);
    EXPECT_LT(prompt->notMeButton()->frame().maxX(), prompt->registerButton()->frame().minX());

    // Not me: the rider starts over as a guest without the token; the register button takes the
    // row and now opens sign-up.
    ASSERT_TRUE(tap(*prompt->notMeButton()));
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    EXPECT_FALSE(rider::RQSharedRider()->token());
    EXPECT_EQ(rider::RQSharedRider()->registrationStatus(), rider::kRQRegistrationStatusRideNow);
    EXPECT_FALSE(prompt->partiallyRegistered());
    EXPECT_FALSE(prompt->notMeButton());
    EXPECT_EQ(read(*prompt->avatarHeaderView()->label()), localized("create_account"));
    EXPECT_EQ(read(*prompt->registerButton()), localizedCapitals("register_button_title"));
    EXPECT_NEAR(prompt->registerButton()->frame().width(), prompt->view()->bounds().width() - 40, 0.5);
    ASSERT_TRUE(tap(*prompt->registerButton()));
    ASSERT_EQ(run("advance 2s"), std::nullopt);
    auto navigation = prompt->navigationController();
    ASSERT_TRUE(navigation);
    EXPECT_TRUE(std::dynamic_pointer_cast<rider::RQCreateAccountViewController>(navigation->topViewController()));
}

// The wallet rider's register button shows the set-password alert; a cancelled one changes
// nothing, a password the service stores finishes the prompt as signed up (the menu closes).
TEST_F(NoAccountPromptTest, TheSetPasswordAlertDecidesTheWalletRidersRegister)
{
    auto prompt = openAsWalletRider();
    ASSERT_TRUE(prompt);
    ASSERT_TRUE(tap(*prompt->registerButton()));
    ASSERT_EQ(run("wait \"setPassword.field\" 5s\nadvance 1s\ntap \"CANCEL\"\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_TRUE(menuShowing());
    EXPECT_TRUE(prompt->partiallyRegistered());

    ASSERT_TRUE(tap(*prompt->registerButton()));
    ASSERT_EQ(run("wait \"setPassword.field\" 5s\nadvance 1s\ntype \"secret1\"\nadvance 1s\ntap \"ACCEPT\""), std::nullopt)
        << ::testing::PrintToString(lines());
    ASSERT_EQ(waitFor("the alert gone", [] { return rider::RQAlertController::activeAlertControllers().empty(); }),
        std::nullopt)
        << ::testing::PrintToString(lines());
    ASSERT_EQ(run("advance 2s"), std::nullopt);
    EXPECT_FALSE(menuShowing()) << "result 2 closes the menu";
}

// A wrong password on the log-in screen the prompt pushes keeps the rider's token and state; the
// right one finishes the prompt as logged in, with the account's token.
TEST_F(NoAccountPromptTest, AFailedLogInKeepsTheTokenUntilTheAccountsArrives)
{
    auto prompt = openAsWalletRider();
    ASSERT_TRUE(prompt);
    const auto walletToken = rider::RQSharedRider()->token();
    ASSERT_TRUE(walletToken);
    ASSERT_TRUE(tap(*prompt->logInButton()));
    ASSERT_EQ(run("advance 2s\nwait \"login.forgotPassword\" 10s\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
    auto login = pushedLogin();
    ASSERT_TRUE(login);

    const auto& fields = login->inputTableView()->textFields();
    ASSERT_GE(fields.size(), 2u);
    ASSERT_TRUE(typeInto(*fields[0], kKnownAccountEmail));
    ASSERT_TRUE(typeInto(*fields[1], "not-the-password"));
    ASSERT_EQ(run("key return"), std::nullopt);
    ASSERT_EQ(waitFor("the refusal", [&] { return count("Login") == 1 && !rider::RQAlertController::activeAlertControllers().empty(); }),
        std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_EQ(rider::RQSharedRider()->token(), walletToken);
    EXPECT_EQ(rider::RQSharedRider()->registrationStatus(), rider::kRQRegistrationStatusApplePayAuthenticated);
    ASSERT_EQ(run("advance 500ms\ntap \"OK\"\nadvance 1s\nadvance 6s"), std::nullopt);
    EXPECT_EQ(rider::RQSharedRider()->token(), walletToken) << "the next pings keep the rider signed in";
    EXPECT_TRUE(menuShowing());

    ASSERT_TRUE(clear(*fields[1]));
    ASSERT_TRUE(typeInto(*fields[1], kKnownAccountPassword));
    ASSERT_EQ(run("key return"), std::nullopt);
    ASSERT_EQ(waitFor("the account's token", [&] {
        const auto token = rider::RQSharedRider()->token();
        return token && token != walletToken;
    }),
        std::nullopt)
        << ::testing::PrintToString(lines());
    ASSERT_EQ(run("advance 2s"), std::nullopt);
    EXPECT_EQ(rider::RQSharedRider()->registrationStatus(), rider::kRQRegistrationStatusRegistered);
    EXPECT_FALSE(menuShowing()) << "result 1 closes the menu";
}

// A guest sees the invitation to register, without not-me; cancelling the pushed log-in screen
// comes back to the prompt; a finished sign-up anywhere finishes the prompt.
TEST_F(NoAccountPromptTest, AGuestIsInvitedToRegisterOrLogIn)
{
    rideNowFromWelcome();
    auto prompt = openMenu();
    ASSERT_TRUE(prompt);
    EXPECT_FALSE(prompt->partiallyRegistered());
    EXPECT_FALSE(prompt->notMeButton());
    EXPECT_EQ(read(*prompt->avatarHeaderView()->label()), localized("create_account"));
    EXPECT_EQ(read(*prompt->descriptionLabel()), localized("sign_up_no_account_description"));
    EXPECT_EQ(read(*prompt->registerButton()), localizedCapitals("register_button_title"));
    EXPECT_EQ(read(*prompt->logInButton()), localized("log_into_existing_account"));

    ASSERT_TRUE(tap(*prompt->logInButton()));
    ASSERT_EQ(run("advance 2s\nwait \"login.forgotPassword\" 10s\nadvance 1s"), std::nullopt);
    ASSERT_TRUE(pushedLogin());
    ASSERT_EQ(run("tap \"login.cancel\"\nadvance 2s\nwait \"noAccount.logIn\" 10s\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_EQ(screenShowing<rider::RQNoAccountViewController>("noAccount.logIn"), prompt);
    EXPECT_TRUE(menuShowing());

    platform::NotificationCenter::defaultCenter().post(rider::kRQLinkCardDidCompleteNotification);
    ASSERT_EQ(run("advance 2s"), std::nullopt);
    EXPECT_FALSE(menuShowing()) << "result 2 closes the menu";
}

// At the confirm step, the guest's payment choice shows the prompt in its payment look, with a
// title bar whose cancel dismisses it.
TEST_F(NoAccountPromptTest, AtTheConfirmStepTheGuestsPaymentChoiceShowsThePrompt)
{
    rideNowFromWelcome();
    ASSERT_EQ(run("tap \"set pickup location button\"\nwait-tap \"confirm.paymentSelector\" 10s\nadvance 1s\n"
                  "tap \"confirm.paymentSelector\"\nwait \"noAccount.logIn\" 10s\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    auto prompt = screenShowing<rider::RQNoAccountViewController>("noAccount.logIn");
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->style(), 1);
    EXPECT_FALSE(prompt->titleBarHidden());
    EXPECT_EQ(prompt->analyticsImpressionEventName(), "no_account_payment");
    ASSERT_EQ(run("tap \"noAccount.cancel\"\nadvance 2s\nwait \"confirm.request\" 10s"), std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_FALSE(screenShowing<rider::RQNoAccountViewController>("noAccount.logIn"));
}

// What the guest screens look like at both sizes.
class GuestScreensSizesTest : public GuestScreensTest, public ::testing::WithParamInterface<platform::Size> {
protected:
    platform::Size screenSize() const override { return GetParam(); }
    std::string sized(const char* name) const { return sizedSnapshotName(name, GetParam()); }
};

TEST_P(GuestScreensSizesTest, TheContactFormAndSignInRequired)
{
    rideNowFromWelcome();
    auto form = requestAndPay();
    ASSERT_TRUE(form);
    expectLooksLike(*platform::Renderer::renderScreen(), guestScreenSnapshots(), sized("guest-contact-form"));
    auto signIn = confirmWithTheAccountsEmail(*form);
    ASSERT_TRUE(signIn);
    ASSERT_EQ(run("advance 2s"), std::nullopt);
    expectLooksLike(*platform::Renderer::renderScreen(), guestScreenSnapshots(), sized("sign-in-required"));
}

TEST_P(GuestScreensSizesTest, TheNoAccountPromptOfAWalletRider)
{
    ASSERT_TRUE(sandbox.setWalletOnly(kToken, true));
    platform::Screen::main().setSize(screenSize());
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nadvance 2s"), std::nullopt);
    ASSERT_EQ(waitFor("the wallet rider", [] {
        return rider::RQSharedRider()->registrationStatus() == rider::kRQRegistrationStatusApplePayAuthenticated;
    }),
        std::nullopt);
    ASSERT_EQ(run("tap \"title bar account button\"\nwait \"noAccount.logIn\" 10s\nadvance 2s"), std::nullopt);
    expectLooksLike(*platform::Renderer::renderScreen(), guestScreenSnapshots(), sized("no-account-prompt"));
}

INSTANTIATE_TEST_SUITE_P(Screens, GuestScreensSizesTest,
    ::testing::Values(platform::Screen::kSize375x667, platform::Screen::kSize320x568),
    [](const auto& info) { return info.param.width == 320 ? std::string("Small") : std::string("Standard"); });

} // namespace
} // namespace tavo::test
