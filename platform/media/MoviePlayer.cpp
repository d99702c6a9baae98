/*
 * Plays a movie file by decoding one frame ahead and putting it in an image view when it falls
 * due. Time is kept on a timeline that runs on through repeats; while playing, m_anchor is the
 * clock time at which that timeline stood at zero, and otherwise m_position holds the place
 * reached. play() opens the file if needed, sets the anchor and calls showDueFrames(), which
 * draws, decodes the next frame and sets a timer to call itself again. pause() and stop() break
 * that chain by dropping the timer.
 */
#include "platform/media/MoviePlayer.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/media/VideoDecoder.h"
#include "platform/ui/ImageView.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

ContentMode contentModeFor(MovieScalingMode mode)
{
    switch (mode) {
    case MovieScalingMode::None:
        return ContentMode::Center;
    case MovieScalingMode::AspectFit:
        return ContentMode::ScaleAspectFit;
    case MovieScalingMode::AspectFill:
        return ContentMode::ScaleAspectFill;
    case MovieScalingMode::Fill:
        return ContentMode::ScaleToFill;
    }
    return ContentMode::ScaleAspectFit;
}

Duration scaled(Duration d, double factor)
{
    return fromSeconds(toSeconds(d) * factor);
}

} // namespace

struct MoviePlayer::PendingFrame {
    std::shared_ptr<const Image> image;
    Duration fileTime;     // From the start of the file.
    Duration timelineTime; // From the start of playback, every pass counted.
};

std::shared_ptr<MoviePlayer> MoviePlayer::create(std::optional<std::filesystem::path> contentURL)
{
    auto player = std::make_shared<MoviePlayer>(Passkey {});
    // Registered here and not in the constructor, where no shared pointer owns the player yet.
    player->m_backgroundObservation = NotificationCenter::defaultCenter().addObserver(
        kApplicationDidEnterBackgroundNotification, nullptr, weakMethod(player.get(), &MoviePlayer::didEnterBackground));
    player->setContentURL(std::move(contentURL));
    return player;
}

MoviePlayer::MoviePlayer(Passkey)
    : m_view(ImageView::create())
{
    m_view->setBackgroundColor(Color::black());
    m_view->setClipsToBounds(true);
    m_view->setContentMode(contentModeFor(m_scalingMode));
}

MoviePlayer::~MoviePlayer()
{
    if (m_frameTimer)
        m_frameTimer->invalidate();
}

void MoviePlayer::setContentURL(std::optional<std::filesystem::path> url)
{
    // Dropped before stop(), which would otherwise rewind the old file and decode a frame of it.
    m_decoder.reset();
    stop();
    m_pending.reset();
    // prepareToPlay() refuses to open a file while an error stands, so a new file needs it
    // cleared.
    m_error.reset();
    m_displayedFrameTime.reset();
    m_view->setImage(nullptr);
    m_contentURL = std::move(url);
    if (m_contentURL && m_shouldAutoplay)
        play();
}

void MoviePlayer::setScalingMode(MovieScalingMode mode)
{
    m_scalingMode = mode;
    m_view->setContentMode(contentModeFor(mode));
}

void MoviePlayer::setCurrentPlaybackRate(double rate)
{
    // The rate is used as a divisor, and a negative one would run the timeline backwards.
    if (!std::isfinite(rate) || rate <= 0)
        return;
    if (m_state != MoviePlaybackState::Playing) {
        m_rate = rate;
        return;
    }
    // Read under the old rate. At position 10 s, going from rate 1 to 2 puts the anchor 5 s back,
    // and 5 s at rate 2 is again 10 s, so the picture does not jump.
    const auto position = timelineNow();
    m_rate = rate;
    m_anchor = Clock::current().now() - scaled(position, 1 / m_rate);
    // Sets the timer anew, as the pending frame's due date has moved.
    showDueFrames();
}

void MoviePlayer::fail(std::string why)
{
    const auto name = m_contentURL ? m_contentURL->filename().string() : std::string("no file");
    // Only the first error is logged; later ones just replace the text.
    if (!m_error)
        log("MoviePlayer: cannot play " + name + ": " + why);
    m_error = std::move(why);
}

bool MoviePlayer::prepareToPlay()
{
    // Tested before the error, because a damaged stretch sets m_error while the decoder stays in
    // use.
    if (m_decoder)
        return true;
    if (m_error)
        return false;
    if (!m_contentURL) {
        fail("no file given");
        return false;
    }
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(*m_contentURL, sizeError);
    if (sizeError) {
        fail("the file cannot be read (" + sizeError.message() + ")");
        return false;
    }
    // Checked before reading, as the whole file is taken into memory.
    if (size > kMaxFileBytes) {
        fail("the file is larger than a movie may be");
        return false;
    }
    std::ifstream file(*m_contentURL, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (!file) {
        fail("the file cannot be read");
        return false;
    }
    auto opened = VideoDecoder::open(std::move(bytes).str());
    if (auto* why = std::get_if<std::string>(&opened)) {
        fail(*why);
        return false;
    }
    m_decoder = std::move(std::get<std::unique_ptr<VideoDecoder>>(opened));
    m_passStart = {};
    m_passHadFrames = false;
    // The first frame is decoded as part of opening, so a file without any fails here and not
    // during playback.
    if (!decodeNext()) {
        m_decoder.reset();
        // Keeps the decoder's own reason when decodeNext() has recorded one.
        fail(m_error.value_or("no frame could be decoded"));
        return false;
    }
    return true;
}

// Fills m_pending with the next frame, or empties it and returns false at the end. The second
// attempt is for the first frame after a rewind.
bool MoviePlayer::decodeNext()
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (auto frame = m_decoder->nextFrame()) {
            m_passHadFrames = true;
            m_lastFrameTime = frame->time;
            // With passes of 10 s, the frame at 2 s in the third pass gets the timeline time 22 s.
            m_pending = std::make_unique<PendingFrame>(
                PendingFrame { std::move(frame->image), frame->time, m_passStart + frame->time });
            return true;
        }
        if (auto why = m_decoder->lastError(); why && !m_error) {
            // A damaged stretch ends this pass: logged, and the video goes on from its start.
            log("MoviePlayer: " + (m_contentURL ? m_contentURL->filename().string() : std::string()) + ": " + *why);
            m_error = *why;
        }
        // A pass that showed nothing would only spin: the end, however the player repeats.
        if (m_repeatMode != MovieRepeatMode::One || !m_passHadFrames || !m_decoder->rewind())
            break;
        // The larger value is taken so that a new pass never begins before the last frame has had
        // its time: with a stated 9.9 s, a last frame at 9.96 s and 0.04 s a frame, the pass lasts
        // 10 s.
        const auto passLength = std::max(m_decoder->duration(), m_lastFrameTime + m_decoder->frameDuration());
        m_passStart += passLength;
        m_passHadFrames = false;
        ++m_loopCount;
    }
    m_pending.reset();
    return false;
}

void MoviePlayer::play()
{
    if (m_state == MoviePlaybackState::Playing || !prepareToPlay())
        return;
    if (!m_pending) { // Played to its end once: from the start again.
        stop();
        if (!m_pending)
            return;
    }
    m_state = MoviePlaybackState::Playing;
    // Resuming at 4 s with rate 2 puts the anchor 2 s in the past.
    m_anchor = Clock::current().now() - scaled(m_position, 1 / m_rate);
    showDueFrames();
}

void MoviePlayer::pause()
{
    if (m_state != MoviePlaybackState::Playing)
        return;
    // Taken before the state changes, since timelineNow() computes the time only while playing.
    m_position = timelineNow();
    m_state = MoviePlaybackState::Paused;
    if (m_frameTimer)
        m_frameTimer->invalidate();
    m_frameTimer.reset();
}

void MoviePlayer::stop()
{
    if (m_frameTimer)
        m_frameTimer->invalidate();
    m_frameTimer.reset();
    m_state = MoviePlaybackState::Stopped;
    m_position = {};
    m_passStart = {};
    m_loopCount = 0;
    // Decodes the first frame again, so that the next play() has one ready. The view keeps its
    // last picture.
    if (m_decoder) {
        m_passHadFrames = false;
        if (!m_decoder->rewind() || !decodeNext())
            m_pending.reset();
    }
}

Duration MoviePlayer::timelineNow() const
{
    if (m_state != MoviePlaybackState::Playing)
        return m_position;
    return scaled(Clock::current().now() - m_anchor, m_rate);
}

// The inverse of timelineNow(): at rate 2, a frame at 6 s is due 3 s after the anchor.
TimePoint MoviePlayer::dueDate(Duration timelineTime) const
{
    return m_anchor + scaled(timelineTime, 1 / m_rate);
}

Duration MoviePlayer::currentPlaybackTime() const
{
    // m_passStart moves on as soon as the next pass's first frame is decoded, ahead of its time,
    // so the difference can be negative for a moment and is then shown as zero.
    const auto played = timelineNow() - m_passStart;
    return played < Duration::zero() ? Duration::zero() : played;
}

void MoviePlayer::showDueFrames()
{
    if (m_frameTimer)
        m_frameTimer->invalidate();
    m_frameTimer.reset();
    if (m_state != MoviePlaybackState::Playing)
        return;
    // Read once, so the loop below has a fixed limit even if decoding is slow.
    const auto now = Clock::current().now();
    std::shared_ptr<const Image> latest;
    // Every frame due by now is passed; only the last of them is worth drawing.
    while (m_pending && dueDate(m_pending->timelineTime) <= now) {
        latest = std::move(m_pending->image);
        m_displayedFrameTime = m_pending->fileTime;
        decodeNext();
    }
    if (latest)
        m_view->setImage(std::move(latest));
    if (!m_pending) { // The end of a file played once, or of a damaged one.
        // Stored before the state changes, for the same reason as in pause().
        m_position = timelineNow();
        m_state = MoviePlaybackState::Stopped;
        return;
    }
    // Fires once; each call sets the timer for the frame after. The weak pointer keeps a waiting
    // timer from holding the player alive.
    m_frameTimer = Timer::scheduledAt(dueDate(m_pending->timelineTime), Duration::zero(), Timer::Repeats::No,
        [weak = weakAs<MoviePlayer>()](Timer&) {
            if (auto player = weak.lock())
                player->showDueFrames();
        });
}

void MoviePlayer::didEnterBackground(const Notification&)
{
    // Keeps the position, and playback goes on only through play().
    pause();
}

} // namespace platform
