/*
 * Sends arbitrary text over a local socket to a link listener and checks that it reaches the
 * callback exactly when the text is an acceptable link. The helper writes the text in pieces and
 * collects the answer first; only then does the main run loop run, and the links gathered by the
 * callback are compared with what the acceptance rules predict. A second, fixed link then goes to
 * the same listener, so an input that leaves it unable to serve is caught too.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "apps/rider/LinkHandoff.h"
#include "platform/foundation/RunLoop.h"

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tavo::fuzz {

namespace {

// Connects to `socket`, writes `bytes` in the pieces `reader` chooses, ends the writing side and
// returns the answer (none when there was no answer in time).
std::optional<std::string> linkHandoffFuzzSend(const std::filesystem::path& socket, std::string_view bytes, ByteReader& reader)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // Writes no further than the array and always ends it with a null; a longer path is cut, and
    // the connect check below then reports it.
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", socket.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    FUZZ_CHECK(fd >= 0, "no socket");
    FUZZ_CHECK(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0, "the listener is not there");
    while (!bytes.empty()) {
        // One input byte sets the piece's length: 0 gives 1 byte, 2 gives 129, 255 gives 16321,
        // capped by what is left. The added 1 keeps a piece from being empty, since a send of
        // nothing returns 0 and would end the loop.
        const std::size_t piece = std::min(bytes.size(), std::size_t(reader.byte()) * 64 + 1);
        // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE and end the process
        // instead of returning an error.
        const auto sent = ::send(fd, bytes.data(), piece, MSG_NOSIGNAL);
        if (sent <= 0)
            break; // The listener closed early (a text past the length it takes).
        // send may take less than the piece offered, so only the bytes it reports are dropped.
        bytes.remove_prefix(std::size_t(sent));
    }
    ::shutdown(fd, SHUT_WR);
    std::string answer;
    char buffer[64];
    while (true) {
        pollfd waiting { fd, POLLIN, 0 };
        // The ten seconds start again before each read; when they run out, what has arrived so far
        // is the answer.
        if (::poll(&waiting, 1, 10000) <= 0)
            break;
        const auto got = ::recv(fd, buffer, sizeof(buffer), 0);
        if (got <= 0)
            break;
        answer.append(buffer, std::size_t(got));
    }
    ::close(fd);
    return answer;
}

} // namespace

int fuzzLinkHandoff(const std::uint8_t* data, std::size_t size)
{
    const auto directory = startInput();
    // The input is the text sent; its bytes also choose how it is cut into writes.
    const auto text = asText(data, size);
    // Declared before the listener, whose callback holds a reference to it, so that it is
    // destroyed after the listener.
    std::vector<std::string> received;
    const auto socket = directory / "link.sock";
    auto listener = app::LinkHandoff::listen(socket, [&received](std::string link) { received.push_back(std::move(link)); });
    FUZZ_CHECK(listener, "cannot listen");

    ByteReader pieces(data, size);
    const auto answer = linkHandoffFuzzSend(socket, text, pieces);
    // Work queued on the main loop gets its turn here, before the received links are examined.
    platform::RunLoop::main().runPending();

    std::string expected(text);
    while (!expected.empty() && expected.back() == '\n')
        expected.pop_back();
    // The length is judged with the trailing newlines, the link without them: a link of exactly
    // kMaxLinkLength characters followed by one newline is expected to be refused.
    const bool acceptable = text.size() <= app::LinkHandoff::kMaxLinkLength && app::LinkHandoff::isAcceptableLink(expected);
    if (acceptable) {
        FUZZ_CHECK(answer == "ok\n", "an acceptable link is answered");
        FUZZ_CHECK(received.size() == 1 && received[0] == expected, "the link arrives as sent, once");
    } else {
        FUZZ_CHECK(received.empty(), "a text that is no link reached the program: " + expected.substr(0, 80));
        FUZZ_CHECK(answer != "ok\n", "a refused text was answered as taken");
    }
    for (const auto& link : received)
        FUZZ_CHECK(app::LinkHandoff::isAcceptableLink(link), "the link received is one a link may be");

    // The listener still serves the next instance.
    received.clear();
    FUZZ_CHECK(app::LinkHandoff::handToRunningInstance(socket, "tavo://?action=launch"), "the listener stopped serving");
    platform::RunLoop::main().runPending();
    FUZZ_CHECK(received == std::vector<std::string> { "tavo://?action=launch" }, "the next link was not received");
    listener.reset();
    return 0;
}

} // namespace tavo::fuzz
