/*
 * Answers phone number questions by forwarding them to a set of numbering plans that is loaded
 * from a dynamic library on first use. Each call fetches the plans through plans(), which holds
 * the mutex only for the lookup, so the formatting itself runs outside the lock. When there are no
 * plans, each method falls back to its own input.
 */
#include "rider/UI/RQPhoneNumberFormatter.h"

#include "platform/foundation/DynamicLibrary.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "rider/UI/PhoneNumberPlans/PhoneNumberPlans.h"

#include <mutex>
#include <utility>

namespace rider {

namespace {

std::mutex s_plansMutex; // Guards s_plansLibrary, s_plans and s_plansOpened.
std::string s_plansLibrary = TAVO_PHONE_NUMBER_PLANS_LIBRARY;
const PhoneNumberPlans* s_plans = nullptr;
// Tells "not tried yet" from "tried and failed", since s_plans is null in both cases.
bool s_plansOpened = false;

// The numbering plans, opened at the first call from any thread; null (logged once, with the
// reason) when the library cannot be opened, and every number then stays as it was given.
const PhoneNumberPlans* plans()
{
    std::lock_guard lock(s_plansMutex);
    // The flag is set before the attempt, so a failed opening is not retried on every call.
    if (!std::exchange(s_plansOpened, true)) {
        using Entry = const PhoneNumberPlans*();
        Entry* entry = nullptr;
        platform::DynamicLibrary library(s_plansLibrary);
        library.bind(entry, kPhoneNumberPlansSymbol);
        // The entry function is called only when the library opened and the symbol was found; it
        // may still answer null, which counts as a failure too.
        s_plans = library.ok() && entry ? entry() : nullptr;
        if (!s_plans)
            platform::log("Phone numbers: shown as given, without their numbering plans: " + library.error());
    }
    return s_plans;
}

} // namespace

// The device's country serves both as the hint for reading the number and as the yardstick for the
// format. On a "US" device a number found to be "GB" is shown in international format. A number
// that cannot be parsed gets the device's country back as its region, so it takes the national
// branch and comes out unchanged.
std::string RQPhoneNumberFormatter::formattedPhoneNumber(std::string_view number, bool forceNationalNumberFormat)
{
    auto country = platform::Locale::current().countryCode().value_or("");
    auto region = regionCodeForNumber(number, country);
    if (forceNationalNumberFormat || country == region)
        return nationalNumberFormat(number, country);
    return internationalNumberFormat(number, region);
}

RQPhoneNumberFormatResult RQPhoneNumberFormatter::format(std::string_view newText,
    std::optional<std::string_view> previousNumber, std::string_view iso2)
{
    if (auto* loaded = plans())
        return loaded->format(newText, previousNumber, iso2);
    return { std::string(newText), {} };
}

std::string RQPhoneNumberFormatter::trimPhoneNumber(std::string_view number, std::string_view iso2)
{
    auto* loaded = plans();
    return loaded ? loaded->trimPhoneNumber(number, iso2) : std::string(number);
}

std::string RQPhoneNumberFormatter::nationalNumberFormat(std::string_view number, std::string_view iso2)
{
    auto* loaded = plans();
    return loaded ? loaded->nationalNumberFormat(number, iso2) : std::string(number);
}

std::string RQPhoneNumberFormatter::internationalNumberFormat(std::string_view number, std::string_view iso2)
{
    auto* loaded = plans();
    return loaded ? loaded->internationalNumberFormat(number, iso2) : std::string(number);
}

std::string RQPhoneNumberFormatter::regionCodeForNumber(std::string_view number, std::string_view iso2)
{
    auto* loaded = plans();
    // Echoing the given code makes formattedPhoneNumber() see a match and return the number as
    // given.
    return loaded ? loaded->regionCodeForNumber(number, iso2) : std::string(iso2);
}

void usePhoneNumberPlansLibraryForTesting(std::string fileName)
{
    std::lock_guard lock(s_plansMutex);
    s_plansLibrary = fileName.empty() ? std::string(TAVO_PHONE_NUMBER_PLANS_LIBRARY) : std::move(fileName);
    // The next call to plans() opens the library named above; an empty name goes back to the
    // built-in one.
    s_plansOpened = false;
}

} // namespace rider
