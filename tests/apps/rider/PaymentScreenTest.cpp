// The payment screens in the application the program runs, against the in-process sandbox: the
// account menu's payment row opens the payment menu with the rider's profiles, and the confirm
// step's payment row opens the payment picker, whose choice the ride request carries; a card the
// service adds shows in the menu and in the picker, and goes again when it is deleted.

#include "HeadlessApplicationFixture.h"

#include "platform/foundation/Json.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Payment/RQPaymentViewController.h"
#include "rider/Payment/RQSelectCreditCardModalViewController.h"
#include "rider/UI/RQTitleBar.h"
#include "support/Snapshots.h"
#include "support/Taps.h"
#include "support/SourceDir.h"

#include <algorithm>
#include <cstdio>

namespace tavo::test {
namespace {

std::filesystem::path paymentSnapshots() { return std::filesystem::path(TAVO_SOURCE_DIR) / "tests/rider/Payment/snapshots"; }

class PaymentScreenTest : public HeadlessApplicationFixture {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        platform::Screen::main().setSize(screenSize());
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 2s"), std::nullopt);
    }
    virtual platform::Size screenSize() const { return platform::Screen::kSize375x667; }

    // The rider's profiles the payment menu lists: all but the wallet of the device's payment
    // sheet, which the confirm step offers on its own.
    static std::vector<std::shared_ptr<rider::RQPaymentProfile>> listedProfiles()
    {
        std::vector<std::shared_ptr<rider::RQPaymentProfile>> listed;
        if (const auto& profiles = rider::RQSharedRider()->paymentProfiles()) {
            for (const auto& profile : *profiles) {
                if (profile && !std::dynamic_pointer_cast<rider::RQApplePayPaymentProfile>(profile))
                    listed.push_back(profile);
            }
        }
        return listed;
    }
    static std::size_t riderProfileCount() { return listedProfiles().size(); }
    // The rider adds a card on the payment menu's add-card screen; its uuid once the menu lists it.
    std::optional<std::string> addCardInTheMenu(const std::string& number)
    {
        const auto before = riderProfileCount();
        if (auto error = run("tap \"cardList.addCard\"\nwait \"card number\" 5s\nadvance 1s\ntap \"card number\"\ntype \"" + number
                + "\"\ntype \"0530\"\ntype \"737\"\ntype \"94103\"\ntap \"addCard.save\"\nwait \"payment.cardList\" 10s\nadvance 1s")) {
            ADD_FAILURE() << *error << ::testing::PrintToString(lines());
            return std::nullopt;
        }
        if (auto error = waitFor("the added card", [&] { return riderProfileCount() == before + 1; })) {
            ADD_FAILURE() << *error << ::testing::PrintToString(lines());
            return std::nullopt;
        }
        return listedProfiles().back()->uuid();
    }
    void openPaymentMenu()
    {
        ASSERT_EQ(run("tap \"title bar account button\"\nwait \"accountMenu.payment\" 10s\nadvance 1s\n"
                      "tap \"accountMenu.payment\"\nwait \"payment.cardList\" 10s\nadvance 1s"),
            std::nullopt)
            << ::testing::PrintToString(lines());
    }

    // The "paymentProfileId" of the last "Pickup" the sandbox received.
    std::optional<std::string> lastPickupProfile() const
    {
        std::optional<std::string> uuid;
        for (const auto& message : sandbox.messages()) {
            if (message.messageType != "Pickup")
                continue;
            const auto body = platform::Json::parse(message.body, nullptr, false);
            if (body.is_object() && body.contains("paymentProfileId") && body["paymentProfileId"].is_string())
                uuid = body["paymentProfileId"].get<std::string>();
        }
        return uuid;
    }
};

// The payment screens at both screen sizes.
class PaymentScreenSizesTest : public PaymentScreenTest, public ::testing::WithParamInterface<platform::Size> {
protected:
    platform::Size screenSize() const override { return GetParam(); }
    std::string sized(const char* name) const { return sizedSnapshotName(name, GetParam()); }
};

TEST_P(PaymentScreenSizesTest, TheAccountMenuOpensThePaymentMenuWithTheRidersProfiles)
{
    ASSERT_TRUE(sandbox.setCredits(kToken, 1250, 2));
    openPaymentMenu();
    auto menu = screenShowing<rider::RQPaymentViewController>("payment.cardList");
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->titleBar()->title(), "PAYMENT");
    EXPECT_EQ(menu->cardListView()->paymentProfiles().size(), riderProfileCount());
    ASSERT_TRUE(platform::Accessibility::findOnScreen("cardList.profile.0"));
    ASSERT_EQ(run("wait \"payment.freeRides\" 10s\nwait \"payment.invite\" 10s"), std::nullopt);
    ASSERT_TRUE(menu->promotionListView());
    EXPECT_EQ(menu->promotionListView()->tripBalances().size(), 1u);
    EXPECT_EQ(read(*menu->promotionListView()), "2 free rides");
    ASSERT_TRUE(menu->creditBalanceView());
    EXPECT_EQ(menu->creditBalanceView()->subviews().size(), 1u) << "one balance row";
    EXPECT_EQ(menu->creditBalanceView()->subviews().front()->accessibilityValue(), "$12.50");

    expectLooksLike(*platform::Renderer::renderScreen(), paymentSnapshots(), sized("payment_menu"));

    // A card added on the add-card screen appears in the menu with the answer's change of the rider.
    ASSERT_TRUE(addCardInTheMenu("4012888888881881"));
    ASSERT_TRUE(platform::Accessibility::findOnScreen("cardList.profile.1"));
    EXPECT_EQ(menu->cardListView()->paymentProfiles().size(), 2u);

    // Free rides used up leave the menu with the next answer.
    ASSERT_TRUE(sandbox.setCredits(kToken, std::nullopt, 0));
    ASSERT_EQ(waitFor("the free rides gone", [] { return !platform::Accessibility::findOnScreen("payment.freeRides"); }), std::nullopt);
    EXPECT_FALSE(menu->promotionListView());

    // Cancelling the add-card screen returns to the menu.
    ASSERT_EQ(run("tap \"cardList.addCard\"\nwait \"addCard.cancel\" 5s\nadvance 1s\ntap \"addCard.cancel\"\nadvance 1s\n"
                  "wait \"payment.cardList\" 5s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    ASSERT_EQ(run("tap \"payment.back\"\nadvance 1s\nwait \"accountMenu.payment\" 5s"), std::nullopt);
}

// The road of a card: added, chosen in the picker for a ride, carried by "Pickup", and deleted.
TEST_P(PaymentScreenSizesTest, AnAddedCardIsChosenInThePickerCarriedByTheRequestAndDeleted)
{
    openPaymentMenu();
    const auto added = addCardInTheMenu("4012888888881881");
    ASSERT_TRUE(added);
    ASSERT_EQ(run("tap \"payment.back\"\nadvance 1s\nwait \"accountMenu.payment\" 5s"), std::nullopt);
    rider::RQRootContainerViewControllerRider::sharedInstance()->panelNavigationViewController()->closeMenu();
    ASSERT_EQ(run("advance 2s\nwait \"set pickup location button\" 10s"), std::nullopt);

    ASSERT_EQ(run("tap \"set pickup location button\"\nadvance 1s\nwait \"confirm.request\" 5s\n"
                  "tap \"confirm.paymentSelector\"\nwait \"picker.cardList\" 5s\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    auto picker = screenShowing<rider::RQSelectCreditCardModalViewController>("picker.cardList");
    ASSERT_TRUE(picker);
    // The two cards, and the wallet of the desktop's payment sheet, which a ride may be paid with.
    ASSERT_EQ(picker->cardListView()->paymentProfiles().size(), 3u);
    ASSERT_TRUE(picker->selectedCard());
    EXPECT_NE(picker->selectedCard()->uuid(), added);
    expectLooksLike(*platform::Renderer::renderScreen(), paymentSnapshots(), sized("payment_picker"));

    // The rider chooses the new card: the picker closes and the request carries it.
    ASSERT_EQ(run("tap \"cardList.profile.1\"\nadvance 1s\nwait \"confirm.request\" 5s"), std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_FALSE(platform::Accessibility::findOnScreen("picker.cardList"));
    ASSERT_EQ(run("tap \"confirm.request\"\nwait-status Dispatching 30s"), std::nullopt);
    EXPECT_EQ(lastPickupProfile(), added);

    // The ride canceled, the card is deleted and leaves the rider.
    headless->perform("cancel");
    ASSERT_EQ(run("wait-status Looking 30s\nadvance 2s"), std::nullopt);
    rider::RQServiceRider::sharedInstance()->deleteCardForUUID(*added, std::nullopt, std::string(kToken), {}, {}, {});
    ASSERT_EQ(waitFor("the deleted card", [&] { return riderProfileCount() == 1; }), std::nullopt);
    EXPECT_NE(rider::RQSharedRider()->paymentProfiles()->front()->uuid(), added);
}

// The desktop's payment sheet comes up over the confirm step as a sheet at the bottom: the
// request screen stays drawn under its dimming, where it once left a black screen.
TEST_P(PaymentScreenSizesTest, TheSheetComesUpOverTheConfirmStepStillDrawnUnderIt)
{
    const auto size = GetParam();
    ASSERT_EQ(run("tap \"set pickup location button\"\nadvance 1s\nwait \"confirm.request\" 5s\n"
                  "tap \"confirm.paymentSelector\"\nwait \"picker.cardList\" 5s\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    auto picker = screenShowing<rider::RQSelectCreditCardModalViewController>("picker.cardList");
    ASSERT_TRUE(picker);
    const auto& listed = picker->cardListView()->paymentProfiles();
    const auto wallet = std::ranges::find_if(
        listed, [](const auto& p) { return std::dynamic_pointer_cast<rider::RQApplePayPaymentProfile>(p) != nullptr; });
    ASSERT_NE(wallet, listed.end());
    ASSERT_EQ(run("tap \"cardList.profile." + std::to_string(wallet - listed.begin())
                  + "\"\nadvance 1s\nwait-tap \"confirm.request\" 5s\ntap \"confirm.request\"\nwait-tap \"paymentSheet.pay\" 5s\n"
                    "advance 1s\nread \"paymentSheet.total\"\nread \"confirm.request\""),
        std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_TRUE(std::ranges::any_of(lines(), [](const auto& line) { return line.starts_with("read \"confirm.request\": "); }))
        << ::testing::PrintToString(lines());

    // Above the sheet, the screen under it shows through the dimming: never black.
    auto frame = platform::Renderer::renderScreen();
    ASSERT_TRUE(frame);
    const double scale = frame->scale();
    for (const double y : { 40.0, size.height / 3, size.height / 2 }) {
        const auto colour = frame->pixelColor(static_cast<int>(size.width / 2 * scale), static_cast<int>(y * scale));
        EXPECT_GT(colour.r + colour.g + colour.b, 0.3) << "at y " << y;
    }
    char name[64];
    std::snprintf(name, sizeof name, "payment_sheet_over_confirm_%gx%g.png", size.width, size.height);
    expectLooksLike(*frame, paymentSnapshots(), name);

    // Cancelled, the sheet goes and leaves the confirm step as it was.
    ASSERT_EQ(run("tap \"paymentSheet.cancel\"\nadvance 2s\nwait-tap \"confirm.request\" 5s"), std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_FALSE(platform::Accessibility::findOnScreen("paymentSheet.pay"));
}

INSTANTIATE_TEST_SUITE_P(Screens, PaymentScreenSizesTest,
    ::testing::Values(platform::Screen::kSize375x667, platform::Screen::kSize320x568),
    [](const auto& info) { return info.param.width == 320 ? std::string("Small") : std::string("Standard"); });

} // namespace
} // namespace tavo::test
