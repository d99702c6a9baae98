/*
 * Answers whether a coordinate, a location or a locale belongs to one of a few regions. A
 * coordinate is first compared with a rectangular box and then, only inside it, with a polygon
 * outline that is loaded from the application's resources on first need and kept in a shared,
 * locked cache. The location tests accept a match by coordinate or by the current locale, so they
 * can be true for a point outside the region. Japan's coordinate test consults language and locale
 * itself, before looking at the coordinate.
 */
#include "rider/Models/Location/RQRegions.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstances.h"
#include "rider/Models/Location/GZRegion.h"

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>

namespace rider {

namespace {

constexpr const char* kRegionResourceType = "geojson";
constexpr const char* kRegionResourceFolder = "regions";

// The outlines read so far, by resource name; null for one that is missing or unreadable, so that
// it is neither looked for nor reported again. Testing a coordinate against an outline happens for
// every shifted coordinate in China, so the file is read once, not on every test.
class RegionOutlines {
public:
    // Returns the cached outline or loads it. The identifier counts only for the call that loads:
    // a later call with the same name and another identifier gets the region made first.
    std::shared_ptr<const GZRegion> outline(std::string_view resourceName, std::string_view identifier)
    {
        // Held while the file is read too, so threads asking for the same outline at once load it
        // only once; the others wait.
        std::lock_guard lock(m_mutex);
        const std::string name(resourceName);
        if (auto found = m_outlines.find(name); found != m_outlines.end())
            return found->second;
        std::shared_ptr<const GZRegion> region;
        if (auto path
            = platform::Bundle::main().pathForResource(name, kRegionResourceType, kRegionResourceFolder))
            region = GZRegion::regionWithContentsOfGeoJSONFile(*path, std::string(identifier));
        else
            platform::log("The region outline '" + name + "." + kRegionResourceType
                + "' is not among the application's resources; no coordinate is in that region");
        // Stored even when null, which is what keeps a failed load from being repeated.
        m_outlines.emplace(name, region);
        return region;
    }

private:
    std::mutex m_mutex; // Guards m_outlines.
    std::map<std::string, std::shared_ptr<const GZRegion>> m_outlines;
};

// Spans are full widths, so half lies on each side of the center, edges included. China's box,
// 35.6 with a span of 36.2, covers latitudes 17.5 to 53.7. Longitudes are compared without
// wrapping at 180 degrees.
bool boundsContain(const platform::CoordinateRegion& bounds, platform::Coordinate2D coordinate)
{
    return std::fabs(coordinate.latitude - bounds.center.latitude) <= bounds.span.latitudeDelta / 2
        && std::fabs(coordinate.longitude - bounds.center.longitude) <= bounds.span.longitudeDelta / 2;
}

constexpr const char* kJapanLocales[] = { "ja_JP" };
constexpr const char* kChinaLocales[] = { "zh_CN", "zh_Hans_CN", "ii_CN" };
constexpr const char* kHongKongLocales[] = { "zh_HK", "zh_Hans_HK", "zh_Hant_HK" };
constexpr const char* kIndiaLocales[] = { "ml_IN", "mr_IN", "ks_Arab_IN", "bn_IN", "bo_IN", "ta_IN", "te_IN",
    "kn_IN", "gu_IN", "brx_IN", "as_IN", "ne_IN", "ur_IN", "pa_Guru_IN", "or_IN", "kok_IN", "hi_IN" };
constexpr const char* kTaiwanLocales[] = { "zh_TW", "zh_Hant_TW" };
// Indexed by the kRQ...LocaleList numbers that callers pass, so the order here must agree with
// those constants. California has no list.
constexpr std::array<std::span<const char* const>, 5> kLocaleLists { kJapanLocales, kChinaLocales,
    kHongKongLocales, kIndiaLocales, kTaiwanLocales };

bool currentLocaleIsInCountryList(int list)
{
    return RQLocaleIdentifierIsInCountryList(list, platform::Locale::current().identifier());
}

// Only a positive coordinate test settles the answer. With no location, or one outside the region,
// the locale decides: a point in Paris under the locale zh_CN still counts as in China.
bool locationOrLocaleIsIn(const std::optional<platform::Location>& location,
    bool (*coordinateTest)(platform::Coordinate2D), int localeList)
{
    if (location && coordinateTest(location->coordinate()))
        return true;
    return currentLocaleIsInCountryList(localeList);
}

} // namespace

platform::CoordinateRegion RQCaliforniaRegionBounds()
{
    // Center, then span: latitudes 32.5 to 42.1 and longitudes -124.6 to -114.1.
    static const platform::CoordinateRegion bounds { { 37.3, -119.35 }, { 9.6, 10.5 } };
    return bounds;
}

platform::CoordinateRegion RQJapanRegionBounds()
{
    static const platform::CoordinateRegion bounds { { 34.8, 134.5 }, { 22.3, 24.0 } };
    return bounds;
}

platform::CoordinateRegion RQChinaRegionBounds()
{
    static const platform::CoordinateRegion bounds { { 35.6, 104.2 }, { 36.2, 63.0 } };
    return bounds;
}

platform::CoordinateRegion RQHongKongRegionBounds()
{
    // This box, like Taiwan's, lies wholly inside China's, so the boxes alone cannot tell these
    // regions apart; the outlines do.
    static const platform::CoordinateRegion bounds { { 22.35, 114.15 }, { 0.5, 0.8 } };
    return bounds;
}

platform::CoordinateRegion RQIndiaRegionBounds()
{
    static const platform::CoordinateRegion bounds { { 21.86, 83.11 }, { 30.29, 27.82 } };
    return bounds;
}

platform::CoordinateRegion RQTaiwanRegionBounds()
{
    static const platform::CoordinateRegion bounds { { 23.65, 120.75 }, { 3.6, 2.9 } };
    return bounds;
}

bool RQCoordinateIsInResourceRegion(platform::Coordinate2D coordinate,
    const platform::CoordinateRegion& bounds, std::string_view resourceName, std::string_view identifier)
{
    // The cheap test goes first and spares most distant points the lock and the file. An outline
    // must therefore fit inside its box, as any part outside it is never consulted.
    if (!boundsContain(bounds, coordinate))
        return false;
    auto region = platform::SharedInstances::get<RegionOutlines>()->outline(resourceName, identifier);
    // A missing or unreadable outline gives false, even for points within the box.
    return region && region->containsCoordinate(coordinate);
}

bool RQCoordinateIsInChina(platform::Coordinate2D coordinate)
{
    return RQCoordinateIsInResourceRegion(coordinate, RQChinaRegionBounds(), "china", "china");
}

bool RQCoordinateIsInHongKong(platform::Coordinate2D coordinate)
{
    return RQCoordinateIsInResourceRegion(coordinate, RQHongKongRegionBounds(), "hongkong", "hongkong");
}

bool RQCoordinateIsInIndia(platform::Coordinate2D coordinate)
{
    return RQCoordinateIsInResourceRegion(coordinate, RQIndiaRegionBounds(), "india", "india");
}

bool RQCoordinateIsInTaiwan(platform::Coordinate2D coordinate)
{
    return RQCoordinateIsInResourceRegion(coordinate, RQTaiwanRegionBounds(), "taiwan", "taiwan");
}

bool RQCoordinateIsInCalifornia(platform::Coordinate2D coordinate)
{
    return RQCoordinateIsInResourceRegion(coordinate, RQCaliforniaRegionBounds(), "california", "california");
}

bool RQCoordinateIsInJapan(platform::Coordinate2D coordinate)
{
    // A device set to Japanese, or to a Japanese locale, gives true for any coordinate; the box
    // and outline are used only when both checks fail.
    const auto languages = platform::Locale::preferredLanguages();
    if (!languages.empty() && languages.front() == "ja")
        return true;
    if (currentLocaleIsInCountryList(kRQJapanLocaleList))
        return true;
    return RQCoordinateIsInResourceRegion(coordinate, RQJapanRegionBounds(), "japan", "japan");
}

bool RQLocaleIdentifierIsInCountryList(int list, std::string_view identifier)
{
    // The negative check must precede the cast, which would turn -1 into a huge index. An unknown
    // list matches nothing.
    if (list < 0 || static_cast<std::size_t>(list) >= kLocaleLists.size())
        return false;
    for (std::string_view entry : kLocaleLists[static_cast<std::size_t>(list)]) {
        // A prefix match accepts identifiers with a suffix, such as "ja_JP@calendar=japanese".
        // Script variants need entries of their own, as "zh_Hant_HK" does not start with "zh_HK".
        if (identifier.starts_with(entry))
            return true;
    }
    return false;
}

bool RQLocationIsInChina(const std::optional<platform::Location>& location)
{
    return locationOrLocaleIsIn(location, RQCoordinateIsInChina, kRQChinaLocaleList);
}

bool RQLocationIsInHongKong(const std::optional<platform::Location>& location)
{
    return locationOrLocaleIsIn(location, RQCoordinateIsInHongKong, kRQHongKongLocaleList);
}

bool RQLocationIsInIndia(const std::optional<platform::Location>& location)
{
    return locationOrLocaleIsIn(location, RQCoordinateIsInIndia, kRQIndiaLocaleList);
}

// The coordinate test and the list number must name the same region; nothing checks that they
// agree.
bool RQLocationIsInTaiwan(const std::optional<platform::Location>& location)
{
    return locationOrLocaleIsIn(location, RQCoordinateIsInTaiwan, kRQTaiwanLocaleList);
}

} // namespace rider
