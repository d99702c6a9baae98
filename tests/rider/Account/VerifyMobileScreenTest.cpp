// The mobile verification screen against the in-process sandbox over real HTTP: the code the
// sandbox "texted" closes it, a wrong one flashes and empties the boxes, a resend's answers
// (accepted, 400, 406, 418 with and without a message, 420, and the service's refusal of the
// message), the new-number form with its country picker, and the reply-by-SMS variant that never
// raises a keyboard. The screen is presented over a host that dismisses it when told it closed.

#include "SignUpScreensFixture.h"

#include "rider/Account/RQVerifyMobileViewController.h"
#include "rider/Payment/RQCountryListViewController.h"
#include "rider/UI/RQViewController.h"
#include "sandbox/DispatchService.h"
#include "sandbox/SandboxMobileConfirmation.h"

#include "support/PingAnswerModels.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"

namespace tavo::test {
namespace {

// The screen that presents verification, as the request screen does.
class VerifyHost final : public rider::RQViewController, public rider::RQModalViewControllerDelegate {
public:
    // Counts the delegate call, not the dismissal. A test that dismisses the screen itself through
    // the host leaves this at 0, so `closes` tells whether the screen asked to close.
    int closes { 0 };
    void didCloseModalViewController(rider::RQModalViewController&) override
    {
        // The screen relies on its delegate to take it down. Without the dismissal, shown() would
        // stay true after an accepted code.
        ++closes;
        dismissViewControllerAnimated(platform::Animated::No);
    }
};

// Each test starts with an unconfirmed US number in the sandbox and in the rider model, then
// drives the screen through taps and typed characters. Results are read from three places: the
// screen's own labels and alerts, the recorded flashes and closes, and the sandbox's state.
class VerifyMobileScreenTest : public SignUpScreensFixture {
protected:
    void SetUp() override
    {
        SignUpScreensFixture::SetUp();
        sandbox::MobileSetting unconfirmed;
        unconfirmed.confirmed = false;
        unconfirmed.number = "4155550123";
        unconfirmed.countryIso2 = "US";
        // This changes the sandbox's record only. The rider model learns of it through
        // refreshRider(), so the refresh has to come after it and before a screen is opened.
        ASSERT_TRUE(mobile().set(kSignUpGuestToken, unconfirmed));
        refreshRider();
        // Stands in for the flash window. The style is folded into the text, so one comparison
        // checks both: a failure flash of "Incorrect code" is recorded as "Incorrect code
        // (failure)".
        rider::RQPaymentWindowSeam::shared().flashMessage = [this](const std::string& text, int style) {
            flashes.push_back(text + (style == rider::kRQPaymentFlashStyleFailure ? " (failure)" : ""));
        };
    }
    sandbox::MobileConfirmation& mobile() { return sandbox.mobileConfirmation(); }
    // The rider model as a ping answer leaves it.
    void refreshRider()
    {
        // Asks the service by a direct call instead of over HTTP, so no event loop has to run
        // before the answer is applied to the model.
        applyPingAnswer(sandbox.service().handle(
            platform::Json { { "messageType", "PingClient" }, { "token", kSignUpGuestToken } }.dump(), std::nullopt));
    }
    // A code "sent" by the sandbox, as after the refused ride request.
    std::string sentCode()
    {
        // Reuses a code the sandbox already holds and asks for one only when there is none, so
        // repeated calls don't replace it. The request is made on the sandbox's rider directly and
        // not by the screen, so it adds nothing to the ApiCommand messages a test counts.
        if (!mobile().code(kSignUpGuestToken)) {
            EXPECT_TRUE(sandbox.service().changeRider(kSignUpGuestToken, [](sandbox::Rider& rider) {
                (void)sandbox::requestMobileConfirmation(rider);
            }));
        }
        return mobile().code(kSignUpGuestToken).value_or("");
    }
    // `codeEntry` picks the variant: true for the four boxes, false for the reply-by-SMS
    // instruction. Each call makes a new host and a new screen, so `closes` starts again at 0 and
    // a test may open several in turn.
    void open(bool codeEntry = true, platform::Size size = { 375, 667 })
    {
        host = std::make_shared<VerifyHost>();
        show(host, size);
        verify = rider::RQVerifyMobileViewController::create();
        // The variant and the delegate are set before presenting, so the screen comes up in the
        // right form and has someone to tell from the start.
        verify->setHasToOptInSmsNotifications(codeEntry);
        verify->setModalDelegate(std::static_pointer_cast<rider::RQModalViewControllerDelegate>(host));
        host->presentViewController(verify, platform::Animated::No);
        settle();
    }
    bool shown() const { return host->presentedViewController() == verify; }
    // Any focused field counts as a raised keyboard; it need not be the code entry.
    bool keyboardUp() const { return window()->firstResponder() != nullptr; }
    // Waits for the loading panel of the next call to go.
    // Waits until every call the screen made has its answer: each loading panel hidden again.
    void answered()
    {
        // Compares totals over the whole panel log, not only the latest call. With two "loading
        // Loading" entries and one "hidden", a call is still open; the second "hidden" settles it.
        const auto settled = [this] {
            return std::count(panel.begin(), panel.end(), "hidden") >= std::count(panel.begin(), panel.end(), "loading Loading");
        };
        // With an empty log the comparison below would be 0 >= 0 and pass at once, so a tap that
        // sent nothing would look answered. An ASSERT in this helper returns from the helper only:
        // the test is marked failed but carries on with its next line.
        ASSERT_TRUE(std::count(panel.begin(), panel.end(), "loading Loading") > 0) << "no call was made";
        // Two kinds of waiting are mixed here: the HTTP answer needs the loop to run, while timers
        // on the test clock move only when it is advanced. Each round allows up to 200 ms for the
        // answer and then moves the clock by one second, so the limit is 20 rounds: about 4
        // seconds of waiting and 20 seconds on the clock.
        for (int second = 0; second < 20 && !settled(); ++second) {
            runUntil(settled, std::chrono::milliseconds(200));
            clock().advance(std::chrono::seconds(1));
        }
        ASSERT_TRUE(settled()) << "no answer";
        settle();
    }
    // The sandbox's count of code requests it accepted; a refused one adds nothing. sentCode() may
    // already have added one, so tests compare the value before and after a step.
    int requestsSent() { return mobile().state(kSignUpGuestToken)["requests"].get<int>(); }

    std::shared_ptr<VerifyHost> host;
    std::shared_ptr<rider::RQVerifyMobileViewController> verify;
    std::vector<std::string> flashes;
};

TEST_F(VerifyMobileScreenTest, TheCodeTheServiceSentConfirmsTheNumberAndClosesTheScreen)
{
    const std::string code = sentCode();
    open();
    EXPECT_EQ(read(*verify->titleBar()->titleLabel()), "VERIFY MOBILE");
    EXPECT_EQ(read(*verify->tokenVerifyMobileView()->infoSubtitleLabel()), "Enter the code we sent to (415) 555-0123.");
    EXPECT_TRUE(keyboardUp()) << "the number pad comes up for the code";
    type(code);
    // No button is tapped: the fourth character both gives up the focus and sends the code.
    EXPECT_FALSE(keyboardUp()) << "focus goes with the fourth character";
    answered();
    EXPECT_EQ(host->closes, 1);
    EXPECT_FALSE(shown());
    EXPECT_EQ(mobile().state(kSignUpGuestToken)["confirmed"], true);
    EXPECT_EQ(received("ApiCommand").size(), 1u) << "one code, one confirmation";
}

TEST_F(VerifyMobileScreenTest, AWrongCodeFlashesEmptiesTheBoxesAndRefocusesLater)
{
    const std::string code = sentCode();
    open();
    // Picks a code that is surely wrong: "0000", unless that happens to be the one sent, in which
    // case "1111".
    type(code == "0000" ? "1111" : "0000");
    answered();
    EXPECT_EQ(flashes, (std::vector<std::string> { "Incorrect code (failure)" }));
    EXPECT_TRUE(shown());
    EXPECT_EQ(host->closes, 0);
    EXPECT_EQ(verify->tokenVerifyMobileView()->digitsInputTextField()->text(), "");
    EXPECT_EQ(mobile().state(kSignUpGuestToken)["confirmed"], false);
    // The focus comes back on a timer, so the clock has to pass the delay and the due work has to
    // run before the keyboard can be expected. The second type() below needs that focus.
    clock().advance(rider::RQVerifyMobileViewController::kRefocusDelay);
    runPending();
    EXPECT_TRUE(keyboardUp());
    // The right code still works.
    type(code);
    answered();
    EXPECT_EQ(host->closes, 1);
}

// A dispatch "Error" answer carries no "apiResponse": it must not pass for an accepted code, an
// SMS sent or a number taken.
TEST_F(VerifyMobileScreenTest, AMessageTheServiceRefusesIsAFailureTheRiderIsToldOf)
{
    sentCode();
    open();
    // The fault replaces the answer to the next ApiCommand, so the outcome doesn't depend on
    // whether "1234" matches the code.
    sandbox.failNext("ApiCommand", { .kind = sandbox::FaultKind::Error, .text = "The service is resting." });
    type("1234");
    answered();
    EXPECT_TRUE(shown()) << "the screen closed as if the code were accepted";
    EXPECT_EQ(host->closes, 0);
    EXPECT_EQ(shownAlertTexts(), (std::vector<std::string> { "ERROR", "The service is resting.", "OK" }));
    // Closes this alert so that the next shownAlertTexts() reads the one raised by the following
    // call.
    tapAlertButton("ok");

    sandbox.failNext("ApiCommand", { .kind = sandbox::FaultKind::Error, .text = "" });
    ASSERT_TRUE(tap(*verify->tokenVerifyMobileView()->resendButton()));
    answered();
    EXPECT_EQ(shownAlertTexts(), (std::vector<std::string> { "ERROR", "Something went wrong. Please try again.", "OK" }));
    tapAlertButton("ok");

    ASSERT_TRUE(tap(*verify->tokenVerifyMobileView()->changeMobileButton()));
    settle();
    ASSERT_TRUE(tap(*verify->changeNumberView()->mobileTextField()));
    type("4155550199");
    sandbox.failNext("ApiCommand", { .kind = sandbox::FaultKind::Error, .text = "Not now." });
    // An accepted number makes the screen ask for a code by itself. The count taken here therefore
    // shows whether the screen stopped at the refused first call or went on to the second.
    const int requests = requestsSent();
    ASSERT_TRUE(tap(*verify->changeNumberView()->continueButton()));
    answered();
    EXPECT_EQ(shownAlertTexts(), (std::vector<std::string> { "ERROR", "Not now.", "OK" }));
    EXPECT_TRUE(verify->isChangingNumber()) << "the form slid back as if the number were taken";
    EXPECT_EQ(requestsSent(), requests) << "a new SMS was asked for";
    EXPECT_TRUE(shown());
}

TEST_F(VerifyMobileScreenTest, ResendAnswers)
{
    // One resend answer and what it should lead to. An alert can come by two routes, and each case
    // names both, so one that shows up on the wrong route fails as well.
    struct Case {
        const char* name;
        std::optional<int> status; // None: accepted.
        std::optional<std::string> message;
        std::vector<std::string> screenAlert; // What the screen's own alert reads.
        std::vector<std::string> answerAlert; // The answer alert ("TITLE | MESSAGE").
        bool closes;
    };
    // A refusal with 400 passes without any alert. 418 closes the screen with or without a
    // message; the message only decides whether the SUCCESS alert appears. 555 stands for a status
    // without handling of its own in this table and gets the general "Could not send" alert.
    const std::vector<Case> cases {
        { "accepted", std::nullopt, std::nullopt, { "CODE SENT", "We sent you a new code.", "OK" }, {}, false },
        { "400", 400, std::nullopt, {}, {}, false },
        { "406", 406, std::nullopt, {}, { "Not a number we can text | Check the number and try again." }, false },
        { "418 with a message", 418, "Confirmed already", { "SUCCESS", "OK" }, {}, true },
        { "418 without one", 418, std::nullopt, {}, {}, true },
        { "420", 420, std::nullopt, {}, { "Too many codes | Too many attempts. Please wait a moment and try again." }, false },
        { "555", 555, std::nullopt, {}, { "Could not send | We could not send the code." }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the recorded answer alerts must be emptied or a case
        // would also see those of the case before it.
        answerAlerts.clear();
        open();
        if (c.status) {
            // Applies to the next request only, so it is set again for each refused case and
            // cannot leak into the following one.
            ASSERT_TRUE(mobile().refuseNextRequest(kSignUpGuestToken, { *c.status, c.message }));
        }
        const int requests = requestsSent();
        ASSERT_TRUE(tap(*verify->tokenVerifyMobileView()->resendButton()));
        answered();
        EXPECT_EQ(shownAlertTexts(), c.screenAlert);
        EXPECT_EQ(answerAlerts, c.answerAlert);
        EXPECT_EQ(host->closes, c.closes ? 1 : 0);
        EXPECT_EQ(shown(), !c.closes);
        // For example, the accepted case raises the count by 1, while 406 leaves it as it was.
        EXPECT_EQ(requestsSent(), requests + (c.status ? 0 : 1));
        // The alert has to go first: the focus checked next returns to the code entry beneath it.
        if (!c.screenAlert.empty())
            tapAlertButton("ok");
        if (!c.closes) {
            EXPECT_TRUE(keyboardUp()) << "the code entry takes focus again";
        }
        // Screens still open are taken down through the host, without a close being reported, so
        // that the next case's open() starts from a clean window.
        if (shown())
            host->dismissViewControllerAnimated(platform::Animated::No);
        settle();
    }
}

TEST_F(VerifyMobileScreenTest, ANewNumberTakenSlidesBackShowingItAndAsksForACodeAtOnce)
{
    open();
    ASSERT_TRUE(tap(*verify->tokenVerifyMobileView()->changeMobileButton()));
    settle();
    EXPECT_TRUE(verify->isChangingNumber());
    EXPECT_EQ(read(*verify->titleBar()->titleLabel()), "NEW MOBILE NUMBER");
    EXPECT_EQ(read(*verify->titleBar()->leftButton()), "CANCEL");
    EXPECT_FALSE(tap(*verify->titleBar()->rightButton())) << "the close button hides while the form shows";
    EXPECT_TRUE(verify->changeNumberView()->mobileTextField()->isFirstResponder());

    // The flag opens the picker; a country chosen there moves the form to it.
    ASSERT_TRUE(tap(*verify->changeNumberView()->flagButton()));
    settle();
    // The picker is presented by the verification screen, not by the host, so the host still has
    // the verification screen as its presented one.
    auto picker = std::dynamic_pointer_cast<rider::RQCountryListViewController>(verify->presentedViewController());
    ASSERT_TRUE(picker);
    auto& table = *picker->countryListView()->tableView();
    const auto& sections = picker->countryListView()->countrySectionArray();
    std::optional<platform::IndexPath> canada;
    // Looks the country up by its code in the picker's own sections, so the test doesn't depend on
    // where Canada stands in the list.
    for (std::size_t s = 0; s < sections.size() && !canada; ++s)
        for (std::size_t r = 0; r < sections[s].size(); ++r)
            if (sections[s][r].iso2 == "CA")
                canada = platform::IndexPath { int(s), int(r) };
    ASSERT_TRUE(canada);
    // The row may lie outside the visible part of the list; it is scrolled to the middle before it
    // is tapped.
    table.scrollToRow(*canada, platform::TableViewScrollPosition::Middle, platform::Animated::No);
    settle();
    ASSERT_TRUE(tapRow(table, *canada));
    settle();
    EXPECT_FALSE(verify->presentedViewController());
    EXPECT_EQ(verify->changeNumberView()->countryIso2(), "CA");

    ASSERT_TRUE(tap(*verify->changeNumberView()->mobileTextField()));
    type("6045550142");
    const int requests = requestsSent();
    ASSERT_TRUE(tap(*verify->changeNumberView()->continueButton()));
    answered(); // The number.
    ASSERT_FALSE(received("ApiCommand").empty());
    // Two commands follow one tap on continue: first the number, then the request for a code. The
    // front one is the number, sent as plain digits beside its country.
    const auto update = received("ApiCommand").front();
    EXPECT_EQ(update["apiParameters"]["mobile"], "6045550142");
    EXPECT_EQ(update["apiParameters"]["mobile_country_iso2"], "CA");
    answered(); // The new code, asked for without a tap.
    EXPECT_FALSE(verify->isChangingNumber());
    EXPECT_EQ(read(*verify->tokenVerifyMobileView()->infoSubtitleLabel()), "Enter the code we sent to (604) 555-0142.");
    EXPECT_EQ(requestsSent(), requests + 1);
    EXPECT_EQ(shownAlertTexts(), (std::vector<std::string> { "CODE SENT", "We sent you a new code.", "OK" }));
    const auto state = mobile().state(kSignUpGuestToken);
    EXPECT_EQ(state["mobile"], "6045550142");
    EXPECT_EQ(state["country"], "CA");
}

TEST_F(VerifyMobileScreenTest, ANumberTheServiceRejectsShowsItsWordsAndKeepsTheForm)
{
    open();
    ASSERT_TRUE(tap(*verify->tokenVerifyMobileView()->changeMobileButton()));
    settle();
    // Typed without tapping the field first, because the form takes the focus when it slides in.
    type("555");
    ASSERT_TRUE(tap(*verify->changeNumberView()->continueButton()));
    answered();
    EXPECT_EQ(shownAlertTexts(), (std::vector<std::string> { "ERROR", "Enter a valid mobile number.", "OK" }));
    EXPECT_TRUE(verify->isChangingNumber());
    EXPECT_EQ(verify->changeNumberView()->mobileTextField()->text(), "555");
    // The rejected number stays in the field for correcting, while the sandbox keeps the old one.
    EXPECT_EQ(mobile().state(kSignUpGuestToken)["mobile"], "4155550123");
}

TEST_F(VerifyMobileScreenTest, CancelOnTheFormSlidesBackAndSendsNothing)
{
    open();
    ASSERT_TRUE(tap(*verify->tokenVerifyMobileView()->changeMobileButton()));
    settle();
    type("4155550199");
    ASSERT_TRUE(tap(*verify->titleBar()->leftButton()));
    settle();
    EXPECT_FALSE(verify->isChangingNumber());
    EXPECT_EQ(read(*verify->titleBar()->titleLabel()), "VERIFY MOBILE");
    EXPECT_TRUE(received("ApiCommand").empty());
    // The close button is hidden while the form shows, so this tap also proves it is back after
    // the cancel.
    ASSERT_TRUE(tap(*verify->titleBar()->rightButton()));
    settle();
    EXPECT_EQ(host->closes, 1);
    EXPECT_TRUE(received("ApiCommand").empty()) << "closing sends nothing";
}

TEST_F(VerifyMobileScreenTest, TheReplyBySmsVariantNeverRaisesTheKeyboard)
{
    open(false);
    EXPECT_TRUE(verify->tokenVerifyMobileView()->isHidden());
    EXPECT_FALSE(verify->smsVerifyMobileView()->isHidden());
    EXPECT_EQ(read(*verify->smsVerifyMobileView()->mobileLabel()), "(415) 555-0123");
    EXPECT_FALSE(keyboardUp());
    // Covers an accepted resend and a refused one, the moments at which the code entry variant
    // takes the focus again. Only the accepted one raises an alert, hence the single tap on "ok".
    for (const auto& status : std::vector<std::optional<int>> { std::nullopt, 400 }) {
        if (status) {
            ASSERT_TRUE(mobile().refuseNextRequest(kSignUpGuestToken, { *status, std::nullopt }));
        }
        ASSERT_TRUE(tap(*verify->smsVerifyMobileView()->resendTextButton()));
        answered();
        if (!status)
            tapAlertButton("ok");
        settle();
        EXPECT_FALSE(keyboardUp());
    }
}

TEST_F(VerifyMobileScreenTest, ARiderWithoutACountryGetsTheLocalesFormat)
{
    ASSERT_TRUE(sandbox.service().changeRider(kSignUpGuestToken, [](sandbox::Rider& rider) { rider.mobileCountryIso2.clear(); }));
    refreshRider();
    // The country is cleared in the sandbox and then directly in the model too, so the screen
    // finds none whatever the ping answer left there.
    rider::RQSharedRider()->setMobileCountryISO2(std::nullopt);
    open();
    EXPECT_EQ(read(*verify->tokenVerifyMobileView()->infoSubtitleLabel()), "Enter the code we sent to (415) 555-0123.");
    ASSERT_TRUE(tap(*verify->tokenVerifyMobileView()->changeMobileButton()));
    settle();
    // The form falls back in the same way as the subtitle: with no country on the rider, it starts
    // from the locale's.
    EXPECT_EQ(verify->changeNumberView()->countryIso2(), "US");
}

} // namespace
} // namespace tavo::test
