#pragma once

// The confirm step's fare estimate as the application composes it: a destination search and the
// fare quote in one modal screen, whose chosen places and close go back to the confirm step. Main
// thread only.
//
//   rider::RQInstallFareEstimateScreens();   // at composition

namespace rider {

// Fills the confirm step's seam of the fare estimate.
void RQInstallFareEstimateScreens();

} // namespace rider
