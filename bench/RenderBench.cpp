// Rendering a full 375x667 screen at scale 2 holding 200 views (rounded, bordered, shadowed
// cards with labels), against raw Cairo drawing the same shapes and text with its text layouts
// and blurred shadow masks made once beforehand. A second benchmark moves one card per frame,
// which redraws only the changed region.

#include "BenchSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace platform;

constexpr int kColumns = 2;
constexpr int kRows = 20;
constexpr double kCellWidth = 179;
constexpr double kCellHeight = 29;
constexpr double kGap = 4;
constexpr double kShadowRadius = 3;
constexpr double kScale = 2;

Rect cardFrame(int index)
{
    int column = index % kColumns;
    int row = index / kColumns;
    return { 4 + column * (kCellWidth + kGap), 6 + row * (kCellHeight + kGap), kCellWidth, kCellHeight };
}

std::string titleOf(int index)
{
    return "Driver " + std::to_string(index) + " is near";
}
std::string subtitleOf(int index)
{
    return std::to_string(2 + index % 9) + " min away";
}

// 40 cards of five views each: the card, an icon, two labels and a badge.
struct Scene {
    std::shared_ptr<Window> window;
    std::vector<std::shared_ptr<View>> cards;
};

Scene makeScene()
{
    Scene scene;
    scene.window = Window::create();
    scene.window->setBackgroundColor(Color::fromHex(0xEFEFF4));
    for (int i = 0; i < kColumns * kRows; ++i) {
        auto card = View::create(cardFrame(i));
        card->setBackgroundColor(Color::white());
        auto layer = card->layer();
        layer->setCornerRadius(6);
        layer->setBorderWidth(1);
        layer->setBorderColor(Color::fromHex(0xD8DBE0));
        layer->setShadowOpacity(0.3);
        layer->setShadowRadius(kShadowRadius);
        layer->setShadowOffset({ 0, 1 });
        auto icon = View::create({ 4, 4, 21, 21 });
        icon->setBackgroundColor(Color::fromHex(0x1FBAD6));
        icon->layer()->setCornerRadius(10.5);
        card->addSubview(icon);
        auto title = Label::create({ 30, 2, 110, 14 });
        title->setFont(Font::system(10, FontWeight::Semibold));
        title->setText(titleOf(i));
        card->addSubview(title);
        auto subtitle = Label::create({ 30, 15, 110, 12 });
        subtitle->setFont(Font::system(9));
        subtitle->setTextColor(Color::fromHex(0x8A8F98));
        subtitle->setText(subtitleOf(i));
        card->addSubview(subtitle);
        auto badge = View::create({ 146, 8, 28, 13 });
        badge->setBackgroundColor(Color::fromHex(0xE0475B));
        badge->layer()->setCornerRadius(4);
        badge->layer()->setBorderWidth(1);
        badge->layer()->setBorderColor(Color::white());
        card->addSubview(badge);
        scene.window->addSubview(card);
        scene.cards.push_back(card);
    }
    scene.window->makeKeyAndVisible();
    return scene;
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// The same screen in bare Cairo and Pango, with text laid out and the shadow blurred beforehand.
class RawScene {
public:
    RawScene()
    {
        m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 750, 1334);
        m_cr = cairo_create(m_surface);
        auto* fontMap = pango_cairo_font_map_get_default();
        m_context = pango_font_map_create_context(fontMap);
        auto* options = cairo_font_options_create();
        pango_cairo_context_set_font_options(m_context, options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(m_context, 96);
        for (int i = 0; i < kColumns * kRows; ++i) {
            m_titles.push_back(layout(titleOf(i), "DejaVu Sans Semi-Bold 10px", 110));
            m_subtitles.push_back(layout(subtitleOf(i), "DejaVu Sans 9px", 110));
        }
        makeShadowMask();
    }
    ~RawScene()
    {
        for (auto* l : m_titles)
            g_object_unref(l);
        for (auto* l : m_subtitles)
            g_object_unref(l);
        g_object_unref(m_context);
        cairo_surface_destroy(m_shadow);
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_surface);
    }

    void draw()
    {
        cairo_t* cr = m_cr;
        cairo_save(cr);
        cairo_scale(cr, kScale, kScale);
        cairo_set_source_rgb(cr, 0xEF / 255.0, 0xEF / 255.0, 0xF4 / 255.0);
        cairo_paint(cr);
        for (int i = 0; i < kColumns * kRows; ++i) {
            Rect f = cardFrame(i);
            // Shadow: the blurred mask, offset down one point.
            cairo_save(cr);
            cairo_identity_matrix(cr);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
            cairo_mask_surface(
                cr, m_shadow, (f.x() - 2 * kShadowRadius) * kScale, (f.y() + 1 - 2 * kShadowRadius) * kScale);
            cairo_restore(cr);
            roundedRect(cr, f.x(), f.y(), f.width(), f.height(), 6);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_fill(cr);
            cairo_save(cr);
            cairo_translate(cr, f.x(), f.y());
            cairo_arc(cr, 14.5, 14.5, 10.5, 0, 2 * M_PI);
            cairo_set_source_rgb(cr, 0x1F / 255.0, 0xBA / 255.0, 0xD6 / 255.0);
            cairo_fill(cr);
            cairo_move_to(cr, 30, 2);
            cairo_set_source_rgb(cr, 0, 0, 0);
            pango_cairo_show_layout(cr, m_titles[i]);
            cairo_move_to(cr, 30, 15);
            cairo_set_source_rgb(cr, 0x8A / 255.0, 0x8F / 255.0, 0x98 / 255.0);
            pango_cairo_show_layout(cr, m_subtitles[i]);
            roundedRect(cr, 146, 8, 28, 13, 4);
            cairo_set_source_rgb(cr, 0xE0 / 255.0, 0x47 / 255.0, 0x5B / 255.0);
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            cairo_restore(cr);
            roundedRect(cr, f.x() + 0.5, f.y() + 0.5, f.width() - 1, f.height() - 1, 5.5);
            cairo_set_source_rgb(cr, 0xD8 / 255.0, 0xDB / 255.0, 0xE0 / 255.0);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
        cairo_surface_flush(m_surface);
    }

private:
    PangoLayout* layout(const std::string& text, const char* font, double width)
    {
        auto* l = pango_layout_new(m_context);
        auto* description = pango_font_description_from_string(font);
        pango_layout_set_font_description(l, description);
        pango_font_description_free(description);
        pango_layout_set_text(l, text.c_str(), -1);
        pango_layout_set_width(l, static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_ellipsize(l, PANGO_ELLIPSIZE_END);
        pango_layout_get_pixel_extents(l, nullptr, nullptr); // Shape now, as a cache would have.
        return l;
    }
    // A box blur of the card's shape, three passes (about a Gaussian), made once.
    void makeShadowMask()
    {
        double margin = 2 * kShadowRadius;
        int w = static_cast<int>((kCellWidth + 2 * margin) * kScale);
        int h = static_cast<int>((kCellHeight + 2 * margin) * kScale);
        m_shadow = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
        cairo_t* cr = cairo_create(m_shadow);
        cairo_scale(cr, kScale, kScale);
        roundedRect(cr, margin, margin, kCellWidth, kCellHeight, 6);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_flush(m_shadow);
        unsigned char* data = cairo_image_surface_get_data(m_shadow);
        int stride = cairo_image_surface_get_stride(m_shadow);
        int r = static_cast<int>(kShadowRadius * kScale / 2);
        std::vector<int> line(static_cast<std::size_t>(std::max(w, h)));
        for (int pass = 0; pass < 3; ++pass) {
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    int sum = 0;
                    for (int k = -r; k <= r; ++k)
                        sum += data[y * stride + std::clamp(x + k, 0, w - 1)];
                    line[static_cast<std::size_t>(x)] = sum / (2 * r + 1);
                }
                for (int x = 0; x < w; ++x)
                    data[y * stride + x] = static_cast<unsigned char>(line[static_cast<std::size_t>(x)]);
            }
            for (int x = 0; x < w; ++x) {
                for (int y = 0; y < h; ++y) {
                    int sum = 0;
                    for (int k = -r; k <= r; ++k)
                        sum += data[std::clamp(y + k, 0, h - 1) * stride + x];
                    line[static_cast<std::size_t>(y)] = sum / (2 * r + 1);
                }
                for (int y = 0; y < h; ++y)
                    data[y * stride + x] = static_cast<unsigned char>(line[static_cast<std::size_t>(y)]);
            }
        }
        cairo_surface_mark_dirty(m_shadow);
    }

    cairo_surface_t* m_surface { nullptr };
    cairo_t* m_cr { nullptr };
    PangoContext* m_context { nullptr };
    cairo_surface_t* m_shadow { nullptr };
    std::vector<PangoLayout*> m_titles;
    std::vector<PangoLayout*> m_subtitles;
};

void BM_RenderFullScreenOf200Views(benchmark::State& state)
{
    Screen::main().setSize(Screen::kSize375x667);
    Screen::main().setScale(kScale);
    auto scene = makeScene();
    Renderer renderer;
    renderer.renderFrame(); // Warms the text layout and shadow caches, as a running program has.
    RawScene raw;
    auto ours = [&] {
        renderer.invalidate();
        benchmark::DoNotOptimize(renderer.renderFrame());
    };
    auto anchor = [&] { raw.draw(); };
    for (auto _ : state)
        ours();
    state.counters["views"] = static_cast<double>(kColumns * kRows * 5);
    state.counters["layers_drawn"] = static_cast<double>(renderer.layersDrawnInLastFrame());
    // A full redraw should cost no more than drawing the same scene with bare Cairo.
    tavo::bench::reportRatio(state, ours, anchor, 10, tavo::bench::Target::ratioAtMost(1.0));
}
BENCHMARK(BM_RenderFullScreenOf200Views)->Unit(benchmark::kMillisecond);

void BM_RenderAnimatedFrame(benchmark::State& state)
{
    Screen::main().setSize(Screen::kSize375x667);
    Screen::main().setScale(kScale);
    auto scene = makeScene();
    Renderer renderer;
    renderer.renderFrame();
    RawScene raw;
    // One card slides back and forth for ever, as a moving marker or a sliding panel would.
    auto& card = scene.cards[10];
    AnimationOptions options;
    options.repeat = true;
    options.autoreverse = true;
    Animation::animate(std::chrono::seconds(1), std::chrono::seconds(0), options, [&] {
        card->setCenter({ card->center().x + 20, card->center().y });
    });
    auto ours = [&] { benchmark::DoNotOptimize(renderer.renderFrame()); };
    auto anchor = [&] { raw.draw(); };
    for (auto _ : state)
        ours();
    state.counters["layers_drawn"] = static_cast<double>(renderer.layersDrawnInLastFrame());
    tavo::bench::reportRatio(state, ours, anchor, 20, tavo::bench::Target::timeAtMost(std::chrono::milliseconds(4)));
}
BENCHMARK(BM_RenderAnimatedFrame)->Unit(benchmark::kMillisecond);

} // namespace
