#include "support/CapturedStandardError.h"
#include "support/PlatformTest.h"

#include "DesktopServices.h"
#include "SdlLibrary.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace tavo::test {

namespace {

// SDL's audio as the sound output sees it, counting what it is asked for; files are read by SDL's
// own WAV reader.
struct FakeSoundCard {
    bool initFails { false };
    bool openFails { false };
    int inits { 0 };
    int quits { 0 };
    int opens { 0 };
    int closes { 0 };
    int queued { 0 };
};

FakeSoundCard s_soundCard;

app::SdlLibrary soundCardLibrary()
{
    app::SdlLibrary sdl;
    sdl.RWFromFile = &SDL_RWFromFile;
    sdl.LoadWAV_RW = &SDL_LoadWAV_RW;
    sdl.FreeWAV = &SDL_FreeWAV;
    // This fixed text comes back in the lines expected when audio fails to start.
    sdl.GetError = [] { return "the card is gone"; };
    // The attempt is counted before the result is chosen, so a failed start counts too. SDL's
    // convention is 0 for success and a negative value for failure.
    sdl.InitSubSystem = [](Uint32) { return ++s_soundCard.inits, s_soundCard.initFails ? -1 : 0; };
    sdl.QuitSubSystem = [](Uint32) { ++s_soundCard.quits; };
    // SDL reports a failed open as device 0, so a successful one has to return something nonzero.
    sdl.OpenAudioDevice = [](const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int) -> SDL_AudioDeviceID {
        ++s_soundCard.opens;
        return s_soundCard.openFails ? 0 : 7;
    };
    sdl.CloseAudioDevice = [](SDL_AudioDeviceID) { ++s_soundCard.closes; };
    sdl.ClearQueuedAudio = [](SDL_AudioDeviceID) {};
    // Counts calls, not bytes: two plays of one sound give 2.
    sdl.QueueAudio = [](SDL_AudioDeviceID, const void*, Uint32) { return ++s_soundCard.queued, 0; };
    sdl.PauseAudioDevice = [](SDL_AudioDeviceID, int) {};
    return sdl;
}

// A mono 16-bit PCM WAV file of a few silent samples.
void writeChime(const std::filesystem::path& path)
{
    const std::vector<std::int16_t> samples(64, 0);
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * sizeof(std::int16_t));
    std::ofstream out(path, std::ios::binary);
    // Writes a value at its own width, so the type named in each call below sets the size of that
    // header field.
    auto put = [&](auto value) { out.write(reinterpret_cast<const char*>(&value), sizeof value); };
    out.write("RIFF", 4);
    // The size of all that follows this field: 4 bytes of "WAVE", 24 of format chunk and 8 of data
    // header make 36. With 64 samples of 2 bytes, that is 36 + 128 = 164.
    put(std::uint32_t { 36 + dataBytes });
    out.write("WAVEfmt ", 8);
    put(std::uint32_t { 16 });
    put(std::uint16_t { 1 });     // PCM
    put(std::uint16_t { 1 });     // channels
    put(std::uint32_t { 22050 }); // samples per second
    // Follows from the fields around it: 22050 frames of 2 bytes each.
    put(std::uint32_t { 44100 }); // bytes per second
    put(std::uint16_t { 2 });     // bytes per frame
    put(std::uint16_t { 16 });    // bits per sample
    out.write("data", 4);
    put(dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

} // namespace

class DesktopSoundOutputTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        s_soundCard = {};
        writeChime(chime());
    }

    std::filesystem::path chime() const { return dataDir() / "chime.wav"; }
    const app::SdlLibrary m_sdl = soundCardLibrary();
};

TEST_F(DesktopSoundOutputTest, OpensTheSoundCardAtTheFirstPlayOnly)
{
    auto output = app::DesktopSoundOutput::create(m_sdl);
    ASSERT_TRUE(output->load(1, chime()));
    EXPECT_EQ(s_soundCard.inits, 0) << "loading a sound reads its file and nothing more";
    EXPECT_EQ(s_soundCard.opens, 0);

    output->play(1);
    output->play(1);
    EXPECT_EQ(s_soundCard.inits, 1);
    EXPECT_EQ(s_soundCard.opens, 1) << "the sound's device stays open for the next play";
    EXPECT_EQ(s_soundCard.queued, 2);

    output->close();
    EXPECT_EQ(s_soundCard.closes, 1);
    EXPECT_EQ(s_soundCard.quits, 1);
    EXPECT_TRUE(loggedLines().empty());
}

TEST_F(DesktopSoundOutputTest, ClosingBeforeAnyPlayLeavesTheSoundCardAlone)
{
    auto output = app::DesktopSoundOutput::create(m_sdl);
    ASSERT_TRUE(output->load(1, chime()));
    output->unload(1);
    output->close();
    // Sound 1 is unloaded and the output closed by now, so even this play must not start audio.
    output->play(1);
    EXPECT_EQ(s_soundCard.inits, 0);
    EXPECT_EQ(s_soundCard.quits, 0);
}

TEST_F(DesktopSoundOutputTest, WithoutSoundTheFirstPlaySaysWhyOnceAndLaterPlaysAreSilent)
{
    struct Case {
        bool initFails;
        bool openFails;
        const char* line;
        int quits;
    };
    // A failed start leaves nothing to stop, hence 0 quits; when only the device fails to open,
    // audio did start and needs its one quit.
    const Case cases[] = {
        { true, false, "tavo-rider: no sound: the card is gone", 0 },
        { false, true, "tavo-rider: no sound device: the card is gone", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Lines logged by the previous case are still in the log, so each case looks only at what
        // was added after this point.
        const auto linesBefore = loggedLines().size();
        auto lines = [&] {
            auto all = loggedLines();
            return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(linesBefore), all.end());
        };
        // SetUp runs once for the whole loop, so each case resets the counters itself, before
        // setting its switches, which the reset would clear.
        s_soundCard = {};
        s_soundCard.initFails = c.initFails;
        s_soundCard.openFails = c.openFails;
        auto output = app::DesktopSoundOutput::create(m_sdl);
        ASSERT_TRUE(output->load(1, chime()));
        ASSERT_TRUE(output->load(2, chime()));
        EXPECT_TRUE(lines().empty()) << "nothing is said before a sound is played";

        // Two different sounds and a repeat: the single line holds for the whole output, not for
        // each sound.
        output->play(1);
        output->play(2);
        output->play(1);
        EXPECT_EQ(lines(), std::vector<std::string> { c.line });
        EXPECT_EQ(s_soundCard.inits, 1) << "audio that failed to start is not tried again";
        EXPECT_EQ(s_soundCard.queued, 0);

        output->close();
        EXPECT_EQ(s_soundCard.quits, c.quits) << "audio is stopped only if it started";
    }
}

TEST_F(DesktopSoundOutputTest, AFileThatIsNoSoundIsRefusedAtLoad)
{
    const auto notSound = dataDir() / "notes.wav";
    std::ofstream(notSound) << "not a sound";
    auto output = app::DesktopSoundOutput::create(m_sdl);
    EXPECT_FALSE(output->load(1, notSound));
    output->play(1);
    EXPECT_EQ(s_soundCard.inits, 0);
    const auto lines = loggedLines();
    // Exactly one line also shows that playing the refused sound adds none.
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_TRUE(lines[0].starts_with("tavo-rider: cannot read the sound " + notSound.string())) << lines[0];
}


// With the real SDL on the sound card library (which prints its complaints itself): what it says
// about a missing card reaches the program's logs, and standard error keeps only the program's
// own line about it. On a machine with a card nothing is said at all.
TEST_F(DesktopSoundOutputTest, TheSoundCardLibrarysOwnLinesStayOffTheTerminal)
{
    std::string error;
    const auto* sdl = app::SdlLibrary::load(&error);
    ASSERT_NE(sdl, nullptr) << error;
    ::setenv("SDL_AUDIODRIVER", "alsa", 1);
    CapturedStandardError captured;
    {
        // The inner scope destroys the output before the captured text is read, so anything
        // printed during its teardown is checked as well.
        auto output = app::DesktopSoundOutput::create(*sdl);
        ASSERT_TRUE(output->load(1, chime()));
        output->play(1);
        output->close();
    }
    const auto terminal = captured.text();
    ::unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(terminal.find("ALSA lib"), std::string::npos) << terminal;
    const auto logged = loggedLines();
    // This prefix matches both failure lines, "no sound:" and "no sound device:".
    const bool noDevice = std::ranges::any_of(logged, [](const std::string& line) { return line.starts_with("tavo-rider: no sound"); });
    const bool libraryLines = std::ranges::any_of(logged, [](const std::string& line) { return line.starts_with("audio library: "); });
    if (noDevice) {
        EXPECT_TRUE(libraryLines) << ::testing::PrintToString(logged);
    }
}

} // namespace tavo::test
