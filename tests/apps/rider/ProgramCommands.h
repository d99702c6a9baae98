#pragma once

// Giving the program's ride commands (--headless, or --commands in the window) as a tester at its
// standard input does.

#include "support/ChildProcess.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace tavo::test {

// Gives `command` until the program takes it (its answer starts with `done`), again while it says
// "not done": the screen may still be coming up, or the ping that brings it on its way. The
// answer; none when it was not taken within `limit`.
inline std::optional<std::string> giveUntilTaken(ChildProcess& program, const std::string& command, const std::string& done,
    std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!program.writeLine(command))
            return std::nullopt;
        const auto outcome = program.waitForLine(
            [&](const std::string& line) { return line.starts_with(done) || line.starts_with("not done"); });
        if (!outcome)
            return std::nullopt;
        if (outcome->starts_with(done))
            return outcome;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
}

} // namespace tavo::test
