#include "platform/ui/Renderer.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace platform {

namespace {

// Beyond this many separate damaged rects they are merged into one.
constexpr std::size_t kMaxDamageRects = 8;
// Beyond this share of the screen a partial redraw costs about as much as a full one.
constexpr double kFullRedrawShare = 0.6;

Path backgroundShape(const Rect& bounds, double cornerRadius)
{
    return cornerRadius > 0 ? Path::roundedRect(bounds, cornerRadius) : Path::rect(bounds);
}

Shadow layerShadow(const Layer& layer, double opacity)
{
    Color color = layer.shadowColor();
    color = color.withAlpha(color.a * layer.shadowOpacity() * opacity);
    return { layer.shadowOffset(), layer.shadowRadius(), color };
}

// The shadow of `shape` alone: the shape itself is clipped away, as a layer's shadow path only
// casts a shadow.
void drawShapeShadow(Context& context, const Path& shape, const Shadow& shadow)
{
    context.save();
    Path outside;
    Rect clip = context.clipBounds();
    Rect reach = shape.bounds().insetBy(-(shadow.blur * 2 + 2), -(shadow.blur * 2 + 2));
    reach = reach.unionWith(reach.offsetBy(shadow.offset.width, shadow.offset.height));
    // In user space; a generous rect, since the offset is in base space.
    outside.addRect(clip.unionWith(reach).insetBy(
        -std::abs(shadow.offset.width) - 1, -std::abs(shadow.offset.height) - 1));
    outside.addPath(shape);
    outside.setEvenOdd(true);
    context.clip(outside);
    context.setShadow(shadow);
    context.fill(shape, Color::black());
    context.restore();
}

// A border of `width` inside `bounds`: the band a stroke of that width along the bounds inset by
// half of it would cover, filled as a ring instead. The same pixels, at a fraction of the cost of
// stroking curves.
Path borderRing(const Rect& bounds, double cornerRadius, double width)
{
    Rect middle = bounds.insetBy(width / 2, width / 2);
    Rect inner = bounds.insetBy(width, width);
    // The middle line's corners, reduced to fit as a rounded rect's are.
    double radius = std::clamp(
        cornerRadius - width / 2, 0.0, std::max(0.0, std::min(middle.width(), middle.height()) / 2));
    Path ring = radius > 0 ? Path::roundedRect(bounds, radius + width / 2) : Path::rect(bounds);
    if (inner.width() > 0 && inner.height() > 0)
        ring.addRoundedRect(inner, CornerRadii::all(std::max(0.0, radius - width / 2)));
    ring.setEvenOdd(true);
    return ring;
}

// Whether `layer` paints all of `area` (in its superlayer's space) with an opaque background,
// so that nothing beneath it shows there.
bool coversOpaquely(const Layer& layer, const Rect& area)
{
    if (layer.isHidden() || layer.opacity() < 1 || layer.hasAnimations() || layer.mask()
        || layer.cornerRadius() > 0 || !layer.backgroundColor().isOpaque())
        return false;
    AffineTransform t = layer.transformToSuperlayer();
    if (t.a != 1 || t.b != 0 || t.c != 0 || t.d != 1)
        return false;
    return t.apply(layer.bounds()).contains(area);
}

// Unites pairs of rects until at most `limit` are left, each time the pair whose union adds the
// least area: scattered small changes (cars on a map) stay small instead of becoming the box
// around all of them.
void mergeClosest(std::vector<Rect>& rects, std::size_t limit)
{
    auto area = [](const Rect& r) { return r.width() * r.height(); };
    while (rects.size() > limit) {
        std::size_t first = 0;
        std::size_t second = 1;
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < rects.size(); ++i) {
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                double added = area(rects[i].unionWith(rects[j])) - area(rects[i]) - area(rects[j]);
                if (added < best) {
                    best = added;
                    first = i;
                    second = j;
                }
            }
        }
        rects[first] = rects[first].unionWith(rects[second]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(second));
    }
}

// Whether `rect`, in the context's user space, covers whole device pixels: its edges then take no
// antialiasing, which a group and a paint with an alpha would round differently.
bool onPixelGrid(const Context& context, const Rect& rect)
{
    AffineTransform t = context.transform();
    if (t.b != 0 || t.c != 0)
        return false;
    Rect device = t.apply(rect);
    device = { device.x() * context.scale(), device.y() * context.scale(), device.width() * context.scale(),
        device.height() * context.scale() };
    return device == device.integral();
}

// Whether all that `layer` draws (`sublayers` being its model's) is one paint of a gradient or a
// picture over whole pixels, whose alpha can then be the layer's opacity: the pixels of a
// transparency group, without the bitmap the group would allocate, clear and composite again on
// every frame. A solid fill takes an alpha into its colour, and an antialiased edge takes it
// with its coverage, both rounding otherwise than a group does, so those keep the group; so does
// a delegate, which may draw anything.
bool drawsInOnePaint(const Context& context, const Layer& layer, const std::vector<std::shared_ptr<Layer>>& sublayers)
{
    if (!sublayers.empty() || layer.delegate() || !layer.backgroundColor().isClear()
        || (layer.borderWidth() > 0 && !layer.borderColor().isClear()))
        return false;
    const Rect& bounds = layer.bounds();
    const auto& contents = layer.contents();
    switch (layer.ownDrawing()) {
    case Layer::OwnDrawing::Nothing:
        if (!contents)
            return true;
        // A stretched picture is drawn in slices.
        return !contents->isResizable() && onPixelGrid(context, bounds)
            && onPixelGrid(context, Layer::contentsRect(layer.contentsGravity(), bounds, contents->size()));
    case Layer::OwnDrawing::OnePaint:
        return !contents && onPixelGrid(context, bounds);
    case Layer::OwnDrawing::Several:
        break;
    }
    return false;
}

bool intersectsAny(const Rect& r, const std::vector<Rect>& rects)
{
    return std::any_of(rects.begin(), rects.end(), [&](const Rect& d) { return d.intersects(r); });
}

// The part of a masked layer's bounds that its mask image must cover: what the clip lets through,
// widened to whole pixels of the image the bounds would give, so that each pixel holds what it would
// in the whole image. A frame that redraws a corner of a masked full-screen layer then draws a
// corner of its mask, not the whole screen of it. Bounds that are no whole number of pixels keep the
// whole image, which is stretched onto them.
Rect maskArea(const Rect& bounds, const Rect& clip, double scale)
{
    const auto whole = [scale](double length) {
        return std::abs(length * scale - std::round(length * scale)) < 1e-6;
    };
    if (!whole(bounds.width()) || !whole(bounds.height()))
        return bounds;
    const Rect visible = bounds.intersection(clip);
    if (visible.isEmpty())
        return { bounds.origin, Size {} };
    const auto snapDown = [&](double v, double origin) { return origin + std::floor((v - origin) * scale + 1e-6) / scale; };
    const auto snapUp = [&](double v, double origin) { return origin + std::ceil((v - origin) * scale - 1e-6) / scale; };
    const double x0 = std::max(bounds.x(), snapDown(visible.x(), bounds.x()));
    const double y0 = std::max(bounds.y(), snapDown(visible.y(), bounds.y()));
    const double x1 = std::min(bounds.maxX(), snapUp(visible.maxX(), bounds.x()));
    const double y1 = std::min(bounds.maxY(), snapUp(visible.maxY(), bounds.y()));
    return { x0, y0, x1 - x0, y1 - y0 };
}

// The time of the drawing in progress, if any (see Renderer::frameTime).
std::optional<TimePoint> s_frameTime;

// Marks a drawing at `time` for as long as it lasts; a drawing inside another (a view rendered
// into a picture while a frame draws) has its own time and gives the outer one back.
class FrameTimeScope {
public:
    explicit FrameTimeScope(TimePoint time)
        : m_outer(std::exchange(s_frameTime, time))
    {
    }
    ~FrameTimeScope() { s_frameTime = m_outer; }
    FrameTimeScope(const FrameTimeScope&) = delete;
    FrameTimeScope& operator=(const FrameTimeScope&) = delete;

private:
    std::optional<TimePoint> m_outer;
};

} // namespace

TimePoint Renderer::frameTime()
{
    return s_frameTime ? *s_frameTime : Clock::current().now();
}

struct Renderer::Damage {
    std::vector<Rect> rects; // Screen points.
    void add(const Rect& r)
    {
        if (r.isEmpty())
            return;
        for (auto& existing : rects) {
            if (existing.intersects(r)) {
                existing = existing.unionWith(r);
                return;
            }
        }
        rects.push_back(r);
    }
};

// MARK: Drawing a tree

void Renderer::drawTree(
    Context& context, const Layer& model, TimePoint now, const std::vector<Rect>* cull, std::size_t* count)
{
    if (cull && model.m_lastScreenExtent && !intersectsAny(*model.m_lastScreenExtent, *cull))
        return;
    std::shared_ptr<Layer> presented;
    const Layer* layer = &model;
    if (model.hasAnimations()) {
        presented = model.presentationLayerAt(now);
        layer = presented.get();
    }
    double opacity = layer->opacity();
    if (layer->isHidden() || opacity <= 0)
        return;
    if (count)
        ++*count;

    context.save();
    context.concat(layer->transformToSuperlayer());
    const Rect& bounds = layer->bounds();
    const Color& background = layer->backgroundColor();
    const auto& mask = model.mask();

    bool shadowed = layer->shadowOpacity() > 0 && !layer->shadowColor().isClear();
    bool contentShadow = false;
    // An opaque background covers its own shadow, so its fill can cast the shadow without the
    // clip that keeps a shadow out of a see-through shape: one composite of the cached mask,
    // the most common shadow there is (cards, buttons, panels).
    std::optional<Shadow> backgroundShadow;
    if (shadowed) {
        Shadow shadow = layerShadow(*layer, opacity);
        if (layer->shadowPath())
            drawShapeShadow(context, *layer->shadowPath(), shadow);
        else if (background.isOpaque() && opacity >= 1 && !mask)
            backgroundShadow = shadow;
        else if (!background.isClear())
            drawShapeShadow(context, backgroundShape(bounds, layer->cornerRadius()), shadow);
        else
            contentShadow = true;
        if (contentShadow)
            context.setShadow(layerShadow(*layer, 1));
    }
    bool group = opacity < 1 || mask || contentShadow;
    if (group && !mask && !contentShadow && drawsInOnePaint(context, *layer, model.sublayers())) {
        group = false;
        context.setAlpha(opacity);
    }
    if (group) {
        // A kept frame knows where the layer and its sublayers reach on screen: the group's
        // bitmap needs no more than that, however much of the screen the frame redraws.
        if (cull && model.m_lastScreenExtent)
            context.clip(context.transform().inverted().apply(model.m_lastScreenExtent->insetBy(-1, -1)));
        context.setAlpha(opacity);
        context.beginTransparencyLayer();
    }

    if (!background.isClear()) {
        if (backgroundShadow) {
            context.save();
            context.setShadow(*backgroundShadow);
        }
        if (layer->cornerRadius() > 0) {
            // The rounded rect holds its bounds less the corners' radius across or down.
            double radius = std::min(layer->cornerRadius(), std::min(bounds.width(), bounds.height()) / 2);
            Rect across = bounds.insetBy(radius, 0);
            Rect down = bounds.insetBy(0, radius);
            bool wide = across.width() * across.height() >= down.width() * down.height();
            context.fill(Path::roundedRect(bounds, radius), background, wide ? across : down);
        } else {
            context.fillRect(bounds, background);
        }
        if (backgroundShadow)
            context.restore();
    }
    context.save();
    if (layer->masksToBounds()) {
        if (layer->cornerRadius() > 0)
            context.clip(Path::roundedRect(bounds, layer->cornerRadius()));
        else
            context.clip(bounds);
    }
    if (const auto& contents = layer->contents())
        context.drawImage(*contents, Layer::contentsRect(layer->contentsGravity(), bounds, contents->size()));
    if (auto delegate = layer->delegate()) {
        context.save();
        context.clip(bounds);
        delegate->drawLayer(*layer, context);
        context.restore();
    }
    layer->drawInContext(context);

    const auto& sublayers = model.sublayers();
    bool ordered = std::is_sorted(
        sublayers.begin(), sublayers.end(), [](auto& a, auto& b) { return a->zPosition() < b->zPosition(); });
    if (ordered) {
        for (auto& sublayer : sublayers)
            drawTree(context, *sublayer, now, cull, count);
    } else {
        auto sorted = sublayers;
        std::stable_sort(
            sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a->zPosition() < b->zPosition(); });
        for (auto& sublayer : sorted)
            drawTree(context, *sublayer, now, cull, count);
    }
    context.restore();

    double borderWidth = layer->borderWidth();
    if (borderWidth > 0 && !layer->borderColor().isClear())
        context.fill(borderRing(bounds, layer->cornerRadius(), borderWidth), layer->borderColor());

    if (group) {
        if (mask) {
            const Rect area = maskArea(bounds, context.clipBounds(), context.scale());
            // Only the mask's alpha counts: a byte a pixel rather than four, a quarter of the
            // memory for a masked layer as large as the screen.
            Context maskContext(area.size, context.scale(), ContextFormat::Coverage);
            maskContext.translate(-area.x(), -area.y());
            drawTree(maskContext, *mask, now, nullptr, nullptr);
            context.endTransparencyLayer(maskContext, area);
        } else {
            context.endTransparencyLayer();
        }
    }
    context.restore();
}

void Renderer::drawLayer(Context& context, const Layer& layer, TimePoint time)
{
    const FrameTimeScope scope(time);
    drawTree(context, layer, time, nullptr, nullptr);
}

std::shared_ptr<Image> Renderer::renderView(View& view, std::optional<double> scale)
{
    assertMainThread();
    view.layoutIfNeeded();
    auto layer = view.layer();
    Rect bounds = layer->bounds();
    Size size { std::max(bounds.width(), 1.0), std::max(bounds.height(), 1.0) };
    TimePoint now = Clock::current().now();
    const FrameTimeScope scope(now);
    return Image::draw(size, scale.value_or(Screen::main().scale()), [&](Context& context) {
        // drawTree places the layer by its position and transform; undo that so the bounds land
        // at the image's origin.
        auto presented = layer->hasAnimations() ? layer->presentationLayerAt(now) : layer;
        context.translate(-bounds.x(), -bounds.y());
        context.concat(presented->transformToSuperlayer().inverted());
        drawTree(context, *layer, now, nullptr, nullptr);
    });
}

std::shared_ptr<Image> Renderer::renderScreen(std::optional<double> scale)
{
    assertMainThread();
    Window::layoutVisibleWindows();
    auto& screen = Screen::main();
    TimePoint now = Clock::current().now();
    const FrameTimeScope scope(now);
    return Image::draw(screen.size(), scale.value_or(screen.scale()), [&](Context& context) {
        context.fillRect(screen.bounds(), Color::black());
        for (auto& window : Window::visibleWindows())
            drawTree(context, *window->layer(), now, nullptr, nullptr);
    });
}

// MARK: Frames

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

void Renderer::ensureContext()
{
    auto& screen = Screen::main();
    const bool sameScreen = m_context && m_size == screen.size() && m_scale == screen.scale();
    const auto [width, height] = Context::pixelDimensions(screen.size(), screen.scale());
    const bool targetFits = m_target.pixels && m_target.width == width && m_target.height == height;
    const Target wanted = targetFits ? m_target : Target {};
    if (sameScreen && m_drawnTarget == wanted)
        return;
    m_size = screen.size();
    m_scale = screen.scale();
    m_context = targetFits ? std::make_unique<Context>(m_target.pixels, width, height, m_target.stride, m_scale)
                           : std::make_unique<Context>(m_size, m_scale);
    m_drawnTarget = wanted;
    m_fullRedraw = true;
}

void Renderer::setTarget(std::uint8_t* pixels, int pixelWidth, int pixelHeight, int stride)
{
    const Target target = pixels ? Target { pixels, pixelWidth, pixelHeight, stride } : Target {};
    if (target == m_target)
        return;
    m_target = target;
    // Pixels drawn into before may be gone with their window's old surface.
    if (m_drawnTarget.pixels)
        m_context.reset();
    m_drawnTarget = {};
    m_fullRedraw = true;
}

bool Renderer::needsFrame() const
{
    if (hasChangesToDraw())
        return true;
    auto windows = Window::visibleWindows();
    // Only what shows: a screen gone from the windows may be kept with its animations running.
    for (auto& animated : Layer::layersWithRunningAnimations()) {
        auto root = animated;
        while (auto parent = root->superlayer())
            root = parent;
        if (std::any_of(windows.begin(), windows.end(), [&](auto& w) { return w->layer() == root; }))
            return true;
    }
    return false;
}

bool Renderer::hasChangesToDraw() const
{
    if (m_fullRedraw || !m_context)
        return true;
    auto& screen = Screen::main();
    if (m_size != screen.size() || m_scale != screen.scale())
        return true;
    auto windows = Window::visibleWindows();
    if (windows.size() != m_lastWindows.size())
        return true;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (m_lastWindows[i].lock() != windows[i])
            return true;
        auto layer = windows[i]->layer();
        if (layer->m_changed || layer->m_contentChanged || layer->m_descendantChanged)
            return true;
    }
    return false;
}

void Renderer::collect(Layer& model, const AffineTransform& parentToScreen, bool ancestorChanged, bool hidden,
    TimePoint now, Damage& damage)
{
    // Cleared on the way in: a change made while the tree is walked (a delegate answering below)
    // then marks its way up to the window again and is drawn by the next frame.
    bool changed = std::exchange(model.m_changed, false) || ancestorChanged || model.hasRunningAnimations();
    bool contentChanged = std::exchange(model.m_contentChanged, false);
    if (!std::exchange(model.m_descendantChanged, false) && !changed && !contentChanged)
        return;
    // Asked whenever the content changed, so that what the delegate reports never lingers into a
    // later frame, though a layer that changed otherwise as well is redrawn whole.
    std::optional<std::vector<Rect>> contentDamage;
    if (contentChanged) {
        if (auto delegate = model.delegate())
            contentDamage = delegate->layerContentDamage(model);
    }
    std::shared_ptr<Layer> presented;
    const Layer* layer = &model;
    if (model.hasAnimations()) {
        presented = model.presentationLayerAt(now);
        layer = presented.get();
    }
    hidden = hidden || layer->isHidden() || layer->opacity() <= 0;
    AffineTransform toScreen = parentToScreen.after(layer->transformToSuperlayer());
    std::optional<Rect> extent;
    if (!hidden)
        extent = toScreen.apply(layer->renderExtent());
    std::optional<Rect> clip;
    if (layer->masksToBounds())
        clip = toScreen.apply(layer->bounds());
    for (auto& sublayer : model.sublayers()) {
        collect(*sublayer, toScreen, changed, hidden, now, damage);
        if (hidden || !sublayer->m_lastScreenExtent)
            continue;
        Rect child = *sublayer->m_lastScreenExtent;
        if (clip)
            child = child.intersection(*clip);
        if (!child.isEmpty())
            extent = extent ? extent->unionWith(child) : child;
    }
    if (changed) {
        if (model.m_lastScreenExtent)
            damage.add(*model.m_lastScreenExtent);
        if (extent)
            damage.add(*extent);
    } else if (contentChanged && !hidden) {
        // In place, with its sublayers as they were: only its own drawing is redone.
        if (!contentDamage) {
            damage.add(toScreen.apply(layer->renderExtent()));
        } else {
            for (const Rect& r : *contentDamage)
                damage.add(toScreen.apply(r.intersection(layer->bounds())));
        }
    }
    model.m_lastScreenExtent = extent;
}

Renderer::Frame Renderer::renderFrame()
{
    assertMainThread();
    Window::layoutVisibleWindows();
    ensureContext();
    Frame frame;
    auto windows = Window::visibleWindows();
    bool windowsChanged = windows.size() != m_lastWindows.size();
    for (std::size_t i = 0; !windowsChanged && i < windows.size(); ++i)
        windowsChanged = m_lastWindows[i].lock() != windows[i];
    m_lastWindows.assign(windows.begin(), windows.end());

    for (auto& layer : Layer::layersWithRunningAnimations())
        layer->markChanged();
    TimePoint now = Clock::current().now();
    const FrameTimeScope scope(now);
    Damage damage;
    for (auto& window : windows)
        collect(*window->layer(), AffineTransform::identity(), false, false, now, damage);

    Rect screen { {}, m_size };
    bool full = m_fullRedraw || windowsChanged;
    std::vector<Rect> rects;
    if (!full) {
        double area = 0;
        for (auto& r : damage.rects) {
            Rect clipped = r.intersection(screen).integral(m_scale);
            if (clipped.isEmpty())
                continue;
            rects.push_back(clipped);
            area += clipped.width() * clipped.height();
        }
        if (rects.empty())
            return frame;
        if (rects.size() > kMaxDamageRects) {
            mergeClosest(rects, kMaxDamageRects);
            area = 0;
            for (auto& r : rects)
                area += r.width() * r.height();
        }
        full = area > kFullRedrawShare * screen.width() * screen.height();
    }
    m_fullRedraw = false;
    m_layersDrawn = 0;
    auto& context = *m_context;
    context.save();
    if (full) {
        rects = { screen };
    } else {
        Path region;
        for (auto& r : rects)
            region.addRect(r);
        context.clip(region);
    }
    // Black wherever no window draws; usually the bottom window's background covers it all. Copy
    // replaces the old frame, so a full redraw needs no clearing first. The rect is the whole
    // bitmap, whose last pixels may reach past the screen's points.
    Rect bitmap { 0, 0, context.pixelWidth() / m_scale, context.pixelHeight() / m_scale };
    if (windows.empty() || !coversOpaquely(*windows.front()->layer(), bitmap)) {
        context.setBlendMode(BlendMode::Copy);
        context.fillRect(bitmap, Color::black());
        context.setBlendMode(BlendMode::Normal);
    }
    // Every frame culls: a full one by the whole screen, so that layers' extents still bound what
    // their groups allocate.
    for (auto& window : windows)
        drawTree(context, *window->layer(), now, &rects, &m_layersDrawn);
    context.restore();
    ++m_framesDrawn;
    frame.drawn = true;
    frame.full = full;
    for (auto& r : rects)
        frame.damage.push_back(
            { r.x() * m_scale, r.y() * m_scale, r.width() * m_scale, r.height() * m_scale });
    return frame;
}

const std::uint8_t* Renderer::pixels() const
{
    return m_context ? m_context->pixelData() : nullptr;
}

int Renderer::stride() const
{
    return m_context ? m_context->stride() : 0;
}

int Renderer::pixelWidth() const
{
    return m_context ? m_context->pixelWidth() : 0;
}

int Renderer::pixelHeight() const
{
    return m_context ? m_context->pixelHeight() : 0;
}

std::shared_ptr<Image> Renderer::snapshot() const
{
    return m_context ? m_context->makeImage() : nullptr;
}

} // namespace platform
