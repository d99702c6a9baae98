#include "platform/foundation/ThreadScheduling.h"

#include <cstdint>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

// The kernel's sched_attr; its "runtime" is the slice of a normal thread.
struct SchedulingAttributes {
    std::uint32_t size;
    std::uint32_t policy;
    std::uint64_t flags;
    std::int32_t nice;
    std::uint32_t priority;
    std::uint64_t runtime;
    std::uint64_t deadline;
    std::uint64_t period;
};

} // namespace

void requestShortSchedulerSlice(std::chrono::microseconds slice)
{
    SchedulingAttributes attributes {};
    attributes.size = sizeof attributes;
    attributes.policy = SCHED_OTHER;
    attributes.nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    attributes.runtime = static_cast<std::uint64_t>(std::chrono::nanoseconds(slice).count());
    // A kernel that refuses leaves the thread as it was, which is only slower to be let in.
    static_cast<void>(::syscall(SYS_sched_setattr, 0, &attributes, 0u));
}

std::optional<std::chrono::nanoseconds> currentThreadSchedulerSlice()
{
    SchedulingAttributes attributes {};
    if (::syscall(SYS_sched_getattr, 0, &attributes, sizeof attributes, 0u) != 0)
        return std::nullopt;
    return std::chrono::nanoseconds(attributes.runtime);
}

} // namespace platform
