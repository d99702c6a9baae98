#pragma once

// Runs the application without a display: the steps of a script (see HeadlessScript.h) tap,
// type, let time pass, wait for a view or the rider's status, read a view as a screen reader
// does and take PNG snapshots of the screen. Time is the manual clock's, so a wait of minutes on
// the clock takes no more real time than the network needs to answer. Main thread only.
//
//   auto script = tavo::app::HeadlessScript::load("demo.script");
//   tavo::app::HeadlessHost host([] { return riderStatusText(); },
//       [](const std::string& line) { std::puts(line.c_str()); });
//   if (auto error = host.run(std::get<tavo::app::HeadlessScript>(script)))
//       std::fprintf(stderr, "%s\n", error->c_str());

#include "HeadlessScript.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/Renderer.h"

#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace tavo::app {

class HeadlessHost final {
public:
    // How often a wait looks for its view, in clock time.
    static constexpr platform::Duration kWaitTick = std::chrono::milliseconds(50);
    // The real time a wait gives answers under way at each tick before the clock moves on.
    static constexpr platform::Duration kNetworkSlice = std::chrono::milliseconds(100);
    // The clock time between two frames drawn into memory.
    static constexpr platform::Duration kFrameInterval = std::chrono::milliseconds(250);
    // A drag's moves, and the clock time between them.
    static constexpr int kDragMoves = 10;
    static constexpr platform::Duration kDragMoveInterval = std::chrono::milliseconds(16);

    // Where a wait for a status reads the rider's status ("Looking"); none: such waits fail.
    using StatusSource = std::function<std::string()>;
    // Where the lines of read steps go; none: they are dropped.
    using LineSink = std::function<void(const std::string&)>;

    // The visible windows are what it drives. Throws std::logic_error unless the clock in force
    // is the manual one.
    explicit HeadlessHost(StatusSource = {}, LineSink = {});

    // The line a read step writes for the view found by `identifierOrLabel`.
    static std::string readLine(const std::string& identifierOrLabel, const platform::View&);

    // Runs every step in order and stops at the first that fails; returns its error, which
    // names the script line.
    std::optional<std::string> run(const HeadlessScript&);
    std::optional<std::string> runStep(
        const HeadlessScript::Step&, const std::filesystem::path& baseDirectory);

    // How many requests the service holds on purpose and answers only when told (a stalled answer
    // of a test's sandbox). Waiting for those in real time brings nothing: while every request
    // under way is one of them, the clock moves on at once. None: every request is waited for.
    using HeldAnswers = std::function<std::size_t()>;
    void setHeldAnswers(HeldAnswers held) { m_heldAnswers = std::move(held); }
    // What a sign-out step does; none: such a step fails, saying so.
    void setSignOut(std::function<void()> signOut) { m_signOut = std::move(signOut); }

    // Lets the clock run in ticks, giving answers under way real time at each, until `reached`
    // holds; fails with `failure()` at `limit`. For what no script step can name.
    std::optional<std::string> waitUntil(const std::function<bool()>& reached, platform::Duration limit,
        const std::function<std::string()>& failure);

private:
    std::optional<std::string> perform(
        const HeadlessScript::Action&, const std::filesystem::path& baseDirectory);
    // Where a finger lands on the visible view of that identifier or label, on the screen; an
    // error when there is none or another covers it.
    static std::variant<platform::Point, std::string> touchPointOf(const std::string& identifierOrLabel);
    // Taps the visible view of that identifier or label, unless another covers it.
    std::optional<std::string> tapView(const std::string& identifierOrLabel);
    // Presses it, lets the clock run `duration` with the finger down, and lifts it.
    std::optional<std::string> holdView(const std::string& identifierOrLabel, platform::Duration duration);
    std::optional<std::string> tapOnScreen(platform::Point);
    std::optional<std::string> dragOnScreen(platform::Point from, platform::Point to);
    // Runs what is queued now, then lays out and draws a frame, into memory, as a host with a
    // display does at each turn: what only drawing asks for (the map's tiles) is asked for.
    void settle();
    // Lets the clock run in ticks; pictures and map tiles under way get a moment of real time to
    // arrive at each tick.
    void advance(platform::Duration);

    // Requests not yet answered, pictures and tiles among them, beyond those the service holds.
    bool answersUnderWay() const;

    platform::ManualClock& m_clock;
    HeldAnswers m_heldAnswers;
    std::function<void()> m_signOut;
    StatusSource m_statusSource;
    LineSink m_lineSink;
    platform::Renderer m_renderer;
    std::optional<platform::TimePoint> m_lastFrame;
};

} // namespace tavo::app
