#pragma once

// Where a map starts before any location is known: a centre and a zoom level for the country of a
// locale, from the table the application ships as the resource "map_regions.json" (keyed by the
// lower-case country code, with a "default" entry for every other country). Main thread.
//
//   auto start = RQMapRegion::mapRegionForLocale(platform::Locale::current());
//   controller->setCenterCoordinate({ start->latitude(), start->longitude() }, start->zoomLevel(), 0);

#include "rider/Map/RQMapGeometry.h"

#include "platform/foundation/Forward.h"
#include "platform/foundation/Object.h"

#include <memory>

namespace platform {
class Bundle;
class Locale;
} // namespace platform

namespace rider {

class RQMapRegion final : public platform::Object {
public:
    // The country's entry, else the "default" entry; without either (or without a readable
    // table) latitude 35.0, longitude -98.0 at zoom level 3. A field missing from the entry
    // reads as 0.
    static std::shared_ptr<RQMapRegion> mapRegionForLocale(const platform::Locale& locale);
    // The same with the table of `bundle`.
    static std::shared_ptr<RQMapRegion> mapRegionForLocale(const platform::Locale& locale, const platform::Bundle& bundle);

    double latitude() const { return m_latitude; }
    void setLatitude(double latitude) { m_latitude = latitude; }
    double longitude() const { return m_longitude; }
    void setLongitude(double longitude) { m_longitude = longitude; }
    RQMapZoomLevel zoomLevel() const { return m_zoomLevel; }
    void setZoomLevel(RQMapZoomLevel zoomLevel) { m_zoomLevel = zoomLevel; }

private:
    double m_latitude { 35.0 };
    double m_longitude { -98.0 };
    RQMapZoomLevel m_zoomLevel { 3 };
};

} // namespace rider
