#pragma once

// Internal to the web library: one build of a page, made away from the main thread so that no
// page holds the screen while it is parsed, styled and laid out. A build starts from copies of
// everything it reads (the page's text, the style sheets and pictures fetched so far, the
// viewport) and ends with a laid-out document ready to draw, which the web view takes over on the
// main thread; from then on only the main thread touches it.
//
//   WebPageBuildOrder order { .html = html, .baseURL = base, .viewport = bounds().size };
//   queue->addOperation([order = std::move(order)] {                 // a worker
//       auto built = std::make_shared<WebBuiltPage>(buildWebPage(std::move(order)));
//       dispatchAsyncMain([built] { view.show(*built); });            // the main thread
//   });

#include "platform/graphics/Geometry.h"
#include "platform/web/WebPageContainer.h"
#include "platform/web/WebPageLimits.h"

#include <litehtml.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Image;

struct WebPageBuildOrder {
    std::string html {};
    std::string baseURL {};
    // The page's measure; none for a page not measured yet, which is measured first and refused
    // past a limit before the engine builds any of it.
    std::optional<WebPageShape> shape {};
    // What has been fetched, by absolute URL (see WebPageContainer).
    std::map<std::string, std::string> styleSheets {};
    std::map<std::string, std::shared_ptr<Image>> images {};
    Size viewport { 375, 667 };
    Size screen { 375, 667 };
    // Lay the page out even when it names style sheets not fetched yet (the last round of
    // fetching has been, or the page is only laid out again at another width).
    bool layOutWithoutMissingStyleSheets { false };
};

// A link of the laid-out page: its box in the page and its words on one line.
struct WebPageLink {
    Rect box;
    std::string text;
};

struct WebBuiltPage {
    WebBuiltPage() = default;
    WebBuiltPage(WebBuiltPage&&) = default;
    WebBuiltPage& operator=(WebBuiltPage&&) = default;
    ~WebBuiltPage();

    // The order's page, handed back.
    std::string html;
    std::string baseURL;
    WebPageShape shape;
    // The limit the page itself is past (nothing was built), or its style sheets are (the
    // document was dropped).
    std::optional<std::string> pageOverLimit;
    std::optional<std::string> styleOverLimit;
    // Style sheets the page names that are not fetched yet; when there are, the page is not
    // laid out and has no document.
    std::vector<std::string> missingStyleSheets;
    // Pictures the laid-out page names that are not fetched yet.
    std::vector<std::string> missingImages;

    // The document owns fonts of its container, so it is declared after it: it goes first.
    std::unique_ptr<WebPageContainer> container;
    litehtml::document::ptr document;
    // The width the document is laid out at, in whole points, and its height.
    int width { 0 };
    double height { 0 };
    std::vector<WebPageLink> links;
};

// The whole width a page is laid out at in a viewport `width` points wide.
int webPageLayoutWidth(double width);

// Builds the page of `order`. Any thread.
WebBuiltPage buildWebPage(WebPageBuildOrder order);

} // namespace platform
