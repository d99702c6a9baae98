#pragma once

// Country and card rules shared by the account, payment and support screens: a country's flag for
// phone-number and billing-country fields, and the rules of card entry (brand, card picture,
// security-code length, grouping while typing, checksum, postal code, expiry). The two currency
// functions serve the sample prices of the illustrated support pages. Pure functions of their
// arguments, the shipped resources and the clock; any thread.
//
//   auto flag = rider::RQCountryInfo::flagForISO2("fr");
//   std::string number = "41111111";
//   rider::RQFormatCardNumber(number, rider::RQCardBrandForNumber(number)); // "4111 1111"

#include "platform/foundation/Locale.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform {
class Image;
}

namespace rider {

// The brands as the card fields show and compare them.
inline constexpr std::string_view kCardBrandVisa = "Visa";
inline constexpr std::string_view kCardBrandMasterCard = "MasterCard";
inline constexpr std::string_view kCardBrandAmericanExpress = "American Express";
inline constexpr std::string_view kCardBrandJCB = "JCB";
inline constexpr std::string_view kCardBrandDinersClub = "Diners Club";
inline constexpr std::string_view kCardBrandDiscover = "Discover";
inline constexpr std::string_view kCardBrandPayPal = "PayPal";
inline constexpr std::string_view kCardBrandAlipay = "Alipay";
inline constexpr std::string_view kCardBrandUnknown = "Unknown";

class RQCountryInfo final {
public:
    RQCountryInfo() = delete;

    // The flag of the country with the two-letter code `iso2` (any case), cut from the shipped
    // sprite "flags" at the offset "flag_indices.json" gives; the picture "flag_missing" when the
    // offsets cannot be read, lack the code, or point outside the sprite. nullptr only when the
    // missing-flag picture itself is not shipped.
    static std::shared_ptr<platform::Image> flagForISO2(std::string_view iso2);
};

// The brand of a card number by its leading digits; kCardBrandUnknown when none matches.
std::string RQCardBrandForNumber(std::string_view number);
// The large picture of the brand's card ("credit_card_large_other" for any other brand); nullptr
// when the picture is not shipped.
std::shared_ptr<platform::Image> RQCardImageForBrand(std::string_view brand);
// The name of that picture, without scale or extension.
std::string RQCardImageNameForBrand(std::string_view brand);
// Digits of the security code: 4 for American Express, else 3.
int RQCardCodeLengthForBrand(std::string_view brand);

// Regroups `number` in place with spaces as the brand groups it (4-6-5 for American Express,
// 4-3-3-4 for Diners Club numbers beginning "36", else 4-4-4-4), a space following each complete
// group at once, and cuts it to the brand's full length. True when the number has reached that
// length.
bool RQFormatCardNumber(std::string& number, std::string_view brand);
// The Luhn checksum over the digits, spaces ignored. Anything else than digits and spaces, or a
// digit count no card has (fewer than 12 or more than 19, the empty text included), fails.
bool RQCardNumberPassesLuhn(std::string_view number);

// True for the countries whose billing address asks for a postal code: US, CA and GB (any case).
bool RQCountryUsesPostalCode(std::string_view iso2);

// Whether an expiry written MM/YY (exactly two digits, a slash, two digits; month 01 to 12) is
// this month or later, by the clock's date in the local time zone. Anything else is invalid.
bool RQIsCardExpirationValid(std::string_view expiry);
// The expiry field's text after `typed` was typed into `current` (nothing typed is a deletion):
// the slash comes by itself after the month, and goes with the deletion that follows it.
std::string RQFormatCardExpiration(std::string_view current, std::string_view typed);

// `amount` as a currency text of `localeIdentifier`'s currency, with at most `maximumFractionDigits`
// fraction digits.
std::string RQFormatCurrencyAmount(double amount, int maximumFractionDigits, std::string_view localeIdentifier);
// The locale of the support pages' sample prices: the current one when its currency is one the
// prices were written for (AUD, CAD, EUR, GBP, KRW, SEK, USD), else en_US.
platform::Locale RQScreenshotLocale();
// The factor for those prices in that locale's currency: 7 for SEK, else 1.
double RQScreenshotPriceScale();

} // namespace rider
