/*
 * Finds the entry for a locale's country in the bundled JSON table and copies its centre and zoom
 * level into a new RQMapRegion. The region starts with its built-in defaults and is overwritten
 * only after an entry object is found, so the early returns still hand out a usable start.
 */
#include "rider/Map/RQMapRegion.h"

#include "rider/Models/JSONSerializationAdditions.h"

#include "platform/foundation/AsciiCase.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"

#include <algorithm>
#include <limits>
#include <string>

namespace rider {

namespace {

double numberOrZero(const platform::Json& entry, const char* key)
{
    // A value that does not convert to a number counts as 0, like a missing one.
    const auto* value = platform::jsonFind(entry, key);
    return value ? platform::jsonDouble(*value).value_or(0) : 0;
}

// A zoom level is never negative; a larger number than any zoom level is the largest.
RQMapZoomLevel zoomLevelOrZero(const platform::Json& entry)
{
    const auto* value = platform::jsonFind(entry, "zoom_level");
    const auto number = value ? platform::jsonInt64(*value) : std::nullopt;
    if (!number || *number < 0)
        return 0;
    // The limit is applied in 64 bits before the narrowing cast; the other way round, a huge
    // number could wrap to a small zoom level.
    return static_cast<RQMapZoomLevel>(
        std::min<std::int64_t>(*number, std::numeric_limits<RQMapZoomLevel>::max()));
}

} // namespace

std::shared_ptr<RQMapRegion> RQMapRegion::mapRegionForLocale(const platform::Locale& locale)
{
    return mapRegionForLocale(locale, platform::Bundle::main());
}

std::shared_ptr<RQMapRegion> RQMapRegion::mapRegionForLocale(const platform::Locale& locale, const platform::Bundle& bundle)
{
    auto region = std::make_shared<RQMapRegion>();
    const auto table = JSONObjectWithString(bundle.readResource("map_regions", "json"));
    if (!table || !table->is_object())
        return region;

    // Lower case matches the table's keys, so "US" finds "us". A locale without a country goes
    // straight to "default".
    const std::string country = platform::asciiLowercase(locale.countryCode().value_or(""));
    const auto* entry = country.empty() ? nullptr : platform::jsonFind(*table, country);
    // An entry that is not an object is treated like a missing one.
    if (!entry || !entry->is_object())
        entry = platform::jsonFind(*table, "default");
    if (!entry || !entry->is_object())
        return region;

    region->setLatitude(numberOrZero(*entry, "latitude"));
    region->setLongitude(numberOrZero(*entry, "longitude"));
    region->setZoomLevel(zoomLevelOrZero(*entry));
    return region;
}

} // namespace rider
