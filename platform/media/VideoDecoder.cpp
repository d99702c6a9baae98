#include "platform/media/VideoDecoder.h"

#include "platform/foundation/DynamicLibrary.h"
#include "platform/graphics/Image.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/log.h>
#include <libavutil/macros.h>
#include <libavutil/version.h>
#include <libswscale/version.h>
#include <libswscale/swscale.h>
}

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

namespace {

// FFmpeg is opened when a video is, not linked, and closed when the last video is: its libraries
// and the dozens they pull in (every codec's) are some 16 MB of a running program's memory and a
// good part of its start-up, and a rider sees the one video the program plays only on the welcome
// screen. The sonames are those of the headers built against, so the structures read here are the
// ones the libraries fill.
#define TAVO_FFMPEG_FUNCTIONS(X) \
    X(avutil, av_strerror) \
    X(avutil, av_rescale_q_rnd) \
    X(avutil, av_log_set_level) \
    X(avutil, av_frame_alloc) \
    X(avutil, av_frame_free) \
    X(avutil, av_frame_unref) \
    X(avutil, av_free) \
    X(avutil, av_freep) \
    X(avutil, av_malloc) \
    X(avutil, av_strdup) \
    X(avcodec, av_packet_alloc) \
    X(avcodec, av_packet_free) \
    X(avcodec, av_packet_unref) \
    X(avcodec, avcodec_alloc_context3) \
    X(avcodec, avcodec_flush_buffers) \
    X(avcodec, avcodec_free_context) \
    X(avcodec, avcodec_get_name) \
    X(avcodec, avcodec_open2) \
    X(avcodec, avcodec_parameters_to_context) \
    X(avcodec, avcodec_receive_frame) \
    X(avcodec, avcodec_send_packet) \
    X(avformat, av_find_best_stream) \
    X(avformat, av_find_input_format) \
    X(avformat, av_read_frame) \
    X(avformat, av_seek_frame) \
    X(avformat, avformat_alloc_context) \
    X(avformat, avformat_close_input) \
    X(avformat, avformat_find_stream_info) \
    X(avformat, avformat_open_input) \
    X(avformat, avformat_seek_file) \
    X(avformat, avio_alloc_context) \
    X(avformat, avio_context_free) \
    X(swscale, sws_freeContext) \
    X(swscale, sws_getCachedContext) \
    X(swscale, sws_scale)

// FFmpeg's libraries, opened in the order they need each other, and their functions; closed in the
// other order when the last holder lets them go.
struct Ffmpeg {
    DynamicLibrary avutil { "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR) };
    DynamicLibrary swscale { "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR) };
    DynamicLibrary avcodec { "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR) };
    DynamicLibrary avformat { "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR) };
#define TAVO_FFMPEG_SLOT(library, name) decltype(&::name) name = nullptr;
    TAVO_FFMPEG_FUNCTIONS(TAVO_FFMPEG_SLOT)
#undef TAVO_FFMPEG_SLOT
    // Empty, or why videos cannot be played.
    std::string error;

    Ffmpeg()
    {
        // The OpenMP runtime, which some codec libraries need, keeps what it reads of the
        // environment when loaded and never frees it: unloaded with them, it would lose that memory
        // at every video. It stays, pinned before they load it.
        static void* const openmp = dlopen("libgomp.so.1", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        (void)openmp;
#define TAVO_FFMPEG_BIND(library, name) library.bind(name, #name);
        TAVO_FFMPEG_FUNCTIONS(TAVO_FFMPEG_BIND)
#undef TAVO_FFMPEG_BIND
        for (const auto* library : { &avutil, &swscale, &avcodec, &avformat }) {
            if (!library->ok()) {
                error = library->error();
                return;
            }
        }
        // The libraries would write every complaint about a damaged file to standard error; the
        // decoder reports one reason of its own instead.
        av_log_set_level(AV_LOG_QUIET);
    }
    ~Ffmpeg()
    {
        for (auto* library : { &avformat, &avcodec, &swscale, &avutil })
            library->close();
    }
};

// The libraries while anything holds them: every decoder does, from before it opens until after it
// has freed all it had of them. The functions below the decoders use are those of the loaded set.
std::mutex s_loading; // Guards s_held.
std::weak_ptr<const Ffmpeg> s_held;
std::atomic<const Ffmpeg*> s_loaded { nullptr };

std::shared_ptr<const Ffmpeg> holdFfmpeg()
{
    std::lock_guard lock(s_loading);
    if (auto held = s_held.lock())
        return held;
    auto* loaded = new Ffmpeg;
    s_loaded = loaded;
    std::shared_ptr<const Ffmpeg> held(loaded, [](const Ffmpeg* released) {
        // A set loaded again meanwhile (the last holder let go while another decoder opened)
        // stays the loaded one.
        const Ffmpeg* expected = released;
        s_loaded.compare_exchange_strong(expected, nullptr);
        delete released;
    });
    s_held = held;
    return held;
}

// The loaded set; only while the caller holds it.
const Ffmpeg& ffmpeg()
{
    return *s_loaded.load();
}

constexpr int kIOBufferSize = 4096;
constexpr Duration kDefaultFrameDuration = std::chrono::milliseconds(40);
// Times beyond this are the file's nonsense, not a video we would play.
constexpr std::int64_t kMaxNanoseconds = std::int64_t(1'000'000) * 1'000'000'000;

std::string describe(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ffmpeg().av_strerror(code, text, sizeof text);
    return text;
}

std::int64_t clampedNanoseconds(std::int64_t value, AVRational from)
{
    if (from.num <= 0 || from.den <= 0 || value == AV_NOPTS_VALUE)
        return 0;
    const auto ns = ffmpeg().av_rescale_q_rnd(value, from, AVRational { 1, 1'000'000'000 },
        static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
    return std::clamp<std::int64_t>(ns, 0, kMaxNanoseconds);
}

} // namespace

struct VideoDecoder::Impl {
    // First, so that it goes last: everything below is FFmpeg's.
    std::shared_ptr<const Ffmpeg> libraries { holdFfmpeg() };
    std::string bytes;
    std::size_t position { 0 };
    AVIOContext* io { nullptr };
    AVFormatContext* format { nullptr };
    AVCodecContext* codec { nullptr };
    SwsContext* scaler { nullptr };
    AVPacket* packet { nullptr };
    AVFrame* frame { nullptr };
    int streamIndex { -1 };
    bool inputEnded { false };
    std::int64_t framesRead { 0 };
    Duration lastEnd {};
    std::optional<std::string> lastError;

    ~Impl()
    {
        if (!libraries->error.empty())
            return;
        ffmpeg().sws_freeContext(scaler);
        ffmpeg().av_frame_free(&frame);
        ffmpeg().av_packet_free(&packet);
        ffmpeg().avcodec_free_context(&codec);
        ffmpeg().avformat_close_input(&format);
        if (io) {
            ffmpeg().av_freep(&io->buffer);
            ffmpeg().avio_context_free(&io);
        }
    }

    static int read(void* opaque, std::uint8_t* buffer, int size)
    {
        auto& self = *static_cast<Impl*>(opaque);
        const auto left = self.bytes.size() - self.position;
        if (left == 0 || size <= 0)
            return AVERROR_EOF;
        const auto count = std::min<std::size_t>(left, static_cast<std::size_t>(size));
        std::memcpy(buffer, self.bytes.data() + self.position, count);
        self.position += count;
        return static_cast<int>(count);
    }

    static std::int64_t seek(void* opaque, std::int64_t offset, int whence)
    {
        auto& self = *static_cast<Impl*>(opaque);
        const auto size = static_cast<std::int64_t>(self.bytes.size());
        whence &= ~AVSEEK_FORCE;
        if (whence == AVSEEK_SIZE)
            return size;
        std::int64_t base = 0;
        if (whence == SEEK_CUR)
            base = static_cast<std::int64_t>(self.position);
        else if (whence == SEEK_END)
            base = size;
        else if (whence != SEEK_SET)
            return AVERROR(EINVAL);
        if ((offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset))
            return AVERROR(EINVAL);
        const auto target = base + offset;
        if (target < 0 || target > size)
            return AVERROR(EINVAL);
        self.position = static_cast<std::size_t>(target);
        return target;
    }

    AVStream& stream() const { return *format->streams[streamIndex]; }

    std::optional<std::string> open()
    {
        auto* buffer = static_cast<std::uint8_t*>(ffmpeg().av_malloc(kIOBufferSize));
        if (!buffer)
            return "out of memory";
        io = ffmpeg().avio_alloc_context(buffer, kIOBufferSize, 0, this, &Impl::read, nullptr, &Impl::seek);
        if (!io) {
            ffmpeg().av_free(buffer);
            return "out of memory";
        }
        format = ffmpeg().avformat_alloc_context();
        if (!format)
            return "out of memory";
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        format->format_whitelist = ffmpeg().av_strdup("mov,mp4,m4a,3gp,3g2,mj2");
        format->codec_whitelist = ffmpeg().av_strdup("mpeg4,h264");
        const AVInputFormat* mp4 = ffmpeg().av_find_input_format("mp4");
        if (int error = ffmpeg().avformat_open_input(&format, nullptr, mp4, nullptr); error < 0)
            return "not an MPEG-4 file (" + describe(error) + ")";
        if (int error = ffmpeg().avformat_find_stream_info(format, nullptr); error < 0)
            return "no stream information (" + describe(error) + ")";
        const AVCodec* decoder = nullptr;
        streamIndex = ffmpeg().av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (streamIndex < 0 || !decoder)
            return "no video stream that can be decoded";
        const auto& parameters = *stream().codecpar;
        if (parameters.codec_id != AV_CODEC_ID_MPEG4 && parameters.codec_id != AV_CODEC_ID_H264)
            return std::string("a video codec not played here (") + ffmpeg().avcodec_get_name(parameters.codec_id) + ")";
        if (parameters.width <= 0 || parameters.height <= 0 || parameters.width > kMaxPixelSide
            || parameters.height > kMaxPixelSide)
            return "a picture size out of bounds (" + std::to_string(parameters.width) + "x"
                + std::to_string(parameters.height) + ")";
        codec = ffmpeg().avcodec_alloc_context3(decoder);
        if (!codec)
            return "out of memory";
        if (int error = ffmpeg().avcodec_parameters_to_context(codec, &parameters); error < 0)
            return "unusable codec parameters (" + describe(error) + ")";
        // One thread: the video is small, and frames then come in a fixed order of work.
        codec->thread_count = 1;
        if (int error = ffmpeg().avcodec_open2(codec, decoder, nullptr); error < 0)
            return "the decoder would not open (" + describe(error) + ")";
        packet = ffmpeg().av_packet_alloc();
        frame = ffmpeg().av_frame_alloc();
        if (!packet || !frame)
            return "out of memory";
        return std::nullopt;
    }

    Duration frameDuration() const
    {
        for (const auto rate : { stream().r_frame_rate, stream().avg_frame_rate }) {
            if (rate.num > 0 && rate.den > 0) {
                const double seconds = static_cast<double>(rate.den) / rate.num;
                if (seconds >= 0.001 && seconds <= 10)
                    return fromSeconds(seconds);
            }
        }
        return kDefaultFrameDuration;
    }

    // The decoded frame as the renderer's pixels, or none (lastError says why).
    std::shared_ptr<const Image> picture()
    {
        const int width = frame->width;
        const int height = frame->height;
        if (width <= 0 || height <= 0 || width > kMaxPixelSide || height > kMaxPixelSide) {
            lastError = "a frame of a size out of bounds";
            return nullptr;
        }
        scaler = ffmpeg().sws_getCachedContext(scaler, width, height, static_cast<AVPixelFormat>(frame->format), width,
            height, AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler) {
            lastError = "a frame in a pixel format that cannot be converted";
            return nullptr;
        }
        // AV_PIX_FMT_RGB32 is native-endian ARGB, the renderer's layout; a video has no
        // transparency, so its pixels are premultiplied as they are.
        const int stride = width * 4;
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * height);
        std::uint8_t* planes[4] = { pixels.data(), nullptr, nullptr, nullptr };
        int strides[4] = { stride, 0, 0, 0 };
        if (ffmpeg().sws_scale(scaler, frame->data, frame->linesize, 0, height, planes, strides) != height) {
            lastError = "a frame that could not be converted";
            return nullptr;
        }
        return Image::fromPixels(width, height, pixels.data(), stride, 1);
    }

    std::optional<Frame> next()
    {
        while (true) {
            int status = ffmpeg().avcodec_receive_frame(codec, frame);
            if (status == 0) {
                auto image = picture();
                const auto pts = frame->best_effort_timestamp;
                const auto start = stream().start_time == AV_NOPTS_VALUE ? 0 : stream().start_time;
                Duration time = pts == AV_NOPTS_VALUE || pts < start
                    ? frameDuration() * framesRead
                    : Duration(clampedNanoseconds(pts - start, stream().time_base));
                ffmpeg().av_frame_unref(frame);
                ++framesRead;
                if (!image)
                    continue;
                lastEnd = std::max(lastEnd, time + frameDuration());
                return Frame { std::move(image), time };
            }
            if (status == AVERROR_EOF)
                return std::nullopt;
            if (status != AVERROR(EAGAIN)) {
                lastError = "decoding failed (" + describe(status) + ")";
                return std::nullopt;
            }
            if (inputEnded) // Flushed and still asking for input: nothing more will come.
                return std::nullopt;
            status = ffmpeg().av_read_frame(format, packet);
            if (status < 0) {
                if (status != AVERROR_EOF)
                    lastError = "the file is cut short or damaged (" + describe(status) + ")";
                inputEnded = true;
                ffmpeg().avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (packet->stream_index == streamIndex) {
                status = ffmpeg().avcodec_send_packet(codec, packet);
                // A damaged packet is skipped; the frames after it may still decode.
                if (status < 0 && status != AVERROR(EAGAIN))
                    lastError = "a damaged frame was skipped (" + describe(status) + ")";
            }
            ffmpeg().av_packet_unref(packet);
        }
    }

    bool rewind()
    {
        const auto start = stream().start_time == AV_NOPTS_VALUE ? 0 : stream().start_time;
        if (ffmpeg().av_seek_frame(format, streamIndex, start, AVSEEK_FLAG_BACKWARD) < 0
            && ffmpeg().avformat_seek_file(format, streamIndex, std::numeric_limits<std::int64_t>::min(), start, start, 0) < 0) {
            lastError = "the video cannot go back to its start";
            return false;
        }
        ffmpeg().avcodec_flush_buffers(codec);
        inputEnded = false;
        framesRead = 0;
        return true;
    }
};

std::variant<std::unique_ptr<VideoDecoder>, std::string> VideoDecoder::open(std::string bytes)
{
    if (bytes.empty())
        return std::string("an empty file");
    auto impl = std::make_unique<Impl>();
    if (!impl->libraries->error.empty())
        return "videos cannot be played here (" + impl->libraries->error + ")";
    impl->bytes = std::move(bytes);
    if (auto error = impl->open())
        return *error;
    return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(impl)));
}

std::shared_ptr<const void> VideoDecoder::holdLibraries()
{
    return holdFfmpeg();
}

VideoDecoder::VideoDecoder(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

VideoDecoder::~VideoDecoder() = default;

std::optional<VideoDecoder::Frame> VideoDecoder::nextFrame()
{
    return m_impl->next();
}

bool VideoDecoder::rewind()
{
    return m_impl->rewind();
}

int VideoDecoder::pixelWidth() const
{
    return m_impl->stream().codecpar->width;
}

int VideoDecoder::pixelHeight() const
{
    return m_impl->stream().codecpar->height;
}

Duration VideoDecoder::duration() const
{
    // Containers differ on whether the last frame's own time counts; the longer answer holds.
    Duration stated {};
    if (m_impl->format->duration > 0)
        stated = Duration(clampedNanoseconds(m_impl->format->duration, AVRational { 1, AV_TIME_BASE }));
    else if (m_impl->stream().duration > 0)
        stated = Duration(clampedNanoseconds(m_impl->stream().duration, m_impl->stream().time_base));
    return std::max(stated, m_impl->lastEnd);
}

Duration VideoDecoder::frameDuration() const
{
    return m_impl->frameDuration();
}

const std::optional<std::string>& VideoDecoder::lastError() const
{
    return m_impl->lastError;
}

} // namespace platform
