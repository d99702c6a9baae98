// The fare split drawer in the application the program runs, against the in-process sandbox: a
// rider on a trip who has invited a friend sees the bar over the map, taps it to see the friend
// pending, and taps the invite-another row, which opens the same invitation as the trip actions.

#include "HeadlessApplicationFixture.h"

#include "platform/addressbook/MemoryAddressBook.h"
#include "platform/foundation/Json.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Window.h"

#include "rider/FareSplit/RQFareSplitMapDrawerView.h"
#include "rider/Models/FareSplit/RQFareSplit.h"
#include "rider/Models/FareSplit/RQFareSplitRider.h"
#include "sandbox/SandboxMobileConfirmation.h"

#include <httplib.h>

namespace tavo::test {
namespace {

constexpr const char* kDrawerFriendToken = "drawer-friend";

class FareSplitDrawerScreenTest : public HeadlessApplicationFixture {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        auto contents = std::make_shared<platform::MemoryAddressBook::Contents>();
        platform::AddressBook::setFactory(platform::MemoryAddressBook::factory(contents));
        ASSERT_TRUE(sandbox.seedRider(kDrawerFriendToken));
        for (const auto& [token, number] : { std::pair { kToken, "+14155550101" }, std::pair { kDrawerFriendToken, "+14155550102" } }) {
            sandbox::MobileSetting setting;
            setting.number = number;
            setting.countryIso2 = "US";
            ASSERT_TRUE(sandbox.mobileConfirmation().set(token, setting));
        }
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s"), std::nullopt);
        ASSERT_TRUE(sandbox.advanceTo(kToken, sandbox::RideState::OnTrip));
        ASSERT_EQ(run("wait-status OnTrip 30s\nadvance 5s"), std::nullopt);
    }
    void TearDown() override
    {
        platform::AddressBook::setFactory(nullptr);
        HeadlessApplicationFixture::TearDown();
    }
    // The invitation as the rider's phone sent it, straight to the sandbox.
    void invite(const std::string& number)
    {
        httplib::Client http(sandbox.baseUrl());
        const platform::Json body { { "messageType", "FareSplitInvite" }, { "token", kToken }, { "invitees", { number } },
            { "device", "iphone" }, { "app", "client" }, { "latitude", 37.7749 }, { "longitude", -122.4194 } };
        auto result = http.Post("/", { { "X-Tavo-Token", kToken } }, body.dump(), "application/json; charset=utf-8");
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 200);
    }
    // The drawer over the request screen's map: the view that holds its bar.
    static std::shared_ptr<rider::RQFareSplitMapDrawerView> drawerOnScreen()
    {
        auto window = platform::Window::keyWindow();
        auto view = window ? platform::Accessibility::findByIdentifier(*window, "fareSplitDrawer.bar") : nullptr;
        for (; view; view = view->superview()) {
            if (auto drawer = std::dynamic_pointer_cast<rider::RQFareSplitMapDrawerView>(view))
                return drawer;
        }
        return nullptr;
    }
};

TEST_F(FareSplitDrawerScreenTest, TheBarOpensTheSplitAndItsInviteRowOpensTheInvitation)
{
    invite("+14155550102");
    ASSERT_EQ(waitFor("the split in the model",
                  [] { return rider::RQFareSplit::sharedInstance()->fareSplitIsOccurring(); }),
        std::nullopt);
    ASSERT_EQ(run("wait \"fareSplitDrawer.bar\" 20s\nadvance 1s\ntap \"fareSplitDrawer.bar\"\nadvance 1s\n"
                  "wait \"fareSplitDrawer.inviteAnother\" 10s\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    auto drawer = drawerOnScreen();
    ASSERT_TRUE(drawer);
    ASSERT_EQ(drawer->shownClients(rider::RQFareSplitMapDrawerView::Pending).size(), 1u);
    EXPECT_EQ(drawer->shownClients(rider::RQFareSplitMapDrawerView::Pending)[0]->mobileDigits(), "14155550102");

    ASSERT_EQ(run("tap \"fareSplitDrawer.inviteAnother\"\nwait \"addressBook.search\" 10s\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_FALSE(drawer->drawerIsOpen()) << "closed under the invitation";
}

} // namespace
} // namespace tavo::test
