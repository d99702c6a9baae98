// The movie player and its decoder on the video the build makes: every frame decodes into visible
// pixels, playback follows the manual clock at its rate, repeats without end, pauses when the
// application goes to the background, and a missing or damaged file leaves a stopped player and
// one line in the log.

#include "platform/media/MoviePlayer.h"
#include "platform/media/VideoDecoder.h"

#include "support/PlatformTest.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tavo::test {
namespace {

using platform::MoviePlaybackState;
using platform::MoviePlayer;
using platform::VideoDecoder;

constexpr int kFrames = 60;
constexpr double kFrame = 1.0 / 15;

// The file's time of the frame on view, in frames.
double frameShown(const MoviePlayer& player)
{
    return player.displayedFrameTime() ? platform::toSeconds(*player.displayedFrameTime()) / kFrame : -1;
}

std::filesystem::path welcomeVideo()
{
    auto path = platform::Bundle::main().pathForResource("welcome_video", "mp4");
    return path.value_or("welcome_video.mp4");
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return std::move(bytes).str();
}

// The mean brightness of a picture, 0 to 1, over a grid of its pixels.
double brightness(const platform::Image& image)
{
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.pixelHeight(); y += 8) {
        for (int x = 0; x < image.pixelWidth(); x += 8) {
            const auto c = image.pixelColor(x, y);
            sum += (c.r + c.g + c.b) / 3;
            ++count;
        }
    }
    return count ? sum / count : 0;
}

class MoviePlayerTest : public PlatformTest {
protected:
    std::shared_ptr<MoviePlayer> loopingPlayer()
    {
        auto player = stillPlayer(welcomeVideo());
        player->setRepeatMode(platform::MovieRepeatMode::One);
        player->setCurrentPlaybackRate(0.9);
        return player;
    }
    // A player that waits to be told to play.
    static std::shared_ptr<MoviePlayer> stillPlayer(const std::filesystem::path& file)
    {
        auto player = MoviePlayer::create();
        player->setShouldAutoplay(false);
        player->setContentURL(file);
        return player;
    }
    std::filesystem::path writeFile(const std::string& name, const std::string& bytes)
    {
        auto path = dataDir() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    int logLinesMentioning(const std::string& text) const
    {
        int count = 0;
        for (const auto& line : loggedLines())
            count += line.find(text) != std::string::npos;
        return count;
    }
};

TEST_F(MoviePlayerTest, TheBuildsVideoDecodesIntoVisibleFramesInTimeOrder)
{
    auto opened = VideoDecoder::open(readFile(welcomeVideo()));
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<VideoDecoder>>(opened)) << std::get<std::string>(opened);
    auto& decoder = *std::get<std::unique_ptr<VideoDecoder>>(opened);
    EXPECT_EQ(decoder.pixelWidth(), 176);
    EXPECT_EQ(decoder.pixelHeight(), 320);
    EXPECT_NEAR(platform::toSeconds(decoder.frameDuration()), kFrame, 1e-6);
    int frames = 0;
    double last = -kFrame;
    while (auto frame = decoder.nextFrame()) {
        ASSERT_EQ(frame->image->pixelWidth(), 176);
        EXPECT_NEAR(platform::toSeconds(frame->time) - last, kFrame, 1e-3);
        // A night city, but never a black picture.
        EXPECT_GT(brightness(*frame->image), 0.05) << "frame " << frames;
        last = platform::toSeconds(frame->time);
        ++frames;
    }
    EXPECT_EQ(frames, kFrames);
    EXPECT_EQ(decoder.lastError(), std::nullopt);
    EXPECT_NEAR(platform::toSeconds(decoder.duration()), 4.0, 0.01);

    ASSERT_TRUE(decoder.rewind());
    auto first = decoder.nextFrame();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->time, platform::Duration::zero());
}

// Whether FFmpeg's decoding library is mapped into this process.
bool decoderLibraryLoaded()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("/libavcodec.so") != std::string::npos)
            return true;
    }
    return false;
}

TEST_F(MoviePlayerTest, FfmpegIsLoadedOnlyWhileAVideoIsOpen)
{
    ASSERT_FALSE(decoderLibraryLoaded()) << "another test left a video open";
    const auto video = readFile(welcomeVideo());
    {
        auto first = VideoDecoder::open(video);
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<VideoDecoder>>(first)) << std::get<std::string>(first);
        EXPECT_TRUE(decoderLibraryLoaded());
        {
            // A second video while the first plays shares the libraries; closing it leaves them.
            auto second = VideoDecoder::open(video);
            ASSERT_TRUE(std::holds_alternative<std::unique_ptr<VideoDecoder>>(second));
            EXPECT_TRUE(std::get<std::unique_ptr<VideoDecoder>>(second)->nextFrame());
        }
        EXPECT_TRUE(std::get<std::unique_ptr<VideoDecoder>>(first)->nextFrame());
    }
    EXPECT_FALSE(decoderLibraryLoaded());

    // Loaded again for the next video, which decodes as the first did.
    auto again = VideoDecoder::open(video);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<VideoDecoder>>(again)) << std::get<std::string>(again);
    const auto frame = std::get<std::unique_ptr<VideoDecoder>>(again)->nextFrame();
    ASSERT_TRUE(frame);
    EXPECT_GT(brightness(*frame->image), 0.05);
    again = std::string();
    EXPECT_FALSE(decoderLibraryLoaded());

    // A player holds them while it has its file, not after.
    {
        auto player = loopingPlayer();
        player->prepareToPlay();
        EXPECT_TRUE(decoderLibraryLoaded());
    }
    EXPECT_FALSE(decoderLibraryLoaded());
}

TEST_F(MoviePlayerTest, PlaysOnTheClockAtItsRateAndShowsTheFrameDue)
{
    auto player = loopingPlayer();
    EXPECT_EQ(player->view()->image(), nullptr);
    player->play();
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Playing);
    ASSERT_NE(player->view()->image(), nullptr); // The first frame at once.
    EXPECT_NEAR(frameShown(*player), 0, 1e-6);

    const auto first = player->view()->image();
    clock().advance(1s);
    // 0.9 s of the file in a second of the clock: frame 13 (0.867 s) shows, 14 (0.933 s) is not due.
    EXPECT_NEAR(platform::toSeconds(player->currentPlaybackTime()), 0.9, 1e-6);
    EXPECT_NEAR(frameShown(*player), 13, 1e-6);
    EXPECT_NE(player->view()->image(), first);

    player->setCurrentPlaybackRate(2.0);
    clock().advance(500ms);
    EXPECT_NEAR(platform::toSeconds(player->currentPlaybackTime()), 1.9, 1e-6);
    EXPECT_NEAR(frameShown(*player), 28, 1e-6);
}

TEST_F(MoviePlayerTest, RepeatsTheFileWithoutEnd)
{
    auto player = loopingPlayer();
    player->play();
    clock().advance(5s); // 4.5 s of a 4-second file.
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Playing);
    EXPECT_EQ(player->loopCount(), 1U);
    EXPECT_NEAR(platform::toSeconds(player->currentPlaybackTime()), 0.5, 1e-6);
    EXPECT_NEAR(frameShown(*player), 7, 1e-6);
    clock().advance(20s);
    EXPECT_EQ(player->loopCount(), 5U);
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Playing);
}

TEST_F(MoviePlayerTest, WithoutRepeatingItStopsOnTheLastFrame)
{
    auto player = stillPlayer(welcomeVideo());
    player->play();
    clock().advance(6s);
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped);
    EXPECT_NEAR(frameShown(*player), (kFrames - 1), 1e-6);
    player->play(); // From the start again.
    EXPECT_NEAR(frameShown(*player), 0, 1e-6);
}

TEST_F(MoviePlayerTest, PausesInTheBackgroundAndGoesOnFromThereWhenPlayedAgain)
{
    auto player = loopingPlayer();
    player->play();
    clock().advance(1s);
    platform::Application::shared().enterBackground();
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Paused);
    const auto image = player->view()->image();
    clock().advance(10s);
    EXPECT_EQ(player->view()->image(), image);
    EXPECT_NEAR(platform::toSeconds(player->currentPlaybackTime()), 0.9, 1e-6);

    platform::Application::shared().enterForeground();
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Paused); // Only when asked.
    player->play();
    clock().advance(1s);
    EXPECT_NEAR(platform::toSeconds(player->currentPlaybackTime()), 1.8, 1e-6);
}

TEST_F(MoviePlayerTest, StopGoesBackToTheStart)
{
    auto player = loopingPlayer();
    player->play();
    clock().advance(2s);
    player->stop();
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped);
    EXPECT_EQ(player->currentPlaybackTime(), platform::Duration::zero());
    player->play();
    EXPECT_NEAR(frameShown(*player), 0, 1e-6);
}

TEST_F(MoviePlayerTest, AFileThatCannotBePlayedLeavesAStoppedPlayerAndOneLogLine)
{
    const auto video = readFile(welcomeVideo());
    ASSERT_GT(video.size(), 1000U);
    const auto png = platform::Image::withColor(platform::Color::black())->pngData();
    struct Case {
        const char* name;
        std::optional<std::string> bytes; // None: no file.
    };
    const Case cases[] = {
        { "missing.mp4", std::nullopt },
        { "empty.mp4", std::string() },
        { "picture.mp4", png },
        { "text.mp4", std::string(4000, 'x') },
        { "header_only.mp4", video.substr(0, 600) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = c.bytes ? writeFile(c.name, *c.bytes) : dataDir() / c.name;
        auto player = MoviePlayer::create(path);
        EXPECT_FALSE(player->prepareToPlay());
        player->play();
        clock().advance(2s);
        player->play();
        EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped);
        EXPECT_EQ(player->view()->image(), nullptr);
        EXPECT_TRUE(player->error());
        EXPECT_EQ(logLinesMentioning(std::string("MoviePlayer: cannot play ") + c.name), 1);
    }
}

TEST_F(MoviePlayerTest, DamagedFramesAreSkippedAndTheRestStillLoops)
{
    auto video = readFile(welcomeVideo());
    // Scribble over a stretch in the middle of the frame data.
    for (std::size_t i = video.size() / 2; i < video.size() / 2 + 3000 && i < video.size(); ++i)
        video[i] = static_cast<char>(i * 31);
    auto player = stillPlayer(writeFile("damaged.mp4", video));
    player->setRepeatMode(platform::MovieRepeatMode::One);
    player->play();
    clock().advance(9s);
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Playing);
    EXPECT_GE(player->loopCount(), 1U);
    EXPECT_NE(player->view()->image(), nullptr);
}

TEST_F(MoviePlayerTest, ACutFilePlaysWhatItHoldsThenLoopsOrStops)
{
    const auto video = readFile(welcomeVideo());
    const auto path = writeFile("cut.mp4", video.substr(0, video.size() * 9 / 10));
    auto player = stillPlayer(path);
    player->play();
    clock().advance(10s);
    // Whatever the container still says, the player never hangs and shows a picture.
    EXPECT_NE(player->playbackState(), MoviePlaybackState::Paused);
    EXPECT_NE(player->view()->image(), nullptr);
}

} // namespace
} // namespace tavo::test
