// The receipt and rating screen: the shell hosting the trip screen, what submitting sends and
// that it closes at once, the favourite question, and the comment editor's commit, cancel and
// grey-out.

#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/Trip/RQFeedbackType.h"
#include "rider/Models/RQExperiment.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Networking/RQTripRatingSender.h"
#include "rider/Trip/RQReceiptStarsView.h"
#include "rider/Trip/RQReceiptTripView.h"
#include "rider/Trip/RQReceiptTripViewController.h"
#include "rider/Trip/RQReceiptViewController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQTitleBar.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextView.h"
#include "platform/ui/UITest.h"
#include "platform/ui/Window.h"
#include "support/Taps.h"
#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;

// The id is set on the trip in SetUp and expected back as tripId in the rating bodies.
const char* const kTripId = "trip-7";
// What the dispatch server adds to every message.
const char* const kCommonEntries[] = { "device", "deviceId", "deviceOS", "deviceModel", "app", "language", "version",
    "deviceIds", "userIds", "localeFileMD5", "latitude", "longitude", "epoch", "altitude", "verticalAccuracy",
    "horizontalAccuracy", "speed", "course", "token" };

// Counts how often a shell asks to be closed. One instance serves all shells a test shows, so the
// count adds up, and tests with several cases compare it with the value read before submitting.
class ClosingDelegate final : public rider::RQModalViewControllerDelegate {
public:
    void didCloseModalViewController(rider::RQModalViewController&) override { ++closes; }
    int closes { 0 };
};

// Runs the screen with its real networking against a local HTTP server, so a test can tap as the
// rider does and then read the message that went out. The signed-in rider, the base URL and the
// rating sender are shared instances reached from anywhere. What a test needs of them is therefore
// set explicitly, here or for the case at hand.
class RQReceiptTripViewControllerTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        rider::RQInstallRiderApplicationHooks();
        // Any request gets a successful answer unless told otherwise, which lets a sent rating
        // complete and leave the sender's kept list.
        http.setDefault(LocalHttpServer::Answer::json(200, R"({"messageType":"OK","client":{"status":1}})"));
        // Set before anything is sent, so that the requests reach the local server, where
        // sentRatings looks for them.
        rider::RQBaseURL::sharedInstance()->setBaseURL(http.baseUrl());
        server = rider::RQDispatchServer::create();
        server->setDelaySuspendForPingSource([] { return false; });
        rider::RQServiceRider::sharedInstance()->setDispatchServer(server);
        auto signedIn = rider::RQSharedRider();
        signedIn->setToken("receipt-rider");
        signedIn->setUuid("rider-1");
        trip = std::make_shared<rider::RQTripRider>();
        trip->setTripId(kTripId);
        // What the rider may say went wrong, each a tile under few stars.
        rider::RQTrip::FeedbackTypes types;
        // The id matters twice: it ends the accessibility identifier of the tile, and it comes
        // back as feedbackId in the rating. Tapping "Route" must therefore send 4.
        const std::pair<std::int64_t, const char*> kinds[] = { { 3, "Driving" }, { 4, "Route" } };
        for (const auto& [id, description] : kinds) {
            auto type = std::make_shared<rider::RQFeedbackType>();
            type->setIdentifier(id);
            type->setFeedbackDescription(description);
            types.push_back(type);
        }
        trip->setFeedbackTypes(types);
    }

    void TearDown() override
    {
        // googletest runs TearDown even when SetUp did not finish, so the server may still be
        // null. Pinging stops before the base class takes its own set-up down.
        if (server)
            server->stopPing();
        UITest::TearDown();
    }

    // The shell on the window, as the request screen presents it.
    void show(std::shared_ptr<rider::RQLocation> pickup = nullptr)
    {
        // A second call in the same test builds a new shell and screen, which is how the table
        // tests start each case without stars or a comment. The trip and the closing delegate stay
        // the same.
        shell = rider::RQReceiptViewController::create(trip);
        shell->setModalDelegate(closing);
        shell->setPickupLocation(std::move(pickup));
        window().setRootViewController(shell);
        runPending();
        // Taps and frame checks work on laid-out views, so the layout is brought up to date before
        // a test touches the screen.
        platform::Window::layoutVisibleWindows();
        screen = shell->tripViewController();
        ASSERT_TRUE(screen);
    }

    // The rider taps the nth star and the receipt rearranges itself for it.
    void chooseStars(unsigned stars)
    {
        // Stars count from 1, and the number ends the identifier: the fifth star is the prefix
        // followed by "5".
        ASSERT_TRUE(tap(rider::RQReceiptStarsView::kStarIdentifierPrefix + std::to_string(stars)));
        // One second on the test clock outlasts the rearranging, so the next tap meets views at
        // rest.
        clock().advance(1s);
        runPending();
    }
    // The rider types `comment` into the editor and taps DONE.
    void comment(const std::string& text)
    {
        // The right button reads DONE only while the editor is open, so opening comes first. The
        // text is inserted into whatever the editor already holds, which is the committed comment
        // if there is one.
        openEditor();
        screen->optionalCommentsInputTextView()->insertText(text);
        ASSERT_TRUE(tap(*screen->titleBar()->rightButton()));
        clock().advance(1s);
        runPending();
    }
    // The rider rates as SUBMIT hands it on: the stars, what went wrong, a comment, then SUBMIT.
    void submit(unsigned stars, std::optional<std::int64_t> feedbackId = std::nullopt,
        std::optional<std::string> text = std::nullopt)
    {
        // The order matters: before a star there is no SUBMIT to tap, and the tiles for what went
        // wrong show only for one to three stars. A feedbackId therefore goes with a low star
        // count, as in the case of two stars with id 4.
        chooseStars(stars);
        if (feedbackId) {
            ASSERT_TRUE(tap(rider::RQReceiptTripView::kFeedbackIdentifierPrefix + std::to_string(*feedbackId)));
            runPending();
        }
        // No text and empty text differ here. Without a value the editor is never opened; with ""
        // it is opened and DONE commits an empty comment.
        if (text)
            comment(*text);
        ASSERT_TRUE(tap(rider::RQReceiptTripView::kSubmitIdentifier));
        runPending();
    }

    // The bodies of the ratings sent, without the entries every message carries.
    std::vector<Json> sentRatings() const
    {
        // The server records other messages as well, so the list is filtered by messageType; a
        // body without that entry reads as "" and is passed over. Ratings keep the order of the
        // requests, which makes back() the latest one.
        std::vector<Json> ratings;
        for (const auto& request : http.requests()) {
            Json body = Json::parse(request.body);
            if (body.value("messageType", "") != "RatingDriver")
                continue;
            // With these entries gone, a test can compare the whole remaining body, and an
            // unexpected extra entry makes the comparison fail.
            for (const char* key : kCommonEntries)
                body.erase(key);
            ratings.push_back(std::move(body));
        }
        return ratings;
    }
    bool waitForRatings(std::size_t count)
    {
        // The count covers the whole test, not one case. Arrival of the request is not enough: the
        // wait goes on until the sender keeps no rating, so nothing of one case is left over when
        // the next begins.
        return runUntil([&] { return sentRatings().size() >= count && rider::RQTripRatingSender::sharedInstance()->keptRatings().empty(); });
    }

    // Opens the editor with the committed comment as the rider does: a tap on the comment box where
    // it shows, else on LEAVE A COMMENT.
    void openEditor()
    {
        const auto& receipt = *screen->receiptView();
        const auto& box = receipt.commentsTextView();
        // The box counts as showing only when it is both opaque and not hidden. With two stars the
        // tap goes to the box; with five stars and no comment the box has alpha 0 and the button
        // is tapped; with five stars and a committed comment it is the box again.
        const bool boxShown = box->alpha() == 1 && !box->isHidden();
        // The cast gives both branches of the conditional the common type View; a text view and a
        // button have no other type to meet in.
        ASSERT_TRUE(tap(boxShown ? static_cast<const platform::View&>(*box) : *receipt.leaveACommentButton()));
        runPending();
    }
    // The rider taps the screen at `point` (in the screen's coordinates), through the window's
    // hit-testing; fails unless the grey-out takes the touch.
    testing::AssertionResult tapGrayoutAt(platform::Point point)
    {
        // Hit-testing reads the current frames, so the layout must be up to date first.
        platform::Window::layoutVisibleWindows();
        const auto& grayout = screen->grayoutView();
        const auto window = screen->view()->window();
        const auto inWindow = screen->view()->convertPoint(point, nullptr);
        const auto hit = window->hitTest(inWindow, nullptr);
        // The hit is checked before the tap is made. Otherwise a view lying over the grey-out
        // would take the touch and the test would go on with the wrong thing pressed.
        if (hit != grayout)
            return testing::AssertionFailure() << "the tap was refused: the grey-out is covered by "
                                               << (hit ? platform::Finger::describe(*hit) : std::string("nothing"));
        window->tap(inWindow);
        runPending();
        return testing::AssertionSuccess();
    }
    // The rider taps the grey-out beside the editor.
    void tapGrayout() { ASSERT_TRUE(tapGrayoutAt({ 8, screen->grayoutView()->frame().midY() })); }

    void tapAlertButton(const std::string& title)
    {
        clock().advance(1s); // The alert has come in.
        runPending();
        platform::Window::layoutVisibleWindows();
        // The button is found by its title among what is on the screen, then tapped at its centre
        // in window coordinates through the key window. The clock is not advanced afterwards, so
        // callers see what the answer does at once.
        auto button = platform::Accessibility::findOnScreen(title);
        ASSERT_TRUE(button) << "no \"" << title << "\" on the screen";
        platform::Window::keyWindow()->tap(button->convertPoint(button->bounds().center(), nullptr));
        platform::Window::layoutVisibleWindows();
    }

    // Members are destroyed in reverse order of declaration, so the HTTP server, declared first,
    // outlasts the dispatch server and the screens that talk to it.
    LocalHttpServer http;
    std::shared_ptr<rider::RQDispatchServer> server;
    std::shared_ptr<rider::RQTripRider> trip;
    // Made once per test and kept here, so it outlives the shells that show replaces.
    std::shared_ptr<ClosingDelegate> closing { std::make_shared<ClosingDelegate>() };
    std::shared_ptr<rider::RQReceiptViewController> shell;
    std::shared_ptr<rider::RQReceiptTripViewController> screen;
};

// Two title bars are involved: the shell's own is hidden and the hosted screen shows its own, so
// the rider sees one bar.
TEST_F(RQReceiptTripViewControllerTest, TheShellHidesItsBarAndHostsTheTripScreenUnderItsOwnTitle)
{
    show();
    EXPECT_TRUE(shell->titleBarHidden());
    EXPECT_EQ(shell->analyticsImpressionEventName(), "receipt");
    EXPECT_EQ(screen->presentingModalViewController(), shell);
    EXPECT_FALSE(screen->titleBarHidden());
    EXPECT_EQ(screen->titleBar()->title(), "RECEIPT");
    EXPECT_FALSE(screen->titleBar()->leftButtonVisible());
    const auto bounds = screen->view()->bounds();
    const double top = rider::RQTitleBar::height();
    // The receipt and the grey-out fill the same area, from the lower edge of the title bar to the
    // bottom. The bar stays uncovered because it carries CANCEL and DONE while the editor is open.
    const platform::Rect below { 0, top, bounds.width(), bounds.height() - top };
    EXPECT_EQ(screen->receiptView()->frame(), below);
    EXPECT_EQ(screen->grayoutView()->frame(), below);
    // At rest the grey-out already has its full frame and is merely transparent; opening the
    // editor changes its alpha, not its place.
    EXPECT_EQ(screen->grayoutView()->alpha(), 0);
    EXPECT_TRUE(screen->optionalCommentsInputTextView()->isHidden());
    EXPECT_EQ(screen->receiptView()->trip(), trip);
}

// The close is checked before the test waits for the network, which proves that it does not depend
// on the answer. The bodies are compared whole, so the table also says what must be absent: five
// stars alone send neither feedbackId nor feedback, and an empty comment sends no feedback either.
TEST_F(RQReceiptTripViewControllerTest, SubmittingSendsTheRatingAndClosesWithoutWaitingForTheAnswer)
{
    struct Case {
        const char* name;
        unsigned stars;
        std::optional<std::int64_t> feedbackId;
        std::optional<std::string> comment;
        bool withPickup;
        Json expected;
    };
    const Case cases[] = {
        { "five stars", 5, std::nullopt, std::nullopt, true,
            { { "messageType", "RatingDriver" }, { "tripId", kTripId }, { "rating", 5 }, { "favorite", false },
                { "pickupLocation", { { "latitude", 37.5 }, { "longitude", -122.25 } } } } },
        { "two stars with what went wrong and a comment", 2, 4, "Took a long way", true,
            { { "messageType", "RatingDriver" }, { "tripId", kTripId }, { "rating", 2 }, { "favorite", false },
                { "feedbackId", 4 }, { "feedback", "Took a long way" },
                { "pickupLocation", { { "latitude", 37.5 }, { "longitude", -122.25 } } } } },
        { "no pickup and an empty comment", 4, std::nullopt, "", false,
            { { "messageType", "RatingDriver" }, { "tripId", kTripId }, { "rating", 4 }, { "favorite", false } } },
    };
    // Ratings of earlier cases stay in the server's record, so the number to wait for grows with
    // the cases: 1, 2, 3.
    std::size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both coordinates are exact in binary (37.5 is 75/2, 122.25 is 489/4), so they survive
        // the trip through JSON and can be compared for equality.
        show(c.withPickup ? rider::RQLocation::create({ 37.5, -122.25 }, std::nullopt) : nullptr);
        const int closesBefore = closing->closes;
        submit(c.stars, c.feedbackId, c.comment);
        EXPECT_EQ(closing->closes, closesBefore + 1) << "closed before the answer";
        ASSERT_TRUE(waitForRatings(++sent));
        Json body = sentRatings().back();
        // Checked by itself because the next step touches the entry only when it is there.
        EXPECT_EQ(body.contains("pickupLocation"), c.withPickup);
        if (body.contains("pickupLocation")) {
            // The location is reduced to its two coordinates, so whatever else it carries in the
            // message does not affect the comparison.
            body["pickupLocation"] = { { "latitude", body["pickupLocation"]["latitude"] },
                { "longitude", body["pickupLocation"]["longitude"] } };
        }
        EXPECT_EQ(body, c.expected);
        // The clean-up of the answer leaves nothing held.
        EXPECT_EQ(screen->numberOfStars(), 0u);
        EXPECT_FALSE(screen->comments());
    }
}

TEST_F(RQReceiptTripViewControllerTest, NoStarsIsNoRating)
{
    show();
    // The tap itself must fail, since there is no button to take it. This is stronger than a
    // button that is pressed and does nothing.
    EXPECT_FALSE(tap(rider::RQReceiptTripView::kSubmitIdentifier)) << "no SUBMIT before a star";
    runPending();
    EXPECT_EQ(closing->closes, 0);
    EXPECT_TRUE(sentRatings().empty());
    // A rating waiting to be sent would not appear among the requests, so the sender's own list is
    // checked too.
    EXPECT_TRUE(rider::RQTripRatingSender::sharedInstance()->keptRatings().empty());
}

// Three conditions must hold together, and each of the last four cases breaks exactly one. Groups
// 1 and 2 lead to the question while 0 does not, and the star limit is tried on both sides: four
// stars ask, three do not.
TEST_F(RQReceiptTripViewControllerTest, AFavouriteIsAskedOnlyOfAnAdministratorInTheExperimentForFourStarsOrMore)
{
    struct Case {
        const char* name;
        bool admin;
        std::optional<std::int64_t> group; // none: not in the experiment
        unsigned stars;
        const char* answer; // none: no question
        // What the rating must carry. It is false both after NO and when nothing was asked, so the
        // entry is always expected in the body.
        bool favorite;
    };
    const Case cases[] = {
        { "an administrator in the treatment group says yes", true, 2, 5, "YES", true },
        { "an administrator in the treatment group says no", true, 1, 4, "NO", false },
        { "three stars", true, 2, 3, nullptr, false },
        { "not an administrator", false, 2, 5, nullptr, false },
        { "the control group", true, 0, 5, nullptr, false },
        { "not in the experiment", true, std::nullopt, 5, nullptr, false },
    };
    std::size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto signedIn = rider::RQSharedRider();
        // The rider is shared by all cases, so the flag is written each time, also when it is
        // false.
        signedIn->setAdmin(c.admin);
        rider::RQActiveExperiments experiments;
        if (c.group) {
            auto experiment = std::make_shared<rider::RQExperiment>();
            experiment->setTreatmentGroup(*c.group);
            experiments["rider_ios_favoritedriver"] = experiment;
        }
        // An empty set is stored as well: for the case outside the experiment it replaces the
        // experiment left by the case before.
        signedIn->setActiveExperiments(experiments);
        show();
        const int closesBefore = closing->closes;
        submit(c.stars, std::nullopt, "Great");
        if (c.answer) {
            // While the question is open, the screen holds the stars and the comment and has
            // neither closed nor sent. The answer to the question completes the rating.
            EXPECT_EQ(closing->closes, closesBefore) << "waits for the answer";
            EXPECT_EQ(screen->numberOfStars(), c.stars);
            EXPECT_EQ(screen->comments(), "Great");
            ASSERT_TRUE(platform::Accessibility::findOnScreen("Would you ride with this driver again?"));
            tapAlertButton(c.answer);
        }
        // Reached by both paths: straight from SUBMIT when nothing is asked, or from the tapped
        // answer. Either way there is exactly one close per rating.
        EXPECT_EQ(closing->closes, closesBefore + 1);
        ASSERT_TRUE(waitForRatings(++sent));
        EXPECT_EQ(sentRatings().back()["favorite"], c.favorite);
        EXPECT_EQ(sentRatings().back()["rating"], c.stars);
        EXPECT_EQ(sentRatings().back()["feedback"], "Great");
    }
}

TEST_F(RQReceiptTripViewControllerTest, TheEditorOpensOverTheGreyOutWithTheCommittedComment)
{
    show();
    chooseStars(5);
    comment("Kind driver");
    // The committed comment makes the comment box show even with five stars, so this second
    // opening goes through the box and not through LEAVE A COMMENT.
    openEditor();
    const auto& bar = screen->titleBar();
    EXPECT_EQ(bar->title(), "FEEDBACK");
    EXPECT_TRUE(bar->leftButtonVisible());
    EXPECT_TRUE(bar->rightButtonVisible());
    EXPECT_EQ(bar->leftButton()->titleForState(platform::ControlState::Normal), "CANCEL");
    EXPECT_EQ(bar->rightButton()->titleForState(platform::ControlState::Normal), "DONE");
    const auto& editor = screen->optionalCommentsInputTextView();
    EXPECT_EQ(editor->text(), "Kind driver");
    EXPECT_TRUE(editor->isFirstResponder());
    EXPECT_TRUE(platform::Keyboard::shared().isVisible());
    // The receipt is still on the screen beneath the editor, so it is taken out of the
    // accessibility tree to keep its controls from being reached.
    EXPECT_TRUE(screen->receiptView()->accessibilityElementsHidden());
    EXPECT_FALSE(editor->isHidden());
    // The alpha holds its final value from the start, although the fade may still be running on
    // the layer.
    EXPECT_EQ(screen->grayoutView()->alpha(), 1);
    const auto bounds = screen->view()->bounds();
    const double top = rider::RQTitleBar::height() + 20;
    // The editor keeps 20 points to the left, to the right and below the title bar, and its lower
    // edge stands 236 points above the bottom of the screen.
    EXPECT_EQ(editor->frame(), (platform::Rect { 20, top, bounds.width() - 40, bounds.height() - 236 - top }));
}

// The editor grows out of the receipt's comment box where that shows (one to three stars), else it
// rises from below the screen (four or five without a comment). Before the first star the receipt
// offers no comment: LEAVE A COMMENT waits under the receipt.
TEST_F(RQReceiptTripViewControllerTest, TheEditorRisesFromTheCommentBoxOrFromBelowTheScreen)
{
    for (unsigned stars : { 2u, 5u }) {
        SCOPED_TRACE(stars);
        show();
        auto& receipt = *screen->receiptView();
        chooseStars(stars);
        const auto& box = receipt.commentsTextView();
        const double top = rider::RQTitleBar::height();
        const auto bounds = screen->view()->bounds();
        // The box's frame is relative to the receipt, which begins under the title bar, so its y
        // grows by the bar's height to give screen coordinates. Without a box the editor starts at
        // y = bounds.height(), just past the lower edge.
        const platform::Rect expected = box->alpha() == 1
            ? platform::Rect { box->frame().x(), box->frame().y() + top, box->frame().width(), box->frame().height() }
            : platform::Rect { 20, bounds.height(), bounds.width() - 40, bounds.height() - top - 220 };
        // Ties the branch taken above to the star count. Without this check, a box missing at two
        // stars would merely select the other expected frame.
        EXPECT_EQ(box->alpha() == 1, stars == 2);
        EXPECT_EQ(screen->_optionalCommentsInputTextViewAnimationStartFrame(), expected);
        // Closing the editor takes it back there, and the box shows again.
        openEditor();
        // The editor stands in for the box, which is hidden meanwhile so that the comment is not
        // seen twice.
        EXPECT_TRUE(box->isHidden());
        // Closing this way commits nothing, so the receipt keeps its arrangement and the start
        // frame worked out above is still the right one to return to.
        tapGrayout();
        clock().advance(1s);
        runPending();
        EXPECT_EQ(screen->optionalCommentsInputTextView()->frame(), expected);
        EXPECT_FALSE(box->isHidden());
    }
}

// From the moment the editor opens, the grey-out coming in over the receipt takes every tap beside
// the editor: a tap where SUBMIT lies under it closes the editor and sends nothing.
TEST_F(RQReceiptTripViewControllerTest, TheGreyOutTakesTapsWhileItComesIn)
{
    show();
    chooseStars(5);
    const auto& submit = *screen->receiptView()->submitButton();
    // Taken before the editor opens and in the screen's coordinates, as tapGrayoutAt expects them.
    const auto submitPlace = submit.convertPoint(submit.bounds().center(), screen->view().get());
    openEditor();
    // openEditor runs pending work without advancing the clock, so the fade has not ended. The
    // check makes sure that the tap really falls within it.
    ASSERT_TRUE(screen->grayoutView()->layer()->hasAnimations()) << "still fading in";
    ASSERT_TRUE(tapGrayoutAt(submitPlace));
    clock().advance(1s);
    runPending();
    EXPECT_TRUE(screen->optionalCommentsInputTextView()->isHidden());
    EXPECT_EQ(screen->grayoutView()->alpha(), 0);
    EXPECT_EQ(closing->closes, 0);
    EXPECT_TRUE(sentRatings().empty());
}

TEST_F(RQReceiptTripViewControllerTest, TheEditorCommitsOnlyOnDoneOrReturn)
{
    enum class Close { Done, Return, Cancel, Grayout };
    struct Case {
        const char* name;
        const char* typed;
        Close close;
        // The comment the receipt holds afterwards. No value means that nothing was ever
        // committed, which differs from the empty comment that DONE makes of white space.
        std::optional<std::string> committed;
        // The editor's own text afterwards. DONE trims only what it commits and leaves the typed
        // text as it was, while CANCEL puts the committed comment back, here none and so "".
        const char* editorAfter;
    };
    const Case cases[] = {
        { "done trims white space and line breaks", "  Smooth ride\n\n ", Close::Done, "Smooth ride", "  Smooth ride\n\n " },
        { "only white space commits an empty comment", " \n\t ", Close::Done, "", " \n\t " },
        { "return commits and is no line break", "Smooth ride", Close::Return, "Smooth ride", "Smooth ride" },
        { "cancel goes back to the committed comment", "Smooth ride", Close::Cancel, std::nullopt, "" },
        { "a tap on the grey-out commits nothing", "Smooth ride", Close::Grayout, std::nullopt, "Smooth ride" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show();
        chooseStars(5);
        openEditor();
        const auto& editor = screen->optionalCommentsInputTextView();
        editor->insertText(c.typed);
        switch (c.close) {
        case Close::Done:
            ASSERT_TRUE(tap(*screen->titleBar()->rightButton()));
            break;
        case Close::Return:
            // A line break inserted by itself acts as the return key. In the first case line
            // breaks arrive inside a longer text and stay part of it.
            editor->insertText("\n");
            break;
        case Close::Cancel:
            ASSERT_TRUE(tap(*screen->titleBar()->leftButton()));
            break;
        case Close::Grayout:
            tapGrayout();
            break;
        }
        // The closing is animated, and the checks below describe the state after it. They are the
        // same for all four ways of closing.
        clock().advance(1s);
        runPending();
        EXPECT_EQ(screen->receiptView()->optionalComments(), c.committed);
        EXPECT_EQ(editor->text(), c.editorAfter);
        EXPECT_FALSE(editor->isFirstResponder());
        EXPECT_TRUE(editor->isHidden());
        EXPECT_EQ(screen->grayoutView()->alpha(), 0);
        EXPECT_EQ(screen->titleBar()->title(), "RECEIPT");
        EXPECT_FALSE(screen->titleBar()->leftButtonVisible());
        EXPECT_FALSE(screen->receiptView()->accessibilityElementsHidden());
    }
}

TEST_F(RQReceiptTripViewControllerTest, TheCommentKeepsToTheLongestTheReceiptTakes)
{
    show();
    chooseStars(5);
    openEditor();
    const auto& editor = screen->optionalCommentsInputTextView();
    const std::size_t longest = rider::RQReceiptTripView::kOptionalCommentsMaxLength;
    // One character below the limit, so the next insertion reaches it exactly and the one after
    // that would pass it. The letters are ASCII, so size() counts characters here.
    editor->insertText(std::string(longest - 1, 'a'));
    editor->insertText("b");
    EXPECT_EQ(editor->text().size(), longest);
    editor->insertText("c");
    EXPECT_EQ(editor->text().size(), longest) << "one more is refused";
    // Pasting obeys the same limit as typing: into a full editor even a text longer than the limit
    // adds nothing to the length.
    editor->paste(std::string(longest + 5, 'd'));
    EXPECT_EQ(editor->text().size(), longest);
    editor->deleteBackward();
    EXPECT_EQ(editor->text().size(), longest - 1) << "shortening is always allowed";
}

} // namespace
} // namespace tavo::test
