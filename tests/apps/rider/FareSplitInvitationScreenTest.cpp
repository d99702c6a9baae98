// The fare split invitation in the application the program runs, against the in-process sandbox:
// a rider on a trip opens the split from the trip actions panel, picks a friend from the address
// book, types a number that is in no contact, and sends; the sandbox receives the invitation with
// both numbers and the outcome screen lists the friend as invited and the number as waiting for a
// sign-up. Cancelling the picker, or the end of the trip, closes the modal.

#include "HeadlessApplicationFixture.h"

#include "platform/addressbook/MemoryAddressBook.h"
#include "platform/foundation/Json.h"

#include "rider/FareSplit/RQFareSplitAddModalViewController.h"
#include "rider/FareSplit/RQFareSplitConfirmFriendsViewController.h"
#include "rider/Models/FareSplit/RQFareSplitRider.h"
#include "rider/Models/RQTripRider.h"
#include "sandbox/DispatchService.h"
#include "sandbox/SandboxMobileConfirmation.h"
#include "sandbox/SandboxModel.h"

namespace tavo::test {
namespace {

// Drives the picker and outcome screens through scripted taps and checks the result from both
// ends: the messages the sandbox recorded and the view controllers on screen. SetUp leaves each
// test with the rider on a trip and the contact picker already open, so a test begins with its
// first tap in the picker. The friend is a seeded sandbox rider whose number matches the one
// contact, which is what lets the outcome screen tell a number with an account from one without.
constexpr const char* kFriendToken = "split-friend";

class FareSplitInvitationScreenTest : public HeadlessApplicationFixture {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        auto contents = std::make_shared<platform::MemoryAddressBook::Contents>();
        // The number is written with spaces here, yet the picker's row is found below as
        // +14155550102, without them.
        contents->people = { { "Bob", "Friend", { { "+1 415 555 0102", "mobile" } } } };
        // Installed before launch(), so the program finds this book from its start.
        platform::AddressBook::setFactory(platform::MemoryAddressBook::factory(contents));
        ASSERT_TRUE(sandbox.seedRider(kFriendToken));
        // Both numbers are registered with the service before the trip begins. The friend's is the
        // contact's number; 4155550199, typed later, is given to no rider.
        for (const auto& [token, number] : { std::pair { kToken, "+14155550101" }, std::pair { kFriendToken, "+14155550102" } }) {
            sandbox::MobileSetting setting;
            setting.number = number;
            setting.countryIso2 = "US";
            ASSERT_TRUE(sandbox.mobileConfirmation().set(token, setting));
        }
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s"), std::nullopt);
        ASSERT_TRUE(sandbox.advanceTo(kToken, sandbox::RideState::OnTrip));
        ASSERT_EQ(run("wait-status OnTrip 30s\nadvance 5s"), std::nullopt);
        // The trip status alone is not enough: the split row depends on the model's
        // canSplitFare(), so that is waited for before the panel opens.
        ASSERT_EQ(waitFor("the split fare row", [] { return rider::RQTripRider::sharedInstance()->canSplitFare(); }), std::nullopt);
        ASSERT_EQ(run("tap \"driverCard.tripActions\"\nwait \"tripActions.splitFare\" 5s\nadvance 1s\n"
                      "tap \"tripActions.splitFare\"\nwait \"addressBook.contact.+14155550102\" 10s\nadvance 1s"),
            std::nullopt)
            << ::testing::PrintToString(lines());
    }
    void TearDown() override
    {
        // The factory is set on the class, not on this fixture, so it would otherwise carry over
        // into the next test.
        platform::AddressBook::setFactory(nullptr);
        HeadlessApplicationFixture::TearDown();
    }
    std::vector<platform::Json> invitations() const
    {
        std::vector<platform::Json> bodies;
        for (const auto& message : sandbox.messages()) {
            // A body that doesn't parse gives a discarded value instead of throwing, and still
            // counts towards the size the tests check.
            if (message.messageType == "FareSplitInvite")
                bodies.push_back(platform::Json::parse(message.body, nullptr, false));
        }
        return bodies;
    }
};

TEST_F(FareSplitInvitationScreenTest, ARiderOnATripPicksAndTypesNumbersAndSeesWhomTheyReached)
{
    // The return key ends the typed number, so the picker holds two entries when done is tapped.
    ASSERT_EQ(run("tap \"addressBook.contact.+14155550102\"\nadvance 1s\n"
                  "tap \"addressBook.search\"\ntype \"4155550199\"\nkey return\nadvance 1s\n"
                  "tap \"addressBook.done\"\nwait \"fareSplit.inviteAnother\" 20s\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());

    const auto sent = invitations();
    ASSERT_EQ(sent.size(), 1u);
    // The contact goes out with its country code and the typed number exactly as typed, in the
    // order they were chosen.
    EXPECT_EQ(sent[0]["invitees"], platform::Json({ "+14155550102", "4155550199" }));

    auto confirm = screenShowing<rider::RQFareSplitConfirmFriendsViewController>("fareSplit.inviteAnother");
    ASSERT_TRUE(confirm);
    ASSERT_EQ(confirm->invitedClients().size(), 1u);
    EXPECT_EQ(confirm->invitedClients()[0]->mobileDigits(), "14155550102");
    // Without an account behind it, the typed number keeps its ten digits, while the friend's
    // shows eleven with the leading 1.
    ASSERT_EQ(confirm->noAccountClients().size(), 1u);
    EXPECT_EQ(confirm->noAccountClients()[0]->mobileDigits(), "4155550199");
    EXPECT_TRUE(confirm->failedClients().empty());
    EXPECT_EQ(run("read \"fareSplit.inviteAnother\"\nread \"INVITED\"\nread \"WAITING FOR SIGN-UP\""), std::nullopt);
    for (const char* shown : { "read \"fareSplit.inviteAnother\": INVITE ANOTHER FRIEND", "read \"INVITED\": INVITED",
             "read \"WAITING FOR SIGN-UP\": WAITING FOR SIGN-UP" })
        EXPECT_TRUE(wrote(shown)) << shown << " in " << ::testing::PrintToString(lines());

    // The friend's phone sees the pending invitation in its next ping.
    const auto friendPing = sandbox.service().handle(R"({"messageType":"PingClient","token":"split-friend"})", kFriendToken);
    ASSERT_TRUE(friendPing.contains("fareSplit"));
    EXPECT_EQ(friendPing["fareSplit"]["clients"][1]["status"], "Pending");

    // Done closes the invitation.
    ASSERT_EQ(run("tap \"DONE\"\nadvance 2s"), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_FALSE(screenShowing<rider::RQFareSplitConfirmFriendsViewController>("fareSplit.inviteAnother"));
}

TEST_F(FareSplitInvitationScreenTest, CancellingThePickerClosesTheInvitation)
{
    ASSERT_EQ(run("tap \"addressBook.cancel\"\nadvance 2s"), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_FALSE(screenShowing<rider::RQFareSplitAddModalViewController>("addressBook.contact.+14155550102"));
    // Cancelling sends nothing to the service.
    EXPECT_TRUE(invitations().empty());
}

TEST_F(FareSplitInvitationScreenTest, TheEndOfTheTripClosesTheInvitation)
{
    // Only the service's ride is moved; the program has to learn of it for itself, so the closing
    // is polled for.
    ASSERT_TRUE(sandbox.advanceTo(kToken, sandbox::RideState::Rating));
    ASSERT_EQ(waitFor("the invitation closed",
                  [] { return !screenShowing<rider::RQFareSplitAddModalViewController>("addressBook.contact.+14155550102"); }),
        std::nullopt)
        << ::testing::PrintToString(lines());
}

} // namespace
} // namespace tavo::test
