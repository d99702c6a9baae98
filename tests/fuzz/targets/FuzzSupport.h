#pragma once

// What the fuzz entry points share: a clean environment per input, a check that aborts with a
// message (so that libFuzzer and the replay test both see the failure), and a reader that turns
// input bytes into choices.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tavo::fuzz {

// Starts one input: drops every shared instance, installs the manual clock, silences the
// platform's diagnostic log and empties this process's data directory (on /dev/shm where there
// is one, so that the many atomic writes cost little), whose "cache" folder is the cache
// directory. Returns that directory.
const std::filesystem::path& startInput();

// The input as text, byte for byte.
inline std::string_view asText(const std::uint8_t* data, std::size_t size)
{
    return { reinterpret_cast<const char*>(data), size };
}

// Writes `contents` to `path` as is (the fuzz input standing for a file found on disk).
void writeFile(const std::filesystem::path& path, std::string_view contents);

[[noreturn]] void checkFailed(const char* condition, const char* file, int line, std::string_view detail);

// Takes the input apart front to back; once it is used up every read gives zeros and empties.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    bool empty() const { return m_offset >= m_size; }
    std::uint8_t byte() { return empty() ? 0 : m_data[m_offset++]; }
    bool flag() { return byte() & 1; }
    // A number in [0, count); 0 when count is 0.
    std::size_t below(std::size_t count) { return count == 0 ? 0 : byte() % count; }
    // Up to `maxLength` bytes, the length read first.
    std::string bytes(std::size_t maxLength);

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_offset { 0 };
};

} // namespace tavo::fuzz

// Aborts with the condition, its place and `detail` when `condition` does not hold.
#define FUZZ_CHECK(condition, detail)                                                        \
    do {                                                                                     \
        if (!(condition))                                                                    \
            ::tavo::fuzz::checkFailed(#condition, __FILE__, __LINE__, (detail));             \
    } while (false)
