#include "DataDirectoryLock.h"

#include "platform/foundation/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace tavo::app {

namespace {

// `path`, or the nearest folder above it that exists.
std::filesystem::path nearestExisting(std::filesystem::path path)
{
    std::error_code error;
    while (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        auto parent = path.parent_path();
        if (parent.empty())
            return ".";
        if (parent == path)
            break;
        path = std::move(parent);
    }
    return path;
}

// The name of the kernel's file system that `path` lies on when it is one that shows the system
// (processes, devices, control groups) and keeps no files: there, creating a file fails with a
// cause ("No such file or directory") that names nothing the user did.
std::optional<std::string> kernelFileSystemOf(const std::filesystem::path& path)
{
    struct statfs info {};
    if (::statfs(nearestExisting(path).c_str(), &info) != 0)
        return std::nullopt;
    switch (static_cast<unsigned long>(info.f_type)) {
    case PROC_SUPER_MAGIC:
        return "proc";
    case SYSFS_MAGIC:
        return "sysfs";
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
        return "cgroup";
    default:
        return std::nullopt;
    }
}

// The line for a failed step on `directory` with the system's error `error`.
std::string failure(const std::filesystem::path& directory, const char* step, int error)
{
    if (auto system = kernelFileSystemOf(directory))
        return "the data directory " + directory.string() + " lies on the kernel's " + *system
            + " file system, which keeps no files";
    return std::string(step) + " " + directory.string() + ": " + std::strerror(error);
}

// The line for a data directory that cannot be made because something other than a folder is in
// the way: the directory's own path, or a folder above it.
std::string blocked(const std::filesystem::path& directory)
{
    auto inTheWay = nearestExisting(directory);
    std::error_code error;
    const char* what = std::filesystem::is_regular_file(inTheWay, error) ? "a file" : "no directory";
    if (inTheWay == directory)
        return "the data directory " + directory.string() + " is " + what + ", not a directory";
    return "cannot make the data directory " + directory.string() + ": " + inTheWay.string() + " is " + what;
}

// The line for a lock file that something else has replaced: a link, a pipe, a directory.
std::string replaced(const std::filesystem::path& lockFile)
{
    std::error_code error;
    const auto type = std::filesystem::symlink_status(lockFile, error).type();
    const char* what = type == std::filesystem::file_type::symlink ? "a symbolic link"
        : type == std::filesystem::file_type::directory            ? "a directory"
        : type == std::filesystem::file_type::fifo                 ? "a pipe"
                                                                    : "not a regular file";
    return "the lock file " + lockFile.string() + " is " + what
        + ", not the file tavo-rider makes; remove it, or choose another directory with --data-dir";
}

// The process id written in the lock file by the program that holds it, if it reads as one.
std::optional<long> holderOf(int fd)
{
    char text[32] = {};
    auto got = ::pread(fd, text, sizeof text - 1, 0);
    if (got <= 0)
        return std::nullopt;
    char* end = nullptr;
    long pid = std::strtol(text, &end, 10);
    if (end == text || pid <= 0)
        return std::nullopt;
    return pid;
}

// Whether a new file can be made in `directory`: the stores write each file anew beside the old
// one. A nameless file tries it without leaving anything behind; where the file system cannot
// make one, the permissions are asked instead.
int canMakeFilesIn(const std::filesystem::path& directory)
{
    int probe = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe >= 0) {
        ::close(probe);
        return 0;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return errno;
    return ::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

} // namespace

std::unique_ptr<DataDirectoryLock> DataDirectoryLock::acquire(const std::filesystem::path& directory, std::string* error)
{
    auto fail = [error](std::string why) -> std::unique_ptr<DataDirectoryLock> {
        if (error)
            *error = std::move(why);
        return nullptr;
    };
    if (directory.empty())
        return fail("no data directory given");
    if (auto made = platform::createPrivateDirectories(directory)) {
        if (made == std::errc::not_a_directory)
            return fail(blocked(directory));
        return fail(failure(directory, "cannot make the data directory", made.value()));
    }
    const auto lockFile = directory / kFileName;
    // Neither a link followed nor a pipe waited on: something other than the file the program
    // makes, in its place, is named rather than used.
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0 && (errno == ELOOP || errno == EISDIR || errno == ENXIO))
        return fail(replaced(lockFile));
    if (fd < 0)
        return fail(failure(directory, "cannot write in the data directory", errno));
    std::unique_ptr<DataDirectoryLock> lock(new DataDirectoryLock(fd));
    if (struct stat info {}; ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return fail(replaced(lockFile));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)
            return fail(failure(directory, "cannot lock the data directory", errno));
        auto holder = holderOf(fd);
        return fail("the data directory " + directory.string() + " is in use by another tavo-rider"
            + (holder ? " (process " + std::to_string(*holder) + ")" : std::string())
            + "; end it, or choose another directory with --data-dir");
    }
    if (int cannot = canMakeFilesIn(directory))
        return fail(failure(directory, "cannot write in the data directory", cannot));
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0)
        return fail(failure(directory, "cannot write in the data directory", errno));
    auto written = ::pwrite(fd, pid.data(), pid.size(), 0);
    if (written != static_cast<ssize_t>(pid.size()))
        return fail(failure(directory, "cannot write in the data directory", written < 0 ? errno : ENOSPC));
    return lock;
}

DataDirectoryLock::DataDirectoryLock(int fd)
    : m_fd(fd)
{
}

DataDirectoryLock::~DataDirectoryLock()
{
    ::close(m_fd);
}

} // namespace tavo::app
