#include "support/PlatformTest.h"

#include "platform/graphics/Image.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <sys/wait.h>

namespace tavo::test {

namespace {

struct Result {
    int status;
    std::string output;
};

// Runs the program with `arguments` (and `environment` before it), capturing standard output.
// Without a session bus, so that the program never reaches the keyring of whoever runs the tests.
Result runProgram(const std::string& arguments,
    const std::string& environment
    = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR")
{
    std::string command = environment + " " + TAVO_RIDER_PROGRAM + " " + arguments + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    Result result { -1, {} };
    if (!pipe)
        return result;
    std::array<char, 256> buffer {};
    while (std::fgets(buffer.data(), buffer.size(), pipe))
        result.output += buffer.data();
    int raw = ::pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

} // namespace

class ProgramTest : public PlatformTest { };

TEST_F(ProgramTest, PrintsItsVersion)
{
    auto result = runProgram("--version");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output.rfind("tavo-rider ", 0), 0u) << result.output;
}

TEST_F(ProgramTest, EndsAtOnceWithoutADisplay)
{
    EXPECT_EQ(runProgram("").status, 1);
    EXPECT_EQ(runProgram("--frames zero").status, 2);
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

} // namespace tavo::test
