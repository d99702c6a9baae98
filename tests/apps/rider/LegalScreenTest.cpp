// The legal pages in the running application: from the about screen's legal row a rider in San
// Francisco reads the service's pages from its web site (the sandbox), the licences of what the
// program links, and the California notice.

#include "HeadlessApplicationFixture.h"

#include "support/Taps.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Locale.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/web/WebView.h"
#include "rider/Legal/RQDisclaimerViewController.h"
#include "rider/Legal/RQLegalViewController.h"
#include "rider/Legal/RQLicensesViewController.h"
#include "rider/Legal/RQOtherNoticesViewController.h"
#include "rider/Legal/RQTermsViewController.h"
#include "rider/UI/RQCollectionViewCell.h"
#include "rider/UI/RQTitleBar.h"
#include "sandbox/SandboxLegalPages.h"

namespace tavo::test {
namespace {

// Drives the whole application by script: run carries out the commands and gives back an error
// text, or nullopt when all went well. The finders then hand over the live screens, so a test
// compares what is really drawn.
class LegalScreenTest : public HeadlessApplicationFixture {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        // Pins the language before the launch, so that the texts compared below do not depend on
        // the machine's own locale.
        platform::Locale::setCurrentForTesting("en_US");
        // Records links instead of opening a browser, and returns true to report each as handled.
        // The lambda holds this while the application object is shared, so TearDown has to replace
        // it before the fixture goes.
        platform::Application::shared().setURLOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        platform::Screen::main().setSize(platform::Screen::kSize375x667);
        launch();
        // The map must be ready before a test taps anything: the status, then the pickup button,
        // then two more seconds.
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 2s"), std::nullopt);
    }
    void TearDown() override
    {
        // Both overrides live in shared state and would reach the next test if they were left in
        // place.
        platform::Application::shared().setURLOpener({});
        platform::Locale::setCurrentForTesting(std::nullopt);
        HeadlessApplicationFixture::TearDown();
    }

    // The page on top once it has loaded (or failed to).
    template <class Page> std::shared_ptr<Page> loadedPage()
    {
        // The web screens used here share the identifier webPage.content, so the Page type is what
        // tells the terms from the licences or the disclosure. A function that returns a value
        // cannot use ASSERT, hence the EXPECT with an early null; callers must check the pointer
        // themselves.
        auto page = screenShowing<Page>("webPage.content");
        EXPECT_TRUE(page) << ::testing::PrintToString(lines());
        if (!page)
            return nullptr;
        // Loading also ends when a page fails, so success has to be checked separately, as the
        // callers do with the document's title.
        EXPECT_EQ(waitFor("the page", [&] { return !page->webView()->isLoading(); }), std::nullopt);
        EXPECT_EQ(run("advance 1s"), std::nullopt);
        return page;
    }
    static std::string title(const rider::RQViewController& screen) { return read(*screen.titleBar()->titleLabel()); }
    static std::vector<std::string> rows(const rider::RQLegalListViewController& list)
    {
        // Texts come from the cells on screen, in the order of the list's rows. A row without a
        // cell yields a placeholder, so the comparison fails with a readable difference rather
        // than on a null pointer.
        std::vector<std::string> texts;
        for (const auto& row : list.rows()) {
            auto cell = std::dynamic_pointer_cast<rider::RQCollectionViewCell>(platform::Accessibility::findOnScreen(row.identifier));
            texts.push_back(cell ? read(*cell->textLabel()) : "(not on screen)");
        }
        return texts;
    }

    // Links the application asked to open, in order; filled by the opener set in SetUp.
    std::vector<std::string> opened;
};

TEST_F(LegalScreenTest, ARiderReadsTheLegalPagesFromTheAboutScreen)
{
    // Each tap is preceded by a wait for its target, since the next screen's rows exist only once
    // that screen has come up.
    ASSERT_EQ(run("tap \"title bar account button\"\nwait \"accountMenu.about\" 10s\nadvance 1s\n"
                  "tap \"accountMenu.about\"\nwait \"about.legal\" 10s\nadvance 1s\n"
                  "tap \"about.legal\"\nwait \"legal.terms\" 10s\nadvance 1s"),
        std::nullopt)
        << ::testing::PrintToString(lines());
    auto list = screenShowing<rider::RQLegalViewController>("legal.list");
    ASSERT_TRUE(list);
    EXPECT_EQ(title(*list), "LEGAL");
    // In California the regional notices apply.
    EXPECT_EQ(rows(*list),
        (std::vector<std::string> { "Copyright", "Terms and conditions", "Privacy policy", "Software licences", "Other licences" }));

    ASSERT_EQ(run("tap \"legal.terms\"\nadvance 1s"), std::nullopt);
    auto terms = loadedPage<rider::RQTermsViewController>();
    ASSERT_TRUE(terms);
    EXPECT_EQ(title(*terms), "TERMS AND CONDITIONS");
    // Only the end of the address is compared, because the part before it belongs to wherever the
    // sandbox is being served.
    EXPECT_TRUE(terms->webView()->request()->url.ends_with("/legal/us/terms?plain=true"));
    // This title is the loaded document's own, unlike the title bar's text above, so it shows that
    // the page itself arrived.
    EXPECT_EQ(terms->webView()->title(), "Terms and conditions");
    EXPECT_FALSE(terms->showsFailurePicture());
    // The page's link leaves for the desktop's browser; the page stays.
    ASSERT_EQ(run("tap \"Questions about this page\"\nadvance 1s"), std::nullopt);
    // Comparing the whole list also proves that loading the terms page did not itself go through
    // the opener: one tap, one link.
    EXPECT_EQ(opened, (std::vector<std::string> { sandbox::kSandboxLegalOutsideLink }));
    EXPECT_TRUE(screenShowing<rider::RQTermsViewController>("webPage.content"));

    ASSERT_EQ(run("tap \"webPage.back\"\nwait \"legal.licenses\" 10s\nadvance 1s\ntap \"legal.licenses\"\nadvance 1s"), std::nullopt);
    auto licences = loadedPage<rider::RQLicensesViewController>();
    ASSERT_TRUE(licences);
    EXPECT_EQ(title(*licences), "Software licences");
    // The page the build wrote of the program's libraries, and the base map's licence.
    const auto html = rider::RQLicensesViewController::contentHTML();
    // Searches the markup handed to the web view, so the headings must match to the letter, tags
    // included.
    EXPECT_NE(html.find("<h3>litehtml</h3>"), std::string::npos);
    EXPECT_NE(html.find("<h3>curl</h3>"), std::string::npos);
    EXPECT_NE(html.find("<h3>Base map</h3><p style=\"word-wrap: break-word;\">Sandbox streets</p>"), std::string::npos);
    EXPECT_EQ(licences->webView()->title(), "Software licences");

    ASSERT_EQ(run("tap \"webPage.back\"\nwait \"legal.otherNotices\" 10s\nadvance 1s\n"
                  "tap \"legal.otherNotices\"\nwait \"otherNotices.california\" 10s\nadvance 1s"),
        std::nullopt);
    auto notices = screenShowing<rider::RQOtherNoticesViewController>("otherNotices.list");
    ASSERT_TRUE(notices);
    // The list must hold exactly this one row; a notice for another region would fail the
    // comparison.
    EXPECT_EQ(rows(*notices), (std::vector<std::string> { "CA TNC" }));
    ASSERT_EQ(run("tap \"otherNotices.california\"\nadvance 1s"), std::nullopt);
    auto disclosure = loadedPage<rider::RQDisclaimerViewController>();
    ASSERT_TRUE(disclosure);
    EXPECT_EQ(title(*disclosure), "CALIFORNIA INSURANCE DISCLOSURE");
    EXPECT_EQ(disclosure->webView()->title(), "California insurance disclosure");

    // Back through every screen to the about screen.
    ASSERT_EQ(run("tap \"webPage.back\"\nadvance 1s\ntap \"otherNotices.back\"\nadvance 1s\ntap \"legal.back\"\n"
                  "wait \"about.legal\" 10s"),
        std::nullopt);
}

} // namespace
} // namespace tavo::test
