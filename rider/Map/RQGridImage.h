#pragma once

// The placeholder map grid picture for the current screen, for screens that show no live map:
// "DefaultGrid-568h", "DefaultGrid-667h" or "DefaultGrid-736h" for main screens 568, 667 or 736
// points high, "DefaultGrid" for any other. Main thread only.

#include <memory>
#include <string>

namespace platform {
class Image;
}

namespace rider {

// The name of the grid picture for a main screen `screenHeight` points high.
std::string rq_gridImageName(double screenHeight);
std::shared_ptr<platform::Image> rq_gridImage();

} // namespace rider
