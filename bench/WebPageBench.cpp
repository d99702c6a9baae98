// The sandbox's surge page in the web view at 375 points wide and scale 2: loaded, laid out and
// drawn by the view and our renderer into a frame made once, against litehtml doing the same with a bare Cairo and Pango
// container (below) that measures and shapes every word afresh, as the simplest host does. Both
// start from the same default style sheet. A second benchmark redraws the laid-out page only.
//
// Two more hold a page at every limit of the web view at once against the frame budget: what the
// main thread spends on it (the load call, taking the laid-out page from the worker, the first
// frame), and a frame of it scrolled half-way down.

#include "BareCairo.h"
#include "BenchSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/web/WebDefaultStyleSheet.h"
#include "platform/web/WebPageLimits.h"
#include "platform/web/WebView.h"
#include "sandbox/SurgePages.h"

#include <cairo.h>
#include <litehtml.h>
#include <pango/pangocairo.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace platform;

// Times the same page down two paths that share one viewport, one scale and one HTML string. One
// path goes through the web view, the main run loop and the renderer into a Context; the other
// through a litehtml document, the bare container and a Cairo surface. The surge benchmarks wrap
// the paths in two closures, call each once before the timed loop so that first-use costs stay out
// of it, then hand both over for the ratio. The benchmarks at the limits have no litehtml side:
// they grow a page until the limits stop it and compare their times with one frame's budget. A
// page has to be loaded and laid out before it is drawn.
constexpr int kWebBenchWidth = 375;
constexpr int kWebBenchHeight = 603;
constexpr double kWebBenchScale = 2;

std::string webBenchPage()
{
    return tavo::sandbox::surgePageHtml({ .multiplier = "1.8", .fareId = "8812", .expiresInSeconds = 120 });
}

// The least a host of litehtml needs to draw the page: Pango fonts and layouts made per call,
// Cairo rectangles, rounded boxes and strokes; no pictures, no clipping.
class BareCairoContainer final : public litehtml::document_container {
public:
    // The context is made from the font map, so m_fontMap has to stay declared before m_pango:
    // members are initialised in the order of their declaration.
    BareCairoContainer()
        : m_fontMap(pango_cairo_font_map_new())
        , m_pango(pango_font_map_create_context(m_fontMap))
    {
    }
    ~BareCairoContainer()
    {
        g_object_unref(m_pango);
        g_object_unref(m_fontMap);
    }

    // Returns a handle that is the font's position in m_fonts plus one: the first font gets 1, and
    // 0 is never given out. text_width and draw_text take the one off again.
    litehtml::uint_ptr create_font(const char* faceName, int size, int weight, litehtml::font_style italic,
        unsigned int, litehtml::font_metrics* fm) override
    {
        std::string family = faceName ? faceName : "DejaVu Sans";
        // Keeps the first family of a CSS list and drops its double quotes: "Helvetica Neue",
        // Arial becomes Helvetica Neue. Without a comma, find returns npos and substr keeps the
        // whole name.
        family = family.substr(0, family.find(','));
        std::erase(family, '"');
        auto* description = pango_font_description_new();
        pango_font_description_set_family(description, family.c_str());
        // Pango counts in units of 1/PANGO_SCALE, so 16 pixels are passed as 16384. The absolute
        // size is in device units, not points, so no screen resolution alters it.
        pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
        // The cast works because Pango's weights use the CSS numbers: 400 is normal, 700 is bold.
        pango_font_description_set_weight(description, PangoWeight(weight));
        pango_font_description_set_style(description, italic == litehtml::fontStyleItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        auto* metrics = pango_context_get_metrics(m_pango, description, nullptr);
        // litehtml lays out in whole pixels, so ascent and descent are rounded up to keep glyphs
        // inside the line: 14541 units are 14.2 pixels and become 15.
        const int ascent = int(std::ceil(pango_font_metrics_get_ascent(metrics) / double(PANGO_SCALE)));
        const int descent = int(std::ceil(pango_font_metrics_get_descent(metrics) / double(PANGO_SCALE)));
        pango_font_metrics_unref(metrics);
        if (fm) {
            fm->ascent = ascent;
            fm->descent = descent;
            fm->height = ascent + descent;
            // Half the font size stands in for the measured x-height: 8 for a 16 pixel font.
            fm->x_height = size / 2;
            // Tells litehtml not to ask for runs of white space to be drawn.
            fm->draw_spaces = false;
        }
        // The descent is kept beside the description because draw_text needs it to find the
        // baseline again.
        m_fonts.push_back({ description, descent });
        return m_fonts.size();
    }
    // Entries stay in m_fonts because handles are positions in it: erasing one would make later
    // handles name the wrong font.
    void delete_font(litehtml::uint_ptr) override { }
    // Shapes the text in a layout made for this call alone, with nothing cached between calls. The
    // handle must come from create_font, since it is used as an index without a check.
    int text_width(const char* text, litehtml::uint_ptr font) override
    {
        auto* layout = pango_layout_new(m_pango);
        pango_layout_set_font_description(layout, m_fonts[font - 1].description);
        pango_layout_set_text(layout, text, -1);
        int width = 0;
        pango_layout_get_pixel_size(layout, &width, nullptr);
        g_object_unref(layout);
        return width;
    }
    void draw_text(litehtml::uint_ptr hdc, const char* text, litehtml::uint_ptr font, litehtml::web_color color,
        const litehtml::position& pos) override
    {
        // The handle is the cairo_t that BareFrame::draw passes to the document, so its scale
        // already applies here.
        auto* cr = reinterpret_cast<cairo_t*>(hdc);
        auto* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, m_fonts[font - 1].description);
        pango_layout_set_text(layout, text, -1);
        cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0);
        const int baseline = pango_layout_get_baseline(layout) / PANGO_SCALE;
        // Pango draws from the layout's top, while litehtml gives the line's box, so the baseline
        // is found from the bottom and the layout's own baseline is taken off. A box at y 100 with
        // height 19 and descent 4 has its baseline at 115; a layout with baseline 15 starts at
        // 100. If a fallback font raises that to 18, it starts at 97 and the text still sits at
        // 115.
        cairo_move_to(cr, pos.x, pos.bottom() - m_fonts[font - 1].descent - baseline);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
    }
    // CSS has 96 pixels and 72 points to the inch: 12pt gives 16, and 10pt gives 13.33, rounded to
    // 13.
    int pt_to_px(int pt) const override { return int(std::lround(pt * 96.0 / 72.0)); }
    int get_default_font_size() const override { return 16; }
    const char* get_default_font_name() const override { return "DejaVu Sans"; }
    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker&) override { }
    void load_image(const char*, const char*, bool) override { }
    void get_image_size(const char*, const char*, litehtml::size& sz) override { sz.width = sz.height = 0; }
    // A fully transparent background is skipped before any Cairo call. The top-left radius is used
    // for all four corners.
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override
    {
        if (!bg.color.alpha)
            return;
        auto* cr = reinterpret_cast<cairo_t*>(hdc);
        box(cr, bg.clip_box, bg.border_radius.top_left_x);
        cairo_set_source_rgba(cr, bg.color.red / 255.0, bg.color.green / 255.0, bg.color.blue / 255.0, bg.color.alpha / 255.0);
        cairo_fill(cr);
    }
    // Draws the outline as one stroke: the top side's width, style and colour and the top-left
    // radius stand for the whole border.
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& pos, bool) override
    {
        const auto& side = borders.top;
        if (side.width <= 0 || side.style == litehtml::border_style_none)
            return;
        auto* cr = reinterpret_cast<cairo_t*>(hdc);
        // Cairo centres a stroke on its path, so the path is moved in by half the width to keep
        // the border inside its box. For a box 100 wide at x 10 with a 2 pixel border, the path
        // starts at 11 and is 98 wide, and the stroke covers 10 to 110.
        const double half = side.width / 2.0;
        litehtml::position middle(pos.x, pos.y, pos.width, pos.height);
        cairo_new_path(cr);
        // The radius shrinks with the path: an outer corner of 8 with a 2 pixel border is stroked
        // at 7. The floor of 0 covers borders more than twice as wide as the radius.
        const double r = std::max(borders.radius.top_left_x - half, 0.0);
        roundedRect(cr, middle.x + half, middle.y + half, middle.width - side.width, middle.height - side.width, r);
        cairo_set_line_width(cr, side.width);
        cairo_set_source_rgba(cr, side.color.red / 255.0, side.color.green / 255.0, side.color.blue / 255.0, side.color.alpha / 255.0);
        cairo_stroke(cr);
    }
    void set_caption(const char*) override { }
    void set_base_url(const char*) override { }
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override { }
    void on_anchor_click(const char*, const litehtml::element::ptr&) override { }
    void set_cursor(const char*) override { }
    // Changes the text in place, byte by byte, and only for uppercase; other transforms leave it
    // as it is. The cast matters because char may be signed and toupper does not accept negative
    // values other than EOF.
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override
    {
        if (tt == litehtml::text_transform_uppercase) {
            for (auto& c : text)
                c = char(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override { }
    void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override { }
    void del_clip() override { }
    void get_client_rect(litehtml::position& client) const override { client = { 0, 0, kWebBenchWidth, kWebBenchHeight }; }
    std::shared_ptr<litehtml::element> create_element(
        const char*, const litehtml::string_map&, const std::shared_ptr<litehtml::document>&) override
    {
        // Null leaves litehtml to make its own element for the tag.
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override
    {
        // Media queries see the same 375 by 603 viewport as the layout. The scale of 2 is not
        // reported here; it is applied only when drawing.
        media.type = litehtml::media_type_screen;
        media.width = media.device_width = kWebBenchWidth;
        media.height = media.device_height = kWebBenchHeight;
        media.color = 8;
        media.resolution = 96;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override
    {
        language = "en";
        culture.clear();
    }

private:
    struct FontEntry {
        PangoFontDescription* description;
        int descent;
    };
    static void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
    {
        // A radius may not pass half the shorter side: 50 on a box of 100 by 20 becomes 10, which
        // gives a pill. Zero or less takes the plain rectangle.
        r = std::min({ r, w / 2, h / 2 });
        if (r <= 0) {
            cairo_rectangle(cr, x, y, w, h);
            return;
        }
        tavo::bench::bareRoundedRect(cr, x, y, w, h, r);
    }
    static void box(cairo_t* cr, const litehtml::position& pos, int radius)
    {
        // Drops the current point that draw_text leaves behind, so that it does not become part of
        // the filled shape.
        cairo_new_path(cr);
        roundedRect(cr, pos.x, pos.y, pos.width, pos.height, radius);
    }

    PangoFontMap* m_fontMap;
    PangoContext* m_pango;
    std::vector<FontEntry> m_fonts;
};

// Parses the default style sheet once, on the first call, and keeps the context until the process
// ends, as documents are made against it. The untimed first anchor call pays for the parsing.
litehtml::context& bareContext()
{
    static litehtml::context* context = [] {
        auto* made = new litehtml::context();
        made->load_master_stylesheet(webDefaultStyleSheet());
        return made;
    }();
    return *context;
}

// The frame both sides draw into, made once, as a window's frame buffer is: what is timed is the
// page, not the allocation of a bitmap.
class BareFrame {
public:
    // The surface is in pixels, 750 by 1206, while drawing is in points.
    BareFrame()
        : m_surface(cairo_image_surface_create(
            CAIRO_FORMAT_ARGB32, int(kWebBenchWidth * kWebBenchScale), int(kWebBenchHeight * kWebBenchScale)))
    {
    }
    ~BareFrame() { cairo_surface_destroy(m_surface); }
    // The bare host drawing a laid-out document at scale 2 over a cleared frame.
    void draw(litehtml::document& document)
    {
        auto* cr = cairo_create(m_surface);
        // The clear wipes the last frame to transparent. The operator must go back to OVER before
        // the document is drawn, or its shapes would erase instead of paint.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_scale(cr, kWebBenchScale, kWebBenchScale);
        // The clip is in points, like the document, because the context is already scaled.
        const litehtml::position clip(0, 0, kWebBenchWidth, kWebBenchHeight);
        document.draw(reinterpret_cast<litehtml::uint_ptr>(cr), 0, 0, &clip);
        // Cairo requires a flush before the pixels of an image surface are read directly.
        cairo_surface_flush(m_surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(m_surface));
        cairo_destroy(cr);
    }

private:
    cairo_surface_t* m_surface;
};

// The web view drawn by our renderer over a cleared frame.
void webBenchDraw(Context& frame, WebView& web)
{
    // The view is made non-opaque, so without this the previous frame could show through.
    frame.clear();
    Renderer::drawLayer(frame, *web.layer(), Clock::current().now());
    benchmark::DoNotOptimize(frame.pixelData());
}

std::shared_ptr<WebView> webBenchView()
{
    auto web = WebView::create({ 0, 0, kWebBenchWidth, kWebBenchHeight });
    web->setOpaque(false);
    return web;
}

// Runs the main loop's pending work as part of the load, so that its cost is counted with the
// load.
void webBenchLoad(WebView& web, const std::string& page)
{
    web.loadHTMLString(page, std::nullopt);
    RunLoop::main().runPending();
}

void BM_SurgePageLoadLayoutAndDraw(benchmark::State& state)
{
    const std::string page = webBenchPage();
    auto web = webBenchView();
    Context frame({ double(kWebBenchWidth), double(kWebBenchHeight) }, kWebBenchScale);
    BareCairoContainer bare;
    BareFrame bareFrame;
    auto ours = [&] {
        webBenchLoad(*web, page);
        web->layoutIfNeeded();
        webBenchDraw(frame, *web);
    };
    auto anchor = [&] {
        // A new document for each call, so parsing, styling and word measuring are repeated each
        // time; the container, the context and the frame are reused.
        auto document = litehtml::document::createFromUTF8(page.c_str(), &bare, &bareContext());
        document->render(kWebBenchWidth);
        bareFrame.draw(*document);
    };
    // One untimed call of each side, so that costs paid only once do not fall on the first timed
    // iteration.
    ours();
    anchor();
    for (auto _ : state)
        ours();
    // The target allows the web view 1.2 times the anchor's time: 6 ms where litehtml takes 5.
    tavo::bench::reportRatio(state, ours, anchor, 20, tavo::bench::Target::ratioAtMost(1.2));
}
BENCHMARK(BM_SurgePageLoadLayoutAndDraw)->Unit(benchmark::kMillisecond);

void BM_SurgePageRedraw(benchmark::State& state)
{
    const std::string page = webBenchPage();
    auto web = webBenchView();
    webBenchLoad(*web, page);
    web->layoutIfNeeded();
    Context frame({ double(kWebBenchWidth), double(kWebBenchHeight) }, kWebBenchScale);
    BareCairoContainer bare;
    BareFrame bareFrame;
    // Declared after the container so that it is destroyed first: litehtml's document keeps a
    // plain pointer to its container and uses it while it is torn down.
    auto document = litehtml::document::createFromUTF8(page.c_str(), &bare, &bareContext());
    document->render(kWebBenchWidth);
    auto ours = [&] {
        // Marks the content as needing display before each frame; otherwise the renderer could
        // reuse what it drew earlier and the redraw would not be measured.
        for (const auto& view : web->scrollView()->subviews())
            view->setNeedsDisplay();
        webBenchDraw(frame, *web);
    };
    auto anchor = [&] { bareFrame.draw(*document); };
    ours();
    anchor();
    for (auto _ : state)
        ours();
    tavo::bench::reportRatio(state, ours, anchor, 40, tavo::bench::Target::ratioAtMost(1.2));
}
BENCHMARK(BM_SurgePageRedraw)->Unit(benchmark::kMillisecond);

// One frame at 60 frames a second.
constexpr double kWebBenchFrameBudgetNs = 1e9 / 60;

// A page at every limit at once: nesting as deep as allowed, as many elements, runs of text and
// style rules (for as many elements) as the web view takes, a link in every paragraph.
std::string webBenchPageAtTheLimits()
{
    const auto page = [](int paragraphs, int words, int rules) {
        std::string html = "<html><head><title>Limits</title><style>\n";
        // The remainders keep the values valid while the rules stay distinct by name: rule 905
        // gets colour #105 and a side margin of 5px. The colour number stays between 100 and 999,
        // which always reads as a three-digit colour.
        for (int i = 0; i < rules; ++i)
            html += ".r" + std::to_string(i) + " { color: #" + std::to_string(100 + i % 900) + "; margin: 4px " + std::to_string(i % 9) + "px; }\n";
        html += "</style></head><body>";
        // The levels held back leave room for the elements around the chain, such as html and
        // body.
        const int chain = WebPageLimits::kMaxDepth - 4;
        for (int i = 0; i < chain; ++i)
            html += "<div>";
        html += "deep";
        for (int i = 0; i < chain; ++i)
            html += "</div>";
        for (int p = 0; p < paragraphs; ++p) {
            // Paragraphs take the rules in turn: with 3 rules, paragraph 7 gets r1. The maximum
            // keeps the remainder from dividing by zero.
            html += "<p class=\"r" + std::to_string(p % std::max(rules, 1)) + "\"><a href=\"https://pages.example/" + std::to_string(p) + "\">Fare</a>";
            for (int w = 0; w < words; ++w)
                html += " word" + std::to_string(w);
            html += "</p>";
        }
        return html + "</body></html>";
    };
    // As many paragraphs as elements allow, then as many words and rules as the rest allow.
    int paragraphs = 0;
    // Tries the page with one more paragraph and stops at the last count that still fits. Each try
    // builds and measures a whole page, so this belongs in the set-up, outside the timed loops.
    while (!webPageOverLimit(measureWebPage(page(paragraphs + 1, 1, 1))))
        ++paragraphs;
    int words = 1;
    // A step adds a word to every paragraph, so with 500 paragraphs it adds 500 words. The
    // paragraph count must be settled first, or longer paragraphs would use up the text before the
    // elements reach their limit.
    while (!webPageOverLimit(measureWebPage(page(paragraphs, words + 1, 1))))
        ++words;
    int rules = 1;
    while (!webPageOverLimit(measureWebPage(page(paragraphs, words, rules + 1))))
        ++rules;
    return page(paragraphs, words, rules);
}

double webBenchSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// The main thread's share of showing a page at the limits: the load call, then (once the worker
// has laid the page out) taking it from the run loop, then the first frame. The worker's time
// between is not the main thread's: it draws whatever else changes meanwhile.
void BM_PageAtTheLimitsMainThread(benchmark::State& state)
{
    const std::string page = webBenchPageAtTheLimits();
    const auto shape = measureWebPage(page);
    auto web = webBenchView();
    Context frame({ double(kWebBenchWidth), double(kWebBenchHeight) }, kWebBenchScale);
    auto workers = OperationQueue::global(OperationQueue::Priority::Default);
    double mainNs = 0;
    double longestNs = 0;
    double workerNs = 0;
    int loads = 0;
    // Measures two stretches of main thread work and leaves out the wait between them. With 3 ms
    // for the load call and 9 ms for taking and drawing the page, spent is 12 ms and the longest
    // stretch 9 ms.
    const auto load = [&] {
        auto start = std::chrono::steady_clock::now();
        web->loadHTMLString(page, std::nullopt);
        double stretch = webBenchSince(start);
        double spent = stretch;
        longestNs = std::max(longestNs, stretch);
        const auto built = std::chrono::steady_clock::now();
        // Waits without running the main loop, so whatever the worker hands back stays queued and
        // its handling falls in the second stretch.
        while (workers->operationCount() > 0)
            std::this_thread::yield();
        workerNs += webBenchSince(built);
        start = std::chrono::steady_clock::now();
        // The time limit keeps a page that never finishes from hanging the benchmark; the check
        // after the first load reports that case.
        RunLoop::main().runUntil([&] { return !web->isLoading(); }, std::chrono::seconds(30));
        web->layoutIfNeeded();
        webBenchDraw(frame, *web);
        stretch = webBenchSince(start);
        spent += stretch;
        longestNs = std::max(longestNs, stretch);
        mainNs += spent;
        ++loads;
    };
    load();
    // Content no taller than the viewport means the long page is not there, and the timings would
    // be of an empty view.
    if (web->isLoading() || web->contentHeight() <= kWebBenchHeight) {
        state.SkipWithError("the page at the limits was not shown");
        return;
    }
    // Forgets the first load, which warmed things up, so that the averages and the longest stretch
    // cover only the timed ones.
    mainNs = longestNs = workerNs = 0;
    loads = 0;
    for (auto _ : state)
        load();
    const double perLoad = mainNs / loads;
    // The page's measured size is reported so that a change in the limits can be told apart from a
    // change in speed.
    state.counters["elements"] = shape.elements;
    state.counters["text_runs"] = shape.textRuns;
    state.counters["style_rules"] = shape.styleRules;
    state.counters["worker_ns"] = workerNs / loads;
    state.counters["main_thread_ns"] = perLoad;
    state.counters["longest_main_stretch_ns"] = longestNs;
    state.counters["frame_budget_ns"] = kWebBenchFrameBudgetNs;
    state.counters["ratio_vs_budget"] = perLoad / kWebBenchFrameBudgetNs;
    state.SetLabel(tavo::bench::describeTarget(tavo::bench::Target::ratioAtMost(1), perLoad, perLoad / kWebBenchFrameBudgetNs));
}
// Iterations are timed by the wall clock and so include the wait for the worker; main_thread_ns is
// the figure to hold against the budget.
BENCHMARK(BM_PageAtTheLimitsMainThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// A frame of the page at the limits scrolled half-way down: only what shows is drawn.
void BM_PageAtTheLimitsScrolledFrame(benchmark::State& state)
{
    const std::string page = webBenchPageAtTheLimits();
    auto web = webBenchView();
    web->loadHTMLString(page, std::nullopt);
    RunLoop::main().runUntil([&] { return !web->isLoading(); }, std::chrono::seconds(30));
    web->layoutIfNeeded();
    const double height = web->scrollView()->contentSize().height;
    // Rounded down to a whole point, which is a whole pixel at scale 2: a page 20001 high is
    // scrolled to 10000.
    web->scrollView()->setContentOffset({ 0, std::floor(height / 2) });
    Context frame({ double(kWebBenchWidth), double(kWebBenchHeight) }, kWebBenchScale);
    auto ours = [&] {
        for (const auto& view : web->scrollView()->subviews())
            view->setNeedsDisplay();
        webBenchDraw(frame, *web);
    };
    ours();
    for (auto _ : state)
        ours();
    // Timed again outside the benchmark's loop, because the counters and the label need the time
    // per frame as a number here.
    const double oursNs = tavo::bench::nanosecondsPerCall(ours, 20);
    state.counters["page_height"] = height;
    state.counters["ours_ns"] = oursNs;
    state.counters["frame_budget_ns"] = kWebBenchFrameBudgetNs;
    state.counters["ratio_vs_budget"] = oursNs / kWebBenchFrameBudgetNs;
    state.SetLabel(tavo::bench::describeTarget(tavo::bench::Target::ratioAtMost(1), oursNs, oursNs / kWebBenchFrameBudgetNs));
}
BENCHMARK(BM_PageAtTheLimitsScrolledFrame)->Unit(benchmark::kMillisecond);

} // namespace
