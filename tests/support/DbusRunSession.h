#pragma once

// Runs this test program again inside a private D-Bus session (dbus-run-session), for tests of
// desktop services that must see no one else's bus: `options` go to dbus-run-session, then the
// program's own arguments follow. Returns the program's exit status. Header-only, so that test
// programs that link nothing else of the test support can use it.

#include <cstdio>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace tavo::test {

inline int runInDbusRunSession(const std::vector<std::string>& options, int argc, char** argv)
{
    std::vector<std::string> arguments { "dbus-run-session" };
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back("--");
    for (int i = 0; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    std::vector<char*> raw;
    for (auto& argument : arguments)
        raw.push_back(argument.data());
    raw.push_back(nullptr);

    int status = 1;
    const pid_t child = fork();
    if (child == 0) {
        execvp(raw[0], raw.data());
        perror("dbus-run-session");
        _exit(127);
    }
    if (child > 0)
        waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace tavo::test
