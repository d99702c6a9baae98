/*
 * Runs a shell command, reading its output to the end before collecting its exit status.
 */
#include "support/RunCommand.h"

#include <cstdio>
#include <sys/wait.h>

namespace tavo::test {

CommandResult runCommand(const std::string& command)
{
    CommandResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        result.output.append(buffer, n);
    int raw = ::pclose(pipe);
    // The raw value is a wait status: on Linux, exit code 3 arrives as 768.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

} // namespace tavo::test
