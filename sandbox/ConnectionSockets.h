#pragma once

// The accepted sockets of this process's own HTTP servers, found by their addresses. The server
// library hands its handlers no socket, so a test server that must cut, stall or reset one
// connection looks it up here.
//
//   for (int fd : tavo::sandbox::connectionSockets(serverPort, request.remote_port))
//       ::shutdown(fd, SHUT_RDWR);

#include <optional>
#include <vector>

namespace tavo::sandbox {

// The sockets accepted on `serverPort` (IPv4): all of them, or the one whose client uses
// `clientPort`.
std::vector<int> connectionSockets(int serverPort, std::optional<int> clientPort);

} // namespace tavo::sandbox
