/*
 * Converts between UTF-8 byte offsets and UTF-16 positions by walking the text from its start, so
 * each call takes time in proportion to the text it passes. The position functions share one
 * walker and differ in what they add up and where they stop. Nothing is validated or kept between
 * calls.
 */
#include "platform/ui/KeyInput.h"

#include <algorithm>

namespace platform {

namespace {

// The byte length of the UTF-8 sequence that starts with `lead` (1 for stray bytes, so that
// broken text still advances).
std::size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

// Walks the characters: `visit(byteOffset, bytes, utf16Units)` returns false to stop.
template <class F> void forEachCharacter(std::string_view utf8, F visit)
{
    std::size_t i = 0;
    while (i < utf8.size()) {
        // A sequence cut off by the end of the text is shortened, so offsets never pass the end.
        std::size_t bytes = std::min(sequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
        // Four-byte characters lie beyond U+FFFF and take a surrogate pair in UTF-16.
        std::size_t units = bytes == 4 ? 2 : 1;
        if (!visit(i, bytes, units))
            return;
        i += bytes;
    }
}

} // namespace

std::size_t utf16Length(std::string_view utf8)
{
    std::size_t length = 0;
    forEachCharacter(utf8, [&](std::size_t, std::size_t, std::size_t units) {
        length += units;
        return true;
    });
    return length;
}

std::size_t utf8OffsetForUtf16(std::string_view utf8, std::size_t utf16Offset)
{
    std::size_t units = 0;
    std::size_t result = utf8.size();
    forEachCharacter(utf8, [&](std::size_t offset, std::size_t, std::size_t characterUnits) {
        // Take "a", an emoji of four bytes, then "b". Offset 2 falls inside the pair and gives
        // byte 1, offset 3 gives byte 5, and offset 4 or more gives 6, the end.
        if (units + characterUnits > utf16Offset) {
            result = offset;
            return false;
        }
        units += characterUnits;
        return true;
    });
    return result;
}

std::size_t utf16OffsetForUtf8(std::string_view utf8, std::size_t utf8Offset)
{
    std::size_t units = 0;
    forEachCharacter(utf8, [&](std::size_t offset, std::size_t bytes, std::size_t characterUnits) {
        // Only characters that end by the byte offset count, so an offset inside one gives its
        // start.
        if (offset + bytes > utf8Offset)
            return false;
        units += characterUnits;
        return true;
    });
    return units;
}

std::size_t utf16LengthOfCharacterBefore(std::string_view utf8, std::size_t utf16Offset)
{
    std::size_t units = 0;
    std::size_t last = 0;
    forEachCharacter(utf8, [&](std::size_t, std::size_t, std::size_t characterUnits) {
        if (units + characterUnits > utf16Offset)
            return false;
        units += characterUnits;
        last = characterUnits;
        return true;
    });
    return last;
}

std::string replacingUtf16Range(std::string_view utf8, TextRange range, std::string_view replacement)
{
    // Both ends snap back to character starts: a range over just the first half of a pair removes
    // nothing, and the replacement goes in before that character.
    std::size_t start = utf8OffsetForUtf16(utf8, range.location);
    std::size_t end = utf8OffsetForUtf16(utf8, range.end());
    std::string result;
    result.reserve(utf8.size() - (end - start) + replacement.size());
    result.append(utf8.substr(0, start));
    result.append(replacement);
    result.append(utf8.substr(end));
    return result;
}

} // namespace platform
