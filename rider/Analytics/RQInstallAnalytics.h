#pragma once

// Connects the rider's analytics to the rest of the program: the position and the screen reader it
// reports, and the seams through which the networking code and the kit's screens record events.
// The program calls it once at start-up, after the application hooks; tests that compose the
// program call it the same way.

namespace rider {

void RQInstallAnalytics();

} // namespace rider
