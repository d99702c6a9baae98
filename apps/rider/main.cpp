#include "Version.h"

#include "ApplicationLaunch.h"
#include "Composition.h"
#include "DataDirectoryLock.h"
#include "DesktopHost.h"
#include "HeadlessHost.h"
#include "HeadlessRider.h"
#include "HeadlessScript.h"
#include "LinkHandoff.h"
#include "TerminationSignals.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/location/Location.h"
#include "platform/location/LocationSource.h"
#include "platform/map/TileUrlTemplate.h"
#include "platform/ui/Screen.h"
#include "rider/Account/RQWelcomeVideoViewController.h"
#include "rider/App/RQAppDelegateRider.h"
#include "rider/App/RQCloudKitUtility.h"
#include "rider/App/RQDeepLinks.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQPushNotifications.h"
#include "rider/App/RQSplashViewController.h"
#include "rider/Models/RQAppVersionRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQLogs.h"

#include "sandbox/Sandbox.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <utility>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <malloc.h>
#include <strings.h>

namespace {

// glibc's defaults suit a server, not a program that lives with one big picture at a time. Each
// worker thread that allocates (tile and picture decoding, requests) would get an arena of its
// own, and each arena keeps what its thread freed: six of them held 17 MB after a ride. And the
// first full-screen bitmap freed (a transparency group, a picture) raises the size at which
// blocks are mapped on their own to its size, so later bitmaps and tiles come from the heap, whose
// freed pages then stay resident up to twice that size. Two arenas and fixed thresholds give the
// pixels back to the system when their picture or frame goes. Set before any thread starts.
void limitMallocRetention()
{
    // The main thread's arena, and one for every worker: they allocate rarely and briefly.
    mallopt(M_ARENA_MAX, 2);
    // Fixed (a set value turns glibc's adjustment off): a tile (256 KB) or a bitmap is mapped on
    // its own and unmapped when freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
}

// The drawing caches of one window: the blurred shadows and the fill outlines of the screen shown,
// about a megabyte each for a screen of 200 cards. Over a ride in the window a megabyte each made
// as few masks again as twice that did (a screen's masks are used again within a frame or two, and
// those of a screen gone by are seldom needed back before they would be dropped anyway); the
// library's larger defaults keep those of many screens gone by: some 8 MB. Pictures no
// screen shows any more are kept only while small (icons, not backgrounds): a screen shown again
// decodes its large pictures again, which takes less than a frame, rather than holding a megabyte
// or more through the whole ride.
void limitDrawingCaches()
{
    constexpr std::size_t kMasksOfAScreen = 1024 * 1024;
    platform::Context::setShadowCacheCapacity(kMasksOfAScreen);
    platform::Context::setCoverageCacheCapacity(kMasksOfAScreen);
    constexpr std::size_t kPicturesGoneBy = 512 * 1024;
    platform::Image::setNamedCacheCapacity(kPicturesGoneBy);
}

constexpr const char* kUsage = R"(usage: tavo-rider [options] [LINK]
  LINK                    a link of the program ("tavo://?action=launch"): handed to the instance
                          running on the same data directory, else opened at start
  --server URL            the dispatch server to talk to, as a build for that environment would
                          (by default a sandbox service started inside the program, whose rides
                          move on by themselves every 2 pings)
  --tiles TEMPLATE        the base map's tiles, as http://host/tiles/{z}/{x}/{y}.png (kept for later
                          runs; by default the own sandbox's tiles, and none with --server)
  --routing URL           the base URL of the routing service for driving routes (kept for later
                          runs; by default the own sandbox's, and none with --server)
  --support URL           the base URL of the help service, whose trips, topics and tickets the
                          help screens and the trip history show, as http://127.0.0.1:8000/support
                          (by default the own sandbox's, and none with --server)
  --token TOKEN           store TOKEN as the signed-in rider's token before starting (the own
                          sandbox takes any token as one of its riders); without it and without a
                          stored token the program starts signed out, at the welcome screen
  --data-dir D            keep the application's files in D (one running program per directory)
  --location LAT,LON      the device's fixed position in degrees (52.52,13.405 by default)
  --cloud-account NAME    the device is signed into a cloud account whose user record is NAME, as
                          a phone may be; riding as a guest is offered only then (by default
                          none: the desktop has no cloud account service)
  --headless              run the application without a display until SIGTERM or SIGINT; one line
                          per rider status change and per screen shown; ride commands on
                          standard input: request, cancel, rate N, tap VIEW, tap-at X Y, read VIEW,
                          type TEXT, key return|backspace, dismiss, status, sign-out, quit
  --headless --script F   drive the application's screens without a display by the script F (see
                          apps/rider/HeadlessScript.h), on a clock that runs only when it says
  --frames N              desktop: stop after N frames
  --snapshot F            desktop: write the last frame to the PNG file F when stopping
  --root-snapshots D      desktop: write a PNG of each root screen the window shows to the
                          directory D (01-splash.png, 02-panel.png, ...)
  --commands              desktop: also take the ride commands of --headless on standard input
                          (and tap VIEW, type TEXT), writing the same lines; "snapshot F" writes
                          the window's next frame to the PNG file F, then "snapshot F" as a line
  --screen WxH            the screen's size in points (375x667 by default)
  --version               print the version and exit
  --help                  print this and exit
)";

// Where the device stands when no position is given: this program has no positioning hardware.
constexpr platform::Coordinate2D kDefaultDeviceCoordinate { 52.52, 13.405 };

struct Arguments {
    bool version { false };
    bool headless { false };
    bool commands { false };
    std::optional<std::string> script;
    int frames { 0 };
    std::optional<std::string> snapshot;
    std::optional<std::string> snapshotsOnRootChange;
    std::optional<platform::Size> screen;
    std::optional<std::string> dataDir;
    platform::Coordinate2D location { kDefaultDeviceCoordinate };
    std::optional<std::string> cloudAccount;
    std::optional<std::string> server;
    std::optional<std::string> token;
    std::optional<std::string> tiles;
    std::optional<std::string> routing;
    std::optional<std::string> support;
    std::optional<std::string> link;
};

std::optional<platform::Size> parseSize(std::string_view text)
{
    auto x = text.find('x');
    if (x == std::string_view::npos)
        return std::nullopt;
    char* end = nullptr;
    std::string w(text.substr(0, x));
    std::string h(text.substr(x + 1));
    double width = std::strtod(w.c_str(), &end);
    if (*end)
        return std::nullopt;
    double height = std::strtod(h.c_str(), &end);
    if (*end || width <= 0 || height <= 0)
        return std::nullopt;
    return platform::Size { width, height };
}

// "LAT,LON" in degrees, on the globe.
std::optional<platform::Coordinate2D> parseCoordinate(std::string_view text)
{
    auto comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    std::string latitudeText(text.substr(0, comma));
    std::string longitudeText(text.substr(comma + 1));
    if (latitudeText.empty() || longitudeText.empty())
        return std::nullopt;
    char* end = nullptr;
    platform::Coordinate2D coordinate;
    coordinate.latitude = std::strtod(latitudeText.c_str(), &end);
    if (*end)
        return std::nullopt;
    coordinate.longitude = std::strtod(longitudeText.c_str(), &end);
    if (*end || !platform::isValidCoordinate(coordinate))
        return std::nullopt;
    return coordinate;
}

// The device's position service: the fixed position, and permission granted when asked.
void setUpDevicePosition(const Arguments& arguments)
{
    auto& source = platform::LocationSource::shared();
    source.setAnswerToAuthorizationRequest(platform::AuthorizationStatus::AuthorizedWhenInUse);
    source.pushLocation(platform::Location(arguments.location));
}

// An absolute http or https URL with a host: where dispatch messages can go.
bool isDispatchBaseURL(std::string_view text)
{
    auto url = platform::Url::parse(text);
    return url && (url->scheme() == "http" || url->scheme() == "https") && !url->host().empty();
}

// nullopt (with a message printed) when the arguments are wrong.
std::optional<Arguments> parseArguments(int argc, char** argv)
{
    Arguments a;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        const char* value = nullptr;
        bool takesValue = arg == "--script" || arg == "--frames" || arg == "--snapshot" || arg == "--root-snapshots" || arg == "--screen"
            || arg == "--data-dir" || arg == "--location" || arg == "--server" || arg == "--token"
            || arg == "--tiles" || arg == "--routing" || arg == "--support" || arg == "--cloud-account";
        if (takesValue) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "tavo-rider: %s needs a value\n", argv[i]);
                return std::nullopt;
            }
            value = argv[++i];
        }
        if (arg == "--version") {
            a.version = true;
        } else if (arg == "--commands") {
            a.commands = true;
        } else if (arg == "--headless") {
            a.headless = true;
        } else if (arg == "--script") {
            a.script = value;
        } else if (arg == "--frames") {
            if ((a.frames = std::atoi(value)) <= 0) {
                std::fprintf(stderr, "tavo-rider: --frames takes a positive number\n");
                return std::nullopt;
            }
        } else if (arg == "--snapshot") {
            a.snapshot = value;
        } else if (arg == "--root-snapshots") {
            a.snapshotsOnRootChange = value;
        } else if (arg == "--screen") {
            if (!(a.screen = parseSize(value))) {
                std::fprintf(stderr, "tavo-rider: --screen takes WIDTHxHEIGHT, as 375x667\n");
                return std::nullopt;
            }
        } else if (arg == "--server") {
            if (!isDispatchBaseURL(value)) {
                std::fprintf(stderr, "tavo-rider: --server takes an http or https URL, as http://127.0.0.1:8000\n");
                return std::nullopt;
            }
            a.server = value;
        } else if (arg == "--tiles") {
            if (!platform::map::TileUrlTemplate::parse(value)) {
                std::fprintf(stderr, "tavo-rider: --tiles takes a URL template with {z}, {x} and {y}, as http://127.0.0.1:8000/tiles/{z}/{x}/{y}.png\n");
                return std::nullopt;
            }
            a.tiles = value;
        } else if (arg == "--routing") {
            if (!isDispatchBaseURL(value)) {
                std::fprintf(stderr, "tavo-rider: --routing takes an http or https URL, as http://127.0.0.1:5000\n");
                return std::nullopt;
            }
            a.routing = value;
        } else if (arg == "--support") {
            if (!isDispatchBaseURL(value)) {
                std::fprintf(stderr, "tavo-rider: --support takes an http or https URL, as http://127.0.0.1:8000/support\n");
                return std::nullopt;
            }
            a.support = value;
        } else if (arg == "--token") {
            if (!*value) {
                std::fprintf(stderr, "tavo-rider: --token takes a non-empty token\n");
                return std::nullopt;
            }
            a.token = value;
        } else if (arg == "--data-dir") {
            if (!*value) {
                std::fprintf(stderr, "tavo-rider: --data-dir takes a directory, not an empty path\n");
                return std::nullopt;
            }
            a.dataDir = value;
        } else if (arg == "--cloud-account") {
            if (!*value) {
                std::fprintf(stderr, "tavo-rider: --cloud-account takes a non-empty record name\n");
                return std::nullopt;
            }
            a.cloudAccount = value;
        } else if (arg == "--location") {
            auto coordinate = parseCoordinate(value);
            if (!coordinate) {
                std::fprintf(stderr, "tavo-rider: --location takes LATITUDE,LONGITUDE in degrees, as 52.52,13.405\n");
                return std::nullopt;
            }
            a.location = *coordinate;
        } else if (!arg.starts_with("-") && !a.link) {
            if (!tavo::app::LinkHandoff::isAcceptableLink(arg)) {
                std::fprintf(stderr, "tavo-rider: %s is no link\n", argv[i]);
                return std::nullopt;
            }
            a.link = argv[i];
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else {
            std::fprintf(stderr, "tavo-rider: unknown option %s\n%s", argv[i], kUsage);
            return std::nullopt;
        }
    }
    return a;
}

// The dispatch endpoint of this run: the one given, or a sandbox service of the program's own on a
// free loopback port, which knows the rider's token.
class DispatchEndpoint {
public:
    explicit DispatchEndpoint(const Arguments& arguments)
    {
        if (arguments.server) {
            m_url = *arguments.server;
            return;
        }
        // A ride asked for moves on by itself, a step every few pings, so that it goes by.
        // A pin dropped anywhere has an address, wherever the device stands.
        m_sandbox = std::make_unique<tavo::sandbox::Sandbox>(
            tavo::sandbox::Sandbox::Options { .autoAdvancePings = 2, .streetsEverywhere = true });
        m_sandbox->start();
        m_url = m_sandbox->baseUrl();
        std::fprintf(stderr, "tavo-rider: talking to its own sandbox service at %s\n", m_url.c_str());
    }

    const std::string& url() const { return m_url; }
    // The own sandbox's map, geocoding and support services; none against a server given.
    std::string tilesURLTemplate() const { return m_sandbox ? m_url + "/tiles/{z}/{x}/{y}.png" : std::string(); }
    std::string routingURL() const { return m_sandbox ? m_url : std::string(); }
    std::string geocodingURL() const { return m_sandbox ? m_url : std::string(); }
    std::string supportBaseURL() const { return m_sandbox ? m_url + "/support" : std::string(); }
    std::string campaignBaseURL() const { return m_sandbox ? m_url : std::string(); }
    std::string webSiteBaseURL() const { return m_sandbox ? m_url : std::string(); }

    // The token the rider starts with: the one given, else the stored one, else none (a rider who
    // never signed in, or signed out, starts at the welcome screen). The program's own sandbox
    // begins empty at each start, so it is told of that token as one of its riders.
    std::optional<std::string> startingToken(const Arguments& arguments) const
    {
        if (!m_sandbox)
            return arguments.token;
        auto token = arguments.token;
        if (!token) {
            const auto& stored = rider::RQSharedRider()->token();
            if (!stored || stored->empty())
                return std::nullopt;
            token = *stored;
        }
        m_sandbox->seedRider(*token);
        return token;
    }

private:
    std::string m_url;
    std::unique_ptr<tavo::sandbox::Sandbox> m_sandbox;
};

void composeApplication(const Arguments& arguments, const DispatchEndpoint& endpoint)
{
    setUpDevicePosition(arguments);
    if (arguments.cloudAccount) {
        rider::RQCloudKitUtility::setDefaultContainer({
            .accountStatus = [](auto answer) { answer(rider::kRQCloudKitAccountStatusAvailable); },
            .fetchUserRecordName = [record = *arguments.cloudAccount](auto answer) { answer(record); },
        });
    }
    tavo::app::composeRiderApplication({
        .dispatchBaseURL = endpoint.url(),
        .tilesURLTemplate = arguments.tiles,
        .routingURL = arguments.routing,
        .fallbackTilesURLTemplate = endpoint.tilesURLTemplate(),
        .fallbackTilesAttribution = endpoint.tilesURLTemplate().empty() ? std::string() : "Sandbox streets",
        .fallbackRoutingURL = endpoint.routingURL(),
        .geocodingURL = endpoint.geocodingURL(),
        .supportBaseURL = arguments.support.value_or(endpoint.supportBaseURL()),
        .campaignBaseURL = endpoint.campaignBaseURL(),
        .webSiteBaseURL = endpoint.webSiteBaseURL(),
    });
    if (auto token = endpoint.startingToken(arguments)) {
        rider::RQSharedRider()->setToken(*token);
        // A rider handed over by token signed up elsewhere, and the sign-up asked about
        // notifications: the request screen does not explain them again.
        rider::RQPushNotifications::sharedInstance()->setRegistrationForRemoteNotificationsAttempted(true);
    }
}

// Why the program can do nothing with `link`, or none when it knows what the link asks (even if it
// can act on it only once the request panel shows).
std::optional<std::string> whyLinkNotUnderstood(std::string_view link)
{
    if (rider::RQDirectionsRequest::fromURL(link))
        return std::nullopt;
    // The scheme and the action are told apart ignoring case.
    if (::strncasecmp(std::string(link).c_str(), "tavo:", 5) != 0)
        return "not a tavo:// link";
    auto parameters = rider::RQDeepLinkQueryDictionary(link);
    auto value = [&parameters](const char* key, const char* shortKey) {
        auto found = parameters.find(key);
        if (found == parameters.end())
            found = parameters.find(shortKey);
        return found == parameters.end() ? std::string() : found->second;
    };
    auto action = value("action", "a");
    auto is = [&action](std::initializer_list<const char*> names) {
        return std::ranges::any_of(names, [&action](const char* name) { return ::strcasecmp(action.c_str(), name) == 0; });
    };
    if (action.empty() || is({ "launch", "l", "setpickup", "sp" }))
        return std::nullopt;
    if (is({ "applypromo", "ap" }))
        return value("promo", "p").empty() ? std::optional<std::string>("no promotion code (promo=CODE)") : std::nullopt;
    return "unknown action \"" + action + "\" (launch, applypromo or setpickup)";
}

// The links of this run, written to `out` when there is one, with a line saying so when the
// program cannot tell what one asks: the one it started with (already opened at launch) and those that later starts
// hand over, which the application opens as URLs. They wait as the pending link until the request
// panel can act on them.
class RunLinks {
public:
    RunLinks(const Arguments& arguments, FILE* out, std::shared_ptr<rider::RQAppDelegateRider> delegate)
        : m_out(out)
        , m_delegate(std::move(delegate))
    {
        if (arguments.link)
            describe(*arguments.link);
        std::string error;
        m_listener = tavo::app::LinkHandoff::listen(tavo::app::LinkHandoff::socketPath(platform::dataDirectory()),
            [this](const std::string& link) {
                describe(link);
                m_delegate->applicationOpenURL(link, std::nullopt);
            },
            &error);
        if (!m_listener)
            std::fprintf(stderr, "tavo-rider: links of later starts will not arrive: %s\n", error.c_str());
    }

private:
    void describe(const std::string& link)
    {
        if (!m_out)
            return;
        std::fprintf(m_out, "link: %s\n", link.c_str());
        if (auto why = whyLinkNotUnderstood(link))
            std::fprintf(m_out, "link not understood: %s\n", why->c_str());
        std::fflush(m_out);
    }

    FILE* m_out;
    std::shared_ptr<rider::RQAppDelegateRider> m_delegate;
    std::unique_ptr<tavo::app::LinkHandoff> m_listener;
};

// Reads ride commands from standard input on a thread of its own and hands each line to the main
// queue; the end of the input ends nothing.
void readCommands(std::function<void(const std::string&)> perform)
{
    std::thread([perform = std::move(perform)] {
        std::string line;
        while (std::getline(std::cin, line))
            platform::dispatchAsyncMain([perform, line] { perform(line); });
    }).detach();
}

// The ride commands for a headless rider that follows the application.
std::function<void(const std::string&)> commandsFor(std::weak_ptr<tavo::app::HeadlessRider> weakRider)
{
    return [weakRider](const std::string& line) {
        if (auto headless = weakRider.lock())
            headless->perform(line);
    };
}

// What the program hears besides the service: the end signals, the links that later starts hand
// over, and ride commands on standard input.
struct Listeners {
    std::optional<RunLinks> links;
};

// Each listener starts a thread of its own, so they start once the run loop has done the work the
// launch queued (the first ping among it), rather than before it. What comes sooner waits: the
// signals stay blocked until they are heard, the input stays unread. Nothing starts when the run
// ended first.
void startAfterLaunchWork(const std::shared_ptr<Listeners>& listeners, std::function<void(Listeners&)> start)
{
    // A timer due now fires only once the main queue has drained.
    platform::dispatchAfterMain(platform::Duration::zero(), platform::weakBlock(listeners, std::move(start)));
}

// The application without a display, kept in step with the server until told to end, writing
// what a person would see.
int runRider(const Arguments& arguments, tavo::app::TerminationSignals& signals)
{
    DispatchEndpoint endpoint(arguments);
    composeApplication(arguments, endpoint);
    auto stop = [] { platform::RunLoop::main().stop(); };
    auto delegate = tavo::app::launchRiderApplication(arguments.link);
    auto headless = tavo::app::HeadlessRider::create(stdout, stop);
    headless->start();
    auto listeners = std::make_shared<Listeners>();
    startAfterLaunchWork(listeners, [&](Listeners& started) {
        signals.watch(stop);
        started.links.emplace(arguments, stdout, delegate);
        readCommands(commandsFor(headless));
    });
    platform::RunLoop::main().run();
    // What must outlive the run: the settings and the rider's stored state.
    platform::Application::shared().terminate();
    platform::UserDefaults::standard().synchronize();
    return 0;
}

// The application without a display, driven by the script's steps on a clock that runs only when
// the script says; the same lines as above on standard output, an error on standard error.
int runScript(const Arguments& arguments)
{
    auto loaded = tavo::app::HeadlessScript::load(*arguments.script);
    if (auto error = std::get_if<std::string>(&loaded)) {
        std::fprintf(stderr, "tavo-rider: %s\n", error->c_str());
        return 1;
    }
    auto& script = std::get<tavo::app::HeadlessScript>(loaded);
    platform::Clock::useManualForTesting();
    // A leading screen step sizes the screen before anything is built on it.
    if (!script.steps.empty()) {
        if (auto screen = std::get_if<tavo::app::HeadlessScript::SetScreen>(&script.steps.front().action)) {
            platform::Screen::main().setSize(screen->size);
            script.steps.erase(script.steps.begin());
        }
    }
    DispatchEndpoint endpoint(arguments);
    composeApplication(arguments, endpoint);
    auto delegate = tavo::app::launchRiderApplication(arguments.link);
    auto headless = tavo::app::HeadlessRider::create(stdout, nullptr);
    headless->start();
    tavo::app::HeadlessHost host(tavo::app::riderStatusText, [](const std::string& line) {
        std::fprintf(stdout, "%s\n", line.c_str());
        std::fflush(stdout);
    });
    host.setSignOut(tavo::app::signOutRider);
    auto error = host.run(script);
    headless->lookAtScreens();
    platform::Application::shared().terminate();
    platform::UserDefaults::standard().synchronize();
    if (error) {
        std::fprintf(stderr, "tavo-rider: %s\n", error->c_str());
        return 1;
    }
    return 0;
}

// The path of the current root screen's snapshot in `directory` (numbered in order of the
// screens): written with the first frame that shows it, so that a short-lived one is kept too,
// and again once it has settled, should it stay that long.
std::function<std::optional<std::filesystem::path>()> rootChangeSnapshots(
    std::shared_ptr<rider::RQAppDelegateRider> delegate, std::filesystem::path directory)
{
    constexpr int kSettleFrames = 40;
    std::filesystem::create_directories(directory);
    struct State {
        std::shared_ptr<platform::ViewController> root;
        int framesSinceChange { 0 };
        std::filesystem::path path;
        int count { 0 };
    };
    return [delegate = std::move(delegate), directory = std::move(directory), state = State {}]() mutable
               -> std::optional<std::filesystem::path> {
        auto root = delegate->rootViewController();
        if (root != state.root) {
            state.root = root;
            state.framesSinceChange = 0;
            std::string name = "screen";
            if (std::dynamic_pointer_cast<rider::RQSplashViewController>(root))
                name = "splash";
            else if (std::dynamic_pointer_cast<rider::RQPanelNavigationViewController>(root))
                name = "panel";
            else if (std::dynamic_pointer_cast<rider::RQWelcomeVideoViewController>(root))
                name = "welcome";
            std::string number = std::to_string(++state.count);
            if (number.size() < 2)
                number.insert(0, 1, '0');
            state.path = directory / (number + "-" + name + ".png");
            std::fprintf(stderr, "tavo-rider: root screen %s\n", name.c_str());
            // The frame just drawn already shows it.
            return root ? std::optional(state.path) : std::nullopt;
        }
        if (!root)
            return std::nullopt;
        ++state.framesSinceChange;
        if (state.framesSinceChange == kSettleFrames)
            return state.path;
        return std::nullopt;
    };
}

// The rider's screens in a desktop window: the application's delegate launches the shell (its
// window with the root container, at the splash or the welcome screen), links of later starts
// reach it as opened URLs, and closing the window ends the run.
int runDesktop(const Arguments& arguments, tavo::app::TerminationSignals& signals)
{
    limitDrawingCaches();
    tavo::app::DesktopHost host;
    if (auto error = host.open()) {
        std::fprintf(
            stderr, "tavo-rider: %s (without a display, use --headless)\n", error->c_str());
        return 1;
    }
    DispatchEndpoint endpoint(arguments);
    composeApplication(arguments, endpoint);
    auto delegate = tavo::app::launchRiderApplication(arguments.link);
    bool stopRequested = false;
    tavo::app::DesktopHost::Options hostOptions;
    hostOptions.maxFrames = arguments.frames;
    hostOptions.shouldStop = [&stopRequested] { return stopRequested; };
    if (arguments.snapshot)
        hostOptions.snapshotAtExit = *arguments.snapshot;
    std::function<std::optional<std::filesystem::path>()> rootSnapshots;
    if (arguments.snapshotsOnRootChange)
        rootSnapshots = rootChangeSnapshots(delegate, *arguments.snapshotsOnRootChange);
    // The ride commands, as headless, over the window; a snapshot asked for is the next frame.
    std::shared_ptr<tavo::app::HeadlessRider> headless;
    auto askedSnapshot = std::make_shared<std::optional<std::filesystem::path>>();
    if (arguments.commands) {
        headless = tavo::app::HeadlessRider::create(stdout, [&stopRequested] { stopRequested = true; });
        headless->start();
    }
    auto listeners = std::make_shared<Listeners>();
    startAfterLaunchWork(listeners, [&](Listeners& started) {
        signals.watch([&stopRequested] { stopRequested = true; });
        started.links.emplace(arguments, nullptr, delegate);
        if (!headless)
            return;
        readCommands([perform = commandsFor(headless), askedSnapshot](const std::string& line) {
            if (line.starts_with("snapshot "))
                *askedSnapshot = line.substr(std::string("snapshot ").size());
            else
                perform(line);
        });
    });
    if (rootSnapshots || arguments.commands) {
        hostOptions.snapshotWhen = [rootSnapshots, askedSnapshot,
                                       written = std::optional<std::filesystem::path>()]() mutable
            -> std::optional<std::filesystem::path> {
            // The frame after the one written: the file is whole.
            if (written) {
                std::fprintf(stdout, "snapshot %s\n", written->c_str());
                std::fflush(stdout);
                written.reset();
            }
            if (rootSnapshots) {
                if (auto path = rootSnapshots())
                    return path;
            }
            if (*askedSnapshot) {
                written = std::exchange(*askedSnapshot, std::nullopt);
                return written;
            }
            return std::nullopt;
        };
    }
    if (auto runError = host.run(hostOptions)) {
        std::fprintf(stderr, "tavo-rider: %s\n", runError->c_str());
        return 1;
    }
    // What must outlive the run: the settings and the rider's stored state.
    platform::Application::shared().terminate();
    platform::UserDefaults::standard().synchronize();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    limitMallocRetention();
    // First, before any thread starts: every later thread inherits the blocked signals.
    tavo::app::TerminationSignals signals;
    auto arguments = parseArguments(argc, argv);
    if (!arguments)
        return 2;
    if (arguments->version) {
        // The version the application reports about itself, from its resources; the version it
        // was built as when the resources cannot be found.
        auto version = rider::RQSharedAppVersionRider()->appVersion();
        std::printf("tavo-rider %s\n", version.empty() ? tavo::kVersion : version.c_str());
        return 0;
    }
    // Standard error carries what the person running the program should read; what only someone
    // looking into the program needs goes to its logs, which the log upload and the employee
    // screens read.
    platform::setDiagnosticSink([](const std::string& line) { rider::RQLogs::logString(line); });
    if (arguments->dataDir)
        platform::setDataDirectory(*arguments->dataDir);
    if (arguments->screen)
        platform::Screen::main().setSize(*arguments->screen);
    if (arguments->link && !arguments->script) {
        auto socket = tavo::app::LinkHandoff::socketPath(platform::dataDirectory());
        if (tavo::app::LinkHandoff::handToRunningInstance(socket, *arguments->link)) {
            std::fprintf(stderr, "tavo-rider: handed the link to the running instance\n");
            return 0;
        }
    }
    // Held until the program ends: no second program writes the same files.
    std::string dataDirectoryError;
    auto dataDirectoryLock = tavo::app::DataDirectoryLock::acquire(platform::dataDirectory(), &dataDirectoryError);
    if (!dataDirectoryLock) {
        std::fprintf(stderr, "tavo-rider: %s\n", dataDirectoryError.c_str());
        return 1;
    }
    if (arguments->headless)
        return arguments->script ? runScript(*arguments) : runRider(*arguments, signals);
    return runDesktop(*arguments, signals);
}
