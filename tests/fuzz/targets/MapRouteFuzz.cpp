/*
 * Holds two fuzz targets for route data. One decodes the input as an encoded polyline, checks that
 * the path survives encoding and decoding again, and cuts it near one of its points; the other
 * reads the input as an OSRM answer, with and without geometry. Both put the coordinates they get
 * through the same globe check.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "rider/Map/RQMapGeometry.h"
#include "rider/Map/RQMapKitRouting.h"

#include "platform/foundation/Json.h"

#include "support/EncodedPolylineWriter.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace tavo::fuzz {

namespace {

using platform::Coordinate2D;


void checkOnTheGlobe(const std::vector<Coordinate2D>& coordinates)
{
    for (auto c : coordinates)
        FUZZ_CHECK(platform::isValidCoordinate(c), "a decoded coordinate is off the globe");
}

} // namespace

int fuzzEncodedPolyline(const std::uint8_t* data, std::size_t size)
{
    startInput();
    const auto text = asText(data, size);
    const auto line = rider::RQDecodeEncodedPolyline(text);
    checkOnTheGlobe(line);
    // Compares the two decoded paths, not the texts, so an input may differ from what the writer
    // would produce for the same path.
    FUZZ_CHECK(rider::RQDecodeEncodedPolyline(tavo::test::encodePolyline(line)) == line, "a decoded path does not read back as itself");

    // Cut the line at one of its own points, moved a little: the rest runs to the line's end.
    if (line.size() >= 3) {
        // The input's length picks the point: 10 bytes and a line of 4 points give index 2.
        const auto& near = line[size % line.size()];
        // Moves the cut about 11 metres north and clamps it, so that a point at or near the pole
        // stays a valid coordinate.
        const Coordinate2D cut { std::fmax(-90, std::fmin(90, near.latitude + 0.0001)), near.longitude };
        const auto ahead = rider::RQRouteLineCutFromCoordinate(line, cut);
        FUZZ_CHECK(ahead.size() >= 2 && ahead.size() <= line.size(), "a cut line has a wrong number of points");
        FUZZ_CHECK(ahead.back() == line.back(), "a cut line does not end where the route ends");
        checkOnTheGlobe(ahead);
    }
    return 0;
}

int fuzzRouteAnswer(const std::uint8_t* data, std::size_t size)
{
    startInput();
    const auto json = platform::parseJson(asText(data, size), false);
    for (bool wantsGeometry : { true, false }) {
        // Text that does not parse is passed on as null rather than ending the run, so the
        // reader's handling of a missing answer is exercised too.
        const auto answer = rider::RQRouteAnswerFromOSRMResponse(json ? &*json : nullptr, wantsGeometry);
        if (answer.error) {
            FUZZ_CHECK(answer.coordinates.empty() && answer.travelTimeSeconds == 0, "a failed route carries a route");
            continue;
        }
        FUZZ_CHECK(std::isfinite(answer.travelTimeSeconds) && answer.travelTimeSeconds >= 0,
            "a route's travel time is not a time");
        if (wantsGeometry) {
            FUZZ_CHECK(answer.coordinates.size() >= 2, "a route has no start and end");
            checkOnTheGlobe(answer.coordinates);
        } else {
            FUZZ_CHECK(answer.coordinates.empty(), "a travel time carries a route");
        }
    }
    return 0;
}

} // namespace tavo::fuzz
