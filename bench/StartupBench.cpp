// Start-up: the program started against the sandbox service, timed from the start of its process
// to the moment its first ping reaches the service, and its resident memory once it is pinging;
// against the anchor, a minimal program linked with the same libraries that sends one libcurl
// request (bench/startup/StartupAnchor.cpp), timed to the arrival of that request, in the same run.
//
// Both sides run as processes of their own, started and timed the same way, against one sandbox
// in this process. The program runs headless on a fresh data directory each time, with a token,
// so nothing stands between its start and its initial ping but its own start-up.

#include "BenchSupport.h"

#include "sandbox/Sandbox.h"

#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kToken = "bench-rider";

pid_t spawn(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("cannot start " + arguments[0]);
    return pid;
}

// The kilobytes of one field ("VmRSS:", "VmHWM:") of a process's status.
double statusKilobytes(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field))
            return std::stod(line.substr(field.size()));
    }
    return 0;
}

// Starts `arguments`, waits until `messages` messages have reached the sandbox, and returns the
// seconds that took; `atArrival` then sees the process before it is ended.
template <class AtArrival>
double timeToArrival(tavo::sandbox::Sandbox& sandbox, const std::vector<std::string>& arguments,
    bool waitForPing, AtArrival&& atArrival)
{
    sandbox.reset();
    sandbox.seedRider(kToken);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = spawn(arguments);
    bool arrived = false;
    auto deadline = start + std::chrono::seconds(20);
    while (!arrived && std::chrono::steady_clock::now() < deadline) {
        sandbox.waitForMessages(1, std::chrono::milliseconds(1));
        for (const auto& message : sandbox.messages())
            arrived = arrived || !waitForPing || message.messageType == "PingClient";
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (arrived)
        atArrival(pid);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!arrived)
        throw std::runtime_error("nothing arrived from " + arguments[0]);
    return seconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_StartupToFirstPing(benchmark::State& state)
{
    tavo::sandbox::Sandbox sandbox;
    sandbox.start();
    tavo::bench::TemporaryDataDirectory scratch;
    std::string url = sandbox.baseUrl();
    std::vector<double> ours, anchor, residentMB;
    int round = 0;
    auto runOurs = [&] {
        auto dataDir = std::filesystem::temp_directory_path() / ("tavo-startup-" + std::to_string(getpid()) + "-" + std::to_string(round++));
        std::filesystem::create_directories(dataDir);
        ours.push_back(timeToArrival(sandbox,
            { TAVO_RIDER_PROGRAM, "--headless", "--server", url, "--token", kToken, "--data-dir", dataDir.string() },
            true, [&](pid_t pid) {
                // Settled: a moment of pinging, then the peak so far.
                usleep(200000);
                residentMB.push_back(statusKilobytes(pid, "VmHWM:") / 1024.0);
            }));
        std::filesystem::remove_all(dataDir);
    };
    auto runAnchor = [&] { anchor.push_back(timeToArrival(sandbox, { TAVO_STARTUP_ANCHOR, url }, false, [](pid_t) {})); };
    runOurs(); // Warm the page cache for both programs.
    runAnchor();
    ours.clear();
    anchor.clear();
    residentMB.clear();
    for (auto _ : state) {
        runAnchor();
        runOurs();
        state.SetIterationTime(ours.back());
    }
    double oursS = median(ours), anchorS = median(anchor);
    double ratio = oursS / anchorS;
    state.counters["ours_ms"] = oursS * 1e3;
    state.counters["anchor_ms"] = anchorS * 1e3;
    state.counters["ratio_vs_anchor"] = ratio;
    state.counters["target_ratio"] = 1.3;
    double peak = *std::max_element(residentMB.begin(), residentMB.end());
    state.counters["resident_MB"] = peak;
    char label[160];
    std::snprintf(label, sizeof label, "target: ratio <= 1.30 (%s), resident < 60 MB (%s)",
        ratio <= 1.3 ? "met" : "MISSED", peak < 60 ? "met" : "MISSED");
    state.SetLabel(label);
}
BENCHMARK(BM_StartupToFirstPing)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
