#pragma once

// Where the application shell's review snapshots live in the source tree: beside this file, whose
// name the compiler gives relative to the build folder (three folders above the test program).

#include <filesystem>
#include <system_error>

namespace tavo::test {

inline std::filesystem::path appSnapshots()
{
    const std::filesystem::path source = std::filesystem::path(__FILE__).parent_path() / "snapshots";
    if (source.is_absolute())
        return source;
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    const auto buildFolder = program.parent_path().parent_path().parent_path().parent_path();
    return (buildFolder / source).lexically_normal();
}

} // namespace tavo::test
