#pragma once

// Telephone numbers for display and while they are typed, the country a number belongs to, and a
// number reduced to its national significant digits before it goes to the service. Every
// numbering-plan decision (formats, regions, parsing) is libphonenumber's; this class only picks
// which of its answers to give and what to fall back to when it has none.
//
//   auto answer = RQPhoneNumberFormatter::format("4155550", "415555", "US");
//   answer.phoneNumber;    // "415-5550", the text the phone field shows now
//   answer.iso2;           // "US", or empty when no region can be told yet
//
// Region codes are ISO 3166 two-letter codes ("US", "GB"). Class operations only; any thread.

#include <optional>
#include <string>
#include <string_view>

namespace rider {

// The answer of an as-you-type step: the number to show and the region found (empty for none).
struct RQPhoneNumberFormatResult {
    std::string phoneNumber;
    std::string iso2;

    bool operator==(const RQPhoneNumberFormatResult&) const = default;
};

class RQPhoneNumberFormatter {
public:
    RQPhoneNumberFormatter() = delete;

    // The number for display: in national format when it belongs to the device's own country (or
    // `forceNationalNumberFormat`), otherwise in international format.
    static std::string formattedPhoneNumber(std::string_view number, bool forceNationalNumberFormat = false);

    // One as-you-type step: `newText` is what the field would hold, `previousNumber` what it held.
    // Deleting a separator deletes the digit before it as well, so a backspace over "-" or ")"
    // is never swallowed by the formatter putting the separator straight back.
    static RQPhoneNumberFormatResult format(std::string_view newText, std::optional<std::string_view> previousNumber,
        std::string_view iso2);

    // The national significant number ("+44 20 7946 0018" gives "2079460018"); the number itself
    // when it cannot be parsed.
    static std::string trimPhoneNumber(std::string_view number, std::string_view iso2);
    // The number in national or international format; the number itself when it cannot be parsed.
    static std::string nationalNumberFormat(std::string_view number, std::string_view iso2);
    static std::string internationalNumberFormat(std::string_view number, std::string_view iso2);
    // The region the number belongs to: "ZZ" when it parses but belongs to no single region, the
    // given code when it cannot be parsed.
    static std::string regionCodeForNumber(std::string_view number, std::string_view iso2);
};

} // namespace rider
