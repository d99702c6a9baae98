#pragma once

// The sandbox service as a process of its own (tavo-sandbox) with one rider, for the tests that run
// the program against it.
//
//   auto sandbox = SandboxProcess::start("TOKEN");
//   ASSERT_TRUE(sandbox);
//   ... sandbox->url ...

#include "support/ChildProcess.h"
#include "support/Programs.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavo::test {

struct SandboxProcess {
    std::unique_ptr<ChildProcess> process;
    std::string url; // "http://127.0.0.1:PORT"

    // None when it did not say where it listens.
    static std::optional<SandboxProcess> start(const std::string& token) { return startWithRiders({ token }); }
    // With several riders.
    static std::optional<SandboxProcess> startWithRiders(const std::vector<std::string>& tokens)
    {
        std::vector<std::string> arguments { TAVO_SANDBOX_PROGRAM };
        for (const auto& token : tokens)
            arguments.insert(arguments.end(), { "--rider", token });
        SandboxProcess started { std::make_unique<ChildProcess>(arguments), {} };
        const std::string prefix = "listening on ";
        auto listening = started.process->waitForLine([&](const std::string& line) { return line.starts_with(prefix); });
        if (!listening)
            return std::nullopt;
        started.url = listening->substr(prefix.size());
        return started;
    }
};

} // namespace tavo::test
