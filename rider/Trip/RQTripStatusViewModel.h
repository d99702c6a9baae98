#pragma once

// What the pool trip's status strip shows, from the trip it follows: a state number (none,
// matching, matched, nobody found, only this rider left), the status line of that state and the
// discount in percent. It follows the trip's changes of pool match state and current leg. Main
// thread only.
//
//   auto model = rider::RQTripStatusViewModel::create(rider::RQTripRider::sharedInstance());
//   model->setChangeHandler([](const rider::RQTripStatusViewModel::Change& change) { ... });

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/graphics/AttributedString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQTripRider;

// The states of the strip.
inline constexpr std::uint32_t kRQTripStatusStateNone = 0;
inline constexpr std::uint32_t kRQTripStatusStateMatching = 1;
inline constexpr std::uint32_t kRQTripStatusStateMatched = 2;
inline constexpr std::uint32_t kRQTripStatusStateNotMatched = 3;
inline constexpr std::uint32_t kRQTripStatusStateOnlyRiderRemained = 4;

class RQTripStatusViewModel final : public platform::Object {
public:
    // What one change touched. The state comes last in an update, so that a handler reacting to
    // it finds the line and the discount already in place.
    struct Change {
        std::uint32_t oldState { kRQTripStatusStateNone };
        bool stateChanged { false };
        bool statusStringChanged { false };
        bool discountPercentageChanged { false };
    };
    using ChangeHandler = std::function<void(const Change&)>;

    // Follows `trip` (taking its account user as this rider) and reads it at once.
    static std::shared_ptr<RQTripStatusViewModel> create(std::shared_ptr<RQTripRider> trip);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQTripStatusViewModel(Passkey, std::shared_ptr<RQTripRider> trip);
    ~RQTripStatusViewModel() override;

    std::uint32_t state() const { return m_state; }
    void setState(std::uint32_t);
    const std::optional<platform::AttributedString>& statusString() const { return m_statusString; }
    void setStatusString(std::optional<platform::AttributedString>);
    std::uint32_t discountPercentage() const { return m_discountPercentage; }
    void setDiscountPercentage(std::uint32_t);
    const std::string& discountHeader() const { return m_discountHeader; }
    void setDiscountHeader(std::string h) { m_discountHeader = std::move(h); }
    const std::string& discountPercentageSymbol() const { return m_discountPercentageSymbol; }
    void setDiscountPercentageSymbol(std::string s) { m_discountPercentageSymbol = std::move(s); }
    const std::string& matchedMessage() const { return m_matchedMessage; }
    void setMatchedMessage(std::string m) { m_matchedMessage = std::move(m); }
    const std::shared_ptr<RQTripRider>& trip() const { return m_trip; }
    void setTrip(std::shared_ptr<RQTripRider> t) { m_trip = std::move(t); }
    const std::optional<std::string>& riderUUID() const { return m_riderUUID; }
    void setRiderUUID(std::optional<std::string> u) { m_riderUUID = std::move(u); }

    // Runs `updateProperties` when the changed keys name the match state or the current leg.
    void tripPropertiesChanged(const platform::Notification&);
    // Reads the trip: the line, then the discount, then the state; one change is reported.
    void updateProperties();
    std::uint32_t stateFromMatchState(std::uint32_t matchState) const;
    std::optional<platform::AttributedString> statusStringForState(std::uint32_t state) const;
    // The title of the first party in the legs' actions that is someone else; none without one.
    std::optional<std::string> otherRiderName() const;

    // Told of every real change of the state, the line or the discount (one listener: the view).
    void setChangeHandler(ChangeHandler h) { m_changeHandler = std::move(h); }

private:
    void report(const Change&);

    std::uint32_t m_state { kRQTripStatusStateNone };
    std::optional<platform::AttributedString> m_statusString;
    std::uint32_t m_discountPercentage { 0 };
    std::string m_discountHeader;
    std::string m_discountPercentageSymbol;
    std::string m_matchedMessage;
    std::shared_ptr<RQTripRider> m_trip;
    std::optional<std::string> m_riderUUID;

    ChangeHandler m_changeHandler;
    std::optional<Change> m_collected; // Set while updateProperties gathers one change.
    platform::ObserverToken m_tripObserver; // Last: goes first, so no late notification.
};

} // namespace rider
