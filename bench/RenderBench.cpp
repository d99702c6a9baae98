// Rendering a full 375x667 screen at scale 2 holding 200 views (rounded, bordered, shadowed
// cards with labels), against raw Cairo drawing the same shapes and text with its text layouts
// and blurred shadow masks made once beforehand. A second benchmark moves one card per frame,
// which redraws only the changed region. A third draws a screen of the kit's widgets: gradient
// buttons with shadows, a grouped kit list and a callout over a blurred backdrop.

#include "BenchSupport.h"

#include "rider/UI/RQCollectionView.h"
#include "rider/UI/RQCollectionViewCell.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/foundation/Clock.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/ImageView.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdint>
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

PangoContext* makePangoContext()
{
    auto* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    auto* options = cairo_font_options_create();
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(context, 96);
    return context;
}

PangoLayout* layout(PangoContext* context, const std::string& text, const char* font, double width)
{
    auto* l = pango_layout_new(context);
    auto* description = pango_font_description_from_string(font);
    pango_layout_set_font_description(l, description);
    pango_font_description_free(description);
    pango_layout_set_text(l, text.c_str(), -1);
    pango_layout_set_width(l, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_ellipsize(l, PANGO_ELLIPSIZE_END);
    pango_layout_get_pixel_extents(l, nullptr, nullptr); // Shape now, as a cache would have.
    return l;
}

// The alpha of a rounded rectangle blurred by three box passes (about a Gaussian), with a margin
// of twice the radius on every side, made once as a shadow cache would.
cairo_surface_t* blurredRoundedMask(double width, double height, double cornerRadius, double shadowRadius)
{
    double margin = 2 * shadowRadius;
    int w = static_cast<int>((width + 2 * margin) * kScale);
    int h = static_cast<int>((height + 2 * margin) * kScale);
    auto* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(mask);
    cairo_scale(cr, kScale, kScale);
    roundedRect(cr, margin, margin, width, height, cornerRadius);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(mask);
    unsigned char* data = cairo_image_surface_get_data(mask);
    int stride = cairo_image_surface_get_stride(mask);
    int r = std::max(1, static_cast<int>(shadowRadius * kScale / 2));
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
    cairo_surface_mark_dirty(mask);
    return mask;
}

// The same screen in bare Cairo and Pango, with text laid out and the shadow blurred beforehand.
class RawScene {
public:
    RawScene()
    {
        m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 750, 1334);
        m_cr = cairo_create(m_surface);
        m_context = makePangoContext();
        for (int i = 0; i < kColumns * kRows; ++i) {
            m_titles.push_back(layout(m_context, titleOf(i), "DejaVu Sans Semi-Bold 10px", 110));
            m_subtitles.push_back(layout(m_context, subtitleOf(i), "DejaVu Sans 9px", 110));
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
    void makeShadowMask() { m_shadow = blurredRoundedMask(kCellWidth, kCellHeight, 6, kShadowRadius); }

    cairo_surface_t* m_surface { nullptr };
    cairo_t* m_cr { nullptr };
    PangoContext* m_context { nullptr };
    cairo_surface_t* m_shadow { nullptr };
    std::vector<PangoLayout*> m_titles;
    std::vector<PangoLayout*> m_subtitles;
};

// Times full redraws of the window on screen against `raw` drawing the same screen.
template <class Anchor> void reportFullRedraws(benchmark::State& state, Renderer& renderer, Anchor& raw)
{
    auto ours = [&] {
        renderer.invalidate();
        benchmark::DoNotOptimize(renderer.renderFrame());
    };
    auto anchor = [&] { raw.draw(); };
    for (auto _ : state)
        ours();
    state.counters["layers_drawn"] = static_cast<double>(renderer.layersDrawnInLastFrame());
    // A full redraw should cost no more than drawing the same scene with bare Cairo.
    tavo::bench::reportRatio(state, ours, anchor, 10, tavo::bench::Target::ratioAtMost(1.0));
}

void BM_RenderFullScreenOf200Views(benchmark::State& state)
{
    Screen::main().setSize(Screen::kSize375x667);
    Screen::main().setScale(kScale);
    auto scene = makeScene();
    Renderer renderer;
    renderer.renderFrame(); // Warms the text layout and shadow caches, as a running program has.
    RawScene raw;
    state.counters["views"] = static_cast<double>(kColumns * kRows * 5);
    reportFullRedraws(state, renderer, raw);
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

// The kit's widgets on one screen.
constexpr int kKitSections = 2;
constexpr int kKitRowsPerSection = 3;
constexpr int kKitButtons = 4;
const Rect kCalloutFrame { 20, 40, 335, 90 };
const Rect kListFrame { 0, 150, 375, 380 };

Rect kitButtonFrame(int index)
{
    return { 15 + (index % 2) * 180.0, 560 + (index / 2) * 52.0, 165, 42 };
}

// A soft full-screen picture, as a blurred snapshot of the map would be: premultiplied ARGB.
std::vector<std::uint32_t> softBackdropPixels()
{
    std::vector<std::uint32_t> pixels(750 * 1334);
    for (int y = 0; y < 1334; ++y) {
        for (int x = 0; x < 750; ++x) {
            auto r = static_cast<std::uint32_t>(200 + 40 * std::sin(x / 90.0));
            auto g = static_cast<std::uint32_t>(210 + 30 * std::cos(y / 120.0));
            auto b = static_cast<std::uint32_t>(220 + 25 * std::sin((x + y) / 150.0));
            pixels[static_cast<std::size_t>(y * 750 + x)] = 0xFF000000U | r << 16 | g << 8 | b;
        }
    }
    return pixels;
}

class KitRows : public rider::RQCollectionViewDataSource, public rider::RQCollectionViewDelegate {
public:
    int collectionViewNumberOfItemsInSection(rider::RQCollectionView&, int) override { return kKitRowsPerSection; }
    std::optional<int> numberOfSectionsInCollectionView(rider::RQCollectionView&) override { return kKitSections; }
    std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(
        rider::RQCollectionView& list, const IndexPath& path) override
    {
        auto cell = std::static_pointer_cast<rider::RQCollectionViewCell>(
            list.dequeueReusableCellWithIdentifier(rider::RQCollectionViewCell::identifier(), path));
        cell->setStyle(2);
        cell->maskCornersForIndex(static_cast<unsigned>(path.item), kKitRowsPerSection);
        cell->setAccessoryStyle(1);
        cell->textLabel()->setText("Setting " + std::to_string(path.section * kKitRowsPerSection + path.item));
        cell->infoTextLabel()->setText("On");
        cell->setNeedsUpdateConstraints();
        return cell;
    }
    std::optional<Size> collectionViewLayoutSizeForItemAtIndexPath(
        rider::RQCollectionView&, rider::RQCollectionViewLayout&, const IndexPath&) override
    {
        return Size { 345, 50 };
    }
};

struct KitScene {
    std::shared_ptr<Window> window;
    std::shared_ptr<KitRows> rows;
};

KitScene makeKitScene(const std::vector<std::uint32_t>& backdrop)
{
    KitScene scene;
    scene.window = Window::create();
    auto picture = ImageView::create(Image::fromPixels(
        750, 1334, reinterpret_cast<const std::uint8_t*>(backdrop.data()), 750 * 4, kScale));
    picture->setFrame({ 0, 0, 375, 667 });
    scene.window->addSubview(picture);

    auto callout = View::create(kCalloutFrame);
    callout->setBackgroundColor(rider::RQColor::whiteColor());
    callout->layer()->setCornerRadius(8);
    callout->layer()->setShadowOpacity(0.25);
    callout->layer()->setShadowRadius(6);
    callout->layer()->setShadowOffset({ 0, 2 });
    auto title = Label::create({ 16, 16, 303, 22 });
    title->setFont(rider::RQFont::h1());
    title->setTextColor(rider::RQColor::tavoBlack100());
    title->setText("Pickup in 4 min");
    callout->addSubview(title);
    auto detail = Label::create({ 16, 44, 303, 16 });
    detail->setFont(rider::RQFont::bylineText());
    detail->setTextColor(rider::RQColor::tavoBlack40());
    detail->setText("Harbour Road, gate 3");
    callout->addSubview(detail);
    scene.window->addSubview(callout);

    scene.rows = std::make_shared<KitRows>();
    auto list = rider::RQCollectionView::create(kListFrame, 1);
    list->registerClass(rider::RQCollectionViewCell::identifier(), [] { return rider::RQCollectionViewCell::create(); });
    list->setDataSource(scene.rows);
    list->setDelegate(scene.rows);
    scene.window->addSubview(list);

    // The buttons' colour is a gradient sublayer, with no background colour: their shadows come
    // from their drawn content.
    for (int i = 0; i < kKitButtons; ++i) {
        auto button = Button::create(kitButtonFrame(i));
        auto layer = button->layer();
        layer->setCornerRadius(4);
        layer->setShadowOpacity(0.2);
        layer->setShadowRadius(2);
        layer->setShadowOffset({ 0, 1 });
        auto gradient = GradientLayer::create();
        gradient->setFrame(button->bounds());
        gradient->setCornerRadius(4);
        gradient->setColors({ rider::RQColor::tavoAccentBlue100(), rider::RQColor::tavoAccentBlue120() });
        layer->insertSublayer(gradient, 0);
        button->setTitle("Request");
        button->setTitleColor(rider::RQColor::whiteColor());
        button->titleLabel()->setFont(rider::RQFont::buttonText());
        scene.window->addSubview(button);
    }
    scene.window->makeKeyAndVisible();
    scene.window->layoutIfNeeded();
    return scene;
}

void setRgb(cairo_t* cr, const Color& colour)
{
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a);
}

// The kit screen in bare Cairo and Pango, with the text laid out and the shadows blurred beforehand.
class RawKitScene {
public:
    explicit RawKitScene(std::vector<std::uint32_t>& backdrop)
    {
        m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 750, 1334);
        m_cr = cairo_create(m_surface);
        m_backdrop = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(backdrop.data()), CAIRO_FORMAT_ARGB32, 750, 1334, 750 * 4);
        m_context = makePangoContext();
        m_title = layout(m_context, "Pickup in 4 min", "Inter Medium 17px", 303);
        m_detail = layout(m_context, "Harbour Road, gate 3", "Inter 12px", 303);
        for (int i = 0; i < kKitSections * kKitRowsPerSection; ++i) {
            m_rowTitles.push_back(layout(m_context, "Setting " + std::to_string(i), "Inter 14px", 250));
        }
        m_info = layout(m_context, "On", "Inter 12px", 100);
        m_buttonTitle = layout(m_context, "Request", "Inter Medium 15px", 165);
        m_calloutShadow = blurredRoundedMask(kCalloutFrame.width(), kCalloutFrame.height(), 8, 6);
        m_panelShadow = blurredRoundedMask(346, 3 * 50 + 2 * 0.5 + 1, 3, 1);
        m_buttonShadow = blurredRoundedMask(165, 42, 4, 2);
        m_gradient = cairo_pattern_create_linear(0, 0, 0, 42);
        auto top = rider::RQColor::tavoAccentBlue100();
        auto bottom = rider::RQColor::tavoAccentBlue120();
        cairo_pattern_add_color_stop_rgb(m_gradient, 0, top.r, top.g, top.b);
        cairo_pattern_add_color_stop_rgb(m_gradient, 1, bottom.r, bottom.g, bottom.b);
    }
    ~RawKitScene()
    {
        for (auto* l : m_rowTitles)
            g_object_unref(l);
        for (auto* l : { m_title, m_detail, m_info, m_buttonTitle })
            g_object_unref(l);
        g_object_unref(m_context);
        cairo_pattern_destroy(m_gradient);
        for (auto* s : { m_calloutShadow, m_panelShadow, m_buttonShadow, m_backdrop })
            cairo_surface_destroy(s);
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_surface);
    }

    void draw()
    {
        cairo_t* cr = m_cr;
        cairo_save(cr);
        cairo_set_source_surface(cr, m_backdrop, 0, 0);
        cairo_paint(cr);
        cairo_scale(cr, kScale, kScale);

        shadow(m_calloutShadow, kCalloutFrame, 6, 2, 0.25);
        roundedRect(cr, kCalloutFrame.x(), kCalloutFrame.y(), kCalloutFrame.width(), kCalloutFrame.height(), 8);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
        setRgb(cr, rider::RQColor::tavoBlack100());
        cairo_move_to(cr, kCalloutFrame.x() + 16, kCalloutFrame.y() + 16);
        pango_cairo_show_layout(cr, m_title);
        setRgb(cr, rider::RQColor::tavoBlack40());
        cairo_move_to(cr, kCalloutFrame.x() + 16, kCalloutFrame.y() + 44);
        pango_cairo_show_layout(cr, m_detail);

        double y = kListFrame.y() + 15;
        for (int section = 0; section < kKitSections; ++section) {
            Rect panel { 14.5, y - 0.5, 346, 3 * 50 + 2 * 0.5 + 1 };
            shadow(m_panelShadow, panel, 1, 1, 0.1);
            roundedRect(cr, panel.x(), panel.y(), panel.width(), panel.height(), 3);
            setRgb(cr, rider::RQColor::tavoGrey80());
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 0.5);
            cairo_stroke(cr);
            for (int item = 0; item < kKitRowsPerSection; ++item) {
                roundedRect(cr, 15, y, 345, 50, item == 1 ? 0 : 2);
                cairo_set_source_rgb(cr, 1, 1, 1);
                cairo_fill(cr);
                setRgb(cr, rider::RQColor::tavoBlack80());
                cairo_move_to(cr, 27, y + 16);
                pango_cairo_show_layout(cr, m_rowTitles[static_cast<std::size_t>(section * kKitRowsPerSection + item)]);
                setRgb(cr, rider::RQColor::tavoBlack40());
                cairo_move_to(cr, 316, y + 17);
                pango_cairo_show_layout(cr, m_info);
                cairo_move_to(cr, 340, y + 20);
                cairo_line_to(cr, 345, y + 25);
                cairo_line_to(cr, 340, y + 30);
                setRgb(cr, rider::RQColor::tavoGrey80());
                cairo_set_line_width(cr, 2);
                cairo_stroke(cr);
                y += 50.5;
            }
            y += 15 - 0.5;
        }

        for (int i = 0; i < kKitButtons; ++i) {
            Rect frame = kitButtonFrame(i);
            shadow(m_buttonShadow, frame, 2, 1, 0.2);
            cairo_save(cr);
            cairo_translate(cr, frame.x(), frame.y());
            roundedRect(cr, 0, 0, frame.width(), frame.height(), 4);
            cairo_set_source(cr, m_gradient);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_move_to(cr, 52, 12);
            pango_cairo_show_layout(cr, m_buttonTitle);
            cairo_restore(cr);
        }
        cairo_restore(cr);
        cairo_surface_flush(m_surface);
    }

private:
    // The blurred mask of a shape at `frame`, moved down by `offsetY`, in black at `opacity`.
    void shadow(cairo_surface_t* mask, const Rect& frame, double radius, double offsetY, double opacity)
    {
        cairo_save(m_cr);
        cairo_identity_matrix(m_cr);
        cairo_set_source_rgba(m_cr, 0, 0, 0, opacity);
        cairo_mask_surface(m_cr, mask, (frame.x() - 2 * radius) * kScale, (frame.y() - 2 * radius + offsetY) * kScale);
        cairo_restore(m_cr);
    }

    cairo_surface_t* m_surface { nullptr };
    cairo_t* m_cr { nullptr };
    cairo_surface_t* m_backdrop { nullptr };
    PangoContext* m_context { nullptr };
    PangoLayout* m_title { nullptr };
    PangoLayout* m_detail { nullptr };
    PangoLayout* m_info { nullptr };
    PangoLayout* m_buttonTitle { nullptr };
    std::vector<PangoLayout*> m_rowTitles;
    cairo_surface_t* m_calloutShadow { nullptr };
    cairo_surface_t* m_panelShadow { nullptr };
    cairo_surface_t* m_buttonShadow { nullptr };
    cairo_pattern_t* m_gradient { nullptr };
};

void BM_RenderKitWidgetsScreen(benchmark::State& state)
{
    Screen::main().setSize(Screen::kSize375x667);
    Screen::main().setScale(kScale);
    auto backdrop = softBackdropPixels();
    auto scene = makeKitScene(backdrop);
    Renderer renderer;
    renderer.renderFrame();
    RawKitScene raw(backdrop);
    reportFullRedraws(state, renderer, raw);
}
BENCHMARK(BM_RenderKitWidgetsScreen)->Unit(benchmark::kMillisecond);

} // namespace
