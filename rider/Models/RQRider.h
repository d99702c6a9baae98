#pragma once

// The signed-in rider: the shared signed-in person of the rider application, filled from the
// "client" object of every ping answer. Besides the person and the token it holds the rider's
// e-mail address, credit and trip balances, payment profiles, the finished trip still waiting for
// a rating, the current promotion, recent fare-split partners, the active experiments and the
// registration status; screens ask it which payment profile is selected or permitted for a
// product and whether the rider is on a trip or rides as a guest without an account.
//
//   RQInstallRiderApplicationHooks();                  // the shared person becomes an RQRider
//   auto rider = RQSharedRider();
//   rider->updateWithPingResponse(client);             // inside the answer's bulk update
//   auto profile = rider->selectedPaymentProfileWithPermittedPaymentMethods(product->permittedPaymentMethods());
//
// Every parse ends with "rider-prop-changed-notif" from the rider, listing the changed property
// names under "rider-prop-changed-key", when something changed. The token follows the base's
// rule: only an answer carrying a token text replaces it. Main thread only.

#include "rider/Models/RQExperiment.h"
#include "rider/Models/RQPersonWithCredentials.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQCreditBalance;
class RQExpenseInfo;
class RQFareSplitRider;
class RQPaymentProfile;
class RQTripBalance;
class RQTripRider;

inline constexpr const char* kRiderPropChangedNotification = "rider-prop-changed-notif";
inline constexpr const char* kRiderPropChangedKey = "rider-prop-changed-key";
// The user-defaults flag of a guest riding without an account; survives restarts.
inline constexpr const char* kRiderIsRidingNowDefaultsKey = "rider-is-riding-now";
// Whether the signed-in rider is an admin, kept so that it is known from start-up.
inline constexpr const char* kRiderIsAdminDefaultsKey = "rider-is-admin";

// The rider's status as the service reports it.
inline constexpr std::int32_t kRQRiderStatusUnknown = 0;
inline constexpr std::int32_t kRQRiderStatusLooking = 1;
inline constexpr std::int32_t kRQRiderStatusDispatching = 2;
inline constexpr std::int32_t kRQRiderStatusWaitingForPickup = 3;
inline constexpr std::int32_t kRQRiderStatusOnTrip = 4;

// Registration: no account known, a guest riding now (paying with the phone's wallet),
// authenticated by the phone's wallet only, a registered account.
inline constexpr std::uint32_t kRQRegistrationStatusNone = 0;
inline constexpr std::uint32_t kRQRegistrationStatusRideNow = 1;
inline constexpr std::uint32_t kRQRegistrationStatusApplePayAuthenticated = 2;
inline constexpr std::uint32_t kRQRegistrationStatusRegistered = 3;

class RQRider final : public platform::ModelBase<RQRider, RQPersonWithCredentials> {
public:
    using PaymentProfiles = std::vector<std::shared_ptr<RQPaymentProfile>>;
    using CreditBalances = std::vector<std::shared_ptr<RQCreditBalance>>;
    using TripBalances = std::vector<std::shared_ptr<RQTripBalance>>;
    using FareSplitters = std::vector<std::shared_ptr<RQFareSplitRider>>;

    static std::shared_ptr<RQRider> create();
    // The stored token (by the base), and registration status 1 when the ride-now flag is set,
    // else 0.
    RQRider();
    ~RQRider() override;

    static const platform::ModelClass& staticModelClass();

    // "Unknown" 0, "Looking" 1, "Dispatching" 2, "WaitingForPickup" 3, "OnTrip" 4; any other text,
    // and none, 0.
    static std::shared_ptr<platform::ValueTransformer> riderStatusJSONTransformer();
    std::shared_ptr<platform::ValueTransformer> statusJSONTransformer() const override;
    // Property name to JSON key where the two differ.
    static const std::map<std::string, std::string>& JSONKeyPathsByPropertyKey();

    using RQPersonWithCredentials::updateWithPingResponse;
    // Parses the "client" object (none clears every parsed property but keeps the token).
    void updateWithPingResponse(const platform::Json* client, const platform::Json* changedProperties) override;
    // Forgets the rider, token included; registration status 0.
    void clearToken() override;

    // The guest's choice to ride without an account: stores the flag, registration status 1.
    void rideNow();
    // Clears the stored flag; the registration status stays.
    void resetRideNow();
    // The flag is set and the phone's wallet can pay; a flag without the wallet is cleared.
    bool isRideNow();

    // A guest riding now is known by the cloud account identifier ("ApplePay-" and the
    // identifier), and by none while that is not known; everybody else by the person's uuid.
    // Hides the person's uuid, which stays what the server sent.
    std::optional<std::string> uuid() const;

    // Status 1 to 4.
    bool isStatusValid() const;
    // Waiting for pickup or on the trip.
    bool isOnTrip() const;

    // The first of paymentProfiles() with this uuid; none when `uuid` is no text or none has it.
    std::shared_ptr<RQPaymentProfile> paymentProfileForUUID(const platform::Json& uuid) const;
    std::shared_ptr<RQPaymentProfile> paymentProfileForUUID(const std::string& uuid) const;
    // The last selected profile, else the last of the list.
    std::shared_ptr<RQPaymentProfile> selectedPaymentProfile() const;
    // The selected profile when the product permits its type (or permits every type: an empty
    // list), else the first profile of a permitted type; none when there is none.
    std::shared_ptr<RQPaymentProfile> selectedPaymentProfileWithPermittedPaymentMethods(
        const std::vector<std::string>& permittedPaymentMethods) const;
    bool hasPermittedPaymentMethod(const std::vector<std::string>& permittedPaymentMethods) const;
    // Among the profiles whose card rewards ask for enrolment at launch, the first that may spend
    // points, else the last of them; none when none asks.
    std::shared_ptr<RQPaymentProfile> paymentProfilePendingRewardsEnrollment() const;
    // The balance text of the credit balance named `currency`; none for none or "".
    std::optional<std::string> creditBalanceForCurrency(const std::optional<std::string>& currency) const;
    bool hasMultiplePayPalAccounts() const;
    bool hasMultipleAlipayAccounts() const;
    bool isLinkedToConcur() const;
    // The prepaid trips of every trip balance.
    std::int64_t tripBalanceTotalCount() const;
    // Decided once per run, on the first call: the developer's address entry mode when set (1 is
    // the new entry), else the configuration.
    bool shouldUseNewAddressEntry() const;

    // The developer's sample payment profiles: twelve, whose uuids hold for the whole run.
    static PaymentProfiles fakePaymentProfilesArray();

    const std::optional<std::string>& email() const { return m_email; }
    void setEmail(std::optional<std::string>);
    const std::optional<CreditBalances>& creditBalances() const { return m_creditBalances; }
    void setCreditBalances(std::optional<CreditBalances>);
    const std::optional<TripBalances>& tripBalances() const { return m_tripBalances; }
    void setTripBalances(std::optional<TripBalances>);
    bool isAdmin() const { return m_admin; }
    void setAdmin(bool);
    // Known profiles keep their objects from ping to ping.
    const std::optional<PaymentProfiles>& paymentProfiles() const { return m_paymentProfiles; }
    void setPaymentProfiles(std::optional<PaymentProfiles>);
    const std::optional<PaymentProfiles>& inactivePaymentProfiles() const { return m_inactivePaymentProfiles; }
    void setInactivePaymentProfiles(std::optional<PaymentProfiles>);
    // A finished trip with a fare, waiting for the rider's rating; never the current trip.
    const std::shared_ptr<RQTripRider>& tripPendingRating() const { return m_tripPendingRating; }
    void setTripPendingRating(std::shared_ptr<RQTripRider>);
    const std::optional<std::string>& lastSelectedPaymentProfileUUID() const { return m_lastSelectedPaymentProfileUUID; }
    void setLastSelectedPaymentProfileUUID(std::optional<std::string>);
    // Any value, as sent.
    const std::optional<platform::Json>& lastRequestNote() const { return m_lastRequestNote; }
    void setLastRequestNote(std::optional<platform::Json>);
    const std::optional<std::string>& lastRequestMessage() const { return m_lastRequestMessage; }
    void setLastRequestMessage(std::optional<std::string>);
    const std::optional<bool>& hasConfirmedMobile() const { return m_hasConfirmedMobile; }
    void setHasConfirmedMobile(std::optional<bool>);
    const std::optional<bool>& hasToOptInSMSNotifications() const { return m_hasToOptInSMSNotifications; }
    void setHasToOptInSMSNotifications(std::optional<bool>);
    const std::optional<std::string>& promotion() const { return m_promotion; }
    void setPromotion(std::optional<std::string>);
    const std::optional<FareSplitters>& recentFareSplitters() const { return m_recentFareSplitters; }
    void setRecentFareSplitters(std::optional<FareSplitters>);
    const std::optional<std::string>& fareSplitFeeString() const { return m_fareSplitFeeString; }
    void setFareSplitFeeString(std::optional<std::string>);
    std::uint32_t registrationStatus() const { return m_registrationStatus; }
    // Nothing for the same value; leaving 1 clears the stored ride-now flag first.
    void setRegistrationStatus(std::uint32_t);
    const std::shared_ptr<RQExpenseInfo>& lastExpenseInfo() const { return m_lastExpenseInfo; }
    void setLastExpenseInfo(std::shared_ptr<RQExpenseInfo>);
    const std::optional<RQActiveExperiments>& activeExperiments() const { return m_activeExperiments; }
    void setActiveExperiments(std::optional<RQActiveExperiments>);

private:
    std::optional<PaymentProfiles> paymentProfilesForPingResponse(const platform::Json* client) const;
    bool hasMultipleAccountsWithType(const platform::ModelClass& profileClass) const;

    std::optional<std::string> m_email;
    std::optional<CreditBalances> m_creditBalances;
    std::optional<TripBalances> m_tripBalances;
    bool m_admin { false };
    std::optional<PaymentProfiles> m_paymentProfiles;
    std::optional<PaymentProfiles> m_inactivePaymentProfiles;
    std::shared_ptr<RQTripRider> m_tripPendingRating;
    std::optional<std::string> m_lastSelectedPaymentProfileUUID;
    std::optional<platform::Json> m_lastRequestNote;
    std::optional<std::string> m_lastRequestMessage;
    std::optional<bool> m_hasConfirmedMobile;
    std::optional<bool> m_hasToOptInSMSNotifications;
    std::optional<std::string> m_promotion;
    std::optional<FareSplitters> m_recentFareSplitters;
    std::optional<std::string> m_fareSplitFeeString;
    std::uint32_t m_registrationStatus { kRQRegistrationStatusNone };
    std::shared_ptr<RQExpenseInfo> m_lastExpenseInfo;
    std::optional<RQActiveExperiments> m_activeExperiments;
};

// The signed-in rider: the shared signed-in person as a rider. Throws std::logic_error when the
// shared person is of another class (the rider's hooks were not installed before it was made).
std::shared_ptr<RQRider> RQSharedRider();

// The status text of a status number ("Unknown" to "OnTrip"); none for any other number.
std::optional<std::string> RQRiderStatusString(std::int64_t status);

} // namespace rider
