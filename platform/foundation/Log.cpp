/*
 * Routes each message to one destination, chosen at the moment of the call: a test sink, when set,
 * takes both kinds, otherwise plain lines go to standard error and diagnostic ones to the
 * diagnostic sink, if any. One mutex guards both sinks.
 */
#include "platform/foundation/Log.h"

#include <cstdio>
#include <mutex>

namespace platform {

namespace {
std::mutex s_logMutex; // Guards the sinks.
std::function<void(const std::string&)> s_testSink;
std::function<void(const std::string&)> s_diagnosticSink;
} // namespace

void log(std::string_view message)
{
    std::string line(message);
    std::lock_guard lock(s_logMutex);
    // The sink runs with the non-recursive mutex held, so it must not log or set a sink itself.
    if (s_testSink) {
        s_testSink(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

void logDiagnostic(std::string_view message)
{
    std::string line(message);
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard lock(s_logMutex);
        if (s_testSink) {
            s_testSink(line);
            return;
        }
        sink = s_diagnosticSink;
    }
    // Outside the lock: the sink may log again, or take locks of its own.
    if (sink)
        sink(line);
}

void setDiagnosticSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard lock(s_logMutex);
    s_diagnosticSink = std::move(sink);
}

void setLogSinkForTesting(std::function<void(const std::string&)> sink)
{
    std::lock_guard lock(s_logMutex);
    s_testSink = std::move(sink);
}

} // namespace platform
