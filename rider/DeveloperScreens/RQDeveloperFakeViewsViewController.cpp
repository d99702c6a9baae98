#include "rider/DeveloperScreens/RQDeveloperFakeViewsViewController.h"

namespace rider {

RQDeveloperFakeViewsViewController::RQDeveloperFakeViewsViewController() = default;

RQDeveloperFakeViewsViewController::~RQDeveloperFakeViewsViewController() = default;

} // namespace rider
