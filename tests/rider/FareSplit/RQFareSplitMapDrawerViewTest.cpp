// The fare split drawer over the map, touched as a rider touches it: when its bar shows and what it
// counts, the list's sections, the invite-another row, the list following every change of the
// split while open, and taps that go through to the map.

#include "rider/FareSplit/RQFareSplitMapDrawerView.h"

#include "FareSplitTestSupport.h"
#include "rider/FareSplit/RQFareSplitMapDrawerViewHeaderButton.h"
#include "rider/FareSplit/RQFareSplitRidersTableViewCell.h"
#include "rider/Models/Messages/RQSignOut.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQFont.h"
#include "support/PlatformTest.h"
#include "support/Snapshots.h"
#include "support/Taps.h"

#include "platform/graphics/AttributedString.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQFareSplitMapDrawerView;
using rider::RQFareSplitRidersTableViewCell;

// Writes down what the drawer reports, in order, as short words. Comparing the whole list catches
// a missing call, an extra one and a wrong order alike.
class Host final : public rider::RQFareSplitMapDrawerViewDelegate {
public:
    void fareSplitMapDrawerViewWillOpen(rider::RQRequestScreenFareSplitDrawer&) override { told.push_back("will open"); }
    void fareSplitMapDrawerViewWillClose(rider::RQRequestScreenFareSplitDrawer&) override { told.push_back("will close"); }
    void fareSplitMapDrawerViewInviteAnotherTouchUpInside(rider::RQRequestScreenFareSplitDrawer&) override
    {
        told.push_back("invite another");
    }
    // Asks the drawer for the height during the call, so the new height must already be in place
    // when the delegate is told. It is cut to a whole number: 36 becomes "bar 36".
    void fareSplitMapDrawerViewDidChangeBarHeight(rider::RQRequestScreenFareSplitDrawer& drawer) override
    {
        told.push_back("bar " + std::to_string(static_cast<int>(drawer.barHeight())));
    }
    std::vector<std::string> told;
};

// A plain black view in the driver card's place, enough to see where the drawer puts its bar and
// whether it moves the card aside.
class DriverCard final : public rider::RQRequestScreenDriverCard {
public:
    explicit DriverCard(const platform::Rect& frame)
        : m_view(platform::View::create(frame))
    {
        m_view->setBackgroundColor(platform::Color::black());
    }
    std::shared_ptr<platform::View> view() override { return m_view; }
    // The same 76 that putOnScreen uses for the card's frame; the two must change together.
    double height() const override { return 76; }
    void updateWithDriver(const std::shared_ptr<rider::RQDriver>&, const std::shared_ptr<rider::RQVehicle>&, bool, bool) override { }
    void showDriverPictureAnimated(bool) override { }

private:
    std::shared_ptr<platform::View> m_view;
};

// Ann starts the split; Bea, Cal, Dee and Eve are invited.
const Json kAnn = splitter("Accepted", "Ann", "14155550101", true, true);

// Takes the entry by value, so the caller's entry keeps its status and can be reused with another
// one.
Json with(Json client, const std::string& status)
{
    client["status"] = status;
    return client;
}

// The usual order in a test is pingSplit, putOnScreen, allow and then open. The split is in the
// shared model before the drawer is made, and further calls of pingSplit change it while the
// drawer is on screen.
class RQFareSplitMapDrawerViewTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        rider::RQInstallRiderApplicationHooks();
    }

    // The request screen's map area of a phone of that size: a map that counts taps, the drawer
    // over it and the driver card at the bottom.
    void putOnScreen(double width = 375, double height = 667)
    {
        // Each call builds a new window, drawer, host and card, so loops start with an empty list
        // of reports.
        window = platform::Window::create(platform::Rect(0, 0, width, height));
        window->makeKeyAndVisible();
        // A button as large as the window lies under everything else, so a tap that the drawer
        // lets through is counted.
        map = rider::RQButton::buttonWithStyle(8);
        map->setFrame(window->bounds());
        map->setAccessibilityIdentifier("map");
        map->addTarget(nullptr, [this](platform::Control&) { ++mapTaps; }, platform::ControlEvent::TouchUpInside);
        window->addSubview(map);
        drawer = RQFareSplitMapDrawerView::initWithFrame(window->bounds());
        host = std::make_shared<Host>();
        drawer->setDelegate(host);
        window->addSubview(drawer);
        // On a 667 high screen the card runs from 591 to 667.
        card = std::make_shared<DriverCard>(platform::Rect(0, height - 76, width, 76));
        window->addSubview(card->view());
        // With the card in hand the drawer can rest its bar on the card's top edge and push the
        // card away while the list is open.
        drawer->setDriverView(card);
    }
    void allow()
    {
        // Until this is called the bar stays hidden, whatever the split holds. Settling lets it
        // finish sliding in.
        drawer->setAllowDrawerToBeShown(true);
        settle();
    }
    // Moves the test's clock by a second, which is enough for the drawer's animations without any
    // real waiting.
    void settle() { clock().advance(std::chrono::seconds(1)); }
    void open()
    {
        // Opens by a tap and not by a call, so the bar must really be visible and within reach.
        // The tap toggles, so the drawer has to be closed beforehand.
        ASSERT_TRUE(tap(*drawer->headerButton()));
        settle();
        ASSERT_TRUE(drawer->drawerIsOpen());
    }
    std::string bar() const { return read(*drawer->headerButton()->textLabel()); }
    std::shared_ptr<RQFareSplitRidersTableViewCell> riderRow(int row, int section)
    {
        // Null when the row has no cell or holds another kind of cell, such as the invite row;
        // callers assert on it first.
        return std::dynamic_pointer_cast<RQFareSplitRidersTableViewCell>(
            drawer->tableView()->cellForRow(platform::IndexPath::forRow(row, section)));
    }

    // What each row of a section shows: a participant's first line and status text, or the
    // row's only text.
    std::vector<std::string> rows(int section)
    {
        auto& table = *drawer->tableView();
        // Laid out first, so that the cells asked for below belong to the current content.
        table.layoutIfNeeded();
        std::vector<std::string> texts;
        for (int row = 0; row < table.numberOfRowsInSection(section); ++row) {
            auto cell = table.cellForRow(platform::IndexPath::forRow(row, section));
            if (!cell) {
                // A row without a cell still gets an entry, so the number of rows stays right and
                // the gap shows in the failure message.
                texts.push_back("<off screen>");
                continue;
            }
            if (auto rider = std::dynamic_pointer_cast<RQFareSplitRidersTableViewCell>(cell)) {
                // A rider's row reads like "EVE | Declined". Rows without a status label give the
                // name alone.
                std::string text = read(*rider->nameLabel());
                if (const auto& status = rider->fareSplitStatusTextLabel())
                    text += " | " + read(*status);
                texts.push_back(text);
            } else {
                // Rows that are not riders, such as the invitation row or the one summing up
                // friends without accounts.
                texts.push_back(read(*cell));
            }
        }
        return texts;
    }
    // The first lines of every row of sections 0 to 3, by section, and whether the invite row shows.
    std::vector<std::vector<std::string>> sections()
    {
        // Sections in order: accepted, pending, without an account, not splitting for another
        // reason, and last the row for inviting another friend.
        std::vector<std::vector<std::string>> all;
        for (int s = 0; s < 4; ++s)
            all.push_back(rows(s));
        all.push_back(rows(4));
        return all;
    }

    std::shared_ptr<platform::Window> window;
    std::shared_ptr<rider::RQButton> map;
    int mapTaps { 0 };
    std::shared_ptr<RQFareSplitMapDrawerView> drawer;
    std::shared_ptr<Host> host;
    std::shared_ptr<DriverCard> card;
};

TEST_F(RQFareSplitMapDrawerViewTest, TheBarShowsOnlyWhenAllowedAndTheRidersOwnEntryIsAccepted)
{
    struct Case {
        const char* what;
        bool allowed;
        Json clients;
        bool shown;
    };
    // The cases show that both conditions are needed, and that the entry that counts is the
    // rider's own: in the open invitation Ann has accepted, but Bea, who holds this phone, has
    // not.
    const Case cases[] = {
        { "not allowed yet", false, Json::array({ kAnn }), false },
        { "no split", true, Json::array(), false },
        { "an open invitation", true,
            Json::array({ splitter("Accepted", "Ann", "14155550101", false, true), splitter("Pending", "Bea", "14155550102", true) }),
            false },
        { "accepted in another's split", true,
            Json::array({ splitter("Accepted", "Ann", "14155550101", false, true), splitter("Accepted", "Bea", "14155550102", true) }),
            true },
        { "the initiator", true, Json::array({ kAnn, splitter("Pending", "Bea", "14155550102") }), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The split is replaced before the new drawer is built, so nothing of the round before is
        // carried over.
        pingSplit(c.clients);
        putOnScreen();
        if (c.allowed)
            allow();
        EXPECT_EQ(!drawer->isHidden(), c.shown);
        EXPECT_EQ(drawer->barHeight(), c.shown ? 36 : 0);
        // A bar that appears is reported once; a bar that never appears is not reported at all,
        // not even as 0.
        EXPECT_EQ(host->told, c.shown ? std::vector<std::string> { "bar 36" } : std::vector<std::string> {});
        if (c.shown) {
            // Just above the driver card.
            const auto barFrame = drawer->headerButton()->convertRect(drawer->headerButton()->bounds(), window.get());
            // The bar's lower edge is the card's upper edge, 667 - 76 = 591.
            EXPECT_EQ(barFrame.maxY(), 667 - 76);
        }
    }
}

TEST_F(RQFareSplitMapDrawerViewTest, TheBarCountsTheInitiatorAndEveryoneWhoAccepted)
{
    pingSplit(Json::array({ kAnn, splitter("Pending", "Bea", "14155550102"), splitter("Pending", "Cal", "14155550103") }));
    putOnScreen();
    allow();
    // Ann herself is the one counted, as Bea and Cal have not answered yet. A count of one takes
    // the singular.
    EXPECT_EQ(bar(), "SPLITTING WITH 1 FRIEND");

    pingSplit(Json::array({ kAnn, splitter("Accepted", "Bea", "14155550102"), splitter("Pending", "Cal", "14155550103") }));
    // Read without settling: the text changes with the ping itself. Ann and Bea make two, and Cal
    // is still left out.
    EXPECT_EQ(bar(), "SPLITTING WITH 2 FRIENDS");
    // The count stands out in the medium face.
    const auto attributed = drawer->headerButton()->textLabel()->attributedText();
    ASSERT_TRUE(attributed);
    // The digit is looked up instead of counted out; in SPLITTING WITH 2 FRIENDS it is at index
    // 15. Index 0 below stands for the ordinary face of the remaining text.
    const auto at = attributed->string().find('2');
    EXPECT_EQ(attributed->attributesAt(at)->font, rider::RQFont::narrowMedium12());
    EXPECT_EQ(attributed->attributesAt(0)->font, rider::RQFont::narrowNews12());

    // The split ends: the bar slides away and the host lays out without it.
    host->told.clear();
    // An empty split is how the end of splitting arrives. The list of reports was cleared just
    // before, so a single "bar 0" must be the only one.
    pingSplit(Json::array());
    settle();
    EXPECT_TRUE(drawer->isHidden());
    EXPECT_EQ(host->told, std::vector<std::string> { "bar 0" });
}

TEST_F(RQFareSplitMapDrawerViewTest, ATapOnTheBarOpensTheListGroupedByHowFarEachHasGot)
{
    // The entries come in mixed order, so both the grouping and the order within a group have to
    // be the drawer's work.
    pingSplit(Json::array({ splitter("Declined", "Eve", "14155550105"), splitter("NoAccount", "", "14155550199"),
        splitter("Pending", "Cal", "14155550103"), kAnn, splitter("Accepted", "Bea", "14155550102"),
        splitter("InvalidNumber", "", "123"), splitter("Canceled", "Dee", "14155550104") }));
    // Seven entries with room for six still leave the invite row in the list, so not every entry
    // takes a seat.
    tripOnProductAllowing(6);
    putOnScreen();
    allow();
    host->told.clear();
    open();
    // Opening reports nothing else: the bar is taller in the open panel, but its height is not
    // reported as changed.
    EXPECT_EQ(host->told, std::vector<std::string> { "will open" });
    // Named riders come before bare numbers in a section, so 123 follows Dee and Eve although it
    // was sent ahead of Dee.
    EXPECT_EQ(sections(), (std::vector<std::vector<std::string>> {
                              { "ANN", "BEA" },
                              { "CAL" },
                              { "(415) 555-0199 | No account" },
                              { "DEE | Canceled", "EVE | Declined", "123 | Invalid number" },
                              { "INVITE ANOTHER FRIEND" },
                          }));
    // The divider above the riders who do not split.
    auto header = drawer->tableView()->headerViewForSection(1);
    ASSERT_TRUE(header);
    // The divider is the header of section 1, so everyone who has not accepted stands below it,
    // Cal with his open invitation included.
    EXPECT_EQ(read(*header), "NOT SPLITTING");
    // Bar, seven rows, the invite row and the divider; the panel's bottom meets the map's.
    const auto panel = drawer->drawerView()->convertRect(drawer->drawerView()->bounds(), window.get());
    // In numbers 44 + 352 + 23 = 419, so the panel's top is at 667 - 419 = 248. The bar counts 44
    // here, against 36 when the drawer is closed.
    EXPECT_EQ(panel.height(), 44 + 8 * 44 + 23);
    EXPECT_EQ(panel.maxY(), 667);
    // At 667 the card's top has reached the lower edge of the window, so none of it is visible.
    EXPECT_EQ(card->view()->convertRect(card->view()->bounds(), window.get()).y(), 667) << "the card made way";

    // A second tap closes it.
    ASSERT_TRUE(tap(*drawer->headerButton()));
    settle();
    EXPECT_FALSE(drawer->drawerIsOpen());
    EXPECT_EQ(host->told.back(), "will close");
    // Closing puts the card back where it started, at 591.
    EXPECT_EQ(card->view()->convertRect(card->view()->bounds(), window.get()).y(), 667 - 76);
}

TEST_F(RQFareSplitMapDrawerViewTest, AnInviteeSeesFriendsWithoutAccountsAsOneWaitingRowAndNoInviteRow)
{
    // Here Bea holds the phone and Ann is the initiator, so the drawer shows an invitee's view.
    pingSplit(Json::array({ splitter("Accepted", "Ann", "14155550101", false, true),
        splitter("Accepted", "Bea", "14155550102", true), splitter("NoAccount", "", "14155550197"),
        splitter("NoAccount", "", "14155550198"), splitter("NoAccount", "", "14155550199") }));
    putOnScreen();
    allow();
    open();
    // The rider's own entry leads its section, which puts Bea before Ann. The three numbers
    // without an account are not shown one by one as the initiator would see them, but as a single
    // row with their count.
    EXPECT_EQ(sections(), (std::vector<std::vector<std::string>> {
                              { "BEA", "ANN" },
                              {},
                              { "WAITING FOR 3 FRIENDS TO SIGN UP" },
                              {},
                              {},
                          }));
    // Three rows in all, Bea, Ann and the waiting row: 44 + 132 + 23 = 199.
    EXPECT_EQ(drawer->drawerView()->bounds().height(), 44 + 3 * 44 + 23);
}

TEST_F(RQFareSplitMapDrawerViewTest, TheInviteRowAsksTheHostAndGoesWhenTheSplitIsFull)
{
    // The three seats include the initiator: Ann and Bea leave one free, and one more friend fills
    // the split.
    tripOnProductAllowing(3);
    pingSplit(Json::array({ kAnn, splitter("Pending", "Bea", "14155550102") }));
    putOnScreen();
    allow();
    open();
    ASSERT_EQ(rows(4), std::vector<std::string> { "INVITE ANOTHER FRIEND" });
    host->told.clear();
    ASSERT_TRUE(tapRow(*drawer->tableView(), platform::IndexPath::forRow(0, 4)));
    // The drawer only passes the wish on. An exact match of the list also shows that the tap does
    // not start closing the drawer.
    EXPECT_EQ(host->told, std::vector<std::string> { "invite another" });

    // A third rider takes the last seat: no more invitations, even for the initiator.
    pingSplit(Json::array({ kAnn, splitter("Pending", "Bea", "14155550102"), splitter("NoAccount", "", "14155550199") }));
    settle();
    // The friend without an account has not joined yet but takes the seat all the same.
    EXPECT_TRUE(rows(4).empty());
    // The new friend's row replaces the invite row, so the height comes to 44 + 88 + 44 + 23 =
    // 199, the same as with Ann, Bea and the invite row.
    EXPECT_EQ(drawer->drawerView()->bounds().height(), 44 + 2 * 44 + 44 + 23);
}

// After any sequence of changes while the initiator's drawer is open, the list shows exactly the
// split the model holds, in the drawer's order.
TEST_F(RQFareSplitMapDrawerViewTest, TheOpenListFollowsEveryChangeOfTheSplit)
{
    const Json bea = splitter("Pending", "Bea", "14155550102");
    const Json cal = splitter("Pending", "Cal", "14155550103");
    const Json dee = splitter("Pending", "Dee", "14155550104");
    // Has no name, so the row shows the formatted number instead.
    const Json eve = splitter("NoAccount", "", "14155550105");
    // Has neither name nor number; its row must still exist, with an empty text.
    const Json nameless = splitter("InviteFailed", "", "");
    // One ping and the complete list expected after it, in the five parts that sections() returns.
    struct Step {
        const char* what;
        Json clients;
        std::vector<std::vector<std::string>> shown;
    };
    // The steps build on each other: each ping changes the list that the one before left behind,
    // so their order matters. Between them they insert, remove and move rows in several sections
    // at once. In the last, Bea goes from canceled back to pending, Dee and Cal return and Eve
    // disappears. The fifth part stays empty because this test never calls tripOnProductAllowing.
    const std::vector<Step> steps = {
        { "one accepts", Json::array({ kAnn, with(bea, "Accepted"), cal, dee }),
            { { "ANN", "BEA" }, { "CAL", "DEE" }, {}, {}, {} } },
        { "two accept in one ping", Json::array({ kAnn, with(bea, "Accepted"), with(cal, "Accepted"), with(dee, "Accepted") }),
            { { "ANN", "BEA", "CAL", "DEE" }, {}, {}, {}, {} } },
        { "two leave one section", Json::array({ kAnn, with(bea, "Accepted") }), { { "ANN", "BEA" }, {}, {}, {}, {} } },
        { "new invitees, one of them the inviter's own number",
            Json::array({ kAnn, with(bea, "Accepted"), eve, splitter("InviteFailed", "", "14155550101"), nameless }),
            { { "ANN", "BEA" }, {}, { "(415) 555-0105 | No account" }, { "(415) 555-0101", "" }, {} } },
        { "one declines and one cancels", Json::array({ kAnn, with(bea, "Canceled"), with(eve, "Declined") }),
            { { "ANN" }, {}, {}, { "BEA | Canceled", "(415) 555-0105 | Declined" }, {} } },
        { "everything at once", Json::array({ with(dee, "Accepted"), kAnn, with(cal, "InvalidNumber"), bea }),
            { { "ANN", "DEE" }, { "BEA" }, {}, { "CAL | Invalid number" }, {} } },
    };
    pingSplit(Json::array({ kAnn, bea, cal, dee }));
    putOnScreen();
    allow();
    // The drawer is opened once and stays open, so the steps exercise updates of a list on screen
    // and not the building of a new one.
    open();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        pingSplit(step.clients);
        // The rows are read only after the animated changes have ended; before that, old and new
        // cells could both be present.
        settle();
        EXPECT_EQ(sections(), step.shown);
        // The panel follows the content and stays at the map's bottom.
        const auto panel = drawer->drawerView()->convertRect(drawer->drawerView()->bounds(), window.get());
        // Only the top edge may move as rows come and go.
        EXPECT_EQ(panel.maxY(), 667);
    }
}

TEST_F(RQFareSplitMapDrawerViewTest, TapsBesideTheBarReachTheMapAndTheOpenListStopsAtTheMapsTop)
{
    Json clients = Json::array({ kAnn });
    // Ten invitees with numbers ending in 10 to 19. Starting at 10 keeps them all at two digits,
    // so each number has its full eleven.
    for (int i = 0; i < 10; ++i)
        clients.push_back(splitter("Pending", "Rider " + std::to_string(i), "141555501" + std::to_string(10 + i)));
    pingSplit(clients);
    putOnScreen(320, 400);
    allow();
    // The drawer's view covers the whole window, but only its bar, from 288 to 324 on this screen,
    // may take a tap; elsewhere it has to reach the map.
    ASSERT_TRUE(tap(*map));
    EXPECT_EQ(mapTaps, 1);
    open();
    // Eleven riders do not fit: the panel stops at the map's height and the list scrolls.
    EXPECT_EQ(drawer->drawerView()->bounds().height(), 400);
    // Eleven rows with bar and divider would need 44 + 484 + 23 = 551 points where 400 are
    // available. The panel ends exactly at the top and does not run out of the window.
    EXPECT_EQ(drawer->drawerView()->convertRect(drawer->drawerView()->bounds(), window.get()).y(), 0);
    EXPECT_TRUE(drawer->tableView()->isScrollEnabled());
}

TEST_F(RQFareSplitMapDrawerViewTest, ClosingTheDrawerCancelsAnOpenRemoveConfirmation)
{
    pingSplit(Json::array({ kAnn, splitter("Pending", "Bea", "14155550102") }));
    putOnScreen();
    allow();
    open();
    // Section 1 holds the pending riders, so this is Bea's row.
    auto row = riderRow(0, 1);
    ASSERT_TRUE(row && row->uninviteButton());
    ASSERT_TRUE(tap(*row->uninviteButton()));
    settle();
    // The first tap removes nobody; it only asks, and the row waits for a second tap.
    EXPECT_EQ(row->removeState(), RQFareSplitRidersTableViewCell::RemoveState::Confirming);
    // The host closes the drawer when the rider opens the trip details.
    bool closed = false;
    // Closed by a call here, not through the bar. The completion is checked as well, because the
    // host relies on it to carry on.
    drawer->closeDrawer(true, [&] { closed = true; });
    settle();
    EXPECT_TRUE(closed);
    // The row is still held by the test, so its state can be read although the drawer has closed.
    EXPECT_EQ(row->removeState(), RQFareSplitRidersTableViewCell::RemoveState::Idle);
    ASSERT_TRUE(tap(*map)) << "no confirmation layer is left over the map";
}

TEST_F(RQFareSplitMapDrawerViewTest, RemovingARiderWithoutANumberFailsAtOnceInTheRow)
{
    pingSplit(Json::array({ kAnn, splitter("InviteFailed", "Bea", "") }));
    putOnScreen();
    allow();
    open();
    // An invitation that failed belongs to section 3, where the row still offers removal.
    auto row = riderRow(0, 3);
    ASSERT_TRUE(row);
    ASSERT_TRUE(tap(*row->uninviteButton()));
    settle();
    // The second tap confirms. With no number there is nothing to name the rider by, so the
    // removal fails in the row itself.
    ASSERT_TRUE(tap(*row->uninviteButtonModalAcceptButton()));
    settle();
    EXPECT_EQ(row->removeState(), RQFareSplitRidersTableViewCell::RemoveState::Idle);
    EXPECT_EQ(read(*row->uninviteFailureLabel()), "Could not remove");
    // The button is back beside the message, so the row is not stuck in its confirming state.
    EXPECT_FALSE(row->uninviteButton()->isHidden());
}

TEST_F(RQFareSplitMapDrawerViewTest, SigningOutTakesTheSplitAwayWithTheRider)
{
    pingSplit(Json::array({ kAnn, splitter("Accepted", "Bea", "14155550102") }));
    putOnScreen();
    allow();
    open();
    // Signs out while the list is open, the hardest moment: the drawer has to close, hide its bar
    // and give up its height in one go.
    rider::RQClearSignedInRider();
    settle();
    EXPECT_FALSE(drawer->drawerIsOpen());
    EXPECT_TRUE(drawer->isHidden());
    // The height must be 0 as well, or a host would keep room for a bar that is hidden.
    EXPECT_EQ(drawer->barHeight(), 0);
}

// The drawer closed and open with every section, at both phone sizes.
TEST_F(RQFareSplitMapDrawerViewTest, Snapshots)
{
    for (const auto& [width, height] : { std::pair { 375.0, 667.0 }, std::pair { 320.0, 568.0 } }) {
        SCOPED_TRACE(width);
        // One entry for each kind of row, with the limit set below, so a single picture covers all
        // the sections.
        pingSplit(Json::array({ kAnn, splitter("Accepted", "Bea", "14155550102"), splitter("Pending", "Cal", "14155550103"),
            splitter("NoAccount", "", "14155550199"), splitter("Declined", "Eve", "14155550105"),
            splitter("InvalidNumber", "", "123") }));
        tripOnProductAllowing(6);
        putOnScreen(width, height);
        // A colour of its own lets the picture show where the drawer ends and the map begins.
        map->setBackgroundColor(platform::Color(0.86, 0.9, 0.86, 1));
        allow();
        // Cut to whole numbers first, as std::to_string would turn 375.0 into 375.000000. The
        // names come out as drawer_closed_375x667.png and the like.
        const std::string size = std::to_string(static_cast<int>(width)) + "x" + std::to_string(static_cast<int>(height));
        // Taken before open(), since both pictures come from the same drawer.
        expectLooksLike(*platform::Renderer::renderView(*window), snapshotsBeside(__FILE__), "drawer_closed_" + size + ".png");
        open();
        expectLooksLike(*platform::Renderer::renderView(*window), snapshotsBeside(__FILE__), "drawer_open_" + size + ".png");
    }
}

} // namespace
} // namespace tavo::test
