/*
 * Puts the PayPal consent screen in a window and checks what it tells its delegate. A test first
 * chooses the page URL provider, then calls open(), which builds the screen and waits for its web
 * view to settle. From there it either touches a link by its label or passes a navigation straight
 * to the screen's web view callback. Both ways end in the recorder, whose list of strings the test
 * compares. The provider and the client ids are set through static methods, so the class is reset
 * both before and after a test.
 */
#include "platform/web/PayPalConsent.h"

#include "platform/foundation/Json.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "support/LocalHttpServer.h"
#include "support/PlatformTest.h"

#include <regex>
#include <string>
#include <vector>

namespace {

using namespace platform;
using tavo::test::LocalHttpServer;

// Turns the delegate's calls into strings in one list, so a single comparison checks their kind,
// order and number at once.
struct ConsentRecorder : PayPalConsentDelegate {
    std::vector<std::string> reports;
    void payPalConsentDidCancel(PayPalConsentViewController&) override { reports.push_back("cancel"); }
    void payPalConsentDidAuthorize(PayPalConsentViewController&, const Json& authorization) override
    {
        // The code sits two levels down, under response and then code.
        reports.push_back("code " + authorization.at("response").at("code").get<std::string>());
    }
};

// Two rows 60 high without margins keep both links on screen. The code in the Agree link is the
// one the first test expects back.
constexpr const char* kConsentTestPage = R"(<html><body style="margin:0">
<p style="margin:0;height:60px"><a href="native://paypal_consent?code=sandbox-paypal-0a1b2c">Agree</a></p>
<p style="margin:0;height:60px"><a href="native://paypal_consent_cancel">Cancel</a></p>
</body></html>)";

class PayPalConsentTest : public tavo::test::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        PayPalConsentViewController::resetForTesting();
    }
    void TearDown() override
    {
        // The screen and the window are let go while the platform is still set up, ahead of the
        // base class's tear-down.
        consent.reset();
        window.reset();
        PayPalConsentViewController::resetForTesting();
        PlatformTest::TearDown();
    }

    // The consent screen on screen, its page loaded.
    void open()
    {
        // Built here and not in SetUp, so that a test can install its provider before the screen
        // exists.
        consent = std::make_shared<PayPalConsentViewController>(PayPalConsentConfiguration {}, recorder);
        window = Window::create(Rect { 0, 0, 375, 667 });
        window->setRootViewController(consent);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        // The null check comes first, so the condition can be asked before there is a web view. A
        // failed ASSERT leaves only open(), not the test that called it.
        ASSERT_TRUE(runUntil([&] { return consent->webView() && !consent->webView()->isLoading(); }));
        window->layoutIfNeeded();
    }
    // A tap is a Began and an Ended of the same touch at the link's centre, converted from the
    // link's own coordinates. Queued work then runs, so reports are in the recorder when this
    // returns.
    void touchLink(const std::string& label)
    {
        auto link = Accessibility::findOnScreen(label);
        ASSERT_TRUE(link) << "no link \"" << label << "\" on screen";
        const Point screen = link->convertPoint(link->bounds().center(), nullptr);
        Window::sendScreenTouch(1, TouchPhase::Began, screen);
        Window::sendScreenTouch(1, TouchPhase::Ended, screen);
        runPending();
    }
    // Skips page and touch, so a test can try URLs and navigation types that no link on a page
    // offers. The result is whether the load may go ahead.
    bool navigate(const std::string& url, WebNavigationType type)
    {
        HttpRequest request;
        request.url = url;
        return consent->webViewShouldStartLoad(*consent->webView(), request, type);
    }

    std::shared_ptr<ConsentRecorder> recorder = std::make_shared<ConsentRecorder>();
    std::shared_ptr<PayPalConsentViewController> consent;
    std::shared_ptr<Window> window;
};

TEST_F(PayPalConsentTest, TheProvidersPageIsLoadedAndItsAgreeLinkHandsOverTheCode)
{
    LocalHttpServer server;
    server.script("GET", "/paypal/consent", LocalHttpServer::Answer::text(200, kConsentTestPage).withContentType("text/html"));
    // The lambda holds the local server by reference, so it may be called only while the test body
    // runs.
    PayPalConsentViewController::setConsentPageURLProvider([&] { return server.baseUrl() + "/paypal/consent"; });
    open();
    EXPECT_EQ(server.requestCount("/paypal/consent"), 1u);
    touchLink("Agree");
    EXPECT_EQ(recorder->reports, (std::vector<std::string> { "code sandbox-paypal-0a1b2c" }));
}

TEST_F(PayPalConsentTest, EachLinkReportsOnceAndCancelStaysPossibleAfterAnAuthorization)
{
    PayPalConsentViewController::setConsentPageURLProvider([] { return std::string(); });
    open();
    // The steps share one screen and run in order, so rows can't be moved freely. reportsAfter is
    // the whole list so far, not what the step adds: after code=first it is one entry, after
    // code=second the same one, after the cancel two. The paypal_consentx rows show that a URL
    // merely beginning like the consent link is no agreement.
    const struct {
        const char* url;
        WebNavigationType type;
        bool loads;
        std::vector<std::string> reportsAfter;
    } steps[] = {
        // The screen's own loads go ahead; clicked web links never load inside it.
        { "about:blank", WebNavigationType::Other, true, {} },
        { "https://consent.example/page", WebNavigationType::Other, true, {} },
        { "file:///etc/passwd", WebNavigationType::Other, false, {} },
        { "native://paypal_consentx", WebNavigationType::Other, false, {} },
        { "https://www.example.com/help", WebNavigationType::LinkClicked, false, {} },
        { "native://paypal_consentx?code=1", WebNavigationType::LinkClicked, false, {} },
        { "native://paypal_consent?code=first", WebNavigationType::LinkClicked, false, { "code first" } },
        // A second agreement is not reported; a cancel is, once.
        { "native://paypal_consent?code=second", WebNavigationType::LinkClicked, false, { "code first" } },
        { "native://paypal_consent_cancel", WebNavigationType::LinkClicked, false, { "code first", "cancel" } },
        { "native://paypal_consent_cancel", WebNavigationType::LinkClicked, false, { "code first", "cancel" } },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.url);
        EXPECT_EQ(navigate(step.url, step.type), step.loads);
        EXPECT_EQ(recorder->reports, step.reportsAfter);
    }
}

TEST_F(PayPalConsentTest, AnAgreementWithoutACodeCancels)
{
    PayPalConsentViewController::setConsentPageURLProvider([] { return std::string(); });
    open();
    // The parameter is there but empty. The link is consumed all the same, and the delegate hears
    // a cancel instead of an authorization with an empty code.
    EXPECT_FALSE(navigate("native://paypal_consent?code=", WebNavigationType::LinkClicked));
    EXPECT_EQ(recorder->reports, (std::vector<std::string> { "cancel" }));
}

TEST_F(PayPalConsentTest, WithoutAPageTheRiderIsToldAndCanStillCancel)
{
    struct {
        const char* name;
        bool configured;
    } cases[] = { { "no page configured", false }, { "the page cannot be fetched", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One recorder serves both rounds, so the first round's cancel must not count in the
        // second.
        recorder->reports.clear();
        LocalHttpServer server;
        server.script("GET", "/paypal/consent", LocalHttpServer::Answer::closeConnection());
        if (c.configured)
            PayPalConsentViewController::setConsentPageURLProvider([&] { return server.baseUrl() + "/paypal/consent"; });
        else
            PayPalConsentViewController::setConsentPageURLProvider(nullptr);
        open();
        // The end of loading isn't enough: the Cancel link must also have appeared before it can
        // be touched.
        ASSERT_TRUE(runUntil([&] { return !consent->webView()->isLoading() && Accessibility::findOnScreen("Cancel"); }));
        window->layoutIfNeeded();
        touchLink("Cancel");
        EXPECT_EQ(recorder->reports, (std::vector<std::string> { "cancel" }));
        // The screen goes before this round's server, to which the provider may refer. The next
        // open() builds a new one.
        consent.reset();
        window.reset();
    }
}

TEST_F(PayPalConsentTest, TheCorrelationIdIsOneForTheRunAndOnlyForAConfiguredEnvironment)
{
    // Only "live" gets a client id, so "sandbox" below is an environment that was not set up.
    PayPalConsentViewController::initializeWithClientIds({ { "live", "client-id" } });
    const auto id = PayPalConsentViewController::applicationCorrelationIdForEnvironment("live");
    // regex_match must cover the whole string, so the id has exactly 32 lower-case hexadecimal
    // digits.
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
    EXPECT_EQ(PayPalConsentViewController::applicationCorrelationIdForEnvironment("live"), id);
    EXPECT_EQ(PayPalConsentViewController::applicationCorrelationIdForEnvironment("sandbox"), "");
}

} // namespace
