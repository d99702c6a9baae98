#pragma once

// The rider's profile as the application composes it: the account menu's avatar header opens it.
// Main thread only.
//
//   rider::RQOpenProfileScreen(*menu);   // the account menu's avatar header

namespace platform {
class ViewController;
}

namespace rider {

// Pushes the signed-in rider's profile onto `from`'s navigation.
void RQOpenProfileScreen(platform::ViewController& from);

} // namespace rider
