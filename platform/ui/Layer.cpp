/*
 * Keeps a tree of layers with their model properties, and runs animations that show other values
 * for a time. willChange decides how a property change animates; didChange then marks the layer
 * and starts an implicit animation if one was chosen. Animations leave the model alone:
 * applyAnimations writes their values into a detached copy, the presentation layer. Marks travel
 * up the superlayers as flags, so a walk from the root can find what changed. Animations end by
 * timer or by removal, and their listeners are told in both cases. Tree and animation edits belong
 * to the main thread.
 */
#include "platform/ui/Layer.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/CompletionGroup.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/Transaction.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace platform {

namespace {

// Layers with running animations, so a host knows to keep drawing frames. Main thread only.
std::vector<std::weak_ptr<Layer>>& runningLayers()
{
    // Weak references, so being listed does not keep a layer alive. Expired entries are dropped
    // whenever noteRunning or layersWithRunningAnimations goes through the list.
    static std::vector<std::weak_ptr<Layer>> layers;
    return layers;
}

// The keys whose changes willChange may animate. Others, such as "hidden" or "masksToBounds", take
// effect at once. A key added here also needs a branch in valueForKey and setValueForKey, because
// animations read and write through those two.
constexpr std::array kAnimatableKeys {
    std::string_view("bounds"),
    std::string_view("bounds.size"),
    std::string_view("bounds.origin"),
    std::string_view("position"),
    std::string_view("position.x"),
    std::string_view("position.y"),
    std::string_view("anchorPoint"),
    std::string_view("zPosition"),
    std::string_view("transform"),
    std::string_view("transform.scale"),
    std::string_view("transform.scale.x"),
    std::string_view("transform.scale.y"),
    std::string_view("transform.rotation"),
    std::string_view("transform.rotation.z"),
    std::string_view("transform.translation.x"),
    std::string_view("transform.translation.y"),
    std::string_view("opacity"),
    std::string_view("backgroundColor"),
    std::string_view("cornerRadius"),
    std::string_view("borderWidth"),
    std::string_view("borderColor"),
    std::string_view("shadowColor"),
    std::string_view("shadowOpacity"),
    std::string_view("shadowRadius"),
    std::string_view("shadowOffset"),
    std::string_view("shadowPath"),
    std::string_view("contents"),
};

} // namespace

std::shared_ptr<Layer> Layer::create()
{
    return std::make_shared<Layer>();
}

Layer::Layer() = default;

Layer::~Layer()
{
    // Whoever waits on an animation that can no longer end (a block's completion, say) still
    // hears of it, as cut short.
    for (auto& running : m_animations) {
        if (running.endTimer)
            running.endTimer->invalidate();
        // The block holds the animation and not the layer, which is gone by the time it runs.
        // Animations that had already ended were told so then and are skipped.
        if (!running.ended)
            dispatchAsyncMain([animation = running.animation] { animation->notifyStopped(false); });
    }
    for (auto& sublayer : m_sublayers)
        sublayer->m_superlayer.reset();
}

// MARK: Properties

void Layer::setBounds(const Rect& bounds)
{
    // Remembered before the write, because the delegate is handed the old size. A change of origin
    // alone does not reach it. A presentation copy has the same delegate, so without the
    // m_isPresentation check each animated frame of the bounds would report a size change.
    Size oldSize = m_props.bounds.size;
    changeValue(m_props.bounds, bounds, "bounds");
    if (oldSize != bounds.size && !m_isPresentation) {
        if (auto d = delegate())
            d->layerBoundsSizeDidChange(*this, oldSize);
    }
}

void Layer::setSize(Size size)
{
    setBounds({ m_props.bounds.origin, size });
}

void Layer::setPosition(Point p)
{
    changeValue(m_props.position, p, "position");
}

void Layer::setAnchorPoint(Point p)
{
    changeValue(m_props.anchorPoint, p, "anchorPoint");
}

void Layer::setZPosition(double z)
{
    changeValue(m_props.zPosition, z, "zPosition");
}

void Layer::setTransform(const AffineTransform& t)
{
    changeValue(m_props.transform, t, "transform");
}

Rect Layer::frame() const
{
    // No frame is stored: it follows from bounds, position, anchor point and transform on each
    // call.
    return transformToSuperlayer().apply(m_props.bounds);
}

void Layer::setFrame(const Rect& f)
{
    Rect frame = f.standardized();
    // The frame is split into a size and the position of the anchor point. Frame {10, 20, 100, 50}
    // with anchor {0.5, 0.5} gives size 100 x 50 and position {60, 45}. The transform is not
    // undone, so with one set, frame() can return a different rectangle.
    setSize(frame.size);
    setPosition({ frame.x() + m_props.anchorPoint.x * frame.width(),
        frame.y() + m_props.anchorPoint.y * frame.height() });
}

void Layer::setOpacity(double o)
{
    // applyAnimations writes through the same setters, so the clamp covers animated values too: an
    // overshoot to 1.1 shows as 1.
    changeValue(m_props.opacity, std::clamp(o, 0.0, 1.0), "opacity");
}

void Layer::setHidden(bool h)
{
    changeValue(m_props.hidden, h, "hidden");
}

void Layer::setBackgroundColor(const Color& c)
{
    changeValue(m_props.backgroundColor, c, "backgroundColor");
}

void Layer::setCornerRadius(double r)
{
    changeValue(m_props.cornerRadius, std::max(0.0, r), "cornerRadius");
}

void Layer::setBorderWidth(double w)
{
    changeValue(m_props.borderWidth, std::max(0.0, w), "borderWidth");
}

void Layer::setBorderColor(const Color& c)
{
    changeValue(m_props.borderColor, c, "borderColor");
}

void Layer::setShadowColor(const Color& c)
{
    changeValue(m_props.shadowColor, c, "shadowColor");
}

void Layer::setShadowOpacity(double o)
{
    changeValue(m_props.shadowOpacity, std::clamp(o, 0.0, 1.0), "shadowOpacity");
}

void Layer::setShadowRadius(double r)
{
    changeValue(m_props.shadowRadius, std::max(0.0, r), "shadowRadius");
}

void Layer::setShadowOffset(Size s)
{
    changeValue(m_props.shadowOffset, s, "shadowOffset");
}

void Layer::setShadowPath(std::optional<Path> p)
{
    changeValue(m_props.shadowPath, p, "shadowPath");
}

void Layer::setMasksToBounds(bool m)
{
    changeValue(m_props.masksToBounds, m, "masksToBounds");
}

void Layer::setContents(std::shared_ptr<const Image> image)
{
    changeValue(m_props.contents, image, "contents");
}

void Layer::setContentsGravity(ContentsGravity g)
{
    changeValue(m_props.contentsGravity, g, "contentsGravity");
}

void Layer::setMask(std::shared_ptr<Layer> mask)
{
    // A mask is held apart from the sublayers and must have no superlayer. Null takes the mask
    // away.
    if (mask && (mask->superlayer() || mask.get() == this))
        throw std::logic_error("Layer::setMask: a mask layer must not be in a layer tree");
    if (m_mask == mask)
        return;
    m_mask = std::move(mask);
    markChanged();
}

// MARK: Tree

void Layer::addSublayer(std::shared_ptr<Layer> layer)
{
    insertSublayer(std::move(layer), m_sublayers.size());
}

void Layer::insertSublayer(std::shared_ptr<Layer> layer, std::size_t index)
{
    assertMainThread();
    if (!layer)
        throw std::invalid_argument("Layer::insertSublayer: no layer");
    // Adding an ancestor, or the layer itself, would close a loop of owning pointers and make the
    // walks up the superlayers endless.
    if (layer.get() == this || isDescendantOf(*layer))
        throw std::logic_error("Layer::insertSublayer: a layer cannot contain itself");
    // A move within the same parent. Erasing shifts the later sublayers down by one, so an index
    // beyond the old place must follow. With A, B, C, moving A to index 2 makes the index 1 and
    // gives B, A, C.
    if (layer->superlayer().get() == this) {
        auto it = std::find(m_sublayers.begin(), m_sublayers.end(), layer);
        auto from = static_cast<std::size_t>(it - m_sublayers.begin());
        m_sublayers.erase(it);
        if (index > from)
            --index;
    } else {
        layer->removeFromSuperlayer();
    }
    // An index past the end appends.
    index = std::min(index, m_sublayers.size());
    m_sublayers.insert(m_sublayers.begin() + static_cast<std::ptrdiff_t>(index), layer);
    layer->m_superlayer = weakAs<Layer>();
    // Forgotten whenever the layer gets or loses a superlayer, so no extent from its former place
    // is carried over.
    layer->m_lastScreenExtent.reset();
    // Needs m_superlayer to be set already, since the walk that flags the ancestors starts there.
    // The parent is marked as well because its own list of sublayers changed.
    layer->markChanged();
    markChanged();
}

void Layer::insertSublayerBelow(std::shared_ptr<Layer> layer, const Layer& sibling)
{
    auto it
        = std::find_if(m_sublayers.begin(), m_sublayers.end(), [&](auto& l) { return l.get() == &sibling; });
    if (it == m_sublayers.end())
        throw std::invalid_argument("Layer::insertSublayerBelow: the sibling is not a sublayer");
    // The index is found while `layer` may still be among these sublayers; insertSublayer corrects
    // it for that case.
    insertSublayer(std::move(layer), static_cast<std::size_t>(it - m_sublayers.begin()));
}

void Layer::insertSublayerAbove(std::shared_ptr<Layer> layer, const Layer& sibling)
{
    auto it
        = std::find_if(m_sublayers.begin(), m_sublayers.end(), [&](auto& l) { return l.get() == &sibling; });
    if (it == m_sublayers.end())
        throw std::invalid_argument("Layer::insertSublayerAbove: the sibling is not a sublayer");
    insertSublayer(std::move(layer), static_cast<std::size_t>(it - m_sublayers.begin()) + 1);
}

void Layer::removeFromSuperlayer()
{
    auto parent = superlayer();
    if (!parent)
        return;
    auto protector = shared_from_this(); // The parent may hold the last reference.
    std::erase_if(parent->m_sublayers, [this](auto& l) { return l.get() == this; });
    m_superlayer.reset();
    m_lastScreenExtent.reset();
    // The mark goes on the parent, because after the reset this layer has no way up to it.
    parent->markChanged();
}

bool Layer::isDescendantOf(const Layer& ancestor) const
{
    for (auto p = superlayer(); p; p = p->superlayer()) {
        if (p.get() == &ancestor)
            return true;
    }
    return false;
}

AffineTransform Layer::transformToSuperlayer() const
{
    // The steps apply from last to first: move the anchor point to the origin, apply the transform
    // there, then move to the position, so scaling and rotation happen around the anchor point.
    // With bounds {0, 0, 100, 50}, anchor {0.5, 0.5}, position {60, 45} and no transform, the
    // corner {0, 0} goes to {-50, -25} and then {10, 20}.
    const auto& b = m_props.bounds;
    double ax = m_props.anchorPoint.x * b.width() + b.x();
    double ay = m_props.anchorPoint.y * b.height() + b.y();
    return AffineTransform::translation(m_props.position.x, m_props.position.y)
        .after(m_props.transform)
        .translated(-ax, -ay);
}

// MARK: Key-value access

std::optional<AnimationValue> Layer::valueForKey(std::string_view key) const
{
    const auto& p = m_props;
    if (key == "bounds")
        return p.bounds;
    if (key == "bounds.size")
        return p.bounds.size;
    if (key == "bounds.origin")
        return p.bounds.origin;
    if (key == "position")
        return p.position;
    if (key == "position.x")
        return p.position.x;
    if (key == "position.y")
        return p.position.y;
    if (key == "anchorPoint")
        return p.anchorPoint;
    if (key == "zPosition")
        return p.zPosition;
    if (key == "transform")
        return p.transform;
    if (key.starts_with("transform.")) {
        // Only the matrix is stored, so its parts are worked out on each read. "transform.scale"
        // reports the x scale alone, though setting it changes both axes.
        auto parts = TransformParts::of(p.transform);
        if (key == "transform.scale" || key == "transform.scale.x")
            return parts.scaleX;
        if (key == "transform.scale.y")
            return parts.scaleY;
        if (key == "transform.rotation" || key == "transform.rotation.z")
            return parts.rotation;
        if (key == "transform.translation.x")
            return parts.translationX;
        if (key == "transform.translation.y")
            return parts.translationY;
    }
    if (key == "opacity")
        return p.opacity;
    if (key == "backgroundColor")
        return p.backgroundColor;
    if (key == "cornerRadius")
        return p.cornerRadius;
    if (key == "borderWidth")
        return p.borderWidth;
    if (key == "borderColor")
        return p.borderColor;
    if (key == "shadowColor")
        return p.shadowColor;
    if (key == "shadowOpacity")
        return p.shadowOpacity;
    if (key == "shadowRadius")
        return p.shadowRadius;
    if (key == "shadowOffset")
        return p.shadowOffset;
    // No path reads as an empty one, so the key still has a value to animate from; setValueForKey
    // turns an empty path back into none.
    if (key == "shadowPath")
        return p.shadowPath ? AnimationValue(*p.shadowPath) : AnimationValue(Path {});
    if (key == "contents")
        return p.contents;
    if (auto it = p.custom.find(key); it != p.custom.end())
        return it->second;
    // An unknown key gives no value, which applyAnimations replaces with an empty AnimationValue.
    return std::nullopt;
}

void Layer::setValueForKey(std::string_view key, const AnimationValue& value)
{
    // Splits the matrix, changes one part and builds it again. The result goes through
    // setTransform, so the change counts as one to "transform", not to the part's key.
    auto transformPart = [&](auto change) {
        auto parts = TransformParts::of(m_props.transform);
        change(parts, animationValueAs<double>(value, "Layer", key));
        setTransform(parts.transform());
    };
    if (key == "bounds")
        setBounds(animationValueAs<Rect>(value, "Layer", key));
    else if (key == "bounds.size")
        setSize(animationValueAs<Size>(value, "Layer", key));
    else if (key == "bounds.origin")
        setBounds({ animationValueAs<Point>(value, "Layer", key), m_props.bounds.size });
    else if (key == "position")
        setPosition(animationValueAs<Point>(value, "Layer", key));
    else if (key == "position.x")
        setPosition({ animationValueAs<double>(value, "Layer", key), m_props.position.y });
    else if (key == "position.y")
        setPosition({ m_props.position.x, animationValueAs<double>(value, "Layer", key) });
    else if (key == "anchorPoint")
        setAnchorPoint(animationValueAs<Point>(value, "Layer", key));
    else if (key == "zPosition")
        setZPosition(animationValueAs<double>(value, "Layer", key));
    else if (key == "transform")
        setTransform(animationValueAs<AffineTransform>(value, "Layer", key));
    else if (key == "transform.scale")
        transformPart([](TransformParts& t, double v) { t.scaleX = t.scaleY = v; });
    else if (key == "transform.scale.x")
        transformPart([](TransformParts& t, double v) { t.scaleX = v; });
    else if (key == "transform.scale.y")
        transformPart([](TransformParts& t, double v) { t.scaleY = v; });
    else if (key == "transform.rotation" || key == "transform.rotation.z")
        transformPart([](TransformParts& t, double v) { t.rotation = v; });
    else if (key == "transform.translation.x")
        transformPart([](TransformParts& t, double v) { t.translationX = v; });
    else if (key == "transform.translation.y")
        transformPart([](TransformParts& t, double v) { t.translationY = v; });
    else if (key == "opacity")
        setOpacity(animationValueAs<double>(value, "Layer", key));
    else if (key == "backgroundColor")
        setBackgroundColor(animationValueAs<Color>(value, "Layer", key));
    else if (key == "cornerRadius")
        setCornerRadius(animationValueAs<double>(value, "Layer", key));
    else if (key == "borderWidth")
        setBorderWidth(animationValueAs<double>(value, "Layer", key));
    else if (key == "borderColor")
        setBorderColor(animationValueAs<Color>(value, "Layer", key));
    else if (key == "shadowColor")
        setShadowColor(animationValueAs<Color>(value, "Layer", key));
    else if (key == "shadowOpacity")
        setShadowOpacity(animationValueAs<double>(value, "Layer", key));
    else if (key == "shadowRadius")
        setShadowRadius(animationValueAs<double>(value, "Layer", key));
    else if (key == "shadowOffset")
        setShadowOffset(animationValueAs<Size>(value, "Layer", key));
    else if (key == "shadowPath") {
        const auto& path = animationValueAs<Path>(value, "Layer", key);
        setShadowPath(path.isEmpty() ? std::nullopt : std::optional<Path>(path));
    } else if (key == "contents")
        setContents(animationValueAs<std::shared_ptr<const Image>>(value, "Layer", key));
    else {
        // Any other key is kept as a custom value. It does not pass through changeValue, so
        // setting it starts no implicit animation, but addAnimation can still animate it by key.
        // An equal value returns before the layer is marked.
        auto it = m_props.custom.find(key);
        if (it != m_props.custom.end() && it->second == value)
            return;
        if (it == m_props.custom.end())
            m_props.custom.emplace(std::string(key), value);
        else
            it->second = value;
        markChanged();
    }
}

bool Layer::isAnimatableKey(std::string_view key) const
{
    return std::find(kAnimatableKeys.begin(), kAnimatableKeys.end(), key) != kAnimatableKeys.end();
}

// MARK: Changes and actions

Layer::PendingChange Layer::willChange(std::string_view key)
{
    // Has to run before the property is written, as it reads the old model value and what is shown
    // now. Writes to a presentation copy leave with no action, so filling one does not start
    // further animations.
    PendingChange pending { key, std::nullopt, PendingChange::Action::None };
    if (m_isPresentation || !isAnimatableKey(key) || Transaction::disableActions())
        return pending;
    if (Animation::isRecordingChanges()) {
        // Inside an animation block every layer's change joins the block.
        auto before = valueForKey(key);
        // The model value and the shown value differ while an earlier animation is running, and
        // the block is given both.
        auto presented = presentationValueForKey(key);
        if (before && presented)
            Animation::recordChange(*this, key, *before, *presented);
        pending.action = PendingChange::Action::Block;
    } else if (!delegate() && superlayer() && Animation::areAnimationsEnabled()
        && !Animation::isSuppressed()) {
        // Reached only by a layer without a delegate that sits in a tree, with animations enabled
        // and no block recording. The shown value is taken now because it becomes the start of the
        // animation made in didChange.
        pending.presentedBefore = presentationValueForKey(key);
        pending.action = PendingChange::Action::Implicit;
    }
    return pending;
}

void Layer::didChange(const PendingChange& pending)
{
    markChanged();
    // Block changes were already recorded in willChange, so only implicit ones have work left
    // here.
    if (pending.action != PendingChange::Action::Implicit || !pending.presentedBefore)
        return;
    // From what is on screen now to the model value, whatever it becomes later in the transaction.
    auto implicit = BasicAnimation::create(std::string(pending.key), *pending.presentedBefore, {});
    implicit->setDuration(Transaction::animationDuration());
    implicit->setTimingFunction(Transaction::animationTimingFunction());
    // The property's key doubles as the animation's key, so a second change replaces the animation
    // of the first. It carries on from the value on screen, which willChange read before the
    // replacement.
    addAnimation(implicit, std::string(pending.key));
}

void Layer::markChanged()
{
    if (m_isPresentation)
        return;
    m_changed = true;
    // Stops at the first ancestor already flagged, relying on everything above that one being
    // flagged too. Code that clears the flags must keep this true, or changes below would go
    // unnoticed from the root.
    for (auto p = superlayer(); p && !p->m_descendantChanged; p = p->superlayer())
        p->m_descendantChanged = true;
}

void Layer::setNeedsDisplay()
{
    if (m_isPresentation)
        return;
    // Leaves m_changed alone, so a need for new content stays apart from a change of properties.
    // The ancestors are flagged in the same way as in markChanged.
    m_contentChanged = true;
    for (auto p = superlayer(); p && !p->m_descendantChanged; p = p->superlayer())
        p->m_descendantChanged = true;
}

// MARK: Animations

void Layer::addAnimation(const std::shared_ptr<const LayerAnimation>& animation, std::string key)
{
    assertMainThread();
    if (!animation)
        throw std::invalid_argument("Layer::addAnimation: no animation");
    if (m_isPresentation)
        throw std::logic_error("Layer::addAnimation: a presentation layer cannot animate");
    // The number is the serial this animation is about to get, "animation-1" for a layer's first,
    // so unnamed animations do not replace one another.
    if (key.empty())
        key = "animation-" + std::to_string(m_nextAnimationSerial + 1);
    if (auto it
        = std::find_if(m_animations.begin(), m_animations.end(), [&](auto& r) { return r.key == key; });
        it != m_animations.end())
        removeAnimationAt(static_cast<std::size_t>(it - m_animations.begin()));

    // The layer runs its own copy, so the begin time and groups set below do not touch the
    // caller's animation, which can be added again.
    auto running = animation->copy();
    TimePoint now = Clock::current().now();
    // No value here means an animation without an end: it gets no timer and runs until it is
    // removed.
    auto active = running->activeDuration();
    TimePoint begin = running->beginTime().value_or(now);
    // With animations disabled, one that has an end is moved back so that it is just over, and
    // then finished below. An endless one still runs.
    bool atOnce = active && !Animation::areAnimationsEnabled();
    if (atOnce)
        begin = now - *active; // Already over: it shows its end, if anything.
    running->setBeginTime(begin);
    // The groups are entered before the early finish below, so they already count this animation
    // when notifyStopped runs.
    for (auto& group : Transaction::openGroups()) {
        group->enter();
        running->m_groups.push_back(group);
    }

    // The serial tells this run from a later one under the same key, so a late timer cannot end
    // its replacement.
    RunningAnimation record { key, running, begin, nullptr, ++m_nextAnimationSerial, false };
    m_animations.push_back(record);
    markChanged();
    if (atOnce) {
        finishAnimation(record.serial);
        return;
    }
    if (active) {
        // The timer must go into the stored element, because `record` was copied into the list.
        // Its block captures the serial, as an index or iterator could go stale when other
        // animations come and go.
        auto& stored = m_animations.back();
        stored.endTimer = Timer::scheduledAt(begin + *active, Duration::zero(), Timer::Repeats::No,
            weakBlock(
                this, [serial = record.serial](Layer& layer, Timer&) { layer.finishAnimation(serial); }));
    }
    noteRunning();
    // When the animated key affects the drawn content, the layer is displayed now and then on each
    // refresh while the animation runs.
    if (needsDisplayForKey(running->keyPath())) {
        display();
        displayOnEveryRefresh();
    }
}

void Layer::finishAnimation(std::uint64_t serial)
{
    auto it
        = std::find_if(m_animations.begin(), m_animations.end(), [&](auto& r) { return r.serial == serial; });
    // The animation may have been removed or finished already, and it must not be notified twice.
    if (it == m_animations.end() || it->ended)
        return;
    // Keeps the animation alive past the erase below, which destroys the layer's record of it.
    auto animation = it->animation;
    if (animation->isRemovedOnCompletion()) {
        m_animations.erase(it);
    } else {
        // An animation kept after its end stays in the list and can still shape the presentation,
        // but no longer counts as running. `ended` also keeps a later removal from notifying
        // again.
        it->ended = true;
        it->endTimer.reset();
    }
    markChanged();
    auto protector = shared_from_this(); // The completion may release this layer.
    if (needsDisplayForKey(animation->keyPath()))
        display();
    // Called last, when the list and the marks are settled, since a listener may add or remove
    // animations on this layer.
    animation->notifyStopped(true);
}

void Layer::removeAnimationAt(std::size_t index)
{
    // A copy, because erasing destroys the stored record while its timer and animation are still
    // needed.
    auto record = m_animations[index];
    m_animations.erase(m_animations.begin() + static_cast<std::ptrdiff_t>(index));
    if (record.endTimer)
        record.endTimer->invalidate();
    markChanged();
    if (needsDisplayForKey(record.animation->keyPath()))
        display();
    // Queued instead of called directly, so that listeners do not run in the middle of
    // addAnimation replacing a key or of the loop in removeAllAnimations.
    if (!record.ended)
        dispatchAsyncMain([animation = record.animation] { animation->notifyStopped(false); });
}

std::shared_ptr<const LayerAnimation> Layer::animationForKey(std::string_view key) const
{
    for (auto& r : m_animations) {
        if (r.key == key)
            return r.animation;
    }
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const
{
    std::vector<std::string> keys;
    for (auto& r : m_animations)
        keys.push_back(r.key);
    return keys;
}

void Layer::removeAnimation(std::string_view key)
{
    assertMainThread();
    for (std::size_t i = 0; i < m_animations.size(); ++i) {
        if (m_animations[i].key == key) {
            removeAnimationAt(i);
            // addAnimation keeps keys unique, so there is no second match to look for.
            return;
        }
    }
}

void Layer::removeAllAnimations()
{
    assertMainThread();
    while (!m_animations.empty())
        removeAnimationAt(m_animations.size() - 1);
}

bool Layer::hasRunningAnimations() const
{
    // Animations kept after their end do not count, since what they show no longer calls for new
    // frames.
    return std::any_of(m_animations.begin(), m_animations.end(), [](auto& r) { return !r.ended; });
}

bool Layer::blocksInteraction() const
{
    // A single running animation that does not allow interaction is enough.
    return std::any_of(m_animations.begin(), m_animations.end(),
        [](auto& r) { return !r.ended && !r.animation->allowsUserInteraction(); });
}

void Layer::noteRunning()
{
    auto& layers = runningLayers();
    std::erase_if(layers, [](auto& w) { return w.expired(); });
    // Keeps one entry per layer, however many animations it has, so a host does not get it twice.
    for (auto& w : layers) {
        if (w.lock().get() == this)
            return;
    }
    layers.push_back(weakAs<Layer>());
}

std::vector<std::shared_ptr<Layer>> Layer::layersWithRunningAnimations()
{
    std::vector<std::shared_ptr<Layer>> result;
    auto& layers = runningLayers();
    // Collects and prunes in one pass. A layer whose animations have all ended leaves the list and
    // comes back through noteRunning with its next animation. The result holds strong references,
    // so the layers live at least as long as the caller keeps it.
    std::erase_if(layers, [&](auto& w) {
        auto layer = w.lock();
        if (!layer || !layer->hasRunningAnimations())
            return true;
        result.push_back(std::move(layer));
        return false;
    });
    return result;
}

// MARK: Display on refresh

namespace {

// Layers whose content is drawn anew on each refresh, a narrower group than runningLayers. One
// display link serves them all and is dropped by the refresh that finds this list empty.
std::vector<std::weak_ptr<Layer>>& displayedLayers()
{
    static std::vector<std::weak_ptr<Layer>> layers;
    return layers;
}

std::shared_ptr<DisplayLink>& displayRefreshLink()
{
    static std::shared_ptr<DisplayLink> link;
    return link;
}

} // namespace

bool Layer::needsDisplayForKey(std::string_view) const
{
    // A plain layer has no key that calls for new content, so its animations never start the
    // display link.
    return false;
}

void Layer::display()
{
    setNeedsDisplay();
}

bool Layer::hasRunningDisplayAnimation() const
{
    // Tests the key path, which names the animated property, not the key the animation was added
    // under.
    return std::any_of(m_animations.begin(), m_animations.end(),
        [this](auto& r) { return !r.ended && needsDisplayForKey(r.animation->keyPath()); });
}

void Layer::displayOnEveryRefresh()
{
    auto& layers = displayedLayers();
    std::erase_if(layers, [](auto& w) { return w.expired(); });
    if (std::none_of(layers.begin(), layers.end(), [this](auto& w) { return w.lock().get() == this; }))
        layers.push_back(weakAs<Layer>());
    // A reference to the shared slot, so the assignment below replaces the link for all layers.
    auto& link = displayRefreshLink();
    // A run loop reset between tests drops the link's timer: start a new one then.
    if (!link || !link->isScheduled()) {
        if (link)
            link->invalidate();
        link = DisplayLink::create([](DisplayLink&) { refreshDisplays(); });
        link->addToRunLoop(RunLoop::main());
    }
}

void Layer::refreshDisplays()
{
    // Goes through a copy, because the erase below, and possibly display(), change the shared list
    // during the loop.
    auto layers = displayedLayers();
    for (auto& weak : layers) {
        auto layer = weak.lock();
        if (!layer)
            continue;
        if (layer->hasRunningDisplayAnimation())
            layer->display();
        else
            std::erase_if(displayedLayers(), [&](auto& w) { return w.lock() == layer; });
    }
    std::erase_if(displayedLayers(), [](auto& w) { return w.expired(); });
    if (displayedLayers().empty()) {
        // The slot is emptied before the link is stopped, and the local pointer keeps the link
        // alive through invalidate(). The next displayOnEveryRefresh then creates a new one.
        if (auto link = displayRefreshLink()) {
            displayRefreshLink().reset();
            link->invalidate();
        }
    }
}

// MARK: Presentation

std::shared_ptr<Layer> Layer::makeEmptyCopy() const
{
    return std::make_shared<Layer>();
}

void Layer::copyPropertiesTo(Layer& other) const
{
    // The copy gets the same mask and delegate, but no superlayer, sublayers or animations, so it
    // stands outside the tree.
    other.m_props = m_props;
    other.m_mask = m_mask;
    other.m_delegate = m_delegate;
}

void Layer::applyAnimations(Layer& into, TimePoint time) const
{
    // Animations apply in the order they were added, each starting from what the earlier ones left
    // in `into`. Of two on the same key path, the later therefore builds on the earlier or covers
    // it.
    for (auto& r : m_animations) {
        // No unit time means the animation shows nothing at this moment, such as before its start.
        auto t = r.animation->unitTimeAt(time - r.begin);
        if (!t)
            continue;
        const auto& key = r.animation->keyPath();
        auto model = into.valueForKey(key).value_or(AnimationValue {});
        auto shown = r.animation->valueAt(*t, model);
        // An empty result leaves the value in `into` as it was.
        if (!std::holds_alternative<std::monostate>(shown))
            into.setValueForKey(key, shown);
    }
}

std::shared_ptr<Layer> Layer::presentationLayerAt(TimePoint time) const
{
    auto copy = makeEmptyCopy();
    // Set before any value is written: the flag turns off marking, implicit animation and the
    // delegate call while the copy is filled.
    copy->m_isPresentation = true;
    copyPropertiesTo(*copy);
    applyAnimations(*copy, time);
    return copy;
}

std::shared_ptr<Layer> Layer::presentationLayer() const
{
    return presentationLayerAt(Clock::current().now());
}

std::optional<AnimationValue> Layer::presentationValueForKey(std::string_view key) const
{
    // Without animations the shown value is the model value, so no copy has to be built.
    if (m_animations.empty())
        return valueForKey(key);
    return presentationLayer()->valueForKey(key);
}

// MARK: Drawing

void Layer::drawInContext(Context&) const
{
}

Layer::OwnDrawing Layer::ownDrawing() const
{
    return ownDrawingOf<Layer>(OwnDrawing::Nothing);
}

Rect Layer::renderExtent() const
{
    // The area, in the layer's own coordinates, that its box and shadow can cover; sublayers are
    // not included. Bounds {0, 0, 100, 50} with shadow radius 3 and offset {0, 2} give a spread of
    // 4 and an extent of {-4, -2, 108, 58}.
    Rect extent = m_props.bounds;
    if (m_props.shadowOpacity > 0 && !m_props.shadowColor.isClear()) {
        Rect shape = m_props.shadowPath ? m_props.shadowPath->bounds() : m_props.bounds;
        // A Gaussian blur spreads visibly over about its radius; one more point for rounding.
        double spread = m_props.shadowRadius + 1;
        extent = extent.unionWith(shape.offsetBy(m_props.shadowOffset.width, m_props.shadowOffset.height)
                                      .insetBy(-spread, -spread));
    }
    return extent;
}

Rect Layer::contentsRect(ContentsGravity gravity, const Rect& bounds, Size image)
{
    // An empty image would make the ratios below divide by zero.
    if (image.isEmpty() || bounds.isEmpty())
        return bounds;
    double w = image.width;
    double h = image.height;
    switch (gravity) {
    case ContentsGravity::Resize:
        return bounds;
    case ContentsGravity::ResizeAspect:
    case ContentsGravity::ResizeAspectFill: {
        double sx = bounds.width() / w;
        double sy = bounds.height() / h;
        // The smaller ratio shows the whole image, the larger covers the bounds. A 200 x 100 image
        // in bounds {0, 0, 100, 100} has ratios 0.5 and 1: ResizeAspect gives {0, 25, 100, 50},
        // ResizeAspectFill {-50, 0, 200, 100}.
        double s = gravity == ContentsGravity::ResizeAspect ? std::min(sx, sy) : std::max(sx, sy);
        w *= s;
        h *= s;
        return { bounds.midX() - w / 2, bounds.midY() - h / 2, w, h };
    }
    default:
        break;
    }
    // The remaining gravities keep the image's size and start centred. Each switch below moves one
    // axis, so TopLeft is caught by both, Top by the first alone, and a gravity named in neither
    // stays centred.
    double x = bounds.midX() - w / 2;
    double y = bounds.midY() - h / 2;
    switch (gravity) {
    case ContentsGravity::Top:
    case ContentsGravity::TopLeft:
    case ContentsGravity::TopRight:
        y = bounds.minY();
        break;
    case ContentsGravity::Bottom:
    case ContentsGravity::BottomLeft:
    case ContentsGravity::BottomRight:
        y = bounds.maxY() - h;
        break;
    default:
        break;
    }
    switch (gravity) {
    case ContentsGravity::Left:
    case ContentsGravity::TopLeft:
    case ContentsGravity::BottomLeft:
        x = bounds.minX();
        break;
    case ContentsGravity::Right:
    case ContentsGravity::TopRight:
    case ContentsGravity::BottomRight:
        x = bounds.maxX() - w;
        break;
    default:
        break;
    }
    return { x, y, w, h };
}

} // namespace platform
