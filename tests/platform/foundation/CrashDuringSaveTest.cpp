/*
 * Checks that saves cut short by SIGKILL lose no stored value and leave no file that other users
 * could read. The first test runs a helper process on the data directory again and again, counts
 * its finished rounds through a pipe, kills it and inspects the temporary files left behind; then
 * it opens both stores and expects saved values back and the leftovers gone. The second test
 * plants such leftovers itself, so the clean-up is checked even if no kill happened to interrupt a
 * save.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/Keychain.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"

#include <csignal>
#include <fstream>
#include <functional>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace tavo::test;

namespace {

class CrashDuringSaveTest : public PlatformTest {
protected:
    static std::filesystem::path helper()
    {
        // The helper is looked up beside the running test binary, so the working directory does
        // not matter.
        return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "platform_save_loop_helper";
    }

    // Starts the helper on the test's data directory, lets it finish `saves` rounds and kills it
    // with SIGKILL, most likely in the middle of the next save. False when it died by itself.
    bool runAndKill(int saves)
    {
        int pipeFds[2];
        // Close-on-exec keeps both pipe ends out of the helper, except for the copy that dup2
        // places on its stdout.
        if (::pipe2(pipeFds, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        const std::string program = helper().string();
        const std::string directory = dataDir().string();
        char* argv[] = { const_cast<char*>(program.c_str()), const_cast<char*>(directory.c_str()), nullptr };
        pid_t pid = 0;
        int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        // The parent's write end must be closed by now: while it stayed open, the read below would
        // block instead of returning 0 once the helper had died.
        if (spawned != 0) {
            ::close(pipeFds[0]);
            return false;
        }
        bool alive = true;
        // Each byte stands for one finished round; a read interrupted by a signal is retried
        // without being counted.
        for (int done = 0; done < saves && alive;) {
            char byte;
            ssize_t n = ::read(pipeFds[0], &byte, 1); // Blocks until the next round ends.
            if (n == 1)
                ++done;
            else if (n == 0 || errno != EINTR)
                alive = false;
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(pipeFds[0]);
        // A helper that ended by itself stays a zombie until waitpid, so the late kill does not
        // alter its status and this gives false.
        return alive && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    std::vector<std::filesystem::path> temporaries() const
    {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(dataDir())) {
            if (entry.path().filename().string().find(".tmp.") != std::string::npos)
                found.push_back(entry.path());
        }
        return found;
    }
};

TEST_F(CrashDuringSaveTest, KilledSavesLeaveNoReadableCopyAndLoseNothing)
{
    ASSERT_TRUE(std::filesystem::exists(helper())) << helper();
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // The count cycles through 1, 2, 3 and 4, so at least one round has finished before each
        // kill.
        ASSERT_TRUE(runAndKill(1 + round % 4));
        // Whatever a kill left must be readable by its owner only.
        for (const auto& temporary : temporaries()) {
            struct stat info {};
            ASSERT_EQ(::lstat(temporary.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0600u) << temporary;
        }
    }

    // The next start removes what the kills left and finds the last saved values intact.
    auto stored = platform::Keychain::shared().copy("svc", "token");
    ASSERT_EQ(stored.status, platform::kKeychainSuccess);
    EXPECT_TRUE(stored.data->starts_with("token-")) << *stored.data;
    auto setting = platform::UserDefaults::standard().stringForKey("token");
    ASSERT_TRUE(setting);
    EXPECT_TRUE(setting->starts_with("token-")) << *setting;
    EXPECT_EQ(temporaries(), std::vector<std::filesystem::path> {});
    for (const auto& entry : std::filesystem::directory_iterator(dataDir()))
        EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos) << entry.path();
}

TEST_F(CrashDuringSaveTest, StoresRemoveTemporariesLeftBesideTheirFilesWhenTheyOpen)
{
    struct Store {
        const char* file;
        std::function<void()> open;
    };
    const Store stores[] = {
        { "keychain.json", [] { (void)platform::Keychain::shared().copy("svc", "token"); } },
        { "UserDefaults.json", [] { (void)platform::UserDefaults::standard().objectForKey("token"); } },
    };
    for (const auto& store : stores) {
        SCOPED_TRACE(store.file);
        auto left = dataDir() / (std::string(store.file) + ".tmp.Ab3xZ9");
        std::ofstream(left) << "an earlier secret";
        // The file has to exist before this call, because opening the store is what should remove
        // it.
        store.open();
        EXPECT_FALSE(std::filesystem::exists(left));
    }
}

} // namespace
