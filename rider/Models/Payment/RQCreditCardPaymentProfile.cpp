/*
 * Reads a card from a ping dictionary and derives from it the type name, the pictures, the display
 * texts and whether the card has expired. One table ties these together: parsing turns the
 * service's text into a row number, which is stored as the card type, and names and pictures are
 * looked up again by that number. A ping updates the card in part, as a key that is absent leaves
 * its field alone. Expiry is judged by whole months in the rider's time zone.
 */
#include "rider/Models/Payment/RQCreditCardPaymentProfile.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimePoint.h"
#include "platform/foundation/TimeZone.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQLocalizationRider.h"

#include <array>
#include <string_view>

namespace rider {

namespace {

// The text the service sends, the middle part of the picture names, and the type name reported
// back. The first and last differ for JCB and Diners Club.
struct CardTypeRow {
    std::string_view jsonText;
    std::string_view imageSuffix;
    std::string_view typeName;
};

// By card type, from 1; JCB and Diners Club go out as "Discover".
constexpr std::array<CardTypeRow, 7> kCardTypes { {
    { "Visa", "visa", "Visa" },
    { "MasterCard", "mastercard", "MasterCard" },
    { "American Express", "amex", "American Express" },
    { "Discover", "discover", "Discover" },
    { "JCB", "jcb", "Discover" },
    { "Diners Club", "diners_club", "Discover" },
    { "OtherCreditCard", "other", "OtherCreditCard" },
} };

// The card type is the row's position plus one, so the rows must stay in the order of
// RQCreditCardType: 3 gives index 2, American Express. Zero has to be turned away before the
// subtraction, which would wrap round for an unsigned number.
const CardTypeRow* rowOf(std::uint32_t cardType)
{
    if (cardType == 0 || cardType > kCardTypes.size())
        return nullptr;
    return &kCardTypes[cardType - 1];
}

// The month of the rider's calendar in which `date` falls, in the rider's time zone: a card that
// expires in December is still good on the evening of December 31st in New York, when it is
// already January in UTC.
std::chrono::year_month monthOf(std::chrono::system_clock::time_point date, const platform::TimeZone& zone)
{
    // floor goes to the earlier second before 1970 too: half a second before the epoch becomes
    // 23:59:59 on December 31st 1969 in UTC, where cutting off the fraction would give January
    // 1st.
    const std::chrono::year_month_day day
        = zone.gregorianDate(std::chrono::floor<std::chrono::seconds>(date));
    return { day.year(), day.month() };
}

} // namespace

RQCreditCardPaymentProfile::RQCreditCardPaymentProfile() = default;
RQCreditCardPaymentProfile::~RQCreditCardPaymentProfile() = default;

const platform::ModelClass& RQCreditCardPaymentProfile::staticModelClass()
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid.
    static const auto cls = classBuilder("RQCreditCardPaymentProfile")
                                .property("cardType", &RQCreditCardPaymentProfile::m_cardType)
                                .property("expirationDate", &RQCreditCardPaymentProfile::m_expirationDate)
                                .property("lastDigits", &RQCreditCardPaymentProfile::m_lastDigits)
                                .property("billingZip", &RQCreditCardPaymentProfile::m_billingZip)
                                .property("billingCountryISO2", &RQCreditCardPaymentProfile::m_billingCountryISO2)
                                .build();
    return *cls;
}

void RQCreditCardPaymentProfile::setCardType(std::uint32_t v) { setProperty(m_cardType, v); }
void RQCreditCardPaymentProfile::setExpirationDate(std::optional<Date> v) { setProperty(m_expirationDate, v); }
void RQCreditCardPaymentProfile::setLastDigits(std::optional<std::string> v) { setProperty(m_lastDigits, std::move(v)); }
void RQCreditCardPaymentProfile::setBillingZip(std::optional<std::string> v) { setProperty(m_billingZip, std::move(v)); }
void RQCreditCardPaymentProfile::setBillingCountryISO2(std::optional<std::string> v)
{
    setProperty(m_billingCountryISO2, std::move(v));
}

std::uint32_t RQCreditCardPaymentProfile::cardTypeForJSONValue(const platform::Json* value)
{
    if (!value || !value->is_string())
        return kRQCreditCardTypeUnknown;
    const auto& text = value->get_ref<const std::string&>();
    // The match is exact, capitals included: "JCB" is found at index 4 and gives 5, while "jcb"
    // gives 0.
    for (std::size_t i = 0; i < kCardTypes.size(); ++i) {
        if (kCardTypes[i].jsonText == text)
            return static_cast<std::uint32_t>(i + 1);
    }
    return kRQCreditCardTypeUnknown;
}

std::string RQCreditCardPaymentProfile::typeRemoteIdentifierForCardType(std::uint32_t cardType)
{
    const CardTypeRow* row = rowOf(cardType);
    return row ? std::string(row->typeName) : "Unknown";
}

std::optional<std::string> RQCreditCardPaymentProfile::largeCardImageForType(std::uint32_t cardType)
{
    const CardTypeRow* row = rowOf(cardType);
    if (!row)
        return std::nullopt;
    // JCB keeps a picture of its own, "credit_card_large_jcb.png", although its type name is
    // "Discover".
    return "credit_card_large_" + std::string(row->imageSuffix) + ".png";
}

std::optional<std::string> RQCreditCardPaymentProfile::smallCardImageForType(std::uint32_t cardType)
{
    const CardTypeRow* row = rowOf(cardType);
    if (!row)
        return std::nullopt;
    return "credit_card_small_" + std::string(row->imageSuffix) + ".png";
}

void RQCreditCardPaymentProfile::updateWithPingResponse(const platform::Json* dictionary)
{
    // The base gets the dictionary before it is checked here, so it is called for null or a
    // non-object as well.
    RQPaymentProfile::updateWithPingResponse(dictionary);
    if (!dictionary || !dictionary->is_object())
        return;
    const std::string& cls = className();
    // A key that is there with null or an unlisted text resets the type to 0; only an absent key
    // keeps the old type.
    if (auto it = dictionary->find("cardType"); it != dictionary->end())
        setCardType(cardTypeForJSONValue(&*it));
    if (auto it = dictionary->find("cardExpirationEpoch"); it != dictionary->end()) {
        // Starts out empty, so a key holding 0, null or a number that makes no time point clears
        // an earlier expiry date.
        std::optional<Date> date;
        if (it->is_number() && !it->is_boolean() && it->get<double>() != 0) {
            if (auto point = platform::timePointFromSecondsSince1970(it->get<double>() / 1000))
                date = std::chrono::time_point_cast<Date::duration>(*point);
        }
        setExpirationDate(date);
    }
    // Mistyped texts are reported by their kind only: never the value, which could be a number.
    if (dictionary->contains("cardNumber"))
        setLastDigits(validatedString(dictionary, "cardNumber", cls, std::string()));
    // The fallback for a value that is no text is an empty zip, whereas the country below falls
    // back to none.
    if (dictionary->contains("billingZip"))
        setBillingZip(validatedString(dictionary, "billingZip", cls, std::string()));
    if (dictionary->contains("billingCountryIso2"))
        setBillingCountryISO2(validatedString(dictionary, "billingCountryIso2", cls, std::nullopt));
}

bool RQCreditCardPaymentProfile::isExpired() const
{
    if (!m_expirationDate)
        return false;
    const double now = platform::Clock::current().secondsSince1970();
    const auto current = platform::timePointFromSecondsSince1970(now);
    // With no usable current time the card counts as not expired, as it does without an expiry
    // date.
    if (!current)
        return false;
    // One zone serves both months, so they are comparable. The year counts before the month: a
    // card for December 2024 is good throughout that month and expired from January 2025, since
    // 2024/12 is less than 2025/1.
    const auto zone = platform::TimeZone::current();
    return monthOf(*m_expirationDate, zone)
        < monthOf(std::chrono::time_point_cast<Date::duration>(*current), zone);
}

std::string RQCreditCardPaymentProfile::typeRemoteIdentifier() const
{
    return typeRemoteIdentifierForCardType(m_cardType);
}

std::string RQCreditCardPaymentProfile::largeProfileImage() const
{
    // The base picture stands in for type 0 and values above 7. The argument of value_or is
    // evaluated in either case, so the base method runs even when the card has its own picture.
    return largeCardImageForType(m_cardType).value_or(RQPaymentProfile::largeProfileImage());
}

std::string RQCreditCardPaymentProfile::smallProfileImage() const
{
    return smallCardImageForType(m_cardType).value_or(RQPaymentProfile::smallProfileImage());
}

std::string RQCreditCardPaymentProfile::cellTitleDescription() const
{
    // Only the use case is upper-cased, by the rules of the current locale. Without last digits
    // the text ends after the bullets and a blank.
    return platform::Locale::current().uppercaseString(localizedUseCase(useCase()))
        + "  \u2022\u2022\u2022\u2022 " + m_lastDigits.value_or("");
}

std::string RQCreditCardPaymentProfile::longDescription() const
{
    // The last digits are the text's only argument; when they are unset the list goes out empty
    // rather than with an empty text in it.
    std::vector<std::string> args;
    if (m_lastDigits)
        args.push_back(*m_lastDigits);
    return RQSharedLocalizationRider()->localizationForStringKey("payment_long_description_cc", args);
}

std::string RQCreditCardPaymentProfile::accessibilityValue() const
{
    // The brand comes from the type name, so a JCB card is announced as "Discover".
    return localizedUseCase(useCase()) + " " + typeRemoteIdentifier() + " "
        + RQSharedLocalizationRider()->localizationForStringKey("ending_in") + " " + m_lastDigits.value_or("");
}

RQAmexPaymentProfile::RQAmexPaymentProfile() = default;
RQAmexPaymentProfile::~RQAmexPaymentProfile() = default;

const platform::ModelClass& RQAmexPaymentProfile::staticModelClass()
{
    // Adds no properties and does not set the card type: an object of this class has type 0 until
    // "cardType" is read or the setter is called.
    static const auto cls = classBuilder("RQAmexPaymentProfile").build();
    return *cls;
}

} // namespace rider
