// The fare split row as a rider sees and touches it: picture or silhouette, name and number, the
// status text or spinner for each status, who may be removed, and the remove button's asking
// again in place, driven by taps.

#include "rider/FareSplit/RQFareSplitRidersTableViewCell.h"

#include "FareSplitTestSupport.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQSpinnerView.h"
#include "support/PlatformTest.h"
#include "support/Snapshots.h"
#include "support/Taps.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQFareSplitRidersTableViewCell;
using RemoveState = RQFareSplitRidersTableViewCell::RemoveState;

// Puts one row at a time into a host view in a window and drives it with a test clock, so the
// picture's fade and the remove animations end without waiting. Rows are built from the JSON of
// one splitter. Tests that need a remove button first send a split through `pingSplit`, because
// the right to remove depends on who in that split is the signed-in rider and who started it.
// Results are read from the row's labels, frames and `removeState`, from the number of views in
// the host, and from a recording delegate that notes whose removal was asked for.
class RemovalRecorder final : public rider::RQFareSplitRidersTableViewCellDelegate {
public:
    void fareSplitClientsTableViewCellUninviteButtonTouchUpInside(RQFareSplitRidersTableViewCell& row) override
    {
        // A rider without a name is noted as an empty string, so the call still counts as an entry
        // in `told`.
        told.push_back(row.client()->name().value_or(""));
    }
    std::vector<std::string> told;
};

class RQFareSplitRidersTableViewCellTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        rider::RQInstallRiderApplicationHooks();
        window = platform::Window::create(platform::Rect(0, 0, 375, 667));
        window->makeKeyAndVisible();
        // The host fills the window and is also where a row puts its confirmation layer. With one
        // row on screen it has one subview, and a second one means that a confirmation is open.
        host = platform::View::create(window->bounds());
        window->addSubview(host);
        // The master spinner stays outside the window here. Only the test about spinner angles
        // adds it.
        master = rider::RQSpinnerView::create({ 0, 0, 16, 16 });
        recorder = std::make_shared<RemovalRecorder>();
    }

    // A row for `client`, on screen at y 100, full width, with the recorder as its delegate.
    std::shared_ptr<RQFareSplitRidersTableViewCell> onScreen(const Json& client, bool showNoAccountText = true)
    {
        auto row = RQFareSplitRidersTableViewCell::initWithClient(participant(client), master, showNoAccountText);
        row->setFrame({ 0, 100, 375, 44 });
        // Laid out at once, because tests read label frames straight after this helper returns.
        row->layoutIfNeeded();
        row->setDelegate(recorder);
        // The confirmation layer covers this view rather than the row, which is what lets a tap
        // outside the row cancel.
        row->setModalPresentationView(host);
        host->addSubview(row);
        // Runs the whole fade of the picture, so callers see the row at its final opacity.
        clock().advance(RQFareSplitRidersTableViewCell::kPictureDuration);
        return row;
    }
    // Lets every step of the remove animations run.
    void settle() { clock().advance(std::chrono::seconds(1)); }
    // What a rider can read in the label. A missing label, a hidden one and a fully transparent
    // one all give "", so one comparison covers each way of showing nothing. Only the label's own
    // state is looked at, not that of the views around it.
    static std::string shown(const std::shared_ptr<platform::Label>& label)
    {
        return label && !label->isHidden() && label->alpha() > 0 ? read(*label) : "";
    }

    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::View> host;
    std::shared_ptr<rider::RQSpinnerView> master;
    std::shared_ptr<RemovalRecorder> recorder;
};

TEST_F(RQFareSplitRidersTableViewCellTest, ShowsEachStatusAsTextOrSpinnerAndDimsTheOthers)
{
    struct Case {
        const char* status;
        bool showNoAccountText;
        bool spinner;
        const char* text;
        bool red;
        bool dimmed;
    };
    // NoAccount stands here twice: without its text the row keeps both the spinner and the
    // dimming. InviteFailed and a status the row does not know look the same as Accepted, with no
    // text, no spinner and a full-strength name.
    const Case cases[] = {
        { "Accepted", true, false, "", false, false },
        { "Pending", true, true, "", false, true },
        { "Canceled", true, false, "Canceled", true, true },
        { "Declined", true, false, "Declined", true, true },
        { "NoAccount", true, true, "No account", false, true },
        { "NoAccount", false, true, "", false, true },
        { "InvalidNumber", true, false, "Invalid number", true, true },
        { "InviteFailed", true, false, "", false, false },
        { "SomethingNew", true, false, "", false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.status) + (c.showNoAccountText ? "" : " without the no-account text"));
        auto row = onScreen(splitter(c.status, "Bea", "14155550102"), c.showNoAccountText);
        // A row that needs no spinner has none at all, so the pointer itself is the check.
        EXPECT_EQ(row->avatarSpinner() != nullptr, c.spinner);
        EXPECT_EQ(shown(row->fareSplitStatusTextLabel()), c.text);
        // The first character of "" is the terminating zero, so the colour is checked only where a
        // text is expected. In the other cases there may be no label to ask.
        if (*c.text) {
            EXPECT_EQ(row->fareSplitStatusTextLabel()->textColor(),
                c.red ? platform::Color::red() : rider::RQColor::tavoBlack40());
        }
        EXPECT_DOUBLE_EQ(row->nameLabel()->alpha(), c.dimmed ? 0.4 : 1);
        // The name always has room beside the status text.
        if (row->fareSplitStatusTextLabel()) {
            EXPECT_LE(row->nameLabel()->frame().maxX(), row->fareSplitStatusTextLabel()->frame().x());
        }
        // Every row is placed at y 100, so the last one has to leave before the next arrives.
        row->removeFromSuperview();
    }
}

TEST_F(RQFareSplitRidersTableViewCellTest, ShowsTheNameOverTheNumberOrWhicheverThereIs)
{
    struct Case {
        const char* name;
        const char* digits;
        const char* firstLine;
        const char* secondLine; // "" for none: the first line takes the row's height.
    };
    // A name is drawn in capitals. A number loses its leading country digit and is grouped, so
    // 14155550102 reads (415) 555-0102. With no name, the number moves up into the name label
    // instead of leaving the first line empty.
    const Case cases[] = {
        { "Bea", "14155550102", "BEA", "(415) 555-0102" },
        { "Bea", "", "BEA", "" },
        { "", "14155550102", "(415) 555-0102", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.digits);
        auto row = onScreen(splitter("Accepted", c.name, c.digits));
        EXPECT_EQ(read(*row->nameLabel()), c.firstLine);
        if (*c.secondLine) {
            ASSERT_TRUE(row->numberLabel());
            EXPECT_EQ(read(*row->numberLabel()), c.secondLine);
        } else {
            // The second line is not created at all when there is nothing to put in it, and the
            // first then has the full 44 points.
            EXPECT_EQ(row->numberLabel(), nullptr);
            EXPECT_EQ(row->nameLabel()->frame().height(), 44);
        }
        row->removeFromSuperview();
    }
}

TEST_F(RQFareSplitRidersTableViewCellTest, OffersRemovalOfOthersToTheInitiatorAndOfThemselvesToAnInvitee)
{
    const Json ann = splitter("Accepted", "Ann", "14155550101", false, true);
    const Json bea = splitter("Accepted", "Bea", "14155550102");
    const Json cal = splitter("Pending", "Cal", "14155550103");
    struct Case {
        const char* self;
        bool annRemovable;
        bool beaRemovable;
        bool calRemovable;
    };
    // Ann started the split, so signed in as Ann the rows of Bea and Cal get a button and her own
    // does not. Signed in as Bea, only Bea's own row gets one.
    const Case cases[] = { { "Ann", false, true, true }, { "Bea", false, true, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("signed in as ") + c.self);
        // Built afresh for each case, because the loop below writes `isSelf` into every entry.
        Json clients = Json::array({ ann, bea, cal });
        for (auto& client : clients)
            client["isSelf"] = client["name"] == c.self;
        // The split has to be known before the rows are made, since the buttons are looked at
        // right after that. Rows and split use the same entries, so they agree on who is signed
        // in.
        pingSplit(clients);
        EXPECT_EQ(onScreen(clients[0])->uninviteButton() != nullptr, c.annRemovable);
        EXPECT_EQ(onScreen(clients[1])->uninviteButton() != nullptr, c.beaRemovable);
        EXPECT_EQ(onScreen(clients[2])->uninviteButton() != nullptr, c.calRemovable);
    }
}

TEST_F(RQFareSplitRidersTableViewCellTest, ShowsOneOfThreeSilhouettesByTheFirstByteOfNameThenDigits)
{
    struct Case {
        const char* name;
        const char* digits;
        int index;
    };
    // Ann has digits too, but her name decides: 'A' is 65 and 65 % 3 is 2, while her first digit
    // '1' is 49 and would give 1. The byte has to count as unsigned: 0xC3 is 195 and gives 0, but
    // as a signed char it would be -61 and give -1, which names no picture. With neither name nor
    // digits the index is 0.
    const Case cases[] = {
        { "Ann", "14155550101", 'A' % 3 },
        { "Bea", "", 'B' % 3 },
        { "", "34155550102", '3' % 3 },
        { "\xC3\x89mile", "", 0xC3 % 3 }, // A letter beyond ASCII: its first byte.
        { "", "", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.digits);
        auto row = onScreen(splitter("Accepted", c.name, c.digits));
        EXPECT_EQ(RQFareSplitRidersTableViewCell::silhouetteIndex(*row->client()), c.index);
        const auto expected = platform::Image::named("faresplit_silhouette_" + std::to_string(c.index) + ".png");
        // Stops here if the picture is missing, so that a null image in the row cannot pass as
        // equal to a null expectation.
        ASSERT_TRUE(expected);
        EXPECT_EQ(row->avatarImageView()->image(), expected);
        EXPECT_EQ(row->avatarView()->alpha(), 1) << "the picture has faded in";
        row->removeFromSuperview();
    }
}

TEST_F(RQFareSplitRidersTableViewCellTest, AsksAgainInPlaceAndATapElsewhereCancels)
{
    // Ann is both the signed-in rider and the one who started the split, which gives Bea's row its
    // remove button.
    pingSplit(Json::array({ splitter("Accepted", "Ann", "14155550101", true, true) }));
    // Declined is chosen because it has a status text, which must give way to the pill and come
    // back after it.
    auto row = onScreen(splitter("Declined", "Bea", "14155550102"));
    ASSERT_TRUE(row->uninviteButton());

    ASSERT_TRUE(tap(*row->uninviteButton()));
    EXPECT_EQ(row->removeState(), RemoveState::Confirming);
    settle();
    // The pill reads the remove word and the status text has made room for it.
    EXPECT_EQ(read(*row->uninviteButtonRemoveLabel()), "Remove");
    // Wider than high means that the pill has opened.
    EXPECT_GT(row->uninviteButtonBackground()->frame().width(), row->uninviteButtonBackground()->frame().height());
    EXPECT_EQ(row->fareSplitStatusTextLabel()->alpha(), 0);
    ASSERT_TRUE(row->uninviteButtonModalDeclineButton());
    // The button's parent is the confirmation layer and the layer's parent is the host, hence two
    // steps up.
    EXPECT_EQ(row->uninviteButtonModalDeclineButton()->superview()->superview(), host);

    // A tap far from the pill cancels: the cross comes back, nothing is sent.
    ASSERT_TRUE(tap(*row->uninviteButtonModalDeclineButton()));
    settle();
    EXPECT_EQ(row->removeState(), RemoveState::Idle);
    EXPECT_TRUE(recorder->told.empty());
    EXPECT_EQ(row->uninviteButtonModalDeclineButton(), nullptr);
    EXPECT_EQ(host->subviews().size(), 1u) << "the confirmation layer is gone";
    EXPECT_FALSE(row->uninviteButton()->isHidden());
    EXPECT_EQ(row->uninviteButton()->alpha(), 1);
    EXPECT_TRUE(row->uninviteButtonBackground()->isHidden());
    EXPECT_EQ(shown(row->fareSplitStatusTextLabel()), "Declined");
}

TEST_F(RQFareSplitRidersTableViewCellTest, AConfirmedRemovalSpinsUntilTheAnswerAndAFailureGivesTheButtonBack)
{
    pingSplit(Json::array({ splitter("Accepted", "Ann", "14155550101", true, true) }));
    auto row = onScreen(splitter("Canceled", "Bea", "14155550102"));

    ASSERT_TRUE(tap(*row->uninviteButton()));
    // The pill takes taps only once it has opened.
    EXPECT_FALSE(tap(*row->uninviteButtonModalAcceptButton()));
    settle();
    ASSERT_TRUE(tap(*row->uninviteButtonModalAcceptButton()));
    EXPECT_EQ(row->removeState(), RemoveState::Waiting);
    settle();
    // Exactly one entry, so a confirmed removal reaches the delegate once. The row then stays in
    // Waiting until it is told the outcome.
    EXPECT_EQ(recorder->told, std::vector<std::string> { "Bea" });
    EXPECT_FALSE(row->uninviteSpinner()->isHidden());
    EXPECT_TRUE(row->uninviteButton()->isHidden());
    EXPECT_EQ(host->subviews().size(), 1u) << "the confirmation layer is gone";

    // The request failed: the cross comes back and the failure reads under the status.
    row->hideUninviteButtonSpinner();
    // The test plays the part of the delegate after a failed request: first the spinner goes, then
    // the message comes, and one settle runs the animations of both.
    row->showUninviteFailureMessage();
    settle();
    EXPECT_EQ(row->removeState(), RemoveState::Idle);
    EXPECT_TRUE(row->uninviteSpinner()->isHidden());
    EXPECT_EQ(shown(row->uninviteFailureLabel()), "Could not remove");
    EXPECT_EQ(shown(row->fareSplitStatusTextLabel()), "Canceled");
    // A smaller y is higher up, so the status stands above the failure text.
    EXPECT_LT(row->fareSplitStatusTextLabel()->frame().midY(), row->uninviteFailureLabel()->frame().midY());

    // Asking again puts the failure away.
    ASSERT_TRUE(tap(*row->uninviteButton()));
    settle();
    EXPECT_EQ(shown(row->uninviteFailureLabel()), "");
    // With the failure gone the status label has the full row height again instead of sharing it.
    EXPECT_EQ(row->fareSplitStatusTextLabel()->frame().height(), 44);
}

TEST_F(RQFareSplitRidersTableViewCellTest, SpinnersStartAtTheMasterSpinnersAngle)
{
    window->addSubview(master);
    clock().advance(std::chrono::milliseconds(400)); // A quarter turn of the master.
    // Guards the comparisons below: if the master still stood at zero, a spinner that ignored it
    // would match as well.
    ASSERT_GT(master->currentAnimationAngle(), 0.1);
    pingSplit(Json::array({ splitter("Accepted", "Ann", "14155550101", true, true) }));
    // Built directly, because `onScreen` would move the clock on. Here all angles are read at the
    // very moment the row is made.
    auto row = RQFareSplitRidersTableViewCell::initWithClient(participant(splitter("Pending", "Bea", "14155550102")), master, true);
    ASSERT_TRUE(row->avatarSpinner());
    EXPECT_NEAR(row->avatarSpinner()->currentAnimationAngle(), master->currentAnimationAngle(), 1e-3);
    // The remove button's spinner exists and has its angle before any removal is asked for.
    EXPECT_NEAR(row->uninviteSpinner()->currentAnimationAngle(), master->currentAnimationAngle(), 1e-3);
}

// Every status, and a removal being confirmed, at both phone widths.
TEST_F(RQFareSplitRidersTableViewCellTest, Snapshots)
{
    pingSplit(Json::array({ splitter("Accepted", "Ann", "14155550101", true, true) }));
    const Json rows[] = {
        splitter("Accepted", "Ann", "14155550101", true, true),
        splitter("Accepted", "Bea", "14155550102"),
        splitter("Pending", "Cal", "14155550103"),
        splitter("NoAccount", "", "14155550104"),
        splitter("Canceled", "Dee", "14155550105"),
        splitter("Declined", "Eve", "14155550106"),
        splitter("InvalidNumber", "", "123"),
        splitter("InviteFailed", "Fay", "14155550101"),
        splitter("Declined", "Gil", "14155550108"),
    };
    for (const double width : { 375.0, 320.0 }) {
        SCOPED_TRACE(width);
        host->setFrame({ 0, 0, width, 44 * std::size(rows) });
        host->setBackgroundColor(platform::Color::white());
        std::shared_ptr<RQFareSplitRidersTableViewCell> last;
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            auto row = onScreen(rows[i]);
            // Moves the row from the helper's fixed place into its slot, so row 3 stands at y 132,
            // and gives it the width under test.
            row->setFrame({ 0, 44.0 * static_cast<double>(i), width, 44 });
            row->layoutIfNeeded();
            last = row;
        }
        // Opens the confirmation on the last row only. Its layer lies in the host, so it is part
        // of the picture taken below.
        ASSERT_TRUE(tap(*last->uninviteButton()));
        settle();
        const std::string name = "rider_rows_" + std::to_string(static_cast<int>(width)) + ".png";
        expectLooksLike(*platform::Renderer::renderView(*host), snapshotsBeside(__FILE__), name);
        // Goes through a copy, because each removal changes the host's own list. This also takes
        // away the open confirmation layer before the next width is drawn.
        for (auto& subview : std::vector(host->subviews()))
            subview->removeFromSuperview();
    }
}

} // namespace
} // namespace tavo::test
