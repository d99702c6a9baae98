/*
 * Passes a link from a newly started process to the one already listening on a Unix socket. The
 * sender connects, writes the link, closes its writing side and waits for the reply; the
 * listener's own thread takes one connection at a time, reads to the end, checks the text, queues
 * it for the main thread and only then replies. Both sides apply the same link check and the same
 * read timeout. The thread and its owner share a State without a lock, which works because its
 * descriptors and callback are set before the thread starts and closed or released only after it
 * has been joined.
 */
#include "LinkHandoff.h"

#include "platform/foundation/Digest.h"
#include "platform/foundation/RunLoop.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tavo::app {

namespace {

// Applies on both sides, since the listener reads the link and the sender reads the reply through
// readAll.
constexpr int kReplyTimeoutMilliseconds = 5000;
constexpr const char* kReply = "ok\n";

// Closes its descriptor on each way out of a scope; -1 stands for none. Copying is disabled
// because two owners would close the same number twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

std::optional<sockaddr_un> addressOf(const std::filesystem::path& socket)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const auto& text = socket.native();
    // The path has to fit with its terminating zero, hence >= and not >: with the 108 bytes Linux
    // gives sun_path, 107 characters is the longest. The copy below includes that zero.
    if (text.empty() || text.size() >= sizeof(address.sun_path))
        return std::nullopt;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

int connectTo(const std::filesystem::path& socket)
{
    auto address = addressOf(socket);
    if (!address)
        return -1;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // May take only part of the bytes, so the loop sends the rest. MSG_NOSIGNAL turns a peer
        // that has gone into an error return; without it, SIGPIPE would by default end the
        // process.
        auto written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Reads until the end, at most `limit` bytes (one more tells that there was more), each read
// waiting at most the reply time.
std::optional<std::string> readAll(int fd, std::size_t limit)
{
    std::string bytes;
    char buffer[1024];
    // At exactly `limit` bytes it reads once more, to tell a text that ends there from a longer
    // one. That read can add a whole buffer, so callers have to test for a size above the limit,
    // not for limit + 1.
    while (bytes.size() <= limit) {
        pollfd waiting { fd, POLLIN, 0 };
        int ready = ::poll(&waiting, 1, kReplyTimeoutMilliseconds);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        auto got = ::recv(fd, buffer, sizeof(buffer), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

} // namespace

struct LinkHandoff::State {
    int listening { -1 };
    int wakeRead { -1 };
    int wakeWrite { -1 };
    std::filesystem::path socket;
    std::function<void(std::string)> receive;
    std::thread thread;

    void serve()
    {
        while (true) {
            pollfd fds[2] = { { listening, POLLIN, 0 }, { wakeRead, POLLIN, 0 } };
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // Tested before the connection, so that a shutdown wins over a link that arrives at
            // the same moment.
            if (fds[1].revents)
                return;
            // Closed at the end of each round, also by the `continue`s below. A sender whose link
            // is refused therefore reads an end without the reply and returns false.
            FileDescriptor connection(::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC));
            if (connection.get() < 0)
                continue;
            auto link = readAll(connection.get(), kMaxLinkLength);
            // A text cut at the length limit is refused whole, not taken for its beginning.
            if (!link || link->size() > kMaxLinkLength)
                continue;
            // Trailing line ends are dropped first, as the check would refuse them as control
            // characters. They still count towards the length limit tested above.
            while (!link->empty() && link->back() == '\n')
                link->pop_back();
            if (!isAcceptableLink(*link))
                continue;
            // The queued call holds its own copies of the callback and the link, so it needs
            // nothing from State when it runs.
            platform::dispatchAsyncMain([receive = receive, link = *link] { receive(link); });
            writeAll(connection.get(), kReply);
        }
    }
};

std::filesystem::path LinkHandoff::socketPath(
    const std::filesystem::path& dataDirectory, const std::optional<std::filesystem::path>& runtimeDirectory)
{
    if (!runtimeDirectory)
        return dataDirectory / "link.sock";
    std::error_code error;
    // Resolves symbolic links and dots, so that different spellings of an existing directory give
    // the same hash and both starts meet at one socket.
    auto absolute = std::filesystem::weakly_canonical(dataDirectory, error);
    if (error)
        absolute = std::filesystem::absolute(dataDirectory, error).lexically_normal();
    // "data/" is the same directory as "data".
    if (!absolute.has_filename() && absolute.has_parent_path() && absolute != absolute.root_path())
        absolute = absolute.parent_path();
    // Named after the data directory, short enough for a socket address whatever its length.
    return *runtimeDirectory / ("tavo-rider-" + platform::sha256Hex(absolute.native()).substr(0, 16) + ".sock");
}

std::filesystem::path LinkHandoff::socketPath(const std::filesystem::path& dataDirectory)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An empty or relative value is treated as if the variable were not set.
    if (runtime && *runtime && std::filesystem::path(runtime).is_absolute())
        return socketPath(dataDirectory, std::filesystem::path(runtime));
    return socketPath(dataDirectory, std::nullopt);
}

bool LinkHandoff::isAcceptableLink(std::string_view link)
{
    if (link.empty() || link.size() > kMaxLinkLength)
        return false;
    auto colon = link.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    for (char c : link) {
        // Where char is signed, the bytes of UTF-8 text from 0x80 up are negative and would count
        // as below 0x20; the cast lets them pass.
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

bool LinkHandoff::handToRunningInstance(const std::filesystem::path& socket, std::string_view link)
{
    if (!isAcceptableLink(link))
        return false;
    FileDescriptor connection(connectTo(socket));
    if (connection.get() < 0)
        return false;
    // Closing the writing side marks the end of the link, which the listener waits for before it
    // answers. The reading side stays open for the reply.
    if (!writeAll(connection.get(), link) || ::shutdown(connection.get(), SHUT_WR) != 0)
        return false;
    auto reply = readAll(connection.get(), 16);
    return reply && *reply == kReply;
}

std::unique_ptr<LinkHandoff> LinkHandoff::listen(
    const std::filesystem::path& socket, std::function<void(std::string link)> receive, std::string* error)
{
    auto fail = [error](std::string why) -> std::unique_ptr<LinkHandoff> {
        if (error)
            *error = std::move(why);
        return nullptr;
    };
    auto address = addressOf(socket);
    if (!address)
        return fail("the socket path " + socket.string() + " is too long");
    // A socket file that nobody answers at is what a killed instance left.
    if (std::filesystem::exists(std::filesystem::symlink_status(socket))) {
        // Connecting is only a probe: it closes without sending, and the running instance drops
        // the empty text.
        FileDescriptor live(connectTo(socket));
        if (live.get() >= 0)
            return fail("another instance listens at " + socket.string());
        std::error_code ignored;
        std::filesystem::remove(socket, ignored);
    }
    // State closes nothing itself, so each failure below has to close the descriptors opened by
    // then.
    auto state = std::make_shared<State>();
    state->socket = socket;
    state->receive = std::move(receive);
    state->listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (state->listening < 0)
        return fail(std::string("no socket: ") + std::strerror(errno));
    int bound = ::bind(state->listening, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address));
    // Only this user may hand links in (the runtime directory is private already; the data
    // directory need not be). Nobody is accepted before listen.
    if (bound != 0 || ::chmod(socket.c_str(), 0600) != 0 || ::listen(state->listening, 8) != 0) {
        // Taken before the clean-up calls, which may change errno.
        std::string why = std::strerror(errno);
        ::close(state->listening);
        // Only a successful bind created the file; otherwise what lies at the path is not ours to
        // remove.
        if (bound == 0) {
            std::error_code ignored;
            std::filesystem::remove(socket, ignored);
        }
        return fail("cannot listen at " + socket.string() + ": " + why);
    }
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        ::close(state->listening);
        std::error_code ignored;
        std::filesystem::remove(socket, ignored);
        return fail(std::string("no pipe: ") + std::strerror(errno));
    }
    state->wakeRead = wake[0];
    state->wakeWrite = wake[1];
    // The raw pointer stays valid because the LinkHandoff owns the State and its destructor joins
    // the thread.
    state->thread = std::thread([state = state.get()] { state->serve(); });
    return std::unique_ptr<LinkHandoff>(new LinkHandoff(std::move(state)));
}

LinkHandoff::LinkHandoff(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

LinkHandoff::~LinkHandoff()
{
    char wake = 0;
    // The byte wakes the poll, which has no timeout. Descriptors are closed only after the join,
    // since the thread could otherwise poll a number that was closed or already reused.
    [[maybe_unused]] auto written = ::write(m_state->wakeWrite, &wake, 1);
    m_state->thread.join();
    ::close(m_state->listening);
    ::close(m_state->wakeRead);
    ::close(m_state->wakeWrite);
    std::error_code ignored;
    std::filesystem::remove(m_state->socket, ignored);
}

} // namespace tavo::app
