/*
 * Keeps the single installed sink among the shared instances, where setShared() puts it and
 * shared() looks it up without creating one.
 */
#include "rider/Networking/RQCrashReporterLogSink.h"

#include "platform/foundation/SharedInstances.h"

namespace rider {

std::shared_ptr<RQCrashReporterLogSink> RQCrashReporterLogSink::shared()
{
    return platform::SharedInstances::existing<RQCrashReporterLogSink>();
}

void RQCrashReporterLogSink::setShared(std::shared_ptr<RQCrashReporterLogSink> sink)
{
    platform::SharedInstances::set<RQCrashReporterLogSink>(std::move(sink));
}

} // namespace rider
