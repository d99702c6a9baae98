// The one-time code screen against the sandbox: the entry rule (digits only, up to ten, Verify
// exactly while the field holds a code, also after a resend), a right code that activates the
// wallet and tells the delegate after the rider refresh, a wrong or expired code that brings the
// wrong-code alert while a failure of the network or the service brings the network error alert,
// the resend's half-second pause, the cancel, and the header that gives way to the keyboard on
// short screens.

#include "WalletScreensFixture.h"

#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Payment/RQOTPVerificationViewController.h"
#include "rider/UI/RQButton.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

#include <algorithm>

namespace tavo::test {
namespace {

using rider::RQOTPVerificationViewController;

// Both callbacks land in one list of strings in the order they come, so a test can compare the
// whole exchange at once and an extra or repeated call fails the comparison too.
class OTPDelegateRecorder final : public rider::RQOTPVerificationViewControllerDelegate {
public:
    std::vector<std::string> heard;
    void otpVerificationViewControllerDidCloseWithViewController(RQOTPVerificationViewController&) override
    {
        heard.push_back("closed");
    }
    void otpVerificationViewControllerDidFinishVerficationWithSuccess(
        RQOTPVerificationViewController&, bool success, const platform::Error* error) override
    {
        // Success and error are recorded apart: true with a null error gives "verified yes", false
        // with an error gives "verified no with error".
        heard.push_back(std::string("verified ") + (success ? "yes" : "no") + (error ? " with error" : ""));
    }
};

// The tests share the recorder and the screen opened last. The helpers that look at the field or
// at Verify dereference that screen, so open() has to come first.
class OTPVerificationTest : public WalletScreensFixture {
protected:
    std::shared_ptr<RQOTPVerificationViewController> open(const std::string& uuid)
    {
        screen = RQOTPVerificationViewController::create(uuid);
        screen->setDelegate(recorder);
        push(screen);
        return screen;
    }
    platform::TextField& field() const { return *screen->otpInputTextField(); }
    bool verifyEnabled() const { return screen->verifyButton()->isEnabled(); }
    bool has(const std::string& event) const
    {
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    // The uuid is part of the path, so a fault set on it strikes the check of this one profile's
    // code and leaves the sending, which has its own path, alone.
    std::string validatePath(const std::string& uuid) const
    {
        return "/rt/payment/payment_profiles/" + uuid + "/validation_code/validate";
    }

    std::shared_ptr<OTPDelegateRecorder> recorder = std::make_shared<OTPDelegateRecorder>();
    std::shared_ptr<RQOTPVerificationViewController> screen;
};

// The steps run on one screen and build on each other: each starts from the text the step before
// it left, so reordering them changes the expected texts.
TEST_F(OTPVerificationTest, TheFieldTakesDigitsUpToTenAndVerifyFollowsWhatItHolds)
{
    open("pp-wallet");
    // This is an assertion because typed keys name no field: the steps below rely on this one
    // holding the keyboard.
    ASSERT_TRUE(field().isFirstResponder()) << "a tall screen brings the keyboard up at once";
    EXPECT_FALSE(verifyEnabled());

    struct Step {
        const char* name;
        std::function<void(platform::TextField&)> act;
        const char* text;
        bool verifyEnabled;
    };
    // A typed step ignores the field it is given and sends its keys through the fixture, while
    // pasting and deleting act on the field directly.
    auto typed = [this](const char* keys) { return [this, keys](platform::TextField&) { type(keys); }; };
    auto pasted = [](const char* text) { return [text](platform::TextField& f) { f.paste(text); }; };
    auto deleted = [](int count) {
        return [count](platform::TextField& f) {
            for (int i = 0; i < count; ++i)
                f.deleteBackward();
        };
    };
    // Keys are judged one by one, a paste as a whole. Typing "x7" after "4321" drops the x and
    // keeps the 7, giving "43217", but pasting "12a4" leaves nothing of its digits, and eleven
    // pasted digits are refused rather than cut to ten.
    const Step steps[] = {
        { "six digits", typed("123456"), "123456", true },
        { "up to ten", typed("7890"), "1234567890", true },
        { "an eleventh is refused", typed("1"), "1234567890", true },
        { "deleting all but one", deleted(9), "1", true },
        { "deleting the last", deleted(1), "", false },
        { "a letter", typed("a"), "", false },
        { "a pasted code with a letter", pasted("12a4"), "", false },
        { "a pasted code with a space", pasted("55 66"), "", false },
        { "eleven pasted digits into the empty field", pasted("12345678901"), "", false },
        { "a pasted code", pasted("4321"), "4321", true },
        { "a digit after a refused letter", [this](platform::TextField&) { type("x7"); }, "43217", true },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(field());
        EXPECT_EQ(field().text(), step.text);
        EXPECT_EQ(verifyEnabled(), step.verifyEnabled);
    }
}

TEST_F(OTPVerificationTest, TheRightCodeActivatesTheWalletAndTheDelegateHearsAfterTheRiderRefresh)
{
    const std::string uuid = linkWalletAtSandbox();
    ASSERT_FALSE(uuid.empty());
    // The refresh comes before the screen opens, so the rider starts with the wallet among the
    // inactive profiles; finding it among the others at the end then shows a change.
    refreshRider();
    ASSERT_TRUE(rider::RQSharedRider()->inactivePaymentProfiles());
    ASSERT_EQ(rider::RQSharedRider()->inactivePaymentProfiles()->size(), 1u);

    open(uuid);
    const std::string code = liveCode();
    ASSERT_TRUE(type(code));
    tap("otp.verify");
    // The wait ends with the delegate's call and nothing more is run afterwards, so the profile
    // check below fails if the delegate is told before the refresh has arrived.
    ASSERT_TRUE(runUntilAdvancing([&] { return !recorder->heard.empty(); }));

    EXPECT_EQ(recorder->heard, (std::vector<std::string> { "verified yes" }));
    const auto requests = codeRequests("validate");
    ASSERT_EQ(requests.size(), 1u);
    // Comparing parsed JSON ignores spacing and key order, yet an additional key beside "code"
    // would still fail.
    EXPECT_EQ(platform::Json::parse(requests[0].body), (platform::Json { { "code", code } }));
    EXPECT_EQ(requests[0].token, kPaymentRiderToken);
    EXPECT_TRUE(has("loading " + rider::localized("loading")));
    EXPECT_TRUE(has("flash " + rider::localizedCapitals("success") + " 1"));
    EXPECT_FALSE(field().isFirstResponder());
    // The refresh brought the active wallet into the rider.
    const auto& profiles = rider::RQSharedRider()->paymentProfiles();
    ASSERT_TRUE(profiles);
    // The cast yields null for profiles of other kinds, so a match needs both the Paytm kind and
    // the linked wallet's uuid.
    EXPECT_TRUE(std::any_of(profiles->begin(), profiles->end(), [&](const auto& p) {
        return std::dynamic_pointer_cast<rider::RQPaytmPaymentProfile>(p) && p->uuid() == uuid;
    }));
    // The screen stays for its delegate to take away.
    EXPECT_EQ(navigation->topViewController(), screen);
}

TEST_F(OTPVerificationTest, AWrongOrExpiredCodeBringsTheWrongCodeAlertAndKeepsTheCode)
{
    const std::string uuid = linkWalletAtSandbox();
    open(uuid);
    const std::string code = liveCode();
    struct Case {
        const char* name;
        std::function<void()> before;
        std::string typed;
    };
    // The wrong code switches to "111111" if the live one happens to be "000000". The expired case
    // types the live code itself, so nothing but the eleven minutes can make it fail.
    const Case cases[] = {
        { "a wrong code", [] {}, code == "000000" ? "111111" : "000000" },
        { "an expired code",
            [&] { sandbox.walletLinks().advanceWalletClock(kPaymentRiderToken, std::chrono::minutes(11)); },
            code },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        // A refused code stays in the field, so without this the second case's digits would be
        // added to those of the first.
        field().setText("");
        c.before();
        field().becomeFirstResponder();
        ASSERT_TRUE(type(c.typed));
        tap("otp.verify");
        ASSERT_TRUE(runUntilAdvancing([&] { return !alerts().empty(); }));
        const auto shown = alerts();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(std::find(shown[0].begin(), shown[0].end(),
                      rider::localized("verify_OTP_validation_error_message")),
            shown[0].end());
        EXPECT_FALSE(has("network error"));
        EXPECT_EQ(field().text(), c.typed);
        EXPECT_FALSE(field().isFirstResponder());
        // Closing the alert also readies the next case, whose wait ends as soon as there is an
        // alert.
        tapAlertButton(rider::localized("ok"));
        EXPECT_TRUE(field().isFirstResponder()) << "the field takes the keyboard back for a correction";
    }
    // A refused code is a matter between the screen and the rider: the delegate does not even hear
    // a "verified no".
    EXPECT_TRUE(recorder->heard.empty());
}

TEST_F(OTPVerificationTest, AFailureOfTheNetworkOrTheServiceIsNoWrongCode)
{
    const std::string uuid = linkWalletAtSandbox();
    open(uuid);
    // The right code is typed once for all four faults. Each later tap on Verify therefore also
    // needs the failure before it to have left the code in place.
    ASSERT_TRUE(type(liveCode()));
    struct Case {
        const char* name;
        sandbox::Fault fault;
    };
    const Case cases[] = {
        { "a server error", fault(sandbox::FaultKind::ServerError, 500) },
        { "the service unavailable", fault(sandbox::FaultKind::Unavailable) },
        { "a connection reset in the answer", fault(sandbox::FaultKind::ResetMidBody) },
        { "an answer that is no JSON", fault(sandbox::FaultKind::MalformedJson) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An old "network error" left in the list would end the next wait before its request had
        // failed.
        events.clear();
        sandbox.failNext(validatePath(uuid), c.fault);
        tap("otp.verify");
        ASSERT_TRUE(runUntilAdvancing([&] { return has("network error"); }));
        EXPECT_TRUE(has("hide loading"));
        EXPECT_TRUE(alerts().empty());
    }
    EXPECT_TRUE(recorder->heard.empty());
    EXPECT_TRUE(
        rider::RQSharedRider()->paymentProfiles() && rider::RQSharedRider()->paymentProfiles()->size() == 1);
}

TEST_F(OTPVerificationTest, ResendEmptiesTheCodeDisablesVerifyAndPausesHalfASecond)
{
    const std::string uuid = linkWalletAtSandbox();
    open(uuid);
    // Two digits are enough to enable Verify, so the empty field and the disabled button after the
    // resend are real changes.
    ASSERT_TRUE(type("12"));
    ASSERT_TRUE(verifyEnabled());

    tap("otp.resend");
    EXPECT_EQ(field().text(), "");
    EXPECT_FALSE(verifyEnabled()) << "an empty code can never be sent";
    EXPECT_FALSE(screen->resendButton()->isEnabled());
    // The qualified name picks the namespace's tap, whose result tells whether the button took the
    // tap.
    EXPECT_FALSE(tavo::test::tap("otp.resend")) << "within the pause the button takes no tap, so nothing more is sent";
    // The clock is stepped by hand below, so this wait must not move it: time passed here would
    // eat into the half second.
    ASSERT_TRUE(runUntil([&] { return has("flash " + rider::localizedCapitals("success") + " 1"); }));
    EXPECT_EQ(codeRequests("send").size(), 1u);
    EXPECT_TRUE(codeRequests("validate").empty());
    // The edge of the pause is pinned from both sides: at 499 ms the button is still disabled, and
    // one more millisecond, 500 in all, enables it.
    clock().advance(std::chrono::milliseconds(499));
    runPending();
    EXPECT_FALSE(screen->resendButton()->isEnabled());
    clock().advance(std::chrono::milliseconds(1));
    runPending();
    EXPECT_TRUE(screen->resendButton()->isEnabled());
    EXPECT_FALSE(liveCode().empty());

    // A failed resend only flashes the failure; the rider may try again after the pause.
    events.clear();
    sandbox.failNext("/rt/payment/payment_profiles/" + uuid + "/validation_code/send",
        fault(sandbox::FaultKind::ServerError, 500));
    tap("otp.resend");
    // The failure's text is expected as localized, while the success flash above is in capitals.
    ASSERT_TRUE(runUntil([&] { return has("flash " + rider::localized("failure") + " 2"); }));
    EXPECT_TRUE(alerts().empty());
}

TEST_F(OTPVerificationTest, CancelTellsTheDelegateAndDoesNothingWithoutOne)
{
    open("pp-wallet");
    tap("otp.cancel");
    EXPECT_EQ(recorder->heard, (std::vector<std::string> { "closed" }));
    EXPECT_FALSE(field().isFirstResponder());

    screen->setDelegate({});
    // The field gets the keyboard back first, so the last check can tell whether a cancel without
    // a delegate touches it.
    field().becomeFirstResponder();
    tap("otp.cancel");
    EXPECT_EQ(recorder->heard.size(), 1u);
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_TRUE(field().isFirstResponder());
}

TEST_F(OTPVerificationTest, OnlyShortScreensMoveTheHeaderForTheKeyboardAndWaitForATap)
{
    struct Case {
        platform::Size screenSize;
        bool shortScreen;
    };
    // Height alone does not decide: 768 by 1024 is the tallest screen here and still counts as
    // short.
    const Case cases[] = {
        { platform::Screen::kSize320x480, true },
        { { 768, 1024 }, true },
        { platform::Screen::kSize320x568, false },
        { platform::Screen::kSize375x667, false },
        { platform::Screen::kSize414x736, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.screenSize.height));
        // The size is set first because the window takes its bounds from the screen, and the new
        // screen decides on opening whether to raise the keyboard.
        platform::Screen::main().setSize(c.screenSize);
        window = platform::Window::create(platform::Screen::main().bounds());
        window->makeKeyAndVisible();
        open("pp-wallet");
        EXPECT_EQ(RQOTPVerificationViewController::isIphone5OrAbove(), !c.shortScreen);
        EXPECT_EQ(field().isFirstResponder(), !c.shortScreen);
        const auto& header = *screen->callToActionLabel();
        const double top = header.frame().minY();
        const double width = header.frame().width();

        auto& center = platform::NotificationCenter::defaultCenter();
        // The object is empty, so the header has to move without being told the keyboard's frame
        // or duration.
        const platform::Json info = platform::Json::object();
        center.post(platform::kKeyboardWillShowNotification, nullptr, info);
        settle();
        EXPECT_EQ(header.isHidden(), c.shortScreen);
        // On a short screen the header slides up until its bottom edge meets the height of the
        // title bar; elsewhere it stays where it was measured.
        if (c.shortScreen)
            EXPECT_DOUBLE_EQ(header.frame().maxY(), rider::RQTitleBar::height());
        else
            EXPECT_DOUBLE_EQ(header.frame().minY(), top);

        center.post(platform::kKeyboardWillHideNotification, nullptr, info);
        settle();
        EXPECT_FALSE(header.isHidden());
        // A header that is no longer hidden could still be transparent, so its alpha is checked as
        // well.
        EXPECT_DOUBLE_EQ(header.alpha(), 1);
        EXPECT_DOUBLE_EQ(header.frame().minY(), top);
        // The keyboard's round trip leaves a short screen's header with wider margins.
        EXPECT_DOUBLE_EQ(header.frame().width(), c.shortScreen ? width - 20 : width);
        navigation.reset();
    }
    // The main screen is shared by the whole process, so its size is put back for the tests that
    // follow.
    platform::Screen::main().setSize(platform::Screen::kSize375x667);
}

} // namespace
} // namespace tavo::test
