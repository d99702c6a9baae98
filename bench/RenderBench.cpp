// Rendering a full 375x667 screen at scale 2 holding 200 views (rounded, bordered, shadowed
// cards with labels), against raw Cairo drawing the same shapes and text with its text layouts
// and blurred shadow masks made once beforehand. A second benchmark moves one card per frame,
// which redraws only the changed region. A third draws a screen of kit widgets: glossy kit buttons
// with shadows and gradients, a grid of kit-styled cells, and a swipable callout over the blurred
// snapshot of it all.

#include "BareCairo.h"
#include "BenchSupport.h"

#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQSwipableCalloutView.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace platform;

// Both sides of the card benchmarks lay out from these numbers, so the kit's views and the bare
// drawing stay the same size and in the same places. Two columns end at 4 + 183 + 179 = 366 of 375
// points, and twenty rows end at 6 + 19 * 33 + 29 = 662 of 667, so the whole grid is on screen;
// more rows or wider cells would be cut off and cost less to draw.
constexpr int kColumns = 2;
constexpr int kRows = 20;
constexpr double kCellWidth = 179;
constexpr double kCellHeight = 29;
constexpr double kGap = 4;
constexpr double kShadowRadius = 3;
// Pixels per point, given to the screen and used by the bare canvas alike. RawCanvas writes its
// surface size out as 750x1334, which is 375x667 times this, so a change here needs those two
// numbers changed too.
constexpr double kScale = 2;

// Fills the grid row by row. Index 10 gives column 0 and row 5, so its frame starts at x = 4, y =
// 6 + 5 * 33 = 171.
Rect cardFrame(int index)
{
    int column = index % kColumns;
    int row = index / kColumns;
    return { 4 + column * (kCellWidth + kGap), 6 + row * (kCellHeight + kGap), kCellWidth, kCellHeight };
}

// Both sides take their strings from here, so they shape the same text. The index makes the forty
// titles differ, so one cached layout cannot serve them all.
std::string titleOf(int index)
{
    return "Driver " + std::to_string(index) + " is near";
}
// Runs from 2 to 10 minutes and starts again after nine cards, so index 9 reads the same as index
// 0.
std::string subtitleOf(int index)
{
    return std::to_string(2 + index % 9) + " min away";
}

// 40 cards of five views each: the card, an icon, two labels and a badge.
struct Scene {
    std::shared_ptr<Window> window;
    // Kept beside the window so that a benchmark can reach one card by its index and move it.
    std::vector<std::shared_ptr<View>> cards;
};

// Builds the tree that RawScene::draw imitates shape by shape. A frame, colour, radius or shadow
// changed here has to be changed there as well, or the ratio compares two different pictures.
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
        // Half of the 21 point side, which makes the square a circle. Its centre in the card is 4
        // + 10.5 = 14.5, the point where RawScene draws its arc.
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
    // Comes after the cards are in place; the renderer is given no window by the benchmarks and
    // draws the key one.
    scene.window->makeKeyAndVisible();
    return scene;
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    tavo::bench::bareRoundedRect(cr, x, y, w, h, r);
}

// The caller owns the returned context and releases it with g_object_unref, as RawCanvas does.
// Pango copies the font options, so they can be destroyed at once.
PangoContext* makePangoContext()
{
    auto* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    auto* options = cairo_font_options_create();
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(context, 96);
    return context;
}

// Returns a layout the caller owns. Text wider than `width` is cut with an ellipsis at its end,
// which takes effect only because a width is set. Pango counts widths in units of 1/1024, so 110
// points become 112640.
PangoLayout* makeLayout(PangoContext* context, const std::string& text, const char* font, double width)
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

// A box blur of a rounded rect's shape, three passes (about a Gaussian), with a margin of twice
// the radius around it: what a shadow masks, made once.
cairo_surface_t* shadowMask(double width, double height, double cornerRadius, double radius)
{
    // The blur spreads the shape outwards, and the margin is the room it spreads into. For the
    // cards, with radius 3, the mask is (179 + 12) * 2 = 382 by (29 + 12) * 2 = 82 pixels.
    double margin = 2 * radius;
    int w = static_cast<int>((width + 2 * margin) * kScale);
    int h = static_cast<int>((height + 2 * margin) * kScale);
    // One byte of coverage per pixel is enough, since the shadow's colour is chosen when the mask
    // is drawn. The fill below uses Cairo's default opaque black, which leaves 255 inside the
    // shape and 0 outside.
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(mask);
    cairo_scale(cr, kScale, kScale);
    roundedRect(cr, margin, margin, width, height, cornerRadius);
    cairo_fill(cr);
    cairo_destroy(cr);
    // Cairo must finish its own drawing before the bytes are read and written directly.
    cairo_surface_flush(mask);
    unsigned char* data = cairo_image_surface_get_data(mask);
    // Rows are stepped by the stride and not by the width, because Cairo may pad them: 382 bytes
    // of pixels take 384 in a row aligned to four bytes.
    int stride = cairo_image_surface_get_stride(mask);
    // Half the width of the box, in pixels, and at least 1 so that a tiny radius still blurs.
    // Radius 3 gives 3, a window of 7 pixels; three passes then reach 9 pixels out, within the
    // margin of 12, so the mask still fades to nothing before its edge. Radius 5 gives 5, a reach
    // of 15 within 20.
    int r = std::max(1, static_cast<int>(radius * kScale / 2));
    // Holds one blurred row or column at a time, hence the longer of the two sides. Writing
    // straight into the mask would feed pixels already blurred into the sums of their neighbours.
    std::vector<int> line(static_cast<std::size_t>(std::max(w, h)));
    // A box blur separates into rows and then columns, so a pass costs two short sums per pixel in
    // place of a square of them. Beyond the edges the clamp repeats the outermost pixel, which
    // keeps the reads inside the mask and the divisor the same everywhere.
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
    // Tells Cairo that the bytes changed behind its back, so that it does not draw from an older
    // copy. The caller owns the surface returned.
    cairo_surface_mark_dirty(mask);
    return mask;
}

// The components go to Cairo as they are, so they are fractions from 0 to 1 and not bytes.
void setSource(cairo_t* cr, const Color& c)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// Draws a precomputed shadow mask for a shape at `frame` (points), offset down by `dy`.
void maskShadow(cairo_t* cr, cairo_surface_t* mask, const Rect& frame, double radius, double dy, double opacity)
{
    // The mask is already in pixels, so it is placed with the scale switched off and the position
    // scaled by hand; under the frame's scale it would come out twice as large. This also drops
    // any translation, so `frame` is in screen points and not relative to a card. `radius` has to
    // be the one the mask was made with, since it gives back the margin: the card at (4, 6) with
    // radius 3 and dy 1 puts the mask at pixel (-4, 2), and the part off the surface is clipped.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, opacity);
    cairo_mask_surface(cr, mask, (frame.x() - 2 * radius) * kScale, (frame.y() + dy - 2 * radius) * kScale);
    cairo_restore(cr);
}

// A screen-sized Cairo surface at scale 2 with a Pango context, owning the text layouts and
// surfaces a bare-Cairo scene makes beforehand.
class RawCanvas {
public:
    // The surface is declared before the drawing context and so is made first, which the context
    // needs. The context and the surface then last as long as the canvas, so drawing a frame
    // allocates neither.
    RawCanvas()
        : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 750, 1334))
        , m_cr(cairo_create(m_surface))
        , m_context(makePangoContext())
    {
    }
    ~RawCanvas()
    {
        for (auto* l : m_layouts)
            g_object_unref(l);
        for (auto* s : m_ownedSurfaces)
            cairo_surface_destroy(s);
        g_object_unref(m_context);
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_surface);
    }
    // The destructor releases raw handles, so a copy would release them a second time.
    RawCanvas(const RawCanvas&) = delete;
    RawCanvas& operator=(const RawCanvas&) = delete;

protected:
    // The canvas keeps the reference and releases it at its end; callers hold the pointer only to
    // draw with it and must not release it.
    PangoLayout* layout(const std::string& text, const char* font, double width)
    {
        return m_layouts.emplace_back(makeLayout(m_context, text, font, width));
    }
    // Takes over the caller's reference to the surface and hands the same pointer back, so a mask
    // can be made and stored in one expression.
    cairo_surface_t* own(cairo_surface_t* surface) { return m_ownedSurfaces.emplace_back(surface); }
    // Starts a frame in points; endFrame() finishes it.
    cairo_t* beginFrame()
    {
        // Paired with the restore in endFrame(). Without that pair the scales would multiply, and
        // the second frame would be drawn at 4 pixels per point.
        cairo_save(m_cr);
        cairo_scale(m_cr, kScale, kScale);
        return m_cr;
    }
    void endFrame()
    {
        cairo_restore(m_cr);
        // Completes the pending drawing within the frame, so that its cost falls inside the time
        // measured.
        cairo_surface_flush(m_surface);
    }

private:
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
    PangoContext* m_context;
    std::vector<PangoLayout*> m_layouts;
    std::vector<cairo_surface_t*> m_ownedSurfaces;
};

// The same screen in bare Cairo and Pango, with text laid out and the shadow blurred beforehand.
class RawScene : public RawCanvas {
public:
    // Everything that can be prepared is made here, outside the timed calls. One shadow mask
    // serves all the cards because they are the same size.
    RawScene()
    {
        for (int i = 0; i < kColumns * kRows; ++i) {
            m_titles.push_back(layout(titleOf(i), "DejaVu Sans Semi-Bold 10px", 110));
            m_subtitles.push_back(layout(subtitleOf(i), "DejaVu Sans 9px", 110));
        }
        m_shadow = own(shadowMask(kCellWidth, kCellHeight, 6, kShadowRadius));
    }

    void draw()
    {
        cairo_t* cr = beginFrame();
        cairo_set_source_rgb(cr, 0xEF / 255.0, 0xEF / 255.0, 0xF4 / 255.0);
        cairo_paint(cr);
        for (int i = 0; i < kColumns * kRows; ++i) {
            Rect f = cardFrame(i);
            // Shadow: the blurred mask, offset down one point.
            maskShadow(cr, m_shadow, f, kShadowRadius, 1, 0.3);
            roundedRect(cr, f.x(), f.y(), f.width(), f.height(), 6);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_fill(cr);
            cairo_save(cr);
            // From here to the restore, coordinates are relative to the card, so they match the
            // frames of the subviews in makeScene().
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
            // Keeps the path, so the same outline can be stroked in white without building it
            // again.
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            cairo_restore(cr);
            // A stroke is centred on its path. Half a point of inset on each side keeps the one
            // point border inside the card, and the corner radius shrinks with it from 6 to 5.5.
            roundedRect(cr, f.x() + 0.5, f.y() + 0.5, f.width() - 1, f.height() - 1, 5.5);
            cairo_set_source_rgb(cr, 0xD8 / 255.0, 0xDB / 255.0, 0xE0 / 255.0);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
        endFrame();
    }

private:
    cairo_surface_t* m_shadow { nullptr };
    std::vector<PangoLayout*> m_titles;
    std::vector<PangoLayout*> m_subtitles;
};

// Times full redraws of the key window against `anchor`: with its text layouts and shadow masks
// cached, a full redraw should cost no more than six tenths of drawing the same scene with bare
// Cairo.
template <class Anchor>
void measureFullRedraw(benchmark::State& state, Renderer& renderer, Anchor&& anchor)
{
    auto ours = [&] {
        // Marks the whole window as changed. Without it, a scene that stands still would leave the
        // renderer little or nothing to redraw, and the ratio would mean nothing.
        renderer.invalidate();
        benchmark::DoNotOptimize(renderer.renderFrame());
    };
    for (auto _ : state)
        ours();
    // Read before the ratio is taken, so it tells of the last frame of the loop above.
    state.counters["layers_drawn"] = static_cast<double>(renderer.layersDrawnInLastFrame());
    tavo::bench::reportRatio(state, ours, anchor, 10, tavo::bench::Target::ratioAtMost(0.6));
}

void BM_RenderFullScreenOf200Views(benchmark::State& state)
{
    Screen::main().setSize(Screen::kSize375x667);
    Screen::main().setScale(kScale);
    auto scene = makeScene();
    Renderer renderer;
    renderer.renderFrame(); // Warms the text layout and shadow caches, as a running program has.
    RawScene raw;
    // Forty cards of five views make 200; the window is not counted.
    state.counters["views"] = static_cast<double>(kColumns * kRows * 5);
    measureFullRedraw(state, renderer, [&] { raw.draw(); });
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
    // With both options set the card goes there and back without end, so the movement does not run
    // out however many frames the benchmark asks for.
    AnimationOptions options;
    options.repeat = true;
    options.autoreverse = true;
    Animation::animate(std::chrono::seconds(1), std::chrono::seconds(0), options, [&] {
        // The new centre is counted from the current one, so running this block twice would move
        // the card 40 points and not 20.
        card->setCenter({ card->center().x + 20, card->center().y });
    });
    // No invalidate() here, unlike the full redraw: the renderer finds the changed region by
    // itself. The anchor still draws its whole, motionless scene, so the target is a time and the
    // ratio is only for information.
    auto ours = [&] { benchmark::DoNotOptimize(renderer.renderFrame()); };
    auto anchor = [&] { raw.draw(); };
    for (auto _ : state)
        ours();
    state.counters["layers_drawn"] = static_cast<double>(renderer.layersDrawnInLastFrame());
    tavo::bench::reportRatio(state, ours, anchor, 20, tavo::bench::Target::timeAtMost(std::chrono::milliseconds(4)));
}
BENCHMARK(BM_RenderAnimatedFrame)->Unit(benchmark::kMillisecond);

// The kit screen: 21 kit-styled cells, four glossy kit buttons with shadows and gradients, and a
// swipable callout shown over the blurred snapshot of them.
constexpr int kKitColumns = 3;
// Three columns end at 8 + 2 * 121 + 115 = 365 points and seven rows at 24 + 6 * 64 + 58 = 466,
// which leaves the space from 490 down to the buttons.
constexpr int kKitRows = 7;
constexpr double kKitCellWidth = 115;
constexpr double kKitCellHeight = 58;
constexpr double kKitButtonWidth = 165;
constexpr double kKitButtonHeight = 42;
// Styles and titles are matched by index, and RawKitScene::drawButtons lists its fill colours in
// the same order. The three lists have to change together.
constexpr unsigned kKitButtonStyles[] = { 40, 42, 43, 40 };
constexpr const char* kKitButtonTitles[] = { "Request", "Confirm", "Cancel", "Split fare" };
constexpr Rect kKitCard { 20, 170, 335, 150 };
// Lies on the second button, which spans x from 195 to 360 and y from 490 to 532; 511 is its
// middle height. The callout's pointer ends there.
constexpr Point kKitCalloutPoint { 280, 511 };

Rect kitCellFrame(int index)
{
    int column = index % kKitColumns;
    int row = index / kKitColumns;
    return { 8 + column * (kKitCellWidth + 6), 24 + row * (kKitCellHeight + 6), kKitCellWidth, kKitCellHeight };
}

// Two buttons to a row. The division by 2 is done in integers before the multiplication, so index
// 3 gives row 1 and the frame starts at (195, 546).
Rect kitButtonFrame(int index)
{
    return { 15 + (index % 2) * 180.0, 490 + (index / 2) * 56.0, kKitButtonWidth, kKitButtonHeight };
}

std::shared_ptr<Label> kitLabel(const Rect& frame, const Font& font, const Color& color, const std::string& text)
{
    auto label = Label::create(frame);
    label->setFont(font);
    label->setTextColor(color);
    label->setText(text);
    return label;
}

struct KitScene {
    std::shared_ptr<Window> window;
    std::shared_ptr<rider::RQSwipableCalloutView> callout;
};

// The screen's size and scale must be set before this is called, since the window's bounds and the
// hairline width are read while the views are built.
KitScene makeKitScene()
{
    using rider::RQColor::tavoBlack100;
    using rider::RQColor::tavoGrey100;
    KitScene scene;
    scene.window = Window::create();
    scene.window->setBackgroundColor(rider::RQColor::tavoGrey20());
    // The cells and buttons go into a view of their own, beside the callout and not around it.
    // That view is what gets blurred, so the callout does not appear in its own backdrop.
    auto screen = View::create(scene.window->bounds());
    scene.window->addSubview(screen);
    for (int i = 0; i < kKitColumns * kKitRows; ++i) {
        auto cell = View::create(kitCellFrame(i));
        cell->setBackgroundColor(rider::RQColor::whiteColor());
        cell->layer()->setCornerRadius(3);
        cell->layer()->setBorderWidth(Screen::main().hairlineWidth());
        cell->layer()->setBorderColor(rider::RQColor::tavoGrey40());
        cell->addSubview(kitLabel({ 8, 8, 99, 18 }, rider::RQFont::h3(), tavoBlack100(), titleOf(i)));
        cell->addSubview(kitLabel({ 8, 30, 99, 16 }, rider::RQFont::h6(), tavoGrey100(), subtitleOf(i)));
        screen->addSubview(cell);
    }
    for (int i = 0; i < 4; ++i) {
        auto button = rider::RQButton::buttonWithStyle(kKitButtonStyles[i]);
        button->setFrame(kitButtonFrame(i));
        button->setTitle(kKitButtonTitles[i]);
        button->layer()->setShadowOpacity(0.3);
        button->layer()->setShadowRadius(kShadowRadius);
        button->layer()->setShadowOffset({ 0, 2 });
        screen->addSubview(button);
    }
    scene.callout = rider::RQSwipableCalloutView::create(scene.window->bounds());
    scene.window->addSubview(scene.callout);
    scene.callout->setViewFrame(kKitCard);
    scene.callout->setCalloutPoint(kKitCalloutPoint);
    scene.callout->setBackgroundColor(rider::RQColor::whiteColor());
    scene.callout->addSubview(kitLabel({ 16, 16, 303, 20 }, rider::RQFont::h3(), tavoBlack100(), "Your driver is on the way"));
    scene.callout->addSubview(
        kitLabel({ 16, 44, 303, 16 }, rider::RQFont::h6(), tavoGrey100(), "Meet at the north entrance"));
    scene.callout->setViewToBlurForBackground(screen);
    scene.window->makeKeyAndVisible();
    scene.window->layoutIfNeeded(); // The snapshot shows the screen as laid out.
    // Shown at once, with the backdrop blurred on its worker and in place before the frames.
    Animation::setAnimationsEnabled(false);
    scene.callout->showView();
    // The main loop has to run for the finished picture to be put on the background button. The
    // wait ends as soon as it is there, since frames timed earlier would lack the backdrop and the
    // bare scene is built from that same picture.
    RunLoop::main().runUntil(
        [&] { return scene.callout->backgroundButton()->imageForState(ControlState::Normal) != nullptr; },
        std::chrono::seconds(10));
    Animation::setAnimationsEnabled(true);
    return scene;
}

// The kit screen in bare Cairo and Pango; text laid out, shadows and the backdrop blurred beforehand
// (the backdrop is the callout's own blurred picture, as both sides blur it once).
class RawKitScene : public RawCanvas {
public:
    // Copies the picture's pixels, so `backdrop` is needed only during construction. The picture
    // must hold four bytes per pixel in the order of Cairo's ARGB32, as the bytes are copied
    // without conversion.
    explicit RawKitScene(const Image& backdrop)
    {
        for (int i = 0; i < kKitColumns * kKitRows; ++i) {
            m_titles.push_back(layout(titleOf(i), "Inter 13px", 99));
            m_subtitles.push_back(layout(subtitleOf(i), "Inter 12px", 99));
        }
        for (const char* title : kKitButtonTitles)
            m_buttonTitles.push_back(layout(title, "Inter Bold 21px", kKitButtonWidth));
        // The order matters: draw() takes the first text as the card's title and the second as the
        // line below it.
        m_cardTexts.push_back(layout("Your driver is on the way", "Inter 13px", 303));
        m_cardTexts.push_back(layout("Meet at the north entrance", "Inter 12px", 303));
        m_buttonShadow = own(shadowMask(kKitButtonWidth, kKitButtonHeight, 8, kShadowRadius));
        // Radius 5 gives a margin of 10 points, so this mask is (335 + 20) * 2 = 710 by (150 + 20)
        // * 2 = 340 pixels. draw() passes the same radius when it places the mask.
        m_cardShadow = own(shadowMask(kKitCard.width(), kKitCard.height(), 0, 5));
        m_backdrop = own(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, backdrop.pixelWidth(), backdrop.pixelHeight()));
        cairo_surface_flush(m_backdrop);
        // Copied row by row because the two pictures may pad their rows differently; only the
        // pixels themselves are copied, not the padding.
        for (int y = 0; y < backdrop.pixelHeight(); ++y)
            std::copy_n(backdrop.pixelData() + y * backdrop.stride(), backdrop.pixelWidth() * 4,
                cairo_image_surface_get_data(m_backdrop) + y * cairo_image_surface_get_stride(m_backdrop));
        cairo_surface_mark_dirty(m_backdrop);
    }

    void draw()
    {
        cairo_t* cr = beginFrame();
        setSource(cr, rider::RQColor::tavoGrey20());
        cairo_paint(cr);
        // Cells and buttons come first and the backdrop is painted over them, in the order in
        // which the kit stacks its views.
        drawCells(cr);
        drawButtons(cr);
        // The callout: the backdrop (half-size picture stretched), the pointer, the card.
        cairo_save(cr);
        // The frame's scale does the stretching: a pixel of the picture covers one point, or 2 by
        // 2 pixels of the surface, so 375x667 of them fill the screen.
        cairo_set_source_surface(cr, m_backdrop, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        const double line = 1 / kScale;
        const double midY = kKitCard.midY();
        setSource(cr, rider::RQColor::blackColor());
        // The pointer runs across from the middle of the card and then down: from x = 167.5 to
        // 280.5 at y = 245, then to y = 511. The extra line width closes the corner. The card is
        // painted afterwards and hides the horizontal part and the first 75 points of the vertical
        // one, so what shows is the stretch from 320 to 511.
        cairo_rectangle(cr, kKitCalloutPoint.x, midY, line, kKitCalloutPoint.y - midY);
        cairo_rectangle(cr, kKitCard.width() / 2, midY, kKitCalloutPoint.x - kKitCard.width() / 2 + line, line);
        cairo_fill(cr);
        maskShadow(cr, m_cardShadow, kKitCard, 5, 2.5, 0.75);
        roundedRect(cr, kKitCard.x(), kKitCard.y(), kKitCard.width(), kKitCard.height(), 3);
        setSource(cr, rider::RQColor::whiteColor());
        cairo_fill(cr);
        setSource(cr, rider::RQColor::tavoBlack100());
        cairo_move_to(cr, kKitCard.x() + 16, kKitCard.y() + 16);
        pango_cairo_show_layout(cr, m_cardTexts[0]);
        setSource(cr, rider::RQColor::tavoGrey100());
        cairo_move_to(cr, kKitCard.x() + 16, kKitCard.y() + 44);
        pango_cairo_show_layout(cr, m_cardTexts[1]);
        endFrame();
    }

private:
    void drawCells(cairo_t* cr)
    {
        // One pixel at scale 2, that is 0.5 points. The border's path is inset by half of it,
        // 0.25, with a corner radius of 2.75, so that the line stays within the cell.
        const double hairline = 1 / kScale;
        for (int i = 0; i < kKitColumns * kKitRows; ++i) {
            Rect f = kitCellFrame(i);
            roundedRect(cr, f.x(), f.y(), f.width(), f.height(), 3);
            setSource(cr, rider::RQColor::whiteColor());
            cairo_fill(cr);
            roundedRect(cr, f.x() + hairline / 2, f.y() + hairline / 2, f.width() - hairline, f.height() - hairline,
                3 - hairline / 2);
            setSource(cr, rider::RQColor::tavoGrey40());
            cairo_set_line_width(cr, hairline);
            cairo_stroke(cr);
            setSource(cr, rider::RQColor::tavoBlack100());
            cairo_move_to(cr, f.x() + 8, f.y() + 8);
            pango_cairo_show_layout(cr, m_titles[static_cast<std::size_t>(i)]);
            setSource(cr, rider::RQColor::tavoGrey100());
            cairo_move_to(cr, f.x() + 8, f.y() + 30);
            pango_cairo_show_layout(cr, m_subtitles[static_cast<std::size_t>(i)]);
        }
    }

    void drawButtons(cairo_t* cr)
    {
        const Color fills[] = { rider::RQColor::greenColor(), rider::RQColor::tavoAccentBlue100(),
            rider::RQColor::redColor(), rider::RQColor::greenColor() };
        for (int i = 0; i < 4; ++i) {
            Rect f = kitButtonFrame(i);
            maskShadow(cr, m_buttonShadow, f, kShadowRadius, 2, 0.3);
            roundedRect(cr, f.x(), f.y(), f.width(), f.height(), 8);
            setSource(cr, fills[i]);
            // The outline is kept so that the gloss can be laid over the fill without building the
            // path again.
            cairo_fill_preserve(cr);
            // Both stops are black and differ only in opacity, so the button keeps its own colour
            // at the top and darkens by a quarter at the bottom. The pattern is made per button
            // because its ends are in screen coordinates; Cairo holds its own reference, and the
            // one made here is released after the fill.
            auto* gloss = cairo_pattern_create_linear(0, f.y(), 0, f.maxY());
            cairo_pattern_add_color_stop_rgba(gloss, 0, 0, 0, 0, 0);
            cairo_pattern_add_color_stop_rgba(gloss, 1, 0, 0, 0, 0.25);
            cairo_set_source(cr, gloss);
            cairo_fill(cr);
            cairo_pattern_destroy(gloss);
            roundedRect(cr, f.x() + 0.5, f.y() + 0.5, f.width() - 1, f.height() - 1, 7.5);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.8);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            auto* title = m_buttonTitles[static_cast<std::size_t>(i)];
            int width = 0;
            int height = 0;
            // The size of the text itself and not of the width it was given, so half of what is
            // left over centres it: a title 85 wide starts 40 points into a button of 165.
            pango_layout_get_pixel_size(title, &width, &height);
            double x = f.x() + (f.width() - width) / 2;
            double y = f.y() + (f.height() - height) / 2;
            // The dark copy goes one point higher and is drawn first, so the white title covers it
            // except for a thin edge along the top, which makes the letters look pressed in.
            cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
            cairo_move_to(cr, x, y - 1);
            pango_cairo_show_layout(cr, title);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_move_to(cr, x, y);
            pango_cairo_show_layout(cr, title);
        }
    }

    cairo_surface_t* m_buttonShadow { nullptr };
    cairo_surface_t* m_cardShadow { nullptr };
    cairo_surface_t* m_backdrop { nullptr };
    std::vector<PangoLayout*> m_titles;
    std::vector<PangoLayout*> m_subtitles;
    std::vector<PangoLayout*> m_buttonTitles;
    std::vector<PangoLayout*> m_cardTexts;
};

void BM_RenderKitWidgetsScreen(benchmark::State& state)
{
    Screen::main().setSize(Screen::kSize375x667);
    Screen::main().setScale(kScale);
    auto scene = makeKitScene();
    Renderer renderer;
    // Draws one frame outside the measurement, so that the timed ones find text layouts and
    // shadows already cached, as the bare scene has them.
    renderer.renderFrame();
    // The bare scene gets the very picture the callout shows, so neither side blurs during the
    // timed frames and both stretch the same pixels.
    RawKitScene raw(*scene.callout->backgroundButton()->imageForState(ControlState::Normal));
    measureFullRedraw(state, renderer, [&] { raw.draw(); });
}
BENCHMARK(BM_RenderKitWidgetsScreen)->Unit(benchmark::kMillisecond);

} // namespace
