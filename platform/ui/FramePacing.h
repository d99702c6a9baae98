#pragma once

// How often the screen must be drawn for what moves on it. Drawing a frame costs the same whether
// a thing moved a tenth of a point or ten; a slow glide or a slowly turning ring looks no smoother
// at sixty frames a second than at the rate that moves it a point a frame (a pixel of the desktop
// window). So frames come every refresh while things move fast, and every 2, 4, 8 or at most 16
// refreshes while they move slowly. Anything that changes otherwise than by moving (a fade, a
// colour) keeps every refresh. Main thread only.
//
//   int interval = platform::frameIntervalForMotion([&](platform::Duration after) {
//       return distance(positionAt(now), positionAt(now + after));   // in points
//   });
//   link->setFrameInterval(interval);

#include "platform/foundation/Clock.h"

#include <functional>
#include <optional>

namespace platform {

// The most a thing may move between two frames, in points.
inline constexpr double kMaxPointsPerFrame = 2;
// The longest wait between two frames of something that moves at all.
inline constexpr int kMaxFrameInterval = 16;

// The refreshes that may pass between two frames of something that moves `pointsMovedAfter(d)`
// points in the time d from now: the longest of 1, 2, 4, 8 and 16 refreshes over which it moves
// at most kMaxPointsPerFrame, each shorter one checked too, so that something turning right round
// between two looks does not pass for still.
int frameIntervalForMotion(const std::function<double(Duration)>& pointsMovedAfter);

// The frame interval (as above) that the running layer animations of the visible windows need at
// `now`: the shortest any of them needs. None when no animation shows (none runs, or each runs
// on a layer hidden throughout the longest interval).
std::optional<int> frameIntervalForAnimations(TimePoint now);

} // namespace platform
