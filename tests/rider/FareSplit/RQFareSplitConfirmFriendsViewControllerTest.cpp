// The invitation outcome screen against the sandbox: the three lists as the answer sorts the
// friends, the failed invitation and sending again, the invite-another row and its maximum, taking
// a friend out, following the pings, and done.

#include "rider/FareSplit/RQFareSplitConfirmFriendsViewController.h"
#include "rider/FareSplit/RQFareSplitRidersTableViewCell.h"

#include "FareSplitScreensFixture.h"

#include "rider/Models/FareSplit/RQFareSplit.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQNavigationController.h"
#include "rider/UI/RQSpinnerView.h"
#include "rider/UI/RQTitleBar.h"

#include "platform/ui/Button.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "support/Snapshots.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <algorithm>

namespace tavo::test {
namespace {

using rider::RQFareSplitConfirmFriendsViewController;
using Screen = RQFareSplitConfirmFriendsViewController;

// The modal holding the stack, as far as the outcome screen sees it: it hands out pickers and
// hears when it is closed.
class ModalStandIn final : public rider::RQModalViewController, public rider::RQFareSplitInvitationStack {
public:
    // Returns a new plain controller on every call and counts the calls. The title is how a test
    // recognises the picker on top of the navigation stack.
    std::shared_ptr<platform::ViewController> addressBookSelectionViewController() override
    {
        ++pickersMade;
        auto picker = std::make_shared<platform::ViewController>();
        picker->setTitle("picker");
        return picker;
    }
    // Stays unchanged when a tap on the invite row is refused, which is how a test tells that no
    // picker was even asked for.
    int pickersMade { 0 };
};

// Stands where the modal's owner would be and counts closings, so a test can tell one closing from
// none or several.
class ClosingRecorder final : public rider::RQModalViewControllerDelegate {
public:
    void didCloseModalViewController(rider::RQModalViewController&) override { ++closed; }
    int closed { 0 };
};

class RQFareSplitConfirmFriendsViewControllerTest : public FareSplitScreensFixture {
protected:
    // Showing the screen is enough to send the invitation, so the numbers and the modal are set
    // before it enters the window. The table stays hidden until the outcome is known, whether
    // answered or failed, and its appearance ends the wait. The check is an EXPECT because an
    // ASSERT cannot be used in a function that returns a value.
    std::shared_ptr<Screen> open(std::vector<std::string> numbers)
    {
        modal->setModalDelegate(recorder);
        auto screen = Screen::create();
        screen->setMobileNumbers(std::move(numbers));
        screen->setPresentingModalViewController(modal);
        // Each call replaces the stack. A test that opens a second screen therefore finds that one
        // on top from then on.
        navigation = rider::RQNavigationController::create(screen, rider::RQNavigationController::kBackgroundNone);
        navigation->setNavigationBarHidden(true);
        window->setRootViewController(navigation);
        settle();
        EXPECT_TRUE(runUntilAdvancing([&] { return !screen->tableView()->isHidden(); }));
        settle();
        return screen;
    }
    // The texts of each row of the section as drawn, one line per row; empty for a section not shown.
    static std::vector<std::string> rows(Screen& screen, int section)
    {
        std::vector<std::string> texts;
        // Each list is a table of its own with a single section 0. The entry is null when the list
        // is not shown.
        const auto& table = screen.tableView()->tableViews().at(section);
        if (!table)
            return texts;
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto cell = table->cellForRow(platform::IndexPath::forRow(row, 0));
            std::string line;
            // A row without a cell still adds an empty line, so positions in the result keep
            // matching row numbers.
            if (cell)
                addShownTexts(*cell, line);
            texts.push_back(line);
        }
        return texts;
    }
    // The texts of the labels a rider sees in `view`, in tree order; hidden ones (the row's
    // failure text until a removal fails, the pill's word until it opens) say nothing.
    static void addShownTexts(const platform::View& view, std::string& line)
    {
        if (dynamic_cast<const platform::Label*>(&view)) {
            // Joins non-empty texts with a bar, so a name and a number become "BOB | (415)
            // 555-0102".
            if (const auto text = read(view); !text.empty())
                line += (line.empty() ? "" : " | ") + text;
            // A label is a leaf for this walk; going on into its subviews could add text that
            // read() has already given.
            return;
        }
        for (const auto& sub : view.subviews())
            addShownTexts(*sub, line);
    }
    static bool shows(Screen& screen, const std::string& text)
    {
        // Looks for the exact text anywhere in the table, headers included. It shows that a text
        // is present, not which list it belongs to.
        const auto all = labelTexts(*screen.tableView());
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    static std::shared_ptr<platform::TableViewCell> cell(Screen& screen, int section, int row)
    {
        // The section must be shown: its table is used without a null check, so call this only
        // after rows() or the test's setup has made that certain.
        return screen.tableView()->tableViews().at(section)->cellForRow(platform::IndexPath::forRow(row, 0));
    }

    // The fixture owns the modal and the recorder, so both last for the whole test whatever the
    // screen itself holds on to.
    std::shared_ptr<ModalStandIn> modal = std::make_shared<ModalStandIn>();
    std::shared_ptr<ClosingRecorder> recorder = std::make_shared<ClosingRecorder>();
    std::shared_ptr<rider::RQNavigationController> navigation;
};

TEST_F(RQFareSplitConfirmFriendsViewControllerTest, TheAnswerSortsFriendsIntoFailedNoAccountAndInvited)
{
    // One number for each outcome: a friend with an account, a stranger, a number too short to be
    // valid, and the rider's own.
    auto screen = open({ kSplitBobNumber, "+14155550199", "123", kSplitAnnNumber });

    const auto sent = received("FareSplitInvite");
    ASSERT_EQ(sent.size(), 1u);
    // The numbers go out in one message, in the order given, with the rider's own and the invalid
    // one included. Sorting them is left to the answer.
    EXPECT_EQ(sent[0]["invitees"], platform::Json({ kSplitBobNumber, "+14155550199", "123", kSplitAnnNumber }));
    EXPECT_TRUE(screen->spinner()->isHidden());
    EXPECT_EQ(read(*screen->titleBar()->titleLabel()), "SPLIT FARE");

    // The own number failed; the stranger has no account; Bob and the short number are invited,
    // Bob first by status. Ann, who started the split, is never listed.
    EXPECT_EQ(rows(*screen, Screen::kSectionFailed), (std::vector<std::string> { "(415) 555-0101", "SEND AGAIN" }));
    EXPECT_EQ(rows(*screen, Screen::kSectionNoAccount), (std::vector<std::string> { "(415) 555-0199" }));
    EXPECT_EQ(rows(*screen, Screen::kSectionInvited),
        (std::vector<std::string> { "BOB | (415) 555-0102", "123 | Invalid number", "INVITE ANOTHER FRIEND" }));
    EXPECT_TRUE(shows(*screen, "NOT SENT"));
    EXPECT_TRUE(shows(*screen, "WAITING FOR SIGN-UP"));
    // The count comes from the list above it, which holds one stranger, and the sentence is in the
    // singular to match.
    EXPECT_TRUE(shows(*screen, "1 friend needs to sign up to split the fare."));
    EXPECT_TRUE(shows(*screen, "INVITED"));
}

TEST_F(RQFareSplitConfirmFriendsViewControllerTest, TheInviteAnotherRowEndsTheLastListShown)
{
    // The outer index of sections is the section number, 0 to 2; an empty inner list means that
    // the section draws no rows.
    struct Case {
        const char* name;
        std::vector<std::string> numbers;
        std::vector<std::vector<std::string>> sections;
    };
    // In the first case nobody is invited, so the row ends the no-account list. In the second it
    // does not join the failed list, which ends in SEND AGAIN, but sits alone in the invited
    // section.
    const Case cases[] = {
        { "only a friend without an account", { "+14155550199" },
            { {}, { "(415) 555-0199", "INVITE ANOTHER FRIEND" }, {} } },
        { "only a failed number", { kSplitAnnNumber },
            { { "(415) 555-0101", "SEND AGAIN" }, {}, { "INVITE ANOTHER FRIEND" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the sandbox over, so friends invited in the previous case do not turn up in this
        // one's lists.
        restart();
        auto screen = open(c.numbers);
        for (int section = 0; section < 3; ++section)
            EXPECT_EQ(rows(*screen, section), c.sections[section]) << "section " << section;
    }
}

TEST_F(RQFareSplitConfirmFriendsViewControllerTest, AFailedInvitationListsEveryNumberAndSendsThemAgain)
{
    // Both ways of failing must lead to the same screen: no answer at all, and an answer that
    // refuses the invitation.
    struct Case {
        const char* name;
        sandbox::Fault fault;
    };
    const Case cases[] = {
        { "no answer", { sandbox::FaultKind::Unavailable, 0, "", 10 } },
        { "a refusal", { sandbox::FaultKind::Error, 0, "The fare split is closed.", 1 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // Set before open(), which already sends the invitation, and cleared once it has returned,
        // so that sending again can succeed.
        sandbox.failNext("FareSplitInvite", c.fault);
        auto screen = open({ kSplitBobNumber, kSplitCatNumber });
        sandbox.clearFaults("FareSplitInvite");
        // No answer has sorted the friends, so both numbers are listed as failed, in the order
        // given and without names.
        EXPECT_EQ(rows(*screen, Screen::kSectionFailed),
            (std::vector<std::string> { "(415) 555-0102", "(415) 555-0103", "SEND AGAIN" }));
        EXPECT_EQ(rows(*screen, Screen::kSectionInvited), (std::vector<std::string> { "INVITE ANOTHER FRIEND" }));

        // Row 2 is SEND AGAIN, after the two numbers in rows 0 and 1.
        ASSERT_TRUE(tap(*cell(*screen, Screen::kSectionFailed, 2)));
        settle();
        // Sending again puts a new screen on the stack instead of reusing the old one, so the
        // checks that follow must read from this one.
        auto again = std::dynamic_pointer_cast<Screen>(navigation->topViewController());
        ASSERT_TRUE(again);
        ASSERT_NE(again, screen);
        ASSERT_TRUE(runUntilAdvancing([&] { return !again->tableView()->isHidden(); }));
        settle();
        // The first invitation's tries, then the second.
        const auto sent = received("FareSplitInvite");
        // Only a lower bound, since an unanswered invitation may be sent more than once before it
        // is given up. The last message is the one that has to carry both numbers.
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(sent.back()["invitees"], platform::Json({ kSplitBobNumber, kSplitCatNumber }));
        EXPECT_EQ(rows(*again, Screen::kSectionFailed), std::vector<std::string> {});
        EXPECT_EQ(rows(*again, Screen::kSectionInvited),
            (std::vector<std::string> { "BOB | (415) 555-0102", "CAT | (415) 555-0103", "INVITE ANOTHER FRIEND" }));
    }
}

TEST_F(RQFareSplitConfirmFriendsViewControllerTest, InvitingAnotherOpensAPickerUntilEverySeatIsTaken)
{
    auto screen = open({ kSplitBobNumber });
    // Row 1 follows Bob and is the invite row.
    ASSERT_TRUE(tap(*cell(*screen, Screen::kSectionInvited, 1)));
    settle();
    EXPECT_EQ(modal->pickersMade, 1);
    EXPECT_EQ(navigation->topViewController()->title(), "picker");
    // Takes the picker off again, so the count of one can be compared once more after the split is
    // full.
    navigation->popViewControllerAnimated(platform::Animated::No);
    settle();

    // Bob and two strangers fill the product's four seats with Ann.
    auto full = open({ kSplitBobNumber, "+14155550198", "+14155550199" });
    ASSERT_TRUE(rider::RQFareSplit::sharedInstance()->fareSplitIsFull());
    // The whole message is drawn, on two lines where one is too narrow.
    EXPECT_EQ(read(*cell(*full, Screen::kSectionInvited, 1)), "YOU HAVE INVITED THE MAXIMUM NUMBER OF FRIENDS.");
    ASSERT_TRUE(tap(*cell(*full, Screen::kSectionInvited, 1)));
    settle();
    // A tap on the maximum message opens nothing: the same screen stays on top and the picker
    // count stays at one.
    EXPECT_EQ(navigation->topViewController(), full);
    EXPECT_EQ(modal->pickersMade, 1);
}

TEST_F(RQFareSplitConfirmFriendsViewControllerTest, TakingAFriendOutAsksOnceMoreAndFollowsTheAnswer)
{
    auto screen = open({ kSplitBobNumber, kSplitCatNumber });
    // The same cell is kept through the cancel and the failed attempt, so its buttons are read
    // again after each step instead of being stored.
    auto bob = std::dynamic_pointer_cast<rider::RQFareSplitRidersTableViewCell>(cell(*screen, Screen::kSectionInvited, 0));
    ASSERT_TRUE(bob);
    ASSERT_TRUE(bob->uninviteButton());
    // The first tap widens the cross into the remove pill; a tap elsewhere on the screen cancels.
    ASSERT_TRUE(tap(*bob->uninviteButton()));
    settle();
    ASSERT_TRUE(bob->uninviteButtonModalAcceptButton());
    EXPECT_EQ(read(*bob->uninviteButtonBackground()), "Remove");
    // The first tap only asks; no message may leave before the rider accepts.
    EXPECT_TRUE(received("FareSplitUninvite").empty());
    ASSERT_TRUE(bob->uninviteButtonModalDeclineButton());
    ASSERT_TRUE(tap(*bob->uninviteButtonModalDeclineButton()));
    settle();
    // The accept button exists only while the pill is open, so its absence shows that the cross is
    // back.
    EXPECT_FALSE(bob->uninviteButtonModalAcceptButton());
    EXPECT_TRUE(received("FareSplitUninvite").empty());

    // A refused removal gives the button back with the failure text.
    sandbox.failNext("FareSplitUninvite", { sandbox::FaultKind::Unavailable, 0, "", 10 });
    // The fault set above is not used up by this tap, which sends nothing. It meets the message
    // sent by the accept tap.
    ASSERT_TRUE(tap(*bob->uninviteButton()));
    settle();
    ASSERT_TRUE(tap(*bob->uninviteButtonModalAcceptButton()));
    ASSERT_TRUE(runUntilAdvancing([&] { return !bob->uninviteFailureLabel()->isHidden(); }));
    settle();
    sandbox.clearFaults("FareSplitUninvite");
    // The button has to be visible again, because the next attempt starts from this very cell.
    EXPECT_FALSE(bob->uninviteButton()->isHidden());
    EXPECT_EQ(read(*bob->uninviteFailureLabel()), "Could not remove");

    ASSERT_TRUE(tap(*bob->uninviteButton()));
    settle();
    ASSERT_TRUE(tap(*bob->uninviteButtonModalAcceptButton()));
    // The list had three rows: Bob, Cat and the invite row. The removal is done when two are left,
    // which can take a while after the tap.
    ASSERT_TRUE(runUntilAdvancing([&] { return rows(*screen, Screen::kSectionInvited).size() == 2; }));
    settle();
    const auto sent = received("FareSplitUninvite");
    ASSERT_FALSE(sent.empty());
    // The failed attempt may have left messages too, so the last one is checked. The number is
    // sent as digits without a plus.
    EXPECT_EQ(sent.back()["invitee"], "14155550102");
    EXPECT_EQ(rows(*screen, Screen::kSectionInvited), (std::vector<std::string> { "CAT | (415) 555-0103", "INVITE ANOTHER FRIEND" }));
}

TEST_F(RQFareSplitConfirmFriendsViewControllerTest, TheListFollowsThePingsAndDoneClosesTheModal)
{
    auto screen = open({ kSplitBobNumber });
    // Bob declines from his own side, so the rider's screen can learn of it only through an
    // update. The empty default turns an answer without a type into a failed comparison.
    ASSERT_EQ(sendAs(kSplitBob, { { "messageType", "FareSplitDecline" } }).value("messageType", ""), "OK");
    refreshRider();
    settle();
    // A friend who declined stays in the list with a note instead of disappearing.
    EXPECT_EQ(rows(*screen, Screen::kSectionInvited), (std::vector<std::string> { "BOB | (415) 555-0102 | Declined", "INVITE ANOTHER FRIEND" }));

    ASSERT_TRUE(tap(*screen->titleBar()->rightButton()));
    settle();
    // The screen itself closes nothing visible here; the closing reaches the recorder through the
    // modal's delegate, and exactly once.
    EXPECT_EQ(recorder->closed, 1);
}

TEST_F(RQFareSplitConfirmFriendsViewControllerTest, SnapshotsOfTheThreeLists)
{
    // The narrower size matters because long texts may need a second line there.
    const std::pair<platform::Size, const char*> sizes[] = {
        { platform::Screen::kSize375x667, "375x667" },
        { platform::Screen::kSize320x568, "320x568" },
    };
    for (const auto& [size, name] : sizes) {
        SCOPED_TRACE(name);
        restart();
        // The order counts: restart first, then the size, then a new window, which takes its
        // bounds from the screen at the moment it is created.
        platform::Screen::main().setSize(size);
        window = platform::Window::create(platform::Screen::main().bounds());
        window->makeKeyAndVisible();
        // The same four numbers as in the sorting test, so each of the three lists has something
        // to draw.
        auto screen = open({ kSplitBobNumber, "+14155550199", "123", kSplitAnnNumber });
        // Each size has its own picture, named after it: the first is
        // fare_split_confirm_friends_375x667.png.
        expectLooksLike(*platform::Renderer::renderView(*window), snapshotsBeside(__FILE__),
            std::string("fare_split_confirm_friends_") + name + ".png");
    }
}

} // namespace
} // namespace tavo::test
