// Pages past a browser's limits: style sheets that import themselves, deep nesting, huge pages and
// tables. Each is refused whole through the load's failure (or, for a repeated import, imported
// once), and pages of an ordinary size are still shown.

#include "platform/web/WebPageContainer.h"
#include "platform/web/WebPageLimits.h"
#include "platform/web/WebResourceLoader.h"
#include "platform/web/WebView.h"

#include "sandbox/SurgePages.h"
#include "support/PlatformTest.h"

#include <litehtml.h>

#include <map>

namespace {

using namespace platform;

// Serves style sheets from a table, at once; anything else answers 404.
class TableLoader final : public WebResourceLoader {
public:
    void load(const HttpRequest& request, Completion completion) override
    {
        ++requests[request.url];
        HttpResponse response;
        response.url = request.url;
        auto it = files.find(request.url);
        response.statusCode = it == files.end() ? 404 : 200;
        if (it != files.end())
            response.body = it->second;
        completion(response);
    }
    std::map<std::string, std::string> files;
    std::map<std::string, int> requests;
};

struct OutcomeDelegate : WebViewDelegate {
    std::vector<std::string> outcomes;
    void webViewDidFinishLoad(WebView&) override { outcomes.push_back("finish"); }
    void webViewDidFailLoad(WebView&, const Error& error) override { outcomes.push_back("fail " + std::to_string(error.code)); }
};

const std::string kRefused = "fail " + std::to_string(kURLErrorDataLengthExceedsMaximum);
constexpr const char* kBase = "https://pages.example/surge/";

std::string repeated(std::string_view part, int times)
{
    std::string text;
    text.reserve(part.size() * std::size_t(times));
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

std::string nested(int depth)
{
    return "<body>" + repeated("<div>", depth) + "deep" + repeated("</div>", depth) + "</body>";
}

std::string table(int rows, int columns)
{
    return "<table>" + repeated("<tr>" + repeated("<td>1</td>", columns) + "</tr>", rows) + "</table>";
}

class WebPageLimitsTest : public tavo::test::PlatformTest {
protected:
    std::shared_ptr<WebView> web;
    std::shared_ptr<TableLoader> loader = std::make_shared<TableLoader>();
    std::shared_ptr<OutcomeDelegate> delegate = std::make_shared<OutcomeDelegate>();

    void SetUp() override
    {
        PlatformTest::SetUp();
        web = WebView::create({ 0, 0, 320, 480 });
        web->setResourceLoader(loader);
        web->setDelegate(delegate);
    }

    std::string show(const std::string& html)
    {
        delegate->outcomes.clear();
        web->loadHTMLString(html, std::string(kBase));
        EXPECT_TRUE(runUntil([&] { return !web->isLoading(); }));
        return delegate->outcomes.empty() ? "none" : delegate->outcomes.back();
    }
};

TEST_F(WebPageLimitsTest, AStyleSheetThatImportsItselfOrItsImporterIsImportedOnce)
{
    loader->files["https://pages.example/surge/self.css"] = "@import url(self.css); .a { height: 100px; }";
    loader->files["https://pages.example/surge/one.css"] = "@import url(two.css); .b { height: 60px; }";
    loader->files["https://pages.example/surge/two.css"] = "@import url(one.css); .c { height: 40px; }";

    EXPECT_EQ(show(R"(<link rel="stylesheet" href="self.css"><body style="margin:0"><div class="a"></div></body>)"), "finish");
    EXPECT_EQ(web->contentHeight(), 100);
    EXPECT_EQ(loader->requests["https://pages.example/surge/self.css"], 1);

    EXPECT_EQ(show(R"(<style>@import "one.css";</style><body style="margin:0"><div class="b"></div><div class="c"></div></body>)"),
        "finish");
    EXPECT_EQ(web->contentHeight(), 100);
    EXPECT_EQ(loader->requests["https://pages.example/surge/one.css"], 1);
    EXPECT_EQ(loader->requests["https://pages.example/surge/two.css"], 1);
}

TEST_F(WebPageLimitsTest, APageNamingMoreStyleSheetsThanTheLimitIsRefused)
{
    const auto page = [this](int sheets) {
        std::string html;
        for (int i = 0; i < sheets; ++i) {
            const auto name = "s" + std::to_string(i) + ".css";
            loader->files[kBase + name] = "p { margin: 0; }";
            html += R"(<link rel="stylesheet" href=")" + name + R"(">)";
        }
        return html + "<p>Surge</p>";
    };
    EXPECT_EQ(show(page(WebPageLimits::kMaxStyleSheets)), "finish");
    EXPECT_EQ(show(page(WebPageLimits::kMaxStyleSheets + 1)), kRefused);
}

TEST_F(WebPageLimitsTest, PagesPastALimitAreRefusedBeforeTheyAreBuilt)
{
    struct Case {
        const char* what;
        std::string html;
    };
    const Case cases[] = {
        { "20,000 nested elements", nested(20'000) },
        { "10,000 nested elements", nested(10'000) },
        { "one more level than allowed", nested(WebPageLimits::kMaxDepth) },
        { "a page of 7.9 MB", "<p>" + repeated("fare ", 1'580'000) + "</p>" },
        { "a table of 5,000 rows of 50 cells", table(5'000, 50) },
        { "too many elements", repeated("<p>x</p>", WebPageLimits::kMaxElements + 1) },
        { "too many table cells", table(WebPageLimits::kMaxElements / 20, 10) },
        { "too many words", "<p>" + repeated("fare ", WebPageLimits::kMaxTextRuns / 2 + 1) },
        { "too many style rules for its elements",
            "<style>" + repeated(".r{}", int(WebPageLimits::kMaxStyleWork / 400) + 1) + "</style>" + repeated("<br>", 399) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(show(c.html), kRefused);
        EXPECT_EQ(web->contentHeight(), 0) << "nothing of the page is shown";
    }
}

TEST_F(WebPageLimitsTest, StyleSheetsPastTheirLimitsRefuseThePage)
{
    loader->files["https://pages.example/surge/big.css"] = repeated("p { margin: 0 } ", 20'000);
    EXPECT_EQ(show(R"(<link rel="stylesheet" href="big.css"><p>Surge</p>)"), kRefused);
    loader->files["https://pages.example/surge/many.css"] = repeated("a,b{}", 400);
    EXPECT_EQ(show(R"(<link rel="stylesheet" href="many.css">)" + repeated("<br>", 300)), kRefused);
}

TEST_F(WebPageLimitsTest, PagesWithinTheLimitsAreShown)
{
    struct Case {
        const char* what;
        std::string html;
    };
    const Case cases[] = {
        { "the service's surge page", tavo::sandbox::surgePageHtml({ .multiplier = "1.8", .fareId = "8812", .expiresInSeconds = 120 }) },
        { "as deep as allowed", nested(WebPageLimits::kMaxDepth - 2) },
        { "a table of 10 rows of 15 cells", table(10, 15) },
        // Icons drawn inline close their shapes themselves; none nests in the one before.
        { "an icon of 300 shapes", "<svg>" + repeated(R"(<path d="M0 0h1"/>)", 300) + "</svg><p>Fare</p>" },
        { "list items and paragraphs left open", "<ul>" + repeated("<li><p>item", 200) + "</ul>" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(show(c.html), "finish");
        EXPECT_GT(web->contentHeight(), 0);
    }
}

// The deepest element of the tree the engine builds, and how many it holds.
std::pair<int, int> engineDepthAndElements(const litehtml::element::ptr& element)
{
    int deepest = 0;
    int count = 1;
    for (std::size_t i = 0; i < element->get_children_count(); ++i) {
        const auto [depth, elements] = engineDepthAndElements(element->get_child(int(i)));
        deepest = std::max(deepest, depth);
        count += elements;
    }
    return { deepest + 1, count };
}

TEST_F(WebPageLimitsTest, TheMeasureIsNeverBelowWhatTheEngineBuildsFromMisnestedPages)
{
    // Each within the limits, so that the engine builds it here.
    const std::string cases[] = {
        // Formatting closed early comes back, cloned, before the next text.
        "<div>" + repeated("<b id=x>", 10) + "</div>" + repeated("<div>text</div>", 20),
        // Formatting closed across a block is moved, not unwound.
        repeated("<b><div></b>", 25),
        repeated("<a href=x><p></a>", 25),
        // An end tag does not reach out of a table cell.
        repeated("<div><table><tr><td></div>", 11),
        // Leaving SVG: an HTML tag there is no shape, and its "/>" closes nothing.
        "<svg>" + repeated("<div/>", 50),
        "<svg><foreignObject>" + repeated("<div/>", 50),
        // A '/' that ends an unquoted value closes nothing.
        "<svg>" + repeated("<g x=a/>", 50),
        // Without scripts, a noscript element's text is markup; in SVG a style element's too.
        "<noscript>" + repeated("<div>", 50) + "</noscript>",
        "<svg><style>" + repeated("<g>", 50),
        // Comments that end at once; end tags the parser never honours.
        repeated("<!--><div>", 12) + repeated("<body><div></body></html>", 12),
        repeated("<span><p>", 25),
    };
    for (const auto& html : cases) {
        SCOPED_TRACE(html.substr(0, 60));
        const auto shape = measureWebPage(html);
        ASSERT_EQ(webPageOverLimit(shape), std::nullopt);
        WebPageContainer container;
        auto document = litehtml::document::createFromUTF8(html.c_str(), &container, &WebPageContainer::engineContext());
        ASSERT_TRUE(document && document->root());
        const auto [depth, elements] = engineDepthAndElements(document->root());
        EXPECT_GE(shape.depth + 3, depth) << "the html, body and engine's own boxes aside";
        EXPECT_GE(shape.elements + shape.textRuns + 3, elements);
    }
}

} // namespace
