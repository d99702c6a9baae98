#include "platform/foundation/KeychainFile.h"

#include "platform/foundation/Digest.h"
#include "platform/foundation/Json.h"

#include <optional>
#include <vector>

namespace platform {

namespace {

constexpr std::string_view kHeader = "tavo-keychain 3\n";
// The same records without an end mark.
constexpr std::string_view kEarlierHeader = "tavo-keychain 2\n";
static_assert(kHeader.size() == kEarlierHeader.size());
constexpr std::string_view kMark = "item ";
constexpr std::string_view kEndMark = "end ";
constexpr std::size_t kChecksumLength = 64;

bool isBase64Character(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'
        || c == '=';
}

bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Base64 as this file writes it and nothing else: canonical, so that one text means one secret.
std::optional<std::string> decodeField(std::string_view field)
{
    auto bytes = base64Decode(field);
    if (!bytes || base64Encode(*bytes) != field)
        return std::nullopt;
    return bytes;
}

struct Record {
    std::size_t end; // One past its checksum.
    std::string service;
    std::string account;
    std::string secret;
};

// The intact record that starts at `start` (on its mark), or nullopt.
std::optional<Record> readRecord(std::string_view text, std::size_t start)
{
    std::size_t position = start + kMark.size();
    std::string_view fields[3];
    for (auto& field : fields) {
        std::size_t begin = position;
        while (position < text.size() && isBase64Character(text[position]))
            ++position;
        if (position >= text.size() || text[position] != ' ')
            return std::nullopt;
        field = text.substr(begin, position - begin);
        ++position;
    }
    if (text.size() - position < kChecksumLength)
        return std::nullopt;
    std::string_view checksum = text.substr(position, kChecksumLength);
    for (char c : checksum) {
        if (!isLowerHex(c))
            return std::nullopt;
    }
    // The checksum covers the record's text, so that any change to it shows, whatever the
    // decoder would make of it.
    if (sha256Hex(text.substr(start, position - 1 - start)) != checksum)
        return std::nullopt;
    auto service = decodeField(fields[0]);
    auto account = decodeField(fields[1]);
    auto secret = decodeField(fields[2]);
    if (!service || !account || !secret)
        return std::nullopt;
    return Record { position + kChecksumLength, std::move(*service), std::move(*account), std::move(*secret) };
}

std::string endLine(std::size_t records) { return std::string(kEndMark) + std::to_string(records); }

struct EndMark {
    std::size_t end; // One past its checksum.
    std::size_t records;
};

// The intact end mark that starts at `start` (on its mark), or nullopt.
std::optional<EndMark> readEndMark(std::string_view text, std::size_t start)
{
    std::size_t position = start + kEndMark.size();
    std::size_t digits = 0;
    while (position + digits < text.size() && digits < 10 && text[position + digits] >= '0' && text[position + digits] <= '9')
        ++digits;
    if (digits == 0 || position + digits >= text.size() || text[position + digits] != ' ')
        return std::nullopt;
    const std::size_t records = std::stoul(std::string(text.substr(position, digits)));
    // Only the writer's spelling of the count, so that one end mark has one text.
    if (endLine(records) != text.substr(start, position + digits - start))
        return std::nullopt;
    position += digits + 1;
    if (text.size() - position < kChecksumLength)
        return std::nullopt;
    if (sha256Hex(endLine(records)) != text.substr(position, kChecksumLength))
        return std::nullopt;
    return EndMark { position + kChecksumLength, records };
}

// Whether the bytes between intact records are only what the writer puts there: line breaks,
// and the header at the very start.
bool isFiller(std::string_view text, std::size_t from, std::size_t to)
{
    if (from == 0 && (text.substr(0, to).starts_with(kHeader) || text.substr(0, to).starts_with(kEarlierHeader)))
        from = kHeader.size();
    for (std::size_t i = from; i < to; ++i) {
        if (text[i] != '\n')
            return false;
    }
    return true;
}

// The earlier form: {"items": [{"service": ..., "account": ..., "data": "<Base64>"}, ...]}. It had
// no checksums, so it is taken whole or not at all.
std::optional<KeychainItems> parseEarlierForm(std::string_view text)
{
    auto root = parseJson(text);
    if (!root || !root->is_object())
        return std::nullopt;
    const Json* items = jsonFind(*root, "items");
    if (!items || !items->is_array())
        return std::nullopt;
    KeychainItems result;
    for (const auto& item : *items) {
        const Json* service = jsonFind(item, "service");
        const Json* account = jsonFind(item, "account");
        const Json* data = jsonFind(item, "data");
        if (!service || !service->is_string() || !account || !account->is_string() || !data || !data->is_string())
            return std::nullopt;
        auto bytes = base64Decode(data->get_ref<const std::string&>());
        if (!bytes)
            return std::nullopt;
        if (!result.emplace(std::pair { service->get<std::string>(), account->get<std::string>() }, std::move(*bytes)).second)
            return std::nullopt;
    }
    return result;
}

} // namespace

KeychainFileContents parseKeychainFile(std::string_view text)
{
    KeychainFileContents contents;
    if (auto first = text.find_first_not_of(" \t\r\n"); first != std::string_view::npos && text[first] == '{') {
        if (auto items = parseEarlierForm(text)) {
            contents.items = std::move(*items);
            contents.earlierForm = true;
        } else {
            contents.damagedParts = 1;
        }
        return contents;
    }

    // The writer never leaves a file without its header: no text at all is a file cut to nothing.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        contents.damagedParts = 1;
        return contents;
    }
    const bool earlierRecords = text.starts_with(kEarlierHeader);
    contents.earlierForm = earlierRecords;

    std::size_t covered = 0; // Everything before this is accounted for.
    std::size_t records = 0; // Intact records read.
    bool inDamage = false;
    auto noteGap = [&](std::size_t to) {
        if (covered < to && !isFiller(text, covered, to)) {
            if (!inDamage)
                ++contents.damagedParts;
            inDamage = true;
        }
    };
    for (std::size_t mark = text.find(kMark); mark != std::string_view::npos; mark = text.find(kMark, mark + 1)) {
        if (mark < covered)
            continue;
        auto record = readRecord(text, mark);
        if (!record)
            continue;
        noteGap(mark);
        covered = record->end;
        ++records;
        std::pair key { std::move(record->service), std::move(record->account) };
        if (contents.items.emplace(std::move(key), std::move(record->secret)).second) {
            inDamage = false;
        } else {
            // Two intact records for one item: no writer of ours does that, so neither is trusted
            // over the other; the first one read stays.
            if (!inDamage)
                ++contents.damagedParts;
            inDamage = true;
        }
    }
    // The end mark follows the last intact record.
    std::optional<EndMark> endMark;
    for (std::size_t mark = text.find(kEndMark, covered); mark != std::string_view::npos && !endMark;
         mark = text.find(kEndMark, mark + 1)) {
        if ((endMark = readEndMark(text, mark))) {
            noteGap(mark);
            covered = endMark->end;
            inDamage = false;
        }
    }
    noteGap(text.size());
    if (earlierRecords) {
        // That form had no end mark: one there means the header is what was damaged.
        if (endMark)
            ++contents.damagedParts;
    } else if (!endMark) {
        // Cut short. A cut inside a record has already shown as damage; one between records, or
        // right after the header, shows only here.
        if (!inDamage)
            ++contents.damagedParts;
    } else if (endMark->records != records && contents.damagedParts == 0) {
        // Whole records gone from between intact ones (damage found elsewhere already accounts
        // for records that are missing).
        ++contents.damagedParts;
    }
    return contents;
}

std::string serializeKeychainFile(const KeychainItems& items)
{
    std::string text(kHeader);
    for (const auto& [key, secret] : items) {
        std::string record = std::string(kMark) + base64Encode(key.first) + ' ' + base64Encode(key.second) + ' '
            + base64Encode(secret);
        text += record;
        text += ' ';
        text += sha256Hex(record);
        text += '\n';
    }
    const std::string end = endLine(items.size());
    text += end;
    text += ' ';
    text += sha256Hex(end);
    text += '\n';
    return text;
}

} // namespace platform
