#include "platform/web/WebPageBuild.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

// A link's words on one line, as a label reads them.
std::string webBuildLinkText(std::string_view text)
{
    std::string words;
    bool space = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            space = !words.empty();
            continue;
        }
        if (space)
            words += ' ';
        space = false;
        words += c;
    }
    return words;
}

// The page's box of an element, in document coordinates.
Rect webBuildPlacement(const litehtml::element::ptr& element)
{
    const auto placement = element->get_placement();
    Rect box { double(placement.x), double(placement.y), double(placement.width), double(placement.height) };
    if (box.width() > 0 && box.height() > 0)
        return box;
    // An inline element's box is the union of its lines' boxes, which are placed in its parent.
    litehtml::position::vector lines;
    element->get_inline_boxes(lines);
    if (lines.empty())
        return box;
    Point offset {};
    if (auto parent = element->parent()) {
        const auto parentPlacement = parent->get_placement();
        offset = { double(parentPlacement.x), double(parentPlacement.y) };
    }
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const auto& line : lines) {
        minX = std::min(minX, double(line.x));
        minY = std::min(minY, double(line.y));
        maxX = std::max(maxX, double(line.x + line.width));
        maxY = std::max(maxY, double(line.y + line.height));
    }
    return { offset.x + minX, offset.y + minY, maxX - minX, maxY - minY };
}

std::vector<WebPageLink> webBuildLinks(litehtml::document& document)
{
    std::vector<WebPageLink> links;
    auto root = document.root();
    if (!root)
        return links;
    for (const auto& anchor : root->select_all("a")) {
        if (!anchor->get_attr("href"))
            continue;
        const Rect box = webBuildPlacement(anchor);
        if (box.isEmpty())
            continue;
        std::string text;
        anchor->get_text(text);
        links.push_back({ box, webBuildLinkText(text) });
    }
    return links;
}

// Pages are built on workers, and the page library keeps tables of its own in static objects that
// the program's exit destroys, also while a worker is still parsing with them. The first build
// registers an exit step, which runs before those tables go (exit steps run in the reverse order
// of their registration, and the library's were registered when it was loaded): from then on no
// build starts, and the exit waits for the running ones, each bounded by the page limits.
class WebBuildsAtExit {
public:
    static WebBuildsAtExit& shared()
    {
        static auto* builds = new WebBuildsAtExit(); // Never destroyed: the exit step uses it.
        return *builds;
    }
    bool enter()
    {
        std::lock_guard lock(m_mutex);
        if (m_exiting)
            return false;
        ++m_running;
        return true;
    }
    void leave()
    {
        {
            std::lock_guard lock(m_mutex);
            --m_running;
        }
        m_idle.notify_all();
    }

private:
    WebBuildsAtExit() { std::atexit([] { shared().waitAtExit(); }); }
    void waitAtExit()
    {
        std::unique_lock lock(m_mutex);
        m_exiting = true;
        m_idle.wait(lock, [this] { return m_running == 0; });
    }

    std::mutex m_mutex;
    std::condition_variable m_idle;
    bool m_exiting { false };
    int m_running { 0 };
};

} // namespace

WebBuiltPage::~WebBuiltPage()
{
    document.reset();
}

int webPageLayoutWidth(double width)
{
    return std::max(1, int(std::floor(width)));
}

WebBuiltPage buildWebPage(WebPageBuildOrder order)
{
    auto& builds = WebBuildsAtExit::shared();
    if (!builds.enter())
        return {}; // The program is ending: nobody waits for this page.
    struct Leave {
        WebBuildsAtExit& builds;
        ~Leave() { builds.leave(); }
    } leave { builds };
    WebBuiltPage built;
    built.html = std::move(order.html);
    built.baseURL = std::move(order.baseURL);
    if (order.shape) {
        built.shape = *order.shape;
    } else {
        built.shape = measureWebPage(built.html);
        if ((built.pageOverLimit = webPageOverLimit(built.shape)))
            return built;
    }

    built.container = std::make_unique<WebPageContainer>();
    auto& container = *built.container;
    container.setBaseURL(built.baseURL);
    container.setViewportSize(order.viewport);
    container.setScreenSize(order.screen);
    container.styleSheets() = std::move(order.styleSheets);
    container.images() = std::move(order.images);
    container.beginBuild(built.shape);
    built.document
        = litehtml::document::createFromUTF8(built.html.c_str(), &container, &WebPageContainer::engineContext());
    if ((built.styleOverLimit = container.overLimit())) {
        built.document.reset();
        return built;
    }
    built.missingStyleSheets = container.takeMissingStyleSheets();
    if (!built.missingStyleSheets.empty() && !order.layOutWithoutMissingStyleSheets) {
        built.document.reset();
        return built;
    }
    built.missingStyleSheets.clear();
    built.width = webPageLayoutWidth(order.viewport.width);
    built.document->render(built.width);
    built.height = std::max(0, built.document->height());
    built.missingImages = container.takeMissingImages();
    built.links = webBuildLinks(*built.document);
    return built;
}

} // namespace platform
