/*
 * Checks the phone number formatter on text typed by a fuzzer. The input is split at its first two
 * line breaks into a region code, the previous text and the current text. These go through
 * format() with and without the previous text, then through the display helpers and the region
 * lookup.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "rider/UI/RQPhoneNumberFormatter.h"

#include <optional>
#include <string>

namespace tavo::fuzz {

namespace {

// Keeps only '0' to '9', so "+1 (555) 01" becomes "155501"; bytes of other scripts' digits are
// dropped.
std::string asciiDigits(std::string_view text)
{
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digits += c;
    }
    return digits;
}

// Accepts no region, "001" or two capital letters: "US" passes, "us" and "USA" do not.
bool isRegionAnswer(const std::string& iso2)
{
    if (iso2.empty() || iso2 == "001")
        return true;
    return iso2.size() == 2 && iso2[0] >= 'A' && iso2[0] <= 'Z' && iso2[1] >= 'A' && iso2[1] <= 'Z';
}

} // namespace

int fuzzPhoneNumber(const std::uint8_t* data, std::size_t size)
{
    startInput();
    const std::string_view input = asText(data, size);
    const auto firstCut = input.find('\n');
    const std::string_view iso2 = input.substr(0, firstCut);
    const std::string_view rest = firstCut == std::string_view::npos ? std::string_view() : input.substr(firstCut + 1);
    // "US\n555\n5551" gives "US", "555" and "5551". A missing break leaves the later parts empty,
    // and further breaks stay in the text.
    const auto secondCut = rest.find('\n');
    const std::string_view previous = rest.substr(0, secondCut);
    const std::string_view text = secondCut == std::string_view::npos ? std::string_view() : rest.substr(secondCut + 1);
    using rider::RQPhoneNumberFormatter;

    for (auto before : { std::optional<std::string_view>(), std::optional<std::string_view>(previous) }) {
        const auto answer = RQPhoneNumberFormatter::format(text, before, iso2);
        FUZZ_CHECK(isRegionAnswer(answer.iso2), answer.iso2);
        FUZZ_CHECK(!text.empty() || (answer.phoneNumber.empty() && answer.iso2.empty()), answer.phoneNumber);
        // The layout adds separators but never digits: what shows are digits that were typed.
        const auto shown = asciiDigits(answer.phoneNumber);
        // A prefix is enough, as the layout may drop trailing digits: for "5551234", "555123"
        // passes but "555124" fails.
        FUZZ_CHECK(asciiDigits(text).starts_with(shown), answer.phoneNumber);
    }

    // Display texts fall back to the number itself, so a number never turns into nothing.
    for (const auto& shown : { RQPhoneNumberFormatter::trimPhoneNumber(text, iso2),
             RQPhoneNumberFormatter::nationalNumberFormat(text, iso2),
             RQPhoneNumberFormatter::internationalNumberFormat(text, iso2),
             RQPhoneNumberFormatter::formattedPhoneNumber(text), RQPhoneNumberFormatter::formattedPhoneNumber(text, true) })
        FUZZ_CHECK(text.empty() || !shown.empty(), std::string(text));
    const auto region = RQPhoneNumberFormatter::regionCodeForNumber(text, iso2);
    // The caller's own code may come back unchanged, even one isRegionAnswer() refuses, such as
    // "us".
    FUZZ_CHECK(region == iso2 || region == "ZZ" || isRegionAnswer(region), region);
    return 0;
}

} // namespace tavo::fuzz
