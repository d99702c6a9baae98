#pragma once

// What the tests that need a real X display share.

#include <csignal>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tavo::test {

// A private X server (Xvfb) for one test suite, on the first free display, reached over its
// local socket only. Absent when Xvfb is not installed.
class XvfbServer {
public:
    ~XvfbServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    static std::unique_ptr<XvfbServer> start()
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return nullptr;
        // Xvfb writes its display number to the descriptor once it accepts clients.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, ready[0]);
        posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
        std::vector<std::string> args { "Xvfb", "-displayfd", "3", "-screen", "0", "800x1400x24", "-nolisten",
            "tcp" };
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        auto server = std::unique_ptr<XvfbServer>(new XvfbServer);
        int spawned = ::posix_spawnp(&server->m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ready[1]);
        if (spawned != 0) {
            server->m_pid = 0;
            ::close(ready[0]);
            return nullptr;
        }
        std::string number;
        char c;
        while (::read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(ready[0]);
        if (number.empty())
            return nullptr; // It exited without a display; the destructor reaps it.
        server->m_display = ":" + number;
        return server;
    }

    const std::string& display() const { return m_display; }

private:
    XvfbServer() = default;
    pid_t m_pid { 0 };
    std::string m_display;
};

} // namespace tavo::test
