// The arrears modal in the application the program runs, against the in-process sandbox: a rider
// who owes a bill asks for a ride, meets the modal over the request screen, adds a card there and
// pays the bill with it, then asks again and is dispatched; a wallet short of the bill is topped up
// over the modal, which then pays from it; a rider whose card cannot be used picks another in the
// modal and the confirm step's request carries it.

#include "HeadlessApplicationFixture.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/RQRider.h"
#include "rider/Payment/RQAddMoneyViewController.h"
#include "rider/Payment/RQArrearsViewController.h"
#include "rider/Request/RQRequestViewController.h"
#include "sandbox/DispatchService.h"
#include "sandbox/WalletTopUp.h"
#include "support/Snapshots.h"
#include "support/SourceDir.h"

namespace tavo::test {
namespace {

using rider::RQArrearsViewController;

class ArrearsProgramTest : public HeadlessApplicationFixture {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        platform::Screen::main().setSize(screenSize());
    }
    virtual platform::Size screenSize() const { return platform::Screen::kSize375x667; }
    void launchLooking()
    {
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 2s"), std::nullopt);
    }
    // The rider's profiles other than the device's payment sheet.
    static std::vector<std::string> cardUuids()
    {
        std::vector<std::string> uuids;
        if (const auto& profiles = rider::RQSharedRider()->paymentProfiles()) {
            for (const auto& profile : *profiles) {
                if (profile && !std::dynamic_pointer_cast<rider::RQApplePayPaymentProfile>(profile))
                    uuids.push_back(profile->uuid().value_or(""));
            }
        }
        return uuids;
    }
    // The rider asks for a ride from the pin and meets the arrears modal.
    std::shared_ptr<RQArrearsViewController> requestAndMeetArrears()
    {
        EXPECT_EQ(run("tap \"set pickup location button\"\nadvance 1s\nwait \"confirm.request\" 5s\n"
                      "tap \"confirm.request\"\nwait \"arrears.cardList\" 30s\nadvance 1s"),
            std::nullopt)
            << ::testing::PrintToString(lines());
        return screenShowing<RQArrearsViewController>("arrears.cardList");
    }
    // The card form of the modal's add row, filled and saved; the new card's uuid once listed.
    std::optional<std::string> addCardInTheModal(const std::string& number)
    {
        const auto before = cardUuids().size();
        if (auto error = run("tap \"cardList.addCard\"\nwait \"card number\" 5s\nadvance 1s\ntap \"card number\"\ntype \"" + number
                + "\"\ntype \"0530\"\ntype \"737\"\ntype \"94103\"\nadvance 1s\ntap \"addCard.save\"\nwait \"arrears.cardList\" 10s\nadvance 1s")) {
            ADD_FAILURE() << *error << ::testing::PrintToString(lines());
            return std::nullopt;
        }
        if (auto error = waitFor("the added card", [&] { return cardUuids().size() == before + 1; })) {
            ADD_FAILURE() << *error << ::testing::PrintToString(lines());
            return std::nullopt;
        }
        return cardUuids().back();
    }
    std::vector<platform::Json> sent(const std::string& messageType) const
    {
        std::vector<platform::Json> bodies;
        for (const auto& message : sandbox.messages()) {
            if (message.messageType == messageType)
                bodies.push_back(platform::Json::parse(message.body, nullptr, false));
        }
        return bodies;
    }
};

// The bill paid at each phone size, with the picture of the modal.
class ArrearsAtSizeTest : public ArrearsProgramTest, public testing::WithParamInterface<platform::Size> {
protected:
    platform::Size screenSize() const override { return GetParam(); }
};

TEST_P(ArrearsAtSizeTest, ARiderWhoOwesABillPaysItWithANewCardAndIsThenDispatched)
{
    ASSERT_TRUE(sandbox.service().setUnpaidBills(kToken, { "12.50" }, "USD"));
    launchLooking();

    auto arrears = requestAndMeetArrears();
    ASSERT_TRUE(arrears);
    EXPECT_EQ(arrears->arrearsType(), 0u);
    EXPECT_EQ(arrears->priceLabel()->text(), "$12.50");
    EXPECT_EQ(sandbox.ridesCreated(kToken), 0);
    EXPECT_FALSE(requestScreen()->dispatchOverlayView()) << "the dispatch display goes before the modal";
    expectLooksLike(*platform::Renderer::renderScreen(), std::filesystem::path(TAVO_SOURCE_DIR) / "tests/rider/Payment/snapshots",
        sizedSnapshotName("arrears_over_request", GetParam()));

    const auto added = addCardInTheModal("4012888888881881");
    ASSERT_TRUE(added);
    ASSERT_EQ(arrears->cardListView()->paymentProfiles().size(), 2u);
    ASSERT_EQ(run("tap \"cardList.profile.1\""), std::nullopt);
    ASSERT_EQ(waitFor("the modal gone", [] { return !platform::Accessibility::findOnScreen("arrears.cardList"); }), std::nullopt)
        << ::testing::PrintToString(lines());
    const auto payments = sent("ApiCommand");
    ASSERT_FALSE(payments.empty());
    EXPECT_EQ(payments.back()["apiParameters"].value("payment_profile_id", ""), *added);
    EXPECT_TRUE(sandbox.service().arrears(kToken)["bills"].empty());

    // Asked again, the ride goes through.
    ASSERT_EQ(run("advance 2s\nwait \"set pickup location button\" 10s\ntap \"set pickup location button\"\nadvance 1s\n"
                  "wait \"confirm.request\" 5s\ntap \"confirm.request\"\nwait-status Dispatching 30s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_EQ(sandbox.ridesCreated(kToken), 1);
    EXPECT_EQ(sent("Pickup").size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ArrearsAtSizeTest, testing::ValuesIn(kPictureSizes), pictureSizeTestName);

TEST_F(ArrearsProgramTest, ACardThatCannotBeUsedIsReplacedByTheOnePickedInTheModal)
{
    launchLooking();
    const auto card = cardUuids();
    ASSERT_EQ(card.size(), 1u);
    ASSERT_TRUE(sandbox.service().setUnavailablePaymentProfiles(kToken, { card.front() }));

    auto arrears = requestAndMeetArrears();
    ASSERT_TRUE(arrears);
    EXPECT_EQ(arrears->arrearsType(), 1u);
    EXPECT_TRUE(arrears->cardListView()->paymentProfiles().empty()) << "the only card cannot be used";
    const auto added = addCardInTheModal("5555555555554444");
    ASSERT_TRUE(added);

    // The pick goes back to the request screen, which confirms with it.
    ASSERT_EQ(run("tap \"cardList.profile.0\"\nadvance 1s\nwait \"confirm.request\" 5s"), std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_FALSE(platform::Accessibility::findOnScreen("arrears.cardList"));
    EXPECT_TRUE(requestScreen()->isConfirmingRequest());
    ASSERT_EQ(run("tap \"confirm.request\"\nwait-status Dispatching 30s"), std::nullopt) << ::testing::PrintToString(lines());
    const auto pickups = sent("Pickup");
    ASSERT_EQ(pickups.size(), 2u);
    EXPECT_EQ(pickups.back().value("paymentProfileId", ""), *added);
    EXPECT_EQ(sandbox.ridesCreated(kToken), 1);
}

TEST_F(ArrearsProgramTest, AWalletShortOfTheBillIsToppedUpInTheModalWhichThenPaysTheBill)
{
    const auto wallet = sandbox.giveWallet(kToken, 50);
    ASSERT_TRUE(wallet);
    ASSERT_TRUE(sandbox.service().setUnpaidBills(kToken, { "250.10" }, "INR"));
    launchLooking();

    auto arrears = requestAndMeetArrears();
    ASSERT_TRUE(arrears);
    const auto& offered = arrears->cardListView()->paymentProfiles();
    const auto row = std::ranges::find_if(offered, [&](const auto& p) { return p->uuid() == wallet; }) - offered.begin();
    ASSERT_LT(static_cast<std::size_t>(row), offered.size());

    // The wallet holds too little: the top-up opens over the modal for at least the amount due.
    ASSERT_EQ(run("tap \"cardList.profile." + std::to_string(row) + "\"\nwait \"addMoney.amount\" 30s\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());
    auto topUp = std::dynamic_pointer_cast<rider::RQAddMoneyViewController>(arrears->presentedViewController());
    ASSERT_TRUE(topUp);
    EXPECT_EQ(topUp->minimumBalance(), 251);
    EXPECT_TRUE(topUp->isInArrears());

    // 500 rupees more than the amount due on the provider's page; the modal then pays the bill from
    // the wallet and closes.
    ASSERT_EQ(run("tap \"addMoney.preset2\"\nadvance 1s\ntap \"addMoney.add\"\nwait \"Pay\" 30s\nadvance 1s\n"
                  "tap \"Pay\"\nwait \"Continue\" 30s\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_EQ(sandbox.wallets().balance(kToken, *wallet), std::optional<std::int64_t>(50 + 251 + 500));
    ASSERT_EQ(run("tap \"Continue\"\nadvance 2s"), std::nullopt) << ::testing::PrintToString(lines());
    ASSERT_EQ(waitFor("the modal gone", [] { return !platform::Accessibility::findOnScreen("arrears.cardList"); }), std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_TRUE(sandbox.service().arrears(kToken)["bills"].empty());
    EXPECT_EQ(sandbox.wallets().balance(kToken, *wallet), std::optional<std::int64_t>(50 + 500)) << "the bill paid from the wallet";
    EXPECT_EQ(sent("ApiCommand").size(), 2u) << "refused, then paid";

    ASSERT_EQ(run("advance 2s\nwait \"set pickup location button\" 10s\ntap \"set pickup location button\"\nadvance 1s\n"
                  "wait \"confirm.request\" 5s\ntap \"confirm.request\"\nwait-status Dispatching 30s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_EQ(sandbox.ridesCreated(kToken), 1);
}

} // namespace
} // namespace tavo::test
