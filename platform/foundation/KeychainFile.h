#pragma once

// The text of the keychain's file: one line per item, each carrying its own checksum, so that
// damage anywhere in the file costs at most the items it touches and can never turn into a
// changed secret, a renamed item or a lost neighbour.
//
//   tavo-keychain 3
//   item <service, Base64> <account, Base64> <secret, Base64> <SHA-256, hex, of the line before it>
//   ...
//   end <number of records> <SHA-256, hex, of "end <number of records>">
//
// Records are found by their "item " mark rather than by line breaks, so a damaged line break
// costs nothing either. The end mark makes a file cut short show, even when the cut falls between
// two records or leaves nothing at all: the writer never writes an empty file.
//
// Earlier forms are still read, so that an upgrade keeps the rider's token, and are written in the
// current form from then on: "tavo-keychain 2" (the same records, without the end mark, so that a
// cut between its records cannot be told) and the whole-file JSON form ({"items": [...]}).

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// (service, account) -> secret bytes.
using KeychainItems = std::map<std::pair<std::string, std::string>, std::string>;

struct KeychainFileContents {
    KeychainItems items; // Every item whose record is intact.
    // Stretches of the file that are no intact record (a record that fails its checksum, stray
    // bytes, a damaged header, a second record for an item, a missing or wrong end mark, no text
    // at all). Zero for an undamaged file.
    std::size_t damagedParts { 0 };
    bool earlierForm { false }; // Read from an earlier form: to be written anew.
};

KeychainFileContents parseKeychainFile(std::string_view text);
std::string serializeKeychainFile(const KeychainItems& items);

} // namespace platform
