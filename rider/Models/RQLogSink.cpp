#include "rider/Models/RQLogSink.h"

#include <atomic>

namespace rider {

namespace {

// Set while the program loads and read by any thread afterwards.
std::atomic<RQLogLineSink>& logLineSink()
{
    static std::atomic<RQLogLineSink> sink { nullptr };
    return sink;
}

} // namespace

void RQLogLine(std::string_view line)
{
    if (auto sink = logLineSink().load(std::memory_order_acquire))
        sink(line);
}

RQLogLineSink RQSetLogLineSink(RQLogLineSink sink)
{
    return logLineSink().exchange(sink, std::memory_order_acq_rel);
}

} // namespace rider
