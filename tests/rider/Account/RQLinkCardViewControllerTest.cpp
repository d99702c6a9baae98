// The card step of sign-up against the sandbox: the sign-up form it sends for each route (the card
// fields read back by the sandbox with its key), what a good answer does, and what a refusal or a
// lost answer leaves: the rider's entries, the guest's token, and no completion notice.

#include "SignUpScreensFixture.h"

#include "rider/Account/RQLinkCardViewController.h"
#include "rider/Developer/RQDeveloper.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "sandbox/CardFieldCipher.h"

#include "platform/ui/Accessibility.h"

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQLinkCardViewController;

// The helpers drive the real screen by taps and typing, and the tests then read what reached the
// sandbox. panel, answerAlerts, signedUp and completions come from the base fixture and gather up
// what the screen announces.
class LinkCardScreenTest : public SignUpScreensFixture {
protected:
    // The default argument is evaluated at every call, so each open() without an argument asks
    // filledRecord() again.
    std::shared_ptr<RQLinkCardViewController> open(std::shared_ptr<rider::RQAccountInfo> account = filledRecord())
    {
        auto screen = RQLinkCardViewController::create(std::move(account));
        show(screen);
        return screen;
    }
    void typeCard(const std::string& number, const std::string& expiry = "0530", const std::string& code = "737",
        const std::string& zip = "94103")
    {
        ASSERT_TRUE(tap("card number"));
        // Everything is typed in one run after a single tap, so the form itself has to move on
        // from field to field: with the defaults, "0530" is the expiry, "737" the code and "94103"
        // the postal code. A failed assertion here leaves only this helper, not the test that
        // called it.
        type(number + expiry + code + zip);
        settle();
    }
    bool doneEnabled(const RQLinkCardViewController& screen) const
    {
        return screen.titleBar()->rightButton()->isEnabled();
    }
    void tapDone(const RQLinkCardViewController& screen)
    {
        ASSERT_TRUE(tap(*screen.titleBar()->rightButton()));
        // This runs what is already queued but does not wait for the service; a test that needs
        // the answer calls waitForPanel afterwards.
        runPending();
    }
    static std::string plain(const Json& message, const char* key)
    {
        // The card fields travel encrypted, so they are compared after the sandbox has decrypted
        // them. A field that cannot be read marks the test as failed and gives an empty text, so
        // the remaining checks still run.
        auto value = sandbox::decryptCardField(message.at(key).get<std::string>());
        EXPECT_TRUE(value) << key;
        return value ? *value : std::string();
    }
};

TEST_F(LinkCardScreenTest, ATypedCardSignsUpAndTheRiderIsSignedInWithTheNewToken)
{
    auto screen = open();
    EXPECT_FALSE(doneEnabled(*screen));
    // The number is typed with spaces on purpose: what is sent must be the sixteen digits alone.
    typeCard("4111 1111 1111 1111");
    ASSERT_TRUE(doneEnabled(*screen));
    tapDone(*screen);
    // The count is of panel entries: one when loading starts and one when it is hidden, so
    // reaching two means the answer has been handled.
    ASSERT_TRUE(waitForPanel(2)) << testing::PrintToString(panel);

    const auto messages = received("SignUpClient");
    ASSERT_EQ(messages.size(), 1u);
    const auto& message = messages[0];
    EXPECT_EQ(plain(message, "cardNumber"), "4111111111111111");
    EXPECT_EQ(plain(message, "cardCode"), "737");
    // The expiry typed as "0530" is sent as two fields of two digits each, the month keeping its
    // leading zero.
    EXPECT_EQ(plain(message, "cardExpirationMonth"), "05");
    EXPECT_EQ(plain(message, "cardExpirationYear"), "30");
    EXPECT_EQ(message.value("billingZip", ""), "94103");
    EXPECT_EQ(message.value("billingCountryIso2", ""), "US");
    EXPECT_EQ(message.value("useCase", ""), "personal");
    EXPECT_EQ(message.value("signupForm", ""), "iphone");
    EXPECT_EQ(message.value("password", ""), "hunter22");
    EXPECT_FALSE(message.contains("cardio"));
    EXPECT_FALSE(message.contains("token")) << "a sign-up is sent without the guest's token";

    EXPECT_EQ(panel, (std::vector<std::string> { "loading " + rider::localized("signing_up"), "hidden" }));
    EXPECT_TRUE(answerAlerts.empty()) << testing::PrintToString(answerAlerts);
    ASSERT_EQ(signedUp.size(), 1u);
    // This compares pointers: the record handed on must be the very object the screen was opened
    // with, not a copy.
    EXPECT_EQ(signedUp[0], screen->accountInfo()) << "the same record goes on";
    EXPECT_EQ(signedUp[0]->email(), "lena@example.com");
    EXPECT_FALSE(signedUp[0]->password()) << "the password is forgotten once the sign-up is answered";
    EXPECT_EQ(completions, 1);
    const auto token = rider::RQSharedRider()->token();
    ASSERT_TRUE(token);
    // The new rider's token has to take the place of the guest's, and the next check asks the
    // sandbox whether it knows that token.
    EXPECT_NE(*token, kSignUpGuestToken);
    EXPECT_TRUE(sandbox.rideState(*token)) << "the sandbox knows the new rider";
}

TEST_F(LinkCardScreenTest, ARefusedSignUpKeepsTheEntriesAndTheGuestsTokenAndCompletesNothing)
{
    struct Case {
        const char* name;
        std::string email;
        std::string number;
        std::string expectedAlert;
    };
    // The three refusals come about in different ways: by an address already in use, by the
    // address that sets off the rate limit, and by the card number. All of them must leave the
    // screen in the same state.
    const Case cases[] = {
        { "taken e-mail (Error)", "taken@example.com", "4111111111111111",
            rider::localized("add_card_error_title") + " | That e-mail address is already registered." },
        { "rate limited (420)", "lena+ratelimit@example.com", "4111111111111111",
            rider::localized("add_card_error_title") + " | " + rider::localized("rate_limit_error_message") },
        { "card refused (90002)", "lena@example.com", "4000000000000002",
            "Card not accepted | This card cannot open a new account." },
    };
    // An account that already has the e-mail address.
    ASSERT_TRUE(sandbox.seedRider("taken-rider"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel.clear();
        answerAlerts.clear();
        if (c.email == "taken@example.com") {
            // Sign the address up once through the sandbox's own door.
            auto account = filledRecord(c.email);
            // Signing up through the screen itself makes the address taken. That first sign-up
            // succeeds, so its traces have to be wiped before the real try.
            auto first = open(account);
            typeCard("4111111111111111");
            tapDone(*first);
            ASSERT_TRUE(waitForPanel(2));
            // The successful sign-up changed the token, so the guest's is put back; otherwise the
            // check that the guest keeps it would fail for the wrong reason. The lists and the
            // counter are cleared for the same reason.
            rider::RQSharedRider()->setToken(kSignUpGuestToken);
            signedUp.clear();
            completions = 0;
            panel.clear();
        }
        auto screen = open(filledRecord(c.email));
        typeCard(c.number);
        tapDone(*screen);
        ASSERT_TRUE(waitForPanel(2)) << testing::PrintToString(panel);
        ASSERT_EQ(answerAlerts.size(), 1u) << testing::PrintToString(answerAlerts);
        if (std::string(c.name) != "rate limited (420)") {
            EXPECT_EQ(answerAlerts[0], c.expectedAlert);
        }
        EXPECT_TRUE(signedUp.empty());
        EXPECT_EQ(completions, 0) << "a refused sign-up posts no completion";
        EXPECT_EQ(rider::RQSharedRider()->token(), kSignUpGuestToken) << "the guest keeps riding";
        EXPECT_TRUE(screen->accountInfo()->password()) << "the record stays for another try";
        EXPECT_TRUE(screen->titleBar()->rightButton()->isEnabled()) << "the card stays typed";
        // The rider is still on the card screen: a refusal must not move the navigation on or
        // back.
        EXPECT_EQ(navigation->topViewController(), screen);
    }
}

TEST_F(LinkCardScreenTest, ALostAnswerSaysSoAndKeepsTheGuestsToken)
{
    auto screen = open();
    typeCard("4111111111111111");
    sandbox::Fault unavailable;
    unavailable.kind = sandbox::FaultKind::Unavailable;
    unavailable.times = 0; // every try
    // The fault has to be in place before "done" is tapped, since the tap sends the request.
    sandbox.failNext("SignUpClient", unavailable);
    tapDone(*screen);
    // Three entries this time, because the network error comes after loading has been hidden; the
    // order is checked next.
    ASSERT_TRUE(waitForPanel(3)) << testing::PrintToString(panel);
    EXPECT_EQ(panel, (std::vector<std::string> { "loading " + rider::localized("signing_up"), "hidden", "network error" }));
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(signedUp.empty());
    // No answer does not mean that the sign-up went through, so the guest's token must stay until
    // a good answer replaces it.
    EXPECT_EQ(rider::RQSharedRider()->token(), kSignUpGuestToken);
}

TEST_F(LinkCardScreenTest, ANumberFailingTheLuhnCheckStaysOnTheDevice)
{
    auto screen = open();
    // The last digit is one too high: the Luhn sum of 4111111111111111 is 30, and this number
    // gives 31, which is not a multiple of 10.
    typeCard("4111111111111112");
    // If the form itself keeps "done" disabled for such a number, there is no tap to test and the
    // case is skipped.
    if (!screen->titleBar()->rightButton()->isEnabled())
        GTEST_SKIP() << "the card form does not take a number failing the check";
    tapDone(*screen);
    settle();
    EXPECT_EQ(shownAlertTexts().front(), platform::Locale::current().uppercaseString(rider::localized("cc_number_error_title")));
    // The sandbox must have received nothing: the number is stopped before any request is made.
    EXPECT_TRUE(received("SignUpClient").empty());
}

TEST_F(LinkCardScreenTest, AfterARefusedAlipaySignUpACardTypedNextIsWhatGoes)
{
    // The test makes the rider an admin and turns on the Alipay setting before opening the screen,
    // so that the Alipay button is there to tap.
    rider::RQDeveloper::hooks().signedInRiderIsAdmin = [] { return true; };
    rider::RQDeveloperRider::sharedInstance()->setEnableAlipayEverywhere(true);
    // The service turns this rider away for now (rate limited), whichever the route.
    auto screen = open(filledRecord("lena+ratelimit@example.com"));
    ASSERT_TRUE(screen->linkCardView()->payWithAlipayButton());
    ASSERT_TRUE(tap(*screen->linkCardView()->payWithAlipayButton()));
    settle();
    ASSERT_TRUE(screen->presentedViewController()) << "the Alipay form";
    type("13800138000");
    settle();
    ASSERT_TRUE(tap("addAlipay.submit"));
    settle();
    ASSERT_FALSE(screen->presentedViewController()) << "the form goes once submitted";
    ASSERT_TRUE(waitForPanel(2)) << testing::PrintToString(panel);
    auto messages = received("SignUpClient");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].value("tokenType", ""), "alipay");
    // tokenData is JSON carried as text inside a string, so it is parsed before the comparison,
    // and the order of its members does not matter. The one number typed serves as both the ID and
    // the mobile.
    EXPECT_EQ(Json::parse(messages[0].value("tokenData", "")),
        (Json { { "alipay_id", "13800138000" }, { "alipay_mobile", "13800138000" } }));
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(screen->hasAlipayParameters()) << "the refused route is forgotten";

    // Refused again, but what matters is the route the next "done" takes: the card now typed.
    typeCard("4111111111111111");
    tapDone(*screen);
    // The panel list is not cleared between the two tries, so the second answer is complete at
    // four entries: loading and hidden, twice.
    ASSERT_TRUE(waitForPanel(4)) << testing::PrintToString(panel);
    messages = received("SignUpClient");
    ASSERT_EQ(messages.size(), 2u);
    // Alipay details left over from the first try would show up here as a tokenType and send the
    // old route in place of the card.
    EXPECT_FALSE(messages[1].contains("tokenType"));
    EXPECT_EQ(plain(messages[1], "cardNumber"), "4111111111111111");
}

TEST_F(LinkCardScreenTest, AScannedCardCarriesTheScanFlagAndTheScanCount)
{
    scanner->setCanReadCardWithCamera(true);
    // The scripted scanner hands back this card with its code and expiry, so no camera is
    // involved.
    scanner->setNextCard(ScriptedCardScanner::card("4111111111111111", "737", 5, 2030));
    auto screen = open();
    ASSERT_TRUE(screen->linkCardView()->showsScanYourCardButton());
    ASSERT_TRUE(tap(*screen->linkCardView()->scanCardButton()));
    settle();
    if (!screen->titleBar()->rightButton()->isEnabled()) {
        // The scanner gives no postal code: the rider types it.
        ASSERT_TRUE(tap("card postal code"));
        type("94103");
        settle();
    }
    tapDone(*screen);
    ASSERT_TRUE(waitForPanel(2)) << testing::PrintToString(panel);
    const auto messages = received("SignUpClient");
    ASSERT_EQ(messages.size(), 1u);
    // value() falls back to 0 when the field is missing, so a scan that was not flagged fails
    // here. The typed card of the first test must not have the field at all.
    EXPECT_EQ(messages[0].value("cardio", 0), 1);
    EXPECT_EQ(screen->cardioAttempts(), 1);
}

TEST_F(LinkCardScreenTest, CancelAsksFirstAndEndsTheSignUp)
{
    auto screen = open();
    ASSERT_TRUE(tap(*screen->titleBar()->leftButton()));
    settle();
    // "No" must leave the sign-up as it was, so the same button can be tapped again and has to ask
    // again.
    tapAlertButton(rider::localized("no"));
    EXPECT_EQ(cancellations, 0);
    ASSERT_TRUE(tap(*screen->titleBar()->leftButton()));
    tapAlertButton(rider::localized("yes"));
    settle();
    EXPECT_EQ(cancellations, 1);
    // Giving up the sign-up also clears the password from the record, which the screen and the
    // test still hold.
    EXPECT_FALSE(screen->accountInfo()->password());
}

} // namespace
} // namespace tavo::test
