#pragma once

// "Fake Views": opens, with built-in sample data, screens that normally need a particular server
// answer, so that an employee can check their look. Main thread only.

#include "rider/UI/RQViewController.h"

namespace rider {

class RQDeveloperFakeViewsViewController : public RQViewController {
public:
    RQDeveloperFakeViewsViewController();
    ~RQDeveloperFakeViewsViewController() override;
};

} // namespace rider
