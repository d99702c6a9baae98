// A rider links and tops up a Paytm wallet against the sandbox, as the payment screens are composed
// in the program: the payment menu's add row opens the wallet choice, the notice is accepted, a
// wrong one-time code is refused with the wrong-code alert and the right one accepted; back on the
// menu, the next ping lists the active wallet, whose screen opens the top-up screen for it, where
// the provider's page takes the money.

#include "WalletScreensFixture.h"

#include "rider/App/RQPaymentScreens.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Payment/RQAddMoneyViewController.h"
#include "rider/Payment/RQAddWalletViewController.h"
#include "rider/Payment/RQCardListView.h"
#include "rider/Payment/RQOTPVerificationViewController.h"
#include "rider/Payment/RQPaymentScreensSeam.h"
#include "rider/Payment/RQPaymentViewController.h"
#include "rider/Payment/RQPaytmPaymentProfileViewController.h"
#include "sandbox/WalletTopUp.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

#include <algorithm>

namespace tavo::test {
namespace {

class WalletLinkingIntegrationTest : public WalletScreensFixture {
protected:
    void SetUp() override
    {
        WalletScreensFixture::SetUp();
        rider::RQInstallPaymentScreens();
        offerPaytm();
        refreshRider();
    }
    template <class Screen> std::shared_ptr<Screen> top() const
    {
        return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
    }
    void enterCode(const std::string& code)
    {
        auto field = std::dynamic_pointer_cast<platform::TextField>(
            platform::Accessibility::findOnScreen("otp.code"));
        ASSERT_TRUE(field);
        field->setText("");
        field->becomeFirstResponder();
        ASSERT_TRUE(type(code));
        tap("otp.verify");
    }
};

TEST_F(WalletLinkingIntegrationTest, ARiderLinksAWalletWithItsCodeAndOpensItsTopUp)
{
    auto menu = rider::RQPaymentViewController::create();
    push(menu);
    tap("cardList.addCard");
    settle();
    ASSERT_TRUE(top<rider::RQAddWalletViewController>());

    tap("selectPayment.wallet");
    settle();
    tapAlertButton(rider::localized("accept"));
    ASSERT_TRUE(runUntilAdvancing([&] { return top<rider::RQOTPVerificationViewController>() != nullptr; }));
    settle();
    const std::string uuid = top<rider::RQOTPVerificationViewController>()->paymentProfileUUID();

    // A wrong code first: the alert, and the rider stays to correct it.
    const std::string code = liveCode();
    enterCode(code == "000000" ? "111111" : "000000");
    ASSERT_TRUE(runUntilAdvancing([&] { return !alerts().empty(); }));
    tapAlertButton(rider::localized("ok"));
    ASSERT_TRUE(top<rider::RQOTPVerificationViewController>());

    // The right one: back on the menu in one step.
    enterCode(code);
    ASSERT_TRUE(runUntilAdvancing([&] { return navigation->topViewController() == menu; }));
    settle();

    // The next ping lists the wallet as active.
    refreshRider();
    settle();
    const auto& profiles = menu->cardListView()->paymentProfiles();
    const auto wallet = std::find_if(profiles.begin(), profiles.end(), [&](const auto& profile) {
        return std::dynamic_pointer_cast<rider::RQPaytmPaymentProfile>(profile) && profile->uuid() == uuid;
    });
    ASSERT_NE(wallet, profiles.end());
    EXPECT_FALSE(rider::RQSharedRider()->inactivePaymentProfiles()
        && !rider::RQSharedRider()->inactivePaymentProfiles()->empty());

    tap("cardList.profile." + std::to_string(wallet - profiles.begin()));
    settle();
    ASSERT_TRUE(top<rider::RQPaytmPaymentProfileViewController>());
    tap("paymentProfile.addMoney");
    settle();
    auto topUp = top<rider::RQAddMoneyViewController>();
    ASSERT_TRUE(topUp);
    ASSERT_TRUE(topUp->paymentProfile());
    EXPECT_EQ(topUp->paymentProfile()->uuid(), uuid);
    EXPECT_EQ(sandbox.wallets().balance(kPaymentRiderToken, uuid), std::optional<std::int64_t>(0));

    // 500 rupees paid on the provider's page: the wallet holds them, and the wallet's screen is
    // back on top.
    tap("addMoney.preset2");
    settle();
    tap("addMoney.add");
    ASSERT_TRUE(runUntilAdvancing([] { return platform::Accessibility::findOnScreen("Pay") != nullptr; }));
    settle();
    tap("Pay");
    ASSERT_TRUE(
        runUntilAdvancing([] { return platform::Accessibility::findOnScreen("Continue") != nullptr; }));
    settle();
    EXPECT_EQ(sandbox.wallets().balance(kPaymentRiderToken, uuid), std::optional<std::int64_t>(500));
    tap("Continue");
    ASSERT_TRUE(
        runUntilAdvancing([&] { return top<rider::RQPaytmPaymentProfileViewController>() != nullptr; }));
}

} // namespace
} // namespace tavo::test
