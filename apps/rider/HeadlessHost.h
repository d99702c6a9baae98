#pragma once

// Runs the application without a display: the steps of a script (see HeadlessScript.h) tap,
// type, let time pass and take PNG snapshots of the screen. Time is the manual clock's, so a
// wait of minutes takes no real time. Main thread only.
//
//   auto script = tavo::app::HeadlessScript::load("demo.script");
//   tavo::app::HeadlessHost host;
//   if (auto error = host.run(std::get<tavo::app::HeadlessScript>(script)))
//       std::fprintf(stderr, "%s\n", error->c_str());

#include "HeadlessScript.h"

#include "platform/foundation/Clock.h"

#include <optional>
#include <string>

namespace tavo::app {

class HeadlessHost final {
public:
    // How often a wait looks for its view, in clock time.
    static constexpr platform::Duration kWaitTick = std::chrono::milliseconds(50);

    // The visible windows are what it drives. Throws std::logic_error unless the clock in force
    // is the manual one.
    HeadlessHost();

    // Runs every step in order and stops at the first that fails; returns its error, which
    // names the script line.
    std::optional<std::string> run(const HeadlessScript&);
    std::optional<std::string> runStep(
        const HeadlessScript::Step&, const std::filesystem::path& baseDirectory);

private:
    std::optional<std::string> perform(
        const HeadlessScript::Action&, const std::filesystem::path& baseDirectory);
    std::optional<std::string> tapOnScreen(platform::Point);
    // Runs what is queued now and the layout pass.
    void settle();

    platform::ManualClock& m_clock;
};

} // namespace tavo::app
