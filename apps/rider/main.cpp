#include "Version.h"

#include "DesktopHost.h"
#include "HeadlessHost.h"
#include "HeadlessScript.h"
#include "SampleTree.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "platform/location/Location.h"
#include "platform/location/LocationSource.h"
#include "platform/ui/Screen.h"
#include "rider/Developer/RQDeveloper.h"
#include "rider/Location/RQUserLocation.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQAppVersionRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQAnonymousRequestClient.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr const char* kUsage = R"(usage: tavo-rider [options]
  --version               print the version and exit
  --headless --script F   run the script F without a display (see apps/rider/HeadlessScript.h)
  --frames N              desktop: stop after N frames
  --snapshot F            desktop: write the last frame to the PNG file F when stopping
  --screen WxH            the screen's size in points (375x667 by default)
  --data-dir D            keep the application's files in D
  --location LAT,LON      the device's fixed position in degrees (52.52,13.405 by default)
)";

// Where the device stands when no position is given: this program has no positioning hardware.
constexpr platform::Coordinate2D kDefaultDeviceCoordinate { 52.52, 13.405 };

struct Arguments {
    bool version { false };
    bool headless { false };
    std::optional<std::string> script;
    int frames { 0 };
    std::optional<std::string> snapshot;
    std::optional<platform::Size> screen;
    std::optional<std::string> dataDir;
    platform::Coordinate2D location { kDefaultDeviceCoordinate };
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

// The application's pieces that the shared code reaches through hooks. Sets them only: nothing is
// made, and nothing is sent, until something first asks for them.
void setUpSharedPieces()
{
    rider::RQInstallRiderApplicationHooks();
    auto& hooks = rider::RQApplicationHooks::shared();
    hooks.currentLocation = [] { return rider::RQUserLocation::sharedInstance()->location(); };
    rider::RQAnonymousRequestClient::install();
    rider::RQAppConfig::setSharedInstanceProvider([] { return rider::RQSharedAppConfigRider(); });
    auto& developer = rider::RQDeveloper::hooks();
    developer.signedInRiderIsAdmin = [] { return rider::RQSharedRider()->isAdmin(); };
    developer.cityVehicleViewOrder = []() -> std::optional<platform::Json> {
        const auto& order = rider::RQSharedCityRider()->vehicleViewOrder();
        if (!order)
            return std::nullopt;
        return platform::Json(*order);
    };
}

// nullopt (with a message printed) when the arguments are wrong.
std::optional<Arguments> parseArguments(int argc, char** argv)
{
    Arguments a;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        const char* value = nullptr;
        bool takesValue = arg == "--script" || arg == "--frames" || arg == "--snapshot" || arg == "--screen"
            || arg == "--data-dir" || arg == "--location";
        if (takesValue) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "tavo-rider: %s needs a value\n", argv[i]);
                return std::nullopt;
            }
            value = argv[++i];
        }
        if (arg == "--version") {
            a.version = true;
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
        } else if (arg == "--screen") {
            if (!(a.screen = parseSize(value))) {
                std::fprintf(stderr, "tavo-rider: --screen takes WIDTHxHEIGHT, as 375x667\n");
                return std::nullopt;
            }
        } else if (arg == "--data-dir") {
            a.dataDir = value;
        } else if (arg == "--location") {
            auto coordinate = parseCoordinate(value);
            if (!coordinate) {
                std::fprintf(stderr, "tavo-rider: --location takes LATITUDE,LONGITUDE in degrees, as 52.52,13.405\n");
                return std::nullopt;
            }
            a.location = *coordinate;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else {
            std::fprintf(stderr, "tavo-rider: unknown option %s\n%s", argv[i], kUsage);
            return std::nullopt;
        }
    }
    if (a.headless && !a.script) {
        std::fprintf(stderr, "tavo-rider: --headless needs --script FILE\n");
        return std::nullopt;
    }
    return a;
}

int runHeadless(const Arguments& arguments)
{
    auto loaded = tavo::app::HeadlessScript::load(*arguments.script);
    if (auto error = std::get_if<std::string>(&loaded)) {
        std::fprintf(stderr, "tavo-rider: %s\n", error->c_str());
        return 1;
    }
    auto& script = std::get<tavo::app::HeadlessScript>(loaded);
    platform::Clock::useManualForTesting();
    setUpDevicePosition(arguments);
    setUpSharedPieces();
    // A leading screen step sizes the screen before anything is built on it.
    if (!script.steps.empty()) {
        if (auto screen = std::get_if<tavo::app::HeadlessScript::SetScreen>(&script.steps.front().action)) {
            platform::Screen::main().setSize(screen->size);
            script.steps.erase(script.steps.begin());
        }
    }
    auto window = tavo::app::SampleTree::makeWindow();
    tavo::app::HeadlessHost host;
    if (auto error = host.run(script)) {
        std::fprintf(stderr, "tavo-rider: %s\n", error->c_str());
        return 1;
    }
    return 0;
}

int runDesktop(const Arguments& arguments)
{
    tavo::app::DesktopHost host;
    if (auto error = host.open()) {
        std::fprintf(
            stderr, "tavo-rider: %s (without a display, use --headless --script FILE)\n", error->c_str());
        return 1;
    }
    setUpDevicePosition(arguments);
    setUpSharedPieces();
    auto window = tavo::app::SampleTree::makeWindow();
    tavo::app::DesktopHost::Options options;
    options.maxFrames = arguments.frames;
    if (arguments.snapshot)
        options.snapshotAtExit = *arguments.snapshot;
    if (auto error = host.run(options)) {
        std::fprintf(stderr, "tavo-rider: %s\n", error->c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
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
    if (arguments->dataDir)
        platform::setDataDirectory(*arguments->dataDir);
    if (arguments->screen)
        platform::Screen::main().setSize(*arguments->screen);
    // Before anything parses an answer: the shared models make the rider's products and surges.
    return arguments->headless ? runHeadless(*arguments) : runDesktop(*arguments);
}
