// Mobile verification in the application the program runs, against the in-process sandbox, as a
// rider meets it: a rider whose number is unconfirmed finds the code entry over the looking screen
// once; a resend says the code went, a resend the service answers with 418 closes the screen; a
// new number taken slides the code entry back with the number and has a new code sent.

#include "HeadlessApplicationFixture.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Screen.h"
#include "rider/Account/RQVerifyMobileViewController.h"
#include "rider/Request/RQRequestViewController.h"
#include "sandbox/SandboxMobileConfirmation.h"

namespace tavo::test {
namespace {

class VerificationScreenTest : public HeadlessApplicationFixture {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        platform::Screen::main().setSize(platform::Screen::kSize375x667);
        sandbox::MobileSetting unconfirmed;
        unconfirmed.confirmed = false;
        unconfirmed.number = "4155550123";
        unconfirmed.countryIso2 = "US";
        ASSERT_TRUE(sandbox.mobileConfirmation().set(kToken, unconfirmed));
    }
    // Launched, looking, with the verification over the request screen.
    void launchAskedToVerify()
    {
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"verifyMobile.resend\" 30s\nadvance 1s"), std::nullopt)
            << ::testing::PrintToString(lines());
        verify = screenShowing<rider::RQVerifyMobileViewController>("verifyMobile.resend");
        ASSERT_TRUE(verify);
        EXPECT_EQ(requestScreen()->presentedViewController(), verify);
    }
    int requestsSent() { return sandbox.mobileConfirmation().state(kToken)["requests"].get<int>(); }
    long shownCount() { return std::ranges::count(lines(), "presented RQVerifyMobileViewController"); }

    std::shared_ptr<rider::RQVerifyMobileViewController> verify;
};

TEST_F(VerificationScreenTest, AResendSaysTheCodeWentAndOneAnswered418ClosesTheScreenForGood)
{
    launchAskedToVerify();
    ASSERT_EQ(run("read \"verifyMobile.codeEntry\""), std::nullopt);
    EXPECT_EQ(shownCount(), 1);

    ASSERT_EQ(run("tap \"verifyMobile.resend\"\nwait \"OK\" 15s\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_TRUE(wrote("alert \"CODE SENT\" \"We sent you a new code.\" buttons \"OK\"")) << ::testing::PrintToString(lines());
    EXPECT_EQ(requestsSent(), 1);
    ASSERT_EQ(run("tap \"OK\"\nadvance 1s"), std::nullopt);

    ASSERT_TRUE(sandbox.mobileConfirmation().refuseNextRequest(kToken, { 418, "Your number is confirmed already." }));
    ASSERT_EQ(run("tap \"verifyMobile.resend\""), std::nullopt);
    ASSERT_EQ(waitFor("the screen closed", [] { return !platform::Accessibility::findOnScreen("verifyMobile.resend"); }), std::nullopt)
        << ::testing::PrintToString(lines());
    ASSERT_EQ(run("advance 2s"), std::nullopt);
    EXPECT_TRUE(wrote("dismissed RQVerifyMobileViewController")) << ::testing::PrintToString(lines());
    EXPECT_TRUE(wrote("alert \"SUCCESS\" buttons \"OK\"")) << ::testing::PrintToString(lines());
    EXPECT_EQ(requestsSent(), 1);

    // Once per request screen: later pings with the number still unconfirmed bring it no more.
    ASSERT_EQ(run("tap \"OK\"\nadvance 12s"), std::nullopt);
    EXPECT_EQ(shownCount(), 1);
    EXPECT_FALSE(requestScreen()->presentedViewController());
}

TEST_F(VerificationScreenTest, ANewNumberTakenComesBackOnTheCodeEntryAndHasACodeSent)
{
    launchAskedToVerify();
    ASSERT_EQ(run("tap \"verifyMobile.changeNumber\"\nadvance 1s\nwait \"verifyMobile.continue\" 5s"), std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_TRUE(wrote("title \"NEW MOBILE NUMBER\"")) << ::testing::PrintToString(lines());
    ASSERT_EQ(run("type \"6045550142\"\nadvance 500ms\nread \"verifyMobile.newNumber\""), std::nullopt)
        << ::testing::PrintToString(lines());
    ASSERT_EQ(run("tap \"verifyMobile.continue\"\nwait \"OK\" 15s\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());

    const auto state = sandbox.mobileConfirmation().state(kToken);
    EXPECT_EQ(state["mobile"], "6045550142");
    EXPECT_EQ(state["confirmed"], false);
    EXPECT_EQ(requestsSent(), 1) << "a code for the new number, without a tap";
    EXPECT_TRUE(wrote("alert \"CODE SENT\" \"We sent you a new code.\" buttons \"OK\"")) << ::testing::PrintToString(lines());
    EXPECT_FALSE(verify->isChangingNumber());
    EXPECT_EQ(platform::Accessibility::findOnScreen("verifyMobile.codeEntry") != nullptr, true);
    ASSERT_EQ(run("tap \"OK\"\nadvance 1s\nread \"verifyMobile.codeEntry\""), std::nullopt);
    const auto all = lines();
    EXPECT_TRUE(std::ranges::any_of(all, [](const std::string& line) {
        return line.starts_with("read \"verifyMobile.codeEntry\"") && line.find("(604) 555-0142") != std::string::npos;
    })) << ::testing::PrintToString(all);

    // The close button leaves the request screen looking.
    ASSERT_EQ(run("tap \"verifyMobile.close\"\nadvance 2s"), std::nullopt);
    EXPECT_TRUE(wrote("dismissed RQVerifyMobileViewController"));
}

} // namespace
} // namespace tavo::test
