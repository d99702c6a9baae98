/*
 * Drives the fare quote flow, which shows either a destination search or a fare quote, by tapping
 * its controls while a recorder notes what its delegates hear. An estimate is queued with
 * answerNext() before the step that asks for it: opening with a destination, choosing a place or
 * appearing again. Slides end when the test advances the clock and runs pending work, whereas
 * fares and logged events travel over HTTP and are awaited with runUntil(). A parameterised
 * fixture on the same base then compares rendered pictures at two phone widths.
 */
#include "rider/Request/RQFareQuoteFlowViewController.h"

#include "FareTestSupport.h"
#include "PlaceSearchTestSupport.h"
#include "rider/Analytics/RQAnalytics.h"
#include "rider/Request/RQFareQuoteViewController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQTitleBar.h"
#include "support/Snapshots.h"
#include "support/Taps.h"

#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using rider::RQFareQuoteFlowViewController;

// One recorder takes both delegate roles and writes to one list, so a test can check the order of
// calls across them, as with "accepted" followed by "closed".
class RecordingFlowDelegate final : public rider::RQFareEstimateViewControllerDelegate, public rider::RQModalViewControllerDelegate {
public:
    void fareEstimateViewControllerDidSelectLocation(platform::ViewController& flow, const std::shared_ptr<rider::RQLocation>& place) override
    {
        // The reference cast throws if the controller handed over is not the flow itself, which
        // fails the test. The flow is asked at the moment of the call: had the quote already been
        // showing, the entry would end in " over the quote" and no longer match the expected text.
        auto& fareFlow = dynamic_cast<RQFareQuoteFlowViewController&>(flow);
        calls.push_back(std::string("selected ") + place->title().value_or("?") + (fareFlow.isFareEstimateShowing() ? " over the quote" : ""));
    }
    void fareEstimateViewControllerAcceptSurgeFare(platform::ViewController&) override { calls.push_back("accepted"); }
    void didCloseModalViewController(rider::RQModalViewController&) override { calls.push_back("closed"); }
    std::vector<std::string> calls;
};

class RQFareQuoteFlowViewControllerTest : public FareTest {
protected:
    // A null destination opens the flow on its search, any other on the quote. Both delegates are
    // set before the flow becomes the root controller, so calls made while it first appears would
    // be recorded too.
    std::shared_ptr<RQFareQuoteFlowViewController> open(std::shared_ptr<rider::RQLocation> destination, bool acceptButton = false)
    {
        auto flow = RQFareQuoteFlowViewController::create(nullptr, std::string("TOKEN"), nullptr, 8, std::nullopt, acceptButton, pickup,
            std::move(destination));
        flow->setFareEstimateDelegate(delegate);
        flow->setModalDelegate(delegate);
        window->setRootViewController(flow);
        runPending();
        return flow;
    }
    // How many times the destination search was logged as opened for a fare quote.
    std::size_t searchDisplaysLogged() const
    {
        // Each request adds 0 or 1, the joined conditions converting from bool; a logged event
        // that lacks either text does not count.
        std::size_t count = 0;
        for (const auto& request : http->requests())
            count += request.path == rider::kRQAnalyticsLegacyEventPath && request.body.find("LocationOpen") != std::string::npos
                && request.body.find("fareQuote") != std::string::npos;
        return count;
    }
    // The rider types the place's name into the flow's search and taps its row.
    void choose(RQFareQuoteFlowViewController& flow, const SearchedPlace& place)
    {
        // A failed ASSERT returns from this helper only, and the calling test carries on. Callers
        // advance the clock themselves to end the slide that follows.
        ASSERT_TRUE(searchAndTapPlace(*http, *flow.destinationViewController(), place, clock(),
            [this](const std::function<bool()>& done) { return runUntil(done); }));
        runPending();
    }

    std::shared_ptr<RecordingFlowDelegate> delegate = std::make_shared<RecordingFlowDelegate>();
};

TEST_F(RQFareQuoteFlowViewControllerTest, WithADestinationTheQuoteShowsAtOnce)
{
    answerNext(fareAnswer("$12-15"));
    auto flow = open(dropoff);
    EXPECT_EQ(flow->title(), "FARE ESTIMATE");
    EXPECT_TRUE(flow->isFareEstimateShowing());
    const auto& quote = flow->fareQuoteViewController();
    EXPECT_EQ(quote->parentViewController(), flow);
    // open() does not advance the clock, so x 0 here means the quote was put in place without a
    // slide.
    EXPECT_EQ(quote->view()->frame().x(), 0);
    EXPECT_FALSE(flow->destinationViewController()->parentViewController());
    EXPECT_EQ(quote->analyticsImpressionEventName(), "fare_quote");
    EXPECT_EQ(flow->analyticsImpressionEventName(), "fare_quote_flow");

    auto estimate = quote->fareEstimateView();
    ASSERT_TRUE(estimate);
    ASSERT_TRUE(runUntil([&] { return estimate->fareLabel()->text() == "$12-15"; }));
    ASSERT_EQ(estimatesAsked().size(), 1u);
    EXPECT_EQ(estimatesAsked()[0]["destination"]["latitude"], 37.7955);
    EXPECT_EQ(searchDisplaysLogged(), 0u);
    EXPECT_TRUE(delegate->calls.empty());
}

// Without a destination the search comes first. Each place chosen is the request's destination
// before the quote slides in; back at the search, another place is reported and quoted too.
TEST_F(RQFareQuoteFlowViewControllerTest, EachChosenPlaceIsReportedAndThenQuoted)
{
    auto flow = open(nullptr);
    EXPECT_FALSE(flow->isFareEstimateShowing());
    const auto& search = flow->destinationViewController();
    EXPECT_EQ(search->parentViewController(), flow);
    EXPECT_EQ(search->searchMode(), 1);
    EXPECT_TRUE(search->hideCancelButton());
    EXPECT_EQ(search->openReason(), 2);
    // The search takes everything below the top 44 points: in a view 667 high it would be 623
    // high.
    EXPECT_EQ(search->view()->frame(), (platform::Rect { 0, 44, flow->view()->bounds().width(), flow->view()->bounds().height() - 44 }));
    ASSERT_TRUE(runUntil([&] { return searchDisplaysLogged() == 1; }));

    answerNext(fareAnswer("$12-15"));
    choose(*flow, { "Ferry Building", { 37.7955, -122.3937 }, std::string("cache") });
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "selected Ferry Building" })) << "reported before the quote shows";
    // The flag turns as the slide starts, while the search stays a child until the slide ends, so
    // the flag alone does not tell that the search has gone.
    EXPECT_TRUE(flow->isFareEstimateShowing());
    const auto& quote = flow->fareQuoteViewController();
    EXPECT_EQ(search->parentViewController(), flow) << "the search leaves when the slide ends";
    clock().advance(RQFareQuoteFlowViewController::kPageTransitionDuration);
    runPending();
    EXPECT_EQ(quote->view()->frame().x(), 0);
    EXPECT_FALSE(search->parentViewController());
    ASSERT_TRUE(runUntil([&] { return quote->fareEstimateView()->fareLabel()->text() == "$12-15"; }));

    // Back to the search: the quote slides out to the right over it.
    ASSERT_TRUE(tap(*quote->fareEstimateView()->enterNewDestinationButton()));
    // Going back mirrors this: the flag drops and the search is a child again at once, and the
    // quote's controller and view are gone after the slide.
    EXPECT_FALSE(flow->isFareEstimateShowing());
    EXPECT_EQ(search->parentViewController(), flow);
    clock().advance(RQFareQuoteFlowViewController::kPageTransitionDuration);
    runPending();
    EXPECT_FALSE(quote->parentViewController());
    EXPECT_FALSE(quote->view()->superview());
    // Coming back into view counts as another display, so the same search has now logged two.
    ASSERT_TRUE(runUntil([&] { return searchDisplaysLogged() == 2; }));

    answerNext(fareAnswer("$18-24"));
    choose(*flow, { "Pier 39", { 37.8087, -122.4098 }, std::nullopt });
    clock().advance(RQFareQuoteFlowViewController::kPageTransitionDuration);
    runPending();
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "selected Ferry Building", "selected Pier 39" }));
    ASSERT_TRUE(runUntil([&] { return quote->fareEstimateView()->fareLabel()->text() == "$18-24"; }));
    EXPECT_EQ(estimatesAsked().back()["destination"]["latitude"], 37.8087);
}

TEST_F(RQFareQuoteFlowViewControllerTest, TheCloseButtonAndTheSurgeAcceptanceGoToTheDelegates)
{
    answerNext(fareAnswer("$23-29"));
    auto flow = open(dropoff, true);
    const auto& estimate = flow->fareQuoteViewController()->fareEstimateView();
    ASSERT_TRUE(estimate->acceptSurgeFareButton());
    ASSERT_TRUE(tap(*estimate->acceptSurgeFareButton()));
    ASSERT_TRUE(tap(*flow->titleBar()->rightButton()));
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "accepted", "closed" }));

    // A delegate that answers neither operation is never called.
    auto quiet = std::make_shared<rider::RQFareEstimateViewControllerDelegate>();
    // The delegate base class can be instantiated as it is, so overriding its operations is
    // optional. With the recorder replaced, the list stays at its two earlier entries.
    flow->setFareEstimateDelegate(quiet);
    ASSERT_TRUE(tap(*estimate->acceptSurgeFareButton()));
    EXPECT_EQ(delegate->calls.size(), 2u);
}

TEST_F(RQFareQuoteFlowViewControllerTest, EveryAppearanceOfTheQuoteAsksAgain)
{
    answerNext(fareAnswer("$12-15"));
    // The quote is the root here, without the flow around it. The 77 is the fare ID its requests
    // are expected to carry.
    auto quote = rider::RQFareQuoteViewController::create(nullptr, 8, 77, false, pickup, dropoff, {});
    window->setRootViewController(quote);
    runPending();
    EXPECT_EQ(quote->title(), "FARE ESTIMATE");
    EXPECT_FALSE(quote->showCloseButton());
    ASSERT_TRUE(runUntil([&] { return quote->fareEstimateView()->fareLabel()->text() == "$12-15"; }));
    answerNext(fareAnswer("$13-16"));
    // The transitions are sent by hand in matched begin and end pairs, one disappearance and then
    // one appearance. The expected total of two requests leaves one for each appearance and none
    // for the disappearance.
    quote->beginAppearanceTransition(false, platform::Animated::No);
    quote->endAppearanceTransition();
    quote->beginAppearanceTransition(true, platform::Animated::No);
    quote->endAppearanceTransition();
    ASSERT_TRUE(runUntil([&] { return quote->fareEstimateView()->fareLabel()->text() == "$13-16"; }));
    ASSERT_EQ(estimatesAsked().size(), 2u);
    EXPECT_EQ(estimatesAsked()[1]["fareId"], 77);
}

// Review pictures of the fare estimate as the rider sees it, at each phone width ("NAME_375.png",
// "NAME_320.png"): the estimate, and the error.
class RQFareQuoteFlowSnapshotTest : public RQFareQuoteFlowViewControllerTest, public testing::WithParamInterface<platform::Size> {
protected:
    // The cast to int drops the decimals std::to_string would print for a double: "fare_estimate"
    // at width 375 gives "fare_estimate_375.png".
    std::string named(const std::string& name) const { return name + "_" + std::to_string(static_cast<int>(GetParam().width)) + ".png"; }
};

TEST_P(RQFareQuoteFlowSnapshotTest, Snapshots)
{
    // The screen gets its size before the window is made, and the new window replaces the
    // fixture's, because open() puts the flow into whatever `window` then holds.
    platform::Screen::main().setSize(GetParam());
    window = platform::Window::create();
    window->makeKeyAndVisible();
    answerNext(fareAnswer("$12-15"));
    auto flow = open(dropoff);
    const auto& estimate = flow->fareQuoteViewController()->fareEstimateView();
    ASSERT_TRUE(runUntil([&] { return estimate->fareLabel()->text() == "$12-15"; }));
    settle();
    expectLooksLike(*platform::Renderer::renderView(*window), snapshotsBeside(__FILE__), named("fare_estimate"));

    answerNext(R"({"error": "down"})", 500);
    estimate->setVehicleView(8, std::nullopt, pickup, dropoff);
    // An error brings no fare text to wait for, so the end of loading is awaited instead. This
    // needs setVehicleView() to have turned loading on by the time it returns; otherwise the wait
    // would end at once, with the old estimate still showing.
    ASSERT_TRUE(runUntil([&] { return !estimate->isLoading(); }));
    settle();
    expectLooksLike(*platform::Renderer::renderView(*window), snapshotsBeside(__FILE__), named("fare_estimate_error"));
}

// The generator yields "At375" and "At320". It and the picture names use the width alone, so a
// further size needs a width of its own, or the names would collide.
INSTANTIATE_TEST_SUITE_P(Sizes, RQFareQuoteFlowSnapshotTest,
    testing::Values(platform::Screen::kSize375x667, platform::Screen::kSize320x568),
    [](const testing::TestParamInfo<platform::Size>& info) { return "At" + std::to_string(static_cast<int>(info.param.width)); });

} // namespace
} // namespace tavo::test
