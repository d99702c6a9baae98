// Review snapshots of the sign-up screens at 375 x 667 and 320 x 568: the account step with field
// marks and the error banner, the profile step, the card step with a promotion and the PayPal
// alternative, the country list with its index, the completion screen with its banner, and the
// wallet-or-card step; and the mobile verification in its three views.

#include "SignUpScreensFixture.h"

#include "rider/Account/RQCreateAccountViewController.h"
#include "rider/Account/RQCreateProfileViewController.h"
#include "rider/Account/RQLinkCardViewController.h"
#include "rider/Account/RQSelectPaymentViewController.h"
#include "rider/Account/RQVerifyAccountViewController.h"
#include "rider/Account/RQVerifyMobileViewController.h"
#include "support/Snapshots.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

#include <fstream>

namespace tavo::test {
namespace {

// Drives the sign-up and mobile verification screens into chosen states and compares the rendered
// screen with images kept beside this source file. Each test passes eachSize a scene, which builds
// a new view controller, shows it in a window of the given size and taps or types until the state
// is reached; eachSize then settles, renders and compares. Both sizes run inside one test, so they
// share the fixture's sandbox, panel record and rider, and whatever one pass leaves behind has to
// be cleared before the next.
class SignUpSnapshotsTest : public SignUpScreensFixture {
protected:
    void TearDown() override
    {
        SignUpScreensFixture::TearDown();
        // eachSize normally ends on 320 x 568 and the main screen outlives the fixture, so without
        // this a later test would start on the small screen. It comes after the base TearDown,
        // when the window has been released.
        platform::Screen::main().setSize(platform::Screen::kSize375x667);
    }
    // Runs `scene` on each screen size and writes NAME_375x667.png and NAME_320x568.png.
    void eachSize(const std::string& name, const std::function<void(platform::Size)>& scene)
    {
        for (const auto size : { platform::Screen::kSize375x667, platform::Screen::kSize320x568 }) {
            SCOPED_TRACE(name);
            platform::Screen::main().setSize(size);
            // waitForPanel counts entries from the start of the list. With the first size's
            // "loading ..." and "hidden" still there, waitForPanel(2) would return at once on the
            // second size, before the answer came.
            panel.clear();
            scene(size);
            settle();
            // A failed ASSERT inside a scene returns from that lambda only, so it is checked here
            // to avoid comparing a half-prepared screen.
            if (testing::Test::HasFatalFailure())
                return;
            // The casts drop the decimals: 375 by 667 gives "_375x667.png".
            const std::string suffix = "_" + std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)) + ".png";
            expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), name + suffix);
            // Alerts are dismissed after rendering, so one opened by the scene is still in the
            // picture. The loop walks a copy because dismissing may change the active list.
            for (const auto& alert : std::vector(rider::RQAlertController::activeAlertControllers().begin(),
                     rider::RQAlertController::activeAlertControllers().end()))
                alert->dismiss();
            settle();
        }
    }
    void typeInto(rider::RQInputTableView& form, std::size_t index, const std::string& text)
    {
        // type writes to the first responder, so the tap has to move the focus to this field
        // first.
        ASSERT_TRUE(tap(*form.textFields()[index]));
        type(text);
        settle();
    }
};

TEST_F(SignUpSnapshotsTest, TheAccountStepWithFieldMarksAndTheBanner)
{
    eachSize("sign_up_account_errors", [&](platform::Size size) {
        auto screen = std::make_shared<rider::RQCreateAccountViewController>();
        show(screen, size);
        auto& table = *screen->createAccountView()->inputTableView();
        // The address has no @ and the number is too short, so the sandbox refuses both, while the
        // password is one it accepts.
        typeInto(table, 0, "lena-at-example");
        typeInto(table, 1, "123");
        typeInto(table, 2, "hunter22");
        ASSERT_TRUE(tap(*screen->titleBar()->rightButton()));
        // Two entries make one finished request: "loading ..." when it is sent and "hidden" when
        // it is answered.
        ASSERT_TRUE(waitForPanel(2));
        ASSERT_TRUE(screen->errorView());
    });
}

TEST_F(SignUpSnapshotsTest, TheAccountStepAsItOpens)
{
    eachSize("sign_up_account", [&](platform::Size size) { show(std::make_shared<rider::RQCreateAccountViewController>(), size); });
}

TEST_F(SignUpSnapshotsTest, TheProfileStep)
{
    // The photo the rider picks with the desktop's chooser.
    auto picker = std::make_shared<ScriptedImagePicker>();
    picker->nextFile = dataDir() / "me.png";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // picker hands it over.
    std::ofstream(*picker->nextFile, std::ios::binary) << platform::Image::withColor(platform::Color::rgb(0.85, 0.55, 0.3), { 400, 300 })->pngData();
    platform::ImagePicker::setShared(picker);
    eachSize("sign_up_profile", [&](platform::Size size) {
        auto profile = rider::RQCreateProfileViewController::create(filledRecord());
        show(profile, size);
        ASSERT_TRUE(tap(*profile->createProfileView()->pictureButton()));
        settle();
        ASSERT_TRUE(tap(rider::localized("choose_from_library")));
        // The picker answers through the main queue, so the picture may arrive late. Up to five
        // more rounds are allowed, each moving the test clock 3 x 500 ms.
        for (int i = 0; i < 5 && !profile->accountInfo()->profileImage(); ++i)
            settle();
        ASSERT_TRUE(profile->accountInfo()->profileImage());
    });
    // The picker is shared by the whole process. This line also runs after a failed scene, because
    // eachSize returns normally then.
    platform::ImagePicker::setShared(nullptr);
}

TEST_F(SignUpSnapshotsTest, TheCardStepWithAPromotion)
{
    eachSize("sign_up_card_promotion", [&](platform::Size size) {
        // A new record for each size keeps one pass from changing what the next one shows.
        auto account = filledRecord();
        account->setPromoCode("FRIEND10");
        account->setPromoValueString("$10 off");
        show(rider::RQLinkCardViewController::create(account), size);
    });
}

TEST_F(SignUpSnapshotsTest, TheCountryListWithItsIndex)
{
    eachSize("sign_up_country_list", [&](platform::Size size) {
        auto screen = std::make_shared<rider::RQCreateAccountViewController>();
        show(screen, size);
        ASSERT_TRUE(tap(rider::localized("select_country")));
        settle();
        ASSERT_TRUE(screen->presentedViewController());
    });
}

TEST_F(SignUpSnapshotsTest, TheCompletionScreenWithItsBanner)
{
    eachSize("sign_up_completion_errors", [&](platform::Size size) {
        auto account = rider::RQAccountInfo::create();
        const platform::Json fields = { { "email", "social-at-example" }, { "firstName", "Sol" }, { "lastName", "Ace" } };
        account->updateWithPingResponse(&fields);
        auto screen = rider::RQVerifyAccountViewController::create(account);
        show(screen, size);
        // No tap comes first, so the screen must open with a field focused; otherwise the
        // assertion inside type fails.
        type("123");
        settle();
        ASSERT_TRUE(tap(*screen->titleBar()->rightButton()));
        ASSERT_TRUE(waitForPanel(2));
        ASSERT_TRUE(screen->errorView());
    });
}

TEST_F(SignUpSnapshotsTest, TheWalletOrCardStep)
{
    eachSize("sign_up_wallet_or_card", [&](platform::Size size) {
        show(rider::RQSelectPaymentViewController::create(filledRecord()), size);
    });
}

// The mobile verification screen for a rider whose number is (415) 555-0123.
std::shared_ptr<rider::RQVerifyMobileViewController> verificationFor(bool codeEntry)
{
    auto rider = rider::RQSharedRider();
    rider->setMobileDigits("4155550123");
    rider->setMobileCountryISO2("US");
    auto screen = rider::RQVerifyMobileViewController::create();
    // The flag selects the view: true gives code entry, false the reply by SMS.
    screen->setHasToOptInSmsNotifications(codeEntry);
    return screen;
}

TEST_F(SignUpSnapshotsTest, TheMobileVerificationCodeEntryWithTwoDigitsTyped)
{
    eachSize("verify_mobile_code_entry", [&](platform::Size size) {
        show(verificationFor(true), size);
        type("12");
    });
}

TEST_F(SignUpSnapshotsTest, TheMobileVerificationReplyBySms)
{
    eachSize("verify_mobile_reply_by_sms", [&](platform::Size size) { show(verificationFor(false), size); });
}

TEST_F(SignUpSnapshotsTest, TheMobileVerificationNewNumberForm)
{
    eachSize("verify_mobile_new_number", [&](platform::Size size) {
        // Starts from code entry because the button that opens the new number form belongs to that
        // view.
        auto screen = verificationFor(true);
        show(screen, size);
        ASSERT_TRUE(tap(*screen->tokenVerifyMobileView()->changeMobileButton()));
        settle();
        // Typed without a tap, which relies on the form taking the focus as it opens.
        type("4155550199");
    });
}

} // namespace
} // namespace tavo::test
