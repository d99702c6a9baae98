#pragma once

// The profile screen as the application opens it: pushed onto the navigation of the screen that
// asks (the account menu), with the request screen moved wholly out of the way, as the menu does
// for every screen it opens. Main thread only.
//
//   rider::RQOpenProfileScreen(*menu);   // the menu's avatar header

namespace platform {
class ViewController;
}

namespace rider {

void RQOpenProfileScreen(platform::ViewController& from);

} // namespace rider
