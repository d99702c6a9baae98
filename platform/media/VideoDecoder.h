#pragma once

// The pictures of a video file held in memory, one after the other, through FFmpeg: libavformat
// reads the MPEG-4 container, libavcodec decodes the video stream and libswscale turns each frame
// into the renderer's pixels. A video file is outside input (the program ships one, but the file on
// disk may be damaged), so everything read is bounded: the container must be MPEG-4 or QuickTime,
// the codec MPEG-4 Part 2 or H.264, a picture at most kMaxPixelSide pixels a side, and a frame
// that fails to decode is skipped. Any thread, one at a time.
//
//   auto decoder = platform::VideoDecoder::open(bytes);
//   if (!decoder) { platform::log(decoder.error()); return; }
//   while (auto frame = (*decoder)->nextFrame())
//       show(frame->image, frame->time);
//   (*decoder)->rewind();                       // from the first frame again

#include "platform/foundation/Clock.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace platform {

class Image;

class VideoDecoder final {
public:
    static constexpr int kMaxPixelSide = 4096;

    struct Frame {
        std::shared_ptr<const Image> image; // At scale 1: a pixel a point.
        Duration time;                      // When it shows, from the start of the video.
    };

    // A decoder at the first frame of `bytes`, or why the bytes cannot be played. FFmpeg's
    // libraries are loaded while a decoder is open and let go when the last one closes.
    static std::variant<std::unique_ptr<VideoDecoder>, std::string> open(std::string bytes);
    // Keeps FFmpeg's libraries loaded while the result is held, between decoders too: for a caller
    // that opens one video after another, which would otherwise load them for each.
    static std::shared_ptr<const void> holdLibraries();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // The next frame in presentation order; none at the end of the video, or when the rest of it
    // cannot be decoded (lastError() then says why).
    std::optional<Frame> nextFrame();
    // Back to the first frame; false when the file cannot be read from its start again.
    bool rewind();

    int pixelWidth() const;
    int pixelHeight() const;
    // How long the video lasts: its container's word, or the end of the last frame read so far
    // when that is later.
    Duration duration() const;
    // How long one frame shows, from the stream's frame rate (1/25 s when it names none).
    Duration frameDuration() const;
    // The last reason a frame was skipped or the reading stopped; none while all went well.
    const std::optional<std::string>& lastError() const;

private:
    struct Impl;
    explicit VideoDecoder(std::unique_ptr<Impl>);
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
