#pragma once

// The rider's current trip: the one shared trip (behind RQTrip::sharedInstance once the rider's
// hooks are installed), filled from the "trip" of every ping answer. On top of the trip base it
// holds the legs of a shared ride with the parties and places they refer to, the current leg and
// its status, the ETA and fare texts, the driver, the payment choice, the sharing and fare-split
// permissions and the pool matching state. The same class holds a finished trip that waits for
// its rating, as a separate object the rider keeps.
//
// Every parse ends with "trip-prop-changed-notif" from the parsed trip, with the changed property
// names under "trip-prop-changed-key", also when nothing changed.
//
// The driver, vehicle and product of a trip belong to that trip only: an answer without a trip, or
// with a trip of another id, drops them, and clear() (at sign-out) drops everything the trip
// holds, so a new trip or a new rider never shows the last one's.
//
//   auto trip = RQTripRider::sharedInstance();
//   trip->setAccountUserUuid(rider->uuid());          // outside the trip's update, never announced
//   trip->updateWithPingResponse(answerTrip);
//   if (trip->isOtherRiderInVehicle()) ...
//
// Main thread only.

#include "platform/foundation/Json.h"
#include "rider/Models/RQTrip.h"
#include "rider/Models/Trip/RQLeg.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQDriver;
class RQDisplayEntity;
class RQPaymentInfo;

inline constexpr const char* kTripPropChangedNotification = "trip-prop-changed-notif";
inline constexpr const char* kTripPropChangedKey = "trip-prop-changed-key";

// The status of the current leg.
inline constexpr std::uint32_t kRQLegStatusNone = 0;
inline constexpr std::uint32_t kRQLegStatusEnRoute = 1;
inline constexpr std::uint32_t kRQLegStatusArrived = 2;

// The matching state of a pool ride.
inline constexpr std::uint32_t kRQRidePoolMatchStateNone = 0;
inline constexpr std::uint32_t kRQRidePoolMatchStateMatching = 1;
inline constexpr std::uint32_t kRQRidePoolMatchStateMatched = 2;
inline constexpr std::uint32_t kRQRidePoolMatchStateNotMatched = 3;

class RQTripRider final : public platform::ModelBase<RQTripRider, RQTrip> {
public:
    using Legs = std::vector<std::shared_ptr<RQLeg>>;

    RQTripRider();
    ~RQTripRider() override;

    static const platform::ModelClass& staticModelClass();

    // The one current trip, made on first use.
    static std::shared_ptr<RQTripRider> sharedInstance();
    static void destroySharedInstance();

    // "EnRoute" 1, "Arrived" 2; null, and any other text, 0.
    static std::shared_ptr<platform::ValueTransformer> currentLegStatusJSONTransformer();

    // The trip of a ping answer, or none when the answer has no trip.
    void updateWithPingResponse(const platform::Json* trip) override;
    // Forgets the trip and the rider it was for (sign-out): parses the absence of a trip, and
    // drops the feedback types and the account user's uuid too. Announced like a parse.
    void clear();

    // Whether a leg before `leg` in legs() has an action of `type` for the party with `uuid`.
    // For a leg that is not in the list, every leg counts as before it.
    bool hasActionTypeOccuredBeforeLeg(
        std::uint64_t type, const RQLeg* leg, const std::optional<std::string>& uuid) const;
    // The account user was picked up before `leg` and not dropped off; false without a leg.
    bool isAccountUserInVehicleForLeg(const RQLeg* leg) const;
    // Some other party was picked up before `leg` and not dropped off; false without a leg.
    bool isOtherRiderInVehicleForLeg(const RQLeg* leg) const;

    // With trip legs in use (the configuration's shouldUseTripLegs), the end of the account
    // user's pickup leg, else the stored place.
    std::shared_ptr<RQLocation> pickupLocation() const override;
    // With trip legs in use, the end of the account user's dropoff leg (none without one), else
    // the stored place.
    std::shared_ptr<RQLocation> dropoffLocation() const override;
    std::shared_ptr<RQLocation> destinationLocation() const override;

    // The legs from the current one (the first when no index is known) to the end.
    Legs remainingLegs() const;
    bool isAccountUserInVehicle() const { return isAccountUserInVehicleForLeg(m_currentLeg.get()); }
    bool isOtherRiderInVehicle() const { return isOtherRiderInVehicleForLeg(m_currentLeg.get()); }
    // More than two legs: a pooled trip.
    bool isMultiLegTrip() const { return m_legs && m_legs->size() > 2; }

    // The signed-in rider's uuid among the trip's parties; set by the ping's handler, not parsed.
    const std::optional<std::string>& accountUserUuid() const { return m_accountUserUuid; }
    void setAccountUserUuid(std::optional<std::string>);
    const std::optional<std::string>& fareString() const { return m_fareString; }
    void setFareString(std::optional<std::string>);
    const std::optional<std::string>& fareBilledToCardString() const { return m_fareBilledToCardString; }
    void setFareBilledToCardString(std::optional<std::string>);
    const std::optional<std::string>& fareSummaryPromoTagline() const { return m_fareSummaryPromoTagline; }
    void setFareSummaryPromoTagline(std::optional<std::string>);
    // The pickup ETA as shown.
    const std::optional<std::string>& ETAString() const { return m_ETAString; }
    void setETAString(std::optional<std::string>);
    // Seconds to the destination (a number), or "".
    const std::optional<platform::Json>& ETAToDestination() const { return m_ETAToDestination; }
    void setETAToDestination(std::optional<platform::Json>);
    // "10 min": the minutes to the destination, at least one; none without a time.
    const std::optional<std::string>& ETAToDestinationString() const { return m_ETAToDestinationString; }
    void setETAToDestinationString(std::optional<std::string>);
    const std::optional<std::string>& routeToDestination() const { return m_routeToDestination; }
    void setRouteToDestination(std::optional<std::string>);
    const std::shared_ptr<RQDriver>& driver() const { return m_driver; }
    void setDriver(std::shared_ptr<RQDriver>);
    // The text of the cancel confirmation.
    const std::optional<std::string>& cancelDialog() const { return m_cancelDialog; }
    void setCancelDialog(std::optional<std::string>);
    // The trip's payment choice, a new one read from every trip; none without a trip.
    const std::shared_ptr<RQPaymentInfo>& paymentInfo() const { return m_paymentInfo; }
    void setPaymentInfo(std::shared_ptr<RQPaymentInfo>);
    bool isZeroTolerance() const { return m_zeroTolerance; }
    void setZeroTolerance(bool);
    const std::optional<std::string>& shareURLString() const { return m_shareURLString; }
    void setShareURLString(std::optional<std::string>);
    bool canShareETA() const { return m_canShareETA; }
    void setCanShareETA(bool);
    bool canSplitFare() const { return m_canSplitFare; }
    void setCanSplitFare(bool);
    // In driving order.
    const std::optional<Legs>& legs() const { return m_legs; }
    void setLegs(std::optional<Legs>);
    const std::shared_ptr<RQLeg>& currentLeg() const { return m_currentLeg; }
    void setCurrentLeg(std::shared_ptr<RQLeg>);
    std::uint32_t currentLegStatus() const { return m_currentLegStatus; }
    void setCurrentLegStatus(std::uint32_t);
    std::uint32_t ridePoolMatchState() const { return m_ridePoolMatchState; }
    void setRidePoolMatchState(std::uint32_t);
    // The discount text of the pool status line.
    const std::optional<std::string>& promoString() const { return m_promoString; }
    void setPromoString(std::optional<std::string>);
    const std::optional<RQDisplayEntityMap>& entities() const { return m_entities; }
    void setEntities(std::optional<RQDisplayEntityMap>);
    const std::optional<RQLocationMap>& locations() const { return m_locations; }
    void setLocations(std::optional<RQLocationMap>);
    const std::optional<std::int64_t>& currentLegIndex() const { return m_currentLegIndex; }
    void setCurrentLegIndex(std::optional<std::int64_t>);

private:
    std::optional<Legs> legsForPingResponse(const platform::Json* trip) const;
    std::shared_ptr<RQLocation> accountUserDropoffLocation() const;
    void parseDriverVehicleAndProduct(const platform::Json* trip, const std::optional<std::string>& previousTripId);

    std::optional<std::string> m_accountUserUuid;
    std::optional<std::string> m_fareString;
    std::optional<std::string> m_fareBilledToCardString;
    std::optional<std::string> m_fareSummaryPromoTagline;
    std::optional<std::string> m_ETAString;
    std::optional<platform::Json> m_ETAToDestination;
    std::optional<std::string> m_ETAToDestinationString;
    std::optional<std::string> m_routeToDestination;
    std::shared_ptr<RQDriver> m_driver;
    std::optional<std::string> m_cancelDialog;
    std::shared_ptr<RQPaymentInfo> m_paymentInfo;
    bool m_zeroTolerance { false };
    std::optional<std::string> m_shareURLString;
    bool m_canShareETA { false };
    bool m_canSplitFare { false };
    std::optional<Legs> m_legs;
    std::shared_ptr<RQLeg> m_currentLeg;
    std::uint32_t m_currentLegStatus { kRQLegStatusNone };
    std::uint32_t m_ridePoolMatchState { kRQRidePoolMatchStateNone };
    std::optional<std::string> m_promoString;
    std::optional<RQDisplayEntityMap> m_entities;
    std::optional<RQLocationMap> m_locations;
    std::optional<std::int64_t> m_currentLegIndex;
};

} // namespace rider
