#include "rider/Location/RQRegions.h"

#include <cmath>

namespace rider {

bool RQCoordinateIsInChina(platform::Coordinate2D coordinate)
{
    // Box only, until the outline is read.
    return std::fabs(coordinate.latitude - 35.6) <= 36.2 / 2 && std::fabs(coordinate.longitude - 104.2) <= 63.0 / 2;
}

} // namespace rider
