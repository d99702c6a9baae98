#pragma once

// A movie player for a video file: its view shows the frames as they come due on the clock, at the
// playback rate, once or repeating the file endlessly. The frames come from our decoder
// (VideoDecoder) and are drawn by our renderer, so under the manual clock the video moves exactly
// as far as a test advances time. Like the phone's player it pauses when the application enters
// the background, and plays again only when asked. A file that is missing or cannot be decoded
// logs why, once, and leaves the player stopped with an empty view: nothing else fails. Main
// thread only.
//
//   auto player = platform::MoviePlayer::create(platform::Bundle::main().pathForResource("intro", "mp4"));
//   player->setScalingMode(platform::MovieScalingMode::AspectFill);
//   player->setRepeatMode(platform::MovieRepeatMode::One);
//   player->setCurrentPlaybackRate(0.9);
//   screen->addSubview(player->view());
//   player->play();

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class ImageView;
class Timer;
class VideoDecoder;

enum class MoviePlaybackState { Stopped, Playing, Paused };
enum class MovieRepeatMode { None, One };
enum class MovieScalingMode { None, AspectFit, AspectFill, Fill };
// The desktop's player draws no controls of its own: every style is remembered, none is drawn.
enum class MovieControlStyle { None, Embedded, Fullscreen };
enum class MovieSourceType { Unknown, File, Streaming };

class MoviePlayer final : public Object {
public:
    // A file larger than this is not a movie the application ships.
    static constexpr std::uintmax_t kMaxFileBytes = 64 * 1024 * 1024;

    // A player of the file at `contentURL` (none: nothing to play yet).
    static std::shared_ptr<MoviePlayer> create(std::optional<std::filesystem::path> contentURL = std::nullopt);
    ~MoviePlayer() override;

    // The view the frames show in (black where no frame covers it), placed by the scaling mode
    // and clipped to its bounds.
    std::shared_ptr<ImageView> view() const { return m_view; }

    const std::optional<std::filesystem::path>& contentURL() const { return m_contentURL; }
    // Stops the current file; the new one is read at the next prepareToPlay() or play(), or at
    // once when the player autoplays.
    void setContentURL(std::optional<std::filesystem::path>);
    MovieSourceType movieSourceType() const { return m_sourceType; }
    void setMovieSourceType(MovieSourceType type) { m_sourceType = type; }
    // The desktop sends video to no other screen; the setting is kept for those who ask.
    bool allowsAirPlay() const { return m_allowsAirPlay; }
    void setAllowsAirPlay(bool allows) { m_allowsAirPlay = allows; }
    MovieScalingMode scalingMode() const { return m_scalingMode; }
    void setScalingMode(MovieScalingMode);
    MovieControlStyle controlStyle() const { return m_controlStyle; }
    void setControlStyle(MovieControlStyle style) { m_controlStyle = style; }
    bool shouldAutoplay() const { return m_shouldAutoplay; }
    void setShouldAutoplay(bool autoplay) { m_shouldAutoplay = autoplay; }
    MovieRepeatMode repeatMode() const { return m_repeatMode; }
    void setRepeatMode(MovieRepeatMode mode) { m_repeatMode = mode; }
    // Media seconds per clock second while playing; only a finite rate above zero is taken.
    double currentPlaybackRate() const { return m_rate; }
    void setCurrentPlaybackRate(double);

    // Reads the file and its first frame; false (logged once per file) when it cannot be played.
    bool prepareToPlay();
    bool isPreparedToPlay() const { return m_decoder != nullptr; }
    // From where it paused, or from the start; shows the frame due at once.
    void play();
    void pause();
    // Back to the start, not playing.
    void stop();
    MoviePlaybackState playbackState() const { return m_state; }

    // Where playback stands in the file, from its start (within the current pass when repeating).
    Duration currentPlaybackTime() const;
    // How many times playback went back to the file's start.
    std::uint64_t loopCount() const { return m_loopCount; }
    // The file's time of the frame on view; none before the first.
    const std::optional<Duration>& displayedFrameTime() const { return m_displayedFrameTime; }
    // Why the file cannot be played, or stopped playing; none while all is well.
    const std::optional<std::string>& error() const { return m_error; }

private:
    struct Passkey { };

public:
    explicit MoviePlayer(Passkey);

private:
    struct PendingFrame;

    void didEnterBackground(const Notification&);
    void fail(std::string why);
    // Shows every frame due by now (only the latest of them when playback is late) and schedules
    // the next.
    void showDueFrames();
    // Decodes the frame after the pending one, going back to the start when repeating; false at
    // the end of playback.
    bool decodeNext();
    TimePoint dueDate(Duration timelineTime) const;
    Duration timelineNow() const;

    std::shared_ptr<ImageView> m_view;
    std::optional<std::filesystem::path> m_contentURL;
    MovieSourceType m_sourceType { MovieSourceType::Unknown };
    bool m_allowsAirPlay { true };
    MovieScalingMode m_scalingMode { MovieScalingMode::AspectFit };
    MovieControlStyle m_controlStyle { MovieControlStyle::Embedded };
    bool m_shouldAutoplay { true };
    MovieRepeatMode m_repeatMode { MovieRepeatMode::None };
    double m_rate { 1.0 };

    std::unique_ptr<VideoDecoder> m_decoder;
    std::unique_ptr<PendingFrame> m_pending; // The next frame to show, on the timeline.
    MoviePlaybackState m_state { MoviePlaybackState::Stopped };
    Duration m_passStart {};    // Timeline time at which the current pass of the file began.
    Duration m_position {};     // Timeline time reached when not playing.
    TimePoint m_anchor {};      // Clock time of timeline time zero at the current rate, while playing.
    Duration m_lastFrameTime {}; // File time of the last frame decoded in this pass.
    bool m_passHadFrames { false };
    std::uint64_t m_loopCount { 0 };
    std::optional<Duration> m_displayedFrameTime;
    std::optional<std::string> m_error;
    std::shared_ptr<Timer> m_frameTimer;
    ObserverToken m_backgroundObservation; // Last: observing ends first.
};

} // namespace platform
