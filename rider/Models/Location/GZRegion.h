#pragma once

// An area of the globe made of polygons, read from a GeoJSON file (the outlines the application
// ships) or a KML document. A point is in the region when it is in any of its polygons. Made,
// queried and dropped by one caller; any thread.
//
//   auto china = rider::GZRegion::regionWithContentsOfGeoJSONFile(path, "china");
//   if (china && china->containsCoordinate(coordinate)) ...

#include "platform/foundation/Object.h"
#include "platform/location/Location.h"
#include "rider/Models/Location/GZPolygon.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class GZRegion final : public platform::Object {
public:
    // The polygons of every coordinates element inside a Polygon element of the KML document at
    // `url` (outer and inner boundaries alike, each its own polygon), with no identifier. A
    // document that cannot be read or is not well-formed XML gives a region without polygons.
    static std::shared_ptr<GZRegion> regionWithContentsOfURL(const std::filesystem::path& url);
    static std::shared_ptr<GZRegion> regionWithPolygons(
        std::vector<GZPolygon> polygons, std::optional<std::string> identifier);
    // The region of every Polygon and MultiPolygon geometry of the GeoJSON file at `path`, read
    // as a stream (only the coordinates of geometries are kept while reading). Interior rings
    // are dropped. Null when the file does not parse or its top value is not an object; members
    // of the wrong kind are logged and skipped.
    static std::shared_ptr<GZRegion> regionWithContentsOfGeoJSONFile(
        const std::filesystem::path& path, std::optional<std::string> identifier);

    GZRegion(std::vector<GZPolygon> polygons, std::optional<std::string> identifier);
    ~GZRegion() override;

    const std::vector<GZPolygon>& polygons() const { return m_polygons; }
    const std::optional<std::string>& identifier() const { return m_overriddenIdentifier; }

    // False for a region without polygons.
    bool containsCoordinate(platform::Coordinate2D) const;

private:
    std::vector<GZPolygon> m_polygons;
    std::optional<std::string> m_overriddenIdentifier;
};

} // namespace rider
