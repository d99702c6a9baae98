// The card-issuer rewards and Alipay linking in the application the program runs, against the
// in-process sandbox, as a rider uses them: an American Express card added on the payment menu is
// offered the points enrolment, the rider enrols and the card's screen shows it enrolled with the
// use-points switch; an Alipay account linked on the add-card screen waits on the waiting screen
// until the sandbox has verified it, and the waiting screen then leaves by itself.

#include "HeadlessApplicationFixture.h"

#include "platform/foundation/Json.h"
#include "platform/location/LocationSource.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"

#include "rider/Models/Payment/RQRewardsProfile.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/RQRider.h"
#include "rider/Payment/RQAmexCreditCardViewController.h"
#include "rider/Payment/RQAmexMROptInViewController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQSwitch.h"
#include "support/Snapshots.h"
#include "support/SourceDir.h"

namespace tavo::test {
namespace {

class RewardsAndAlipayProgramTest : public HeadlessApplicationFixture {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        platform::Screen::main().setSize(platform::Screen::kSize375x667);
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 2s"), std::nullopt);
        ASSERT_EQ(run("tap \"title bar account button\"\nwait \"accountMenu.payment\" 10s\nadvance 1s\n"
                      "tap \"accountMenu.payment\"\nwait \"payment.cardList\" 10s\nadvance 1s"),
            std::nullopt)
            << ::testing::PrintToString(lines());
    }

    std::vector<platform::Json> rewardUpdates() const
    {
        std::vector<platform::Json> updates;
        for (const auto& message : sandbox.messages()) {
            if (message.messageType == "PaymentRewardUpdate")
                updates.push_back(platform::Json::parse(message.body, nullptr, false).value("rewardData", platform::Json()));
        }
        return updates;
    }
    static std::size_t activeAlipayAccounts()
    {
        const auto& profiles = rider::RQSharedRider()->paymentProfiles();
        return profiles ? std::ranges::count_if(*profiles,
                   [](const auto& p) { return std::dynamic_pointer_cast<rider::RQAlipayPaymentProfile>(p) != nullptr; })
                        : 0;
    }
};

TEST_F(RewardsAndAlipayProgramTest, AnAddedAmexCardIsOfferedTheEnrolmentAndShowsItEnrolled)
{
    ASSERT_EQ(run("tap \"cardList.addCard\"\nwait \"card number\" 5s\nadvance 1s\ntap \"card number\"\n"
                  "type \"378282246310005\"\ntype \"0530\"\ntype \"7373\"\ntype \"94103\"\ntap \"addCard.save\"\n"
                  "wait \"amexOptIn.enroll\" 10s\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    auto offer = screenShowing<rider::RQAmexMROptInViewController>("amexOptIn.enroll");
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->descriptionLabel()->text(),
        "Earn 2x Membership Rewards® points or use points when you ride with Tavo with your Amex Card ending in 0005.");

    ASSERT_EQ(run("tap \"amexOptIn.enroll\"\nwait \"payment.cardList\" 10s\nadvance 3s"), std::nullopt)
        << ::testing::PrintToString(lines());
    ASSERT_EQ(rewardUpdates(), (std::vector<platform::Json> { { { "type", "amex_reward" }, { "enroll", true } } }));

    // The card's own screen shows it enrolled, with the switch for paying with points.
    ASSERT_EQ(run("tap \"cardList.profile.1\"\nwait \"amexPoints.switch\" 10s\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());
    auto card = screenShowing<rider::RQAmexCreditCardViewController>("amexPoints.switch");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->rewardsDescription()->text(), "This Card is enrolled to earn 2x points or use points on eligible Tavo rides.");
    EXPECT_TRUE(card->enrollButton()->isHidden());

    // The rider switches the points option on; the service holds it.
    ASSERT_EQ(run("tap \"amexPoints.switch\"\nadvance 3s"), std::nullopt);
    // Until the service's answer is in the card's model too, not only the request at the service.
    ASSERT_EQ(waitFor("the points option on",
                  [&] {
                      return card->enableToggleContainer()->pointsSwitch()->isOn() && rewardUpdates().size() == 2
                          && card->paymentProfile()->rewardsProfile()->enabled();
                  }),
        std::nullopt);
    EXPECT_EQ(rewardUpdates().back(), (platform::Json { { "type", "amex_reward" }, { "enable", true } }));
    EXPECT_TRUE(card->paymentProfile()->rewardsProfile()->enabled());
}

TEST_F(RewardsAndAlipayProgramTest, ALinkedAlipayAccountWaitsUntilTheSandboxHasVerifiedIt)
{
    // In mainland China the add-card screen offers Alipay.
    platform::LocationSource::shared().pushLocation(platform::Location({ 31.2304, 121.4737 }));
    ASSERT_EQ(run("advance 2s\ntap \"cardList.addCard\"\nwait \"pay with alipay\" 5s\nadvance 1s\ntap \"pay with alipay\"\n"
                  "wait \"addAlipay.submit\" 5s\nadvance 1s\ntype \"13800138000\"\nadvance 1s\ntap \"addAlipay.submit\"\n"
                  "wait \"alipayVerification.cancel\" 10s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_EQ(activeAlipayAccounts(), 0u) << "held inactive at first";

    // The pings go on; the third after the linking makes the account active and the screen goes.
    ASSERT_EQ(waitFor("the account verified", [] { return activeAlipayAccounts() == 1; }, std::chrono::seconds(60)), std::nullopt);
    ASSERT_EQ(run("advance 2s\nwait \"addCard.cancel\" 10s"), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_FALSE(platform::Accessibility::findOnScreen("alipayVerification.cancel"));
}

} // namespace
} // namespace tavo::test
