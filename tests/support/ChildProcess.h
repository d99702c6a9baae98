#pragma once

// A program started as a process of its own, for tests where a crash, a kill or a restart is the
// point: its standard output is read line by line as it comes, lines can be written to its
// standard input, and it can be ended politely (SIGTERM) or not (SIGKILL).
//
//   ChildProcess sandbox({ TAVO_SANDBOX_PROGRAM, "--port", "0" });
//   auto first = sandbox.waitForLine([](const std::string& line) { return line.starts_with("listening"); });
//   sandbox.kill(SIGKILL);
//
// Waiting is bounded by a real-time limit, so a program that never says what the test waits for
// fails the test instead of hanging it. The destructor kills the process if it still runs.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace tavo::test {

class ChildProcess {
public:
    // Starts `arguments[0]` (a path) with the rest as its arguments; standard error goes where
    // the test's goes. Throws std::runtime_error when it cannot start.
    explicit ChildProcess(const std::vector<std::string>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }

    // The first line not read before that `matches`, waiting up to `limit` for it; none when the
    // process ends or the limit passes first. Every line read is kept (lines()).
    std::optional<std::string> waitForLine(const std::function<bool(const std::string&)>& matches,
        std::chrono::milliseconds limit = std::chrono::seconds(30));
    // Every line the process has written so far (reading what is already there).
    const std::vector<std::string>& lines();

    // Writes `line` and a newline to the process's standard input; false when it no longer reads.
    bool writeLine(const std::string& line);
    // Sends `signal`; nothing when the process has ended.
    void kill(int signal);
    // Waits up to `limit` for the process to end; its exit status, or -(signal) when a signal
    // ended it, or none when it still runs.
    std::optional<int> wait(std::chrono::milliseconds limit = std::chrono::seconds(30));

private:
    bool readAvailable(std::chrono::milliseconds limit);

    pid_t m_pid { -1 };
    int m_output { -1 };
    int m_input { -1 };
    std::string m_pending;
    std::vector<std::string> m_lines;
    std::size_t m_matched { 0 }; // Lines before this index were passed by waitForLine.
    std::optional<int> m_status;
};

} // namespace tavo::test
