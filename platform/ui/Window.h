#pragma once

// The root of a view tree on the screen. Windows start hidden; makeKeyAndVisible() shows one and
// makes it the key window, which receives typed text through its first responder. Visible
// windows stack by level (normal, status bar, alert), then by the order they were shown. The
// hosts feed touches and text to windows; tests can do the same. Main thread only.
//
//   auto window = platform::Window::create();        // the screen's bounds
//   window->addSubview(content);
//   window->makeKeyAndVisible();
//   window->tap({ 100, 200 });                       // a touch down and up at one point

#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

#include <map>
#include <optional>
#include <string_view>

namespace platform {

// Motions of the device that the hosts report (a desktop host binds the shake to a key).
enum class Motion { Shake };

class Window : public View {
public:
    static constexpr double kLevelNormal = 0;
    static constexpr double kLevelStatusBar = 1000;
    static constexpr double kLevelAlert = 2000;

    // A window over `frame` (the screen's bounds when none).
    static std::shared_ptr<Window> create(std::optional<Rect> frame = std::nullopt);
    explicit Window(const Rect& frame);
    ~Window() override;

    double windowLevel() const { return m_level; }
    void setWindowLevel(double);
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;

    // The controller whose view fills the window (the window holds it); setting one puts its view
    // at the back of the window, sized to the window, in place of the old one's.
    std::shared_ptr<ViewController> rootViewController() const { return m_rootViewController; }
    void setRootViewController(std::shared_ptr<ViewController>);

    static std::shared_ptr<Window> keyWindow();
    // The visible windows, back to front.
    static std::vector<std::shared_ptr<Window>> visibleWindows();
    // The frontmost visible window under a point of the screen.
    static std::shared_ptr<Window> windowAtScreenPoint(Point);
    // Runs the layout pass of every visible window (the hosts call it before each frame).
    static void layoutVisibleWindows();

    // Input, in the window's coordinates. A touch keeps its identifier from Began to Ended or
    // Cancelled; a Moved or Ended for an unknown identifier is ignored.
    void sendTouch(int identifier, TouchPhase, Point location);
    // A touch down and up at one point, at the clock's now.
    void tap(Point location, int identifier = 0);
    // Delivers an event: first to the gesture recognisers of its touches, then to the views.
    virtual void sendEvent(const Event&);
    // Input in screen coordinates: a new touch goes to the window under it, and stays with that
    // window until it ends.
    static void sendScreenTouch(int identifier, TouchPhase, Point screenLocation);

    // A motion has ended; windows that react to one override this.
    virtual void motionEnded(Motion) { }

    // Keyboard input for the first responder (when it implements KeyInput); false when nothing
    // took it.
    bool insertText(std::string_view);
    bool deleteBackward();
    std::shared_ptr<Responder> firstResponder() const { return m_firstResponder.lock(); }

    // View
    void setHidden(bool) override;

private:
    friend class View;
    // Makes `responder` the first responder after the old one resigns; false if it would not.
    bool setFirstResponder(const std::shared_ptr<Responder>&);
    void clearFirstResponder(const Responder&);
    void registerWindow();
    void deliverToViews(const Event&, const TouchSet& changed);

    std::shared_ptr<ViewController> m_rootViewController;
    double m_level { kLevelNormal };
    std::uint64_t m_order { 0 };
    std::map<int, std::shared_ptr<Touch>> m_touches;
    std::weak_ptr<Responder> m_firstResponder;
    // The last lifted touch, for tap counts.
    std::optional<TimePoint> m_lastTapTime;
    Point m_lastTapLocation;
    int m_lastTapCount { 0 };
};

} // namespace platform
