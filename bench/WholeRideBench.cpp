// The whole ride against one sandbox service in this process, each path beside its anchor measured
// in the same run:
//
// - the program's peak resident memory over a whole ride in its window (a private Xvfb server, or
//   SDL's offscreen driver where there is none), driven by its ride commands (--commands) as the
//   window's end-to-end test drives it (a product, the destination, a cancelled request, the trip's
//   actions, a new destination, the payment change, the receipt and the rating), against the peak
//   of the start-up anchor (a minimal program linked with the same libraries that makes one
//   request, bench/startup); target under 60 MB for the program;
// - the same over a new rider's whole journey in the window (tests/apps/rider/Journey.h, as the
//   journey's end-to-end test takes it, with the friend's program beside it); target under 60 MB;
// - the CPU time the program in its window uses per wall time while the looking screen shows
//   moving vehicles (a ping every second, each moving them on), against the same program headless
//   over the same wall time, and beside it the program in its window with the sandbox it starts
//   itself (its pings at their default interval), the two in one process; target under 2% of one
//   core for both;
// - the time from the tap on the confirm step's request button to "Pickup" arriving at the
//   service, in the application composed as the program composes it (real clock, real HTTP),
//   against one bare libcurl round trip of the same bytes to the same service; target within 1.2x.
//
// Peak memory is the kernel's (the program's VmHWM at the end of the ride, the anchor's ru_maxrss),
// with the split of the highest sample of /proc/PID/smaps_rollup (every 50 ms) into anonymous
// memory and mapped files; CPU time is utime + stime of /proc/PID/stat.

#include "BareCurlClient.h"
#include "BenchSupport.h"

#include "Composition.h"
#include "ApplicationLaunch.h"
#include "apps/rider/Journey.h"
#include "apps/rider/WindowRide.h"
#include "apps/rider/XvfbServer.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/location/Location.h"
#include "platform/location/LocationSource.h"
#include "platform/net/HttpRequestOperation.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "rider/App/RQAppDelegateRider.h"
#include "rider/App/RQPushNotifications.h"
#include "rider/Models/RQRider.h"
#include "sandbox/Sandbox.h"

#include <curl/curl.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using tavo::sandbox::RideState;

constexpr const char* kToken = "bench-rider";
constexpr const char* kDevice = "37.7749,-122.4194";

// A program of its own: its standard input a pipe the benchmark writes commands to, its output
// discarded.
class Program {
public:
    explicit Program(const std::vector<std::string>& arguments)
    {
        int input[2];
        if (::pipe(input) != 0)
            throw std::runtime_error("no pipe");
        std::vector<char*> argv;
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int error = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        m_input = input[1];
        if (error != 0)
            throw std::runtime_error("cannot start " + arguments[0]);
    }
    ~Program()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_input);
    }

    void command(const std::string& line)
    {
        const std::string text = line + "\n";
        if (::write(m_input, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            throw std::runtime_error("the program no longer reads its commands");
    }
    // CPU seconds used so far (user and system).
    double cpuSeconds() const
    {
        std::ifstream stat("/proc/" + std::to_string(m_pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The fields after the command's name, which is in parentheses and may hold spaces.
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        double ticks = 0;
        for (int index = 3; fields >> field; ++index) {
            if (index == 14 || index == 15)
                ticks += std::stod(field);
            if (index == 15)
                break;
        }
        return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    // Its resident memory now, from /proc/PID/smaps_rollup: all of it, and the part that is
    // anonymous (heap, stacks, bitmaps) rather than mapped from files (code, data files, fonts).
    struct Resident {
        double totalMegabytes { 0 };
        double anonymousMegabytes { 0 };
    };
    static Resident residentOf(pid_t pid)
    {
        std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
        Resident now;
        std::string key;
        double kilobytes = 0;
        std::string unit;
        while (rollup >> key) {
            if (key != "Rss:" && key != "Anonymous:") {
                rollup.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
                continue;
            }
            rollup >> kilobytes >> unit;
            (key == "Rss:" ? now.totalMegabytes : now.anonymousMegabytes) = kilobytes / 1024.0;
        }
        return now;
    }
    // Ends it politely; its peak resident memory in megabytes.
    double endAndPeakMegabytes()
    {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        rusage usage {};
        ::wait4(m_pid, &status, 0, &usage);
        m_pid = -1;
        return static_cast<double>(usage.ru_maxrss) / 1024.0;
    }

private:
    pid_t m_pid { -1 };
    int m_input { -1 };
};

// The environment of a program in a window: the private X server's display, or SDL's offscreen
// driver where Xvfb is not installed.
std::vector<std::string> windowEnvironment(const tavo::test::XvfbServer* server)
{
    if (server)
        return { "/usr/bin/env", "DISPLAY=" + server->display(), "SDL_VIDEODRIVER=x11" };
    return { "/usr/bin/env", "SDL_VIDEODRIVER=offscreen" };
}

// The program's arguments against the service at `url`, or against a sandbox of its own when `url`
// is empty.
std::vector<std::string> riderArguments(const std::string& url, const std::filesystem::path& dataDir, bool window)
{
    std::vector<std::string> arguments { TAVO_RIDER_PROGRAM, "--token", kToken, "--data-dir", dataDir.string(),
        "--location", kDevice };
    if (!url.empty())
        arguments.insert(arguments.end(), { "--server", url, "--tiles", url + "/tiles/{z}/{x}/{y}.png" });
    arguments.push_back(window ? "--commands" : "--headless");
    return arguments;
}

// Samples a program's resident memory every 50 ms on a thread of its own, keeping the sample with
// the most: where the peak splits between anonymous memory and mapped files. With
// TAVO_BENCH_PEAK_SMAPS=FILE set, the program's whole /proc/PID/smaps at that sample is written
// to FILE, mapping by mapping, for finding where the peak goes.
class ResidentSampler {
public:
    explicit ResidentSampler(pid_t program)
        : m_thread([this, program] {
            const char* smapsOut = std::getenv("TAVO_BENCH_PEAK_SMAPS");
            while (!m_stop) {
                const auto now = Program::residentOf(program);
                bool higher = false;
                {
                    std::lock_guard lock(m_mutex);
                    higher = now.totalMegabytes > m_highest.totalMegabytes;
                    if (higher)
                        m_highest = now;
                }
                if (higher && smapsOut) {
                    // Read as a stream: the kernel gives /proc files no size to copy by.
                    std::ifstream smaps("/proc/" + std::to_string(program) + "/smaps");
                    std::ofstream(smapsOut) << smaps.rdbuf();
                }
                std::this_thread::sleep_for(50ms);
            }
        })
    {
    }
    ~ResidentSampler() { stop(); }
    // Stops sampling; the highest sample.
    Program::Resident stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        std::lock_guard lock(m_mutex);
        return m_highest;
    }

private:
    std::atomic<bool> m_stop { false };
    std::mutex m_mutex; // Guards m_highest.
    Program::Resident m_highest;
    std::thread m_thread; // Last: starts once the rest is ready.
};

bool waitUntil(const std::function<bool()>& reached, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!reached()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

std::size_t countOf(const tavo::sandbox::Sandbox& sandbox, const std::string& type)
{
    std::size_t count = 0;
    for (const auto& message : sandbox.messages())
        count += message.messageType == type;
    return count;
}

// A fresh data directory under the benchmark's own.
std::filesystem::path freshDataDir(const std::string& name)
{
    auto directory = std::filesystem::temp_directory_path() / ("tavo-ride-bench-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    return directory;
}

double anchorPeakMegabytes(const std::string& url)
{
    Program anchor({ TAVO_STARTUP_ANCHOR, url });
    // It ends by itself after its request.
    return anchor.endAndPeakMegabytes();
}

// The program's peak resident memory so far (the kernel's high-water mark), in megabytes.
double peakMegabytesOf(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:"))
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// The peaks of a benchmark's iterations against the anchor's, with the highest sample's split:
// what the program allocated, and the pages of its code, the libraries' and the data files it
// maps. Target under 60 MB.
void reportPeak(benchmark::State& state, const std::vector<double>& ours, const std::vector<double>& anchors,
    const Program::Resident& split, bool onXvfb)
{
    if (ours.empty() || anchors.empty())
        return;
    const double peak = *std::max_element(ours.begin(), ours.end());
    const double anchor = *std::max_element(anchors.begin(), anchors.end());
    state.counters["ours_MB"] = peak;
    state.counters["ours_anonymous_MB"] = split.anonymousMegabytes;
    state.counters["ours_mapped_files_MB"] = split.totalMegabytes - split.anonymousMegabytes;
    state.counters["anchor_MB"] = anchor;
    state.counters["ratio_vs_anchor"] = peak / anchor;
    state.counters["target_MB"] = 60;
    char label[160];
    std::snprintf(label, sizeof label, "target: peak < 60 MB (%s)%s", peak < 60 ? "met" : "MISSED",
        onXvfb ? "" : " (offscreen window: no Xvfb)");
    state.SetLabel(label);
}

// TAVO_BENCH_WRAP="heaptrack -o FILE" (say) runs the program under another (a profiler, to find
// where its memory goes; scripts/function-order's recording build): its words go before the
// program's. The figures are then the other program's, not ours.
void appendWrap(std::vector<std::string>& arguments)
{
    if (const char* wrap = std::getenv("TAVO_BENCH_WRAP")) {
        std::istringstream words(wrap);
        for (std::string word; words >> word;)
            arguments.push_back(word);
    }
}

void BM_WholeRidePeakMemory(benchmark::State& state)
{
    tavo::sandbox::Sandbox sandbox({ .streetsEverywhere = true });
    sandbox.start();
    const auto server = tavo::test::XvfbServer::start();
    std::vector<double> ours;
    std::vector<double> anchors;
    Program::Resident split;
    for (auto _ : state) {
        sandbox.reset();
        sandbox.seedRider(kToken);
        sandbox.addOrganisationProfile(kToken, tavo::test::kRideOrganisation);
        // Pings a second apart; the ride moves on when the rider has done what each step asks.
        sandbox.setPingInterval(1000ms);
        const auto dataDir = freshDataDir("memory");
        // The program's lines are read; what it says on standard error is not the benchmark's.
        std::vector<std::string> arguments { "/bin/sh", "-c", "exec \"$@\" 2>/dev/null", "sh" };
        for (const auto& argument : windowEnvironment(server.get()))
            arguments.push_back(argument);
        appendWrap(arguments);
        for (const auto& argument : riderArguments(sandbox.baseUrl(), dataDir, true))
            arguments.push_back(argument);
        arguments.insert(arguments.end(), { "--routing", sandbox.baseUrl() });
        tavo::test::ChildProcess program(arguments);
        ResidentSampler sampler(program.pid());
        tavo::test::WindowRide ride(program,
            { .advanceTo = [&](const char* to) { sandbox.advanceTo(kToken, *tavo::sandbox::rideStateNamed(to)); }, .step = {} });
        if (const auto failed = ride.take()) {
            const auto& lines = program.lines();
            const std::string error = *failed + " (last line: " + (lines.empty() ? std::string("none") : lines.back()) + ")";
            state.SkipWithError(error.c_str());
            return;
        }
        if (const auto highest = sampler.stop(); highest.totalMegabytes > split.totalMegabytes)
            split = highest;
        ours.push_back(peakMegabytesOf(program.pid()));
        program.kill(SIGTERM);
        program.wait();
        anchors.push_back(anchorPeakMegabytes(sandbox.baseUrl()));
        std::filesystem::remove_all(dataDir);
        state.SetIterationTime(1);
    }
    reportPeak(state, ours, anchors, split, server != nullptr);
}
BENCHMARK(BM_WholeRidePeakMemory)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// With TAVO_BENCH_STEPS set, the program's resident memory after each step of the journey, on
// standard error: where it grows. With TAVO_BENCH_STEPS=DIR, its whole /proc/PID/smaps after each
// step too, as DIR/STEP.smaps.
void reportStep(pid_t program, const std::string& step)
{
    const char* steps = std::getenv("TAVO_BENCH_STEPS");
    if (!steps)
        return;
    const auto now = Program::residentOf(program);
    std::fprintf(stderr, "%-22s resident %6.1f MB, anonymous %6.1f MB, peak %6.1f MB\n", step.c_str(),
        now.totalMegabytes, now.anonymousMegabytes, peakMegabytesOf(program));
    if (std::filesystem::is_directory(steps)) {
        std::ifstream smaps("/proc/" + std::to_string(program) + "/smaps");
        std::ofstream(std::filesystem::path(steps) / (step + ".smaps")) << smaps.rdbuf();
    }
}

// The same over a new rider's whole journey (Journey.h): the sign-up with a photo and a card, the
// ride with a promotion code, the mobile confirmation, a cancel, the share, the fare split with a
// friend's program, the payment change and the rating, the history, a message's link, a help
// ticket with a photo, the profile, a log-out and a log-in. Target under 60 MB.
void BM_JourneyPeakMemory(benchmark::State& state)
{
    tavo::sandbox::Sandbox sandbox({ .streetsEverywhere = true });
    sandbox.start();
    const auto server = tavo::test::XvfbServer::start();
    httplib::Client control(sandbox.baseUrl());
    std::vector<double> ours;
    std::vector<double> anchors;
    Program::Resident split;
    for (auto _ : state) {
        using namespace tavo::test;
        sandbox.reset();
        sandbox.seedRider(kJourneyFriend);
        sandbox.setPingInterval(std::chrono::milliseconds(kJourneyPingIntervalMs));
        control.Post(std::string("/sandbox/mobile?token=") + kJourneyFriend + "&number=" + kJourneyFriendMobile
                + "&country=US&confirmed=true",
            "", "text/plain");
        const auto dataDir = freshDataDir("journey");
        const auto riderData = dataDir / "rider";
        const auto pictures = dataDir / "Pictures";
        std::filesystem::create_directories(riderData);
        std::filesystem::create_directories(pictures);
        std::ofstream(dataDir / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << pictures.string() << "\"\n";
        if (!platform::Image::withColor(platform::Color::rgb(0.8, 0.4, 0.2), { 480, 640 })->writePng(pictures / kJourneyPortrait)
            || !platform::Image::withColor(platform::Color::rgb(0.2, 0.5, 0.8), { 300, 400 })->writePng(pictures / kJourneyReceiptPhoto)) {
            state.SkipWithError("the pictures were not written");
            return;
        }
        std::ofstream(riderData / "UserDefaults.json") << kJourneyUserDefaults;

        std::vector<std::string> arguments { "/bin/sh", "-c", "exec \"$@\" 2>/dev/null", "sh" };
        for (const auto& argument : windowEnvironment(server.get()))
            arguments.push_back(argument);
        // No session bus, as the end-to-end test's desktop: the address book says so at once.
        arguments.insert(arguments.end(),
            { "XDG_CONFIG_HOME=" + dataDir.string(),
                "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (dataDir / "no-session-bus").string() });
        appendWrap(arguments);
        arguments.insert(arguments.end(),
            { TAVO_RIDER_PROGRAM, "--commands", "--server", sandbox.baseUrl(), "--support",
                sandbox.baseUrl() + "/support", "--tiles", sandbox.baseUrl() + "/tiles/{z}/{x}/{y}.png",
                "--routing", sandbox.baseUrl(), "--data-dir", riderData.string(), "--location",
                kJourneyDeviceLocation });
        ChildProcess program(arguments);
        ResidentSampler sampler(program.pid());
        Journey journey(program, sandbox.baseUrl(),
            { .step = [&](const std::string& name) { reportStep(program.pid(), name); },
                .startFriend = [&]() -> std::unique_ptr<ChildProcess> {
                    auto friendProgram = std::make_unique<ChildProcess>(std::vector<std::string> { "/bin/sh",
                        "-c", "exec \"$@\" 2>/dev/null", "sh", TAVO_RIDER_PROGRAM, "--headless", "--server",
                        sandbox.baseUrl(), "--data-dir", (dataDir / kJourneyFriend).string(), "--token",
                        kJourneyFriend, "--location", kJourneyDeviceLocation });
                    return Journey::wrote(*friendProgram, "status Looking", 0) ? std::move(friendProgram)
                                                                               : nullptr;
                } });
        if (const auto failed = journey.take()) {
            state.SkipWithError(failed->c_str());
            return;
        }
        if (const auto highest = sampler.stop(); highest.totalMegabytes > split.totalMegabytes)
            split = highest;
        ours.push_back(peakMegabytesOf(program.pid()));
        program.kill(SIGTERM);
        program.wait();
        if (auto* friendProgram = journey.friendProgram()) {
            friendProgram->kill(SIGTERM);
            friendProgram->wait();
        }
        anchors.push_back(anchorPeakMegabytes(sandbox.baseUrl()));
        std::filesystem::remove_all(dataDir);
        state.SetIterationTime(1);
    }
    reportPeak(state, ours, anchors, split, server != nullptr);
}
BENCHMARK(BM_JourneyPeakMemory)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// CPU seconds per wall second of `program` over `window`, after it has settled.
double cpuShare(Program& program, std::chrono::seconds window)
{
    const double before = program.cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(window);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return (program.cpuSeconds() - before) / wall;
}

void BM_LookingScreenIdleCpu(benchmark::State& state)
{
    constexpr auto kWindow = 20s;
    tavo::sandbox::Sandbox sandbox;
    sandbox.start();
    const auto server = tavo::test::XvfbServer::start();
    double ours = 0;
    double anchor = 0;
    double ownSandbox = 0;
    enum class Run { Window, Headless, WindowWithOwnSandbox };
    for (auto _ : state) {
        for (const Run run : { Run::Window, Run::Headless, Run::WindowWithOwnSandbox }) {
            const bool window = run != Run::Headless;
            const bool own = run == Run::WindowWithOwnSandbox;
            sandbox.reset();
            sandbox.seedRider(kToken);
            // The vehicles move on at each ping.
            sandbox.setPingInterval(1000ms);
            std::vector<std::string> arguments;
            if (window)
                arguments = windowEnvironment(server.get());
            const auto dataDir = freshDataDir(own ? "own-sandbox" : window ? "window" : "headless");
            for (const auto& argument : riderArguments(own ? std::string() : sandbox.baseUrl(), dataDir, window))
                arguments.push_back(argument);
            Program program(arguments);
            if (own) {
                // Its own sandbox answers its pings at the default interval; nothing here sees them.
                std::this_thread::sleep_for(8s);
            } else if (!waitUntil([&] { return countOf(sandbox, "PingClient") >= 3; }, 30s)) {
                state.SkipWithError("the program did not ping");
                return;
            }
            std::this_thread::sleep_for(3s); // The map's tiles, the vehicles' pictures.
            const double share = cpuShare(program, kWindow);
            (own ? ownSandbox : window ? ours : anchor) = share;
            program.endAndPeakMegabytes();
            std::filesystem::remove_all(dataDir);
        }
        state.SetIterationTime(static_cast<double>(kWindow.count()));
    }
    state.counters["ours_percent_of_a_core"] = ours * 100;
    // The program with the sandbox it starts when given no service, its pings at their default
    // interval: both in one process.
    state.counters["ours_with_own_sandbox_percent"] = ownSandbox * 100;
    state.counters["anchor_percent_of_a_core"] = anchor * 100;
    state.counters["ratio_vs_anchor"] = anchor > 0 ? ours / anchor : 0;
    state.counters["target_percent"] = 2;
    const bool met = ours * 100 < 2 && ownSandbox * 100 < 2;
    char label[160];
    std::snprintf(label, sizeof label, "target: under 2%% of a core, with its own sandbox too (%s)%s", met ? "met" : "MISSED",
        server ? "" : " (offscreen window: no Xvfb)");
    state.SetLabel(label);
}
BENCHMARK(BM_LookingScreenIdleCpu)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// --- The request tap, in this process.

// Where a finger taps the visible view: its centre, in the screen's space; nothing when it is not
// on the screen.
std::optional<platform::Point> screenPointOf(const std::string& identifier)
{
    auto view = platform::Accessibility::findOnScreen(identifier);
    if (!view || !platform::Accessibility::isVisibleOnScreen(*view))
        return std::nullopt;
    auto window = view->window();
    return window->layer()->transformToSuperlayer().apply(view->convertPoint(view->bounds().center(), nullptr));
}

// A finger down and up at a point of the screen.
void touch(platform::Point point)
{
    platform::Window::sendScreenTouch(0, platform::TouchPhase::Began, point);
    platform::Window::sendScreenTouch(0, platform::TouchPhase::Ended, point);
}

// Taps the visible view at its centre; false when it is not on the screen.
bool tap(const std::string& identifier)
{
    const auto point = screenPointOf(identifier);
    if (point)
        touch(*point);
    return point.has_value();
}

// Runs the main run loop on the real clock until `reached`, or `limit`.
bool runUntil(const std::function<bool()>& reached, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!reached()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        platform::RunLoop::main().runUntil(reached, 10ms);
        platform::Window::layoutVisibleWindows();
    }
    return true;
}

void BM_RequestTapToPickup(benchmark::State& state)
{
    tavo::bench::TemporaryDataDirectory scratch;
    tavo::sandbox::Sandbox sandbox({ .streetsEverywhere = true });
    sandbox.start();
    sandbox.seedRider(kToken);
    sandbox.setPingInterval(500ms);
    const auto url = sandbox.baseUrl();
    platform::Screen::main().setSize(platform::Screen::kSize375x667);
    tavo::app::composeRiderApplication({ .dispatchBaseURL = url, .geocodingURL = url });
    auto& device = platform::LocationSource::shared();
    device.setAnswerToAuthorizationRequest(platform::AuthorizationStatus::AuthorizedWhenInUse);
    device.pushLocation(platform::Location({ 37.7749, -122.4194 }));
    rider::RQSharedRider()->setToken(kToken);
    // A rider who was asked about notifications already: no push explanation over the screen.
    rider::RQPushNotifications::sharedInstance()->setRegistrationForRemoteNotificationsAttempted(true);
    auto delegate = tavo::app::launchRiderApplication(std::nullopt);

    std::vector<double> ours;
    // The main thread's share: from the touch until the tap's turn is over (the dispatching
    // display included).
    std::vector<double> turns;
    std::string requestBody;
    // Each round: back to looking, the callout, the confirm step in place, then the timed tap.
    auto round = [&]() -> bool {
        sandbox.advanceTo(kToken, RideState::Looking);
        const auto callout = [] {
            auto view = platform::Accessibility::findOnScreen("set pickup location button");
            return view && platform::Accessibility::isVisibleOnScreen(*view);
        };
        runUntil(callout, 20s);
        runUntil([] { return false; }, 1500ms); // The screen settles after the first answers.
        if (!tap("set pickup location button")
            || !runUntil([] { return platform::Accessibility::findOnScreen("confirm.request") != nullptr; }, 5s))
            return false;
        runUntil([] { return false; }, 1000ms); // The confirm step slides in.
        // Found before the clock starts, as a finger finds the button by looking; copied before
        // it starts too: the log grows with every ping.
        const auto point = screenPointOf("confirm.request");
        if (!point)
            return false;
        std::size_t expected = sandbox.messages().size() + 1;
        const auto start = std::chrono::steady_clock::now();
        touch(*point);
        turns.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
        // The main thread does what the tap asks, the message goes out from a worker; a ping
        // may come in just before it. The service notes when the message arrived, so the time
        // does not depend on when this loop looks.
        for (;;) {
            platform::RunLoop::main().runPending();
            if (sandbox.waitForMessages(expected, 1ms)) {
                const auto all = sandbox.messages();
                if (all[expected - 1].messageType == "Pickup") {
                    ours.push_back(std::chrono::duration<double, std::nano>(all[expected - 1].receivedAt - start).count());
                    requestBody = all[expected - 1].body;
                    break;
                }
                ++expected;
            }
            if (std::chrono::steady_clock::now() - start > 5s)
                return false;
        }
        // The answer, and the dispatching display, before the next round.
        return runUntil([] { return platform::HttpRequestOperation::unansweredCount() == 0; }, 5s);
    };
    if (!round()) { // Warm the connections and the screens.
        state.SkipWithError("the request did not go out");
        return;
    }
    ours.clear();
    turns.clear();

    // The anchor: the same bytes, sent as a ping so that no ride is asked for, on a kept handle.
    // It is measured after each of our rounds rather than once at the end, so that both see the
    // same load of a machine shared with other work, which changes from second to second.
    auto pingBody = platform::Json::parse(requestBody);
    pingBody["messageType"] = "PingClient";
    const auto body = pingBody.dump();
    tavo::bench::BareCurlClient curl(url, kToken);
    auto anchor = [&] { benchmark::DoNotOptimize(platform::Json::parse(curl.post(body))); };
    for (int i = 0; i < 10; ++i)
        anchor();
    std::vector<double> anchors;
    for (auto _ : state) {
        if (!round()) {
            state.SkipWithError("the request did not go out");
            return;
        }
        state.SetIterationTime(ours.back() / 1e9);
        anchors.push_back(tavo::bench::nanosecondsPerCall(anchor, 4));
    }
    std::sort(anchors.begin(), anchors.end());
    const double anchorNs = anchors[anchors.size() / 2];
    std::sort(ours.begin(), ours.end());
    const double oursNs = ours[ours.size() / 2];
    std::sort(turns.begin(), turns.end());
    state.counters["ours_ns"] = oursNs;
    state.counters["tap_turn_ns"] = turns[turns.size() / 2];
    state.counters["anchor_ns"] = anchorNs;
    state.counters["ratio_vs_anchor"] = oursNs / anchorNs;
    state.counters["target_ratio"] = 1.2;
    state.SetLabel(tavo::bench::describeTarget(tavo::bench::Target::ratioAtMost(1.2), oursNs, oursNs / anchorNs));
    delegate.reset();
}
BENCHMARK(BM_RequestTapToPickup)->UseManualTime()->Iterations(10)->Unit(benchmark::kMicrosecond);

} // namespace
