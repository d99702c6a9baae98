#include "platform/ui/Finger.h"

#include "platform/foundation/ClassName.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cstdio>

namespace platform {

namespace {

// Half a point: an edge that a view shares with its clip, give or take rounding, does not cut it.
constexpr double kEdgeSlack = 0.5;

std::string inQuotes(std::string_view name)
{
    return "\"" + std::string(name) + "\"";
}

std::string sizeWords(Size size)
{
    char text[64];
    std::snprintf(text, sizeof text, "%gx%g", size.width, size.height);
    return text;
}

std::string pointWords(Point point)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g,%g", point.x, point.y);
    return text;
}

bool isAVisibleWindow(const Window& window)
{
    const auto visible = Window::visibleWindows();
    return std::ranges::any_of(visible, [&](const auto& shown) { return shown.get() == &window; });
}

// Whether `inner` lies within `outer`, give or take the slack.
bool liesWithin(const Rect& inner, const Rect& outer)
{
    return outer.insetBy(-kEdgeSlack, -kEdgeSlack).contains(inner);
}

// What a touch at `point` would reach instead of `target`; none when it reaches the target: the
// view hit is the target, a part of it, or (for a target that takes no touches itself, such as a
// label) the view that holds it.
std::optional<std::string> coveredBy(Window& window, Point point, const View& target)
{
    const auto hit = window.hitTest(point, nullptr);
    if (!hit)
        return std::string("nothing takes a touch there");
    if (hit.get() == &target || hit->isDescendantOf(target)
        || (!target.isUserInteractionEnabled() && target.isDescendantOf(*hit)))
        return std::nullopt;
    if (hit->layer()->blocksInteraction())
        return "is still moving in";
    return "is covered by " + Finger::describe(*hit);
}

// The screen point of `point` (in the window) when a touch there reaches `view`, else why not.
std::variant<Point, std::string> reachedAt(Window& window, const View& view, const std::string& name, Point point)
{
    // An ancestor that does not clip still takes touches only within its own bounds.
    for (auto ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
        if (!ancestor->pointInside(ancestor->convertPointFrom(point, nullptr), nullptr))
            return name + " lies outside " + Finger::describe(*ancestor) + ", which takes touches only within its bounds";
    }
    if (auto other = coveredBy(window, point, view))
        return name + " " + *other;
    return window.layer()->transformToSuperlayer().apply(point);
}

// Where a finger lands on `view` (at `at`, in its own points, else its middle) in screen points,
// or why a rider could not touch it there.
std::variant<Point, std::string> touchPointOf(const View& view, const std::string& name, std::optional<Point> at = std::nullopt)
{
    const auto window = view.window();
    if (!window || !isAVisibleWindow(*window))
        return name + " is not on screen (in no visible window)";
    for (const View* v = &view; v; v = v->superview().get()) {
        const bool self = v == &view;
        if (v->isHidden())
            return name + (self ? " is hidden" : " is inside a hidden " + Finger::describe(*v));
        if (v->alpha() < 0.01)
            return name + (self ? " is transparent" : " is inside a transparent " + Finger::describe(*v));
        if (!self && !v->isUserInteractionEnabled())
            return name + " is inside " + Finger::describe(*v) + ", which takes no touches";
        if (v->layer()->blocksInteraction())
            return name + (self ? " is still moving in" : " is inside " + Finger::describe(*v) + ", still moving in");
    }
    if (auto control = dynamic_cast<const Control*>(&view); control && !control->isEnabled())
        return name + " is disabled";

    const Rect rect = view.convertRect(view.bounds(), nullptr);
    if (rect.isEmpty())
        return name + " has no size on screen";
    if (at) {
        // A finger put down at a point of a view (a map larger than the screen, say) needs only
        // that point to show.
        if (!view.pointInside(*at, nullptr))
            return name + " does not reach " + pointWords(*at);
        const Point landing = view.convertPoint(*at, nullptr);
        for (auto ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
            if (ancestor->clipsToBounds() && !ancestor->convertRect(ancestor->bounds(), nullptr).contains(landing))
                return name + " is cut off at " + pointWords(*at) + " by " + Finger::describe(*ancestor);
        }
        if (!window->bounds().contains(landing))
            return name + " is off screen at " + pointWords(*at);
        return reachedAt(*window, view, name, landing);
    }
    for (auto ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
        if (!ancestor->clipsToBounds())
            continue;
        const Rect clip = ancestor->convertRect(ancestor->bounds(), nullptr);
        const Rect seen = rect.intersection(clip);
        if (seen.isEmpty())
            return name + " is cut off wholly by " + Finger::describe(*ancestor);
        if (!liesWithin(rect, clip))
            return name + " is cut off by " + Finger::describe(*ancestor) + ": " + sizeWords(seen.size) + " of its "
                + sizeWords(rect.size) + " shows";
    }
    const Rect screen = window->bounds();
    if (!rect.intersects(screen))
        return name + " is off screen";
    if (!liesWithin(rect, screen))
        return name + " is partly off screen: " + sizeWords(rect.intersection(screen).size) + " of its "
            + sizeWords(rect.size) + " shows";

    return reachedAt(*window, view, name, rect.center());
}

std::optional<std::string> tapAt(const View& view, const std::string& name, const std::function<void()>& whileDown)
{
    Window::layoutVisibleWindows();
    auto found = touchPointOf(view, name);
    if (auto refusal = std::get_if<std::string>(&found))
        return *refusal;
    const Point point = std::get<Point>(found);
    Window::sendScreenTouch(Finger::kTouchIdentifier, TouchPhase::Began, point);
    if (whileDown)
        whileDown();
    Window::sendScreenTouch(Finger::kTouchIdentifier, TouchPhase::Ended, point);
    return std::nullopt;
}

// The moves of each leg of a drag along a path.
constexpr int kPathDragSteps = 5;

// Where `view` would be touched, in the window's own points, or why it could not be.
std::variant<Point, std::string> windowPointOf(const View& view, const std::string& name, std::optional<Point> at)
{
    Window::layoutVisibleWindows();
    auto found = touchPointOf(view, name, at);
    if (auto refusal = std::get_if<std::string>(&found))
        return *refusal;
    return view.window()->layer()->transformToSuperlayer().inverted().apply(std::get<Point>(found));
}

// The fingers, each with the points it passes in the window's points (as many for every finger),
// touch down together at their first points, move from point to point in `steps` even steps a leg
// and lift at their last.
struct Stroke {
    int identifier;
    std::vector<Point> through;
};

void stroke(Window& window, const std::vector<Stroke>& fingers, int steps, const std::function<void()>& afterEachMove,
    const std::function<void()>& afterTouchDown = {})
{
    const auto toScreen = [&](Point point) { return window.layer()->transformToSuperlayer().apply(point); };
    for (const auto& finger : fingers)
        Window::sendScreenTouch(finger.identifier, TouchPhase::Began, toScreen(finger.through.front()));
    if (afterTouchDown)
        afterTouchDown();
    steps = std::max(steps, 1);
    for (std::size_t leg = 1; leg < fingers.front().through.size(); ++leg) {
        for (int step = 1; step <= steps; ++step) {
            const double done = static_cast<double>(step) / steps;
            for (const auto& finger : fingers) {
                const Point from = finger.through[leg - 1];
                const Point to = finger.through[leg];
                Window::sendScreenTouch(finger.identifier, TouchPhase::Moved, toScreen(from + (to - from) * done));
            }
            if (afterEachMove)
                afterEachMove();
        }
    }
    for (const auto& finger : fingers)
        Window::sendScreenTouch(finger.identifier, TouchPhase::Ended, toScreen(finger.through.back()));
}

bool isDrawnAtAll(const View& view)
{
    return !view.isHidden() && view.alpha() >= 0.01;
}

// The texts drawn by `view` and its subviews, where `clip` (window coordinates) lets them show.
void collectTexts(const View& view, const Rect& clip, std::vector<std::string>& texts)
{
    if (!isDrawnAtAll(view))
        return;
    const Rect rect = view.convertRect(view.bounds(), nullptr);
    if (auto label = dynamic_cast<const Label*>(&view)) {
        const Rect seen = rect.intersection(clip);
        if (!seen.isEmpty()) {
            if (auto text = label->shownText(view.convertRectFrom(seen, nullptr)); !text.empty())
                texts.push_back(std::move(text));
        }
    } else if (auto field = dynamic_cast<const TextField*>(&view)) {
        if (rect.intersects(clip)) {
            std::string text = field->text();
            if (field->isSecureTextEntry()) {
                // A secret shows as dots, one a character, and is read so.
                const std::size_t characters = std::ranges::count_if(
                    text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
                text.clear();
                for (std::size_t i = 0; i < characters; ++i)
                    text += "\u2022";
            }
            if (text.empty())
                text = field->placeholder();
            if (!text.empty())
                texts.push_back(std::move(text));
        }
    } else if (auto textView = dynamic_cast<const TextView*>(&view)) {
        if (rect.intersects(clip)) {
            if (auto text = textView->text(); !text.empty())
                texts.push_back(std::move(text));
        }
    }
    const Rect inner = view.clipsToBounds() ? clip.intersection(rect) : clip;
    if (inner.isEmpty())
        return;
    for (const auto& subview : view.subviews())
        collectTexts(*subview, inner, texts);
}

} // namespace

std::string Finger::describe(const View& view)
{
    if (const auto& identifier = view.accessibilityIdentifier(); !identifier.empty())
        return inQuotes(identifier);
    // Without an identifier, the words on it tell which one it is.
    if (auto label = view.accessibilityLabel(); !label.empty())
        return className(typeid(view)) + " " + inQuotes(label);
    // Else where it lies on the screen.
    const Rect frame = view.convertRect(view.bounds(), nullptr);
    char where[96];
    std::snprintf(where, sizeof where, " at %g,%g %s", frame.x(), frame.y(), sizeWords(frame.size).c_str());
    return className(typeid(view)) + where;
}

std::variant<Point, std::string> Finger::touchPoint(const View& view, std::string_view name)
{
    return touchPointOf(view, name.empty() ? describe(view) : std::string(name));
}

std::optional<std::string> Finger::tap(const View& view, const std::function<void()>& whileDown)
{
    return tapAt(view, describe(view), whileDown);
}

std::optional<std::string> Finger::tap(std::string_view identifierOrLabel, const std::function<void()>& whileDown)
{
    Window::layoutVisibleWindows();
    auto view = Accessibility::findOnScreen(identifierOrLabel);
    if (!view || !Accessibility::isVisibleOnScreen(*view))
        return "no visible view " + inQuotes(identifierOrLabel);
    return tapAt(*view, inQuotes(identifierOrLabel), whileDown);
}

std::optional<std::string> Finger::drag(
    const View& view, const std::vector<Point>& path, const std::function<void()>& afterEachMove)
{
    const auto name = describe(view);
    if (path.size() < 2)
        return "a drag of " + name + " needs a start and an end";
    // The whole view must be one the rider could tap, and the start a point of it that shows.
    Window::layoutVisibleWindows();
    const auto whole = touchPointOf(view, name);
    if (auto refusal = std::get_if<std::string>(&whole))
        return *refusal;
    auto found = windowPointOf(view, name, path.front());
    if (auto refusal = std::get_if<std::string>(&found))
        return *refusal;
    Stroke finger { kTouchIdentifier, {} };
    for (const Point point : path)
        finger.through.push_back(view.convertPoint(point, nullptr));
    // A thumb or a card takes the finger's time from its landing on, so the clock moves before the
    // first move too.
    stroke(*view.window(), { finger }, kPathDragSteps, afterEachMove, afterEachMove);
    return std::nullopt;
}

std::optional<std::string> Finger::drag(
    const View& view, Point by, int steps, const std::function<void()>& afterEachMove, std::optional<Point> at)
{
    const auto name = describe(view);
    auto found = windowPointOf(view, name, at);
    if (auto refusal = std::get_if<std::string>(&found))
        return *refusal;
    const Point from = std::get<Point>(found);
    stroke(*view.window(), { { kTouchIdentifier, { from, from + by } } }, steps, afterEachMove);
    return std::nullopt;
}

std::optional<std::string> Finger::pinch(const View& view, double scale, double spread, int steps,
    const std::function<void()>& afterEachMove, std::optional<Point> at)
{
    const auto name = describe(view);
    auto found = windowPointOf(view, name, at);
    if (auto refusal = std::get_if<std::string>(&found))
        return *refusal;
    const Point middle = std::get<Point>(found);
    auto& window = *view.window();
    const Point half { spread / 2, 0 };
    // Both fingers must land on the view, where the middle alone says nothing of its sides.
    for (const Point landing : { middle - half, middle + half }) {
        if (!view.pointInside(view.convertPointFrom(landing, nullptr), nullptr))
            return name + " is too narrow for two fingers " + std::to_string(static_cast<int>(spread)) + " points apart";
        if (auto other = coveredBy(window, landing, view))
            return name + " " + *other;
    }
    const Point halfAfter = half * scale;
    stroke(window,
        { { kTouchIdentifier, { middle - half, middle - halfAfter } }, { kSecondTouchIdentifier, { middle + half, middle + halfAfter } } },
        steps, afterEachMove);
    return std::nullopt;
}

std::string Finger::read(const View& view)
{
    const auto window = view.window();
    if (!window || !isAVisibleWindow(*window) || !Accessibility::isVisibleOnScreen(view))
        return {};
    Rect clip = window->bounds();
    for (auto ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
        if (ancestor->clipsToBounds())
            clip = clip.intersection(ancestor->convertRect(ancestor->bounds(), nullptr));
    }
    std::vector<std::string> texts;
    if (!clip.isEmpty())
        collectTexts(view, clip, texts);
    if (texts.empty()) {
        std::string said = view.accessibilityLabel();
        if (auto value = view.accessibilityValue(); !value.empty())
            said += said.empty() ? value : ", " + value;
        return said;
    }
    std::string joined;
    for (const auto& text : texts)
        joined += (joined.empty() ? "" : ", ") + text;
    return joined;
}

} // namespace platform
