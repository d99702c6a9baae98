// The trip payment screen in the application the program runs, against the in-process sandbox:
// during a trip the trip actions panel's payment button opens it, and the rider turns credits
// off, pays with the organisation's profile (skipping its expense memo) and saves an expense memo;
// the sandbox receives each message and the next ping's trip shows each change.

#include "HeadlessApplicationFixture.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"

#include "rider/Models/Payment/RQExpenseInfo.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Payment/RQTripPaymentViewController.h"
#include "sandbox/SandboxModel.h"
#include "support/Snapshots.h"
#include "support/SourceDir.h"

namespace tavo::test {
namespace {

// Drives one ride's payment changes end to end at two screen sizes. SetUp launches the program and
// waits until the rider is looking; the test then moves the ride through the sandbox, taps through
// run() scripts and reads the outcome from the shared trip rider. The steps build on one another:
// each change has to show on the trip before the next begins, and the last checks compare the
// whole sequence of payment messages.
class TripPaymentScreenTest : public HeadlessApplicationFixture, public ::testing::WithParamInterface<platform::Size> {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        // The size is set before launch(), so the program starts at the size under test.
        platform::Screen::main().setSize(GetParam());
        launch();
        // A fatal failure here keeps the test body from running, so the body can rely on a rider
        // in the Looking state.
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s"), std::nullopt);
    }

    // Keeps the order and the repeats of the sandbox's list and drops other message types, so
    // unrelated traffic can't upset an exact comparison.
    std::vector<std::string> tripMessageTypes() const
    {
        std::vector<std::string> types;
        for (const auto& message : sandbox.messages()) {
            if (message.messageType == "SelectPaymentProfile" || message.messageType == "SetUseCredits"
                || message.messageType == "AddExpenseInfo")
                types.push_back(message.messageType);
        }
        return types;
    }
    // Asks the shared rider afresh on each call, which lets a polling condition notice a change.
    // The result can be null, so the conditions test it before reading from it.
    static std::shared_ptr<rider::RQPaymentInfo> tripChoice() { return rider::RQTripRider::sharedInstance()->paymentInfo(); }
    void snapshot(const char* name) const
    {
        expectLooksLike(*platform::Renderer::renderScreen(), std::filesystem::path(TAVO_SOURCE_DIR) / "tests/rider/Payment/snapshots",
            sizedSnapshotName(name, GetParam()));
    }
};

TEST_P(TripPaymentScreenTest, DuringATripTheRiderChangesCreditsCardAndMemo)
{
    ASSERT_TRUE(sandbox.setCredits(kToken, 1250));
    const auto organisation = sandbox.addOrganisationProfile(kToken, "Acme");
    ASSERT_TRUE(organisation);
    ASSERT_TRUE(sandbox.advanceTo(kToken, sandbox::RideState::Accepted));
    ASSERT_EQ(run("wait-status WaitingForPickup 30s\nadvance 5s"), std::nullopt);

    ASSERT_EQ(run("tap \"driverCard.tripActions\"\nwait \"tripActions.changePayment\" 5s\nadvance 1s\n"
                  "tap \"tripActions.changePayment\"\nwait \"tripPayment.creditsSwitch\" 10s\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    // The controller is kept for the rest of the test: its card list gives the row to tap, and its
    // credits switch is read at the end.
    auto screen = screenShowing<rider::RQTripPaymentViewController>("tripPayment.cardList");
    ASSERT_TRUE(screen);
    snapshot("trip_payment_program");

    // Credits off.
    ASSERT_EQ(run("tap \"tripPayment.creditsSwitch\"\nadvance 1s"), std::nullopt);
    ASSERT_EQ(waitFor("credits off on the trip", [] { return tripChoice() && tripChoice()->useCredits() == false; }), std::nullopt);

    // The organisation pays; its memo is skipped.
    const auto& profiles = screen->cardListView()->paymentProfiles();
    const auto row = std::find_if(profiles.begin(), profiles.end(), [&](const auto& p) { return p->uuid() == organisation; });
    // Has to hold before the subtraction below: the row's index becomes part of the identifier, so
    // a profile at index 1 is tapped as "cardList.profile.1".
    ASSERT_NE(row, profiles.end());
    // Saving with nothing typed is the skip; it adds no AddExpenseInfo to the messages expected
    // below.
    ASSERT_EQ(run("tap \"cardList.profile." + std::to_string(row - profiles.begin()) + "\"\nwait \"expenseMemo.save\" 5s\nadvance 1s\n"
                  "tap \"expenseMemo.save\"\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    ASSERT_EQ(waitFor("the organisation paying",
                  [&] { return tripChoice() && tripChoice()->paymentProfile() && tripChoice()->paymentProfile()->uuid() == organisation; }),
        std::nullopt);

    // An expense memo saved from the memo button.
    ASSERT_EQ(run("wait \"tripPayment.expenseMemo\" 5s\ntap \"tripPayment.expenseMemo\"\nwait \"expenseMemo.code\" 5s\nadvance 1s\n"
                  "type \"PRJ-77\"\ntap \"expenseMemo.memo\"\ntype \"Board dinner\"\ntap \"expenseMemo.save\"\nadvance 2s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    // The script types the code without tapping its field first, so this also relies on that field
    // having the focus when the memo opens.
    ASSERT_EQ(waitFor("the memo on the trip",
                  [] { return tripChoice() && tripChoice()->expenseInfo() && tripChoice()->expenseInfo()->code() == "PRJ-77"; }),
        std::nullopt);
    EXPECT_EQ(tripChoice()->expenseInfo()->memo(), "Board dinner");
    // Credits must still be off after the change of profile and the memo.
    EXPECT_EQ(tripChoice()->useCredits(), false);
    // Order and repeats count: the switch is tapped once, yet two SetUseCredits are expected, both
    // ahead of SelectPaymentProfile.
    EXPECT_EQ(tripMessageTypes(),
        (std::vector<std::string> { "SetUseCredits", "SetUseCredits", "SelectPaymentProfile", "AddExpenseInfo" }));
    ASSERT_EQ(run("advance 2s"), std::nullopt);
    // Checks the switch on the screen itself, where the earlier checks read the trip's model.
    EXPECT_FALSE(screen->useCreditsToggleView()->isCreditsSwitchOn());
    snapshot("trip_payment_program_changed");

    ASSERT_EQ(run("tap \"tripPayment.close\"\nadvance 2s"), std::nullopt);
    EXPECT_FALSE(platform::Accessibility::findOnScreen("tripPayment.cardList"));
}

// The suffix tells the two runs apart in the test names: width 320 gives "Small", 375 gives
// "Standard". Another size would also get "Standard" and clash, as the names must be unique.
INSTANTIATE_TEST_SUITE_P(Screens, TripPaymentScreenTest,
    ::testing::Values(platform::Screen::kSize375x667, platform::Screen::kSize320x568),
    [](const auto& info) { return info.param.width == 320 ? std::string("Small") : std::string("Standard"); });

} // namespace
} // namespace tavo::test
