// The rider's free rides in the application the program runs, against the in-process sandbox over
// loopback HTTP: the sandbox's sample balances reach the payment menu as its free-rides summary,
// whose tap opens the free-rides list with the balance ending soon in red; and a message offered at
// the bottom of the request screen shows as the map's strip above the product picker. Both sizes.

#include "HeadlessApplicationFixture.h"

#include "support/Snapshots.h"
#include "support/Taps.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"

#include "rider/Messages/RQMessageMapViewButton.h"
#include "rider/Messages/RQMessageView.h"
#include "rider/Models/Messages/RQMessage.h"
#include "rider/Payment/RQPaymentViewController.h"
#include "rider/Promotions/RQTripBalanceCell.h"
#include "rider/Promotions/RQTripBalanceListView.h"
#include "rider/Promotions/RQTripBalanceViewController.h"
#include "rider/Request/RQRequestViewController.h"
#include "rider/Request/RQVehicleSelectionView.h"
#include "rider/UI/RQColor.h"
#include "sandbox/SandboxTripBalances.h"

namespace tavo::test {
namespace {

using Json = platform::Json;

// Each case runs once per screen size from the list at the end of the file. A case first gives the
// sandbox its data, then launches the application, drives it with script text through run(), and
// finally inspects the live view controllers and compares the rendered screen with a snapshot.
// run() answers nullopt when every step succeeded, so a failed wait or tap ends the case before
// any controller is looked up.
class FreeRidesScreenTest : public HeadlessApplicationFixture, public ::testing::WithParamInterface<platform::Size> {
protected:
    void SetUp() override
    {
        // The size is set here, ahead of the launch() in each case, so the application starts at
        // the size under test.
        HeadlessApplicationFixture::SetUp();
        platform::Screen::main().setSize(GetParam());
    }
    // The size goes into the snapshot's name, so the two runs of a case compare against different
    // images.
    std::string sized(const char* name) const { return sizedSnapshotName(name, GetParam()); }
    static bool onScreen(const std::string& identifierOrLabel)
    {
        return platform::Accessibility::findOnScreen(identifierOrLabel) != nullptr;
    }
};

TEST_P(FreeRidesScreenTest, ThePaymentMenusSummaryOpensTheListWithTheBalanceEndingSoonInRed)
{
    // The sample's end dates are reckoned from the current clock, not fixed, so "ending soon"
    // holds whatever day the test runs. The balances are stored for the seeded rider's token
    // before the launch.
    ASSERT_TRUE(sandbox.setTripBalances(kToken, sandbox::sampleTripBalances(platform::Clock::current().secondsSince1970())));
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 2s\n"
                  "tap \"title bar account button\"\nwait \"accountMenu.payment\" 10s\nadvance 1s\n"
                  "tap \"accountMenu.payment\"\nwait \"payment.cardList\" 10s\nwait \"payment.freeRides\" 10s\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    // The lookup needs the payment menu already on screen, which the script's last waits ensure.
    // The assertion stops the case before a null controller or summary view is dereferenced.
    auto menu = screenShowing<rider::RQPaymentViewController>("payment.cardList");
    ASSERT_TRUE(menu && menu->promotionListView());
    EXPECT_EQ(read(*menu->promotionListView()), "3 free rides") << "2 and 1";
    expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), sized("free_rides_summary"));

    ASSERT_EQ(run("tap \"payment.freeRides\"\nwait \"RQTripBalanceViewController\" 5s\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());
    auto list = screenShowing<rider::RQTripBalanceViewController>("RQTripBalanceViewController");
    ASSERT_TRUE(list);
    EXPECT_TRUE(onScreen("FREE RIDES"));
    // The cast gives null when there is no cell at the index or it is of another type, so both
    // rows are asserted before their text and colour are read.
    auto row = [&](int index) {
        return std::dynamic_pointer_cast<rider::RQTripBalanceCell>(
            list->listView()->tableView()->cellForRow(platform::IndexPath::forItem(index, 0)));
    };
    ASSERT_TRUE(row(0) && row(1));
    EXPECT_EQ(read(*row(0)), "Welcome rides, 2 rides up to $15.00 off, ending soon");
    // The two rows check both sides of the rule: the balance ending in ten days is red and says so
    // in its text, the one ending in two years keeps the ordinary colour and has no such words.
    EXPECT_EQ(row(0)->detailTextLabel()->textColor(), rider::RQColor::redColor()) << "ends in ten days";
    EXPECT_EQ(read(*row(1)), "Referral ride, 1 ride up to $20.00 off");
    EXPECT_EQ(row(1)->detailTextLabel()->textColor(), rider::RQColor::tavoBlack80()) << "ends in two years";
    EXPECT_TRUE(onScreen("Promotions are applied to your next ride."));
    expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), sized("free_rides_list"));

    // Waiting for the menu's summary first means the list's absence is checked after the way back
    // has finished.
    ASSERT_EQ(run("tap \"tripBalances.back\"\nadvance 1s\nwait \"payment.freeRides\" 5s"), std::nullopt);
    EXPECT_FALSE(onScreen("RQTripBalanceViewController"));
}

TEST_P(FreeRidesScreenTest, TheMapButtonStandsAboveTheProductPicker)
{
    // The message is published before the launch. Its strip text is given in mixed case but drawn
    // in capitals, which is why the script waits for and taps the capital form.
    ASSERT_TRUE(sandbox.publishInAppMessage({ { "id", "bottom" },
        { "modules", Json::array({ Json { { "content", Json::array({ "<h1>Stadium rides</h1>" }) } } }) },
        { "displayProps", { { "showAtBottomOfRequestView", true }, { "showAtBottomOfRequestViewString", "Ride to the game for less" } } } }));
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"RIDE TO THE GAME FOR LESS\" 30s\nadvance 2s"), std::nullopt);
    auto screen = screenShowing<rider::RQRequestViewController>(rider::RQRequestViewController::kMapAccessibilityIdentifier);
    ASSERT_TRUE(screen && screen->messageMapViewButton());
    const auto button = screen->messageMapViewButton()->view();
    // Converting to a null view gives window coordinates, so the frame can be compared with the
    // screen size and with the picker's rectangle converted the same way.
    const auto frame = button->convertRect(button->bounds(), nullptr);
    EXPECT_DOUBLE_EQ(frame.height(), rider::RQMessageMapViewButton::height()) << "one line";
    EXPECT_DOUBLE_EQ(frame.width(), GetParam().width);
    // The strip's bottom edge meets the top of the picker's panel.
    const auto& picker = screen->vehicleSelectionView();
    ASSERT_TRUE(picker);
    EXPECT_LT(frame.maxY(), picker->convertRect(picker->bounds(), nullptr).maxY());
    // On the 667-point screen the strip must start below 333.5, on the 568-point one below 284.
    EXPECT_GT(frame.y(), GetParam().height / 2) << "at the bottom of the map";
    expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), sized("message_map_button_above_picker"));

    ASSERT_EQ(run("tap \"RIDE TO THE GAME FOR LESS\"\nwait \"RQMessageView\" 5s\nadvance 1s"), std::nullopt);
    // The card's page is drawn, not read aloud: what it shows is the strip's message.
    ASSERT_TRUE(screen->messageView() && screen->messageView()->message());
    // The identifier ties the opened card to the message published above, as its page's text
    // cannot be read.
    EXPECT_EQ(screen->messageView()->message()->identifier(), "bottom");
}

// The width alone picks the name, and GoogleTest needs the names to be unique: another size that
// is not 320 wide would also become "Standard" and clash.
INSTANTIATE_TEST_SUITE_P(Screens, FreeRidesScreenTest,
    ::testing::Values(platform::Screen::kSize375x667, platform::Screen::kSize320x568),
    [](const auto& info) { return info.param.width == 320 ? std::string("Small") : std::string("Standard"); });

} // namespace
} // namespace tavo::test
