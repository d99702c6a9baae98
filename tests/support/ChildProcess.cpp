/*
 * Runs a program with pipes on its standard input and output and follows it without a thread of
 * its own. Output is taken from the pipe only while waitForLine(), lines() or wait() runs, all
 * through readAvailable(), which splits it into m_lines. m_status stays empty until waitpid() has
 * collected the process; from then on its pid is no longer signalled.
 */
#include "support/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tavo::test {

ChildProcess::ChildProcess(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        throw std::runtime_error("ChildProcess: no program");
    int pipeFds[2];
    int inputFds[2];
    // Close-on-exec keeps the pipes' original descriptors out of the program. Otherwise it would
    // hold the write end of its own input and never see that input end.
    if (pipe2(pipeFds, O_CLOEXEC) != 0 || pipe2(inputFds, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("ChildProcess: pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, inputFds[0], STDIN_FILENO);
    // A fresh signal mask: the test may have blocked signals that the program must hear.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The program is not looked up in PATH, and an error comes back as the result, not in errno.
    int error = posix_spawn(&m_pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // While the test held this write end too, reading would never reach the end of the output.
    close(pipeFds[1]);
    close(inputFds[0]);
    m_input = inputFds[1];
    // A constructor that throws gets no destructor call, so the remaining ends are closed here.
    if (error != 0) {
        close(pipeFds[0]);
        close(m_input);
        throw std::runtime_error("ChildProcess: cannot start " + arguments[0] + ": " + std::strerror(error));
    }
    m_output = pipeFds[0];
}

ChildProcess::~ChildProcess()
{
    if (!m_status) {
        ::kill(m_pid, SIGKILL);
        wait(std::chrono::seconds(10));
    }
    if (m_output >= 0)
        close(m_output);
    if (m_input >= 0)
        close(m_input);
}

bool ChildProcess::writeLine(const std::string& line)
{
    if (m_input < 0)
        return false;
    std::string text = line + "\n";
    // A process that has gone would raise SIGPIPE; the write fails with EPIPE instead.
    signal(SIGPIPE, SIG_IGN);
    return ::write(m_input, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// True also when the limit passes with nothing to read; false means that the output has ended or
// failed.
bool ChildProcess::readAvailable(std::chrono::milliseconds limit)
{
    if (m_output < 0)
        return false;
    pollfd fd { m_output, POLLIN, 0 };
    int ready = poll(&fd, 1, static_cast<int>(limit.count()));
    if (ready <= 0)
        return ready == 0;
    char buffer[4096];
    ssize_t count = read(m_output, buffer, sizeof buffer);
    if (count <= 0) {
        close(m_output);
        m_output = -1;
        return false;
    }
    m_pending.append(buffer, static_cast<std::size_t>(count));
    // Reading "ab\ncd" adds the line "ab" and keeps "cd" until its newline arrives.
    for (auto newline = m_pending.find('\n'); newline != std::string::npos; newline = m_pending.find('\n')) {
        m_lines.push_back(m_pending.substr(0, newline));
        m_pending.erase(0, newline + 1);
    }
    return true;
}

std::optional<std::string> ChildProcess::waitForLine(
    const std::function<bool(const std::string&)>& matches, std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        // Lines read earlier, by wait() for example, are tried first. The index moves on before
        // the test, so no line is offered twice.
        while (m_matched < m_lines.size()) {
            const auto& line = m_lines[m_matched++];
            if (matches(line))
                return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !readAvailable(left))
            return std::nullopt;
    }
}

const std::vector<std::string>& ChildProcess::lines()
{
    while (m_output >= 0) {
        pollfd fd { m_output, POLLIN, 0 };
        // Polled here first because readAvailable() returns true for an empty pipe too, which
        // would keep this loop going.
        if (poll(&fd, 1, 0) <= 0 || !readAvailable(std::chrono::milliseconds(0)))
            break;
    }
    return m_lines;
}

void ChildProcess::kill(int signal)
{
    // Once the process is collected, its pid may belong to another one.
    if (!m_status)
        ::kill(m_pid, signal);
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds limit)
{
    if (m_status)
        return m_status;
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        int status = 0;
        pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            // An exit with 3 gives 3; an end by SIGKILL gives -9.
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            return m_status;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        // Keep the pipe drained meanwhile, so a chatty program never blocks on a full pipe.
        if (!readAvailable(std::chrono::milliseconds(10)))
            usleep(10000);
    }
}

} // namespace tavo::test
