#pragma once

// The support screens as the application composes them: the account menu's help row opens the
// support home, and the trip history and the trip details reach the support screen of one trip.
// Main thread only.
//
//   rider::RQInstallSupportScreens();   // at composition

namespace rider {

// Fills the account menu's seam of the support home and the trip history's seam of the trip screen.
void RQInstallSupportScreens();

} // namespace rider
