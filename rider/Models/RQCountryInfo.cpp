/*
 * Cuts country flags out of a sprite and applies the rules of card entry, expiry dates and sample
 * prices. Card entry is built on brand names: RQCardBrandForNumber() derives one from the leading
 * digits, and the picture, code-length and grouping functions compare against the same constants.
 * The functions keep no state between calls; RQFormatCardNumber() rewrites the caller's string,
 * while the others return new values. Input that fits no rule ends in a fallback value, false or
 * an empty text.
 */
#include "rider/Models/RQCountryInfo.h"

#include "platform/foundation/AsciiCase.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NumberFormatter.h"
#include "platform/graphics/Image.h"
#include "rider/Models/JSONSerializationAdditions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>

namespace rider {

namespace {

// Size of one flag in points. The flags lie in a single column, since each cut starts at x 0 and
// only the top edge varies.
constexpr double kFlagWidth = 16;
constexpr double kFlagHeight = 14;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool startsWithAny(std::string_view text, std::initializer_list<std::string_view> prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) { return text.starts_with(p); });
}

// Diners Club numbers beginning "36" are 14 digits long and grouped differently from the rest.
bool isShortDinersNumber(std::string_view number, std::string_view brand)
{
    return brand == kCardBrandDinersClub && number.starts_with("36");
}

// The flag's top edge in the sprite, in points, when the shipped offsets have one for `code`.
std::optional<double> flagOffset(const std::string& code)
{
    auto offsets = JSONObjectWithPathForResource("flag_indices", "json");
    if (!offsets || !offsets->is_object())
        return std::nullopt;
    auto it = offsets->find(code);
    if (it == offsets->end() || !it->is_number())
        return std::nullopt;
    // The offset comes from a data file, so a negative or non-finite number is treated like a
    // missing entry before it reaches the bounds arithmetic.
    double offset = it->get<double>();
    if (!std::isfinite(offset) || offset < 0)
        return std::nullopt;
    return offset;
}

} // namespace

std::shared_ptr<platform::Image> RQCountryInfo::flagForISO2(std::string_view iso2)
{
    // The lookup by code is exact, so lowercasing lets "FR" and "fr" find the same entry. Any step
    // that fails from here on falls through to the missing-flag picture.
    if (auto offset = flagOffset(platform::asciiLowercase(iso2))) {
        if (auto sprite = platform::Image::named("flags")) {
            // A flag must lie whole inside the sprite: offsets are data, and a cut that runs past
            // the edge would show half a flag or another country's.
            auto size = sprite->size();
            // An offset of 28 needs a sprite at least 42 points high (28 + 14); at 41 the flag is
            // refused.
            if (*offset + kFlagHeight <= size.height && kFlagWidth <= size.width) {
                if (auto flag = sprite->cropped({ 0, *offset, kFlagWidth, kFlagHeight }))
                    return flag;
            }
        }
    }
    return platform::Image::named("flag_missing");
}

// Works on partly typed numbers: "6" is still unknown, "62" is already Discover, and "60" stays
// unknown until "6011" is complete. No two prefixes overlap, so the order of the tests does not
// matter; a new prefix that overlaps one would make it matter. The text is compared as it stands,
// so a leading space gives the unknown brand.
std::string RQCardBrandForNumber(std::string_view number)
{
    if (number.starts_with("4"))
        return std::string(kCardBrandVisa);
    if (startsWithAny(number, { "51", "52", "53", "54", "55" }))
        return std::string(kCardBrandMasterCard);
    if (startsWithAny(number, { "34", "37" }))
        return std::string(kCardBrandAmericanExpress);
    if (number.starts_with("35"))
        return std::string(kCardBrandJCB);
    if (startsWithAny(number, { "30", "36", "38", "39" }))
        return std::string(kCardBrandDinersClub);
    if (startsWithAny(number, { "6011", "62", "64", "65" }))
        return std::string(kCardBrandDiscover);
    return std::string(kCardBrandUnknown);
}

std::string RQCardImageNameForBrand(std::string_view brand)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kImages { {
        { kCardBrandAmericanExpress, "credit_card_large_amex" },
        { kCardBrandVisa, "credit_card_large_visa" },
        { kCardBrandMasterCard, "credit_card_large_mastercard" },
        { kCardBrandDiscover, "credit_card_large_discover" },
        { kCardBrandJCB, "credit_card_large_jcb" },
        { kCardBrandDinersClub, "credit_card_large_diners_club" },
        { kCardBrandPayPal, "credit_card_large_paypal" },
        { kCardBrandAlipay, "credit_card_large_alipay" },
    } };
    for (const auto& [name, image] : kImages) {
        if (name == brand)
            return std::string(image);
    }
    // Reached by the unknown brand too, which has no entry above; names must match exactly, case
    // included.
    return "credit_card_large_other";
}

std::shared_ptr<platform::Image> RQCardImageForBrand(std::string_view brand)
{
    return platform::Image::named(RQCardImageNameForBrand(brand));
}

int RQCardCodeLengthForBrand(std::string_view brand)
{
    return brand == kCardBrandAmericanExpress ? 4 : 3;
}

bool RQFormatCardNumber(std::string& number, std::string_view brand)
{
    // Old spaces go first, so text that is already grouped can be passed in again and the indexes
    // below count from bare digits.
    std::erase(number, ' ');
    const bool shortDiners = isShortDinersNumber(number, brand);
    auto spaceAt = [&](std::size_t index) {
        // The size check keeps insert() within the string. Equality is allowed, so a finished
        // group gets a trailing space: "4111" becomes "4111 ".
        if (number.size() >= index)
            number.insert(index, 1, ' ');
    };
    // Each index counts the spaces inserted before it, so a complete group gets its space at once.
    spaceAt(4);
    if (brand == kCardBrandAmericanExpress) {
        spaceAt(11);
    } else if (shortDiners) {
        spaceAt(8);
        spaceAt(12);
    } else {
        spaceAt(9);
        spaceAt(14);
    }
    // Digits plus spaces: 15 + 2 for American Express, 14 + 3 for the short Diners numbers, 16 + 3
    // for the rest.
    const std::size_t fullLength = (brand == kCardBrandAmericanExpress || shortDiners) ? 17 : 19;
    if (number.size() < fullLength)
        return false;
    // Drops whatever was typed beyond the last group, so a 17th digit of a Visa number disappears.
    number.resize(fullLength);
    return true;
}

bool RQCardNumberPassesLuhn(std::string_view number)
{
    constexpr int kMinimumDigits = 12;
    constexpr int kMaximumDigits = 19;
    int sum = 0;
    int digits = 0;
    for (auto it = number.rbegin(); it != number.rend(); ++it) {
        if (*it == ' ')
            continue;
        if (!isDigit(*it))
            return false;
        int value = *it - '0';
        // Counted from the right, every second digit is doubled, and taking 9 off a two-digit
        // result equals adding its digits: 8 becomes 16, then 7. Spaces are skipped before the
        // count, so grouping does not shift which digits are doubled.
        if (digits % 2 == 1) {
            value *= 2;
            if (value > 9)
                value -= 9;
        }
        sum += value;
        ++digits;
    }
    // The digit count matters as well as the sum: an empty text has sum 0, which is divisible by
    // 10, and is rejected by the minimum alone.
    return digits >= kMinimumDigits && digits <= kMaximumDigits && sum % 10 == 0;
}

bool RQCountryUsesPostalCode(std::string_view iso2)
{
    auto code = platform::asciiLowercase(iso2);
    return code == "us" || code == "ca" || code == "gb";
}

bool RQIsCardExpirationValid(std::string_view expiry)
{
    // The length is tested first, which keeps the index reads that follow inside the text.
    if (expiry.size() != 5 || expiry[2] != '/' || !isDigit(expiry[0]) || !isDigit(expiry[1])
        || !isDigit(expiry[3]) || !isDigit(expiry[4]))
        return false;
    const int month = (expiry[0] - '0') * 10 + (expiry[1] - '0');
    // Two-digit years all fall in 2000 to 2099, so "27" is 2027.
    const int year = 2000 + (expiry[3] - '0') * 10 + (expiry[4] - '0');
    if (month < 1 || month > 12)
        return false;
    // The card is good through the end of its month, in the rider's own calendar.
    auto now = platform::DateFormatter::string(platform::Clock::current().secondsSince1970(), "yyyyMM");
    // Guarantees six digits, so the std::stoi calls below cannot throw.
    if (now.size() != 6 || !std::all_of(now.begin(), now.end(), isDigit))
        return false;
    const int currentYear = std::stoi(now.substr(0, 4));
    const int currentMonth = std::stoi(now.substr(4, 2));
    // With "202503" as the current month, "03/25" and "01/26" are valid and "02/25" is not.
    return year > currentYear || (year == currentYear && month >= currentMonth);
}

std::string RQFormatCardExpiration(std::string_view current, std::string_view typed)
{
    if (current.size() == 2 && !typed.empty())
        return std::string(current) + "/";
    if (typed.empty() && current.size() == 4) {
        std::string out(current);
        std::erase(out, '/');
        return out;
    }
    // A complete MM/YY has five characters, so further typing leaves it as it is.
    if (!typed.empty() && current.size() <= 4)
        return std::string(current) + std::string(typed);
    return std::string(current);
}

std::string RQFormatCurrencyAmount(double amount, int maximumFractionDigits, std::string_view localeIdentifier)
{
    platform::NumberFormatter formatter(platform::NumberFormatter::Style::Currency, localeIdentifier);
    const int digits = std::max(0, maximumFractionDigits);
    formatter.setMaximumFractionDigits(digits);
    // The minimum may not exceed the maximum: a style that starts with two digits must be lowered
    // when none are wanted.
    if (formatter.minimumFractionDigits() > digits)
        formatter.setMinimumFractionDigits(digits);
    return formatter.format(amount).value_or("");
}

platform::Locale RQScreenshotLocale()
{
    static constexpr std::array<std::string_view, 7> kPricedCurrencies { "AUD", "CAD", "EUR", "GBP", "KRW", "SEK",
        "USD" };
    auto current = platform::Locale::current();
    auto currency = current.currencyCode();
    // A locale without a currency falls back just like one whose currency is not listed.
    if (currency && std::find(kPricedCurrencies.begin(), kPricedCurrencies.end(), *currency) != kPricedCurrencies.end())
        return current;
    return platform::Locale("en_US");
}

double RQScreenshotPriceScale()
{
    // Asks for the sample locale, not the current one, so the factor matches the currency shown: a
    // JPY locale falls back to en_US and gets 1. In SEK a sample price of 10 becomes 70.
    return RQScreenshotLocale().currencyCode() == std::optional<std::string>("SEK") ? 7 : 1;
}

} // namespace rider
