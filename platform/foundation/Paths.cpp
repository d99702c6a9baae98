#include "platform/foundation/Paths.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Uuid.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex s_pathMutex; // Guards s_dataDirectory and s_cacheDirectory.
std::filesystem::path s_dataDirectory;
std::filesystem::path s_cacheDirectory;

// The application's folder under the XDG base directory named by `variable`, else under
// `homeFallback` in the home folder, else in the temporary folder.
std::filesystem::path xdgDirectory(const char* variable, const char* homeFallback, const char* temporaryName)
{
    if (const char* xdg = std::getenv(variable); xdg && *xdg)
        return std::filesystem::path(xdg) / "tavo-rider";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / homeFallback / "tavo-rider";
    return std::filesystem::temp_directory_path() / temporaryName;
}

// `chosen`, or the default when none was chosen, created when missing.
std::filesystem::path directoryInUse(std::filesystem::path& chosen, const char* variable, const char* homeFallback,
    const char* temporaryName)
{
    std::lock_guard lock(s_pathMutex);
    if (chosen.empty())
        chosen = xdgDirectory(variable, homeFallback, temporaryName);
    // A folder that cannot be made shows when its files cannot be written, each with its cause.
    [[maybe_unused]] auto ignored = createPrivateDirectories(chosen);
    return chosen;
}

// The temporaries of "name" are "name.tmp.XXXXXX".
constexpr const char* kTemporaryInfix = ".tmp.";
constexpr std::size_t kTemporarySuffixLength = 6;

Error fail(const std::filesystem::path& path, const char* step)
{
    int error = errno;
    std::string text = std::string("could not write ") + path.string() + ": " + step + ": " + std::strerror(error);
    log(text);
    return platformError(kPlatformErrorIO, std::move(text));
}

std::filesystem::path directoryOf(const std::filesystem::path& path)
{
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// The temporary file of one atomic write. Removed by its destructor unless it was renamed.
class TemporaryFile {
public:
    explicit TemporaryFile(std::filesystem::path target)
        : m_target(std::move(target))
    {
    }
    ~TemporaryFile()
    {
        if (!m_path.empty())
            ::unlink(m_path.c_str());
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return m_fd; }
    const std::filesystem::path& path() const { return m_path; }

    // An open file, readable by its owner only, in the target's folder: without a name where the
    // file system can (a process killed now leaves nothing behind), else with one, locked.
    Result<void> create()
    {
        // A nameless file gets its name later through /proc; without /proc it could not.
        if (::access("/proc/self/fd", X_OK) == 0) {
            m_fd = ::open(directoryOf(m_target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
            if (m_fd >= 0)
                return {};
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
                return fail(m_target, "create");
        }
        std::string name = m_target.string() + kTemporaryInfix + std::string(kTemporarySuffixLength, 'X');
        m_fd = ::mkostemp(name.data(), O_CLOEXEC); // Mode 0600.
        if (m_fd < 0)
            return fail(m_target, "create");
        m_path = std::move(name);
        if (::flock(m_fd, LOCK_EX) != 0)
            return fail(m_target, "lock");
        return {};
    }

    // Gives a nameless temporary its name beside the target, locked first so that it is never
    // taken for a stale one.
    Result<void> name()
    {
        if (!m_path.empty())
            return {};
        if (::flock(m_fd, LOCK_EX) != 0)
            return fail(m_target, "lock");
        const std::string procPath = "/proc/self/fd/" + std::to_string(m_fd);
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = m_target.string() + kTemporaryInfix + randomSuffix();
            if (::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                m_path = std::move(name);
                return {};
            }
            if (errno != EEXIST)
                return fail(m_target, "link");
        }
        return fail(m_target, "link");
    }

    void renamed() { m_path.clear(); }

private:
    static std::string randomSuffix()
    {
        static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        // From the system's random source, which every thread shares: no generator of its own to
        // carry in each thread or to leave behind at exit.
        std::string suffix(kTemporarySuffixLength, 'X');
        for (char& c : suffix)
            c = kLetters[random32() % (sizeof kLetters - 1)];
        return suffix;
    }

    std::filesystem::path m_target;
    std::filesystem::path m_path; // Empty while the temporary has no name, and once renamed.
    int m_fd { -1 };
};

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
    return directoryInUse(s_dataDirectory, "XDG_DATA_HOME", ".local/share", "tavo-rider");
}

void setDataDirectory(const std::filesystem::path& path)
{
    std::lock_guard lock(s_pathMutex);
    s_dataDirectory = path;
}

std::filesystem::path cacheDirectory()
{
    return directoryInUse(s_cacheDirectory, "XDG_CACHE_HOME", ".cache", "tavo-rider-cache");
}

void setCacheDirectory(const std::filesystem::path& path)
{
    std::lock_guard lock(s_pathMutex);
    s_cacheDirectory = path;
}

std::error_code createPrivateDirectories(const std::filesystem::path& path)
{
    std::error_code error;
    auto status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status))
        return {};
    if (std::filesystem::exists(status))
        return std::make_error_code(std::errc::not_a_directory);
    auto parent = path.parent_path();
    if (!parent.empty() && parent != path) {
        if (auto parentError = createPrivateDirectories(parent))
            return parentError;
    }
    if (::mkdir(path.c_str(), 0700) == 0)
        return {};
    int mkdirError = errno;
    // Made meanwhile by someone else, or "a/" after "a".
    if (mkdirError == EEXIST)
        return std::filesystem::is_directory(path, error) ? std::error_code() : std::make_error_code(std::errc::not_a_directory);
    return { mkdirError, std::generic_category() };
}

namespace {

// Reads the open file from where it stands to its end, up to `limit` + 1 bytes (one past the
// limit, so that a file that grows while it is read is still caught). The buffer starts at the
// size the file had when it was looked at, plus one byte to see the end: a file of that size is
// read into one allocation, never copied as the buffer grows. errno's value when a read failed.
int readToEnd(int fd, std::size_t expected, std::size_t limit, std::string& bytes)
{
    bytes.resize(std::min(expected, limit) + 1);
    std::size_t have = 0;
    int error = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (have > limit)
                break;
            bytes.resize(std::min(have * 2, limit + 1));
        }
        const auto got = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            error = errno;
        if (got <= 0)
            break;
        have += static_cast<std::size_t>(got);
    }
    bytes.resize(have);
    return error;
}

} // namespace

std::optional<std::string> readFile(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::string bytes;
    // A directory opens like a file and reads as nothing: it would pass for an empty file.
    bool read = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    if (read) {
        // Pipes, and the kernel's files (which give no size), start from a page.
        const std::size_t expected
            = S_ISREG(info.st_mode) && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 4095;
        read = readToEnd(fd, expected, bytes.max_size() / 2, bytes) == 0;
    }
    ::close(fd);
    if (!read)
        return std::nullopt;
    return bytes;
}

namespace {

// What a file that is not a regular one is, for the log.
const char* kindOfFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISLNK(mode))
        return "a symbolic link";
    if (S_ISFIFO(mode))
        return "a pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "not a regular file";
}

DataFileRead setAsideDataFile(const std::filesystem::path& path, const std::string& why)
{
    log(path.string() + " " + why + "; it is not read");
    if (setAsideDamagedFile(path))
        return { DataFileRead::Outcome::SetAside, {} };
    return { DataFileRead::Outcome::Unreadable, {} };
}

} // namespace

DataFileRead readDataFile(const std::filesystem::path& path, std::size_t limit)
{
    // Looked at before it is opened: opening a device may act on it.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return { DataFileRead::Outcome::Missing, {} };
        log(path.string() + " cannot be read: " + std::strerror(errno));
        return { DataFileRead::Outcome::Unreadable, {} };
    }
    if (!S_ISREG(info.st_mode))
        return setAsideDataFile(path, std::string("is ") + kindOfFile(info.st_mode));
    // Something may take its place between the look and the open: neither a link followed nor a
    // pipe waited on, and what was opened is looked at again.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT)
            return { DataFileRead::Outcome::Missing, {} };
        if (errno == ELOOP)
            return setAsideDataFile(path, "is a symbolic link");
        log(path.string() + " cannot be read: " + std::strerror(errno));
        return { DataFileRead::Outcome::Unreadable, {} };
    }
    std::string bytes;
    const char* refusal = nullptr;
    int readError = 0;
    if (::fstat(fd, &info) != 0) {
        readError = errno;
    } else if (!S_ISREG(info.st_mode)) {
        refusal = kindOfFile(info.st_mode);
    } else {
        readError = readToEnd(fd, static_cast<std::size_t>(info.st_size), limit, bytes);
    }
    ::close(fd);
    if (readError != 0) {
        log(path.string() + " cannot be read: " + std::strerror(readError));
        return { DataFileRead::Outcome::Unreadable, {} };
    }
    if (refusal)
        return setAsideDataFile(path, std::string("is ") + refusal);
    if (bytes.size() > limit)
        return setAsideDataFile(path, "is larger than " + std::to_string(limit) + " bytes");
    return { DataFileRead::Outcome::Read, std::move(bytes) };
}

Result<void> writeFileAtomically(const std::filesystem::path& path, std::string_view contents, unsigned mode)
{
    std::error_code ec;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    TemporaryFile temporary(path);
    if (auto created = temporary.create(); !created)
        return created;
    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        ssize_t n = ::write(temporary.fd(), data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(path, "write");
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fchmod(temporary.fd(), mode) != 0)
        return fail(path, "chmod");
    if (::fsync(temporary.fd()) != 0)
        return fail(path, "fsync");
    if (auto named = temporary.name(); !named)
        return named;
    if (::rename(temporary.path().c_str(), path.c_str()) != 0)
        return fail(path, "rename");
    temporary.renamed();
    // Make the rename itself durable.
    if (int dir = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

std::size_t removeStaleTemporaries(const std::filesystem::path& path)
{
    const std::string prefix = path.filename().string() + kTemporaryInfix;
    std::error_code ec;
    std::filesystem::directory_iterator entries(directoryOf(path), ec);
    if (ec)
        return 0;
    std::size_t removed = 0;
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix) || name.size() != prefix.size() + kTemporarySuffixLength)
            continue;
        // A writer holds its temporary's lock until the rename; a killed writer's lock is gone.
        int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        bool stale = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (stale && ::unlink(entry.path().c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    if (removed > 0)
        log("removed " + std::to_string(removed) + " stale temporary file(s) of " + path.string());
    return removed;
}

namespace {

// Gives `path` a "<name>.damaged-YYYYMMDD-HHMMSS[-N]" name as well (Keep::Yes, a hard link) or
// instead (Keep::No, a rename), never replacing an existing file.
enum class Keep { No, Yes };
std::optional<std::filesystem::path> nameDamagedFile(const std::filesystem::path& path, Keep keep)
{
    const std::string base = path.string() + ".damaged-" + dateStamp();
    for (int attempt = 1;; ++attempt) {
        std::filesystem::path target = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        int error = 0;
        if (keep == Keep::Yes)
            error = ::link(path.c_str(), target.c_str()) == 0 ? 0 : errno;
        else
            error = renameNoReplace(path, target);
        if (error == 0) {
            log("damaged file " + path.string() + (keep == Keep::Yes ? " copied aside to " : " moved aside to ")
                + target.string());
            return target;
        }
        if (error != EEXIST || attempt >= 1000) {
            log("damaged file " + path.string() + " could not be set aside to " + target.string() + ": " + std::strerror(error)
                + "; it is left as it is and will not be written over");
            return std::nullopt;
        }
    }
}

} // namespace

std::optional<std::filesystem::path> setAsideDamagedFile(const std::filesystem::path& path)
{
    return nameDamagedFile(path, Keep::No);
}

std::optional<std::filesystem::path> keepDamagedCopy(const std::filesystem::path& path)
{
    return nameDamagedFile(path, Keep::Yes);
}

} // namespace platform
