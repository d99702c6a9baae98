#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/graphics/Image.h"
#include "platform/media/VideoDecoder.h"

namespace tavo::fuzz {

int fuzzWelcomeVideo(const std::uint8_t* data, std::size_t size)
{
    startInput();
    // Loading FFmpeg's libraries for every input would take most of the run.
    static const auto libraries = platform::VideoDecoder::holdLibraries();
    auto opened = platform::VideoDecoder::open(std::string(asText(data, size)));
    auto* decoder = std::get_if<std::unique_ptr<platform::VideoDecoder>>(&opened);
    if (!decoder) {
        FUZZ_CHECK(!std::get<std::string>(opened).empty(), "a refusal without a reason");
        return 0;
    }
    auto& video = **decoder;
    FUZZ_CHECK(video.pixelWidth() > 0 && video.pixelWidth() <= platform::VideoDecoder::kMaxPixelSide
            && video.pixelHeight() > 0 && video.pixelHeight() <= platform::VideoDecoder::kMaxPixelSide,
        "a video of a size out of bounds");
    FUZZ_CHECK(video.frameDuration() > platform::Duration::zero(), "frames that take no time");
    // Two passes, as a repeating player reads it: every frame a picture within the bounds, at a
    // time that is not before the start.
    for (int pass = 0; pass < 2; ++pass) {
        for (int frames = 0; frames < 64; ++frames) {
            auto frame = video.nextFrame();
            if (!frame)
                break;
            FUZZ_CHECK(frame->image && frame->image->pixelWidth() > 0
                    && frame->image->pixelWidth() <= platform::VideoDecoder::kMaxPixelSide
                    && frame->image->pixelHeight() <= platform::VideoDecoder::kMaxPixelSide,
                "a frame of a size out of bounds");
            FUZZ_CHECK(frame->time >= platform::Duration::zero(), "a frame before the start");
        }
        FUZZ_CHECK(video.duration() >= platform::Duration::zero(), "a negative length");
        if (!video.rewind())
            break;
    }
    return 0;
}

} // namespace tavo::fuzz
