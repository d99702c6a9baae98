#include "platform/foundation/Paths.h"

#include "platform/foundation/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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

} // namespace platform
