#include "platform/ui/FramePacing.h"

#include "platform/ui/DisplayLink.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

namespace platform {

namespace {

// Keys whose animation moves, turns or resizes the layer: how far its corners go says how much
// the picture changes. Any other key changes the picture in place.
bool movesTheLayer(std::string_view keyPath)
{
    return keyPath.starts_with("position") || keyPath.starts_with("bounds") || keyPath.starts_with("anchorPoint")
        || keyPath.starts_with("transform");
}

// What an animated layer shows at one moment, as far as pacing cares.
struct Look {
    std::array<Point, 4> corners; // Of everything it draws, on the screen.
    bool hidden { false };
    std::vector<AnimationValue> inPlace; // The values of its keys that change it in place.
};

// The box of the layer's bounds and of every sublayer's, in the layer's own space: any point it
// draws lies inside, so the box's corners move at least as far as any of them.
Rect drawnBox(const Layer& layer)
{
    Rect box = layer.bounds();
    for (const auto& sublayer : layer.sublayers())
        box = box.unionWith(sublayer->transformToSuperlayer().apply(drawnBox(*sublayer)));
    return box;
}

Look lookAt(const Layer& layer, const Rect& box, const std::vector<std::string>& inPlaceKeys, TimePoint time)
{
    Look look;
    AffineTransform toScreen = AffineTransform::identity();
    for (const Layer* level = &layer; level; level = level->superlayer().get()) {
        const auto presented = level->hasAnimations() ? level->presentationLayerAt(time) : nullptr;
        const Layer& shown = presented ? *presented : *level;
        look.hidden = look.hidden || shown.isHidden() || shown.opacity() <= 0;
        toScreen = shown.transformToSuperlayer().after(toScreen);
        if (level == &layer) {
            for (const auto& key : inPlaceKeys)
                look.inPlace.push_back(shown.valueForKey(key).value_or(AnimationValue {}));
        }
    }
    const Point corners[] = { { box.minX(), box.minY() }, { box.maxX(), box.minY() }, { box.minX(), box.maxY() },
        { box.maxX(), box.maxY() } };
    for (std::size_t i = 0; i < 4; ++i)
        look.corners[i] = toScreen.apply(corners[i]);
    return look;
}

double pointsBetween(const Look& a, const Look& b)
{
    // A change in place, or the layer coming into view or leaving it, needs every refresh.
    if (a.hidden != b.hidden || a.inPlace != b.inPlace)
        return std::numeric_limits<double>::infinity();
    if (a.hidden)
        return 0;
    double most = 0;
    for (std::size_t i = 0; i < 4; ++i)
        most = std::max(most, std::hypot(a.corners[i].x - b.corners[i].x, a.corners[i].y - b.corners[i].y));
    return most;
}

} // namespace

int frameIntervalForMotion(const std::function<double(Duration)>& pointsMovedAfter)
{
    for (int interval = 1; interval <= kMaxFrameInterval; interval *= 2) {
        if (!(pointsMovedAfter(DisplayLink::refreshInterval() * interval) <= kMaxPointsPerFrame))
            return std::max(interval / 2, 1);
    }
    return kMaxFrameInterval;
}

std::optional<int> frameIntervalForAnimations(TimePoint now)
{
    const auto windows = Window::visibleWindows();
    std::optional<int> shortest;
    for (const auto& layer : Layer::layersWithRunningAnimations()) {
        auto root = layer;
        while (auto parent = root->superlayer())
            root = parent;
        if (std::none_of(windows.begin(), windows.end(), [&](const auto& w) { return w->layer() == root; }))
            continue;
        std::vector<std::string> inPlaceKeys;
        for (const auto& key : layer->animationKeys()) {
            auto animation = layer->animationForKey(key);
            if (animation && !movesTheLayer(animation->keyPath()))
                inPlaceKeys.push_back(animation->keyPath());
        }
        const Rect box = drawnBox(*layer);
        const Look start = lookAt(*layer, box, inPlaceKeys, now);
        const Duration longest = DisplayLink::refreshInterval() * kMaxFrameInterval;
        if (start.hidden && pointsBetween(start, lookAt(*layer, box, inPlaceKeys, now + longest)) == 0)
            continue;
        const int interval = frameIntervalForMotion(
            [&](Duration after) { return pointsBetween(start, lookAt(*layer, box, inPlaceKeys, now + after)); });
        shortest = std::min(shortest.value_or(interval), interval);
        if (shortest == 1)
            break;
    }
    return shortest;
}

} // namespace platform
