// The sandbox's surge and confirmation pages as the web view shows them: what a rider sees and
// where each of their links goes.

#include "platform/web/WebView.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "sandbox/SurgePages.h"
#include "support/PlatformTest.h"
#include "support/Snapshots.h"

namespace {

using namespace platform;
using namespace tavo::sandbox;

// Clicked links are recorded but refused, so the page stays in place and its links can be tapped
// one after another. Other navigations are allowed, or the page itself would not load.
struct LinkRecorder : WebViewDelegate {
    std::vector<std::pair<std::string, WebNavigationType>> navigations;
    bool webViewShouldStartLoad(WebView&, const HttpRequest& request, WebNavigationType type) override
    {
        navigations.emplace_back(request.url, type);
        return type != WebNavigationType::LinkClicked;
    }
};

class WebViewServicePagesTest : public tavo::test::PlatformTest {
protected:
    std::shared_ptr<Window> window;
    std::shared_ptr<WebView> web;
    std::shared_ptr<LinkRecorder> recorder = std::make_shared<LinkRecorder>();

    void SetUp() override
    {
        PlatformTest::SetUp();
        window = Window::create(Rect { 0, 0, 375, 667 });
        // The surge screen's panel colour behind a page loaded as the surge screen loads it.
        window->setBackgroundColor(Color::fromHex(0xf3f4f6));
        // The view starts 64 below the top and fills the rest of the window: 64 + 603 = 667.
        web = WebView::create({ 0, 64, 375, 603 });
        // Without an opaque background the window's colour shows through wherever the page paints
        // nothing, which the snapshots then capture.
        web->setOpaque(false);
        web->setBackgroundColor(Color::clear());
        web->setDelegate(recorder);
        window->addSubview(web);
        window->makeKeyAndVisible();
    }
    void show(const std::string& html)
    {
        web->loadHTMLString(html, std::nullopt);
        ASSERT_TRUE(runUntil([&] { return !web->isLoading(); }));
        window->layoutIfNeeded();
        // Loading the string asks the delegate too. That entry is dropped, so what is recorded
        // from here on comes from taps.
        recorder->navigations.clear();
    }
    // Taps the link and returns the URL the delegate was asked about. When something goes wrong it
    // returns words instead, so a failed comparison says whether the link was missing, silent or
    // of another type.
    std::string tap(const std::string& label)
    {
        auto link = Accessibility::findOnScreen(label);
        if (!link || !Accessibility::isVisibleOnScreen(*link))
            return "no link " + label;
        const Point at = link->convertPoint(link->bounds().center(), nullptr);
        Window::sendScreenTouch(1, TouchPhase::Began, at);
        Window::sendScreenTouch(1, TouchPhase::Ended, at);
        // The run loop is not turned after the touch, so the link has to reach the delegate while
        // the touch is being sent.
        if (recorder->navigations.empty())
            return "nothing";
        auto [url, type] = recorder->navigations.back();
        // Cleared so that a later tap that does nothing isn't credited with this one's URL.
        recorder->navigations.clear();
        return type == WebNavigationType::LinkClicked ? url : "not a link click: " + url;
    }
};

TEST_F(WebViewServicePagesTest, TheSurgePageShowsItsOfferAndEachLinkNamesItsAction)
{
    show(surgePageHtml({ .multiplier = "1.8", .fareId = "8812", .expiresInSeconds = 120 }));
    EXPECT_EQ(web->title(), "Surge pricing");
    EXPECT_LT(web->contentHeight(), 603) << "the whole offer fits on the screen";
    // The whole window is drawn, not just the web view, so the colour behind the transparent page
    // is part of the picture.
    tavo::test::expectLooksLike(*Renderer::renderView(*window), tavo::test::snapshotsBeside(__FILE__), "surge-page.png");

    const struct {
        const char* label;
        const char* url;
    } links[] = {
        { "Accept 1.8x", kSurgeAcceptLink },
        { "Get a fare estimate", kSurgeFareEstimateLink },
        { "Not now", kSurgeCancelLink },
    };
    // One loaded page serves all three taps, which works because the recorder refuses each click.
    for (const auto& link : links)
        EXPECT_EQ(tap(link.label), link.url) << link.label;
}

TEST_F(WebViewServicePagesTest, TheSobrietyVariantAsksForTheTestInsteadOfAccepting)
{
    // The multiplier 2.3 is part of both labels: the one that must be there and the accept link
    // that must not.
    show(surgePageHtml({ .multiplier = "2.3", .fareId = "7", .expiresInSeconds = std::nullopt, .sobrietyTest = true }));
    EXPECT_EQ(tap("Type 2.3 to accept"), kSurgeSobrietyTestLink);
    EXPECT_EQ(Accessibility::findOnScreen("Accept 2.3x"), nullptr);
}

TEST_F(WebViewServicePagesTest, TheConfirmationPageConfirmsOrCloses)
{
    show(confirmationPageHtml({ .productName = "tavoBLACK", .note = "A driver in a black car, for up to 4 riders." }));
    tavo::test::expectLooksLike(*Renderer::renderView(*window), tavo::test::snapshotsBeside(__FILE__), "confirmation-page.png");
    EXPECT_EQ(tap("Confirm"), kConfirmActionLink);
    // Closing uses the same link as the surge page's "Not now", so one action covers both pages.
    EXPECT_EQ(tap("Not now"), kSurgeCancelLink);
}

} // namespace
