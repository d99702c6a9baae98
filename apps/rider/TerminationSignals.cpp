#include "TerminationSignals.h"

#include "platform/foundation/RunLoop.h"

#include <csignal>
#include <pthread.h>

namespace tavo::app {

namespace {

sigset_t terminationSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

} // namespace

TerminationSignals::TerminationSignals()
{
    sigset_t set = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    if (m_watcher.joinable()) {
        // Wake the watcher with a signal of its own kind; it is blocked, so nothing else hears it.
        pthread_kill(m_watcher.native_handle(), SIGTERM);
        m_watcher.join();
    }
    sigset_t set = terminationSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void TerminationSignals::watch(std::function<void()> onSignal)
{
    m_watcher = std::thread([onSignal = std::move(onSignal)] {
        sigset_t set = terminationSignals();
        int signal = 0;
        if (sigwait(&set, &signal) == 0)
            platform::dispatchAsyncMain(onSignal);
    });
}

} // namespace tavo::app
