/*
 * Follows system sounds from creation through playing to disposal, with and without an output to
 * play them. The shared registry hands out an id for each file, and a logging output records the
 * calls that reach it, so the tests can compare the exact sequence. An id of zero stands for a
 * sound that could not be loaded.
 */
#include "platform/audio/SystemSound.h"

#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::SystemSoundID;
using platform::SystemSounds;

// An output that keeps a log of what it was asked, refusing files whose name says so.
class LoggingOutput final : public platform::SoundOutput {
public:
    std::vector<std::string> calls;
    bool load(SystemSoundID id, const std::filesystem::path& file) override
    {
        // Logged before the answer is decided, so a refused load shows up in the calls too.
        calls.push_back("load " + std::to_string(id) + " " + file.filename().string());
        return file.filename().string().find("broken") == std::string::npos;
    }
    void play(SystemSoundID id) override { calls.push_back("play " + std::to_string(id)); }
    void unload(SystemSoundID id) override { calls.push_back("unload " + std::to_string(id)); }
};

class SystemSoundTest : public PlatformTest {
protected:
    // Writes a file that exists but holds only four bytes, which is enough because the logging
    // output looks at the name and never at the content.
    std::filesystem::path file(const std::string& name)
    {
        auto path = dataDir() / name;
        std::ofstream(path) << "RIFF";
        return path;
    }
};

TEST_F(SystemSoundTest, WithoutAnOutputSoundsAreRecordedNotHeard)
{
    auto& sounds = SystemSounds::shared();
    const auto chime = sounds.createSystemSound(file("chime.wav"));
    ASSERT_NE(chime, 0U);
    sounds.playAlertSound(chime);
    sounds.playAlertSound(chime);
    EXPECT_EQ(sounds.playedForTesting(), (std::vector<std::filesystem::path> { dataDir() / "chime.wav", dataDir() / "chime.wav" }));
}

TEST_F(SystemSoundTest, AnOutputLoadsPlaysAndReleasesEachSound)
{
    auto output = std::make_shared<LoggingOutput>();
    auto& sounds = SystemSounds::shared();
    sounds.setOutput(output);
    const auto chime = sounds.createSystemSound(file("chime.wav"));
    sounds.playAlertSound(chime);
    sounds.disposeSystemSound(chime);
    // The id is no longer valid here: neither this play nor the second disposal may reach the
    // output, so the log ends at the one unload.
    sounds.playAlertSound(chime);
    sounds.disposeSystemSound(chime);
    const auto n = std::to_string(chime);
    EXPECT_EQ(output->calls, (std::vector<std::string> { "load " + n + " chime.wav", "play " + n, "unload " + n }));
    EXPECT_EQ(sounds.loadedCountForTesting(), 0U);
}

TEST_F(SystemSoundTest, ASoundThatCannotBeLoadedIsZeroAndPlaysNothing)
{
    auto output = std::make_shared<LoggingOutput>();
    auto& sounds = SystemSounds::shared();
    sounds.setOutput(output);
    // Two ways to fail with the same result: here there is no file, and on the next line the file
    // exists but the output refuses it.
    EXPECT_EQ(sounds.createSystemSound(dataDir() / "missing.wav"), 0U);
    EXPECT_EQ(sounds.createSystemSound(file("broken.wav")), 0U);
    sounds.playAlertSound(0);
    sounds.disposeSystemSound(0);
    EXPECT_TRUE(sounds.playedForTesting().empty());
    EXPECT_EQ(sounds.loadedCountForTesting(), 0U);
}

TEST_F(SystemSoundTest, ASoundStaysWithTheOutputItWasLoadedInto)
{
    auto first = std::make_shared<LoggingOutput>();
    auto& sounds = SystemSounds::shared();
    sounds.setOutput(first);
    const auto chime = sounds.createSystemSound(file("chime.wav"));
    // Taking the output away does not move sounds already loaded. The play must still be the last
    // call in the first output's log; were it dropped, the last entry would be the load.
    sounds.setOutput(nullptr);
    sounds.playAlertSound(chime);
    EXPECT_EQ(first->calls.back(), "play " + std::to_string(chime));
}

} // namespace
} // namespace tavo::test
