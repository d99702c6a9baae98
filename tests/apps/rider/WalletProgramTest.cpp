// A Paytm wallet linked in the application the program runs, against the in-process sandbox that
// offers Paytm: the account menu's payment row, the add row, the wallet button, the linking notice,
// the one-time code typed as a rider types it, and the wallet in the payment menu's list after the
// next ping.

#include "HeadlessApplicationFixture.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Locale.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Screen.h"

#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "sandbox/WalletService.h"
#include "support/Snapshots.h"
#include "support/SourceDir.h"

#include <algorithm>
#include <cstdio>

namespace tavo::test {
namespace {

class WalletProgramTest : public HeadlessApplicationFixture {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        platform::Screen::main().setSize(screenSize());
        sandbox.setPaytmOffered(true);
        // The sandbox city is not in India: an employee's setting offers the wallet there too.
        rider::RQDeveloper::hooks().signedInRiderIsAdmin = [] { return true; };
        rider::RQSharedDeveloperRider()->setEnablePaytmEverywhere(true);
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 2s"),
            std::nullopt);
        ASSERT_EQ(
            waitFor("Paytm offered", [] { return rider::RQAppConfigRider::sharedInstance()->enablePaytm(); }),
            std::nullopt);
    }
    virtual platform::Size screenSize() const { return platform::Screen::kSize375x667; }
    // The account menu's payment row, then the add row, which opens the wallet-or-card choice.
    std::optional<std::string> openTheChoice()
    {
        return run("tap \"title bar account button\"\nwait \"accountMenu.payment\" 10s\nadvance 1s\n"
                   "tap \"accountMenu.payment\"\nwait \"payment.cardList\" 10s\nadvance 1s\n"
                   "tap \"cardList.addCard\"\nwait-tap \"selectPayment.wallet\" 10s\nadvance 1s");
    }
    static bool riderHasWallet(bool active)
    {
        const auto& profiles = active ? rider::RQSharedRider()->paymentProfiles()
                                      : rider::RQSharedRider()->inactivePaymentProfiles();
        return profiles && std::any_of(profiles->begin(), profiles->end(), [](const auto& profile) {
            return std::dynamic_pointer_cast<rider::RQPaytmPaymentProfile>(profile) != nullptr;
        });
    }
};

TEST_F(WalletProgramTest, ARiderLinksAWalletFromTheAccountMenuWithItsCode)
{
    ASSERT_EQ(run("tap \"title bar account button\"\nwait \"accountMenu.payment\" 10s\nadvance 1s\n"
                  "tap \"accountMenu.payment\"\nwait \"payment.cardList\" 10s\nadvance 1s\n"
                  "tap \"cardList.addCard\"\nwait \"selectPayment.wallet\" 10s\nadvance 1s\n"
                  "tap \"selectPayment.wallet\"\nadvance 1s\nwait \""
                  + platform::Locale::current().uppercaseString(rider::localized("accept")) + "\" 5s\ntap \""
                  + platform::Locale::current().uppercaseString(rider::localized("accept"))
                  + "\"\nwait \"otp.code\" 30s\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    const auto code = sandbox.walletLinks().walletCode(kToken);
    ASSERT_TRUE(code);
    ASSERT_EQ(run("type \"" + *code + "\"\ntap \"otp.verify\"\nwait \"payment.cardList\" 30s\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    ASSERT_EQ(waitFor("the active wallet", [] { return riderHasWallet(true); }), std::nullopt);
    EXPECT_FALSE(riderHasWallet(false));
    ASSERT_EQ(waitFor("the wallet in the list",
                  [] { return platform::Accessibility::findOnScreen("cardList.profile.1") != nullptr; }),
        std::nullopt);
}

// An American Express card added from the choice is offered the points enrolment; the offer's
// end goes back to the payment menu, past the choice, as it does from the menu's own add-card.
TEST_F(WalletProgramTest, AnAmexCardAddedFromTheChoiceEndsItsOfferOnThePaymentMenu)
{
    ASSERT_EQ(openTheChoice(), std::nullopt) << ::testing::PrintToString(lines());
    ASSERT_EQ(run("tap \"selectPayment.card\"\nwait-tap \"card number\" 5s\ntap \"card number\"\n"
                  "type \"378282246310005\"\ntype \"0530\"\ntype \"7373\"\ntype \"94103\"\ntap \"addCard.save\"\n"
                  "wait-tap \"amexOptIn.skip\" 10s\ntap \"amexOptIn.skip\"\nadvance 3s\nwait-tap \"payment.cardList\" 10s\n"
                  "wait \"cardList.profile.1\" 10s\nread \"cardList.profile.1\""),
        std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_FALSE(platform::Accessibility::findOnScreen("selectPayment.wallet")) << "not back on the choice";
    EXPECT_FALSE(platform::Accessibility::findOnScreen("amexOptIn.skip"));
    // The menu lists the new card.
    EXPECT_TRUE(std::ranges::any_of(lines(), [](const auto& line) {
        return line.starts_with("read \"cardList.profile.1\": ") && line.find("0005") != std::string::npos;
    })) << ::testing::PrintToString(lines());
}

// The choice's terms link, under its notice, opens the terms over https.
class WalletChoiceScreenTest : public WalletProgramTest, public ::testing::WithParamInterface<platform::Size> {
protected:
    platform::Size screenSize() const override { return GetParam(); }
};

TEST_P(WalletChoiceScreenTest, TheTermsLinkUnderTheNoticeOpensTheTerms)
{
    ASSERT_EQ(openTheChoice(), std::nullopt) << ::testing::PrintToString(lines());
    ASSERT_EQ(run("read \"selectPayment.terms\"\ntap \"selectPayment.terms\"\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_TRUE(wrote("read \"selectPayment.terms\": " + rider::localized("tos_and_pp"))) << ::testing::PrintToString(lines());
    const auto& opened = platform::Application::shared().openedURLsForTesting();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened.front().starts_with("https://")) << opened.front();
    EXPECT_TRUE(platform::Accessibility::findOnScreen("selectPayment.wallet")) << "the choice stays";
    char name[64];
    std::snprintf(name, sizeof name, "add_wallet_choice_%gx%g.png", GetParam().width, GetParam().height);
    expectLooksLike(*platform::Renderer::renderScreen(), std::filesystem::path(TAVO_SOURCE_DIR) / "tests/rider/Payment/snapshots", name);
}

INSTANTIATE_TEST_SUITE_P(Screens, WalletChoiceScreenTest,
    ::testing::Values(platform::Screen::kSize375x667, platform::Screen::kSize320x568),
    [](const auto& info) { return info.param.width == 320 ? std::string("Small") : std::string("Standard"); });

} // namespace
} // namespace tavo::test
