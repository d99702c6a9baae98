#pragma once

// Runs a shell command as a process of its own and captures what it writes to standard output,
// for tests that start a program (the rider program, a probe, a reference script) rather than
// calling it in-process.
//
//   auto probe = tavo::test::runCommand(program + " --data-dir '" + dir.string() + "'");
//   ASSERT_EQ(probe.status, 0) << probe.output;

#include <string>

namespace tavo::test {

struct CommandResult {
    int status { -1 };  // The exit status; -1 when the command could not start or did not exit.
    std::string output; // Everything it wrote to standard output.
};

CommandResult runCommand(const std::string& command);

} // namespace tavo::test
