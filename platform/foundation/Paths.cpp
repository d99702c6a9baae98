#include "platform/foundation/Paths.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"

#include <cerrno>
#include <cmath>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex s_pathMutex; // Guards s_dataDirectory.
std::filesystem::path s_dataDirectory;

std::filesystem::path defaultDataDirectory()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "tavo-rider";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "tavo-rider";
    return std::filesystem::temp_directory_path() / "tavo-rider";
}

bool fail(const std::filesystem::path& path, const char* step)
{
    log(std::string("could not write ") + path.string() + ": " + step + ": " + std::strerror(errno));
    return false;
}

// The UTC date and time of the clock's now as "YYYYMMDD-HHMMSS".
std::string dateStamp()
{
    auto seconds = static_cast<std::time_t>(std::floor(Clock::current().secondsSince1970()));
    std::tm parts {};
    ::gmtime_r(&seconds, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &parts);
    return buffer;
}

// Renames without ever replacing an existing `to`. Returns 0 or an errno value.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // The file system cannot rename exclusively: a hard link fails the same way when `to` exists.
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    if (::unlink(from.c_str()) != 0)
        return errno;
    return 0;
}

} // namespace

std::filesystem::path dataDirectory()
{
    std::lock_guard lock(s_pathMutex);
    if (s_dataDirectory.empty())
        s_dataDirectory = defaultDataDirectory();
    std::error_code ignored;
    std::filesystem::create_directories(s_dataDirectory, ignored);
    return s_dataDirectory;
}

void setDataDirectory(const std::filesystem::path& path)
{
    std::lock_guard lock(s_pathMutex);
    s_dataDirectory = path;
}

std::optional<std::string> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream contents;
    contents << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return std::move(contents).str();
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view contents, unsigned mode)
{
    std::error_code ec;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    std::string tmpl = path.string() + ".tmp.XXXXXX";
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return fail(path, "create");
    auto cleanup = [&] {
        ::close(fd);
        ::unlink(tmpl.c_str());
    };
    if (::fchmod(fd, mode) != 0) {
        fail(path, "chmod");
        cleanup();
        return false;
    }
    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(path, "write");
            cleanup();
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        fail(path, "fsync");
        cleanup();
        return false;
    }
    ::close(fd);
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        fail(path, "rename");
        ::unlink(tmpl.c_str());
        return false;
    }
    // Make the rename itself durable.
    if (int dir = ::open(path.has_parent_path() ? path.parent_path().c_str() : ".", O_RDONLY | O_DIRECTORY); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::optional<std::filesystem::path> setAsideDamagedFile(const std::filesystem::path& path)
{
    const std::string base = path.string() + ".damaged-" + dateStamp();
    for (int attempt = 1;; ++attempt) {
        std::filesystem::path target = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        int error = renameNoReplace(path, target);
        if (error == 0) {
            log("damaged file " + path.string() + " moved aside to " + target.string());
            return target;
        }
        if (error != EEXIST || attempt >= 1000) {
            log("damaged file " + path.string() + " could not be moved aside to " + target.string() + ": " + std::strerror(error)
                + "; it is left as it is and will not be written over");
            return std::nullopt;
        }
    }
}

} // namespace platform
