// Makes the welcome screen's background video: a city at night seen from above, its streets
// drifting slowly past with cars' lights moving along them. Each frame is drawn with Cairo and
// encoded with libavcodec's own MPEG-4 Part 2 encoder into an MPEG-4 file. The motion is periodic
// over the video's length, so the video loops without a seam, and the output is bit-exact, so a
// build makes the same file every time.
//
//   tavo-make-welcome-video --output build/resources/welcome_video.mp4

#include <cairo.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>

namespace {

constexpr int kWidth = 176; // Whole macroblocks: a part-filled column decodes darker at the edge.
constexpr int kHeight = 320;
constexpr int kFramesPerSecond = 15;
constexpr int kSeconds = 4;
constexpr int kFrames = kFramesPerSecond * kSeconds;
constexpr double kBlock = 56;                  // Street spacing, in pixels.
constexpr double kTilt = -0.38;                // The map's turn, in radians.
constexpr double kCarRepeat = 2 * kBlock;      // Cars repeat along a street every two blocks...
constexpr double kCarTravel = 2 * kBlock;      // ...and move as far over one pass of the video.

struct Rgb {
    double r, g, b;
};
Rgb hex(unsigned v)
{
    return { ((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0 };
}
void setSource(cairo_t* cr, Rgb c, double alpha = 1)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// A small deterministic hash, for the buildings' and cars' variety.
double noise(int a, int b)
{
    unsigned h = static_cast<unsigned>(a) * 73856093u ^ static_cast<unsigned>(b) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (h & 0xFFFF) / 65535.0;
}

void glow(cairo_t* cr, double x, double y, double radius, Rgb colour)
{
    auto* halo = cairo_pattern_create_radial(x, y, 0, x, y, radius * 3.2);
    cairo_pattern_add_color_stop_rgba(halo, 0, colour.r, colour.g, colour.b, 0.55);
    cairo_pattern_add_color_stop_rgba(halo, 1, colour.r, colour.g, colour.b, 0);
    cairo_set_source(cr, halo);
    cairo_arc(cr, x, y, radius * 3.2, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
    cairo_pattern_destroy(halo);
    setSource(cr, { 1, 1, 0.95 });
    cairo_arc(cr, x, y, radius, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
}

void drawFrame(cairo_t* cr, double phase)
{
    const Rgb ground = hex(0x0E1B2A);
    const Rgb block = hex(0x16283A);
    const Rgb building = hex(0x1F3A52);
    const Rgb street = hex(0x2F5474);
    const Rgb avenue = hex(0x3E6F96);
    const Rgb headlight = hex(0xFFD36B);
    const Rgb taillight = hex(0xFF5A4F);

    setSource(cr, ground);
    cairo_paint(cr);

    cairo_save(cr);
    cairo_translate(cr, kWidth / 2.0, kHeight / 2.0);
    cairo_rotate(cr, kTilt);
    // The map drifts one block across and one down over a pass, so the last frame meets the first.
    const double drift = phase * kBlock;
    cairo_translate(cr, -drift, -drift);
    const int reach = static_cast<int>(std::ceil(std::hypot(kWidth, kHeight) / kBlock)) + 2;

    for (int i = -reach; i <= reach; ++i) {
        for (int j = -reach; j <= reach; ++j) {
            const double x = i * kBlock;
            const double y = j * kBlock;
            setSource(cr, block);
            cairo_rectangle(cr, x + 5, y + 5, kBlock - 10, kBlock - 10);
            cairo_fill(cr);
            // A few buildings in each block, some with a lit window row.
            for (int k = 0; k < 3; ++k) {
                const double w = 10 + 14 * noise(i * 7 + k, j);
                const double h = 10 + 14 * noise(i, j * 5 + k);
                const double bx = x + 8 + (kBlock - 16 - w) * noise(i + k, j - k);
                const double by = y + 8 + (kBlock - 16 - h) * noise(i - k, j + 3 * k);
                setSource(cr, building);
                cairo_rectangle(cr, bx, by, w, h);
                cairo_fill(cr);
                if (noise(i * 3 + k, j * 11) > 0.6) {
                    setSource(cr, headlight, 0.35);
                    cairo_rectangle(cr, bx + 2, by + h / 2, w - 4, 1.5);
                    cairo_fill(cr);
                }
            }
        }
    }
    // Streets between the blocks, every third one an avenue.
    for (int i = -reach; i <= reach; ++i) {
        const bool isAvenue = ((i % 3) + 3) % 3 == 0;
        setSource(cr, isAvenue ? avenue : street);
        const double width = isAvenue ? 6 : 3.5;
        cairo_rectangle(cr, i * kBlock - width / 2, -reach * kBlock, width, 2 * reach * kBlock);
        cairo_fill(cr);
        cairo_rectangle(cr, -reach * kBlock, i * kBlock - width / 2, 2 * reach * kBlock, width);
        cairo_fill(cr);
    }
    // Cars: along each street a pattern that repeats every two blocks and moves two blocks a pass,
    // so every car is where the next one was when the video starts again.
    for (int i = -reach; i <= reach; ++i) {
        const double direction = (i % 2 == 0) ? 1 : -1;
        const double offset = noise(i, 99) * kCarRepeat;
        for (int n = -reach; n <= reach; ++n) {
            const double along = n * kCarRepeat + offset + direction * phase * kCarTravel;
            const bool red = noise(i, n) > 0.55;
            glow(cr, along, i * kBlock + direction, 1.6, red ? taillight : headlight);
            glow(cr, i * kBlock - direction, along + kBlock / 2, 1.6, red ? headlight : taillight);
        }
    }
    cairo_restore(cr);

    // Darker towards the edges and the bottom, where the logo and the buttons sit.
    auto* shade = cairo_pattern_create_linear(0, 0, 0, kHeight);
    cairo_pattern_add_color_stop_rgba(shade, 0, 0, 0, 0, 0.25);
    cairo_pattern_add_color_stop_rgba(shade, 0.45, 0, 0, 0, 0.05);
    cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0, 0.55);
    cairo_set_source(cr, shade);
    cairo_paint(cr);
    cairo_pattern_destroy(shade);
}

struct Encoder {
    AVFormatContext* format { nullptr };
    AVCodecContext* codec { nullptr };
    AVStream* stream { nullptr };
    AVFrame* frame { nullptr };
    AVPacket* packet { nullptr };
    SwsContext* scaler { nullptr };

    ~Encoder()
    {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Sends `input` (none: the end) and writes every packet the encoder gives back.
    bool send(AVFrame* input)
    {
        if (avcodec_send_frame(codec, input) < 0)
            return false;
        while (true) {
            const int status = avcodec_receive_packet(codec, packet);
            if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
                return true;
            if (status < 0)
                return false;
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0)
                return false;
        }
    }
};

bool fail(const std::string& why)
{
    std::fprintf(stderr, "tavo-make-welcome-video: %s\n", why.c_str());
    return false;
}

bool makeVideo(const std::filesystem::path& output)
{
    Encoder e;
    const auto partial = output.string() + ".partial";
    if (avformat_alloc_output_context2(&e.format, nullptr, "mp4", partial.c_str()) < 0 || !e.format)
        return fail("no MPEG-4 muxer");
    e.format->flags |= AVFMT_FLAG_BITEXACT;
    const AVCodec* mpeg4 = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!mpeg4)
        return fail("no MPEG-4 encoder in libavcodec");
    e.codec = avcodec_alloc_context3(mpeg4);
    e.stream = avformat_new_stream(e.format, nullptr);
    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();
    if (!e.codec || !e.stream || !e.frame || !e.packet)
        return fail("out of memory");
    e.codec->width = kWidth;
    e.codec->height = kHeight;
    e.codec->time_base = AVRational { 1, kFramesPerSecond };
    e.codec->framerate = AVRational { kFramesPerSecond, 1 };
    e.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    e.codec->gop_size = kFramesPerSecond;
    e.codec->max_b_frames = 0;
    e.codec->thread_count = 1;
    // A fixed quantiser keeps the file small and its quality even; bit-exact keeps it the same.
    e.codec->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
    e.codec->global_quality = FF_QP2LAMBDA * 8;
    if (e.format->oformat->flags & AVFMT_GLOBALHEADER)
        e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(e.codec, mpeg4, nullptr) < 0)
        return fail("the MPEG-4 encoder would not open");
    if (avcodec_parameters_from_context(e.stream->codecpar, e.codec) < 0)
        return fail("the stream parameters could not be set");
    e.stream->time_base = e.codec->time_base;
    if (avio_open(&e.format->pb, partial.c_str(), AVIO_FLAG_WRITE) < 0)
        return fail("cannot write " + partial);
    // The index ahead of the frames: a player reads it first, and a file cut short still plays
    // what it holds.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+faststart", 0);
    const int header = avformat_write_header(e.format, &options);
    av_dict_free(&options);
    if (header < 0)
        return fail("the file header could not be written");

    e.frame->format = AV_PIX_FMT_YUV420P;
    e.frame->width = kWidth;
    e.frame->height = kHeight;
    if (av_frame_get_buffer(e.frame, 0) < 0)
        return fail("out of memory");
    e.scaler = sws_getContext(kWidth, kHeight, AV_PIX_FMT_RGB32, kWidth, kHeight, AV_PIX_FMT_YUV420P,
        SWS_BILINEAR | SWS_BITEXACT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    auto* cr = cairo_create(surface);
    bool ok = e.scaler != nullptr;
    for (int i = 0; ok && i < kFrames; ++i) {
        drawFrame(cr, static_cast<double>(i) / kFrames);
        cairo_surface_flush(surface);
        const std::uint8_t* source[4] = { cairo_image_surface_get_data(surface), nullptr, nullptr, nullptr };
        const int sourceStride[4] = { cairo_image_surface_get_stride(surface), 0, 0, 0 };
        ok = av_frame_make_writable(e.frame) >= 0
            && sws_scale(e.scaler, source, sourceStride, 0, kHeight, e.frame->data, e.frame->linesize) == kHeight;
        e.frame->pts = i;
        e.frame->quality = e.codec->global_quality; // The encoder takes a fixed quantiser per frame.
        ok = ok && e.send(e.frame);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    if (!ok || !e.send(nullptr))
        return fail("encoding failed");
    if (av_write_trailer(e.format) < 0 || avio_closep(&e.format->pb) < 0)
        return fail("the file could not be finished");
    std::error_code error;
    std::filesystem::rename(partial, output, error);
    if (error)
        return fail("cannot move the video to " + output.string() + ": " + error.message());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "--output") != 0) {
        std::fprintf(stderr, "usage: tavo-make-welcome-video --output FILE.mp4\n");
        return 2;
    }
    const std::filesystem::path output = argv[2];
    std::error_code error;
    std::filesystem::create_directories(output.parent_path(), error);
    return makeVideo(output) ? 0 : 1;
}
