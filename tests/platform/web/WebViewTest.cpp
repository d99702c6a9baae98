/*
 * Exercises the web view from load call to pixels: string and HTTP loads, layout, titles, links,
 * forms, pictures, scrolling and transparency. A load first asks the delegate, then reports its
 * start; a worker builds the page, and the main run loop takes it over and reports the finish. The
 * recording delegate notes these steps, and tests wait by turning the run loop until the view is
 * idle or a finish is noted. Tests that touch the page put the view in a window first, through
 * show().
 */
#include "platform/web/WebView.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/graphics/Image.h"
#include "platform/net/URLCache.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "platform/web/WebResourceLoader.h"
#include "support/LocalHttpServer.h"
#include "support/PlatformTest.h"

#include <algorithm>

namespace {

using namespace platform;
using tavo::test::LocalHttpServer;

// The parts of a request that tests compare, copied out so they outlast the delegate call.
struct Navigation {
    std::string url;
    std::string method;
    std::string body;
    WebNavigationType type;
};

// Records what the web view tells its delegate, and answers navigations as told.
struct RecordingWebDelegate : WebViewDelegate {
    // Kept apart from the events, so the order of start, finish and fail can be compared without
    // the questions asked in between.
    std::vector<Navigation> navigations;
    std::vector<std::string> events;
    // Left empty, it lets every navigation go ahead. Tests that touch several links set it to
    // refuse clicks, which keeps the page in place.
    std::function<bool(const HttpRequest&, WebNavigationType)> decide;

    bool webViewShouldStartLoad(WebView&, const HttpRequest& request, WebNavigationType type) override
    {
        navigations.push_back({ request.url, request.method, request.body, type });
        return decide ? decide(request, type) : true;
    }
    void webViewDidStartLoad(WebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(WebView&) override { events.push_back("finish"); }
    void webViewDidFailLoad(WebView&, const Error& error) override
    {
        // The code is part of the string, so a test can compare it exactly or look only at the
        // "fail " in front.
        events.push_back("fail " + std::to_string(error.code));
    }
};

class WebViewTest : public tavo::test::PlatformTest {
protected:
    std::shared_ptr<WebView> web;
    std::shared_ptr<RecordingWebDelegate> delegate = std::make_shared<RecordingWebDelegate>();

    void SetUp() override
    {
        PlatformTest::SetUp();
        web = WebView::create({ 0, 0, 320, 480 });
        web->setDelegate(delegate);
    }

    // Waits for the end of loading, which a failure brings about as well. A test that depends on
    // success has to check finished() or the page itself.
    void loadAndFinish(const std::string& html, std::optional<std::string> base = std::nullopt)
    {
        web->loadHTMLString(html, std::move(base));
        ASSERT_TRUE(runUntil([&] { return !web->isLoading(); }));
    }
    // Looks through all events so far, so an earlier page's finish counts too. Clear the events
    // before waiting for a second load.
    bool finished() const { return std::ranges::count(delegate->events, std::string("finish")) > 0; }
    // Lets the workers finish every page they are building; what they built waits on the main
    // queue until the test runs it.
    static void letWorkersFinish()
    {
        // This blocks without turning the main run loop, so a test can look at the moment when a
        // page is built but not yet taken over.
        OperationQueue::global(OperationQueue::Priority::Default)->waitUntilAllOperationsAreFinished();
    }

    // Shows the web view in a window and touches the screen at `point` of the web view.
    void show()
    {
        // The window is made at the first touch and then reused. Tests that never touch leave the
        // view without one.
        if (!m_window) {
            m_window = Window::create(Rect { 0, 0, 320, 480 });
            m_window->addSubview(web);
            m_window->makeKeyAndVisible();
        }
        m_window->layoutIfNeeded();
    }
    // The point is relative to the view's frame, not to the page, so on a scrolled page it hits
    // whatever has moved there.
    void touch(Point point)
    {
        show();
        const Point screen = web->convertPoint(point, nullptr);
        Window::sendScreenTouch(1, TouchPhase::Began, screen);
        Window::sendScreenTouch(1, TouchPhase::Ended, screen);
    }
    // Touches the link whose words are `label`, found as the headless host finds it.
    void touchLink(const std::string& label)
    {
        show();
        auto link = Accessibility::findOnScreen(label);
        ASSERT_TRUE(link) << "no link \"" << label << "\" on screen";
        // The centre is converted to the web view's coordinates because touch() converts from
        // those to the screen's.
        touch(link->convertPoint(link->bounds().center(), web.get()));
    }

private:
    std::shared_ptr<Window> m_window;
};

// Offers an inline link, a block link and a relative one inside a sentence. The relative link
// resolves only if the page is loaded with a base.
const char* const kWebViewTestLinksPage = R"(<html><head><title>Links</title></head>
<body style="margin:0">
<p style="margin:0;height:40px"><a href="native://accept_surge">Accept</a></p>
<a href="https://example.com/help" style="display:block;height:40px">Help</a>
<p style="margin:0">Read <a href="terms.html">the terms</a> first.</p>
</body></html>)";

TEST_F(WebViewTest, AStringLoadAsksTheDelegateThenStartsAndFinishesFromTheRunLoop)
{
    web->loadHTMLString("<p>Hello</p>", std::nullopt);
    // The delegate has been asked by the time the load call returns, so no waiting is needed here.
    // A string without a base goes by about:blank.
    ASSERT_EQ(delegate->navigations.size(), 1u);
    EXPECT_EQ(delegate->navigations[0].url, "about:blank");
    EXPECT_EQ(delegate->navigations[0].type, WebNavigationType::Other);
    EXPECT_EQ(delegate->events, std::vector<std::string> { "start" }) << "the finish never comes from inside the load call";
    EXPECT_TRUE(web->isLoading());
    ASSERT_TRUE(runUntil([&] { return finished(); }));
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "start", "finish" }));
    EXPECT_FALSE(web->isLoading());
    ASSERT_TRUE(web->request());
    EXPECT_EQ(web->request()->url, "about:blank");

    web->loadHTMLString("<p>Hello</p>", "https://pages.example/surge/");
    // With a base, that URL is what the delegate is asked about. Again the question comes during
    // the call.
    EXPECT_EQ(delegate->navigations.back().url, "https://pages.example/surge/");
}

TEST_F(WebViewTest, ARefusedLoadChangesNothing)
{
    loadAndFinish("<title>First</title>");
    delegate->decide = [](const HttpRequest&, WebNavigationType) { return false; };
    delegate->events.clear();
    web->loadHTMLString("<title>Second</title>", std::nullopt);
    // Gives anything the refused load might have queued a chance to run, so that the empty list
    // below means something.
    runPending();
    EXPECT_TRUE(delegate->events.empty());
    EXPECT_EQ(web->title(), "First");
}

TEST_F(WebViewTest, APageIsLaidOutByAWorkerAndTakenOverOnlyThroughTheRunLoop)
{
    // The two pages differ in title and height, so title, content height and scroll size each tell
    // which page is in place.
    loadAndFinish(R"(<title>First</title><body style="margin:0"><div style="height:100px"></div></body>)");
    delegate->events.clear();
    web->loadHTMLString(R"(<title>Second</title><body style="margin:0"><div style="height:300px"></div></body>)", std::nullopt);
    letWorkersFinish();
    EXPECT_EQ(web->title(), "First") << "the main thread builds nothing itself";
    EXPECT_EQ(web->contentHeight(), 100);
    EXPECT_EQ(web->scrollView()->contentSize().height, 100);
    EXPECT_TRUE(web->isLoading());
    // Only now does the main queue run, and title, height and scroll size change over together.
    runPending();
    EXPECT_EQ(web->title(), "Second");
    EXPECT_EQ(web->contentHeight(), 300);
    EXPECT_EQ(web->scrollView()->contentSize().height, 300);
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "start", "finish" }));
}

TEST_F(WebViewTest, APageNoLongerWantedWhileItIsBuiltIsDropped)
{
    loadAndFinish("<title>Shown</title>");
    delegate->events.clear();

    // A newer load: only its page is shown, and it finishes once.
    web->loadHTMLString("<title>Older</title>", std::nullopt);
    // Both loads report a start, but the overtaken one ends in silence: neither finish nor fail is
    // sent for it.
    web->loadHTMLString("<title>Newer</title>", std::nullopt);
    letWorkersFinish();
    runPending();
    EXPECT_EQ(web->title(), "Newer");
    EXPECT_EQ(delegate->events, (std::vector<std::string> { "start", "start", "finish" }));

    // A stopped load: the page shown stays.
    delegate->events.clear();
    web->loadHTMLString("<title>Stopped</title>", std::nullopt);
    // Stopping is silent as well: after the start the delegate hears nothing more.
    web->stopLoading();
    letWorkersFinish();
    runPending();
    EXPECT_EQ(web->title(), "Newer");
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(delegate->events, std::vector<std::string> { "start" });

    // A web view let go: its page goes with it.
    delegate->events.clear();
    web->loadHTMLString("<title>Gone</title>", std::nullopt);
    // The weak pointer expires at once, which shows that the pending build doesn't keep the view
    // alive. Running the queue afterwards checks that the finished page copes with having no view
    // to go to.
    std::weak_ptr<WebView> gone = web;
    web.reset();
    EXPECT_TRUE(gone.expired());
    letWorkersFinish();
    runPending();
    EXPECT_EQ(delegate->events, std::vector<std::string> { "start" });
}

TEST_F(WebViewTest, AViewResizedWhileItsPageIsBuiltFinishesWithThePageAtItsNewWidth)
{
    // At a width of 100 the sentence needs several lines of 20. The view is widened after the
    // worker has laid the page out but before the main thread takes it, so a finish with the old
    // layout would show a height above 20.
    web->setFrame({ 0, 0, 100, 480 });
    web->loadHTMLString(R"(<body style="margin:0;line-height:20px">Your driver is arriving in a few minutes</body>)", std::nullopt);
    letWorkersFinish();
    web->setFrame({ 0, 0, 320, 480 });
    web->layoutIfNeeded();
    ASSERT_TRUE(runUntil([&] { return finished(); }));
    EXPECT_EQ(web->contentHeight(), 20);
    EXPECT_EQ(web->scrollView()->contentSize().width, 320);
}

TEST_F(WebViewTest, TitleAndBodyHeightComeFromTheLaidOutPageAndNothingElseIsEvaluated)
{
    loadAndFinish(R"(<html><head><title> Surge  pricing </title></head>
        <body style="margin:10px;padding:5px"><div style="height:200px"></div></body></html>)");
    EXPECT_EQ(web->evaluate("document.title"), web->title());
    // Only the word is looked for, so the test doesn't settle how the spaces in the title are
    // treated.
    EXPECT_NE(web->title().find("Surge"), std::string::npos);
    // 200 for the div plus 5 of padding above and below make 210; the margins of 10 would have
    // made it 230.
    EXPECT_EQ(web->contentHeight(), 210) << "the body's box: its content and padding, not its margins";
    // Blanks around the expression and a closing semicolon are accepted.
    EXPECT_EQ(web->evaluate(" document.body.offsetHeight; "), "210");

    // An assignment begins like the known expression but must not pass for it. The answer is no
    // value, not an empty string, and the log says why.
    EXPECT_EQ(web->evaluate("document.title = 'x'"), std::nullopt);
    EXPECT_EQ(web->evaluate("alert(1)"), std::nullopt);
    const auto lines = loggedLines();
    EXPECT_TRUE(std::ranges::any_of(lines, [](const std::string& line) { return line.find("no scripts run") != std::string::npos; }));
}

TEST_F(WebViewTest, ALineBreakStartsANewLine)
{
    // The same words without a break fit on one line, so the 40 that follows can come only from
    // the <br>.
    loadAndFinish(R"(<body style="margin:0;line-height:20px">first second</body>)");
    EXPECT_EQ(web->contentHeight(), 20);
    loadAndFinish(R"(<body style="margin:0;line-height:20px">first<br>second</body>)");
    EXPECT_EQ(web->contentHeight(), 40);
}

TEST_F(WebViewTest, APageWithScriptsRunsNone)
{
    // Each script would leave a trace: a changed title from the head or onload, a height of 900,
    // or 400 more from document.write.
    loadAndFinish(R"(<html><head><title>Kept</title>
        <script>document.title = "Changed"; document.body.style.height = "900px";</script></head>
        <body onload="document.title='Loaded'" style="margin:0"><div style="height:50px"></div>
        <script>document.write("<div style='height:400px'>written</div>")</script></body></html>)");
    EXPECT_EQ(web->title(), "Kept");
    EXPECT_EQ(web->contentHeight(), 50) << "no script wrote into the page, and no script's text shows";
}

TEST_F(WebViewTest, ATouchedLinkReachesTheDelegateAsLinkClickedWithItsURL)
{
    // Refusing the clicks keeps the page in place for the next touch.
    delegate->decide = [](const HttpRequest&, WebNavigationType type) { return type != WebNavigationType::LinkClicked; };
    loadAndFinish(kWebViewTestLinksPage, "https://pages.example/surge/");
    delegate->navigations.clear();

    touchLink("Accept");
    touchLink("Help");
    touchLink("the terms");
    touch({ 300, 20 }); // beside the first link, on no link
    // Four touches, three navigations: the one beside the link asks nothing.
    ASSERT_EQ(delegate->navigations.size(), 3u);
    EXPECT_EQ(delegate->navigations[0].url, "native://accept_surge");
    EXPECT_EQ(delegate->navigations[1].url, "https://example.com/help");
    // The relative terms.html is resolved against the base, whose closing slash keeps surge/ in
    // the path.
    EXPECT_EQ(delegate->navigations[2].url, "https://pages.example/surge/terms.html");
    for (const auto& navigation : delegate->navigations)
        EXPECT_EQ(navigation.type, WebNavigationType::LinkClicked);
}

TEST_F(WebViewTest, ARelativeLinkOnAPageWithoutABaseNamesNothing)
{
    loadAndFinish(kWebViewTestLinksPage);
    delegate->navigations.clear();
    touchLink("the terms");
    EXPECT_TRUE(delegate->navigations.empty());
    // An absolute link on the same page does get through, so the empty list above is not just a
    // touch that missed.
    touchLink("Accept");
    ASSERT_EQ(delegate->navigations.size(), 1u);
    EXPECT_EQ(delegate->navigations[0].url, "native://accept_surge");
}

TEST_F(WebViewTest, AnAllowedLinkThatIsNoWebPageFailsWithoutRunningOrOpeningAnything)
{
    std::vector<std::string> opened;
    // Stands in for the system's opener: it notes the URL and claims success, so a link that
    // wrongly left the application would show up in the list.
    Application::shared().setURLOpener([&](const std::string& url) { opened.push_back(url); return true; });
    loadAndFinish(R"(<a href="javascript:document.title='x'" style="display:block">Run</a>)");
    delegate->events.clear();
    touchLink("Run");
    // The delegate has allowed the click, so it is the view itself that has to turn the URL down.
    EXPECT_EQ(delegate->navigations.back().type, WebNavigationType::LinkClicked);
    // The fail comes without a start, since no load ever began.
    EXPECT_EQ(delegate->events, std::vector<std::string> { "fail " + std::to_string(kURLErrorUnsupportedURL) });
    EXPECT_TRUE(opened.empty());
    // The page has no title of its own; had the link's script run, it would be "x".
    EXPECT_EQ(web->title(), "");
}

TEST_F(WebViewTest, OnlyWebAndMailLinksOpenOutsideTheApplication)
{
    std::vector<std::string> opened;
    Application::shared().setURLOpener([&](const std::string& url) { opened.push_back(url); return true; });
    const struct {
        const char* url;
        bool opens;
    } cases[] = {
        { "https://example.com/fares", true },
        { "HTTP://example.com/", true },
        { "mailto:help@example.com", true },
        { "javascript:alert(1)", false },
        { "file:///etc/passwd", false },
        { "tel:+15555550100", false },
        { "native://accept_surge", false },
        { "tavo://open", false },
        { "data:text/html,<p>x</p>", false },
        { "mailto:", false },
        { "https://", false },
        { "", false },
        { "example.com/fares", false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WebView::isExternallyOpenable(c.url), c.opens) << c.url;
        // The question and the act must agree row by row, so a URL judged unfit never reaches the
        // opener.
        EXPECT_EQ(WebView::openExternally(c.url), c.opens) << c.url;
    }
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        if (c.opens)
            expected.push_back(c.url);
    }
    EXPECT_EQ(opened, expected);
    const auto lines = loggedLines();
    EXPECT_TRUE(std::ranges::any_of(lines, [](const std::string& line) { return line.find("scheme \"tel\"") != std::string::npos; }));
}

TEST_F(WebViewTest, ASubmittedFormIsPutToTheDelegateAndPostedWithItsFields)
{
    LocalHttpServer server;
    server.script("POST", "/accept", LocalHttpServer::Answer::text(200, "<title>Accepted</title>").withContentType("text/html"));
    loadAndFinish(R"(<form method="post" action="/accept">
        <input type="hidden" name="fare" value="88 12&x">
        <input type="checkbox" name="terms" checked>
        <input type="checkbox" name="news">
        <input type="text" name="note" value="ok" disabled>
        <button type="submit" name="choice" value="yes" style="display:block;height:40px">Accept</button>
        </form>)",
        server.baseUrl() + "/surge");
    delegate->navigations.clear();
    // The form page's own finish has to go, or finished() below would be true before the answer
    // arrives.
    delegate->events.clear();
    touch({ 40, 20 });
    ASSERT_EQ(delegate->navigations.size(), 1u);
    // A reference into the vector, valid only until another navigation is added, so it is read
    // before the run loop turns again.
    const auto& submission = delegate->navigations[0];
    EXPECT_EQ(submission.type, WebNavigationType::FormSubmitted);
    EXPECT_EQ(submission.method, "POST");
    EXPECT_EQ(submission.url, server.baseUrl() + "/accept");
    // The fields follow page order. In "88 12&x" the blank becomes + and the ampersand %26; the
    // ticked box without a value sends "on"; the unticked box and the disabled field are left out;
    // the pressed button adds choice=yes.
    EXPECT_EQ(submission.body, "fare=88+12%26x&terms=on&choice=yes");
    ASSERT_TRUE(runUntil([&] { return finished(); }));
    EXPECT_EQ(web->title(), "Accepted");
    ASSERT_EQ(server.requestCount("/accept"), 1u);
    // The server must receive the very body the delegate was shown.
    EXPECT_EQ(server.requests().back().body, "fare=88+12%26x&terms=on&choice=yes");
    EXPECT_EQ(server.requests().back().header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(WebViewTest, APageLoadsOverHttpWithItsStyleSheetsAndPicturesBeforeItFinishes)
{
    LocalHttpServer server;
    server.script("GET", "/page", LocalHttpServer::Answer::text(200, R"(<html><head><title>Remote</title>
        <link rel="stylesheet" href="/style/main.css"></head>
        <body><img src="/pin.svg"><div class="tall"></div></body></html>)").withContentType("text/html"));
    // The import makes a chain: the page names main.css, which names more.css, which alone gives
    // .tall its height. Each address is relative to the one before.
    server.script("GET", "/style/main.css",
        LocalHttpServer::Answer::text(200, "@import url(more.css); body { margin: 0; }").withContentType("text/css"));
    server.script("GET", "/style/more.css", LocalHttpServer::Answer::text(200, ".tall { height: 300px; }").withContentType("text/css"));
    server.script("GET", "/pin.svg",
        LocalHttpServer::Answer::text(200, R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="30"><rect width="20" height="30" fill="red"/></svg>)")
            .withContentType("image/svg+xml"));
    HttpRequest request;
    request.url = server.baseUrl() + "/page";
    web->loadRequest(request);
    EXPECT_EQ(delegate->navigations.back().type, WebNavigationType::Other);
    ASSERT_TRUE(runUntil([&] { return finished(); }));
    EXPECT_EQ(web->title(), "Remote");
    EXPECT_EQ(server.requestCount("/style/more.css"), 1u) << "a style sheet's import is fetched too";
    // 300 for the div and 30 for the picture make 330. Without the second sheet or the picture the
    // height falls short; the room up to 340 allows for the line the picture sits on.
    EXPECT_GE(web->contentHeight(), 330) << "both sheets and the picture's height in points shape the page";
    EXPECT_LT(web->contentHeight(), 340);
}

TEST_F(WebViewTest, AMissingOrBrokenPictureLeavesAnEmptyPlaceAndThePageFinishes)
{
    LocalHttpServer server;
    // The type claims a PNG but the bytes are text, so fetching works and decoding fails. The
    // missing picture has no scripted answer at all.
    server.script("GET", "/broken.png", LocalHttpServer::Answer::text(200, "not a picture").withContentType("image/png"));
    loadAndFinish(R"(<body style="margin:0"><img src="/missing.png"><img src="/broken.png" width="40" height="40">
        <div style="background:url(/missing.png) repeat;height:30px"></div><p>Still here</p></body>)",
        server.baseUrl() + "/");
    EXPECT_TRUE(finished());
    EXPECT_EQ(server.requestCount("/missing.png"), 1u) << "one fetch for the picture named twice";
    // Drawing has to cope with both pictures being absent, not just layout.
    auto picture = Renderer::renderView(*web);
    ASSERT_TRUE(picture);
    EXPECT_GT(web->contentHeight(), 30);
}

TEST_F(WebViewTest, APageThatCannotBeFetchedFailsAndTheShownPageStays)
{
    loadAndFinish("<title>Shown</title>");
    LocalHttpServer server;
    const auto url = server.baseUrl() + "/gone";
    // The connection is closed without an answer, so the load fails after it has started.
    server.setDefault(LocalHttpServer::Answer::closeConnection());
    delegate->events.clear();
    HttpRequest request;
    request.url = url;
    web->loadRequest(request);
    ASSERT_TRUE(runUntil([&] { return !web->isLoading(); }));
    ASSERT_EQ(delegate->events.size(), 2u);
    EXPECT_EQ(delegate->events[0], "start");
    // rfind from position 0 tests for the beginning only; which error code a closed connection
    // yields is left open.
    EXPECT_EQ(delegate->events[1].rfind("fail ", 0), 0u);
    EXPECT_EQ(web->title(), "Shown");
}

TEST_F(WebViewTest, BundledAssetsComeFromTheSharedCacheWithoutTheNetwork)
{
    // Nothing listens at this address: only the cache can answer.
    const std::string css = "https://assets.invalid/pages.css";
    // The cached answer is stored under the same address the page links to. Names ending in
    // .invalid are reserved and never resolve.
    HttpRequest cssRequest;
    cssRequest.url = css;
    URLCache::shared()->storeCachedResponse(
        std::make_shared<const CachedURLResponse>(CachedURLResponse::make(css, "text/css", "div { height: 120px; }")), cssRequest);
    loadAndFinish(R"(<link rel="stylesheet" href="https://assets.invalid/pages.css"><body style="margin:0"><div></div></body>)");
    // The empty div has no height of its own, so 120 proves that the cached sheet was applied.
    EXPECT_EQ(web->contentHeight(), 120);
}

// Answers every request with one page, at once, and counts what it was asked.
struct OnePageLoader : WebResourceLoader {
    std::vector<std::string> urls;
    void load(const HttpRequest& request, Completion completion) override
    {
        urls.push_back(request.url);
        HttpResponse response;
        response.statusCode = 200;
        response.url = request.url;
        response.body = "<title>From the application's loader</title>";
        // Called before load() returns, so the view has to cope with an answer that arrives in the
        // middle of its own request.
        completion(response);
    }
};

TEST_F(WebViewTest, TheApplicationsLoaderServesEveryWebViewMadeAfterItIsInstalled)
{
    auto loader = std::make_shared<OnePageLoader>();
    // Installed before the view is made: the promise covers views created from here on, not the
    // fixture's own.
    WebResourceLoader::setShared(loader);
    auto later = WebView::create({ 0, 0, 320, 480 });
    EXPECT_EQ(later->resourceLoader(), loader);
    HttpRequest request;
    request.url = "https://pages.example/terms";
    later->loadRequest(request);
    ASSERT_TRUE(runUntil([&] { return !later->isLoading(); }));
    EXPECT_EQ(later->title(), "From the application's loader");
    // One entry: the page itself went through the loader, once, and nothing else was asked for.
    EXPECT_EQ(loader->urls, std::vector<std::string> { "https://pages.example/terms" });
    later->setResourceLoader(nullptr);
    EXPECT_EQ(later->resourceLoader(), loader) << "unset, a view goes back to the shared loader";
}

TEST_F(WebViewTest, ALongPageScrollsAndItsLinksMoveWithIt)
{
    delegate->decide = [](const HttpRequest&, WebNavigationType type) { return type != WebNavigationType::LinkClicked; };
    loadAndFinish(R"(<body style="margin:0"><div style="height:1000px"></div>
        <a href="native://show_fare_estimate" style="display:block;height:40px">Estimate</a></body>)");
    EXPECT_EQ(web->scrollView()->contentSize().height, 1040);
    // Unscrolled, 460 falls inside the empty 1000-high div. The one navigation counted is the
    // page's own load.
    touch({ 10, 460 });
    EXPECT_TRUE(delegate->navigations.size() == 1) << "the link lies below the frame";
    // 560 is as far as the page scrolls: 1040 less the frame's 480. The link, at 1000 to 1040 on
    // the page, now shows at 440 to 480, so the same touch at 460 hits its middle.
    web->scrollView()->setContentOffset({ 0, 560 });
    touch({ 10, 460 });
    ASSERT_EQ(delegate->navigations.size(), 2u);
    EXPECT_EQ(delegate->navigations.back().url, "native://show_fare_estimate");
}

TEST_F(WebViewTest, APageLoadedBeforeTheViewIsSizedIsLaidOutAgainAtItsWidth)
{
    web->setFrame({ 0, 0, 100, 480 });
    loadAndFinish(R"(<body style="margin:0;line-height:20px">Your driver is arriving in a few minutes</body>)");
    const double narrow = web->contentHeight();
    EXPECT_GT(narrow, 20);
    web->setFrame({ 0, 0, 320, 480 });
    // Asks for a layout at the new width but doesn't wait for it; until the run loop delivers it,
    // the old height holds.
    web->layoutIfNeeded();
    EXPECT_EQ(web->contentHeight(), narrow) << "the page as it was stays until its new layout comes back";
    // Waits for the height and not for isLoading(), because laying out again is no new load.
    ASSERT_TRUE(runUntil([&] { return web->contentHeight() == 20; }));
    EXPECT_EQ(web->scrollView()->frame().size.width, 320);
}

TEST_F(WebViewTest, ATransparentViewDrawsOnlyThePagesOwnBackgrounds)
{
    loadAndFinish(R"(<body style="margin:0"><div style="height:20px;background:#ff0000"></div></body>)");
    const auto pixelAlpha = [](const Image& image, int x, int y) {
        // Rows are stride() bytes apart and a pixel takes four, the last of them alpha.
        return image.pixelData()[y * image.stride() + x * 4 + 3];
    };
    auto opaque = Renderer::renderView(*web, 1);
    // Row 100 lies below the 20-high red band, where the page paints nothing: filled while the
    // view is opaque, clear once it isn't.
    EXPECT_EQ(pixelAlpha(*opaque, 10, 100), 255);
    web->setOpaque(false);
    auto clear = Renderer::renderView(*web, 1);
    EXPECT_EQ(pixelAlpha(*clear, 10, 100), 0);
    EXPECT_EQ(pixelAlpha(*clear, 10, 10), 255) << "the page's own red band";
}

TEST_F(WebViewTest, ReloadAsksTheDelegateWithReload)
{
    loadAndFinish("<title>Again</title>");
    web->reload();
    // The delegate is asked during the call, as with a first load, but with its own type. A page
    // given as a string can be reloaded too, and comes back with its title.
    EXPECT_EQ(delegate->navigations.back().type, WebNavigationType::Reload);
    ASSERT_TRUE(runUntil([&] { return !web->isLoading(); }));
    EXPECT_EQ(web->title(), "Again");
}

} // namespace
