#include "FuzzSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstances.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace tavo::fuzz {

namespace {

std::filesystem::path makeProcessDirectory()
{
    std::error_code error;
    std::filesystem::path parent = "/dev/shm";
    if (!std::filesystem::is_directory(parent, error))
        parent = std::filesystem::temp_directory_path();
    std::string pattern = (parent / "tavo-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("fuzz: could not make a data directory under " + parent.string());
    std::filesystem::path directory = pattern;
    // Removed at a normal exit; a crash leaves it for the post-mortem.
    static const std::filesystem::path s_removeAtExit = directory;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(s_removeAtExit, ignored);
    });
    return directory;
}

} // namespace

const std::filesystem::path& startInput()
{
    static const std::filesystem::path s_directory = makeProcessDirectory();
    // Work a previous input left on the main queue (a finished download, a log entry) runs
    // before the shared instances go, so nothing piles up over millions of inputs.
    platform::RunLoop::main().runPending();
    platform::SharedInstances::resetAll();
    platform::Clock::useManualForTesting();
    platform::setLogSinkForTesting([](const std::string&) { });
    // Fuzz inputs must never reach the desktop's real keyring: the keychain keeps to its file.
    platform::Keychain::setSecretServiceUse(platform::Keychain::SecretServiceUse::Never);
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(s_directory, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    platform::setDataDirectory(s_directory);
    platform::setCacheDirectory(s_directory / "cache");
    return s_directory;
}

void writeFile(const std::filesystem::path& path, std::string_view contents)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!out)
        throw std::runtime_error("fuzz: could not write " + path.string());
}

void checkFailed(const char* condition, const char* file, int line, std::string_view detail)
{
    std::fprintf(stderr, "FUZZ_CHECK failed at %s:%d: %s\n  %.*s\n", file, line, condition,
        static_cast<int>(detail.size()), detail.data());
    std::fflush(stderr);
    std::abort();
}

std::string ByteReader::bytes(std::size_t maxLength)
{
    std::size_t length = below(maxLength + 1);
    length = std::min(length, m_size - std::min(m_offset, m_size));
    std::string out(reinterpret_cast<const char*>(m_data + m_offset), length);
    m_offset += length;
    return out;
}

} // namespace tavo::fuzz
