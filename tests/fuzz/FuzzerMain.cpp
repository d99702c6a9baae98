// The libFuzzer program of one target; TAVO_FUZZ_ENTRY names its entry point (cmake/Fuzz.cmake).

#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return tavo::fuzz::TAVO_FUZZ_ENTRY(data, size);
}
