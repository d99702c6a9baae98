/*
 * Keeps the shared list of windows and carries touches, text and first responder changes into
 * them. A screen touch is matched to a window when it begins; sendTouch() updates that window's
 * own touch table and builds an event, which sendEvent() gives to the gesture recognizers and then
 * to the views. The front-to-back order is worked out from level and order of showing whenever it
 * is needed. The registry holds windows weakly, so whoever creates a window must keep it alive.
 */
#include "platform/ui/Window.h"

#include "platform/foundation/SharedInstances.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <array>

namespace platform {

namespace {

// The windows and the screen-level touch routing (a shared instance: tests start with none).
struct WindowRegistry {
    std::vector<std::weak_ptr<Window>> windows;
    std::weak_ptr<Window> key;
    std::uint64_t nextOrder { 1 };
    std::map<int, std::weak_ptr<Window>> touchWindows;
};

WindowRegistry& registry()
{
    return *SharedInstances::get<WindowRegistry>();
}

} // namespace

std::shared_ptr<Window> Window::create(std::optional<Rect> frame)
{
    return std::make_shared<Window>(frame.value_or(Screen::main().bounds()));
}

// A new window starts hidden. The layer is set directly, without setHidden() and the visibility
// notice it sends.
Window::Window(const Rect& frame)
    : View(frame)
{
    layer()->setHidden(true);
}

Window::~Window() = default;

// Drops windows that have died and adds this one unless it is already listed, so repeated calls do
// no harm. The window must be owned by a shared_ptr, as create() arranges.
void Window::registerWindow()
{
    auto& r = registry();
    std::erase_if(r.windows, [](auto& w) { return w.expired(); });
    auto self = sharedAs<Window>();
    for (auto& w : r.windows) {
        if (w.lock() == self)
            return;
    }
    r.windows.push_back(self);
}

void Window::setWindowLevel(double level)
{
    if (m_level == level)
        return;
    m_level = level;
    layer()->setNeedsDisplay();
}

void Window::setHidden(bool hidden)
{
    bool wasHidden = isHidden();
    if (!hidden) {
        registerWindow();
        // Tested before View::setHidden() changes the answer. Only a window coming out of hiding
        // takes a new order and so moves to the front of its level; showing a visible one again
        // leaves it in place.
        if (isHidden())
            m_order = registry().nextOrder++;
    }
    View::setHidden(hidden);
    // Hiding the key window leaves no key window; none is chosen in its place.
    if (hidden && isKeyWindow())
        registry().key.reset();
    if (wasHidden != hidden)
        ViewController::windowVisibilityDidChange(*this);
    // Only a visible window's text input keeps the keyboard up.
    if (wasHidden != hidden && firstResponder())
        Keyboard::shared().update();
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller)
{
    assertMainThread();
    if (m_rootViewController == controller)
        return;
    auto old = std::exchange(m_rootViewController, controller);
    if (old) {
        // viewIfLoaded() avoids loading a view merely to remove it, and the parent check leaves
        // alone a view that has since moved elsewhere.
        if (auto oldView = old->viewIfLoaded(); oldView && oldView->superview().get() == this)
            oldView->removeFromSuperview();
    }
    if (controller) {
        auto view = controller->view();
        view->setFrame(bounds());
        view->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
        insertSubview(view, 0);
    }
    StatusBar::shared().updateFromViewControllers();
}

void Window::makeKeyAndVisible()
{
    setHidden(false);
    makeKeyWindow();
}

void Window::makeKeyWindow()
{
    assertMainThread();
    registerWindow();
    registry().key = sharedAs<Window>();
}

bool Window::isKeyWindow() const
{
    return registry().key.lock().get() == this;
}

std::shared_ptr<Window> Window::keyWindow()
{
    return registry().key.lock();
}

// Sorted back to front, by level and then by order of showing. Windows with (level 0, order 1),
// (level 1, order 2) and (level 0, order 3) come out as orders 1, 3, 2. The result holds strong
// references, so callers can run code that shows or hides windows while they go through it.
std::vector<std::shared_ptr<Window>> Window::visibleWindows()
{
    std::vector<std::shared_ptr<Window>> result;
    for (auto& weak : registry().windows) {
        if (auto window = weak.lock(); window && !window->isHidden())
            result.push_back(std::move(window));
    }
    std::stable_sort(result.begin(), result.end(), [](auto& a, auto& b) {
        if (a->m_level != b->m_level)
            return a->m_level < b->m_level;
        return a->m_order < b->m_order;
    });
    return result;
}

// Searches from the front, using the inverse of each layer's transform to bring the point into the
// window's own coordinates. A window with interaction disabled is passed over, so one behind it
// can be found.
std::shared_ptr<Window> Window::windowAtScreenPoint(Point point)
{
    auto windows = visibleWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        Point local = (*it)->layer()->transformToSuperlayer().inverted().apply(point);
        if ((*it)->pointInside(local, nullptr) && (*it)->isUserInteractionEnabled())
            return *it;
    }
    return nullptr;
}

void Window::layoutVisibleWindows()
{
    for (auto& window : visibleWindows())
        window->layoutIfNeeded();
}

// MARK: Touches

void Window::sendTouch(int identifier, TouchPhase phase, Point location)
{
    assertMainThread();
    auto protector = sharedAs<Window>();
    TimePoint now = Clock::current().now();
    std::shared_ptr<Touch> touch;
    if (phase == TouchPhase::Began) {
        if (auto old = m_touches.find(identifier); old != m_touches.end()) {
            // The host lost the old touch's end; close it before a new one starts.
            sendTouch(identifier, TouchPhase::Cancelled, old->second->locationInWindow());
        }
        // Hit testing depends on where the views are, so pending layout has to be done first.
        layoutIfNeeded();
        touch = std::make_shared<Touch>(identifier, location, now, protector);
        // Taps as close together, in time and place, as a multiple tap's count up the tap count.
        if (m_lastTapTime && now - *m_lastTapTime <= TapGestureRecognizer::kMaximumTapInterval
            && location.distanceTo(m_lastTapLocation) <= TapGestureRecognizer::kMultiTapDistance)
            touch->m_tapCount = m_lastTapCount + 1;
        auto view = hitTest(location, nullptr);
        touch->m_view = view;
        // Collects recognizers from the hit view outward through its superviews. This happens only
        // at Began, so one attached to a view later is not added here to a touch already under
        // way.
        for (auto v = view; v; v = v->superview()) {
            for (auto& recognizer : v->gestureRecognizers()) {
                if (!recognizer->isEnabled())
                    continue;
                if (auto delegate = recognizer->delegate();
                    delegate && !delegate->gestureRecognizerShouldReceiveTouch(*recognizer, *touch))
                    continue;
                touch->m_recognizers.push_back(recognizer);
            }
        }
        m_touches[identifier] = touch;
    } else {
        auto it = m_touches.find(identifier);
        if (it == m_touches.end())
            return;
        touch = it->second;
        touch->update(phase, location, now);
    }
    std::vector<std::shared_ptr<Touch>> all;
    // The event lists every touch in the window, but only one has changed; the others still down
    // are marked stationary so that sendEvent() leaves them out.
    for (auto& [id, t] : m_touches) {
        if (t != touch && t->isActive())
            t->m_phase = TouchPhase::Stationary;
        all.push_back(t);
    }
    sendEvent(Event(now, std::move(all)));
    // Removed only after delivery, so that the event still contains the ending touch. A cancelled
    // touch leaves the tap record alone and so does not count towards a multiple tap.
    if (!touch->isActive()) {
        m_touches.erase(identifier);
        if (phase == TouchPhase::Ended) {
            m_lastTapTime = now;
            m_lastTapLocation = location;
            m_lastTapCount = touch->tapCount();
        }
    }
}

void Window::tap(Point location, int identifier)
{
    sendTouch(identifier, TouchPhase::Began, location);
    sendTouch(identifier, TouchPhase::Ended, location);
}

// Later phases go to the window where the touch began, even when the finger has left it. A touch
// that begins over no window gets no route.
void Window::sendScreenTouch(int identifier, TouchPhase phase, Point screenLocation)
{
    auto& routes = registry().touchWindows;
    std::shared_ptr<Window> window;
    if (phase == TouchPhase::Began) {
        window = windowAtScreenPoint(screenLocation);
        if (!window)
            return;
        routes[identifier] = window;
    } else {
        auto it = routes.find(identifier);
        if (it == routes.end())
            return;
        // Locked before the erase, which invalidates the iterator. The route is removed even if
        // the window has died.
        window = it->second.lock();
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
            routes.erase(it);
        if (!window)
            return;
    }
    Point local = window->layer()->transformToSuperlayer().inverted().apply(screenLocation);
    window->sendTouch(identifier, phase, local);
}

// The order matters: recognizers first, then views, then eventDidEnd(). A touch marked as
// cancelled for its view by the time the views are served is skipped there.
void Window::sendEvent(const Event& event)
{
    assertMainThread();
    auto protector = sharedAs<Window>();
    TouchSet changed;
    for (auto& touch : event.allTouches()) {
        if (touch->phase() != TouchPhase::Stationary)
            changed.push_back(touch);
    }
    // A recognizer following several changed touches is called once per event, and the strong
    // references keep it alive if a handler removes it.
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
    for (auto& touch : changed) {
        for (auto& recognizer : touch->gestureRecognizers()) {
            if (std::find(recognizers.begin(), recognizers.end(), recognizer) == recognizers.end())
                recognizers.push_back(recognizer);
        }
    }
    for (auto& recognizer : recognizers)
        recognizer->handleTouches(event);
    deliverToViews(event, changed);
    for (auto& recognizer : recognizers)
        recognizer->eventDidEnd();
}

void Window::deliverToViews(const Event& event, const TouchSet& changed)
{
    constexpr std::array kPhases { TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended,
        TouchPhase::Cancelled };
    for (auto phase : kPhases) {
        // Each view gets one call per phase with all its touches of that phase. A vector rather
        // than a map keeps the views in the order of their touches.
        std::vector<std::pair<std::shared_ptr<View>, TouchSet>> byView;
        for (auto& touch : changed) {
            if (touch->phase() != phase || touch->m_cancelledForView)
                continue;
            auto view = touch->view();
            if (!view)
                continue;
            if (phase == TouchPhase::Began) {
                if (!view->isMultipleTouchEnabled()) {
                    // Such a view follows its first finger only.
                    bool busy
                        = std::any_of(event.allTouches().begin(), event.allTouches().end(), [&](auto& other) {
                              return other != touch && other->view() == view && other->m_deliveredToView
                                  && other->isActive();
                          });
                    if (busy)
                        continue;
                }
                // Marked while still grouping, so of two fingers beginning in one event on a
                // single-touch view the second already finds it busy. A finger refused here stays
                // unmarked, and its later phases are dropped even after the first one lifts.
                touch->m_deliveredToView = true;
            } else if (!touch->m_deliveredToView) {
                continue;
            }
            auto it = std::find_if(
                byView.begin(), byView.end(), [&](auto& entry) { return entry.first == view; });
            if (it == byView.end())
                byView.push_back({ view, { touch } });
            else
                it->second.push_back(touch);
        }
        for (auto& [view, touches] : byView) {
            switch (phase) {
            case TouchPhase::Began:
                view->touchesBegan(touches, event);
                break;
            case TouchPhase::Moved:
                view->touchesMoved(touches, event);
                break;
            case TouchPhase::Ended:
                view->touchesEnded(touches, event);
                break;
            case TouchPhase::Cancelled:
                view->touchesCancelled(touches, event);
                break;
            case TouchPhase::Stationary:
                break;
            }
        }
    }
}

// MARK: Keyboard

bool Window::setFirstResponder(const std::shared_ptr<Responder>& responder)
{
    auto old = m_firstResponder.lock();
    if (old == responder)
        return true;
    // One keyboard update for the whole hand-over, so that it stays up between two inputs.
    Keyboard::UpdateScope keyboardUpdate;
    // A responder that refuses to resign keeps its place, and the new one is not installed.
    if (old && !old->resignFirstResponder())
        return false;
    m_firstResponder = responder;
    Keyboard::shared().update();
    return true;
}

// Does nothing unless the responder is still the current one, so a late resignation cannot wipe
// out its successor.
void Window::clearFirstResponder(const Responder& responder)
{
    if (m_firstResponder.lock().get() != &responder)
        return;
    m_firstResponder.reset();
    Keyboard::shared().update();
}

// Returns false when there is no first responder or it does not take key input; the cast gives
// null in both cases.
bool Window::insertText(std::string_view text)
{
    assertMainThread();
    auto input = std::dynamic_pointer_cast<KeyInput>(firstResponder());
    if (!input)
        return false;
    input->insertText(text);
    return true;
}

// Follows the rule of insertText(): true means a KeyInput received the call, not that there was a
// character to delete.
bool Window::deleteBackward()
{
    assertMainThread();
    auto input = std::dynamic_pointer_cast<KeyInput>(firstResponder());
    if (!input)
        return false;
    input->deleteBackward();
    return true;
}

} // namespace platform
