#pragma once

// A rectangle of content with its look: background, corners, border, shadow, an image, a mask and
// sublayers. Every view is backed by one; layers can also stand alone inside a view's layer.
// A layer holds model values (what the program set); animations only change what is shown, read
// through presentationLayer(). Main thread only.
//
//   auto badge = platform::Layer::create();
//   badge->setFrame({ 8, 8, 24, 24 });
//   badge->setBackgroundColor(platform::Color::red());
//   badge->setCornerRadius(12);
//   view->layer()->addSublayer(badge);
//
// Geometry: `bounds` is the layer's own coordinate space; `position` is where its anchor point
// (a unit point in the bounds, the centre by default) sits in the superlayer's space; the
// transform turns and scales around the anchor point; `frame` is derived from the three.
//
// Key paths name properties for animations and for valueForKey/setValueForKey: "bounds",
// "bounds.size", "bounds.origin", "position", "position.x", "position.y", "anchorPoint",
// "zPosition", "transform", "transform.scale" (both axes), "transform.scale.x", "transform.scale.y",
// "transform.rotation" or "transform.rotation.z", "transform.translation.x",
// "transform.translation.y", "opacity", "backgroundColor", "cornerRadius", "borderWidth",
// "borderColor", "shadowColor", "shadowOpacity", "shadowRadius", "shadowOffset", "shadowPath",
// "contents", plus the keys of the subclasses and any custom key, which the layer stores.
//
// Implicit animation: a layer that is not a view's changes its animatable properties over the
// current transaction's duration when it has a superlayer (Transaction::setDisableActions(true)
// turns this off). A view's layer animates only inside an animation block.

#include "platform/foundation/Clock.h"
#include "platform/foundation/Object.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Path.h"
#include "platform/ui/AnimationValue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace platform {

class Context;
class Image;
class Layer;
class LayerAnimation;
class Timer;

// Where a layer's contents image goes in its bounds.
enum class ContentsGravity {
    Resize, // stretched to fill
    ResizeAspect, // scaled to fit, centred
    ResizeAspectFill, // scaled to fill, centred (overflows unless clipped)
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// The view behind a layer: draws its content and hears of size changes.
class LayerDelegate {
public:
    virtual ~LayerDelegate() = default;
    // Draws the layer's own content in its bounds' space; the context is clipped to the bounds.
    virtual void drawLayer(const Layer&, Context&) { }
    virtual void layerBoundsSizeDidChange(Layer&, Size /*oldSize*/) { }
    // For a renderer's frame after setNeedsDisplay(): the parts of the bounds' space whose
    // drawing changed since the delegate last answered, or none when all of it may have. A
    // delegate that keeps a picture of its own (a map) answers with what it redrew there.
    virtual std::optional<std::vector<Rect>> layerContentDamage(const Layer&) { return std::nullopt; }
};

class Layer : public Object {
public:
    static std::shared_ptr<Layer> create();
    Layer();
    ~Layer() override;

    // Geometry.
    const Rect& bounds() const { return m_props.bounds; }
    void setBounds(const Rect&);
    Point position() const { return m_props.position; }
    void setPosition(Point);
    Point anchorPoint() const { return m_props.anchorPoint; }
    void setAnchorPoint(Point);
    // Sublayers with a higher z are drawn later (above); equal ones keep their order.
    double zPosition() const { return m_props.zPosition; }
    void setZPosition(double);
    const AffineTransform& transform() const { return m_props.transform; }
    void setTransform(const AffineTransform&);
    // The bounding box of the transformed bounds in the superlayer's space.
    Rect frame() const;
    // Sets the bounds' size and the position so that an untransformed layer covers `frame`.
    void setFrame(const Rect&);

    // Look.
    double opacity() const { return m_props.opacity; }
    void setOpacity(double);
    bool isHidden() const { return m_props.hidden; }
    void setHidden(bool);
    const Color& backgroundColor() const { return m_props.backgroundColor; }
    void setBackgroundColor(const Color&);
    double cornerRadius() const { return m_props.cornerRadius; }
    void setCornerRadius(double);
    double borderWidth() const { return m_props.borderWidth; }
    void setBorderWidth(double);
    const Color& borderColor() const { return m_props.borderColor; }
    void setBorderColor(const Color&);
    const Color& shadowColor() const { return m_props.shadowColor; }
    void setShadowColor(const Color&);
    // 0 (no shadow, the default) to 1.
    double shadowOpacity() const { return m_props.shadowOpacity; }
    void setShadowOpacity(double);
    double shadowRadius() const { return m_props.shadowRadius; }
    void setShadowRadius(double);
    Size shadowOffset() const { return m_props.shadowOffset; }
    void setShadowOffset(Size);
    // The shadow's shape, in the bounds' space; without one the shadow follows the background,
    // or the drawn content when there is no background.
    const std::optional<Path>& shadowPath() const { return m_props.shadowPath; }
    void setShadowPath(std::optional<Path>);
    // Clips the contents, the drawing and the sublayers to the (rounded) bounds.
    bool masksToBounds() const { return m_props.masksToBounds; }
    void setMasksToBounds(bool);
    const std::shared_ptr<const Image>& contents() const { return m_props.contents; }
    void setContents(std::shared_ptr<const Image>);
    ContentsGravity contentsGravity() const { return m_props.contentsGravity; }
    void setContentsGravity(ContentsGravity);
    // The layer is shown only where the mask layer (in this layer's space) is opaque.
    const std::shared_ptr<Layer>& mask() const { return m_mask; }
    void setMask(std::shared_ptr<Layer>);
    const std::string& name() const { return m_props.name; }
    void setName(std::string n) { m_props.name = std::move(n); }

    // Tree.
    std::shared_ptr<Layer> superlayer() const { return m_superlayer.lock(); }
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return m_sublayers; }
    void addSublayer(std::shared_ptr<Layer>);
    // Index past the end appends. A layer that has a superlayer leaves it first.
    void insertSublayer(std::shared_ptr<Layer>, std::size_t index);
    void insertSublayerBelow(std::shared_ptr<Layer>, const Layer& sibling);
    void insertSublayerAbove(std::shared_ptr<Layer>, const Layer& sibling);
    void removeFromSuperlayer();
    bool isDescendantOf(const Layer&) const;

    // Maps this layer's coordinates (its bounds' space) into its superlayer's.
    AffineTransform transformToSuperlayer() const;

    // Key-value access by key path (see the top of this file); the setter acts as the named
    // property's setter does, animation included. Throws std::invalid_argument when the value
    // is of the wrong kind for the key.
    virtual std::optional<AnimationValue> valueForKey(std::string_view key) const;
    virtual void setValueForKey(std::string_view key, const AnimationValue&);
    // Whether changes to `key` animate implicitly and in animation blocks.
    virtual bool isAnimatableKey(std::string_view key) const;

    // Explicit animations (see LayerAnimation.h). The layer runs a copy; an animation under the
    // same key is removed first (its completion gets finished == false). An empty key gets a
    // unique one.
    void addAnimation(const std::shared_ptr<const LayerAnimation>&, std::string key = {});
    std::shared_ptr<const LayerAnimation> animationForKey(std::string_view key) const;
    std::vector<std::string> animationKeys() const;
    void removeAnimation(std::string_view key);
    void removeAllAnimations();
    bool hasAnimations() const { return !m_animations.empty(); }
    // True while an animation still runs (one that has ended and is kept for its fill does not).
    bool hasRunningAnimations() const;
    // Whether a running animation keeps touches from this layer's view.
    bool blocksInteraction() const;

    // A detached copy of this layer alone (no sublayers) showing what is on screen at `time` (the
    // clock's now by default): the model values with every animation applied.
    std::shared_ptr<Layer> presentationLayer() const;
    std::shared_ptr<Layer> presentationLayerAt(TimePoint time) const;
    std::optional<AnimationValue> presentationValueForKey(std::string_view key) const;
    bool isPresentation() const { return m_isPresentation; }

    // Content that follows an animated key (a frame number, a counter): a subclass answering true
    // for the key gets display() on every screen refresh while an animation of it runs, once when
    // it starts, and once when it ends or is removed, so the content can read the value on screen
    // from presentationValueForKey(). Such keys are stored as custom keys (no implicit animation).
    virtual bool needsDisplayForKey(std::string_view key) const;
    // Brings the layer's own content up to date; the base marks the layer for redrawing.
    virtual void display();

    // Drawing. What the layer's class draws (a shape, a gradient, text) in its bounds' space,
    // after its contents image and the delegate's drawing; nothing for a plain layer.
    virtual void drawInContext(Context&) const;
    // How many paints drawInContext() makes. A translucent layer whose whole drawing is one paint
    // of a gradient or a picture over whole pixels, with no sublayers, background or border, is
    // drawn with its opacity as that paint's alpha: the pixels a transparency group would give,
    // without the bitmap the group takes. Overlapping paints need the group. Each class answers
    // for its own drawInContext(): a subclass that draws without answering is taken as Several.
    enum class OwnDrawing { Nothing, OnePaint, Several };
    virtual OwnDrawing ownDrawing() const;
    // Asks for a redraw of the layer's content: all of it, or the parts the delegate names (see
    // LayerDelegate::layerContentDamage). Its sublayers and its place are left as they are.
    void setNeedsDisplay();
    std::shared_ptr<LayerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<LayerDelegate> d) { m_delegate = std::move(d); }
    // The part of the bounds' space that drawing the layer itself may touch: its bounds, plus its
    // shadow and anything a subclass draws outside them.
    virtual Rect renderExtent() const;
    // Where the contents image goes for the given gravity.
    static Rect contentsRect(ContentsGravity, const Rect& bounds, Size imageSize);

    // Layers that have an animation still running, for a host that must draw frames meanwhile.
    static std::vector<std::shared_ptr<Layer>> layersWithRunningAnimations();

protected:
    // ownDrawing()'s answer for `Class` itself: `drawing` for a layer of exactly that class, and
    // Several for a subclass, which may draw anything.
    template <class Class>
    OwnDrawing ownDrawingOf(OwnDrawing drawing) const
    {
        return typeid(*this) == typeid(Class) ? drawing : OwnDrawing::Several;
    }
    // A new layer of the same class; presentationLayer() fills it through copyPropertiesTo().
    virtual std::shared_ptr<Layer> makeEmptyCopy() const;
    virtual void copyPropertiesTo(Layer&) const;

    // What a setter does with a real change: runs the animation actions, stores the value and
    // marks the layer for redrawing.
    template <class T> void changeValue(T& member, const T& value, std::string_view key)
    {
        if (member == value)
            return;
        auto pending = willChange(key);
        member = value;
        didChange(pending);
    }
    struct PendingChange {
        std::string_view key;
        std::optional<AnimationValue> presentedBefore;
        enum class Action { None, Block, Implicit } action { Action::None };
    };
    PendingChange willChange(std::string_view key);
    void didChange(const PendingChange&);
    // Marks the layer changed for the renderer, and every ancestor as holding a change.
    void markChanged();

private:
    friend class Renderer;
    friend class Animation;

    struct Properties {
        Rect bounds;
        Point position;
        Point anchorPoint { 0.5, 0.5 };
        double zPosition { 0 };
        AffineTransform transform;
        double opacity { 1 };
        bool hidden { false };
        Color backgroundColor { Color::clear() };
        double cornerRadius { 0 };
        double borderWidth { 0 };
        Color borderColor { Color::black() };
        Color shadowColor { Color::black() };
        double shadowOpacity { 0 };
        double shadowRadius { 3 };
        Size shadowOffset { 0, -3 };
        std::optional<Path> shadowPath;
        bool masksToBounds { false };
        std::shared_ptr<const Image> contents;
        ContentsGravity contentsGravity { ContentsGravity::Resize };
        std::string name;
        std::map<std::string, AnimationValue, std::less<>> custom;
    };

    struct RunningAnimation {
        std::string key;
        std::shared_ptr<LayerAnimation> animation;
        TimePoint begin;
        std::shared_ptr<Timer> endTimer;
        std::uint64_t serial { 0 };
        bool ended { false };
    };

    void setSize(Size);
    void finishAnimation(std::uint64_t serial);
    void removeAnimationAt(std::size_t index);
    void applyAnimations(Layer& into, TimePoint time) const;
    void noteRunning();
    bool hasRunningDisplayAnimation() const;
    void displayOnEveryRefresh();
    static void refreshDisplays();

    Properties m_props;
    std::shared_ptr<Layer> m_mask;
    std::weak_ptr<Layer> m_superlayer;
    std::vector<std::shared_ptr<Layer>> m_sublayers;
    std::weak_ptr<LayerDelegate> m_delegate;
    std::vector<RunningAnimation> m_animations;
    std::uint64_t m_nextAnimationSerial { 0 };
    bool m_isPresentation { false };

    // Renderer bookkeeping: changed since the last frame, its own content (only) asked to be
    // redrawn, a descendant changed, and the part of the screen (in points) this layer and its
    // sublayers covered when last drawn.
    bool m_changed { true };
    bool m_contentChanged { false };
    bool m_descendantChanged { true };
    std::optional<Rect> m_lastScreenExtent;
};

} // namespace platform
