// The fare split drawer against the sandbox over real HTTP: the initiator takes an invitee out, and
// an invitee leaves a split, each by tapping the row's remove button and its pill; the sandbox
// hears the message, the other side sees it within two pings, and the drawer follows.

#include "RiderIntegrationFixture.h"

#include "rider/FareSplit/RQFareSplitMapDrawerView.h"
#include "rider/FareSplit/RQFareSplitMapDrawerViewHeaderButton.h"
#include "rider/FareSplit/RQFareSplitRidersTableViewCell.h"
#include "rider/Models/FareSplit/RQFareSplit.h"
#include "rider/Models/FareSplit/RQFareSplitRider.h"
#include "support/Taps.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Window.h"

#include <httplib.h>

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQFareSplitMapDrawerView;
using rider::RQFareSplitRidersTableViewCell;

constexpr const char* kOther = "token-other";
constexpr const char* kClientNumber = "+14155550101";
constexpr const char* kOtherNumber = "+14155550102";

// Plays both sides of a split. The composed client is the rider of `kToken` and acts through the
// drawer, while the other rider has no client and is played by raw messages that `sendAs` posts to
// the same sandbox.
class FareSplitDrawerIntegrationTest : public RiderIntegrationFixture {
protected:
    void SetUp() override
    {
        RiderIntegrationFixture::SetUp();
        // The client is built here and not as a plain member because it needs the sandbox's
        // address, which is read once the base fixture is set up.
        http.emplace(sandbox.baseUrl());
        ASSERT_TRUE(sandbox.seedRider(kOther));
        giveNumber(kToken, kClientNumber);
        giveNumber(kOther, kOtherNumber);
    }
    void TearDown() override
    {
        if (drawer)
            drawer->removeFromSuperview();
        window.reset();
        RiderIntegrationFixture::TearDown();
    }

    void giveNumber(const std::string& token, const std::string& number)
    {
        // A bare plus sign in a query would be read as a space, so it is cut off and written as
        // %2B: "+14155550101" goes out as "number=%2B14155550101".
        auto result = http->Post("/sandbox/mobile?token=" + token + "&number=%2B" + number.substr(1) + "&country=US");
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 200) << result->body;
    }
    // What the other rider's own phone sends, straight to the sandbox.
    Json sendAs(const std::string& token, const std::string& type, Json entries = Json::object())
    {
        Json body { { "messageType", type }, { "token", token }, { "device", "iphone" }, { "app", "client" },
            { "language", "en" }, { "version", "3.0.0" }, { "latitude", kHere.latitude },
            { "longitude", kHere.longitude } };
        // Merged last, so an entry with the same key replaces the default above it.
        body.update(entries);
        httplib::Headers headers { { "X-Tavo-Token", token }, { "X-Tavo-Origin", "ios" } };
        auto result = http->Post("/", headers, body.dump(), "application/json; charset=utf-8");
        // A failed connection, unreadable JSON and an answer that is not an object all come back
        // as an empty object, so callers can use `value` with a default and see a missing message
        // type as "".
        if (!result)
            return Json::object();
        auto answer = Json::parse(result->body, nullptr, false);
        return answer.is_object() ? answer : Json::object();
    }
    // The statuses in the other rider's ping, by digits.
    std::map<std::string, std::string> othersView()
    {
        std::map<std::string, std::string> found;
        // This is a real ping from the other rider, so each call asks the sandbox afresh. Without
        // a split in the answer the map is empty.
        const Json answer = sendAs(kOther, "PingClient");
        if (answer.contains("fareSplit"))
            for (const auto& client : answer["fareSplit"]["clients"])
                found[client.value("mobileDigits", "")] = client.value("status", "");
        return found;
    }

    // The request screen's map area with the drawer the composition makes, allowed as it is once
    // the driver has arrived.
    void showDrawer()
    {
        window = platform::Window::create(platform::Rect(0, 0, 375, 667));
        window->makeKeyAndVisible();
        const auto& make = rider::RQRequestScreenSeam::shared().makeFareSplitMapDrawerView;
        ASSERT_TRUE(make);
        auto made = make.function()(window->bounds());
        drawer = std::dynamic_pointer_cast<RQFareSplitMapDrawerView>(made);
        ASSERT_TRUE(drawer);
        window->addSubview(drawer);
        drawer->setAllowDrawerToBeShown(true);
        // The drawer's changes run on the test clock, so a second is advanced after each step
        // before its result is checked or the next tap is made.
        clock().advance(std::chrono::seconds(1));
        ASSERT_FALSE(drawer->isHidden());
        ASSERT_TRUE(tap(*drawer->headerButton()));
        clock().advance(std::chrono::seconds(1));
        ASSERT_TRUE(drawer->drawerIsOpen());
    }
    // Taps the remove button of the row showing `digits`, then its pill.
    void removeRowOf(const std::string& digits)
    {
        auto& table = *drawer->tableView();
        // Layout is forced first because the search below goes through the visible cells, which
        // must match the drawer's current riders.
        table.layoutIfNeeded();
        std::shared_ptr<RQFareSplitRidersTableViewCell> row;
        for (const auto& cell : table.visibleCells()) {
            auto rider = std::dynamic_pointer_cast<RQFareSplitRidersTableViewCell>(cell);
            // Cells of another class fail the cast and are skipped.
            if (rider && rider->client()->mobileDigits() == digits)
                row = rider;
        }
        ASSERT_TRUE(row) << "no row for " << digits;
        ASSERT_TRUE(row->uninviteButton());
        ASSERT_TRUE(tap(*row->uninviteButton()));
        clock().advance(std::chrono::seconds(1));
        // The first tap only brings up the pill; this second tap confirms the removal and sends
        // the message.
        ASSERT_TRUE(tap(*row->uninviteButtonModalAcceptButton()));
        clock().advance(std::chrono::seconds(1));
    }
    static bool shows(const RQFareSplitMapDrawerView& drawer, const std::string& digits)
    {
        // Looks through sections 0 to 3 of the drawer's own data, so a rider counts as shown even
        // when the row is scrolled out of view.
        for (int section = 0; section < 4; ++section)
            for (const auto& client : drawer.shownClients(section))
                if (client->mobileDigits() == digits)
                    return true;
        return false;
    }

    std::optional<httplib::Client> http;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<RQFareSplitMapDrawerView> drawer;
};

TEST_F(FareSplitDrawerIntegrationTest, TheInitiatorTakesAnInviteeOutAndTheInviteeSeesItWithinTwoPings)
{
    ASSERT_TRUE(sandbox.advanceTo(kToken, sandbox::RideState::OnTrip));
    // Sent with the client's own token but outside the client, which therefore learns of the split
    // from its pings, started afterwards. Invitees are given with a plus sign and come back as
    // plain digits.
    ASSERT_EQ(sendAs(kToken, "FareSplitInvite", { { "invitees", { kOtherNumber } } }).value("messageType", ""), "OK");
    ASSERT_TRUE(othersView().contains("14155550102"));
    startPinging();
    showDrawer();
    ASSERT_TRUE(shows(*drawer, "14155550102"));

    removeRowOf("14155550102");
    // The tap sends over real HTTP, so the test runs until the sandbox has the message before
    // reading it.
    ASSERT_TRUE(runUntil([&] { return receivedCount("FareSplitUninvite") == 1; }));
    const Json sent = Json::parse(received("FareSplitUninvite").front().body);
    EXPECT_EQ(sent.value("invitee", ""), "14155550102");
    EXPECT_EQ(sent.value("token", ""), kToken);

    bool gone = false;
    // Stops at the first ping after which neither side shows the invitee, and gives up after two.
    for (int ping = 0; ping < 2 && !gone; ++ping) {
        nextPingProcessed();
        clock().advance(std::chrono::seconds(1));
        gone = !shows(*drawer, "14155550102") && !othersView().contains("14155550102");
    }
    EXPECT_TRUE(gone) << "both sides forget the invitee within two pings";
}

TEST_F(FareSplitDrawerIntegrationTest, AnInviteeLeavesTheSplitAndTheInitiatorSeesItCanceledWithinTwoPings)
{
    // The roles are swapped: the other rider has the trip and invites, and the client's rider
    // accepts before the client starts pinging, so the drawer opens on a split already joined.
    ASSERT_TRUE(sandbox.advanceTo(kOther, sandbox::RideState::OnTrip));
    ASSERT_EQ(sendAs(kOther, "FareSplitInvite", { { "invitees", { kClientNumber } } }).value("messageType", ""), "OK");
    ASSERT_EQ(sendAs(kToken, "FareSplitAccept").value("messageType", ""), "OK");
    startPinging();
    showDrawer();
    // The invitee may take out only themselves.
    EXPECT_EQ(drawer->shownClients(RQFareSplitMapDrawerView::Accepted).front()->mobileDigits(), "14155550101");

    removeRowOf("14155550101");
    // The same button and pill send a decline here, not an uninvite, because the row removed is
    // the rider's own.
    ASSERT_TRUE(runUntil([&] { return receivedCount("FareSplitDecline") == 1; }));
    EXPECT_EQ(receivedCount("FareSplitUninvite"), 0u);

    bool left = false;
    for (int ping = 0; ping < 2 && !left; ++ping) {
        nextPingProcessed();
        clock().advance(std::chrono::seconds(1));
        // The initiator keeps the invitee in the list with the status "Canceled", unlike an
        // uninvited rider, who disappears from it. A number missing from the map reads as "" and
        // so does not match.
        left = drawer->isHidden() && othersView()["14155550101"] == "Canceled";
    }
    EXPECT_TRUE(left) << "the drawer goes and the initiator sees the invitee canceled within two pings";
    // A hidden drawer must also give back the height of its bar.
    EXPECT_EQ(drawer->barHeight(), 0);
}

} // namespace
} // namespace tavo::test
