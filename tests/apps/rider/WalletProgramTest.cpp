// A Paytm wallet linked in the application the program runs, against the in-process sandbox that
// offers Paytm: the account menu's payment row, the add row, the wallet button, the linking notice,
// the one-time code typed as a rider types it, and the wallet in the payment menu's list after the
// next ping.

#include "HeadlessApplicationFixture.h"

#include "platform/foundation/Locale.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Screen.h"

#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "sandbox/WalletService.h"

#include <algorithm>

namespace tavo::test {
namespace {

class WalletProgramTest : public HeadlessApplicationFixture {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        platform::Screen::main().setSize(platform::Screen::kSize375x667);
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

} // namespace
} // namespace tavo::test
