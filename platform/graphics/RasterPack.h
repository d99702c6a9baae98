#pragma once

// Pictures rendered ahead of time. The build renders every bundled SVG at the scales the program
// draws at into one pack beside the resources (images/pictures.rasters), and Image::named() reads
// a picture from it in place of rendering the SVG: the same pixels, without librsvg in the
// running program. Reading a pack is thread-safe.
//
// The pack keeps Cairo's premultiplied ARGB32 words exactly (a PNG round trip would change
// translucent pixels): a header, an index of names, scales and pixel sizes, then each picture's
// rows, zlib-compressed. Words are in the byte order of the machine that wrote them, which the
// header records; a pack of the other order is refused. Everything read is checked against the
// file (sizes, offsets, the index's checksum, each stream's own), so a damaged or foreign file is
// refused or gives no picture, never a fault.
//
//   auto pack = platform::RasterPack::open(folder / platform::RasterPack::kFileName);
//   if (pack && *pack)
//       pin = (*pack)->image("map_pin", 2);   // nullptr when it holds no such picture

#include "platform/foundation/Result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Image;

class RasterPack final {
public:
    static constexpr const char* kFileName = "pictures.rasters";

    struct Entry {
        std::string name; // The picture's name, as Image::named() is asked for it.
        int scale { 1 };
        int pixelWidth { 0 };
        int pixelHeight { 0 };
        std::uint64_t offset { 0 }; // Of its compressed rows, from the start of the pack.
        std::uint32_t length { 0 }; // Of its compressed rows.
    };
    struct Picture {
        std::string name;
        std::shared_ptr<const Image> image; // Its scale is the entry's (a whole number, 1 to 4).
    };

    // The pack in `path`: null when there is no such file; an error when it cannot be read or is
    // no pack of ours, or a damaged one.
    static Result<std::unique_ptr<RasterPack>> open(const std::filesystem::path&);
    // A pack held in memory; an error when the bytes are no pack, or a damaged one.
    static Result<std::unique_ptr<RasterPack>> fromBytes(std::string bytes);
    // The bytes of a pack holding `pictures`. Throws std::invalid_argument for a picture that no
    // pack can hold (no name, a name over 255 bytes, a scale that is no whole number from 1 to 4).
    static std::string encode(const std::vector<Picture>& pictures);

    ~RasterPack();

    // Every picture of the pack, ordered by name, then scale.
    const std::vector<Entry>& entries() const { return m_entries; }
    // The entry of the picture `name` at `scale`; nullptr when the pack has none.
    const Entry* find(std::string_view name, int scale) const;
    // The picture `name` at `scale`. nullptr when the pack has none, or when its rows cannot be
    // read or are damaged (then logged, with the pack's name).
    std::shared_ptr<Image> image(std::string_view name, int scale) const;

private:
    // Reads `length` bytes at `offset` into `into`; false when they cannot all be read.
    using Reader = std::function<bool(std::uint64_t offset, std::size_t length, char* into)>;

    RasterPack(std::string origin, Reader, std::uint64_t size);
    static Result<std::unique_ptr<RasterPack>> read(std::unique_ptr<RasterPack>);
    std::shared_ptr<Image> decode(const Entry&) const;

    std::string m_origin; // The file, or "memory", for messages.
    Reader m_read;
    std::uint64_t m_size { 0 };
    std::vector<Entry> m_entries;
};

} // namespace platform
