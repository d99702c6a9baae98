#pragma once

// The fare split screens as the application composes them: the trip actions panel's split button
// opens the invitation modal over the request screen, which closes it when the rider cancels, is
// done, or the trip ends. Main thread only.
//
//   rider::RQInstallFareSplitScreens();   // at composition

namespace rider {

// Fills the trip actions panel's seam of the invitation modal.
void RQInstallFareSplitScreens();

} // namespace rider
