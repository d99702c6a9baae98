#pragma once

// The guest's screens in the composed application: the request screen's sign-in-required screen
// and contact form, and the confirm step's no-account prompt. Main thread only.

namespace rider {

// Fills the request screen's and the confirm step's seams of these screens.
void RQInstallGuestScreens();

} // namespace rider
