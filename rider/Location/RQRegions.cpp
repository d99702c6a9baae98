/*
 * Decides whether a rider counts as being in China or India. A known location is tried against a
 * latitude and longitude box first; when it is missing or outside, the current locale identifier
 * is compared with a list of language and region prefixes.
 */
#include "rider/Location/RQRegions.h"

#include "platform/foundation/Locale.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>

namespace rider {

namespace {

bool currentLocaleBeginsWithOneOf(std::initializer_list<std::string_view> prefixes)
{
    const std::string identifier = platform::Locale::current().identifier();
    // A prefix is enough, so an identifier that carries further settings after the region still
    // matches.
    return std::ranges::any_of(prefixes, [&](std::string_view prefix) { return identifier.starts_with(prefix); });
}

bool coordinateIsInIndia(platform::Coordinate2D coordinate)
{
    // Box only, until the outline is read.
    return coordinate.latitude >= 6.5 && coordinate.latitude <= 35.7 && coordinate.longitude >= 68.1
        && coordinate.longitude <= 97.4;
}

} // namespace

// The spans are halved around the centre: latitudes from about 17.5 to 53.7 and longitudes from
// about 72.7 to 135.7.
bool RQCoordinateIsInChina(platform::Coordinate2D coordinate)
{
    // Box only, until the outline is read.
    return std::fabs(coordinate.latitude - 35.6) <= 36.2 / 2 && std::fabs(coordinate.longitude - 104.2) <= 63.0 / 2;
}

bool RQLocationIsInChina(const std::optional<platform::Location>& location)
{
    if (location && RQCoordinateIsInChina(location->coordinate()))
        return true;
    return currentLocaleBeginsWithOneOf({ "zh_CN", "zh_Hans_CN", "ii_CN" });
}

bool RQLocationIsInIndia(const std::optional<platform::Location>& location)
{
    if (location && coordinateIsInIndia(location->coordinate()))
        return true;
    return currentLocaleBeginsWithOneOf({ "ml_IN", "mr_IN", "ks_Arab_IN", "bn_IN", "bo_IN", "ta_IN", "te_IN",
        "kn_IN", "gu_IN", "brx_IN", "as_IN", "ne_IN", "ur_IN", "pa_Guru_IN", "or_IN", "kok_IN", "hi_IN" });
}

} // namespace rider
