/*
 * Records the property changes made inside a block and turns them into layer animations when the
 * block returns. The animate functions fill in a BlockContext and pass it to runBlock(), which
 * puts it on a stack, runs the changes and takes it off again; meanwhile recordChange() notes each
 * changed layer and key in the innermost block. commitBlock() then reads the final values from the
 * layers and adds the animations under one CompletionGroup. A suppression count in the shared
 * state overrides recording, and the cross-dissolve relies on it to swap content under a fading
 * picture.
 */
#include "platform/ui/Animation.h"

#include "platform/foundation/SharedInstances.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/CompletionGroup.h"
#include "platform/ui/KeyframeAnimation.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/SpringAnimation.h"
#include "platform/ui/Transaction.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace platform {

namespace {

// Start and duration are fractions of the whole animation, as given to addKeyframe() and not yet
// clamped. The value is the one reached at start + duration.
struct Keyframe {
    double start;
    double duration;
    AnimationValue value;
};

// One property of one layer changed in a block.
struct Track {
    std::weak_ptr<Layer> layer;
    std::string key;
    // Fixed by the first change in the block; later changes to the same key leave it alone.
    AnimationValue from;
    std::vector<Keyframe> keyframes;
    // Set by recordChange() during an addKeyframe() call, which reads the value after its changes
    // have run and clears the flag.
    bool changedInKeyframe { false };
};

struct Spring {
    double dampingRatio;
    double initialVelocity;
};

struct BlockContext {
    Duration duration {};
    Duration delay {};
    AnimationOptions options;
    std::optional<Spring> spring;
    bool keyframes { false };
    // Set only while the changes of an addKeyframe() call run; recordChange() tests just whether
    // it is there.
    std::optional<std::pair<double, double>> currentKeyframe;
    std::vector<Track> tracks;
};

// A shared instance, so each test starts with animations on and no open block.
struct AnimationState {
    bool enabled { true };
    // A count and not a flag, since suppressions nest: the end of an inner one must not switch
    // recording back on for the outer one.
    int suppressed { 0 };
    // Innermost block last. Held by pointer, so that a block keeps its address when a nested one
    // makes the vector grow; runBlock() and addKeyframe() hold raw pointers across the changes.
    std::vector<std::unique_ptr<BlockContext>> blocks;
};

AnimationState& animationState()
{
    return *SharedInstances::get<AnimationState>();
}

// `now` is read once per block, so all animations of a delayed block begin at the same instant.
void applyOptions(LayerAnimation& animation, const BlockContext& block, TimePoint now)
{
    animation.setDuration(block.duration);
    if (block.delay > Duration::zero()) {
        animation.setBeginTime(now + block.delay);
        // Until it starts, the animated views keep showing their old values.
        animation.setFillMode(FillMode::Backwards);
    }
    if (block.options.repeat)
        animation.setRepeatCount(LayerAnimation::kRepeatForever);
    animation.setAutoreverses(block.options.autoreverse);
    animation.setAllowsUserInteraction(block.options.allowUserInteraction);
}

// Builds matching lists of values and times that run from the old value at 0 to the last value at
// 1, holding the value across gaps. From 0, with a frame to 10 at start 0 and one to 20 at start
// 0.5, each lasting 0.25, the values are 0, 10, 10, 20, 20 at the times 0, 0.25, 0.5, 0.75, 1.
std::shared_ptr<LayerAnimation> makeKeyframes(
    const Track& track, const AnimationValue& to, const BlockContext& block)
{
    auto frames = track.keyframes;
    // A property changed only outside addKeyframe() gets a single frame over the whole duration.
    if (frames.empty())
        frames.push_back({ 0, 1, to });
    // Stable, so that frames with the same start keep the order of their calls.
    std::stable_sort(frames.begin(), frames.end(), [](auto& a, auto& b) { return a.start < b.start; });
    std::vector<AnimationValue> values { track.from };
    std::vector<double> times { 0 };
    AnimationValue last = track.from;
    double lastTime = 0;
    for (auto& frame : frames) {
        // Times must not run backwards, so an overlapping frame begins where the one before it
        // ended: after an end at 0.6, a frame with start 0.5 and duration 0.3 runs from 0.6 to
        // 0.8. lastTime never passes 1, which keeps the bounds in the order std::clamp requires.
        double start = std::clamp(frame.start, lastTime, 1.0);
        double end = std::clamp(frame.start + frame.duration, start, 1.0);
        if (start > lastTime) {
            values.push_back(last);
            times.push_back(start);
        }
        values.push_back(frame.value);
        times.push_back(end);
        last = frame.value;
        lastTime = end;
    }
    if (lastTime < 1) {
        values.push_back(last);
        times.push_back(1);
    }
    auto animation = KeyframeAnimation::create(track.key, std::move(values));
    animation->setKeyTimes(std::move(times));
    animation->setTimingFunction(Animation::timingFunction(block.options.curve));
    return animation;
}

// Turns the block's recorded changes into animations that complete `group`.
void commitBlock(const BlockContext& block, const std::shared_ptr<CompletionGroup>& group)
{
    TimePoint now = Clock::current().now();
    Transaction::pushGroup(group);
    for (auto& track : block.tracks) {
        // Tracks do not own their layers; one destroyed since the change was recorded is skipped.
        auto layer = track.layer.lock();
        if (!layer)
            continue;
        // The final value is read here and not recorded, so several changes to one key make one
        // animation to the last of them.
        auto to = layer->valueForKey(track.key);
        if (!to)
            continue;
        std::shared_ptr<LayerAnimation> animation;
        if (block.keyframes) {
            animation = makeKeyframes(track, *to, block);
        } else {
            // A property set back to its old value needs no animation. A keyframe block does not
            // make this test, since its value may go elsewhere and return.
            if (*to == track.from)
                continue;
            // The motion of a spring comes from its damping and velocity, so the block's curve is
            // not applied to it.
            if (block.spring) {
                auto spring = SpringAnimation::create(track.key, track.from, *to);
                spring->setDampingRatio(block.spring->dampingRatio);
                spring->setInitialVelocity(block.spring->initialVelocity);
                animation = spring;
            } else {
                animation = BasicAnimation::create(track.key, track.from, *to);
                animation->setTimingFunction(Animation::timingFunction(block.options.curve));
            }
        }
        applyOptions(*animation, block, now);
        layer->addAnimation(animation, track.key);
    }
    Transaction::popGroup();
    // Closed only after the loop, when no more animations of this block will join.
    group->close();
}

// Keeps changes from animating while it lives.
struct Suppression {
    // Raised and lowered by scope, so the count is right again even when the changes throw.
    Suppression() { ++animationState().suppressed; }
    ~Suppression() { --animationState().suppressed; }
    Suppression(const Suppression&) = delete;
    Suppression& operator=(const Suppression&) = delete;
};

// The inner scope ends the suppression before the completion runs, so an animation started from
// the completion is not suppressed by this call.
void runAtOnce(const Animation::Changes& changes, const Animation::Completion& completion)
{
    {
        Suppression suppression;
        if (changes)
            changes();
    }
    if (completion)
        completion(true);
}

// Finds the block by its address and hands ownership to the caller; null when it is no longer on
// the stack, and then runBlock() commits nothing.
std::unique_ptr<BlockContext> takeBlock(const BlockContext* raw)
{
    auto& blocks = animationState().blocks;
    auto it = std::find_if(blocks.begin(), blocks.end(), [raw](auto& b) { return b.get() == raw; });
    if (it == blocks.end())
        return nullptr;
    auto block = std::move(*it);
    blocks.erase(it);
    return block;
}

// Takes one of three ways: everything at once when animations are off or suppressed, unanimated
// changes under a group when neither duration nor delay is positive, or recording followed by a
// commit.
void runBlock(
    std::unique_ptr<BlockContext> block, const Animation::Changes& changes, Animation::Completion completion)
{
    if (!Animation::areAnimationsEnabled() || Animation::isSuppressed()) {
        runAtOnce(changes, completion);
        return;
    }
    auto group = std::make_shared<CompletionGroup>(std::move(completion));
    // A zero duration with a positive delay does not stop here, so that the delay is still
    // applied.
    if (block->duration <= Duration::zero() && block->delay <= Duration::zero()) {
        {
            Suppression suppression;
            if (changes)
                changes();
        }
        group->close();
        return;
    }
    // The stack takes ownership; from here on the raw pointer serves only to find the block again.
    const BlockContext* raw = block.get();
    animationState().blocks.push_back(std::move(block));
    try {
        if (changes)
            changes();
    } catch (...) {
        // Left on the stack, the block would go on recording changes made after the call had
        // failed.
        takeBlock(raw);
        throw;
    }
    // Off the stack before the commit, so that this block no longer records while its animations
    // are added.
    if (auto finished = takeBlock(raw))
        commitBlock(*finished, group);
}

// The name of the picture a cross-dissolve puts over its view while it fades.
constexpr const char* kTransitionSnapshotName = "transition snapshot";

// A layer showing `view` as it is on screen now, to lie over the view's own content.
std::shared_ptr<Layer> makeSnapshot(View& view)
{
    auto layer = view.layer();
    // The picture lies inside the view, whose opacity applies to it again: take it at full opacity.
    double opacity = layer->opacity();
    std::shared_ptr<Image> picture;
    {
        // Keeps the short change of opacity from being recorded by an enclosing block.
        Suppression suppression;
        layer->setOpacity(1);
        picture = Renderer::renderView(view);
        layer->setOpacity(opacity);
    }
    auto snapshot = Layer::create();
    snapshot->setName(kTransitionSnapshotName);
    // The layer's bounds and not its frame, because the picture becomes a sublayer and is placed
    // in the layer's own coordinates.
    snapshot->setFrame(layer->bounds());
    snapshot->setContents(std::move(picture));
    return snapshot;
}

// The order matters: the picture is taken before the changes, so it shows the old content, and is
// added after them, so it lies over sublayers they add.
void crossDissolve(View& view, Duration duration, const AnimationOptions& options,
    const Animation::Changes& changes, Animation::Completion completion)
{
    auto snapshot = makeSnapshot(view);
    {
        Suppression suppression;
        if (changes)
            changes();
    }
    // Its model value is where the fade ends; set before it joins the tree, so nothing animates
    // it implicitly. The picture belongs to no view, so touches reach the view meanwhile (a
    // button that fades into its highlighted look still gets the lift of the finger).
    snapshot->setOpacity(0);
    view.layer()->addSublayer(snapshot);
    auto fade = BasicAnimation::create("opacity", 1.0, 0.0);
    fade->setDuration(duration);
    fade->setTimingFunction(Animation::timingFunction(options.curve));
    // A strong reference to the picture would form a cycle, as its layer holds the animation and
    // the animation holds this completion. The picture is removed whether or not the fade
    // finished.
    fade->setCompletion([weak = std::weak_ptr(snapshot), completion = std::move(completion)](bool finished) {
        if (auto picture = weak.lock())
            picture->removeFromSuperlayer();
        if (completion)
            completion(finished);
    });
    snapshot->addAnimation(fade, "opacity");
}

} // namespace

void Animation::animate(Duration duration, const Changes& changes, Completion completion)
{
    animate(duration, Duration::zero(), {}, changes, std::move(completion));
}

void Animation::animate(Duration duration, Duration delay, const AnimationOptions& options,
    const Changes& changes, Completion completion)
{
    assertMainThread();
    auto block = std::make_unique<BlockContext>();
    block->duration = duration;
    block->delay = delay;
    block->options = options;
    runBlock(std::move(block), changes, std::move(completion));
}

void Animation::animateWithSpring(Duration duration, Duration delay, double dampingRatio,
    double initialVelocity, const AnimationOptions& options, const Changes& changes, Completion completion)
{
    assertMainThread();
    auto block = std::make_unique<BlockContext>();
    block->duration = duration;
    block->delay = delay;
    block->options = options;
    // Without damping a spring would swing for ever, so a ratio of zero or less becomes 0.01.
    block->spring = Spring { std::max(dampingRatio, 0.01), initialVelocity };
    runBlock(std::move(block), changes, std::move(completion));
}

void Animation::animateKeyframes(Duration duration, Duration delay, const AnimationOptions& options,
    const Changes& changes, Completion completion)
{
    assertMainThread();
    auto block = std::make_unique<BlockContext>();
    block->duration = duration;
    block->delay = delay;
    block->options = options;
    block->keyframes = true;
    runBlock(std::move(block), changes, std::move(completion));
}

void Animation::addKeyframe(double relativeStart, double relativeDuration, const Changes& changes)
{
    assertMainThread();
    auto& blocks = animationState().blocks;
    // Only the innermost block counts. Inside a plain animate() nested in a keyframe block, the
    // changes are ordinary changes of that inner block.
    if (blocks.empty() || !blocks.back()->keyframes || isSuppressed()) {
        if (changes)
            changes();
        return;
    }
    BlockContext* block = blocks.back().get();
    block->currentKeyframe = std::make_pair(relativeStart, relativeDuration);
    if (changes)
        changes();
    block->currentKeyframe.reset();
    // Values are read after the changes have run, so a property set twice in one keyframe
    // contributes only its last value.
    for (auto& track : block->tracks) {
        if (!track.changedInKeyframe)
            continue;
        track.changedInKeyframe = false;
        if (auto layer = track.layer.lock()) {
            if (auto value = layer->valueForKey(track.key))
                track.keyframes.push_back({ relativeStart, relativeDuration, *value });
        }
    }
}

void Animation::transition(View& view, Duration duration, const AnimationOptions& options,
    const Changes& changes, Completion completion)
{
    assertMainThread();
    if (options.transition == ViewTransition::None) {
        animate(duration, Duration::zero(), options, changes, std::move(completion));
        return;
    }
    // With no fade to show, the picture is not taken at all.
    if (!areAnimationsEnabled() || isSuppressed() || duration <= Duration::zero()) {
        runAtOnce(changes, completion);
        return;
    }
    crossDissolve(view, duration, options, changes, std::move(completion));
}

void Animation::performWithoutAnimation(const Changes& changes)
{
    assertMainThread();
    runAtOnce(changes, nullptr);
}

bool Animation::areAnimationsEnabled()
{
    return animationState().enabled;
}

void Animation::setAnimationsEnabled(bool enabled)
{
    animationState().enabled = enabled;
}

TimingFunction Animation::timingFunction(AnimationCurve curve)
{
    switch (curve) {
    case AnimationCurve::EaseIn:
        return TimingFunction::easeIn();
    case AnimationCurve::EaseOut:
        return TimingFunction::easeOut();
    case AnimationCurve::Linear:
        return TimingFunction::linear();
    // Leaves the switch for the final return, which also gives any value outside the enumeration a
    // result.
    case AnimationCurve::EaseInOut:
        break;
    }
    return TimingFunction::easeInEaseOut();
}

bool Animation::isRecordingChanges()
{
    auto& s = animationState();
    // Suppression wins over an open block, which is how performWithoutAnimation() works inside
    // one.
    return !s.blocks.empty() && s.suppressed == 0;
}

bool Animation::isSuppressed()
{
    return animationState().suppressed > 0;
}

// Keeps one track per layer and key in the innermost block. When opacity goes from 1 to 0.5 and
// then to 0, the first call stores 1 as the start, the second finds the track and returns, and
// commitBlock() later reads 0 as the end.
void Animation::recordChange(
    Layer& layer, std::string_view key, const AnimationValue& before, const AnimationValue& presented)
{
    auto& blocks = animationState().blocks;
    if (blocks.empty())
        return;
    auto& block = *blocks.back();
    for (auto& track : block.tracks) {
        // The track of a destroyed layer locks to null, so it cannot match a new layer that
        // happens to have the same address.
        if (track.key == key && track.layer.lock().get() == &layer) {
            if (block.currentKeyframe)
                track.changedInKeyframe = true;
            return;
        }
    }
    Track track { layer.weakAs<Layer>(), std::string(key),
        block.options.beginFromCurrentState ? presented : before, {}, block.currentKeyframe.has_value() };
    block.tracks.push_back(std::move(track));
}

} // namespace platform
