#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/web/WebPageContainer.h"
#include "platform/web/WebPageLimits.h"
#include "platform/web/WebResourceLoader.h"
#include "platform/web/WebView.h"

#include <litehtml.h>

#include <chrono>
#include <cmath>

namespace tavo::fuzz {

namespace {

constexpr const char* kWebPageFuzzBase = "http://pages.invalid/surge/";

// Serves the input's second part for every style sheet and picture the page names, at once.
class WebPageFuzzLoader final : public platform::WebResourceLoader {
public:
    explicit WebPageFuzzLoader(std::string resource)
        : m_resource(std::move(resource))
    {
    }
    void load(const platform::HttpRequest& request, Completion completion) override
    {
        ++requests;
        platform::HttpResponse response;
        response.url = request.url;
        response.statusCode = 200;
        response.body = m_resource;
        completion(response);
    }
    int requests { 0 };

private:
    std::string m_resource;
};

// Refuses every navigation after the first load, so the page stays, and checks what it is asked.
struct WebPageFuzzDelegate final : platform::WebViewDelegate {
    int asked { 0 };
    int failed { 0 };
    void webViewDidFailLoad(platform::WebView&, const platform::Error&) override { ++failed; }
    bool webViewShouldStartLoad(platform::WebView&, const platform::HttpRequest& request, platform::WebNavigationType type) override
    {
        ++asked;
        if (type == platform::WebNavigationType::Other)
            return true;
        FUZZ_CHECK(type == platform::WebNavigationType::LinkClicked || type == platform::WebNavigationType::FormSubmitted,
            "a touch navigates only by a link or a form");
        FUZZ_CHECK(!request.url.empty(), "a navigation names where it goes");
        // The external policy holds for whatever a page links to.
        const bool opened = platform::WebView::openExternally(request.url);
        const auto scheme = request.url.substr(0, request.url.find(':'));
        std::string lower;
        for (char c : scheme)
            lower += char(std::tolower(static_cast<unsigned char>(c)));
        FUZZ_CHECK(!opened || lower == "http" || lower == "https" || lower == "mailto",
            "only web and mail links open outside: " + request.url.substr(0, 80));
        return false;
    }
};

// The deepest element of the tree the engine builds, and how many it holds (elements and runs of
// text). Called only for pages within the nesting limit.
std::pair<int, int> webPageFuzzTree(const litehtml::element::ptr& element)
{
    int deepest = 0;
    int count = 1;
    for (std::size_t i = 0; i < element->get_children_count(); ++i) {
        const auto [depth, nodes] = webPageFuzzTree(element->get_child(int(i)));
        deepest = std::max(deepest, depth);
        count += nodes;
    }
    return { deepest + 1, count };
}

} // namespace

int fuzzWebPage(const std::uint8_t* data, std::size_t size)
{
    startInput();
    platform::Application::shared().setURLOpener([](const std::string&) { return true; });
    const auto input = asText(data, size);
    const auto split = input.find('\0');
    const std::string html(input.substr(0, split));
    const std::string resource(split == std::string_view::npos ? std::string_view() : input.substr(split + 1));

    auto web = platform::WebView::create({ 0, 0, 320, 480 });
    auto loader = std::make_shared<WebPageFuzzLoader>(resource);
    auto delegate = std::make_shared<WebPageFuzzDelegate>();
    web->setResourceLoader(loader);
    web->setDelegate(delegate);
    web->loadHTMLString(html, std::string(kWebPageFuzzBase));
    // A worker lays the page out; it comes back through the run loop.
    platform::RunLoop::main().runUntil([&] { return !web->isLoading(); }, std::chrono::seconds(10));
    FUZZ_CHECK(!web->isLoading(), "a page whose every resource answered at once has finished");

    // The measure taken before the engine builds a page never falls short of what it builds, so
    // the limits hold for the pages let through. (Style sheets could add boxes before and after
    // elements; the page alone is built here.)
    const auto shape = platform::measureWebPage(html);
    if (platform::webPageOverLimit(shape)) {
        FUZZ_CHECK(delegate->failed == 1, "a page past a limit is refused");
    } else {
        platform::WebPageContainer container;
        auto document = litehtml::document::createFromUTF8(
            html.c_str(), &container, &platform::WebPageContainer::engineContext());
        if (document && document->root()) {
            const auto [depth, nodes] = webPageFuzzTree(document->root());
            FUZZ_CHECK(depth <= shape.depth + 3,
                "the engine nests " + std::to_string(depth) + " deep, measured " + std::to_string(shape.depth));
            FUZZ_CHECK(nodes <= 2 * (shape.elements + shape.textRuns) + 8,
                "the engine builds " + std::to_string(nodes) + " boxes, measured " + std::to_string(shape.elements + shape.textRuns));
        }
    }

    const double height = web->contentHeight();
    FUZZ_CHECK(std::isfinite(height) && height >= 0, "the body's height is a length");
    FUZZ_CHECK(web->evaluate("document.title") == web->title(), "the title reads the same both ways");
    FUZZ_CHECK(!web->evaluate("document.cookie"), "no other expression is answered");

    auto picture = platform::Renderer::renderView(*web, 1);
    FUZZ_CHECK(picture && picture->pixelWidth() == 320, "the page draws");
    // A touch at a few places, then the same further down the page.
    for (double y : { 10.0, 120.0, 300.0 }) {
        for (double x : { 10.0, 160.0 })
            web->clickAt({ x, y });
    }
    const auto content = web->scrollView()->contentSize();
    web->scrollView()->setContentOffset({ 0, std::max(0.0, std::min(content.height - 480, 2000.0)) });
    platform::Renderer::renderView(*web, 1);
    web->clickAt({ 40, 240 });
    platform::RunLoop::main().runPending();
    return 0;
}

} // namespace tavo::fuzz
