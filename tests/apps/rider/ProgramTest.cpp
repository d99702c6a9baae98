#include "support/ChildProcess.h"
#include "support/PlatformTest.h"
#include "support/Programs.h"
#include "support/RunCommand.h"

#include "platform/foundation/Json.h"
#include "platform/graphics/Image.h"
#include "support/SourceDir.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace tavo::test {

class ProgramTest : public PlatformTest {
protected:
    // Runs the program with `arguments`, capturing standard output, or standard error with
    // Capture::Errors. Without a display and without a session bus, so that the program never
    // reaches the keyring of whoever runs the tests; its default data directory lies in the
    // test's own. Bounded in time, so that a program that runs on fails the test, not hangs it.
    enum class Capture { Output, Errors };
    CommandResult runProgram(const std::string& arguments, Capture capture = Capture::Output) const
    {
        const std::string environment = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u DBUS_SESSION_BUS_ADDRESS"
                                        " -u XDG_RUNTIME_DIR XDG_DATA_HOME='"
            + (dataDir() / "home").string() + "' timeout 60 ";
        return runCommand(environment + TAVO_RIDER_PROGRAM + " " + arguments
            + (capture == Capture::Output ? " 2>/dev/null" : " 2>&1 >/dev/null"));
    }

    // The rider the tests sign in as: the program's own sandbox takes any token as one of its riders.
    static constexpr const char* kSignedIn = "--token sandbox-rider";

    // The program kept in step with its own sandbox on the data directory `directory`, signed in,
    // once it has said so.
    static std::unique_ptr<ChildProcess> startRider(const std::filesystem::path& directory)
    {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        auto rider = std::make_unique<ChildProcess>(std::vector<std::string> {
            TAVO_RIDER_PROGRAM, "--headless", "--data-dir", directory.string(), "--token", "sandbox-rider" });
        EXPECT_TRUE(rider->waitForLine([](const std::string& line) { return line == "status Looking"; }));
        return rider;
    }
};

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

TEST_F(ProgramTest, TakesOnlyTileTemplatesAndRoutingAndSupportURLs)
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
        { "--support http://127.0.0.1:8000/support", 1 },
        { "--support support.example.org", 2 },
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
        script << "screen 320x568\nwait-status Looking 20s\nsnapshot \"after.png\"\n";
    }
    auto result = runProgram(std::string(kSignedIn) + " --headless --script " + (dataDir() / "demo.script").string());
    EXPECT_EQ(result.status, 0);
    // What a person would have seen, in order.
    EXPECT_EQ(result.output.substr(0, result.output.find("status Looking")), "screen RQSplashViewController\n");
    EXPECT_NE(result.output.find("screen RQPanelNavigationViewController\n"), std::string::npos) << result.output;
    auto image = platform::Image::fromFile(dataDir() / "after.png", 2);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 640);

    {
        std::ofstream script(dataDir() / "bad.script");
        script << "wait-status Looking 20s\ntap \"nothing\"\n";
    }
    auto failed = runProgram(std::string(kSignedIn) + " --headless --script " + (dataDir() / "bad.script").string(), Capture::Errors);
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.output.find("tavo-rider: line 2: no visible view \"nothing\"\n"), std::string::npos) << failed.output;
    // Standard error carries what the person running it should read: the seams the start-up
    // reaches that nothing fills yet go to the program's logs.
    EXPECT_EQ(failed.output.find("nothing fills it"), std::string::npos) << failed.output;
}

// A new data directory holds no token: the program starts signed out, at the welcome screen, and
// never pings as a rider; with a token it signs in, and the token it keeps brings it back signed in.
TEST_F(ProgramTest, ANewDataDirectoryStartsAtTheWelcomeScreen)
{
    const auto directory = dataDir() / "fresh";
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    {
        ChildProcess rider({ TAVO_RIDER_PROGRAM, "--headless", "--data-dir", directory.string() });
        ASSERT_TRUE(rider.waitForLine([](const std::string& line) { return line == "screen RQWelcomeVideoViewController"; }))
            << testing::PrintToString(rider.lines());
        ASSERT_TRUE(rider.writeLine("status"));
        ASSERT_TRUE(rider.waitForLine([](const std::string& line) { return line.starts_with("status"); }));
        ASSERT_TRUE(rider.writeLine("quit"));
        EXPECT_EQ(rider.wait(), 0);
        for (const auto& line : rider.lines())
            EXPECT_NE(line, "status Looking") << "a rider without a token is no rider of the service";
    }
    {
        std::ofstream script(dataDir() / "welcome.script");
        script << "wait-tap \"welcome.register\" 10s\nread \"welcome.signIn\"\n";
    }
    auto scripted = runProgram("--headless --data-dir " + (dataDir() / "scripted").string() + " --script "
        + (dataDir() / "welcome.script").string());
    EXPECT_EQ(scripted.status, 0);
    EXPECT_EQ(scripted.output.substr(0, scripted.output.find('\n') + 1), "screen RQWelcomeVideoViewController\n")
        << scripted.output;
    EXPECT_NE(scripted.output.find("read \"welcome.signIn\": SIGN IN\n"), std::string::npos) << scripted.output;

    // Signed in once, by token: the next start on the folder is the same rider's.
    auto signedIn = startRider(directory);
    signedIn->kill(SIGTERM);
    ASSERT_EQ(signedIn->wait(), 0);
    ChildProcess again({ TAVO_RIDER_PROGRAM, "--headless", "--data-dir", directory.string() });
    EXPECT_TRUE(again.waitForLine([](const std::string& line) { return line == "status Looking"; }))
        << testing::PrintToString(again.lines());
}

// A data directory that cannot be used stops the program at once, with the cause in one line,
// before anything is written.
TEST_F(ProgramTest, RefusesADataDirectoryItCannotUse)
{
    std::ofstream(dataDir() / "file") << "not a directory";
    struct Case {
        std::string directory;
        int status;
        std::string error;
    };
    const std::string file = (dataDir() / "file").string();
    std::vector<Case> cases {
        { "''", 2, "tavo-rider: --data-dir takes a directory, not an empty path\n" },
        { file, 1, "tavo-rider: the data directory " + file + " is a file, not a directory\n" },
        { file + "/below", 1, "tavo-rider: cannot make the data directory " + file + "/below: " + file + " is a file\n" },
        { "/proc/self", 1,
            "tavo-rider: the data directory /proc/self lies on the kernel's proc file system, which keeps no files\n" },
        { "/proc/tavo-rider", 1,
            "tavo-rider: the data directory /proc/tavo-rider lies on the kernel's proc file system, which keeps no files\n" },
    };
    // The owner's permissions stop the program only where they stop writes: not for root.
    if (::geteuid() != 0) {
        auto locked = dataDir() / "read-only";
        std::filesystem::create_directory(locked);
        std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        cases.push_back({ locked.string(), 1,
            "tavo-rider: cannot write in the data directory " + locked.string() + ": Permission denied\n" });
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.directory);
        auto result = runProgram("--headless --data-dir " + c.directory, Capture::Errors);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.output, c.error);
    }
    std::string left;
    std::getline(std::ifstream(dataDir() / "file"), left);
    EXPECT_EQ(left, "not a directory") << "the file is left alone";
}

// One program per data directory: a second one says that the directory is in use and ends, and
// the directory is free again once the first has gone, however it went.
TEST_F(ProgramTest, ASecondProgramOnADataDirectoryInUseEnds)
{
    const auto directory = dataDir() / "made" / "rider";
    auto first = startRider(directory);
    for (const auto& folder : { dataDir() / "made", directory }) {
        SCOPED_TRACE(folder.string());
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << "made for its owner only";
    }

    auto second = runProgram("--headless --data-dir " + directory.string(), Capture::Errors);
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.output, "tavo-rider: the data directory " + directory.string()
            + " is in use by another tavo-rider (process " + std::to_string(first->pid())
            + "); end it, or choose another directory with --data-dir\n");
    EXPECT_FALSE(first->wait(std::chrono::milliseconds(0))) << "the first runs on";

    first->kill(SIGKILL);
    first->wait();
    auto again = startRider(directory);
    again->kill(SIGTERM);
    EXPECT_EQ(again->wait(), 0);
}

// Files of the data directory that are no regular files, as a damaged disk or another program may
// leave them: a pipe would block the start in its open() for good, and a link to a device would
// be read without end. The program starts as usual, sets each aside, and ends on SIGTERM.
TEST_F(ProgramTest, DataFilesThatAreNoRegularFilesAreSetAsideAtStart)
{
    const auto directory = dataDir() / "rider";
    std::filesystem::create_directories(directory);
    ASSERT_EQ(::mkfifo((directory / "UserDefaults.json").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((directory / "user_data.queue").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", directory / "keychain.json");

    auto rider = startRider(directory);
    rider->kill(SIGTERM);
    EXPECT_EQ(rider->wait(), 0);
    for (const char* name : { "UserDefaults.json", "user_data.queue", "keychain.json" }) {
        SCOPED_TRACE(name);
        std::size_t aside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(directory))
            aside += entry.path().filename().string().starts_with(std::string(name) + ".damaged-");
        EXPECT_EQ(aside, 1u);
        std::error_code error;
        const auto type = std::filesystem::symlink_status(directory / name, error).type();
        EXPECT_TRUE(type == std::filesystem::file_type::regular || type == std::filesystem::file_type::not_found);
    }
}

// The lock file replaced by something the program does not make: it says which file, and ends.
TEST_F(ProgramTest, AReplacedLockFileIsNamed)
{
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> put;
        const char* what;
    };
    const Case cases[] = {
        { "a pipe", [](const std::filesystem::path& lock) { ::mkfifo(lock.c_str(), 0600); }, "a pipe" },
        { "a link to a device", [](const std::filesystem::path& lock) { std::filesystem::create_symlink("/dev/zero", lock); },
            "a symbolic link" },
        { "a directory", [](const std::filesystem::path& lock) { std::filesystem::create_directories(lock); }, "a directory" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto directory = dataDir() / "rider";
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory);
        const auto lock = directory / "instance.lock";
        c.put(lock);
        auto result = runProgram("--headless --data-dir " + directory.string(), Capture::Errors);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.output, "tavo-rider: the lock file " + lock.string() + " is " + c.what
                + ", not the file tavo-rider makes; remove it, or choose another directory with --data-dir\n");
    }
}

// The example the README shows runs as shipped. It runs from a copy, since its snapshots go
// beside the script.
TEST_F(ProgramTest, RunsTheExampleScript)
{
    auto example = std::filesystem::path(TAVO_SOURCE_DIR) / "apps/rider/examples/request.script";
    std::filesystem::copy_file(example, dataDir() / "request.script");
    auto result = runProgram(std::string(kSignedIn) + " --headless --script " + (dataDir() / "request.script").string());
    EXPECT_EQ(result.status, 0);
    // Its reads come out among the program's lines, in the script's order.
    std::vector<std::string> reads;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("read "))
            reads.push_back(line.substr(0, line.find(':')));
    }
    EXPECT_EQ(reads,
        (std::vector<std::string> { "read \"set pickup location button\"", "read \"address overlay pickup\"",
            "read \"set pickup location button\"" }))
        << result.output;
    for (const char* name : { "request-before.png", "request-after.png" }) {
        SCOPED_TRACE(name);
        auto image = platform::Image::fromFile(dataDir() / name, 2);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->pixelWidth(), 750);
        EXPECT_EQ(image->pixelHeight(), 1334);
    }
}

} // namespace tavo::test
