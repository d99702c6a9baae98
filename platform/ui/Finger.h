#pragma once

// A rider's finger and eyes, for both hosts and for the tests: a tap lands at the middle of a
// view and goes to the window's hit-testing like any touch, and a read gives the text a screen
// reader would get of what is drawn. A view the rider could not tap refuses the tap and says
// why: in no visible window, hidden, transparent, disabled, inside a view that takes no
// touches, cut off by an ancestor that clips (partly or wholly), off the screen (partly or
// wholly), outside the bounds an ancestor takes touches in, or covered by another view. A drag
// starts only where a tap could. Main thread only.
//
//   if (auto refusal = platform::Finger::tap("tripActions.cancel"))
//       log(*refusal);   // "\"tripActions.cancel\" is cut off by RQSwipableCalloutView: ..."
//   platform::Finger::read(*label);   // "HIGH-END CARS WITH T…" when the label truncates it

#include "platform/graphics/Geometry.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

class View;

class Finger final {
public:
    Finger() = delete;

    // The finger the hosts and tests tap with.
    static constexpr int kTouchIdentifier = 0;

    // Where a finger lands to tap `view`, in screen points, or why a rider could not tap it.
    // Views are laid out as they are now: a host lays the windows out before it asks. A refusal
    // names the view `name`, else as describe() does.
    static std::variant<Point, std::string> touchPoint(const View&, std::string_view name = {});
    // Lays out the visible windows, then touches down and lifts at `view`'s touch point;
    // `whileDown` runs between the two (a host draws a frame there, as a real touch spans one).
    // The refusal, if the view cannot be tapped; nothing is touched then.
    static std::optional<std::string> tap(const View&, const std::function<void()>& whileDown = {});
    // The visible view of that accessibility identifier, else label, on screen.
    static std::optional<std::string> tap(std::string_view identifierOrLabel, const std::function<void()>& whileDown = {});

    // Lays out the visible windows, puts the finger down at the first point of `path` (in `view`'s
    // coordinates), slides it to each next point in a few even moves and lifts it at the last, as a
    // rider drags a thumb or a handle, away and back if the path says so. `afterEachMove` runs
    // after the landing and after each move: a test moves its clock on there, as a finger takes
    // time to travel. The refusal, if the path has no start and end, the rider could not tap
    // `view`, or the start is not on it (outside it, or on another view); nothing is touched then.
    static std::optional<std::string> drag(
        const View&, const std::vector<Point>& path, const std::function<void()>& afterEachMove = {});
    // The second finger of a pinch.
    static constexpr int kSecondTouchIdentifier = 1;

    // Lays out the visible windows, touches down on `view` at `at` (in its own points; its touch
    // point when none), moves by `by` (screen points) in `steps` even steps, then lifts there;
    // `afterEachMove` runs after each step (a test moves its clock there, as a real drag takes
    // time). The refusal, as tap() gives it; nothing is touched then. With `at`, only that point
    // needs to show and reach the view (a map larger than the screen may be dragged where it
    // shows).
    static std::optional<std::string> drag(const View&, Point by, int steps = 8,
        const std::function<void()>& afterEachMove = {}, std::optional<Point> at = std::nullopt);
    // Two fingers land `spread` points apart, level on either side of `at` on `view` (its touch
    // point when none), and move apart (a `scale` above 1) or together in `steps` even steps
    // until they are `spread * scale` apart; then both lift. Refused as drag() refuses, and when
    // either finger would land on something else (outside the view or on a view over it).
    static std::optional<std::string> pinch(const View&, double scale, double spread = 100, int steps = 8,
        const std::function<void()>& afterEachMove = {}, std::optional<Point> at = std::nullopt);

    // What a screen reader gets of what is drawn of `view`: the text of its labels and text
    // fields in tree order, joined by ", ", each as drawn (a truncated label with its ellipsis;
    // of a label cut off by an ancestor, the screen's edge or a clipping view, only what shows).
    // A view that draws no text of its own, a picture say, reads as its accessibility label and
    // value. Empty when nothing of it is shown.
    static std::string read(const View&);

    // How a refusal names a view: its accessibility identifier, else its class and label, else
    // its class and where it lies on the screen.
    static std::string describe(const View&);
};

} // namespace platform
