/*
 * Records posted accessibility notifications and searches the view tree by identifier, label or
 * position. The record and the screen reader flag live in one shared state object; the searches
 * read the live views at each call. The finders stop at the first match from the front, while
 * elements() collects from the whole tree and sorts by place. Both leave out what isShown()
 * rejects.
 */
#include "platform/ui/Accessibility.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <functional>

namespace platform {

namespace {

// A shared instance, so each test starts with nothing posted.
struct AccessibilityState {
    std::vector<Accessibility::Posted> posted;
    bool screenReaderRunning { false };
};

AccessibilityState& state()
{
    return *SharedInstances::get<AccessibilityState>();
}

// Looks at the view's own flags only; callers cover the ancestors by walking the tree. An alpha of
// 0.005 counts as hidden, 0.02 as shown.
bool isShown(const View& view)
{
    return !view.isHidden() && view.alpha() >= 0.01;
}

// Tests a view before its subviews, so a matching parent wins over its children, and takes the
// last subview first because later ones lie in front.
std::shared_ptr<View> findFirst(View& view, const std::function<bool(const View&)>& matches)
{
    if (!isShown(view))
        return nullptr;
    if (matches(view))
        return view.sharedAs<View>();
    const auto& subviews = view.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        if (auto found = findFirst(**it, matches))
            return found;
    }
    return nullptr;
}

} // namespace

void Accessibility::post(AccessibilityNotification notification, const std::shared_ptr<Object>& element)
{
    assertMainThread();
    // The element is held weakly, so the record does not keep a view alive.
    state().posted.push_back({ notification, element, {} });
}

void Accessibility::announce(std::string text)
{
    assertMainThread();
    state().posted.push_back({ AccessibilityNotification::Announcement, {}, std::move(text) });
}

std::vector<Accessibility::Posted> Accessibility::postedNotifications()
{
    return state().posted;
}

void Accessibility::clearPostedNotifications()
{
    state().posted.clear();
}

bool Accessibility::isScreenReaderRunning()
{
    return state().screenReaderRunning;
}

void Accessibility::setScreenReaderRunning(bool running)
{
    state().screenReaderRunning = running;
}

std::shared_ptr<View> Accessibility::findByIdentifier(View& root, std::string_view identifier)
{
    return findFirst(root, [&](const View& v) { return v.accessibilityIdentifier() == identifier; });
}

std::shared_ptr<View> Accessibility::findByLabel(View& root, std::string_view label)
{
    return findFirst(root, [&](const View& v) {
        auto own = v.accessibilityLabel();
        // A view without a label does not match, even when the text searched for is empty.
        return !own.empty() && own == label;
    });
}

std::shared_ptr<View> Accessibility::findOnScreen(std::string_view identifierOrLabel)
{
    // Two full passes: an identifier "Done" in a back window is found before a label "Done" in the
    // front one.
    auto windows = Window::visibleWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (auto found = findByIdentifier(**it, identifierOrLabel))
            return found;
    }
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (auto found = findByLabel(**it, identifierOrLabel))
            return found;
    }
    return nullptr;
}

bool Accessibility::isVisibleOnScreen(const View& view)
{
    const View* v = &view;
    for (; v; v = v->superview().get()) {
        if (!isShown(*v))
            return false;
        if (!v->superview())
            break;
    }
    auto window = view.window();
    if (!window)
        return false;
    auto visible = Window::visibleWindows();
    if (std::find(visible.begin(), visible.end(), window) == visible.end())
        return false;
    // A view parked beyond the window's edges (a card below the bottom, waiting to slide in) is
    // not on the screen, whatever its flags say.
    const Rect inWindow = view.convertRect(view.bounds(), nullptr);
    // An empty rectangle has no area to intersect, so its origin is tested. In a 400 by 800
    // window, a view 100 high at the left edge is visible at y 750 but not at y 900.
    return inWindow.isEmpty() ? window->bounds().contains(inWindow.origin) : inWindow.intersects(window->bounds());
}

std::vector<std::shared_ptr<View>> Accessibility::elements(View& root)
{
    std::vector<std::pair<Rect, std::shared_ptr<View>>> found;
    std::function<void(View&)> walk = [&](View& view) {
        if (!isShown(view))
            return;
        if (view.isAccessibilityElement()) {
            // An element stands for all it contains, so its subviews are not walked. The hidden
            // flag is tested only afterwards, and so affects containers alone.
            found.push_back({ view.convertRect(view.bounds(), nullptr), view.sharedAs<View>() });
            return;
        }
        if (view.accessibilityElementsHidden())
            return;
        for (auto& subview : view.subviews())
            walk(*subview);
    };
    walk(root);
    // Corners (x 50, y 10), (x 5, y 10) and (x 90, y 0) come out as third, second, first. Views
    // with equal corners keep the order of the walk.
    std::stable_sort(found.begin(), found.end(), [](auto& a, auto& b) {
        if (a.first.minY() != b.first.minY())
            return a.first.minY() < b.first.minY();
        return a.first.minX() < b.first.minX();
    });
    std::vector<std::shared_ptr<View>> result;
    for (auto& [rect, view] : found)
        result.push_back(std::move(view));
    return result;
}

} // namespace platform
