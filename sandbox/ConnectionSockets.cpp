/*
 * Reads Linux's /proc/self/fd and keeps the descriptors whose local IPv4 port is the server's and
 * that have a peer.
 */
#include "sandbox/ConnectionSockets.h"

#include <exception>
#include <filesystem>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace tavo::sandbox {

namespace {

std::optional<int> portOf(int fd, bool peer)
{
    sockaddr_in address {};
    socklen_t length = sizeof(address);
    int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                  : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    if (rc != 0 || address.sin_family != AF_INET)
        return std::nullopt;
    return ntohs(address.sin_port);
}

} // namespace

std::vector<int> connectionSockets(int serverPort, std::optional<int> clientPort)
{
    std::vector<int> sockets;
    std::error_code error;
    // With an error code given, a directory that cannot be opened yields an empty list, not an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        int fd = -1;
        try {
            fd = std::stoi(entry.path().filename().string());
        } catch (const std::exception&) {
            continue;
        }
        if (portOf(fd, false) != serverPort)
            continue;
        // The listening socket has the same local port but no peer: getpeername fails on it, which
        // leaves it out.
        auto peer = portOf(fd, true);
        if (peer && (!clientPort || peer == clientPort))
            sockets.push_back(fd);
    }
    return sockets;
}

} // namespace tavo::sandbox
