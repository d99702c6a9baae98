// The payment screens in the application the program runs, against the in-process sandbox: the
// account menu's payment row opens the payment menu with the rider's profiles, and the confirm
// step's payment row opens the payment picker, whose choice the ride request carries; a card the
// service adds shows in the menu and in the picker, and goes again when it is deleted.

#include "HeadlessApplicationFixture.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include "rider/App/RQPlaceholderViewController.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQBraintreeUtilities.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Payment/RQPaymentViewController.h"
#include "rider/Payment/RQSelectCreditCardModalViewController.h"
#include "rider/UI/RQTitleBar.h"
#include "support/Snapshots.h"
#include "support/SourceDir.h"

namespace tavo::test {
namespace {

std::filesystem::path paymentSnapshots() { return std::filesystem::path(TAVO_SOURCE_DIR) / "tests/rider/Payment/snapshots"; }

class PaymentScreenTest : public HeadlessApplicationFixture {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        platform::Screen::main().setSize(platform::Screen::kSize375x667);
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 2s"), std::nullopt);
    }

    static std::size_t riderProfileCount()
    {
        const auto& profiles = rider::RQSharedRider()->paymentProfiles();
        return profiles ? profiles->size() : 0;
    }
    // The service adds a card for the rider, its fields encrypted as the add-card screen sends
    // them; its uuid once the rider model has it.
    std::optional<std::string> addCardThroughTheService(const std::string& number)
    {
        const auto before = riderProfileCount();
        rider::RQBraintreeUtilities utilities;
        platform::Json card { { "billing_zip", "94103" }, { "billing_country_iso2", "US" } };
        for (const auto& [key, value] : { std::pair { "card_number", number }, std::pair { "card_code", std::string("737") },
                 std::pair { "card_expiration_month", std::string("05") }, std::pair { "card_expiration_year", std::string("2030") } }) {
            auto encrypted = utilities.encrypt(value);
            if (!encrypted)
                return std::nullopt;
            card[key] = *encrypted;
        }
        rider::RQServiceRider::sharedInstance()->createCard(card, false, std::nullopt, std::string(kToken), {}, {}, {});
        if (waitFor("the added card", [&] { return riderProfileCount() == before + 1; }))
            return std::nullopt;
        return rider::RQSharedRider()->paymentProfiles()->back()->uuid();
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

TEST_F(PaymentScreenTest, TheAccountMenuOpensThePaymentMenuWithTheRidersProfiles)
{
    ASSERT_TRUE(sandbox.setFreeRides(kToken, platform::Json::parse(R"([{"label": "Welcome rides", "count": 2}])")));
    ASSERT_EQ(run("tap \"title bar account button\"\nwait \"accountMenu.payment\" 10s\nadvance 1s\n"
                  "tap \"accountMenu.payment\"\nwait \"payment.cardList\" 10s\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    auto menu = screenShowing<rider::RQPaymentViewController>("payment.cardList");
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->titleBar()->title(), "PAYMENT");
    EXPECT_EQ(menu->cardListView()->paymentProfiles().size(), riderProfileCount());
    ASSERT_TRUE(platform::Accessibility::findOnScreen("cardList.profile.0"));
    ASSERT_EQ(run("wait \"payment.freeRides\" 10s"), std::nullopt);
    ASSERT_TRUE(menu->promotionListView());
    EXPECT_EQ(menu->promotionListView()->tripBalances().size(), 1u);

    expectLooksLike(*platform::Renderer::renderScreen(), paymentSnapshots(), "payment_menu_375x667.png");

    // A card the service adds appears in the menu with the next change of the rider.
    ASSERT_TRUE(addCardThroughTheService("4012888888881881"));
    ASSERT_EQ(run("advance 1s\nwait \"cardList.profile.1\" 10s"), std::nullopt);
    EXPECT_EQ(menu->cardListView()->paymentProfiles().size(), 2u);

    // Free rides used up leave the menu with the next answer.
    ASSERT_TRUE(sandbox.setFreeRides(kToken, platform::Json::array()));
    ASSERT_EQ(waitFor("the free rides gone", [] { return !platform::Accessibility::findOnScreen("payment.freeRides"); }), std::nullopt);
    EXPECT_FALSE(menu->promotionListView());

    // The add row opens the add-card screen; back returns to the menu.
    ASSERT_EQ(run("tap \"cardList.addCard\"\nadvance 1s\nwait \"placeholder.back\" 5s"), std::nullopt)
        << ::testing::PrintToString(lines());
    auto addScreen = screenShowing<rider::RQPlaceholderViewController>("placeholder.back");
    ASSERT_TRUE(addScreen);
    EXPECT_EQ(addScreen->placeholderName(), "RQAddCardViewController");
    ASSERT_EQ(run("tap \"placeholder.back\"\nadvance 1s\nwait \"payment.cardList\" 5s"), std::nullopt);
    ASSERT_EQ(run("tap \"payment.back\"\nadvance 1s\nwait \"accountMenu.payment\" 5s"), std::nullopt);
}

// The road of a card: added, chosen in the picker for a ride, carried by "Pickup", and deleted.
TEST_F(PaymentScreenTest, AnAddedCardIsChosenInThePickerCarriedByTheRequestAndDeleted)
{
    const auto added = addCardThroughTheService("4012888888881881");
    ASSERT_TRUE(added);

    ASSERT_EQ(run("tap \"set pickup location button\"\nadvance 1s\nwait \"confirm.request\" 5s\n"
                  "tap \"confirm.paymentSelector\"\nwait \"picker.cardList\" 5s\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    auto picker = screenShowing<rider::RQSelectCreditCardModalViewController>("picker.cardList");
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->cardListView()->paymentProfiles().size(), 2u);
    ASSERT_TRUE(picker->selectedCard());
    EXPECT_NE(picker->selectedCard()->uuid(), added);

    // The rider chooses the new card: the picker closes and the request carries it.
    ASSERT_EQ(run("tap \"cardList.profile.1\"\nadvance 1s\nwait \"confirm.request\" 5s"), std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_FALSE(platform::Accessibility::findOnScreen("picker.cardList"));
    ASSERT_EQ(run("tap \"confirm.request\"\nwait-status Dispatching 30s"), std::nullopt);
    EXPECT_EQ(lastPickupProfile(), added);

    // Deleted, the card leaves the rider.
    rider::RQServiceRider::sharedInstance()->deleteCardForUUID(*added, std::nullopt, std::string(kToken), {}, {}, {});
    ASSERT_EQ(waitFor("the deleted card", [&] { return riderProfileCount() == 1; }), std::nullopt);
    EXPECT_NE(rider::RQSharedRider()->paymentProfiles()->front()->uuid(), added);
}

} // namespace
} // namespace tavo::test
