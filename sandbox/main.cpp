// tavo-sandbox: the sandbox dispatch service as a program of its own. The first line on standard
// output says where it listens, so that a parent process can read the port; it runs until
// SIGTERM or SIGINT.

#include "sandbox/Sandbox.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kUsage = R"(usage: tavo-sandbox [--port N] [--rider TOKEN]... [--auto N] [--slider-style N]

The sandbox dispatch service on 127.0.0.1, for the rider client and its tests.

  --port N       listen on port N (default 0: a free port); the first line of output is
                 "listening on http://127.0.0.1:PORT"
  --rider TOKEN  start with a rider signed in with this token (may be repeated)
  --auto N       move every ride one step on after each N pings of its rider
  --slider-style N  how the product slider stacks the products: 0 one stop each (default),
                 1 and 2 under their parent product, 3 by group
  --help         show this text

Point the client at the printed URL; drive rides and faults with the endpoints under
/sandbox/ (see README.md, "Trying the sandbox").
)";

int usageError(const std::string& message)
{
    std::cerr << "tavo-sandbox: " << message << "\n\n" << kUsage;
    return 2;
}

std::optional<int> number(const char* text)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (!text[0] || *end || value < 0 || value > 65535)
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

int main(int argc, char** argv)
{
    // A pin dropped anywhere has an address, wherever the client stands.
    tavo::sandbox::Sandbox::Options options { .streetsEverywhere = true };
    std::vector<std::string> riders;
    int sliderStyle = 0;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (arg != "--port" && arg != "--rider" && arg != "--auto" && arg != "--slider-style")
            return usageError("unknown option " + std::string(arg));
        if (i + 1 >= argc)
            return usageError(std::string(arg) + " needs a value");
        const char* value = argv[++i];
        if (arg == "--rider") {
            riders.emplace_back(value);
            continue;
        }
        auto n = number(value);
        if (!n || (arg == "--slider-style" && *n > 3))
            return usageError(std::string(arg) + " needs a number" + (arg == "--slider-style" ? " from 0 to 3" : "")
                + ", not " + value);
        if (arg == "--slider-style")
            sliderStyle = *n;
        else
            (arg == "--port" ? options.port : options.autoAdvancePings) = *n;
    }

    // The signals are taken by sigwait below: blocked before any thread starts, so that every
    // server thread inherits the mask and none of them is interrupted.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that hangs up leaves the server writing to a closed socket: that write must fail,
    // not end the program.
    std::signal(SIGPIPE, SIG_IGN);

    tavo::sandbox::Sandbox sandbox(options);
    try {
        sandbox.start();
    } catch (const std::exception& error) {
        std::cerr << "tavo-sandbox: " << error.what() << "\n";
        return 1;
    }
    for (const auto& token : riders)
        sandbox.seedRider(token);
    sandbox.setSliderStyle(sliderStyle);
    std::cout << "listening on " << sandbox.baseUrl() << std::endl;

    int signal = 0;
    sigwait(&stopSignals, &signal);
    sandbox.stop();
    return 0;
}
