/*
 * Runs the fare estimate view against a scripted local HTTP server and checks what it asks for and
 * what it shows. A test queues the answer first, then calls setVehicleView, which sends the
 * request and puts the view into its loading state; once loading has ended and settle() has run,
 * the final texts and alphas are read. Some tests ask the same view several times, so the fare,
 * the points, the surge texts and the error must replace or clear what the last answer left.
 */
#include "rider/Request/RQFareEstimateView.h"

#include "FareTestSupport.h"
#include "rider/Request/RQLocationLabelView.h"
#include "rider/Request/RQLocationSingleLabel.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQLineBoundedLabel.h"
#include "support/Snapshots.h"
#include "support/Taps.h"

#include "platform/foundation/Application.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextLayer.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using rider::RQFareEstimateView;

// Keeps the name of each callback in the order received, so a test can compare the whole sequence
// at once.
class RecordingFareEstimateDelegate final : public rider::RQFareEstimateViewDelegate {
public:
    void enterNewDestination(RQFareEstimateView&) override { calls.push_back("enterNewDestination"); }
    void acceptSurgeFare(RQFareEstimateView&) override { calls.push_back("acceptSurgeFare"); }
    std::vector<std::string> calls;
};

class RQFareEstimateViewTest : public FareTest {
protected:
    // acceptButton picks the surge flow's accept button in place of the one for a new destination.
    // With a payment whose points the rider spends, the view also has the two points labels.
    std::shared_ptr<RQFareEstimateView> makeView(bool acceptButton = false, std::shared_ptr<rider::RQPaymentInfo> payment = nullptr)
    {
        auto view = RQFareEstimateView::create({ 0, 0, 320, 504 }, acceptButton, std::move(payment));
        view->setDelegate(delegate);
        window->addSubview(view);
        return view;
    }
    // Asks for product 8's estimate and waits for the answer to show (or the error).
    void estimate(RQFareEstimateView& view, std::int64_t product = 8, std::optional<std::int64_t> fareId = std::nullopt)
    {
        view.setVehicleView(product, fareId, pickup, dropoff);
        // A failed ASSERT leaves just this helper, not the test that called it, so the caller's
        // own checks still run after a timeout.
        ASSERT_TRUE(runUntil([&] { return !view.isLoading(); }));
        settle();
    }

    std::shared_ptr<RecordingFareEstimateDelegate> delegate = std::make_shared<RecordingFareEstimateDelegate>();
};

TEST_F(RQFareEstimateViewTest, AsksTheServiceAndShowsTheEstimateAsWritten)
{
    auto view = makeView();
    answerNext(fareAnswer("$12-15"));
    view->setVehicleView(8, std::nullopt, pickup, dropoff);
    // These checks run before the answer is waited for: the fare is hidden at once, while the
    // product name and both addresses already show, as they need nothing from the server.
    EXPECT_TRUE(view->isLoading());
    EXPECT_EQ(view->fareLabel()->alpha(), 0);
    EXPECT_EQ(view->detailsLabel()->alpha(), 1);
    EXPECT_EQ(view->fareEstimateLineBoundedLabel()->textLabel()->text(), "tavoX");
    EXPECT_EQ(view->locationLabelView()->pickupLabel()->addressString(), "1455 Market St");
    EXPECT_EQ(view->locationLabelView()->dropoffLabel()->nicknameString(), "Ferry Building");
    ASSERT_TRUE(runUntil([&] { return !view->isLoading(); }));
    settle();

    EXPECT_EQ(view->fareLabel()->text(), "$12-15");
    EXPECT_EQ(view->fareLabel()->accessibilityValue(), "$12-15");
    EXPECT_EQ(view->fareLabel()->accessibilityIdentifier(), "fare estimate label");
    EXPECT_EQ(view->fareLabel()->alpha(), 1);
    EXPECT_FALSE(view->rewardsEstimateLabel()) << "no points without a points card";
    EXPECT_EQ(view->detailsLabel()->text(), "Fares may vary with traffic, the route taken and other factors.");
    EXPECT_EQ(view->enterNewDestinationButton()->currentTitle(), "ENTER NEW DESTINATION");
    EXPECT_FALSE(view->acceptSurgeFareButton());

    const auto asked = estimatesAsked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["vehicleViewId"], 8);
    EXPECT_EQ(asked[0]["performFareEstimate"], true);
    // Without a fare id the key is left out of the request altogether, not sent as null.
    EXPECT_FALSE(asked[0].contains("fareId"));
    EXPECT_EQ(asked[0]["destination"]["latitude"], 37.7955);
    EXPECT_EQ(asked[0]["pickupLocation"]["latitude"], 37.7749);
}

// Points are shown for a points card the rider spends points with; the answer's range becomes
// the points text, or its error text when the range cannot be used.
TEST_F(RQFareEstimateViewTest, ThePointsTextFollowsTheAnswersRange)
{
    struct Case {
        platform::Json range;
        const char* points;
    };
    // At 100 points to the unit, 10 and 14 become 1,000 and 1,400, and equal ends are written
    // once. A zero lower end, ends in the wrong order, a missing lower end or no range at all give
    // the error text.
    const Case cases[] = {
        { { { "minFare", 10 }, { "maxFare", 14 } }, "1,000 - 1,400\nMEMBERSHIP REWARDS® POINTS" },
        { { { "minFare", 10 }, { "maxFare", 10 } }, "1,000\nMEMBERSHIP REWARDS® POINTS" },
        { { { "minFare", 0 }, { "maxFare", 10 } }, "estimate error" },
        { { { "minFare", 15 }, { "maxFare", 10 } }, "estimate error" },
        { { { "maxFare", 10 } }, "estimate error" },
        { nullptr, "estimate error" },
    };
    auto view = makeView(false, pointsPayment(100));
    ASSERT_TRUE(view->rewardsEstimateLabel());
    ASSERT_TRUE(view->rewardsDetailsLabel());
    EXPECT_EQ(view->conversionRate(), 100);
    const std::string error = rider::RQSharedLocalizationRider()->amex_localizationForStringKey("amex_membership_rewards_points_estimate_error");
    for (const auto& c : cases) {
        // The fare text is present in every case, so the points error depends on the range alone.
        platform::Json trip { { "fareEstimateString", "$10-14" } };
        if (!c.range.is_null())
            trip["fareEstimateRange"] = c.range;
        answerNext(fareAnswerWithTrip(trip));
        estimate(*view);
        const std::string expected = std::string(c.points) == "estimate error" ? error : c.points;
        EXPECT_EQ(view->rewardsEstimateLabel()->text(), expected) << c.range.dump();
        EXPECT_EQ(view->rewardsEstimateLabel()->alpha(), 1);
    }
    // Called directly it converts fractions too, 12.5 to 1,250 and 15.25 to 1,525, and returns the
    // numbers without the caption line.
    EXPECT_EQ(view->pointsStringFromLowerBound(12.5, 15.25), "1,250 - 1,525");
}

TEST_F(RQFareEstimateViewTest, PointsShowOnlyWhenTheRiderSpendsThem)
{
    // The conversion rate is the same 100 as below, but with zero as the second argument the view
    // reports a rate of zero and makes neither points label.
    auto notSpending = makeView(false, pointsPayment(100, 0));
    EXPECT_EQ(notSpending->conversionRate(), 0);
    EXPECT_FALSE(notSpending->rewardsEstimateLabel());
    EXPECT_FALSE(notSpending->rewardsDetailsLabel());
    EXPECT_EQ(notSpending->detailsLabel()->frame().y(), notSpending->fareLabel()->frame().maxY() + 10)
        << "the explanation sits under the fare";

    auto spending = makeView(false, pointsPayment(100));
    EXPECT_EQ(spending->detailsLabel()->frame().y(), spending->rewardsDetailsLabel()->frame().maxY() + 10);
    EXPECT_EQ(spending->rewardsDetailsLabel()->text(),
        rider::RQSharedLocalizationRider()->amex_localizationForStringKey("amex_fare_disclosure"));
}

// The surge flow's view: the surge caption with its icon, the accept button, and how long the
// rate is held under it.
TEST_F(RQFareEstimateViewTest, ASurgingProductShowsTheSurgeCaptionAndHowLongItsRateIsHeld)
{
    auto view = makeView(true);
    ASSERT_TRUE(view->acceptSurgeFareButton());
    EXPECT_FALSE(view->enterNewDestinationButton());
    EXPECT_EQ(view->acceptSurgeFareButton()->currentTitle(), "ACCEPT HIGHER FARE");
    answerNext(fareAnswer("$23-29"));
    estimate(*view, 9, 77);
    EXPECT_EQ(view->fareEstimateLineBoundedLabel()->textLabel()->text(), "SURGE PRICING");
    EXPECT_TRUE(view->fareEstimateLineBoundedLabel()->iconLayer());
    EXPECT_EQ(view->rateExpirationLabel()->text(), "CURRENT RATES RESERVED FOR 1 MIN");
    EXPECT_EQ(estimatesAsked().back()["fareId"], 77);
    EXPECT_EQ(view->fareLabel()->text(), "$23-29");

    // A plain product clears the reservation text and shows its name.
    answerNext(fareAnswer("$12-15"));
    estimate(*view, 8);
    EXPECT_EQ(view->rateExpirationLabel()->text(), "");
    EXPECT_EQ(view->fareEstimateLineBoundedLabel()->textLabel()->text(), "tavoX");
    EXPECT_FALSE(view->fareEstimateLineBoundedLabel()->iconLayer());
}

// A failed request, or an answer without an estimate, shows the error text with its link; the
// explanation goes. The text fades in 0.05 seconds after its button shows, and a second error
// reuses both.
TEST_F(RQFareEstimateViewTest, WithoutAnEstimateTheErrorTextAndItsLinkShow)
{
    struct Case {
        std::string body;
        int status;
        const char* what;
    };
    // The first three cases answer with status 200, so a successful reply is not enough: without a
    // usable estimate text it must end in the same error as the failed request.
    const Case cases[] = {
        { fareAnswerWithTrip(platform::Json { { "fareEstimateString", "" } }), 200, "an empty estimate" },
        { fareAnswerWithTrip(platform::Json::object()), 200, "no estimate" },
        { R"({"messageType": "OK"})", 200, "no trip" },
        { R"({"error": "down"})", 500, "a failed request" },
    };
    auto view = makeView(false, pointsPayment(100));
    // Keeps the error text layer from the first pass; the later passes compare pointers with it to
    // show that a second error reuses the layer.
    std::shared_ptr<platform::TextLayer> firstErrorText;
    for (const auto& c : cases) {
        answerNext(c.body, c.status);
        view->setVehicleView(8, std::nullopt, pickup, dropoff);
        ASSERT_TRUE(runUntil([&] { return !view->isLoading(); })) << c.what;
        // The explanation fades out first; then the button shows and the text follows.
        clock().advance(300ms);
        runPending();
        ASSERT_TRUE(view->fareErrorTextLayer()) << c.what;
        EXPECT_EQ(view->fareErrorButton()->alpha(), 1) << c.what;
        // This holds on later passes as well, because a new request sets the text's opacity back
        // to zero before its own error comes.
        EXPECT_EQ(view->fareErrorTextLayer()->opacity(), 0) << c.what;
        clock().advance(50ms);
        runPending();
        EXPECT_EQ(view->fareErrorTextLayer()->opacity(), 1) << c.what;
        settle();
        EXPECT_EQ(view->detailsLabel()->alpha(), 0) << c.what;
        EXPECT_EQ(view->rewardsDetailsLabel()->alpha(), 0) << c.what;
        EXPECT_EQ(view->fareLabel()->text(), "") << c.what;
        if (!firstErrorText)
            firstErrorText = view->fareErrorTextLayer();
        EXPECT_EQ(view->fareErrorTextLayer(), firstErrorText) << "made once: " << c.what;
    }

    // The text lost its brackets; the part between them is the underlined link.
    const auto text = view->fareErrorTextLayer()->attributedString();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string(), "Unable to estimate the fare. Try again");
    // Attributes are read at the position of the link's first word and then at position 0, which
    // falls in the plain part before it.
    const auto link = text->attributesAt(text->string().find("Try"));
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->underline);
    EXPECT_EQ(link->color, rider::RQColor::tavoAccentBlue100());
    EXPECT_FALSE(text->attributesAt(0)->underline);

    ASSERT_TRUE(tap(*view->fareErrorButton()));
    ASSERT_FALSE(platform::Application::shared().openedURLsForTesting().empty());
    EXPECT_EQ(platform::Application::shared().openedURLsForTesting().back(), "https://www.tavo.com/cities");

    // A new estimate hides the error again while it loads.
    answerNext(fareAnswer("$12-15"));
    view->setVehicleView(8, std::nullopt, pickup, dropoff);
    // Read right after the call, before the answer is waited for: the request itself clears the
    // error and brings the explanation back.
    EXPECT_EQ(view->fareErrorTextLayer()->opacity(), 0);
    EXPECT_EQ(view->fareErrorButton()->alpha(), 0);
    EXPECT_EQ(view->detailsLabel()->alpha(), 1);
    EXPECT_TRUE(runUntil([&] { return view->fareLabel()->text() == "$12-15"; }));
}

// An older estimate's answer that arrives after a newer one was asked for never replaces it.
TEST_F(RQFareEstimateViewTest, AnOlderAnswerNeverReplacesTheNewerEstimate)
{
    auto view = makeView();
    // Scripted answers are used up in the order requests arrive: the first is held back for 60 s,
    // the second goes out at once.
    http->script("POST", "/", LocalHttpServer::Answer::json(200, fareAnswer("$40-52")).after(60s));
    answerNext(fareAnswer("$12-15"));
    view->setVehicleView(9, 77, pickup, dropoff);
    // The first request must have reached the server before the second is made, or the second
    // could take the delayed answer.
    ASSERT_TRUE(runUntil([&] { return estimatesAsked().size() == 1; }));
    const auto older = view->requestOperation();
    view->setVehicleView(8, std::nullopt, pickup, dropoff);
    EXPECT_NE(view->requestOperation(), older);
    ASSERT_TRUE(runUntil([&] { return !view->isLoading(); }));
    settle();
    EXPECT_EQ(view->fareLabel()->text(), "$12-15");

    // The older answer arrives now.
    http->releaseDelayedAnswers();
    // The condition is never true, so this simply keeps the loop running for 300 ms to let the
    // late answer come in; the result is ignored because a timeout is expected.
    runUntil([] { return false; }, 300ms);
    settle();
    EXPECT_EQ(view->fareLabel()->text(), "$12-15");
    EXPECT_FALSE(view->fareErrorTextLayer()) << "nor does its cancellation show as an error";
}

// Both buttons stop the running request, whose answer then shows nothing, and tell the delegate.
TEST_F(RQFareEstimateViewTest, TheButtonsStopTheRequestAndTellTheDelegate)
{
    for (bool accept : { false, true }) {
        auto view = makeView(accept);
        http->script("POST", "/", LocalHttpServer::Answer::json(200, fareAnswer("$40-52")).after(60s));
        view->setVehicleView(8, std::nullopt, pickup, dropoff);
        auto& button = accept ? view->acceptSurgeFareButton() : view->enterNewDestinationButton();
        ASSERT_TRUE(tap(*button));
        // Nothing is waited for between the tap and these checks: the button drops the operation
        // while handling the tap.
        EXPECT_FALSE(view->isLoading());
        EXPECT_FALSE(view->requestOperation());
        // The held answer is let go after the button has stopped the request, to show that it
        // changes neither the fare nor the error.
        http->releaseDelayedAnswers();
        runUntil([] { return false; }, 300ms);
        settle();
        EXPECT_EQ(view->fareLabel()->text(), "");
        EXPECT_FALSE(view->fareErrorTextLayer());
        view->removeFromSuperview();
    }
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "enterNewDestination", "acceptSurgeFare" }));
}

TEST_F(RQFareEstimateViewTest, ADelegateThatAnswersNeitherActionIsNotCalled)
{
    auto view = makeView();
    // The base class is used as it is, so the tap runs the default version of the callback;
    // afterwards an empty delegate is tried. The fixture's recording delegate was replaced before
    // the first tap, so its list must stay empty.
    auto silent = std::make_shared<rider::RQFareEstimateViewDelegate>();
    view->setDelegate(silent);
    ASSERT_TRUE(tap(*view->enterNewDestinationButton()));
    view->setDelegate({});
    ASSERT_TRUE(tap(*view->enterNewDestinationButton()));
    EXPECT_TRUE(delegate->calls.empty());
}

} // namespace
} // namespace tavo::test
