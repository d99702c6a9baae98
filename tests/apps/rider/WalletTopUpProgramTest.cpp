// The wallet top-up in the application the program runs, against the in-process sandbox: a rider
// whose wallet holds less than the fare requests a ride, is told the balance is low, adds money on
// the provider's page, and the next request is taken.

#include "HeadlessApplicationFixture.h"

#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Payment/RQAddMoneyViewController.h"
#include "rider/Request/RQRequestViewController.h"
#include "sandbox/WalletTopUp.h"
#include "support/Snapshots.h"
#include "support/SourceDir.h"

namespace tavo::test {
namespace {

using rider::RQRequestViewController;

class WalletTopUpProgramTest : public HeadlessApplicationFixture {
protected:
    std::size_t pickups() const
    {
        return static_cast<std::size_t>(std::ranges::count_if(sandbox.messages(), [](const auto& m) { return m.messageType == "Pickup"; }));
    }
};

TEST_F(WalletTopUpProgramTest, ARiderWithALowWalletAddsMoneyOnTheProvidersPageAndRides)
{
    platform::Screen::main().setSize(platform::Screen::kSize375x667);
    const auto wallet = sandbox.giveWallet(kToken, 50);
    ASSERT_TRUE(wallet);
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 2s"), std::nullopt);

    // The request is refused for the wallet's balance: the low-balance alert offers to add money.
    ASSERT_EQ(run("tap \"set pickup location button\"\nadvance 1s\ntap \"confirm.request\"\nwait \"" + rider::localizedCapitals("low_balance_alert")
                      + "\" 30s\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_EQ(pickups(), 1u);
    ASSERT_EQ(run("tap \"" + rider::localizedCapitals("add_money") + "\"\nwait \"addMoney.amount\" 10s\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());
    auto topUp = std::dynamic_pointer_cast<rider::RQAddMoneyViewController>(requestScreen()->presentedViewController());
    ASSERT_TRUE(topUp);
    EXPECT_EQ(topUp->paymentProfile()->uuid(), wallet);
    ASSERT_EQ(waitFor("the balance", [&] { return topUp->balanceAmountLabel()->text() == "\u20A850"; }), std::nullopt);

    // 500 rupees through the provider's page.
    ASSERT_EQ(run("tap \"addMoney.preset2\"\nadvance 1s\ntap \"addMoney.add\"\nwait \"Pay\" 30s\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());
    ASSERT_EQ(run("tap \"Pay\"\nwait \"Continue\" 30s\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_EQ(sandbox.wallets().balance(kToken, *wallet), std::optional<std::int64_t>(550));
    ASSERT_EQ(run("tap \"Continue\"\nadvance 2s"), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_EQ(requestScreen()->presentedViewController(), nullptr) << "the request screen dismissed the top-up";

    // With the money in the wallet the next request is taken.
    ASSERT_EQ(run("tap \"set pickup location button\"\nadvance 1s\ntap \"confirm.request\"\nwait-status Dispatching 30s"), std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_EQ(pickups(), 2u);
}

} // namespace
} // namespace tavo::test
