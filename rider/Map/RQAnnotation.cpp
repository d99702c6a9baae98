/*
 * Supplies map pins with an identity, a position and texts. The identifier is made lazily inside a
 * const getter, so an annotation nobody asks never creates one. Location pins read the coordinate
 * from their location at each call, so a replaced location counts at once. A pickup pin's type is
 * read the same way and picks the fare or the ETA texts.
 */
#include "rider/Map/RQAnnotation.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"

#include "platform/foundation/Uuid.h"

namespace rider {

RQAnnotation::RQAnnotation() = default;
RQAnnotation::~RQAnnotation() = default;

const std::string& RQAnnotation::uniqueIdentifier() const
{
    if (m_uniqueIdentifier.empty())
        m_uniqueIdentifier = platform::uuidString();
    return m_uniqueIdentifier;
}

platform::Coordinate2D RQAnnotation::coordinate() const
{
    return { 0, 0 };
}

RQLocationAnnotation::RQLocationAnnotation(std::shared_ptr<RQLocation> location)
    : m_location(std::move(location))
{
}

RQLocationAnnotation::~RQLocationAnnotation() = default;

platform::Coordinate2D RQLocationAnnotation::coordinate() const
{
    return m_location ? m_location->locationCoordinate2D() : platform::Coordinate2D { 0, 0 };
}

RQPickupLocationAnnotation::RQPickupLocationAnnotation(std::shared_ptr<RQLocation> location)
    : RQLocationAnnotation(std::move(location))
{
}

RQPickupLocationAnnotation::~RQPickupLocationAnnotation() = default;

void RQPickupLocationAnnotation::setEtaString(std::optional<std::string> etaString)
{
    // The placeholder is no clock time, so showing the time goes off with it; a later real ETA
    // does not turn it on again.
    if (!etaString) {
        etaString = "-- " + RQSharedLocalizationRider()->localizationForStringKey("min");
        m_showingTime = false;
    }
    m_etaString = std::move(etaString);
}

std::optional<std::string> RQPickupLocationAnnotation::title() const
{
    return m_type == kRQPickupLocationAnnotationTypeDropoffFareQuote ? m_fareQuoteString : m_etaString;
}

std::optional<std::string> RQPickupLocationAnnotation::subtitle() const
{
    return m_type == kRQPickupLocationAnnotationTypeDropoffFareQuote ? m_fareTagline : std::optional<std::string>("");
}

} // namespace rider
