// The message card as a rider meets it: pages loaded and measured off screen (a page that fails
// still completes), native links tapped on the pages (chained actions in order, plain web links
// doing nothing, paging, the petition request, the in-app browser with its own history and its
// share callout), and the card's look.

#include "../../platform/ui/UITest.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/web/WebPageLimits.h"
#include "platform/web/WebView.h"
#include "rider/Messages/RQHttpServiceClient.h"
#include "rider/Messages/RQMessageModalWebViewController.h"
#include "rider/Messages/RQMessageModulePages.h"
#include "rider/Messages/RQMessageView.h"
#include "rider/Messages/RQMessagesViewDelegate.h"
#include "rider/Models/Messages/RQMessage.h"
#include "rider/Models/Messages/RQMessageModule.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQPageControlView.h"
#include "rider/UI/RQSwipableCalloutView.h"
#include "rider/UI/RQTitleBar.h"
#include "support/LocalHttpServer.h"
#include "support/Snapshots.h"
#include "support/Taps.h"

#include <gtest/gtest.h>

#include <numbers>

namespace tavo::test {
namespace {

using rider::RQMessage;
using rider::RQMessageView;

// What the card told its host, in order.
class HostRecorder final : public rider::RQMessagesViewDelegate {
public:
    void closeURLForMessageView(platform::View&) override { calls.push_back("close"); }
    void closeButtonForMessageView(platform::View&) override { calls.push_back("close button"); }
    void confirmActionURLForMessageView(platform::View&) override { calls.push_back("confirm"); }
    // Missing nicknames are written as "-", and std::to_string gives each double six fixed
    // decimals, so a latitude of 37.7955 is recorded as "37.795500". Expected strings in the tests
    // have to use that exact form.
    void setLocationForMessageView(platform::View&, const std::optional<std::string>& pickupNickname, double pickupLatitude,
        double pickupLongitude, const std::optional<std::string>& dropoffNickname, double dropoffLatitude,
        double dropoffLongitude, std::int64_t vehicleViewID) override
    {
        calls.push_back("set_location " + pickupNickname.value_or("-") + " " + std::to_string(pickupLatitude) + " "
            + std::to_string(pickupLongitude) + " " + dropoffNickname.value_or("-") + " "
            + std::to_string(dropoffLatitude) + " " + std::to_string(dropoffLongitude) + " "
            + std::to_string(vehicleViewID));
    }
    // One list for the different callbacks, so a test can compare both what was called and in
    // which order. A test that taps several links in turn has to clear it between taps.
    std::vector<std::string> calls;
};

// The body has no margin and the outer div has a fixed height with its overflow hidden, so the
// measured height is exactly the number passed in, whatever the body holds: page(60, ...) measures
// 60. Without that, the height checks would depend on font metrics.
std::string page(int height, const std::string& body, const std::string& colour = "#ffffff")
{
    return "<html><body style=\"margin:0\"><div style=\"overflow:hidden;height:" + std::to_string(height) + "px;background:" + colour
        + ";font-family:sans-serif;font-size:15px\">" + body + "</div></body></html>";
}

// A header, a module of three pages with page dots, and a footer of one page.
platform::Json pagedMessage()
{
    // Two actions in one link, parted by "&&", while a single "&" parts the parameters of the
    // first action. The space in the nickname is percent-encoded and must come out decoded at the
    // host.
    const std::string pickup
        = "native://set_location?pickupNickname=Ferry%20Building&pickupLatitude=37.7955&pickupLongitude=-122.3937"
          "&dropoffNickname=Airport&dropoffLatitude=37.6213&dropoffLongitude=-122.379&vehicleViewID=8"
          "&&native://cancel_button_tap";
    // Tests reach the modules by position: 0 is the header with the native open and close glyph, 1
    // the strip of three pages, 2 the footer with the links. Moving or inserting a module breaks
    // those indexes and the expected heights of 60, 120 and 80.
    return platform::Json {
        { "id", "spring" },
        { "eTag", 3 },
        { "modules",
            {
                { { "content", { page(60, "<b>Spring offer</b>", "#1fbad6") } },
                    { "displayProps", { { "showNativeOpenCloseButton", true }, { "nativeOpenCloseButtonRightMargin", 4 } } } },
                { { "content",
                      { page(120, "<p style=\"margin:0\">Page one</p><a href=\"native://next_page\">Next</a>"),
                          page(120, "<p style=\"margin:0\">Page two</p><a href=\"native://next_page?number_of_pages=5&animated=false\">Last</a>"
                                    "<a href=\"native://previous_page\">Back</a>"),
                          page(120, "<p style=\"margin:0\">Page three</p><a href=\"native://previous_page?number_of_pages=9\">First</a>") } },
                    { "displayProps", { { "showPageControlIndicator", true } } } },
                { { "content",
                    { page(80, "<a href=\"" + pickup + "\">Ride to the airport</a> <a href=\"https://tavo.com/terms\">Terms</a>"
                                   " <a href=\"native://sign_tavo_change_petition?id=42\">Sign</a>"
                                   " <a href=\"native://open_url_in_internal_browser?url=BROWSER\">More</a>"
                                   " <a href=\"native://analytics?params=%257B%2522tap%2522%253A1%257D\">Log</a>") } } },
            } },
    };
}

// The paged message whose "More" link opens `url` in the in-app browser.
platform::Json pagedMessageBrowsingTo(const std::string& url)
{
    // Works on a fresh copy of the paged message and swaps the word BROWSER in the footer's markup
    // for the real address, which is known only once a test's local server is running.
    auto json = pagedMessage();
    auto& footer = json["modules"][2]["content"][0];
    const std::string text = footer.get<std::string>();
    // Leaving just letters and digits unencoded keeps the address's own ":", "/", "?" and "&" from
    // being read as part of the native link around it. The 7 is the length of "BROWSER" and has to
    // change along with that word.
    footer = text.substr(0, text.find("BROWSER")) + platform::percentEncode(url, platform::UrlCharacterSet::alphanumerics())
        + text.substr(text.find("BROWSER") + 7);
    return json;
}

// Supplies the page loader that messages need, a host that records calls, and two helpers that are
// used in sequence: loadedMessage first, then showCard with its result.
class RQMessageViewTest : public UITest {
protected:
    void SetUp() override
    {
        // The base class is set up first and, in TearDown, taken down last, so the hooks and the
        // page loader are installed and cleared while the UI environment exists.
        UITest::SetUp();
        rider::RQInstallRiderApplicationHooks();
        rider::RQMessageModulePages::install();
    }
    void TearDown() override
    {
        // The loader is set on the RQMessage class, not on one message, so it would carry over
        // into later tests if it were not cleared here.
        rider::RQMessage::setPageLoader(nullptr);
        UITest::TearDown();
    }

    // Builds a message from the dictionary and runs the loop until its pages have reported back.
    // The wait is checked with EXPECT because ASSERT can't be used in a function that returns a
    // value; a message that never finishes marks the test as failed, and the message is still
    // returned.
    std::shared_ptr<RQMessage> loadedMessage(platform::Json json)
    {
        auto message = RQMessage::initWithMessageDictionary(json);
        bool done = false;
        message->createWebviewsWithCallback([&] { done = true; });
        EXPECT_TRUE(runUntil([&] { return done; }));
        return message;
    }

    // The card over a screen the size of the window, as the request screen shows it.
    std::shared_ptr<RQMessageView> showCard(const std::shared_ptr<RQMessage>& message)
    {
        // Each call makes a new screen and puts it at the window's root, so a test that shows
        // several cards in a loop starts every pass with nothing presented.
        screen = std::make_shared<platform::ViewController>();
        window().setRootViewController(screen);
        // The card's height comes from the message's measured pages, so the message has to be
        // loaded before it is passed in; the vertical padding is added on top.
        const double height = static_cast<double>(message->heightForAllModules() + RQMessage::verticalPadding());
        auto card = RQMessageView::create(platform::Rect(0, 100, window().bounds().width(), height), message);
        card->setDelegate(host);
        card->setPresentingViewController(screen);
        card->createView();
        screen->view()->addSubview(card);
        // Lays the views out now instead of on a later turn, so the caller can read frames and tap
        // links as soon as this returns.
        window().layoutIfNeeded();
        return card;
    }

    // GoogleTest makes a new fixture object for each test, so the recorded calls start empty every
    // time.
    std::shared_ptr<HostRecorder> host = std::make_shared<HostRecorder>();
    std::shared_ptr<platform::ViewController> screen;
};

TEST_F(RQMessageViewTest, EveryPageIsMeasuredAtTheMessageWidthBeforeTheMessageCountsAsLoaded)
{
    // The loaded state, the module heights and the web views are read straight after the
    // completion callback, with no further turn of the loop, so they must all be in place by the
    // time it fires.
    auto message = loadedMessage(pagedMessage());
    EXPECT_TRUE(message->webViewsAreLoaded());
    ASSERT_EQ(message->modules().size(), 3u);
    EXPECT_EQ(message->heightForModuleAtIndex(0), 60u);
    EXPECT_EQ(message->heightForModuleAtIndex(1), 120u);
    EXPECT_EQ(message->heightForModuleAtIndex(2), 80u);
    const auto header = rider::RQMessageModulePages::webviewForPage(*message->modules()[0], 0);
    ASSERT_TRUE(header);
    // 280 is the width the pages are laid out at; the height of 60 comes from the header page's
    // fixed div. The same width returns in the strip's content size and in the paging offsets.
    EXPECT_EQ(header->frame(), platform::Rect(0, 0, 280, 60));
    EXPECT_FALSE(header->superview()) << "measured pages leave the window";
}

TEST_F(RQMessageViewTest, AMessageWithoutPagesIsLoadedOnTheNextTurn)
{
    auto message = RQMessage::initWithMessageDictionary(platform::Json { { "id", "empty" }, { "modules", platform::Json::array() } });
    bool done = false;
    message->createWebviewsWithCallback([&] { done = true; });
    // The callback must not run inside the call itself, even when there is nothing to load, so a
    // caller can finish its own work first. It fires on the next turn, which runPending provides.
    EXPECT_FALSE(done);
    runPending();
    EXPECT_TRUE(done);
    EXPECT_TRUE(message->webViewsAreLoaded());
}

TEST_F(RQMessageViewTest, APageThatFailsOrNeverFinishesStillCompletesItsMessage)
{
    // Past the web view's nesting limit the load fails at once.
    std::string deep;
    // Ten unclosed divs more than the permitted depth, counted from the limit itself so the page
    // stays too deep if that limit is changed.
    for (int i = 0; i < platform::WebPageLimits::kMaxDepth + 10; ++i)
        deep += "<div>";
    auto failing = loadedMessage(platform::Json { { "id", "broken" },
        { "modules", { { { "content", { deep } } }, { { "content", { page(40, "fine") } } } } } });
    EXPECT_TRUE(failing->webViewsAreLoaded());
    // The failed page counts as zero high, while the good page in the next module still gets its
    // 40. One bad page neither blocks the message nor disturbs its neighbours.
    EXPECT_EQ(failing->heightForModuleAtIndex(0), 0u);
    EXPECT_EQ(failing->heightForModuleAtIndex(1), 40u);

    // A picture that never answers: the page's time is up after the limit on the clock.
    LocalHttpServer server;
    // The answer is held back for an hour, far beyond the page's time limit, so the completion
    // seen below can't come from the picture arriving.
    server.script("GET", "/slow.png", LocalHttpServer::Answer::text(200, "").after(std::chrono::hours(1)));
    auto slow = RQMessage::initWithMessageDictionary(platform::Json { { "id", "slow" },
        { "modules", { { { "content", { "<img src=\"" + server.baseUrl() + "/slow.png\">" } } } } } });
    bool done = false;
    slow->createWebviewsWithCallback([&] { done = true; });
    // Gives the page a chance to finish first. The message must still be waiting here, or the
    // clock step that follows would prove nothing.
    runPending();
    EXPECT_FALSE(done);
    // Moves the test clock by exactly the limit, so the time-out is reached without really waiting
    // for it.
    clock().advance(rider::RQMessageModulePages::kPageLoadTimeLimit);
    EXPECT_TRUE(runUntil([&] { return done; }));
    // Lets go of the answer still being held before the server goes out of scope at the end of the
    // test.
    server.releaseDelayedAnswers();
}

TEST_F(RQMessageViewTest, APageAskedForTwiceIsMadeOnce)
{
    // The module already has its web views from the first load. Asking again for page 0 at the
    // same width must still call the completion, since a caller waits for it, but must hand back
    // the same view. The last check compares the pointers, so an equal-looking replacement would
    // fail.
    auto message = loadedMessage(pagedMessage());
    auto& module = *message->modules()[1];
    const auto before = rider::RQMessageModulePages::webviewForPage(module, 0);
    bool measured = false;
    rider::RQMessageModulePages::createWebviewForPage(module, 0, 280, [&] { measured = true; });
    runPending();
    EXPECT_TRUE(measured);
    EXPECT_EQ(rider::RQMessageModulePages::webviewForPage(module, 0), before);
}

TEST_F(RQMessageViewTest, TheCardStacksTheHeaderOnTopAndTheModulesUpFromItsBottom)
{
    auto card = showCard(loadedMessage(pagedMessage()));
    ASSERT_TRUE(card->headerView());
    EXPECT_EQ(card->headerView()->frame(), platform::Rect(0, 0, 280, 60));
    const auto strip = card->pagingViewForModule(1);
    ASSERT_TRUE(strip);
    // Three pages side by side at 280 each give a content width of 840, which is what lets the
    // strip scroll to offsets 0, 280 and 560.
    EXPECT_EQ(strip->contentSize().width, 3 * 280);
    auto dots = card->pageControlForModule(1);
    ASSERT_TRUE(dots);
    EXPECT_EQ(dots->numberOfPages(), 3u);
    // The dots match the module's three pages and start on the first, index 0, since nothing has
    // been scrolled yet.
    EXPECT_EQ(dots->currentPage(), 0u);
}

TEST_F(RQMessageViewTest, TheHeaderPlusTurnsToACrossAndBackAsTheHostOpensAndClosesTheCard)
{
    auto card = showCard(loadedMessage(pagedMessage()));
    const auto glyph = card->headerNativeOpenCloseView();
    ASSERT_TRUE(glyph);
    EXPECT_EQ(glyph->transform(), platform::AffineTransform::identity()) << "a plus";
    struct Turn {
        bool toClose;
        double degrees;
        const char* label;
    };
    // Each change turns the glyph another 45 degrees the same way instead of turning it back: 45
    // shows a cross, 90 a plus again, 135 a cross again. The order of the rows matters because
    // every angle builds on the one before. The label names what a tap will do next, so it reads
    // "Close" while the card is open.
    const Turn turns[] = { { true, 45, "Close" }, { false, 90, "Open" }, { true, 135, "Close" } };
    for (const auto& turn : turns) {
        if (turn.toClose)
            card->changeHeaderNativeOpenCloseViewToClose();
        else
            card->changeHeaderNativeOpenCloseViewToOpen();
        // Degrees become radians here, 45 being a quarter of pi. The matrix entries are compared
        // within a small tolerance, since sines and cosines worked out along different paths may
        // differ in their last digits.
        const auto expected = platform::AffineTransform::rotation(turn.degrees * std::numbers::pi / 180);
        EXPECT_NEAR(glyph->transform().a, expected.a, 1e-9) << turn.degrees;
        EXPECT_NEAR(glyph->transform().b, expected.b, 1e-9) << turn.degrees;
        EXPECT_EQ(card->headerButton()->accessibilityLabel(), turn.label);
    }
    // The glyph's own button closes the card.
    ASSERT_TRUE(tap("message close button"));
    // The glyph reaches the host through closeButtonForMessageView, recorded as "close button",
    // and not through the "close" that a cancel link in a page produces. A host can tell the two
    // apart.
    EXPECT_EQ(host->calls, std::vector<std::string> { "close button" });
}

TEST_F(RQMessageViewTest, AChainedLinkSetsTheLocationThenClosesInThatOrder)
{
    auto card = showCard(loadedMessage(pagedMessage()));
    ASSERT_TRUE(tap("Ride to the airport"));
    // Both calls must be there after a single tap, the location first. If the close came first,
    // the host would be dismissing the card before it had heard where the ride goes. The encoded
    // "Ferry%20Building" arrives with its space restored.
    EXPECT_EQ(host->calls,
        (std::vector<std::string> { "set_location Ferry Building 37.795500 -122.393700 Airport 37.621300 -122.379000 8",
            "close" }));
}

// The links a page hands to the screen that shows the card, each tapped on its own: what the
// host hears. A place whose numbers are missing or unreadable comes as zeros.
TEST_F(RQMessageViewTest, EachLinkForTheHostTellsItsOwnAction)
{
    struct Case {
        const char* text;
        const char* href;
        const char* heard;
    };
    // Two different links, confirm_action and accept_surge, end in the same host call. In the last
    // row the nickname is given, the pickup latitude is not a number and the pickup longitude is
    // absent, so both become 0; the missing drop-off nickname shows as "-", 2.5 is kept, and the
    // vehicle view id falls to 0.
    const Case cases[] = {
        { "Close", "native://cancel_button_tap", "close" },
        { "Confirm", "native://confirm_action", "confirm" },
        { "Accept the fare", "native://accept_surge", "confirm" },
        { "Somewhere", "native://set_location?pickupNickname=Pier&pickupLatitude=north&dropoffLongitude=2.5",
            "set_location Pier 0.000000 0.000000 - 0.000000 2.500000 0" },
    };
    // The links share one page, each on a line of its own, so each can be found and tapped by its
    // text.
    std::string links;
    for (const auto& c : cases)
        links += std::string("<a href=\"") + c.href + "\">" + c.text + "</a><br>";
    // The first module becomes the card's header, so a plain page goes there and the links sit in
    // a module below it.
    auto card = showCard(loadedMessage(platform::Json {
        { "id", "links" },
        { "modules", { { { "content", { page(40, "<b>Links</b>") } } }, { { "content", { page(120, links) } } } } },
    }));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Drops what the previous link reported, so the comparison below sees the calls of this
        // tap alone.
        host->calls.clear();
        ASSERT_TRUE(tap(c.text));
        runPending();
        EXPECT_EQ(host->calls, std::vector<std::string> { c.heard });
    }
}

TEST_F(RQMessageViewTest, APlainWebLinkOnAPageDoesNothing)
{
    auto card = showCard(loadedMessage(pagedMessage()));
    // Holds on to the footer's web view before the tap, so its request can be checked afterwards.
    const auto footer = rider::RQMessageModulePages::webviewForPage(*card->message()->modules()[2], 0);
    ASSERT_TRUE(tap("Terms"));
    runPending();
    EXPECT_TRUE(host->calls.empty());
    // The page was loaded from markup, so its request names about:blank. Had the link been
    // followed, the address would now be the one in its href.
    EXPECT_EQ(footer->request()->url, "about:blank") << "the page stays";
    EXPECT_FALSE(screen->presentedViewController());
}

TEST_F(RQMessageViewTest, PagingLinksAndTheDotsMoveWithinTheStrip)
{
    auto card = showCard(loadedMessage(pagedMessage()));
    const auto strip = card->pagingViewForModule(1);
    const auto dots = card->pageControlForModule(1);
    struct Step {
        const char* link;
        double offset;
        std::size_t dot;
    };
    // "Last" asks for five pages at once and stops at the last one; "First" nine back stops at 0.
    const Step steps[] = { { "Next", 280, 1 }, { "Last", 560, 2 }, { "First", 0, 0 } };
    for (const auto& step : steps) {
        ASSERT_TRUE(tap(step.link)) << step.link;
        // A second on the clock lets an animated scroll come to rest before the offset is read.
        // "Last" asks for no animation, but goes through the same wait.
        clock().advance(std::chrono::seconds(1));
        runPending();
        EXPECT_EQ(strip->contentOffset().x, step.offset) << step.link;
        EXPECT_EQ(dots->currentPage(), step.dot) << step.link;
    }
    // A touch right of the current dot steps one page on.
    const auto rects = dots->dotRects();
    // The strip is back on page 0, and the touch lands 4 points beyond the last dot. It must still
    // move by one page, to 280, and not jump to the page of the nearest dot. The point is
    // converted from the dots' own coordinates because touches are sent in the window's.
    down(dots->convertPoint(platform::Point { rects.back().maxX() + 4, rects.back().midY() }, nullptr));
    up(dots->convertPoint(platform::Point { rects.back().maxX() + 4, rects.back().midY() }, nullptr));
    clock().advance(std::chrono::seconds(1));
    runPending();
    EXPECT_EQ(strip->contentOffset().x, 280);
}

TEST_F(RQMessageViewTest, ThePetitionLinkSignsWithWhatIsKnownOfTheRider)
{
    LocalHttpServer campaign;
    // Stands in for the campaign service and accepts the signature with a 201 and an empty object.
    campaign.script("POST", "/api/signatures/", LocalHttpServer::Answer::json(201, "{}"));
    // The address is set for the whole client class, not for one request, so the test puts it back
    // to empty at its end; otherwise later tests would keep calling a server that is gone.
    rider::RQHttpServiceClient::setCampaignBaseURL(campaign.baseUrl());
    auto rider = rider::RQSharedRider();
    rider->setFirstName("Ana");
    rider->setLastName("Lima");
    rider->setToken("token-1");
    // The hook answers that no position is known, which is why latitude and longitude must be
    // missing from the body below.
    rider::RQApplicationHooks::shared().currentLocation = [] { return std::optional<platform::Location>(); };

    auto card = showCard(loadedMessage(pagedMessage()));
    ASSERT_TRUE(tap("Sign"));
    // The tap returns before the request has arrived, so the loop runs until the server has
    // counted one. ASSERT stops the test here if none comes, because the next line reads the last
    // request.
    ASSERT_TRUE(runUntil([&] { return campaign.requestCount("/api/signatures/") == 1; }));
    const auto request = campaign.requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("X-Auth-Params-Token"), "token-1");
    // The id is text in the link but has to be sent as the number 42. Bodies are compared as
    // parsed JSON, so the order of the keys doesn't matter, while an extra key, even one holding
    // null, would fail.
    EXPECT_EQ(platform::Json::parse(request.body), (platform::Json { { "petition_id", 42 }, { "first_name", "Ana" }, { "last_name", "Lima" } }))
        << "no e-mail and no position: neither is sent";
    rider::RQHttpServiceClient::setCampaignBaseURL({});
}

TEST_F(RQMessageViewTest, SignatureParametersCarryOnlyWhatIsGiven)
{
    const platform::Location at(platform::Coordinate2D { 52.5, 13.4 });
    // The missing first name leaves no key at all, and the location is split into two separate
    // numbers.
    EXPECT_EQ(rider::RQHttpServiceClient::signatureParameters(7, std::nullopt, "Lima", "ana@example.com", at),
        (platform::Json { { "petition_id", 7 }, { "last_name", "Lima" }, { "email", "ana@example.com" }, { "latitude", 52.5 },
            { "longitude", 13.4 } }));
    // With nothing known the result is an empty object, not null and not an object full of nulls.
    EXPECT_EQ(rider::RQHttpServiceClient::signatureParameters(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt),
        platform::Json::object());
}

TEST_F(RQMessageViewTest, TheInternalBrowserKeepsItsOwnHistory)
{
    LocalHttpServer site;
    // Paths that are not scripted get a 404, so a wrongly resolved link can't pass for one of the
    // two pages.
    site.setDefault(LocalHttpServer::Answer::text(404, ""));
    site.script("GET", "/offer", LocalHttpServer::Answer::text(200, "<html><head><title>Offer</title></head><body>"
                                                                   "<a href=\"/details\">Details</a></body></html>")
                                      .withContentType("text/html"));
    site.script("GET", "/details", LocalHttpServer::Answer::text(200, "<html><body><p>No title here</p></body></html>")
                                        .withContentType("text/html"));
    // The same page again under the same path: the browser visits /offer twice in this test, first
    // from the card and later through the back button, and both visits must show the title
    // "Offer".
    site.script("GET", "/offer", LocalHttpServer::Answer::text(200, "<html><head><title>Offer</title></head><body>"
                                                                   "<a href=\"/details\">Details</a></body></html>")
                                      .withContentType("text/html"));
    const auto json = pagedMessageBrowsingTo(site.baseUrl() + "/offer");

    auto card = showCard(loadedMessage(json));
    ASSERT_TRUE(tap("More"));
    // Lets the presentation finish, so the browser is the screen's presented controller when it is
    // read below.
    clock().advance(std::chrono::seconds(1));
    runPending();
    auto browser = std::dynamic_pointer_cast<rider::RQMessageModalWebViewController>(screen->presentedViewController());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->destinationURL(), site.baseUrl() + "/offer");
    // Not loading is also true before a load has begun, so the title is awaited as well; together
    // they show that the page really arrived.
    ASSERT_TRUE(runUntil([&] { return !browser->webView()->isLoading() && browser->pageTitle() == "Offer"; }));
    // The first page has nothing before or after it. The blank page a web view may start from must
    // not count as a step back.
    EXPECT_FALSE(browser->backButton()->isEnabled());
    EXPECT_FALSE(browser->forwardButton()->isEnabled());

    ASSERT_TRUE(tap("Details"));
    // This page has no title to wait for, so its address is the sign that it arrived. The relative
    // link "/details" must resolve against the site that served the page.
    ASSERT_TRUE(runUntil([&] { return !browser->webView()->isLoading() && browser->currentURL() == site.baseUrl() + "/details"; }));
    EXPECT_EQ(browser->pageTitle(), "") << "a page without a title gives none";
    EXPECT_TRUE(browser->backButton()->isEnabled());

    ASSERT_TRUE(tap(*browser->backButton()));
    ASSERT_TRUE(runUntil([&] { return !browser->webView()->isLoading() && browser->pageTitle() == "Offer"; }));
    // Going back leads to the start of the history, so back is off again, and the page just left
    // can now be reached with forward.
    EXPECT_FALSE(browser->backButton()->isEnabled());
    EXPECT_TRUE(browser->forwardButton()->isEnabled());

    // Gives running animations time to end, so the picture compared next doesn't depend on when it
    // was taken.
    clock().advance(std::chrono::seconds(1));
    runPending();
    expectLooksLike(*platform::Renderer::renderView(*browser->view()), snapshotsBeside(__FILE__), "message_browser_375x667.png");
}

// The share button slides the callout in over the page, pointing at the button; its close button
// takes it away and leaves the page as it was.
TEST_F(RQMessageViewTest, TheBrowsersShareCalloutSlidesInOverThePage)
{
    LocalHttpServer site;
    // One answer serves whatever path is asked for, so each pass of the loop can load the offer
    // again.
    site.setDefault(LocalHttpServer::Answer::text(200, "<html><head><title>Offer</title></head><body style=\"font-family:sans-serif\">"
                                                       "<h2>Spring rides</h2><p>Every ride this weekend.</p></body></html>")
                        .withContentType("text/html"));
    const auto json = pagedMessageBrowsingTo(site.baseUrl() + "/offer");

    for (const auto& [width, height, name] : { std::tuple { 375.0, 667.0, "message_browser_share_callout_375x667.png" },
             std::tuple { 320.0, 568.0, "message_browser_share_callout_320x568.png" } }) {
        SCOPED_TRACE(name);
        // The screen and the window are both resized before the card is made, so the card, the
        // browser and the callout are laid out for the new size from the start.
        platform::Screen::main().setSize({ width, height });
        window().setFrame(platform::Rect(0, 0, width, height));
        showCard(loadedMessage(json));
        ASSERT_TRUE(tap("More"));
        clock().advance(std::chrono::seconds(1));
        runPending();
        auto browser = std::dynamic_pointer_cast<rider::RQMessageModalWebViewController>(screen->presentedViewController());
        ASSERT_TRUE(browser);
        ASSERT_TRUE(runUntil([&] { return !browser->webView()->isLoading() && browser->pageTitle() == "Offer"; }));
        EXPECT_FALSE(platform::Accessibility::findOnScreen("SEND AS EMAIL")) << "the callout waits for the share button";

        ASSERT_TRUE(tap(*browser->shareButton()));
        // The page blurs behind the callout, the share button left out of the blurred picture.
        const auto& backdrop = *browser->shareView()->backgroundButton();
        // The blurred picture is not expected right after the tap but waited for, so the test goes
        // on only once the backdrop has its image.
        ASSERT_TRUE(runUntil([&] { return backdrop.imageForState(platform::ControlState::Normal) != nullptr; }));
        // The button may be left out of the picture, but it must itself be visible once the
        // picture exists.
        EXPECT_FALSE(browser->shareButton()->isHidden());
        clock().advance(std::chrono::seconds(1));
        runPending();
        for (const char* row : { "SEND AS MESSAGE", "SEND AS EMAIL", "FACEBOOK", "TWITTER" })
            EXPECT_TRUE(platform::Accessibility::findOnScreen(row)) << row;
        expectLooksLike(*platform::Renderer::renderView(*browser->view()), snapshotsBeside(__FILE__), name);

        ASSERT_TRUE(tap("web view controller close share button"));
        clock().advance(std::chrono::seconds(1));
        runPending();
        EXPECT_FALSE(platform::Accessibility::findOnScreen("SEND AS EMAIL"));
        // Opening and closing the callout must not navigate: the browser still stands on the
        // address it was opened with.
        EXPECT_EQ(browser->currentURL(), site.baseUrl() + "/offer");
        // Leaving, the browser takes away any loading view a share left; there is no window's here.
        expectUnsetSeam("RQPaymentWindowSeam.hideLoading");
        // The title bar's right button closes the browser. The expectation above has to be
        // declared before this tap, since the closing is what sets off the call.
        ASSERT_TRUE(tap(*browser->titleBar()->rightButton()));
        clock().advance(std::chrono::seconds(1));
        runPending();
        EXPECT_FALSE(screen->presentedViewController());
    }
    // The main screen is shared by the tests in the process, so its size goes back to 375 by 667
    // for those that follow.
    platform::Screen::main().setSize(platform::Screen::kSize375x667);
}

TEST_F(RQMessageViewTest, TheCardWithPagedModulesAndItsDots)
{
    // Just the window is resized here, and the card takes its width from the window's bounds, so
    // the screen's size needs no restoring at the end.
    for (const auto& [width, height, name] : { std::tuple { 375.0, 667.0, "message_card_375x667.png" },
             std::tuple { 320.0, 568.0, "message_card_320x568.png" } }) {
        window().setFrame(platform::Rect(0, 0, width, height));
        auto card = showCard(loadedMessage(pagedMessage()));
        // Centres the card vertically and leaves its height alone: a card 300 high in a window of
        // 667 would start at (667 - 300) / 2 = 183.5.
        card->setFrame(platform::Rect(0, (height - card->frame().height()) / 2, width, card->frame().height()));
        screen->view()->setBackgroundColor(platform::Color::rgb(0.55, 0.6, 0.65));
        // The condition is never true, so this simply runs the loop for 200 milliseconds, letting
        // pending drawing finish before the picture is taken. The result is ignored because
        // running out of time is what is wanted.
        runUntil([] { return false; }, std::chrono::milliseconds(200));
        expectLooksLike(*platform::Renderer::renderView(*screen->view()), snapshotsBeside(__FILE__), name);
        card->removeFromSuperview();
    }
}

} // namespace
} // namespace tavo::test
