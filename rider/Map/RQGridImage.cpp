/*
 * Picks the picture's name by exact comparison of the main screen's height, so 667.5 gets the
 * plain grid, and loads the picture by that name.
 */
#include "rider/Map/RQGridImage.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Screen.h"

namespace rider {

std::string rq_gridImageName(double screenHeight)
{
    if (screenHeight == 568)
        return "DefaultGrid-568h";
    if (screenHeight == 667)
        return "DefaultGrid-667h";
    if (screenHeight == 736)
        return "DefaultGrid-736h";
    return "DefaultGrid";
}

std::shared_ptr<platform::Image> rq_gridImage()
{
    return platform::Image::named(rq_gridImageName(platform::Screen::main().bounds().height()));
}

} // namespace rider
