#pragma once

// A card's state in the card issuer's points programme, parsed from a payment profile's
// "rewardInfo" object. The programme is offered only in English ("en") in cities of the United
// States; outside it the profile reads as not eligible and declined, whatever the service sent.
// Both conditions are asked afresh at each call, so a change of city changes the answers at once.
// Main thread only.

#include "rider/Models/RQModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace rider {

// Eligibility: 0 none, 1 may earn and spend points, 2 may earn only.
inline constexpr std::uint32_t kRQRewardsEligibilityNone = 0;
inline constexpr std::uint32_t kRQRewardsEligibilityBurnAndEarn = 1;
inline constexpr std::uint32_t kRQRewardsEligibilityEarnOnly = 2;
// Enrolment: 0 never asked, 1 enrolled, 2 declined.
inline constexpr std::uint32_t kRQRewardsEnrollmentUnknown = 0;
inline constexpr std::uint32_t kRQRewardsEnrollmentEnrolled = 1;
inline constexpr std::uint32_t kRQRewardsEnrollmentDeclined = 2;
// Rewards preference of a payment choice: 0 none, 1 use points, 2 earn points.
inline constexpr std::uint32_t kRQRewardsPreferenceNone = 0;
inline constexpr std::uint32_t kRQRewardsPreferenceUsePoints = 1;
inline constexpr std::uint32_t kRQRewardsPreferenceEarnPoints = 2;

class RQRewardsProfile final : public platform::ModelBase<RQRewardsProfile, RQModel> {
public:
    RQRewardsProfile();
    ~RQRewardsProfile() override;

    static const platform::ModelClass& staticModelClass();

    // A rewards profile read from `rewardInfo`; none when it is no object, or when "eligibleFor"
    // or "enrolled" holds a value outside its table or "enabled" is null or no flag: such a card
    // is outside the programme. Both flags may come as booleans or as numbers, as in every typed
    // lookup: "enrolled" as 0 or 1, "enabled" as any number, true when it is not 0.
    static std::shared_ptr<RQRewardsProfile> rewardsProfileFromJSONDictionary(const platform::Json& rewardInfo);

    // Whether the programme is offered: language code "en" and the rider's city in "US".
    static bool isProgramAvailable();

    std::uint32_t eligibilityType() const;
    std::uint32_t enrollmentStatus() const;
    bool enabled() const;
    bool shouldRequestEnrollmentAfterAdding() const;
    bool shouldRequestEnrollmentOnLaunch() const;
    std::uint32_t defaultPreferenceType() const { return kRQRewardsPreferenceEarnPoints; }

    // What the service sent, whatever the programme's availability.
    std::uint32_t storedEligibilityType() const { return m_eligibilityType; }
    std::uint32_t storedEnrollmentStatus() const { return m_enrollmentStatus; }
    bool storedEnabled() const { return m_enabled; }

    // -1 while no balance was received.
    double pointsBalance() const { return m_pointsBalance; }
    const std::optional<double>& currencyEquivalent() const { return m_currencyEquivalent; }
    const std::optional<std::string>& currencyCode() const { return m_currencyCode; }
    double conversionRateInPointsPerCurrency() const { return m_conversionRateInPointsPerCurrency; }

    std::string formattedPointsBalance() const;
    // The currency equivalent in its currency without fraction digits; "" without one.
    std::string formattedCurrencyEquivalent() const;
    // "Balance 12,345 ($123 on Tavo)", or "Balance currently unavailable" without a balance.
    std::string balanceDescription() const;

    // Points as text, rounded down, in the current locale: whole points below a million, else two
    // fraction digits and "m", "b" or "t" ("1.23m", "2.50b").
    static std::string formattedStringForPointsAmount(double amount);

private:
    std::uint32_t m_eligibilityType { 0 };
    std::uint32_t m_enrollmentStatus { 0 };
    bool m_enabled { false };
    double m_pointsBalance { -1 };
    std::optional<double> m_currencyEquivalent;
    std::optional<std::string> m_currencyCode;
    double m_conversionRateInPointsPerCurrency { 0 };
};

} // namespace rider
