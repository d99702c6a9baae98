#pragma once

// The trip history as the application composes it: the details screen it opens is the
// application's class, the support screens it reaches stand in by name until they exist (with a
// back button, since they are pushed, and the trip's receipt in its popup, as the support screen of
// a trip shows it), and the account menu opens the history for the signed-in
// rider where the rider is. Main thread only.
//
//   rider::RQInstallTripHistoryScreens();   // at composition
//   rider::RQOpenTripHistory(*menu);        // the account menu's history row

namespace platform {
class ViewController;
}

namespace rider {

// Fills the history's seams of the details class and of the stand-ins.
void RQInstallTripHistoryScreens();

// Pushes the rider's trip history, on a new support client for the signed-in rider at the user's
// location, onto `menu`'s navigation, and moves the request screen out of the way.
void RQOpenTripHistory(platform::ViewController& menu);

} // namespace rider
