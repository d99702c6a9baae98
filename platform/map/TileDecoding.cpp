#include "platform/map/TileDecoding.h"

#include "platform/graphics/Image.h"

#include <cstdint>
#include <cstdio>
#include <csetjmp>
#include <vector>

#include <jpeglib.h>

namespace platform::map {

namespace {

constexpr std::string_view kPngSignature { "\x89PNG\r\n\x1a\n", 8 };
constexpr std::string_view kJpegSignature { "\xFF\xD8\xFF", 3 };

std::uint32_t bigEndian32(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

bool fitsEdge(std::uint32_t width, std::uint32_t height, int maxEdge)
{
    const auto edge = static_cast<std::uint32_t>(maxEdge);
    return width > 0 && height > 0 && width <= edge && height <= edge;
}

std::string sizeFailure(std::uint32_t width, std::uint32_t height)
{
    return "a picture of " + std::to_string(width) + "x" + std::to_string(height) + " pixels";
}

// `compact`: held at 16 bits a pixel when opaque (Image::compactedIfOpaque).
DecodedTile decodePng(std::string_view bytes, int maxEdge, bool compact)
{
    if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR")
        return { nullptr, "not a readable PNG" };
    const auto width = bigEndian32(bytes, 16);
    const auto height = bigEndian32(bytes, 20);
    if (!fitsEdge(width, height, maxEdge))
        return { nullptr, sizeFailure(width, height) };
    auto image = compact ? Image::fromPngDataCompactedIfOpaque(bytes, 1) : Image::fromPngData(bytes, 1);
    if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0)
        return { nullptr, "not a readable PNG" };
    return { std::move(image), {} };
}

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to
// decodeJpeg, whose only objects that need destroying were made before the jump point.
struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void jpegErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

void jpegSilence(j_common_ptr) { }

struct JpegPicture {
    std::vector<std::uint8_t> pixels; // Premultiplied ARGB32; opaque, so premultiplying changes nothing.
    std::uint32_t width { 0 };
    std::uint32_t height { 0 };
};

// The frame that setjmp marks holds no object with a destructor: what it fills lives in the
// caller's `picture`. False when the bytes are no readable JPEG or not of tile size (`width` and
// `height` say which).
bool readJpeg(std::string_view bytes, JpegPicture& picture, int maxEdge)
{
    jpeg_decompress_struct info {};
    JpegErrorManager errors {};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jpegErrorExit;
    errors.base.output_message = jpegSilence;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    picture.width = info.image_width;
    picture.height = info.image_height;
    if (!fitsEdge(info.image_width, info.image_height, maxEdge)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const std::size_t width = info.output_width;
    const std::size_t stride = width * 4;
    picture.width = info.output_width;
    picture.height = info.output_height;
    picture.pixels.assign(stride * info.output_height + width * 3, 0);
    // Each row is read into the spare room at the end, then spread into 32-bit pixels.
    JSAMPROW rows[] = { picture.pixels.data() + stride * info.output_height };
    while (info.output_scanline < info.output_height) {
        const std::size_t y = info.output_scanline;
        jpeg_read_scanlines(&info, rows, 1);
        auto* out = reinterpret_cast<std::uint32_t*>(picture.pixels.data() + y * stride);
        for (std::size_t x = 0; x < width; ++x) {
            const auto* rgb = rows[0] + x * 3;
            out[x] = 0xFF000000u | (std::uint32_t(rgb[0]) << 16) | (std::uint32_t(rgb[1]) << 8) | std::uint32_t(rgb[2]);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

DecodedTile decodeJpeg(std::string_view bytes, int maxEdge)
{
    JpegPicture picture;
    if (!readJpeg(bytes, picture, maxEdge)) {
        if (picture.width != 0 && picture.height != 0 && !fitsEdge(picture.width, picture.height, maxEdge))
            return { nullptr, sizeFailure(picture.width, picture.height) };
        return { nullptr, "not a readable JPEG" };
    }
    const int width = static_cast<int>(picture.width);
    auto image = Image::fromPixels(width, static_cast<int>(picture.height), picture.pixels.data(), width * 4, 1);
    if (!image)
        return { nullptr, "not a readable JPEG" };
    return { std::move(image), {} };
}

// The picture in `bytes`, or why there is none; `compact` as decodePng.
DecodedTile decode(std::string_view bytes, std::size_t maxBytes, int maxEdgePixels, bool compact)
{
    if (bytes.empty())
        return { nullptr, "empty" };
    if (bytes.size() > maxBytes)
        return { nullptr, "larger than " + std::to_string(maxBytes) + " bytes" };
    if (bytes.starts_with(kPngSignature))
        return decodePng(bytes, maxEdgePixels, compact);
    if (bytes.starts_with(kJpegSignature)) {
        auto decoded = decodeJpeg(bytes, maxEdgePixels);
        if (compact && decoded.image)
            decoded.image = Image::compactedIfOpaque(std::move(decoded.image));
        return decoded;
    }
    return { nullptr, "neither PNG nor JPEG" };
}

} // namespace

DecodedTile decodeTile(std::string_view bytes, std::size_t maxBytes)
{
    // A map holds a screenful of tiles and more: opaque ones are kept in half the memory.
    return decode(bytes, maxBytes, kMaxTileEdgePixels, true);
}

DecodedTile decodePicture(std::string_view bytes, std::size_t maxBytes, int maxEdgePixels)
{
    return decode(bytes, maxBytes, maxEdgePixels, false);
}

} // namespace platform::map
