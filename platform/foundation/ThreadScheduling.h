#pragma once

// How the calling thread asks the scheduler to treat it.
//
//   platform::requestShortSchedulerSlice(std::chrono::microseconds(200)); // a worker that mostly waits

#include <chrono>
#include <optional>

namespace platform {

// Asks for turns on a processor of at most `slice` for the calling thread. A thread with shorter
// turns is let in sooner when it wakes on a busy processor, ahead of a thread that is in the middle
// of a long turn; it suits threads that wake, do a little and wait again. Kernels without
// per-thread turn lengths keep their default; nothing else changes (the thread's nice value stays).
void requestShortSchedulerSlice(std::chrono::microseconds slice);

// The turn length the scheduler keeps for the calling thread; none when it does not say.
std::optional<std::chrono::nanoseconds> currentThreadSchedulerSlice();

} // namespace platform
