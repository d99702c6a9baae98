#include "rider/App/RQPlaceholderScreens.h"

namespace rider {

} // namespace rider
