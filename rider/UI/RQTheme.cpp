/*
 * Picks the title bar's logo from the user's current location and remembers it only weakly, so the
 * location is read again once the last holder has let the picture go.
 */
#include "rider/UI/RQTheme.h"

#include "platform/graphics/Image.h"
#include "rider/Models/Location/RQRegions.h"
#include "rider/Models/Location/RQUserLocation.h"

namespace rider {

std::shared_ptr<platform::Image> RQTheme::logoImage()
{
    if (auto logo = m_logoImage.lock())
        return logo;
    const auto location = RQUserLocation::sharedInstance()->location();
    const char* name = "titlebar_tavo";
    if (RQLocationIsInChina(location))
        name = "titlebar_tavo_zh_CN";
    else if (RQLocationIsInHongKong(location) || RQLocationIsInTaiwan(location))
        name = "titlebar_tavo_zh_TW";
    auto logo = platform::Image::named(name);
    m_logoImage = logo;
    return logo;
}

} // namespace rider
