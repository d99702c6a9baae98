#pragma once

// Ends a run cleanly on SIGTERM or SIGINT: the signals are taken from every thread and waited for
// by one thread of their own, which hands the end to the main queue, so that the run loop stops
// between two pieces of work and the program saves what it must on its way out.
//
//   tavo::app::TerminationSignals signals;      // first thing in main, before any thread starts
//   signals.watch([] { platform::RunLoop::main().stop(); });

#include <functional>
#include <thread>

namespace tavo::app {

class TerminationSignals final {
public:
    // Blocks SIGTERM and SIGINT in this thread and in every thread started after it.
    TerminationSignals();
    // Stops watching (when watching) and unblocks the signals again.
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Runs `onSignal` on the main queue at the first of the two signals to arrive.
    void watch(std::function<void()> onSignal);

private:
    std::thread m_watcher;
};

} // namespace tavo::app
