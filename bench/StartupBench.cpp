// Start-up: the program started against the sandbox service, timed from the start of its process
// to the moment its first ping reaches the service, and its resident memory once it is pinging;
// against the anchor, a minimal program linked with the same libraries that sends one libcurl
// request (bench/startup/StartupAnchor.cpp), timed to the arrival of that request, in the same run.
//
// Both sides run as processes of their own, started and timed the same way, against one sandbox
// in this process. The timed start is a signed-in rider's: the program opens a copy of a data
// directory that one earlier start left behind, the token and the install identifier already in
// its keychain, as a rider finds it on every start after signing in. The first start after
// installing (a fresh data directory: the install identifier made and the token from the command
// line saved, each written and flushed to disk before the ping) is reported beside it.

#include "BenchSupport.h"

#include "sandbox/Sandbox.h"

#include <fcntl.h>
#include <fstream>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kToken = "bench-rider";

// The service runs on another machine, not on the rider's phone: given more than one CPU, the
// programs timed run on all but the last and the sandbox answers them from the last, so that its
// work on the requests a program sends before its ping is not timed as the program's.
struct CpuSplit {
    cpu_set_t programs;
    cpu_set_t service;
    bool split = false;
};

CpuSplit splitCpus()
{
    CpuSplit cpus;
    sched_getaffinity(0, sizeof cpus.programs, &cpus.programs);
    cpus.service = cpus.programs;
    int last = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &cpus.programs))
            last = cpu;
    }
    if (CPU_COUNT(&cpus.programs) < 2)
        return cpus;
    CPU_CLR(last, &cpus.programs);
    CPU_ZERO(&cpus.service);
    CPU_SET(last, &cpus.service);
    cpus.split = true;
    return cpus;
}

const CpuSplit& cpuSplit()
{
    static const CpuSplit cpus = splitCpus();
    return cpus;
}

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
    // The child takes the CPUs of the thread that starts it.
    sched_setaffinity(0, sizeof(cpu_set_t), &cpuSplit().programs);
    int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    sched_setaffinity(0, sizeof(cpu_set_t), &cpuSplit().service);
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

std::filesystem::path scratchDirectory(const std::string& name)
{
    auto path = std::filesystem::temp_directory_path() / ("tavo-startup-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::remove_all(path);
    return path;
}

void BM_StartupToFirstPing(benchmark::State& state)
{
    // The sandbox's threads take the CPUs of the thread that starts them.
    sched_setaffinity(0, sizeof(cpu_set_t), &cpuSplit().service);
    tavo::sandbox::Sandbox sandbox;
    sandbox.start();
    tavo::bench::TemporaryDataDirectory scratch;
    std::string url = sandbox.baseUrl();
    std::vector<double> ours, firstStart, anchor, residentMB;
    int round = 0;
    auto startOurs = [&](const std::filesystem::path& dataDir, std::vector<double>& into) {
        into.push_back(timeToArrival(sandbox,
            { TAVO_RIDER_PROGRAM, "--headless", "--server", url, "--token", kToken, "--data-dir", dataDir.string() },
            true, [&](pid_t pid) {
                // Settled: a moment of pinging, then the peak so far.
                usleep(200000);
                residentMB.push_back(statusKilobytes(pid, "VmHWM:") / 1024.0);
            }));
    };
    // What a first start leaves behind, ended as the rider ends it.
    auto signedIn = scratchDirectory("signed-in");
    std::filesystem::create_directories(signedIn);
    startOurs(signedIn, firstStart);
    auto runOurs = [&] {
        auto dataDir = scratchDirectory(std::to_string(round++));
        std::filesystem::copy(signedIn, dataDir, std::filesystem::copy_options::recursive);
        startOurs(dataDir, ours);
        std::filesystem::remove_all(dataDir);
    };
    auto runFirstStart = [&] {
        auto dataDir = scratchDirectory(std::to_string(round++));
        std::filesystem::create_directories(dataDir);
        startOurs(dataDir, firstStart);
        std::filesystem::remove_all(dataDir);
    };
    auto runAnchor = [&] { anchor.push_back(timeToArrival(sandbox, { TAVO_STARTUP_ANCHOR, url }, false, [](pid_t) {})); };
    runOurs(); // Warm the page cache for both programs.
    runAnchor();
    ours.clear();
    firstStart.clear();
    anchor.clear();
    residentMB.clear();
    for (auto _ : state) {
        runAnchor();
        runOurs();
        state.SetIterationTime(ours.back());
        runFirstStart();
    }
    std::filesystem::remove_all(signedIn);
    double oursS = median(ours), anchorS = median(anchor), firstS = median(firstStart);
    double ratio = oursS / anchorS;
    state.counters["ours_ms"] = oursS * 1e3;
    state.counters["anchor_ms"] = anchorS * 1e3;
    state.counters["ratio_vs_anchor"] = ratio;
    state.counters["target_ratio"] = 1.3;
    state.counters["first_start_ms"] = firstS * 1e3;
    state.counters["first_start_ratio"] = firstS / anchorS;
    double peak = *std::max_element(residentMB.begin(), residentMB.end());
    state.counters["resident_MB"] = peak;
    char label[160];
    std::snprintf(label, sizeof label, "target: ratio <= 1.30 (%s), resident < 60 MB (%s)",
        ratio <= 1.3 ? "met" : "MISSED", peak < 60 ? "met" : "MISSED");
    state.SetLabel(label);
}
BENCHMARK(BM_StartupToFirstPing)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
