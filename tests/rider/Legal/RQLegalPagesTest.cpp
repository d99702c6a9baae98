// The legal list and its pages as a rider uses them: the rows an opener's bits give, the pages
// they push with the address of the device's country, the loading panel while a page loads, links
// that leave the application, the fallback picture of a page that does not load, and the regional
// notices by where the rider is.

#include "../../platform/ui/UITest.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/web/WebView.h"
#include "rider/Legal/RQDisclaimerViewController.h"
#include "rider/Legal/RQJapanTravelAgencyAgreementViewController.h"
#include "rider/Legal/RQLegalViewController.h"
#include "rider/Legal/RQLegalWindowSeam.h"
#include "rider/Legal/RQLicensesViewController.h"
#include "rider/Legal/RQOtherNoticesViewController.h"
#include "rider/Legal/RQTermsViewController.h"
#include "rider/Legal/RQZeroTolerancePolicyViewController.h"
#include "rider/Map/RQMapTiles.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQCityRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQCollectionViewCell.h"
#include "rider/UI/RQNavigationController.h"
#include "rider/UI/RQTitleBar.h"
#include "support/LocalHttpServer.h"
#include "support/Snapshots.h"
#include "support/Taps.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tavo::test {
namespace {

using rider::RQLegalViewController;
using rider::RQOtherNoticesViewController;

// Runs the legal screens against a small HTTP server inside the test, so that opening a page makes
// a real request whose path and query can be read back. The loading panel and the opener of
// outside links are replaced by functions that write down each call. A test shows a list, taps a
// row, waits until the web view has stopped loading and then looks at the title, the requests and
// the recorded calls. The device's country, the rider's position and the city are shared by the
// whole process, so a test sets them before it opens the screen that depends on them. The page
// served here carries one link, which serves both to prove that the page was drawn and to be
// tapped.
constexpr const char* kPage = "<html><head><title>Terms</title></head><body><h1>Terms and conditions</h1>"
                              "<p>Ride kindly.</p><p><a href=\"https://www.example.org/help\">Questions</a></p></body></html>";

// Sets up the server, the recorders and a navigation stack for each test. The web site address,
// the locale and the link opener belong to the process rather than to a screen, so `TearDown` puts
// them back.
class RQLegalPagesTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        // Fixes the country, so that page addresses contain "gb" whatever machine runs the test.
        platform::Locale::setCurrentForTesting("en_GB");
        rider::RQWebViewController::setWebSiteBaseURL(site.baseUrl());
        auto& seam = rider::RQLegalWindowSeam::shared();
        // Writes a call as one string in which each flag adds a word: the text Loading with both
        // flags set becomes "show Loading below background". Comparing the whole list then checks
        // the arguments, the order and the number of calls together.
        seam.showLoading = [this](const std::string& text, bool belowTitleBar, bool background) {
            loading.push_back("show " + text + (belowTitleBar ? " below" : "") + (background ? " background" : ""));
        };
        seam.hideLoading = [this] { loading.push_back("hide"); };
        seam.hideForegroundViewControllerCompletely = [this](bool) { ++foregroundHidden; };
        platform::Application::shared().setURLOpener([this](const std::string& url) {
            opened.push_back(url);
            // Reports every link as opened.
            return true;
        });
    }
    void TearDown() override
    {
        // The opener refers to this fixture, so it has to be taken out before the fixture goes.
        platform::Application::shared().setURLOpener({});
        rider::RQWebViewController::setWebSiteBaseURL({});
        platform::Locale::setCurrentForTesting(std::nullopt);
        // The screens are let go while the platform of the base class is still up.
        navigation.reset();
        sized.reset();
        UITest::TearDown();
    }

    // `root` at the bottom of a navigation stack filling the window.
    void show(std::shared_ptr<platform::ViewController> root, platform::Window* in = nullptr)
    {
        // Replaces the stack of an earlier call, so a loop can show a fresh list for each case.
        navigation = rider::RQNavigationController::create(std::move(root), rider::RQNavigationController::kBackgroundNone);
        // As the account menu's stack: the screens' own title bars stand at the top.
        navigation->setNavigationBarHidden(true);
        (in ? *in : window()).setRootViewController(navigation);
        settle();
    }
    // Brings the screens to rest: the clock finishes the animations, then queued work runs, and
    // layout comes last so that it sees what both have changed. Only the fixture's ordinary window
    // is laid out, so a test with a window of its own has to lay that one out itself.
    void settle()
    {
        clock().advance(std::chrono::seconds(1));
        runPending();
        window().layoutIfNeeded();
    }
    std::shared_ptr<platform::ViewController> top() const { return navigation->topViewController(); }
    // Null when the screen on top is of another type, so this also checks which page was pushed.
    template <class Page> std::shared_ptr<Page> topAs() const { return std::dynamic_pointer_cast<Page>(top()); }

    // Reads the texts of the rows in order from the list's first section. A row without a cell
    // gives a text that matches no expectation, so it fails the comparison instead of dropping out
    // of it.
    std::vector<std::string> rowTexts(const rider::RQLegalListViewController& list)
    {
        std::vector<std::string> texts;
        auto& view = *list.collectionView();
        for (int item = 0; item < view.numberOfItemsInSection(0); ++item) {
            auto cell = std::dynamic_pointer_cast<rider::RQCollectionViewCell>(
                view.cellForItemAtIndexPath(platform::IndexPath { 0, item }));
            texts.push_back(cell ? read(*cell->textLabel()) : std::string("(not on screen)"));
        }
        return texts;
    }
    // The page on top, once its load has finished or failed.
    template <class Page> std::shared_ptr<Page> loadedPage()
    {
        auto page = topAs<Page>();
        EXPECT_TRUE(page);
        // The macros that end a test cannot be used in a function that returns a value. A wrong
        // page is therefore reported and null is returned, and callers check the result before
        // using it.
        if (page) {
            // The answer comes over a real connection, which moving the test clock does not hurry,
            // so this waits for the web view itself. A failed load ends the wait too.
            EXPECT_TRUE(runUntil([&] { return !page->webView()->isLoading(); }));
        }
        settle();
        return page;
    }
    // Empty for a screen that has no title bar of the rider kit.
    std::string titleOf(const std::shared_ptr<platform::ViewController>& screen)
    {
        auto kit = std::dynamic_pointer_cast<rider::RQViewController>(screen);
        return kit ? read(*kit->titleBar()->titleLabel()) : std::string();
    }

    LocalHttpServer site;
    std::vector<std::string> loading;
    std::vector<std::string> opened;
    // Counts calls whatever their argument.
    int foregroundHidden { 0 };
    std::shared_ptr<rider::RQNavigationController> navigation;
    // The window of the snapshot test, held here so that it lives until `TearDown`.
    std::shared_ptr<platform::Window> sized;
};

TEST_F(RQLegalPagesTest, TheBitsChooseThePagesInTheListsOwnOrder)
{
    struct Case {
        unsigned infoType;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        { 6, { "Terms and conditions", "Privacy policy" } },
        { 63, { "Copyright", "Terms and conditions", "Privacy policy", "Software licences", "Other licences", "Zero-tolerance policy" } },
        { 32 | 1, { "Copyright", "Zero-tolerance policy" } },
        // Bits past the last page are not pages.
        { 64 | 128 | 4, { "Privacy policy" } },
        { 0, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.infoType);
        auto list = RQLegalViewController::create(c.infoType);
        show(list);
        EXPECT_EQ(rowTexts(*list), c.rows);
        EXPECT_EQ(read(*list->titleBar()->titleLabel()), "LEGAL");
    }
    // At least one, because how often a list asks for this is left open.
    EXPECT_GE(foregroundHidden, 1) << "the list hides the request screen behind the panel";
}

TEST_F(RQLegalPagesTest, ATappedRowPushesItsPageForTheDevicesCountryAndBackComesBack)
{
    // Every path gets the same answer, so the right address shows only in the recorded requests
    // and not in the page.
    site.setDefault(LocalHttpServer::Answer::text(200, kPage).withContentType("text/html; charset=utf-8"));
    auto list = RQLegalViewController::create(63);
    show(list);
    struct Case {
        const char* row;
        const char* path;
        const char* query;
        const char* title;
    };
    // Every title in capitals but the licences', which is the row's own text.
    const Case cases[] = {
        { "legal.copyright", "/legal/gb/copyright", "plain=true", "COPYRIGHT" },
        { "legal.terms", "/legal/gb/terms", "plain=true", "TERMS AND CONDITIONS" },
        { "legal.privacy", "/legal/gb/privacy", "plain=true", "PRIVACY POLICY" },
        { "legal.zeroTolerance", "/report-issue", "", "ZERO-TOLERANCE POLICY" },
        { "legal.licenses", nullptr, nullptr, "Software licences" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // Counted before the tap, so the check below proves that opening the page made exactly one
        // request.
        const auto before = site.requests().size();
        loading.clear();
        ASSERT_TRUE(tap(c.row));
        settle();
        // The shared base type is asked for, because the rows lead to different page classes.
        auto page = loadedPage<rider::RQWebViewController>();
        ASSERT_TRUE(page);
        EXPECT_EQ(titleOf(page), c.title);
        EXPECT_FALSE(page->showsFailurePicture());
        if (c.path) {
            const auto requests = site.requests();
            ASSERT_EQ(requests.size(), before + 1);
            EXPECT_EQ(requests.back().path, c.path);
            EXPECT_EQ(requests.back().query, c.query);
            EXPECT_TRUE(platform::Accessibility::findOnScreen("Questions")) << "the page is drawn";
            EXPECT_EQ(loading, (std::vector<std::string> { "show Loading below background", "hide" }));
        }
        ASSERT_TRUE(tap("webPage.back"));
        settle();
        // The same list object has to be on top again, since the next case taps a row in it.
        EXPECT_EQ(top(), list);
    }
}

TEST_F(RQLegalPagesTest, ThePublicPagesAreAskedForOverHttpsWithTheCountryInSmallLetters)
{
    // Without a base address of its own the page falls back to the public site. This test only
    // builds addresses and loads nothing.
    rider::RQWebViewController::setWebSiteBaseURL({});
    struct Case {
        const char* locale;
        std::function<std::string()> url;
        const char* expected;
    };
    // The functions need no page object, so they can stand in the table and be called once the
    // locale is set.
    const auto terms = &rider::RQTermsViewController::contentURL;
    // The country comes from the locale's second part and not from the language, so pt_BR gives
    // "br". The Japanese agreement and the report page have one address for every country.
    const Case cases[] = {
        { "en_GB", terms, "https://www.tavo.com/legal/gb/terms?plain=true" },
        { "pt_BR", terms, "https://www.tavo.com/legal/br/terms?plain=true" },
        // A locale that names no country reads the pages every country shares.
        { "en", terms, "https://www.tavo.com/legal/global/terms?plain=true" },
        { "en_GB", &rider::RQJapanTravelAgencyAgreementViewController::contentURL, "https://www.tavo.com/tokyo/travelagreement" },
        { "en_GB", &rider::RQZeroTolerancePolicyViewController::contentURL, "https://www.tavo.com/report-issue" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Set before the address is asked for, because the country is read at each call.
        platform::Locale::setCurrentForTesting(c.locale);
        EXPECT_EQ(c.url(), c.expected);
    }
}

TEST_F(RQLegalPagesTest, ATouchedLinkLeavesTheApplicationAndThePageStays)
{
    site.setDefault(LocalHttpServer::Answer::text(200, kPage).withContentType("text/html; charset=utf-8"));
    show(RQLegalViewController::create(2));
    ASSERT_TRUE(tap("legal.terms"));
    settle();
    auto page = loadedPage<rider::RQTermsViewController>();
    ASSERT_TRUE(page);
    // Kept to show that the web view still holds the same page after the tap.
    const auto shown = page->webView()->request()->url;
    ASSERT_TRUE(tap("Questions"));
    settle();
    EXPECT_EQ(opened, (std::vector<std::string> { "https://www.example.org/help" }));
    EXPECT_EQ(page->webView()->request()->url, shown);
    EXPECT_EQ(top(), page);

    // A link the desktop has no opener for is dropped.
    site.setDefault(LocalHttpServer::Answer::text(200, "<p><a href=\"tel:555\">Call</a></p>").withContentType("text/html"));
    // Loads into the same web view, so the second link is tapped in a page that is already open.
    page->loadURL(site.baseUrl() + "/other");
    ASSERT_TRUE(runUntil([&] { return !page->webView()->isLoading(); }));
    settle();
    ASSERT_TRUE(tap("Call"));
    settle();
    // Still only the link from before. The recorder accepts whatever it is given, so the telephone
    // link was dropped before it got that far.
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(RQLegalPagesTest, APageThatDoesNotLoadShowsThePictureAndHidesTheLoadingPanel)
{
    struct Case {
        const char* why;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        // Nothing listens there: the load fails before any page arrives.
        { "no network", [] { rider::RQWebViewController::setWebSiteBaseURL("http://127.0.0.1:9"); } },
        { "no page", [this] { site.setDefault(LocalHttpServer::Answer::closeConnection()); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        c.arrange();
        // Forgets the calls of the case before, so the list below belongs to this load alone.
        loading.clear();
        show(RQLegalViewController::create(4));
        ASSERT_TRUE(tap("legal.privacy"));
        settle();
        auto page = loadedPage<rider::RQWebViewController>();
        ASSERT_TRUE(page);
        EXPECT_TRUE(page->showsFailurePicture());
        // The picture is set as the content of the web view's own layer, so it takes up the page's
        // place without another view.
        EXPECT_TRUE(page->webView()->layer()->contents()) << "the picture stands in the page's place";
        // A failed load puts the panel away once, just as a finished one does.
        EXPECT_EQ(loading, (std::vector<std::string> { "show Loading below background", "hide" }));
    }
}

TEST_F(RQLegalPagesTest, LeavingAPageWhileItLoadsHidesTheLoadingPanel)
{
    // The answer is held back for an hour, so the page is still loading when the rider goes back.
    site.setDefault(LocalHttpServer::Answer::text(200, kPage).after(std::chrono::hours(1)));
    auto list = RQLegalViewController::create(1);
    show(list);
    ASSERT_TRUE(tap("legal.copyright"));
    settle();
    // The panel is up and nothing has hidden it yet. Without this check, the "hide" found later
    // could have come from the load and not from leaving.
    ASSERT_EQ(loading, (std::vector<std::string> { "show Loading below background" }));
    ASSERT_TRUE(tap("webPage.back"));
    settle();
    EXPECT_EQ(top(), list);
    EXPECT_EQ(loading, (std::vector<std::string> { "show Loading below background", "hide" }));
    // Lets the held answer go only after the checks, so its arrival cannot be what hid the panel.
    site.releaseDelayedAnswers();
}

TEST_F(RQLegalPagesTest, TheRegionalNoticesAreThoseOfWhereTheRiderIs)
{
    using Region = RQOtherNoticesViewController::Region;
    struct Case {
        const char* where;
        Region region;
        std::vector<std::string> rows;
    };
    // Each region adds its own rows, always in the order Japan, California, Chicago: two, one and
    // two, which makes five when all are set. With no region set the list is empty.
    const Case cases[] = {
        { "Chicago", { .inChicago = true }, { "Illinois insurance certificate", "Chicago TNP" } },
        { "Japan and California", { .inJapan = true, .inCalifornia = true },
            { "Licence information", "Travel agency agreement", "CA TNC" } },
        { "everywhere", { true, true, true },
            { "Licence information", "Travel agency agreement", "CA TNC", "Illinois insurance certificate", "Chicago TNP" } },
        { "nowhere in particular", {}, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // The region is handed in, so neither the locale nor the rider's position plays a part
        // here.
        auto notices = std::make_shared<RQOtherNoticesViewController>(c.region);
        show(notices);
        EXPECT_EQ(rowTexts(*notices), c.rows);
        EXPECT_EQ(read(*notices->titleBar()->titleLabel()), "OTHER LICENCES");
        // The notices are offered exactly when there is at least one row to show.
        EXPECT_EQ(RQOtherNoticesViewController::shouldShow(c.region), !c.rows.empty());
    }
}

TEST_F(RQLegalPagesTest, TheRidersPlaceAndCityDecideWhetherNoticesApply)
{
    struct Case {
        const char* where;
        std::optional<platform::Coordinate2D> location;
        std::optional<std::string> city;
        bool apply;
    };
    // Tokyo has no city name, so the position alone is enough there. New York has both a position
    // and a city and still gets no notices, so knowing where the rider is does not suffice.
    const Case cases[] = {
        { "San Francisco", platform::Coordinate2D { 37.7749, -122.4194 }, std::string("sf"), true },
        { "Tokyo", platform::Coordinate2D { 35.6762, 139.6503 }, std::nullopt, true },
        { "Chicago", platform::Coordinate2D { 41.8781, -87.6298 }, std::string("chicago"), true },
        { "New York", platform::Coordinate2D { 40.7128, -74.0060 }, std::string("new_york"), false },
        { "no position", std::nullopt, std::nullopt, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        if (c.location)
            rider::RQUserLocation::sharedInstance()->setFakeLocation(platform::Location(*c.location));
        else
            rider::RQUserLocation::sharedInstance()->setFakeLocation(std::nullopt);
        // Position and city are set in every case, also to nothing, because both outlive the
        // loop's turn and would carry over into the next case.
        rider::RQSharedCityRider()->setCityName(c.city);
        // The form without an argument works out the region itself from the values just set.
        EXPECT_EQ(RQOtherNoticesViewController::shouldShow(), c.apply);
    }
}

TEST_F(RQLegalPagesTest, ANoticeOpensItsPageAndTheCertificateGoesToTheDesktopsReader)
{
    site.setDefault(LocalHttpServer::Answer::text(200, kPage).withContentType("text/html; charset=utf-8"));
    // A rider in Chicago, neither in Japan nor in California.
    rider::RQSharedCityRider()->setCityName(std::string("chicago"));
    // 16 is the bit of the other licences alone, so the list has a single row.
    show(RQLegalViewController::create(16));
    ASSERT_TRUE(tap("legal.otherNotices"));
    settle();
    ASSERT_TRUE(topAs<RQOtherNoticesViewController>());

    ASSERT_TRUE(tap("otherNotices.chicagoTNP"));
    settle();
    auto tnp = loadedPage<rider::RQDisclaimerViewController>();
    ASSERT_TRUE(tnp);
    EXPECT_EQ(titleOf(tnp), "CHICAGO TNP");
    // The notice is read from the shared "global" pages even though the device's country is
    // Britain.
    EXPECT_EQ(site.requests().back().path, "/legal/global/chi-tnp");
    ASSERT_TRUE(tap("webPage.back"));
    settle();

    // Counted after the first notice has loaded, so any further request would have to come from
    // the certificate.
    const auto before = site.requests().size();
    ASSERT_TRUE(tap("otherNotices.illinoisCertificate"));
    settle();
    // Taken straight from the stack without waiting for a load, as the certificate starts none in
    // the web view.
    auto certificate = topAs<rider::RQDisclaimerViewController>();
    ASSERT_TRUE(certificate);
    EXPECT_EQ(titleOf(certificate), "ILLINOIS INSURANCE CERTIFICATE");
    EXPECT_EQ(opened, (std::vector<std::string> { RQOtherNoticesViewController::insuranceCertificateURL() }));
    EXPECT_EQ(site.requests().size(), before) << "the web view does not fetch a document it cannot draw";
    // The calls of the first notice are still in the list, so only the last one matters: a panel
    // that had been shown again would end it with "show".
    EXPECT_TRUE(loading.empty() || loading.back() == "hide") << "no loading panel is left behind";
}

TEST_F(RQLegalPagesTest, TheLicencesPageEndsWithTheMapsLicenceAsPlainText)
{
    const auto folder = dataDir() / "licences";
    std::filesystem::create_directories(folder);
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before anything reads it.
    std::ofstream(folder / "licenses.html") << "<h1>Software licences</h1><h3>litehtml</h3><p>Licence: BSD-3-Clause</p>";
    // Lets the bundle find the file written above under the name the page asks for.
    platform::Bundle::main().addSearchPathForTesting(folder);
    // The map's credit contains markup on purpose, to see whether it reaches the page as text.
    rider::RQMapTiles::setURLTemplate(site.baseUrl() + "/tiles/{z}/{x}/{y}.png", "Map data <b>&</b> contributors");
    // The map's part follows the file's own text. Its credit is escaped, so <b> becomes &lt;b&gt;
    // and & becomes &amp;, and a reader sees the characters instead of bold type.
    EXPECT_EQ(rider::RQLicensesViewController::contentHTML(),
        "<h1>Software licences</h1><h3>litehtml</h3><p>Licence: BSD-3-Clause</p><h3>Base map</h3>"
        "<p style=\"word-wrap: break-word;\">Map data &lt;b&gt;&amp;&lt;/b&gt; contributors</p>");
    // The template is shared by the process, so it is cleared for the tests that follow.
    rider::RQMapTiles::setURLTemplate({});
}

TEST_F(RQLegalPagesTest, Snapshots)
{
    site.setDefault(LocalHttpServer::Answer::text(200, kPage).withContentType("text/html; charset=utf-8"));
    const std::pair<platform::Size, const char*> sizes[] = {
        { platform::Screen::kSize375x667, "375x667" },
        { platform::Screen::kSize320x568, "320x568" },
    };
    for (const auto& [size, name] : sizes) {
        SCOPED_TRACE(name);
        // Set before the window is made, because the window takes its size from the screen.
        platform::Screen::main().setSize(size);
        sized = platform::Window::create(platform::Screen::main().bounds());
        sized->makeKeyAndVisible();
        // 31 is 1 + 2 + 4 + 8 + 16, every page but the zero-tolerance policy.
        show(RQLegalViewController::create(31), sized.get());
        // `settle` lays out the fixture's ordinary window and not this one, so this is needed
        // before each picture.
        sized->layoutIfNeeded();
        expectLooksLike(*platform::Renderer::renderView(*sized), snapshotsBeside(__FILE__), std::string("legal_list_") + name + ".png");

        ASSERT_TRUE(tap("legal.terms"));
        settle();
        ASSERT_TRUE(loadedPage<rider::RQTermsViewController>());
        sized->layoutIfNeeded();
        expectLooksLike(*platform::Renderer::renderView(*sized), snapshotsBeside(__FILE__), std::string("legal_terms_") + name + ".png");

        // Every notice: a Japanese device in San Francisco, where the service counts it in Chicago.
        platform::Locale::setCurrentForTesting("ja_JP");
        // The position gives California and the city name gives Chicago, two places that no rider
        // is in at once, so that one picture can hold every notice.
        rider::RQUserLocation::sharedInstance()->setFakeLocation(platform::Location(platform::Coordinate2D { 37.7749, -122.4194 }));
        rider::RQSharedCityRider()->setCityName(std::string("chicago"));
        ASSERT_TRUE(tap("webPage.back"));
        settle();
        ASSERT_TRUE(tap("legal.otherNotices"));
        settle();
        // Two rows for Japan, one for California and two for Chicago. A region that was not picked
        // up fails here with a count, before any picture is compared.
        ASSERT_EQ(rowTexts(*topAs<RQOtherNoticesViewController>()).size(), 5u);
        // Locale, position and city go back to their starting values, so the second size begins
        // from the same state as the first.
        platform::Locale::setCurrentForTesting("en_GB");
        rider::RQUserLocation::sharedInstance()->setFakeLocation(std::nullopt);
        rider::RQSharedCityRider()->setCityName(std::nullopt);
        sized->layoutIfNeeded();
        expectLooksLike(*platform::Renderer::renderView(*sized), snapshotsBeside(__FILE__), std::string("other_notices_") + name + ".png");
    }
}

} // namespace
} // namespace tavo::test
