// Records which functions of a program a run calls, in the order of their first call, for the
// linker's symbol ordering file (scripts/function-order).
//
// The program is compiled with -finstrument-functions, so each function it enters calls
// __cyg_profile_func_enter with its own address; this file is compiled without it and linked in.
// At exit the addresses are written, relative to the program's load address (so that `nm` names
// them), one per line, to $TAVO_FUNCTION_ORDER_OUT.PID.

#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// A set of addresses that threads add to without locks: open addressing over a table far larger
// than the program's function count, 0 marking a free slot.
constexpr unsigned kSlotBits = 21;
constexpr std::size_t kSlots = std::size_t(1) << kSlotBits;
std::atomic<std::uintptr_t> g_seen[kSlots];
std::atomic<std::uintptr_t> g_firstCalls[kSlots];
std::atomic<std::size_t> g_count { 0 };

__attribute__((no_instrument_function)) void record(std::uintptr_t function)
{
    std::size_t slot = (function * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits);
    for (;;) {
        std::uintptr_t held = g_seen[slot].load(std::memory_order_relaxed);
        if (held == function)
            return;
        if (held == 0) {
            if (g_seen[slot].compare_exchange_strong(held, function)) {
                std::size_t index = g_count.fetch_add(1);
                if (index < kSlots)
                    g_firstCalls[index].store(function, std::memory_order_relaxed);
                return;
            }
            if (held == function)
                return;
        }
        slot = (slot + 1) & (kSlots - 1);
    }
}

__attribute__((no_instrument_function)) int programBase(dl_phdr_info* info, std::size_t, void* base)
{
    // The first object is the program itself.
    *static_cast<std::uintptr_t*>(base) = info->dlpi_addr;
    return 1;
}

__attribute__((destructor, no_instrument_function)) void writeFirstCalls()
{
    const char* out = std::getenv("TAVO_FUNCTION_ORDER_OUT");
    if (!out)
        return;
    std::uintptr_t base = 0;
    dl_iterate_phdr(programBase, &base);
    // No library beyond C's here: the compilers' own checks link this file into C programs.
    char path[4096];
    std::snprintf(path, sizeof path, "%s.%d", out, int(getpid()));
    FILE* file = std::fopen(path, "w");
    if (!file) {
        std::perror(path);
        return;
    }
    std::size_t count = std::min(g_count.load(), kSlots);
    for (std::size_t i = 0; i < count; ++i)
        std::fprintf(file, "%zx\n", std::size_t(g_firstCalls[i].load(std::memory_order_relaxed) - base));
    std::fclose(file);
}

} // namespace

extern "C" {

__attribute__((no_instrument_function)) void __cyg_profile_func_enter(void* function, void*)
{
    record(reinterpret_cast<std::uintptr_t>(function));
}

__attribute__((no_instrument_function)) void __cyg_profile_func_exit(void*, void*) { }

} // extern "C"
