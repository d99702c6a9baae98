#include "support/PlatformTest.h"
#include "support/RunCommand.h"

#include "platform/foundation/Json.h"
#include "platform/graphics/Image.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace tavo::test {

namespace {


// Runs the program with `arguments` (and `environment` before it), capturing standard output.
// Without a session bus, so that the program never reaches the keyring of whoever runs the tests.
CommandResult runProgram(const std::string& arguments,
    const std::string& environment
    = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR")
{
    return runCommand(environment + " " + TAVO_RIDER_PROGRAM + " " + arguments + " 2>/dev/null");
}

} // namespace

class ProgramTest : public PlatformTest { };

TEST_F(ProgramTest, PrintsItsVersionAndNothingElse)
{
    std::ifstream file(std::filesystem::path(TAVO_SOURCE_DIR) / "resources/Info.json");
    auto info = platform::parseJson(std::string(std::istreambuf_iterator<char>(file), {}));
    ASSERT_TRUE(info);
    auto result = runProgram("--version");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "tavo-rider " + info->at("CFBundleVersion").get<std::string>() + "\n");
}

TEST_F(ProgramTest, EndsAtOnceWithoutADisplay)
{
    EXPECT_EQ(runProgram("").status, 1);
    EXPECT_EQ(runProgram("--frames zero").status, 2);
}

TEST_F(ProgramTest, TakesTheDevicePositionOnlyOnTheGlobe)
{
    struct Case {
        const char* value;
        int status; // 1: accepted, then no display; 2: refused.
    };
    const Case cases[] = {
        { "52.52,13.405", 1 },
        { "-90,180", 1 },
        { "90.5,0", 2 },
        { "0,-181", 2 },
        { "52.52", 2 },
        { "52.52,", 2 },
        { ",13.4", 2 },
        { "north,east", 2 },
        { "nan,0", 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(runProgram(std::string("--location ") + c.value).status, c.status);
    }
}

TEST_F(ProgramTest, TakesOnlyTileTemplatesAndRoutingURLs)
{
    struct Case {
        const char* arguments;
        int status; // 1: accepted, then no display; 2: refused.
    };
    const Case cases[] = {
        { "--tiles http://127.0.0.1:8000/tiles/{z}/{x}/{y}.png", 1 },
        { "--tiles https://{s}.tiles.example/{z}/{x}/{y}.png", 1 },
        { "--tiles http://127.0.0.1:8000/tiles/{z}/{x}.png", 2 },
        { "--tiles file:///tmp/{z}/{x}/{y}.png", 2 },
        { "--tiles", 2 },
        { "--routing http://127.0.0.1:5000", 1 },
        { "--routing https://routing.example.org/", 1 },
        { "--routing routing.example.org", 2 },
        { "--routing ftp://routing.example.org", 2 },
    };
    const auto dataDir = std::filesystem::temp_directory_path() / ("tavo-program-map-" + std::to_string(::getpid()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(runProgram("--data-dir " + dataDir.string() + " " + c.arguments).status, c.status);
    }
    std::filesystem::remove_all(dataDir);
}

TEST_F(ProgramTest, RunsAScriptHeadless)
{
    {
        std::ofstream script(dataDir() / "demo.script");
        script << "screen 320x568\ntap \"Request\"\nwait \"sample.done\" 2s\nsnapshot \"after.png\"\n";
    }
    auto result = runProgram("--headless --script " + (dataDir() / "demo.script").string());
    EXPECT_EQ(result.status, 0);
    auto image = platform::Image::fromFile(dataDir() / "after.png", 2);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 640);

    {
        std::ofstream script(dataDir() / "bad.script");
        script << "tap \"nothing\"\n";
    }
    EXPECT_EQ(runProgram("--headless --script " + (dataDir() / "bad.script").string()).status, 1);
}

// The example the README shows runs as shipped. It runs from a copy, since its snapshots go
// beside the script.
TEST_F(ProgramTest, RunsTheExampleScript)
{
    auto example = std::filesystem::path(TAVO_SOURCE_DIR) / "apps/rider/examples/request.script";
    std::filesystem::copy_file(example, dataDir() / "request.script");
    auto result = runProgram("--headless --script " + (dataDir() / "request.script").string());
    EXPECT_EQ(result.status, 0);
    for (const char* name : { "request-before.png", "request-after.png" }) {
        SCOPED_TRACE(name);
        auto image = platform::Image::fromFile(dataDir() / name, 2);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->pixelWidth(), 750);
        EXPECT_EQ(image->pixelHeight(), 1334);
    }
}

} // namespace tavo::test
