#pragma once

// The countries the system knows and a locale's alphabetical index over names: what a list with a
// side index (the country picker) is built from. Pure functions of ICU's data; any thread.
//
//   auto sections = platform::IndexedCollation::sections(platform::Locale::current(), names);
//   for (const auto& section : sections) ...  // "A": the positions in `names`, sorted

#include "platform/foundation/Locale.h"

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

class IndexedCollation final {
public:
    IndexedCollation() = delete;

    // Every ISO 3166 two-letter country code ICU knows, upper case, in its own order.
    static std::vector<std::string> isoCountryCodes();

    struct Section {
        std::string title;                 // "A", "B"... in the locale's script; "…" for overflow.
        std::vector<std::size_t> members;  // Positions in the names given, in collation order.
    };
    // The locale's index over `names` (UTF-8): every section of the index, empty ones included.
    static std::vector<Section> sections(const Locale& locale, const std::vector<std::string>& names);
};

} // namespace platform
