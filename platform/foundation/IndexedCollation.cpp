/*
 * Reads country codes and alphabetical sections out of ICU. sections() adds each name to an index
 * together with its position, then walks the buckets and collects the positions, so a caller can
 * map an entry back to its own data. One status passes through these steps, and a failure stops
 * the loops.
 */
#include "platform/foundation/IndexedCollation.h"

#include <unicode/alphaindex.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace platform {

namespace {

// A hyphen suggests a language tag such as "en-US"; "en_US", or a tag ICU rejects, goes to the
// plain constructor instead.
icu::Locale indexedCollationLocale(const std::string& identifier)
{
    if (identifier.find('-') != std::string::npos) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale tagged = icu::Locale::forLanguageTag(identifier, status);
        if (U_SUCCESS(status) && !tagged.isBogus())
            return tagged;
    }
    return icu::Locale(identifier.c_str());
}

} // namespace

std::vector<std::string> IndexedCollation::isoCountryCodes()
{
    std::vector<std::string> codes;
    // ICU's array ends with a null pointer, which stops the loop.
    for (const char* const* code = icu::Locale::getISOCountries(); code && *code; ++code)
        codes.emplace_back(*code);
    return codes;
}

std::vector<IndexedCollation::Section> IndexedCollation::sections(const Locale& locale, const std::vector<std::string>& names)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::AlphabeticIndex index(indexedCollationLocale(locale.identifier()), status);
    for (std::size_t i = 0; i < names.size() && U_SUCCESS(status); ++i) {
        const auto name = icu::UnicodeString::fromUTF8(icu::StringPiece(names[i].data(), static_cast<int32_t>(names[i].size())));
        // The record's data is its position, never dereferenced.
        index.addRecord(name, reinterpret_cast<const void*>(i), status);
    }
    std::vector<Section> sections;
    // A failure up to here gives no sections; one during the walk below ends it and returns what
    // was gathered so far.
    if (U_FAILURE(status))
        return sections;
    index.resetBucketIterator(status);
    while (U_SUCCESS(status) && index.nextBucket(status)) {
        // The underflow bucket gathers names that sort before the first letter: none for countries.
        if (index.getBucketLabelType() == U_ALPHAINDEX_UNDERFLOW && index.getBucketRecordCount() == 0)
            continue;
        Section section;
        index.getBucketLabel().toUTF8String(section.title);
        index.resetRecordIterator();
        while (index.nextRecord(status))
            section.members.push_back(reinterpret_cast<std::size_t>(index.getRecordData()));
        sections.push_back(std::move(section));
    }
    return sections;
}

} // namespace platform
