/*
 * Writes and reads a single-file store of pictures: a header, a checksummed index sorted by name
 * and scale, then each picture's deflated rows. Opening from a file or from memory differs only in
 * the reader function; both go through the same validation, which loads the index and leaves the
 * pixels where they are. A lookup is a binary search of that index, and pixels are read and
 * inflated anew at each request. Index damage therefore fails the opening, while damaged pixels
 * show up only when their picture is asked for.
 */
#include "platform/graphics/RasterPack.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/CairoSupport.h"

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <tuple>

namespace platform {

namespace {

// Header: magic (8), version (4), byte-order mark (4), entry count (4), index length (4), the
// index's CRC-32 (4). Each index entry: name length (2), scale (2), pixel width (4), pixel height
// (4), compressed length (4), offset (8), then the name's bytes. All fields in the writer's order.
constexpr std::string_view kPackMagic = "TAVORAST";
constexpr std::uint32_t kPackVersion = 1;
// Fields are stored in the writer's own order, so a reader of the opposite order sees 0x04030201
// and refuses the pack.
constexpr std::uint32_t kPackByteOrderMark = 0x01020304;
// The eight magic bytes and five fields of four bytes. This and the entry size below have to match
// the fields encode() puts and the offsets read() takes them from.
constexpr std::size_t kPackHeaderSize = 28;
constexpr std::size_t kPackEntryFixedSize = 24;
// Checked when writing and again when reading; raising it affects which packs older readers
// accept.
constexpr std::size_t kPackMaxNameLength = 255;
constexpr int kPackMaxScale = 4;

// Callers name T explicitly, since its size decides how many bytes are written.
template <class T>
void putField(std::string& out, T value)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// Copies instead of casting the pointer: names of varying length leave the entries that follow at
// unaligned addresses.
template <class T>
T takeField(const char* at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

Error damagedPack(const std::string& origin, const std::string& why)
{
    return platformError(kPlatformErrorDamaged, "the picture pack " + origin + " " + why);
}

// Name first, then scale: "a" at 1, "a" at 2, "b" at 1. The key comparison in find() has to keep
// this same order or its binary search misses entries.
bool packEntryBefore(const RasterPack::Entry& a, const RasterPack::Entry& b)
{
    return std::tie(a.name, a.scale) < std::tie(b.name, b.scale);
}

// The rows of `image`, deflated as one stream.
std::string deflatePixelRows(const Image& image)
{
    z_stream stream {};
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::bad_alloc();
    const std::size_t rowBytes = static_cast<std::size_t>(image.pixelWidth()) * 4;
    // Sized for the worst case up front, so the loop never has to supply more output space.
    std::string out(deflateBound(&stream, rowBytes * static_cast<std::size_t>(image.pixelHeight())), '\0');
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    for (int y = 0; y < image.pixelHeight(); ++y) {
        // Feeding row by row leaves the padding between rows out of the stream when the stride
        // exceeds the row's bytes. The cast is there because zlib's input pointer is not const by
        // default; deflate only reads through it.
        stream.next_in = const_cast<Bytef*>(image.pixelData() + static_cast<std::size_t>(y) * image.stride());
        stream.avail_in = static_cast<uInt>(rowBytes);
        // Only the last row finishes the stream; the earlier ones let zlib hold data back, so
        // compression carries on across rows.
        const int status = deflate(&stream, y + 1 == image.pixelHeight() ? Z_FINISH : Z_NO_FLUSH);
        if (status == Z_STREAM_ERROR || stream.avail_in != 0) {
            deflateEnd(&stream);
            throw std::runtime_error("RasterPack: deflate failed");
        }
    }
    // Cuts the worst-case buffer down to the bytes really produced.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

} // namespace

// Only stores how to reach the bytes. The entries stay empty until read() has checked the index,
// so both factories pass the new pack through it.
RasterPack::RasterPack(std::string origin, Reader reader, std::uint64_t size)
    : m_origin(std::move(origin))
    , m_read(std::move(reader))
    , m_size(size)
{
}

RasterPack::~RasterPack() = default;

std::string RasterPack::encode(const std::vector<Picture>& pictures)
{
    std::vector<std::pair<Entry, std::string>> encoded;
    for (const auto& picture : pictures) {
        // A missing image gets scale 0 and is refused by the range check below, before the pointer
        // is used. Fractional scales such as 1.5 are refused too, as the index stores whole
        // numbers.
        const double scale = picture.image ? picture.image->scale() : 0;
        if (picture.name.empty() || picture.name.size() > kPackMaxNameLength || scale < 1 || scale > kPackMaxScale
            || scale != static_cast<int>(scale))
            throw std::invalid_argument("RasterPack: no pack holds the picture \"" + picture.name + "\"");
        Entry entry { picture.name, static_cast<int>(scale), picture.image->pixelWidth(),
            picture.image->pixelHeight(), 0, 0 };
        encoded.emplace_back(std::move(entry), deflatePixelRows(*picture.image));
    }
    std::sort(encoded.begin(), encoded.end(), [](const auto& a, const auto& b) { return packEntryBefore(a.first, b.first); });
    std::string index;
    std::uint64_t indexLength = 0;
    for (const auto& [entry, rows] : encoded)
        indexLength += kPackEntryFixedSize + entry.name.size();
    // Offsets count from the start of the pack, so the full index length must be known before the
    // first entry is written. Names of 2 and 4 bytes make an index of 26 + 28 = 54 bytes; the
    // first rows then start at 28 + 54 = 82, and if they take 100 bytes the second start at 182.
    std::uint64_t offset = kPackHeaderSize + indexLength;
    for (const auto& [entry, rows] : encoded) {
        putField<std::uint16_t>(index, static_cast<std::uint16_t>(entry.name.size()));
        putField<std::uint16_t>(index, static_cast<std::uint16_t>(entry.scale));
        putField<std::uint32_t>(index, static_cast<std::uint32_t>(entry.pixelWidth));
        putField<std::uint32_t>(index, static_cast<std::uint32_t>(entry.pixelHeight));
        putField<std::uint32_t>(index, static_cast<std::uint32_t>(rows.size()));
        putField<std::uint64_t>(index, offset);
        index.append(entry.name);
        offset += rows.size();
    }
    std::string out(kPackMagic);
    putField<std::uint32_t>(out, kPackVersion);
    putField<std::uint32_t>(out, kPackByteOrderMark);
    putField<std::uint32_t>(out, static_cast<std::uint32_t>(encoded.size()));
    putField<std::uint32_t>(out, static_cast<std::uint32_t>(index.size()));
    putField<std::uint32_t>(out,
        static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(index.data()), static_cast<uInt>(index.size()))));
    out.append(index);
    // Same order as the index loop, which computed the offsets by adding up these very sizes.
    for (const auto& [entry, rows] : encoded)
        out.append(rows);
    return out;
}

Result<std::unique_ptr<RasterPack>> RasterPack::open(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A file that does not exist is no error: the result is a success holding a null pack,
        // which callers have to test for. Other failures return an error.
        if (errno == ENOENT || errno == ENOTDIR)
            return std::unique_ptr<RasterPack>();
        return platformError(kPlatformErrorIO, "cannot open " + path.string() + ": " + std::strerror(errno));
    }
    // Shared by the reader's copies; closed with the pack.
    auto file = std::shared_ptr<int>(new int(fd), [](int* descriptor) {
        ::close(*descriptor);
        delete descriptor;
    });
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return platformError(kPlatformErrorIO, "cannot read " + path.string());
    Reader reader = [file](std::uint64_t offset, std::size_t length, char* into) {
        while (length > 0) {
            // pread takes its own offset and leaves the descriptor's position alone, so reads do
            // not disturb one another. It may return fewer bytes than asked, hence the loop.
            const ssize_t got = ::pread(*file, into, length, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR)
                continue;
            // Zero means the file ended early, for instance because it was shortened after its
            // size was taken.
            if (got <= 0)
                return false;
            into += got;
            offset += static_cast<std::uint64_t>(got);
            length -= static_cast<std::size_t>(got);
        }
        return true;
    };
    return read(std::unique_ptr<RasterPack>(
        new RasterPack(path.string(), std::move(reader), static_cast<std::uint64_t>(status.st_size))));
}

Result<std::unique_ptr<RasterPack>> RasterPack::fromBytes(std::string bytes)
{
    auto held = std::make_shared<const std::string>(std::move(bytes));
    Reader reader = [held](std::uint64_t offset, std::size_t length, char* into) {
        // Comparing the offset first keeps the subtraction from wrapping. With 100 bytes held, 20
        // bytes from offset 90 are refused because only 10 remain.
        if (offset > held->size() || held->size() - offset < length)
            return false;
        std::memcpy(into, held->data() + offset, length);
        return true;
    };
    const auto size = held->size();
    return read(std::unique_ptr<RasterPack>(new RasterPack("in memory", std::move(reader), size)));
}

// Takes the pack over and hands it back only when the header and every index entry pass; on an
// error it is destroyed along with its reader.
Result<std::unique_ptr<RasterPack>> RasterPack::read(std::unique_ptr<RasterPack> pack)
{
    const std::string& origin = pack->m_origin;
    char header[kPackHeaderSize];
    if (pack->m_size < kPackHeaderSize || !pack->m_read(0, kPackHeaderSize, header)
        || std::string_view(header, kPackMagic.size()) != kPackMagic)
        return damagedPack(origin, "is no picture pack");
    if (takeField<std::uint32_t>(header + 8) != kPackVersion || takeField<std::uint32_t>(header + 12) != kPackByteOrderMark)
        return damagedPack(origin, "is of another version or byte order");
    const std::uint32_t count = takeField<std::uint32_t>(header + 16);
    const std::uint32_t indexLength = takeField<std::uint32_t>(header + 20);
    // Both numbers come from the file, so they are bounded before they size an allocation.
    // Dividing the index length avoids the overflow that multiplying the count could cause.
    if (indexLength > pack->m_size - kPackHeaderSize || count > indexLength / kPackEntryFixedSize)
        return damagedPack(origin, "has an index longer than itself");
    std::string index(indexLength, '\0');
    if (!pack->m_read(kPackHeaderSize, indexLength, index.data()))
        return damagedPack(origin, "cannot be read");
    // Checked before any entry is parsed. The checksum covers the index only; the pixel data
    // carries zlib's own.
    if (crc32(0, reinterpret_cast<const Bytef*>(index.data()), indexLength) != takeField<std::uint32_t>(header + 24))
        return damagedPack(origin, "has a damaged index");
    const std::uint64_t dataStart = kPackHeaderSize + indexLength;
    std::size_t at = 0;
    pack->m_entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // The position never passes the end of the index, so this subtraction cannot wrap.
        if (index.size() - at < kPackEntryFixedSize)
            return damagedPack(origin, "has an index cut short");
        const char* fixed = index.data() + at;
        const std::uint16_t nameLength = takeField<std::uint16_t>(fixed);
        Entry entry;
        entry.scale = takeField<std::uint16_t>(fixed + 2);
        const std::uint32_t width = takeField<std::uint32_t>(fixed + 4);
        const std::uint32_t height = takeField<std::uint32_t>(fixed + 8);
        entry.length = takeField<std::uint32_t>(fixed + 12);
        entry.offset = takeField<std::uint64_t>(fixed + 16);
        at += kPackEntryFixedSize;
        if (nameLength == 0 || nameLength > kPackMaxNameLength || index.size() - at < nameLength)
            return damagedPack(origin, "has an index cut short");
        entry.name.assign(index, at, nameLength);
        at += nameLength;
        // The product is taken as a double because 32 bits could wrap: 65536 by 65536 would come
        // out as 0.
        if (entry.scale < 1 || entry.scale > kPackMaxScale || width == 0 || height == 0
            || static_cast<double>(width) * height > kMaxImagePixels)
            return damagedPack(origin, "holds a picture of no usable size");
        entry.pixelWidth = static_cast<int>(width);
        entry.pixelHeight = static_cast<int>(height);
        // Rows may not start inside the header or index, nor run past the size taken at opening.
        // The offset is tested first so the subtraction stays valid.
        if (entry.offset < dataStart || entry.offset > pack->m_size || pack->m_size - entry.offset < entry.length)
            return damagedPack(origin, "points past its end");
        pack->m_entries.push_back(std::move(entry));
    }
    // Bytes left over mean that the count and the index length disagree.
    if (at != index.size())
        return damagedPack(origin, "has an index longer than its entries");
    // The packs written here are in order already; sorting them anyway would make a copy of the
    // whole index at every start.
    if (!std::is_sorted(pack->m_entries.begin(), pack->m_entries.end(), packEntryBefore))
        std::stable_sort(pack->m_entries.begin(), pack->m_entries.end(), packEntryBefore);
    return pack;
}

const RasterPack::Entry* RasterPack::find(std::string_view name, int scale) const
{
    // lower_bound yields the first entry not before the key, which may be a different picture, so
    // the name and scale are compared again below. The view lets the search run without copying
    // the name.
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), std::pair { name, scale },
        [](const Entry& entry, const std::pair<std::string_view, int>& key) {
            return std::pair<std::string_view, int>(entry.name, entry.scale) < key;
        });
    if (it == m_entries.end() || it->name != name || it->scale != scale)
        return nullptr;
    return &*it;
}

// Null stands for both an absent and a damaged picture; only the damaged one is logged.
std::shared_ptr<Image> RasterPack::image(std::string_view name, int scale) const
{
    const Entry* it = find(name, scale);
    if (!it)
        return nullptr;
    auto image = decode(*it);
    if (!image)
        log("Image: the picture " + it->name + " at scale " + std::to_string(scale) + " in the picture pack "
            + m_origin + " is damaged");
    return image;
}

std::shared_ptr<Image> RasterPack::decode(const Entry& entry) const
{
    std::string compressed(entry.length, '\0');
    if (!m_read(entry.offset, compressed.size(), compressed.data()))
        return nullptr;
    auto surface = createSurface(entry.pixelWidth, entry.pixelHeight);
    // Cairo requires a flush before its pixels are written directly, and the mark_dirty call after
    // the last row so that it notices the change.
    cairo_surface_flush(surface.get());
    unsigned char* pixels = cairo_image_surface_get_data(surface.get());
    const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface.get()));
    const std::size_t rowBytes = static_cast<std::size_t>(entry.pixelWidth) * 4;
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        throw std::bad_alloc();
    stream.next_in = reinterpret_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    bool whole = true;
    for (int y = 0; y < entry.pixelHeight && whole; ++y) {
        // Each row is inflated straight into place at the surface's stride, which may be wider
        // than the row.
        stream.next_out = pixels + static_cast<std::size_t>(y) * stride;
        stream.avail_out = static_cast<uInt>(rowBytes);
        while (stream.avail_out > 0) {
            const int status = inflate(&stream, Z_NO_FLUSH);
            // The stream may end only at the moment the row is full. An earlier end, corrupt data
            // or input that runs out all stop the decoding.
            if (status != Z_OK && !(status == Z_STREAM_END && stream.avail_out == 0)) {
                whole = false;
                break;
            }
        }
    }
    // The stream must end, checksum and all, exactly after the last row and the entry's bytes.
    if (whole) {
        // One spare byte exposes surplus pixels: if the stream still has output, it lands here,
        // avail_out drops to 0 and the picture is refused. This call also lets zlib consume the
        // trailing checksum, which may be unread when the last row fills up.
        unsigned char extra = 0;
        stream.next_out = &extra;
        stream.avail_out = 1;
        int status = inflate(&stream, Z_FINISH);
        whole = status == Z_STREAM_END && stream.avail_out == 1 && stream.avail_in == 0;
    }
    inflateEnd(&stream);
    if (!whole)
        return nullptr;
    cairo_surface_mark_dirty(surface.get());
    return makeImage(std::move(surface), entry.scale);
}

} // namespace platform
