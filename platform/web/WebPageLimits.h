#pragma once

// Internal to the web library: the limits a page must keep to be shown, and the measure of a
// page taken before the layout engine sees it. The engine's HTML parser and page builder take
// time that grows with the square of the nesting, and recurse once per level; a page (or its
// style sheets) past any limit here is refused whole, so that no page keeps the worker that
// builds it busy for more than a few frames, nor exhausts its stack. (The main thread only
// draws what the worker laid out.)
//
//   const auto shape = measureWebPage(html);
//   if (auto over = webPageOverLimit(shape)) fail(*over);

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Measured with the engine this library uses: a service page of 16 elements is built and laid
// out in about 2 ms, and each further element (a table cell about twice that) adds about 0.1 ms,
// each run of text a tenth of that, each level of nesting more the deeper it is, and each style
// rule that matches an element about 2 microseconds. The limits keep the worst page within a few
// frames; the service's pages stay well within them.
struct WebPageLimits {
    // The longest page text, in bytes.
    static constexpr std::size_t kMaxPageBytes = 128 * 1024;
    // The deepest nesting of elements.
    static constexpr int kMaxDepth = 64;
    // Elements, table cells counted twice.
    static constexpr int kMaxElements = 500;
    // Runs of text (each word and each space is a box of the layout).
    static constexpr int kMaxTextRuns = 8000;
    // Style sheets a page may name (linked and imported, each counted once).
    static constexpr int kMaxStyleSheets = 16;
    // The text of all of a page's style sheets, its own style elements included, in bytes.
    static constexpr std::size_t kMaxStyleBytes = 64 * 1024;
    // Elements times style rules: the matching work of the page's styles.
    static constexpr long long kMaxStyleWork = 100'000;
};

// What the layout engine will make of a page, counted from its text without building it. Never
// less than what the engine's parser builds: where the two may differ (a misnested tag, say), the
// count errs high.
struct WebPageShape {
    std::size_t bytes { 0 };
    int depth { 0 };
    int elements { 0 };
    // Table cells, also counted among the elements.
    int cells { 0 };
    // Runs of text: words and the spaces between them.
    int textRuns { 0 };
    // Style rules of the page's own style elements.
    int styleRules { 0 };
    std::size_t styleBytes { 0 };
};

WebPageShape measureWebPage(std::string_view html);
// Rules (selectors) of a style sheet's text, counted high: every block and every selector list's
// comma.
int countStyleRules(std::string_view css);
// The limit `shape` is past, in words for a log line ("nests 300 elements deep, 256 at most");
// none when it keeps them all.
std::optional<std::string> webPageOverLimit(const WebPageShape& shape);

} // namespace platform
