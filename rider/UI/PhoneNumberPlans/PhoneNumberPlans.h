#pragma once

// The numbering plans behind RQPhoneNumberFormatter, in a library of their own that the formatter
// opens at its first use: libphonenumber and the protocol buffer library under it cost some 2 MB
// of resident memory once loaded, and only the screens that take or show a phone number need them.
// The library hands out one table of functions; their answers are the formatter's (see
// RQPhoneNumberFormatter.h). Any thread.

#include "rider/UI/RQPhoneNumberFormatter.h"

#include <optional>
#include <string>
#include <string_view>

namespace rider {

struct PhoneNumberPlans {
    RQPhoneNumberFormatResult (*format)(
        std::string_view newText, std::optional<std::string_view> previousNumber, std::string_view iso2);
    std::string (*trimPhoneNumber)(std::string_view number, std::string_view iso2);
    std::string (*nationalNumberFormat)(std::string_view number, std::string_view iso2);
    std::string (*internationalNumberFormat)(std::string_view number, std::string_view iso2);
    std::string (*regionCodeForNumber)(std::string_view number, std::string_view iso2);
};

// The name of the library's one exported function, `const PhoneNumberPlans* (void)`.
inline constexpr const char* kPhoneNumberPlansSymbol = "tavo_phone_number_plans";

// The formatter opens `fileName` in place of the plans at its next call (and logs again if it
// fails); an empty name goes back to the plans.
void usePhoneNumberPlansLibraryForTesting(std::string fileName);

} // namespace rider
