/*
 * Parses the rewards data of a payment profile, decides whether the program applies at the moment
 * and formats points and money for display. Parsing is all or nothing: a field with a value
 * outside its table or of the wrong kind makes the whole result none. Members keep what the
 * service said, while the eligibility and enrollment getters filter it through isProgramAvailable
 * at each call, so a change of language or city takes effect without parsing again. The two
 * formatters are shared by all profiles, so a method sets the digits it needs before it formats.
 */
#include "rider/Models/Payment/RQRewardsProfile.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/NumberFormatter.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQLocalization.h"
#include "rider/Models/RQLocalizationRider.h"

#include <cmath>

namespace rider {

namespace {

using platform::NumberFormatter;

// Rounding down keeps a balance from looking larger than it is: 1,999,999 points show as 1.99m,
// not 2.00m.
NumberFormatter makeFormatter(NumberFormatter::Style style)
{
    NumberFormatter formatter(style, platform::Locale::current().identifier());
    formatter.setRounding(NumberFormatter::Rounding::Floor);
    return formatter;
}

// Infinity, NaN and a failed format all give an empty text.
std::string format(const NumberFormatter& formatter, double value)
{
    if (!std::isfinite(value))
        return {};
    return formatter.format(value).value_or("");
}

// An empty result means the value is not in the table and makes the parser refuse the object. It
// differs from kRQRewardsEligibilityNone, a valid answer that null and "N" give.
std::optional<std::uint32_t> eligibilityOf(const platform::Json& value)
{
    if (value.is_null())
        return kRQRewardsEligibilityNone;
    if (!value.is_string())
        return std::nullopt;
    const auto& text = value.get_ref<const std::string&>();
    if (text == "N")
        return kRQRewardsEligibilityNone;
    // The order of the letters does not matter, and "B" alone counts as both burn and earn.
    if (text == "B" || text == "BE" || text == "EB")
        return kRQRewardsEligibilityBurnAndEarn;
    if (text == "E")
        return kRQRewardsEligibilityEarnOnly;
    return std::nullopt;
}

// The flag comes as a boolean or as the number 0 or 1, as flags do everywhere in the service's
// answers; any other number is outside the table.
std::optional<std::uint32_t> enrollmentOf(const platform::Json& value)
{
    // Null means not yet answered, which is kept apart from declined because
    // shouldRequestEnrollmentOnLaunch asks in the unknown case alone.
    if (value.is_null())
        return kRQRewardsEnrollmentUnknown;
    const auto number = platform::jsonDouble(value);
    if (number == 1.0)
        return kRQRewardsEnrollmentEnrolled;
    if (number == 0.0)
        return kRQRewardsEnrollmentDeclined;
    return std::nullopt;
}

// The two formatters every rewards profile shares, made on first use in the locale of that moment
// (a shared instance, so each test starts with none).
struct Formatters {
    NumberFormatter decimal = makeFormatter(NumberFormatter::Style::Decimal);
    NumberFormatter currency = makeFormatter(NumberFormatter::Style::Currency);
};

// Hands out the shared object itself, so digits and currency set by one call are still set in the
// next.
Formatters& formatters() { return *platform::SharedInstances::get<Formatters>(); }

} // namespace

RQRewardsProfile::RQRewardsProfile() = default;
RQRewardsProfile::~RQRewardsProfile() = default;

const platform::ModelClass& RQRewardsProfile::staticModelClass()
{
    static const auto cls
        = classBuilder("RQRewardsProfile")
              .property("eligibilityType", &RQRewardsProfile::m_eligibilityType)
              .property("enrollmentStatus", &RQRewardsProfile::m_enrollmentStatus)
              .property("enabled", &RQRewardsProfile::m_enabled)
              .property("pointsBalance", &RQRewardsProfile::m_pointsBalance)
              .property("currencyEquivalent", &RQRewardsProfile::m_currencyEquivalent)
              .property("currencyCode", &RQRewardsProfile::m_currencyCode)
              .property("conversionRateInPointsPerCurrency", &RQRewardsProfile::m_conversionRateInPointsPerCurrency)
              .build();
    return *cls;
}

std::shared_ptr<RQRewardsProfile> RQRewardsProfile::rewardsProfileFromJSONDictionary(const platform::Json& rewardInfo)
{
    if (!rewardInfo.is_object())
        return nullptr;
    // The members are filled directly instead of through setters, as nobody can observe the new
    // object yet. A key that is absent leaves the member's default.
    auto profile = std::make_shared<RQRewardsProfile>();
    if (auto it = rewardInfo.find("eligibleFor"); it != rewardInfo.end()) {
        auto value = eligibilityOf(*it);
        if (!value)
            return nullptr;
        profile->m_eligibilityType = *value;
    }
    if (auto it = rewardInfo.find("enrolled"); it != rewardInfo.end()) {
        auto value = enrollmentOf(*it);
        if (!value)
            return nullptr;
        profile->m_enrollmentStatus = *value;
    }
    if (auto it = rewardInfo.find("enabled"); it != rewardInfo.end()) {
        const auto enabled = platform::jsonBool(*it);
        if (!enabled)
            return nullptr;
        profile->m_enabled = *enabled;
    }
    // An object is read, a missing or null balance leaves the defaults, and any other kind refuses
    // the whole "rewardInfo".
    if (auto it = rewardInfo.find("balance"); it != rewardInfo.end() && it->is_object()) {
        const platform::Json& balance = *it;
        // A value of another kind cannot be held by its field: the whole object is refused.
        auto number = [&](const char* key, auto&& store, auto&& onNull) {
            // The result says whether parsing may go on. A missing key changes nothing, a null
            // runs onNull, a number is stored, and anything else answers false.
            auto found = balance.find(key);
            if (found == balance.end())
                return true;
            if (found->is_null()) {
                onNull();
                return true;
            }
            if (!found->is_number() || found->is_boolean())
                return false;
            store(found->get<double>());
            return true;
        };
        // A null gets a separate meaning per field: -1 points for an unknown balance, no currency
        // amount, and a ratio of 0. balanceDescription relies on the -1 when it tests for zero or
        // more.
        if (!number("rewards_amount", [&](double v) { profile->m_pointsBalance = v; },
                [&] { profile->m_pointsBalance = -1; })
            || !number("currency_amount", [&](double v) { profile->m_currencyEquivalent = v; },
                [&] { profile->m_currencyEquivalent.reset(); })
            || !number("rewards_to_currency_ratio",
                [&](double v) { profile->m_conversionRateInPointsPerCurrency = v; },
                [&] { profile->m_conversionRateInPointsPerCurrency = 0; }))
            return nullptr;
        // A null code stays unset, and formattedCurrencyEquivalent then gives an empty text.
        if (auto code = balance.find("currency_code"); code != balance.end() && !code->is_null()) {
            if (!code->is_string())
                return nullptr;
            profile->m_currencyCode = code->get<std::string>();
        }
    } else if (it != rewardInfo.end() && !it->is_null()) {
        return nullptr;
    }
    return profile;
}

bool RQRewardsProfile::isProgramAvailable()
{
    if (RQPreferredLanguageCode() != "en")
        return false;
    // Until a city is known the program counts as unavailable.
    auto city = RQSharedCityRider();
    return city && city->countryISO2() == "US";
}

std::uint32_t RQRewardsProfile::eligibilityType() const
{
    // Answering none here also stops RQPaymentInfo from taking over a default preference, since it
    // asks for burn-and-earn.
    return isProgramAvailable() ? m_eligibilityType : kRQRewardsEligibilityNone;
}

std::uint32_t RQRewardsProfile::enrollmentStatus() const
{
    // Declined rather than unknown outside the program, so neither the launch question nor
    // enabled() can become true there.
    return isProgramAvailable() ? m_enrollmentStatus : kRQRewardsEnrollmentDeclined;
}

bool RQRewardsProfile::enabled() const
{
    // The service's flag is not enough: enrolled is answered only while the program is available,
    // so the result can change with the city though the data stays the same.
    return m_enabled && enrollmentStatus() == kRQRewardsEnrollmentEnrolled && RQPreferredLanguageCode() == "en";
}

bool RQRewardsProfile::shouldRequestEnrollmentAfterAdding() const
{
    // After adding, a rider who declined earlier is asked again; on launch, below, declined ends
    // the asking and only unknown leads to a question.
    return eligibilityType() != kRQRewardsEligibilityNone && enrollmentStatus() != kRQRewardsEnrollmentEnrolled;
}

bool RQRewardsProfile::shouldRequestEnrollmentOnLaunch() const
{
    return eligibilityType() != kRQRewardsEligibilityNone && enrollmentStatus() == kRQRewardsEnrollmentUnknown;
}

std::string RQRewardsProfile::formattedPointsBalance() const
{
    return formattedStringForPointsAmount(m_pointsBalance);
}

std::string RQRewardsProfile::formattedCurrencyEquivalent() const
{
    if (!m_currencyEquivalent || !m_currencyCode)
        return {};
    // The formatter still carries the currency of the last profile that used it, so the code has
    // to be set before each use. If the code is refused, the text is empty instead of showing
    // another currency.
    NumberFormatter& formatter = formatters().currency;
    if (!formatter.setCurrencyCode(*m_currencyCode))
        return {};
    // Whole units, rounded down: 12.99 is shown as 12.
    formatter.setMaximumFractionDigits(0);
    return format(formatter, *m_currencyEquivalent);
}

std::string RQRewardsProfile::balanceDescription() const
{
    auto localization = RQSharedLocalizationRider();
    // Needs the points, the amount and its currency together; if one is missing, the text for an
    // unavailable balance is used. A balance of 0 is still a balance.
    if (m_pointsBalance >= 0 && m_currencyEquivalent && m_currencyCode)
        return localization->amex_localizationForStringKey(
            "amex_balance_long", { formattedPointsBalance(), formattedCurrencyEquivalent() });
    return localization->amex_localizationForStringKey("amex_balance_unavailable");
}

// Shortens large amounts. 2,345,678,000 becomes 2345.678 with "m", then 2.345678 with "b", and is
// shown as 2.34b; 999,999 stays whole and has no suffix.
std::string RQRewardsProfile::formattedStringForPointsAmount(double amount)
{
    NumberFormatter& formatter = formatters().decimal;
    double x = amount;
    std::string suffix;
    int fractionDigits = 0;
    if (x >= 1000000) {
        fractionDigits = 2;
        x /= 1000000;
        suffix = "m";
        // Moves up one suffix per factor of 1000. There is none after "t", so 5,000 trillion keeps
        // its thousands in front of the "t".
        for (const char* next : { "b", "t" }) {
            if (x < 1000)
                break;
            x /= 1000;
            suffix = next;
        }
    }
    // Both limits are set on each call because the shared formatter keeps those of the previous
    // one. Equal limits also fix the width: 2,000,000 gives 2.00m.
    formatter.setMinimumFractionDigits(fractionDigits);
    formatter.setMaximumFractionDigits(fractionDigits);
    return format(formatter, x) + suffix;
}

} // namespace rider
