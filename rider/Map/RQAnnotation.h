#pragma once

// What the map shows at a coordinate: the base of every pin and vehicle marker the request map
// puts on a map controller. Each annotation has a random identifier, made on first read and kept
// for its life, by which the tiled-map back-end keys its markers. Main thread only.
//
//   auto pin = std::make_shared<RQPickupLocationAnnotation>(pickupLocation);
//   pin->setType(kRQPickupLocationAnnotationTypePickupEta);
//   pin->setEtaString("4 min");
//   controller->addAnnotation(pin, true);

#include "platform/foundation/Object.h"
#include "platform/location/Location.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQLocation;

class RQAnnotation : public platform::Object {
public:
    RQAnnotation();
    ~RQAnnotation() override;

    // A new random GUID on first read, the same one after.
    const std::string& uniqueIdentifier() const;
    // Where the annotation stands; (0, 0) in this base.
    virtual platform::Coordinate2D coordinate() const;
    virtual std::optional<std::string> title() const { return std::nullopt; }
    virtual std::optional<std::string> subtitle() const { return std::nullopt; }

private:
    mutable std::string m_uniqueIdentifier;
};

// An annotation standing at a location of the rider's.
class RQLocationAnnotation : public RQAnnotation {
public:
    explicit RQLocationAnnotation(std::shared_ptr<RQLocation> location = nullptr);
    ~RQLocationAnnotation() override;

    const std::shared_ptr<RQLocation>& location() const { return m_location; }
    void setLocation(std::shared_ptr<RQLocation> location) { m_location = std::move(location); }
    // The location's coordinate; (0, 0) without a location.
    platform::Coordinate2D coordinate() const override;

private:
    std::shared_ptr<RQLocation> m_location;
};

// The pin types of RQPickupLocationAnnotation. Other values are kept but have no look.
inline constexpr std::int32_t kRQPickupLocationAnnotationTypePickup = 1;
inline constexpr std::int32_t kRQPickupLocationAnnotationTypeDropoff = 2;
inline constexpr std::int32_t kRQPickupLocationAnnotationTypePickupEta = 3;
inline constexpr std::int32_t kRQPickupLocationAnnotationTypeDropoffEta = 4;
inline constexpr std::int32_t kRQPickupLocationAnnotationTypeDropoffFareQuote = 5;
inline constexpr std::int32_t kRQPickupLocationAnnotationTypeOtherRiderPickup = 6;
inline constexpr std::int32_t kRQPickupLocationAnnotationTypeOtherRiderDropoff = 7;

// A pin of the request screen: pickup, dropoff or the pool co-rider's, with an ETA (in minutes or
// as an arrival clock time) or a fare quote.
class RQPickupLocationAnnotation : public RQLocationAnnotation {
public:
    explicit RQPickupLocationAnnotation(std::shared_ptr<RQLocation> location = nullptr);
    ~RQPickupLocationAnnotation() override;

    // Show the ETA as the arrival clock time instead of minutes.
    bool isShowingTime() const { return m_showingTime; }
    void setShowingTime(bool showingTime) { m_showingTime = showingTime; }
    const std::optional<std::string>& etaString() const { return m_etaString; }
    // None stores "-- " and the localized "min", and turns showing the time off.
    void setEtaString(std::optional<std::string> etaString);
    const std::optional<std::string>& fareQuoteString() const { return m_fareQuoteString; }
    void setFareQuoteString(std::optional<std::string> value) { m_fareQuoteString = std::move(value); }
    const std::optional<std::string>& fareTagline() const { return m_fareTagline; }
    void setFareTagline(std::optional<std::string> value) { m_fareTagline = std::move(value); }
    std::int32_t type() const { return m_type; }
    void setType(std::int32_t type) { m_type = type; }

    // The fare quote for a fare-quote pin, otherwise the ETA text.
    std::optional<std::string> title() const override;
    // The fare tagline for a fare-quote pin, otherwise "".
    std::optional<std::string> subtitle() const override;

private:
    bool m_showingTime { false };
    std::optional<std::string> m_etaString;
    std::optional<std::string> m_fareQuoteString;
    std::optional<std::string> m_fareTagline;
    std::int32_t m_type { 0 };
};

} // namespace rider
