/*
 * Drives the application's windows from a script, with finger touches, typed text and a manual
 * clock in place of a user and a display. Each step goes from run() through runStep() to
 * perform(), which picks the handler for the action's type; an error text travels back the same
 * way and ends the run. Everything leans on settle(), which runs queued work, lays out the windows
 * and now and then draws a frame. Waits alternate between real time, in which network answers
 * arrive, and clock time, moved on in ticks by advance(). A step therefore finds the screen as the
 * previous step's settle() left it.
 */
#include "HeadlessHost.h"

#include "platform/foundation/ClassName.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/map/MapView.h"
#include "platform/map/TileLoader.h"
#include "platform/net/HttpRequestOperation.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Finger.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "rider/Trip/RQReceiptStarsView.h"
#include "rider/Trip/RQReceiptTripView.h"

#include <algorithm>
#include <stdexcept>

namespace tavo::app {

using namespace platform;

namespace {

// From a star's tap until SUBMIT has risen and the stars are filled.
constexpr platform::Duration kRatingSettle = std::chrono::milliseconds(500);
// The signed-in screens give way to the welcome screen.
constexpr platform::Duration kSignOutSettle = std::chrono::seconds(1);

// Checks the kind of clock before the downcast, which would be undefined behaviour on any other
// clock. The constructor calls this first, so a host is never built on a clock it cannot move.
ManualClock& manualClock()
{
    auto& clock = Clock::current();
    if (!clock.isManual())
        throw std::logic_error("HeadlessHost: the manual clock must be in force");
    return static_cast<ManualClock&>(clock);
}

// The %g format drops trailing zeros, so 1500 ms reads "1.5s" and 2000 ms reads "2s" in the
// failure messages.
std::string formatSeconds(Duration d)
{
    char text[32];
    std::snprintf(text, sizeof text, "%gs", toSeconds(d));
    return text;
}

// Searches the view tree depth first and stops at the first map that still has loads in flight. A
// map whose tile source is not a TileLoader counts as idle, but its subviews are still searched.
bool tilesUnderWay(const View& view)
{
    if (auto map = dynamic_cast<const map::MapView*>(&view)) {
        if (auto tiles = std::dynamic_pointer_cast<map::TileLoader>(map->tileSource()); tiles && tiles->loadsInFlight() > 0)
            return true;
    }
    return std::ranges::any_of(view.subviews(), [](const auto& subview) { return tilesUnderWay(*subview); });
}

// Pictures and map tiles asked for and not yet arrived.
bool picturesUnderWay()
{
    // Asked first because it is one counter, while the tile check walks the views of every visible
    // window.
    if (ImageLoader::shared()->loadsInFlight() > 0)
        return true;
    return std::ranges::any_of(Window::visibleWindows(), [](const auto& window) { return tilesUnderWay(*window); });
}

// Pictures and tiles under way, or work handed to the background that answers on the main queue
// (a blurred backdrop): on a device it comes back within a frame or two.
bool arrivalsUnderWay()
{
    return picturesUnderWay() || OperationQueue::global(OperationQueue::Priority::Default)->operationCount() > 0;
}


// Joins several lambdas into one callable, so that std::visit picks the handler by the action's
// type. An action type that no handler accepts fails to compile rather than being skipped at run
// time.
template <class... F> struct Overloaded : F... {
    using F::operator()...;
};
template <class... F> Overloaded(F...) -> Overloaded<F...>;

} // namespace

// The clock is held by reference from here on, so it must outlive the host, and a different clock
// put in force later would not be the one the host moves.
HeadlessHost::HeadlessHost(StatusSource statusSource, LineSink lineSink)
    : m_clock(manualClock())
    , m_statusSource(std::move(statusSource))
    , m_lineSink(std::move(lineSink))
{
}

bool HeadlessHost::answersUnderWay() const
{
    // Held requests are subtracted by comparison: with 3 unanswered and 2 held there is still one
    // to wait for, with 2 and 2 there is none. Pictures under way count whatever the held number
    // is.
    const std::size_t held = m_heldAnswers ? m_heldAnswers() : 0;
    return HttpRequestOperation::unansweredCount() > held || picturesUnderWay();
}

std::string HeadlessHost::readLine(const std::string& identifierOrLabel, const View& view)
{
    return "read \"" + identifierOrLabel + "\": " + Finger::read(view);
}

// Settles after each tick, so work that falls due midway runs at about its own time instead of all
// at the end. 120 ms passes as 50, 50 and 20 ms; a zero duration does nothing, not even a
// settle().
void HeadlessHost::advance(Duration duration)
{
    // In ticks, so that pictures asked for on the way arrive on the way, as they would.
    for (Duration passed {}; passed < duration;) {
        const Duration step = std::min<Duration>(kWaitTick, duration - passed);
        m_clock.advance(step);
        passed += step;
        settle();
        // Checked after settle(), because its layout and drawing may just have asked for new
        // pictures or tiles. The slice bounds the stay: a load that never ends delays each tick
        // but cannot stop the clock.
        if (arrivalsUnderWay())
            RunLoop::main().runUntil([] { return !arrivalsUnderWay(); }, kNetworkSlice);
    }
}

// The condition is tested before the limit, so a zero limit still gets a look, and so does the
// state after the last tick. With a limit of 120 ms the clock moves 50, 50 and 20 ms, and
// failure() is called only once the condition has failed again at 120.
std::optional<std::string> HeadlessHost::waitUntil(
    const std::function<bool()>& reached, Duration limit, const std::function<std::string()>& failure)
{
    Duration waited {};
    while (true) {
        settle();
        if (reached())
            return std::nullopt;
        // Answers come back from the network in real time, whatever the clock says; with none
        // under way, only the clock can bring what is waited for.
        if (answersUnderWay()) {
            // Leaves early when the condition holds or the last answer is in, so the full slice is
            // spent only while something is outstanding. The condition may thus be evaluated many
            // times per tick and should be cheap and repeatable.
            RunLoop::main().runUntil([&] { return reached() || !answersUnderWay(); }, kNetworkSlice);
            settle();
            if (reached())
                return std::nullopt;
        }
        if (waited >= limit)
            return failure();
        // Clipped to what remains, so the clock never runs past the limit.
        Duration step = std::min<Duration>(kWaitTick, limit - waited);
        advance(step);
        waited += step;
    }
}

std::optional<std::string> HeadlessHost::run(const HeadlessScript& script)
{
    // Lets work queued before the script run and lays out the windows, so the first step has a
    // settled screen to search.
    settle();
    for (const auto& step : script.steps) {
        if (auto error = runStep(step, script.baseDirectory))
            return error;
    }
    return std::nullopt;
}

std::optional<std::string> HeadlessHost::runStep(
    const HeadlessScript::Step& step, const std::filesystem::path& base)
{
    // The screen is settled even when the action failed, so the host is left in a consistent state
    // before the error gets its script line number.
    auto error = perform(step.action, base);
    settle();
    if (error)
        return "line " + std::to_string(step.line) + ": " + *error;
    return std::nullopt;
}

// Queued work runs before layout because it may change views; touches sent afterwards then meet
// up-to-date frames. It does not move the clock itself.
void HeadlessHost::settle()
{
    RunLoop::main().runPending();
    Window::layoutVisibleWindows();
    // Nobody looks at the kept frame (a snapshot draws the screen afresh): it is drawn for what
    // only drawing asks for, such as the map's tiles, at the pace of a slow display rather than
    // at every tick of a wait.
    const auto now = m_clock.now();
    // Skips only the drawing; the work and layout above happen on every call. After a frame at 0
    // ms, calls at 50 to 200 ms draw nothing and the one at 250 ms draws again. The first call has
    // no last frame and draws.
    if (m_lastFrame && now - *m_lastFrame < kFrameInterval)
        return;
    m_renderer.renderFrame();
    m_lastFrame = now;
}

// Yields either a point or an error text, so callers must test for the string before they take the
// point.
std::variant<Point, std::string> HeadlessHost::touchPointOf(const std::string& identifierOrLabel)
{
    auto view = Accessibility::findOnScreen(identifierOrLabel);
    if (!view || !Accessibility::isVisibleOnScreen(*view))
        return "no visible view \"" + identifierOrLabel + "\"";
    return Finger::touchPoint(*view, "\"" + identifierOrLabel + "\"");
}

std::optional<std::string> HeadlessHost::tapView(const std::string& identifierOrLabel)
{
    // A finger stays down for a frame, as a real tap spans one.
    return Finger::tap(identifierOrLabel, [this] { settle(); });
}

// The point is worked out once, before the press, and the finger lifts there even if the view has
// moved meanwhile. Timers that fall due during the hold run inside advance(), with the finger
// still down.
std::optional<std::string> HeadlessHost::holdView(const std::string& identifierOrLabel, platform::Duration duration)
{
    auto found = touchPointOf(identifierOrLabel);
    if (auto error = std::get_if<std::string>(&found))
        return *error;
    const auto point = std::get<Point>(found);
    Window::sendScreenTouch(Finger::kTouchIdentifier, TouchPhase::Began, point);
    advance(duration);
    Window::sendScreenTouch(Finger::kTouchIdentifier, TouchPhase::Ended, point);
    return std::nullopt;
}

// Takes whatever lies under the point, with no check of visibility or cover by name. The settle()
// between press and lift lets the application react to the press first.
std::optional<std::string> HeadlessHost::tapOnScreen(Point point)
{
    if (!Window::windowAtScreenPoint(point))
        return "nothing on screen at that point";
    Window::sendScreenTouch(Finger::kTouchIdentifier, TouchPhase::Began, point);
    settle();
    Window::sendScreenTouch(Finger::kTouchIdentifier, TouchPhase::Ended, point);
    return std::nullopt;
}

// Only the starting point must lie on a window; the end may lie anywhere. Ten moves 16 ms apart
// make the drag last 160 ms of clock time.
std::optional<std::string> HeadlessHost::dragOnScreen(Point from, Point to)
{
    if (!Window::windowAtScreenPoint(from))
        return "nothing on screen at that point";
    Window::sendScreenTouch(Finger::kTouchIdentifier, TouchPhase::Began, from);
    for (int move = 1; move <= kDragMoves; ++move) {
        m_clock.advance(kDragMoveInterval);
        settle();
        // The cast keeps the division from being an integer one, which would give 0 until the last
        // move. From x 100 to 200 the moves land on 110, 120 and so on, the tenth exactly on 200.
        const double t = double(move) / kDragMoves;
        Window::sendScreenTouch(Finger::kTouchIdentifier, TouchPhase::Moved,
            { from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t });
    }
    // Lets the last move take effect before the finger lifts at the same place.
    settle();
    Window::sendScreenTouch(Finger::kTouchIdentifier, TouchPhase::Ended, to);
    return std::nullopt;
}

// Every handler must return the same optional type for std::visit, hence the spelled-out return
// types where a body returns both nullopt and a text. Settling afterwards is left to runStep().
std::optional<std::string> HeadlessHost::perform(
    const HeadlessScript::Action& action, const std::filesystem::path& base)
{
    return std::visit(Overloaded {
                          [&](const HeadlessScript::SetScreen& s) -> std::optional<std::string> {
                              Screen::main().setSize(s.size);
                              // Windows follow the screen; their views follow by their autoresizing masks.
                              for (auto& window : Window::visibleWindows())
                                  window->setFrame(Screen::main().bounds());
                              return std::nullopt;
                          },
                          [&](const HeadlessScript::TapView& t) { return tapView(t.identifierOrLabel); },
                          [&](const HeadlessScript::Hold& h) { return holdView(h.identifierOrLabel, h.duration); },
                          [&](const HeadlessScript::TapPoint& t) { return tapOnScreen(t.point); },
                          [&](const HeadlessScript::Drag& d) { return dragOnScreen(d.from, d.to); },
                          [&](const HeadlessScript::Type& t) -> std::optional<std::string> {
                              auto window = Window::keyWindow();
                              if (!window || !window->insertText(t.text))
                                  return std::string("nothing takes typed text (no first responder)");
                              return std::nullopt;
                          },
                          [&](const HeadlessScript::Key& k) -> std::optional<std::string> {
                              auto window = Window::keyWindow();
                              // Any key other than Backspace is typed as a line break. A missing
                              // key window and a window that refuses the key give the same error.
                              bool taken = window
                                  && (k.name == HeadlessScript::Key::Name::Backspace
                                          ? window->deleteBackward()
                                          : window->insertText("\n"));
                              if (!taken)
                                  return std::string("nothing takes the key (no first responder)");
                              return std::nullopt;
                          },
                          [&](const HeadlessScript::Advance& a) -> std::optional<std::string> {
                              advance(a.duration);
                              return std::nullopt;
                          },
                          [&](const HeadlessScript::Wait& w) -> std::optional<std::string> {
                              return waitUntil(
                                  [&] {
                                      // Looked up anew at each check, since the view may be
                                      // created or replaced while the wait runs.
                                      auto view = Accessibility::findOnScreen(w.identifierOrLabel);
                                      return view && Accessibility::isVisibleOnScreen(*view);
                                  },
                                  w.limit,
                                  [&] {
                                      return "\"" + w.identifierOrLabel + "\" did not appear within "
                                          + formatSeconds(w.limit);
                                  });
                          },
                          [&](const HeadlessScript::WaitTap& w) -> std::optional<std::string> {
                              // Holds the reason from the latest check, so that the failure says
                              // why the view could not be touched at the end. The step only waits
                              // for a touchable view and sends no touch.
                              std::string last;
                              return waitUntil(
                                  [&] {
                                      auto point = touchPointOf(w.identifierOrLabel);
                                      if (auto error = std::get_if<std::string>(&point)) {
                                          last = *error;
                                          return false;
                                      }
                                      return true;
                                  },
                                  w.limit,
                                  [&] { return last + ", still after " + formatSeconds(w.limit); });
                          },
                          [&](const HeadlessScript::WaitStatus& w) -> std::optional<std::string> {
                              // Checked up front, because calling an empty std::function throws.
                              if (!m_statusSource)
                                  return std::string("no rider status to wait for");
                              return waitUntil([&] { return m_statusSource() == w.status; }, w.limit, [&] {
                                  return "the rider's status did not become " + w.status + " within "
                                      + formatSeconds(w.limit) + " (it is " + m_statusSource() + ")";
                              });
                          },
                          [&](const HeadlessScript::Read& r) -> std::optional<std::string> {
                              auto view = Accessibility::findOnScreen(r.identifierOrLabel);
                              if (!view || !Accessibility::isVisibleOnScreen(*view))
                                  return "no visible view \"" + r.identifierOrLabel + "\"";
                              // Without a sink the line is dropped, but a view that is missing or
                              // not visible has already failed the step.
                              if (m_lineSink)
                                  m_lineSink(readLine(r.identifierOrLabel, *view));
                              return std::nullopt;
                          },
                          [&](const HeadlessScript::Rate& r) -> std::optional<std::string> {
                              if (auto error = tapView(rider::RQReceiptStarsView::kStarIdentifierPrefix + std::to_string(r.stars)))
                                  return error;
                              // Half a second is ten ticks; SUBMIT is looked up only after them,
                              // as tapView() itself does not wait for a view to appear.
                              advance(kRatingSettle);
                              return tapView(rider::RQReceiptTripView::kSubmitIdentifier);
                          },
                          [&](const HeadlessScript::SignOut&) -> std::optional<std::string> {
                              if (!m_signOut)
                                  return std::string("this host cannot sign the rider out");
                              m_signOut();
                              advance(kSignOutSettle);
                              return std::nullopt;
                          },
                          [&](const HeadlessScript::Snapshot& s) -> std::optional<std::string> {
                              auto path = s.path.is_absolute() ? s.path : base / s.path;
                              // A directory that could not be created is not reported here:
                              // writing the picture then fails, and that error names the path.
                              std::error_code ignored;
                              if (path.has_parent_path())
                                  std::filesystem::create_directories(path.parent_path(), ignored);
                              // Brings queued work and layout up to date, since the picture shows
                              // the views as they stand at this moment.
                              settle();
                              // Drawn whole, not the host's kept frame: that frame can stay behind
                              // the screen (seen after the splash hands over to the panel).
                              auto frame = platform::Renderer::renderScreen();
                              if (!frame || !frame->writePng(path))
                                  return "could not write " + path.string();
                              return std::nullopt;
                          },
                      },
        action);
}

} // namespace tavo::app
