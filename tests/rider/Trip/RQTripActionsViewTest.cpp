/*
 * Drives the trip actions panel as a rider would: ping answers decide which rows it stacks, taps
 * go through a real window, and cancel requests and analytics reach a local HTTP server whose
 * recorded requests are read back. The fixture wires a driver card, the panel and two delegates,
 * one recording what the panel hands over and one letting the card's button open the panel.
 * Animations run on a test clock, so a test advances the clock and runs pending work before it
 * looks at a settled state. Network results arrive separately and are waited for with runUntil.
 */
#include "rider/Trip/RQTripActionsView.h"

#include "TripTestSupport.h"
#include "rider/Analytics/RQAnalytics.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Trip/RQDriverView.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQAlertView.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQSpinnerView.h"
#include "support/LocalHttpServer.h"
#include "support/PingAnswerModels.h"
#include "support/PlatformTest.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Json.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "support/SourceDir.h"
#include "support/Taps.h"
#include "support/ViewTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQTripActionsView;
using Answer = LocalHttpServer::Answer;

// The fixture's default answer to any request a test does not set up, so a cancel succeeds unless
// the test replaces it.
constexpr const char* kPingOK = R"({"messageType": "OK"})";

// Keeps the panel's calls in the order they came. Tests compare the whole list, so a repeated or
// unexpected call fails them just as a lacking one does.
class RecordingDelegate final : public platform::Object, public rider::RQTripActionsViewDelegate {
public:
    std::vector<std::string> heard;
    void tripActionsViewDidClickSplitFareButton(RQTripActionsView&) override { heard.push_back("splitFare"); }
    void tripActionsViewDidClickShareYourRideButton(RQTripActionsView&) override { heard.push_back("share"); }
    void tripActionsViewDidClickMessageDriverButton(RQTripActionsView&) override { heard.push_back("message"); }
    void tripActionsViewDidClickCallDriverButton(RQTripActionsView&) override { heard.push_back("call"); }
    void tripActionsViewDidClickPaymentButton(RQTripActionsView&) override { heard.push_back("payment"); }
    void tripActionsViewDidCancelTrip(RQTripActionsView&) override { heard.push_back("cancelled"); }
};

// The card's round button opens the panel from itself, as the request screen wires the two.
class CardOpensPanel final : public rider::RQDriverViewDelegate {
public:
    // Weak, so this object does not keep the panel alive after the fixture lets go of it; a tap on
    // the card then opens nothing.
    std::weak_ptr<RQTripActionsView> panel;
    void driverViewDidClickContactButton(rider::RQDriverView& card) override
    {
        if (auto opened = panel.lock())
            opened->showViewFromButton(card.tripActionsButton());
    }
};

// Builds the card and panel afresh for each test. The panel starts hidden with no trip applied, so
// a test that needs rows calls ride() before open().
class RQTripActionsViewTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        installRiderPingModels();
        // Set before anything can send, so no request meets a server without an answer.
        http.setDefault(Answer::json(200, kPingOK));
        rider::RQBaseURL::sharedInstance()->setBaseURL(http.baseUrl());
        server = rider::RQDispatchServer::create();
        server->setDelaySuspendForPingSource([] { return false; });
        rider::RQServiceRider::sharedInstance()->setDispatchServer(server);

        window = platform::Window::create();
        window->makeKeyAndVisible();
        // Spans y 591 to 667, low on the screen, which leaves the area near the top free for
        // tapBeside().
        card = rider::RQDriverView::create({ 0, 591, 375, 76 });
        card->setPictureLoaders(held.loaders());
        window->addSubview(card);
        // Covers the whole window and is added after the card, so once it shows it lies over the
        // card's button and takes the touches there.
        panel = RQTripActionsView::create(window->bounds());
        panel->setDelegate(delegate);
        panel->setDriverView(card);
        window->addSubview(panel);
        cardOpensPanel->panel = panel;
        card->setDelegate(cardOpensPanel);
    }

    void TearDown() override
    {
        // Loops over a copy, so the iteration holds even if dismissing an alert changes the list
        // of active ones.
        for (const auto& alert : std::vector(rider::RQAlertController::activeAlertControllers().begin(),
                 rider::RQAlertController::activeAlertControllers().end()))
            alert->dismiss();
        panel.reset();
        window.reset();
        // The service is a shared instance that outlives the test, so this test's dispatch server
        // is taken out before the next test starts.
        rider::RQServiceRider::sharedInstance()->setDispatchServer(nullptr);
        PlatformTest::TearDown();
    }

    // The recorded answer of a rider waiting for an accepted driver, changed by `change`.
    static void ride(const std::function<void(Json&)>& change = {})
    {
        // The fixture is read again on each call, so a change made by one call, such as an added
        // fare split, does not carry over into the next.
        auto answer = platform::parseJson(readFixture(TAVO_FIXTURES_DIR, "pings/waiting-accepted.json")).value();
        // Both permissions are on by default and set before `change` runs, so a test can switch
        // either off and otherwise gets all five rows.
        answer["trip"]["canShareETA"] = true;
        answer["trip"]["canSplitFare"] = true;
        if (change)
            change(answer);
        // Applied as a ping answer would be, so the panel learns of the trip from the models and
        // no test sets its rows directly.
        applyPingAnswer(answer);
    }

    // The rows stacked in the panel now, by their slots, with their places.
    std::vector<std::pair<std::size_t, double>> stacked() const
    {
        std::vector<std::pair<std::size_t, double>> rows;
        for (std::size_t slot = 0; slot < RQTripActionsView::SlotCount; ++slot) {
            const auto& row = panel->buttonsArray()[slot];
            if (row->superview())
                rows.emplace_back(slot, row->frame().y());
        }
        return rows;
    }

    // The rider taps the card's round button and the panel comes in.
    void open()
    {
        // A failed ASSERT here leaves this helper but not the calling test, which goes on with the
        // panel still closed.
        ASSERT_TRUE(tap(*card->tripActionsButton()));
        // One second is enough for the opening animation to end; the work it leaves queued then
        // runs.
        clock().advance(1s);
        runPending();
    }
    // The rider taps the dimmed screen above the panel, which closes it.
    void tapBeside()
    {
        window->tap({ window->bounds().midX(), 40 });
        runPending();
    }
    // Toggles a row that has a detail: the first tap opens it, the next one closes it. The row
    // must be stacked and within reach of a touch, or the tap fails.
    void tapRow(std::size_t slot)
    {
        ASSERT_TRUE(tap(*panel->buttonsArray()[slot]->button()));
        clock().advance(1s);
        runPending();
    }

    // Goes by the body's message type, not by path. Bodies that do not parse or are not objects
    // are skipped, so analytics traffic of another shape does no harm.
    std::size_t messagesSent(const std::string& type) const
    {
        const auto requests = http.requests();
        return std::count_if(requests.begin(), requests.end(), [&](const LocalHttpServer::Request& request) {
            auto body = platform::parseJson(request.body);
            return body && body->is_object() && body->value("messageType", "") == type;
        });
    }
    // Returns the event names in the order the server received them. Events arrive on their own
    // time, so wait with runUntil before comparing.
    std::vector<std::string> analyticsEvents() const
    {
        std::vector<std::string> names;
        for (const auto& request : http.requests()) {
            if (request.path != rider::kRQAnalyticsLegacyEventPath)
                continue;
            if (auto body = platform::parseJson(request.body); body && body->contains("eventName"))
                names.push_back((*body)["eventName"].get<std::string>());
        }
        return names;
    }
    // Gathers the label texts of all active alerts into one list, so a test can look for a message
    // without knowing which label holds it.
    static std::vector<std::string> alertTexts()
    {
        std::vector<std::string> texts;
        for (const auto& alert : rider::RQAlertController::activeAlertControllers())
            std::ranges::copy(labelTexts(*alert->view()), std::back_inserter(texts));
        return texts;
    }
    // Returns right after the tap on YES, without advancing the clock or waiting for the answer,
    // so the caller can still observe the running request.
    void confirmCancel()
    {
        open();
        tapRow(RQTripActionsView::CancelTrip);
        ASSERT_TRUE(tap(*panel->cancelTripDetailViewYesButton()));
    }

    // Members are destroyed in reverse order, so the HTTP server and the picture loaders declared
    // up here outlive the fixture's references to the objects declared below them.
    LocalHttpServer http;
    std::shared_ptr<rider::RQDispatchServer> server;
    HeldPictureLoaders held;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<rider::RQDriverView> card;
    std::shared_ptr<RQTripActionsView> panel;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<CardOpensPanel> cardOpensPanel = std::make_shared<CardOpensPanel>();
};

// One trip setup and the slots it should leave stacked, top to bottom.
struct RowsCase {
    const char* label;
    bool canSplitFare;
    bool canShareETA;
    // "none", "initiator" (the rider started a split) or "joined" (the rider joined another's).
    const char* fareSplit;
    std::vector<std::size_t> rows;
};

// The cases share one panel, so each also tests the change from the one before, such as rows
// returning after "neither". A joined rider loses split, contact and cancel even though the trip
// allows a split.
TEST_F(RQTripActionsViewTest, ShowsTheRowsTheTripAndFareSplitAllowStackedSixtyPointsApart)
{
    using S = RQTripActionsView::Slot;
    const RowsCase cases[] = {
        { "everything allowed", true, true, "none", { S::SplitFare, S::ShareYourRide, S::ContactDriver, S::ChangePayment, S::CancelTrip } },
        { "no split", false, true, "none", { S::ShareYourRide, S::ContactDriver, S::ChangePayment, S::CancelTrip } },
        { "no share", true, false, "none", { S::SplitFare, S::ContactDriver, S::ChangePayment, S::CancelTrip } },
        { "neither", false, false, "none", { S::ContactDriver, S::ChangePayment, S::CancelTrip } },
        { "the split's initiator", true, true, "initiator", { S::SplitFare, S::ShareYourRide, S::ContactDriver, S::ChangePayment, S::CancelTrip } },
        { "joined another's split", true, true, "joined", { S::ShareYourRide, S::ChangePayment } },
        { "joined, no share", true, false, "joined", { S::ChangePayment } },
    };
    // Each case arrives as a ping while the panel is closed: it re-stacks on the change.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ride([&](Json& answer) {
            answer["trip"]["canSplitFare"] = c.canSplitFare;
            answer["trip"]["canShareETA"] = c.canShareETA;
            // Copied into a string so that the comparisons below look at the text and not at
            // pointers.
            const std::string split = c.fareSplit;
            if (split != "none") {
                // Exactly one of the two clients is the initiator: the other rider for "joined",
                // the rider's own entry, marked isSelf, for "initiator".
                answer["fareSplit"] = { { "clients",
                    { { { "name", "Jonas" }, { "status", "Accepted" }, { "isInitiator", split == "joined" }, { "isSelf", false } },
                        { { "name", "Lena" }, { "status", "Accepted" }, { "isInitiator", split == "initiator" }, { "isSelf", true } } } } };
            }
        });
        // A row's place is its index times 60. For "no split" that gives share 0, contact 60,
        // payment 120 and cancel 180, with a panel height of 4 × 60 = 240.
        std::vector<std::pair<std::size_t, double>> expected;
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            expected.emplace_back(c.rows[i], 60.0 * static_cast<double>(i));
        EXPECT_EQ(stacked(), expected);
        EXPECT_EQ(panel->userIsTripInitiator(), std::string(c.fareSplit) != "joined");
        EXPECT_EQ(panel->originalTripActionsViewHeight(), 60.0 * static_cast<double>(c.rows.size()));
        EXPECT_EQ(panel->tripActionsView()->viewFrame().height(), 60.0 * static_cast<double>(c.rows.size()));
    }
}

// Taps the button directly instead of calling open(), because open() would run the animation to
// its end and hide the state in between.
TEST_F(RQTripActionsViewTest, OpensPointingAtTheCardsButtonAndClosesHidden)
{
    ride();
    EXPECT_TRUE(panel->isHidden());
    ASSERT_TRUE(tap(*card->tripActionsButton()));
    EXPECT_TRUE(panel->tripActionsViewIsAnimating());
    // No second opening while the first runs: the coming panel already lies over the button.
    EXPECT_FALSE(tap(*card->tripActionsButton()));
    clock().advance(1s);
    runPending();
    EXPECT_FALSE(panel->isHidden());
    EXPECT_FALSE(panel->tripActionsViewIsAnimating());
    // The button's own bounds are converted into the panel's coordinates, since the two views have
    // different parents and their frames cannot be compared as they stand.
    EXPECT_EQ(panel->calloutButtonFrame(), card->tripActionsButton()->convertRect(card->tripActionsButton()->bounds(), panel.get()));
    EXPECT_EQ(panel->tripActionsView()->calloutPoint(), panel->calloutButtonFrame().center());

    tapBeside();
    clock().advance(1s);
    runPending();
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(panel->tripActionsViewIsAnimating());
}

// With the split row gone, share is already first, so opening it moves nothing upwards; the rows
// below it move down by the height it gains.
TEST_F(RQTripActionsViewTest, WithSplitHiddenShareOpensAtTheTopAndClosesBackToItsPlace)
{
    ride([](Json& answer) { answer["trip"]["canSplitFare"] = false; });
    open();
    const double centre = panel->tripActionsView()->viewFrame().midY();

    tapRow(RQTripActionsView::ShareYourRide);
    using S = RQTripActionsView::Slot;
    const double full = panel->shareYourRideButtonView()->fullHeight();
    EXPECT_EQ(full, 120);
    // Share grows from 60 to 120, so contact goes from 60 to 120, payment to 180 and cancel to
    // 240.
    EXPECT_EQ(stacked(), (std::vector<std::pair<std::size_t, double>> {
                             { S::ShareYourRide, 0 }, { S::ContactDriver, full }, { S::ChangePayment, full + 60 }, { S::CancelTrip, full + 120 } }));
    // The visible part shrinks from 240 to the open row's 120, evenly around its centre, so 60
    // points go at the top and 60 at the bottom. The other rows now lie outside it, which is why
    // they are hidden from accessibility.
    EXPECT_EQ(panel->tripActionsView()->viewFrame().height(), full);
    EXPECT_DOUBLE_EQ(panel->tripActionsView()->viewFrame().midY(), centre);
    EXPECT_EQ(delegate->heard, (std::vector<std::string> { "share" }));
    EXPECT_TRUE(panel->contactDriverButtonView()->accessibilityElementsHidden());
    EXPECT_FALSE(panel->shareYourRideButtonView()->accessibilityElementsHidden());

    // Closing the share detail does not share again.
    tapRow(RQTripActionsView::ShareYourRide);
    EXPECT_EQ(stacked(), (std::vector<std::pair<std::size_t, double>> {
                             { S::ShareYourRide, 0 }, { S::ContactDriver, 60 }, { S::ChangePayment, 120 }, { S::CancelTrip, 180 } }));
    EXPECT_EQ(panel->tripActionsView()->viewFrame().height(), 240);
    EXPECT_DOUBLE_EQ(panel->tripActionsView()->viewFrame().midY(), centre);
    EXPECT_EQ(delegate->heard, (std::vector<std::string> { "share" }));
    EXPECT_FALSE(panel->contactDriverButtonView()->accessibilityElementsHidden());
}

// An open row always fills the visible part from 0. Contact is third, at 120, so the rows above it
// shift up by 120, to -120 and -60, while payment follows at 215 and cancel at 275.
TEST_F(RQTripActionsViewTest, ContactDriverMovesTheRowsAroundItAndHandsCallAndMessageOver)
{
    ride();
    open();
    tapRow(RQTripActionsView::ContactDriver);
    using S = RQTripActionsView::Slot;
    const double full = panel->contactDriverButtonView()->fullHeight();
    EXPECT_EQ(full, 215);
    EXPECT_EQ(stacked(), (std::vector<std::pair<std::size_t, double>> { { S::SplitFare, -120 }, { S::ShareYourRide, -60 },
                             { S::ContactDriver, 0 }, { S::ChangePayment, full }, { S::CancelTrip, full + 60 } }));
    EXPECT_EQ(panel->contactDriverButtonView()->frame().height(), full);

    ASSERT_TRUE(tap(*panel->contactDriverDetailViewCallButton()));
    ASSERT_TRUE(tap(*panel->contactDriverDetailViewMessageButton()));
    // Opening the row itself tells the delegate nothing; it is reported to analytics instead, as
    // the check below shows.
    EXPECT_EQ(delegate->heard, (std::vector<std::string> { "call", "message" }));
    ASSERT_TRUE(runUntil([&] { return !analyticsEvents().empty(); }));
    EXPECT_EQ(analyticsEvents(), (std::vector<std::string> { "ContactDriverOpen" }));
}

// These rows have no detail to open, so no time passes between the taps: the payment row is still
// in its place right after the split was handed over.
TEST_F(RQTripActionsViewTest, SplitFareAndChangePaymentHandOverAtOnce)
{
    ride();
    open();
    ASSERT_TRUE(tap(*panel->splitFareButtonView()->button()));
    ASSERT_TRUE(tap(*panel->changePaymentButtonView()->button()));
    EXPECT_EQ(delegate->heard, (std::vector<std::string> { "splitFare", "payment" }));
    EXPECT_FALSE(panel->splitFareButtonView()->isDetailOpen());
}

TEST_F(RQTripActionsViewTest, ConfirmingTheCancelSendsOneRequestAndTellsTheDelegateWhenTheServiceCancelled)
{
    ride();
    confirmCancel();
    // Checked before any answer is handled: YES gives way to the spinner as soon as it is tapped.
    EXPECT_EQ(panel->cancelTripDetailViewYesButton()->alpha(), 0);
    EXPECT_EQ(panel->cancelTripDetailViewSpinnerView()->alpha(), 1);
    // A second tap before the answer reaches nothing: the faded YES takes no touch.
    EXPECT_FALSE(tap(*panel->cancelTripDetailViewYesButton()));
    // The delegate hears of the cancel after the service's answer, not at the tap, so the test has
    // to wait for it.
    ASSERT_TRUE(runUntil([&] { return !delegate->heard.empty(); }));
    EXPECT_EQ(delegate->heard, (std::vector<std::string> { "cancelled" }));
    EXPECT_EQ(messagesSent("PickupCanceledClient"), 1U);
    // The request event and the response event are sent separately, so waiting for the first alone
    // could end too early.
    ASSERT_TRUE(runUntil([&] { return analyticsEvents().size() >= 2; }));
    EXPECT_EQ(analyticsEvents(), (std::vector<std::string> { "CancelTripRequest", "CancelTripResponse" }));
    EXPECT_TRUE(alertTexts().empty());
}

TEST_F(RQTripActionsViewTest, ARefusedCancelShowsTheServicesWordsAndBringsTheConfirmationBack)
{
    ride();
    // The HTTP status is 200, so the refusal must be recognised by the message type. The alert
    // shows the description in capitals, in place of the general network text.
    http.setDefault(Answer::json(200, R"({"messageType": "Error", "description": "Your driver has already arrived."})"));
    confirmCancel();
    ASSERT_TRUE(runUntil([&] { return !alertTexts().empty(); }));
    // Gives the confirmation time to fade back in before the alphas are checked.
    clock().advance(1s);
    const auto texts = alertTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "YOUR DRIVER HAS ALREADY ARRIVED."), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "NETWORK ERROR. PLEASE TRY AGAIN."), texts.end());
    EXPECT_TRUE(delegate->heard.empty());
    EXPECT_EQ(panel->cancelTripDetailViewYesButton()->alpha(), 1);
    EXPECT_EQ(panel->cancelTripDetailViewSpinnerView()->alpha(), 0);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_FALSE(panel->isCancelRequestRunning());
}

TEST_F(RQTripActionsViewTest, ACancelThatFailsAfterTheCalloutWasClosedStillSaysSo)
{
    ride();
    // Held back by 200 ms so that the panel can be closed while the request is still unanswered.
    http.setDefault(Answer::json(503, R"({"error": "down"})").after(std::chrono::milliseconds(200)));
    confirmCancel();
    tapBeside();
    clock().advance(1s);
    runPending();
    EXPECT_TRUE(panel->isHidden());
    // The dismissal closed the details and put the confirmation back.
    EXPECT_FALSE(panel->cancelTripButtonView()->isDetailOpen());
    EXPECT_EQ(panel->cancelTripDetailViewSpinnerView()->alpha(), 0);
    // Closing the panel does not silence the running request: its failure still brings up an
    // alert, with the general text because the answer is an HTTP error.
    ASSERT_TRUE(runUntil([&] { return !alertTexts().empty(); }));
    const auto texts = alertTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "NETWORK ERROR. PLEASE TRY AGAIN."), texts.end());
    EXPECT_TRUE(delegate->heard.empty());
}

// Following the link leaves the confirmation open, so NO can still be tapped afterwards. Neither
// tap sends a cancel.
TEST_F(RQTripActionsViewTest, KeepClosesTheConfirmationAndTheWarningLinksToTheCitiesPage)
{
    ride();
    open();
    tapRow(RQTripActionsView::CancelTrip);
    EXPECT_TRUE(panel->cancelTripButtonView()->isDetailOpen());
    ASSERT_TRUE(tap(*panel->cancelTripDetailViewDescriptionLinkButton()));
    EXPECT_EQ(platform::Application::shared().openedURLsForTesting(), (std::vector<std::string> { "https://www.tavo.com/cities" }));
    ASSERT_TRUE(tap(*panel->cancelTripDetailViewNoButton()));
    clock().advance(1s);
    EXPECT_FALSE(panel->cancelTripButtonView()->isDetailOpen());
    EXPECT_EQ(messagesSent("PickupCanceledClient"), 0U);
}

// Needs neither a trip nor an open panel, since the warning is set up along with the panel.
TEST_F(RQTripActionsViewTest, TheWarningMarksItsLinkAndTheButtonReadsItWhole)
{
    const auto text = panel->cancelTripDetailViewDescriptionTextLabel()->attributedText();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string(), "YOU MAY BE CHARGED A CANCELLATION FEE.");
    // The link starts at index 21 and is 16 characters long, so the closing full stop at index 37
    // already has the regular attributes again.
    const auto start = text->string().find("CANCELLATION FEE");
    EXPECT_EQ(text->attributesAt(0), panel->cancelTripDetailViewDescriptionRegularTextAttributes());
    EXPECT_EQ(text->attributesAt(start), panel->cancelTripDetailViewDescriptionLinkTextAttributes());
    EXPECT_EQ(text->attributesAt(text->length() - 1), panel->cancelTripDetailViewDescriptionRegularTextAttributes());
    EXPECT_EQ(panel->cancelTripDetailViewDescriptionLinkButton()->accessibilityLabel(), "YOU MAY BE CHARGED A [CANCELLATION FEE].");
    // The button covers the whole label, so a tap anywhere on the sentence follows the link, not
    // just one on the marked words.
    EXPECT_EQ(panel->cancelTripDetailViewDescriptionLinkButton()->frame(), panel->cancelTripDetailViewDescriptionTextLabel()->frame());
}

// Closing the panel resets the share detail, so an old error is not met at the next opening.
TEST_F(RQTripActionsViewTest, AShareErrorStaysUntilThePanelClosesThenTheSpinnerIsBack)
{
    ride();
    open();
    tapRow(RQTripActionsView::ShareYourRide);
    panel->showShareYourRideErrorString("Text messages are not available on this device.");
    EXPECT_TRUE(panel->shareYourRideDetailViewSpinnerView()->isHidden());
    EXPECT_EQ(panel->shareYourRideDetailViewErrorLabel()->alpha(), 1);
    // The label keeps a height of at least 60 points, the height of a closed row, and may grow
    // beyond that.
    EXPECT_GE(panel->shareYourRideDetailViewErrorLabel()->frame().height(), 60);

    tapBeside();
    clock().advance(1s);
    runPending();
    EXPECT_FALSE(panel->shareYourRideButtonView()->isDetailOpen());
    EXPECT_FALSE(panel->shareYourRideDetailViewSpinnerView()->isHidden());
    EXPECT_EQ(panel->shareYourRideDetailViewErrorLabel()->alpha(), 0);

    // Opened again, the share is asked for again.
    open();
    tapRow(RQTripActionsView::ShareYourRide);
    EXPECT_EQ(delegate->heard, (std::vector<std::string> { "share", "share" }));
}

// The rider's value decides first. With 3 the driver's value picks the name: 1 gives "accepted", 2
// gives "arrivingNow", and 0 or 3 gives none. With 4 it is "onTrip" for both driver values tried,
// and with 1 or 2 there is no name even where the driver's value would have one under 3.
TEST_F(RQTripActionsViewTest, NamesTheTripStateForTheCancelAnalytics)
{
    struct StateCase {
        std::int32_t rider;
        std::int32_t driver;
        // Empty means that no state is named, which is not the same as an empty string.
        std::optional<std::string> state;
    };
    const StateCase cases[] = {
        { 3, 1, "accepted" }, { 3, 2, "arrivingNow" }, { 3, 3, std::nullopt }, { 3, 0, std::nullopt },
        { 4, 3, "onTrip" }, { 4, 0, "onTrip" }, { 2, 1, std::nullopt }, { 1, 2, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rider) + "/" + std::to_string(c.driver));
        EXPECT_EQ(RQTripActionsView::tripStateForAnalytics(c.rider, c.driver), c.state);
    }
}

} // namespace
} // namespace tavo::test
