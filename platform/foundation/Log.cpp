#include "platform/foundation/Log.h"

#include <cstdio>
#include <mutex>

namespace platform {

namespace {
std::mutex s_logMutex; // Guards s_sink.
std::function<void(const std::string&)> s_sink;
} // namespace

void log(std::string_view message)
{
    std::string line(message);
    std::lock_guard lock(s_logMutex);
    if (s_sink) {
        s_sink(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

void setLogSinkForTesting(std::function<void(const std::string&)> sink)
{
    std::lock_guard lock(s_logMutex);
    s_sink = std::move(sink);
}

} // namespace platform
