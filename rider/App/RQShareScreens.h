#pragma once

// The sharing screens as the application opens them: the request screen's share controller, the
// account menu's share screen, and what the share controller reaches above its folder (the
// social network's share-dialog link and the fare split's contact picker). Called once by the composition. Main thread only.

namespace rider {

void RQInstallShareScreens();

} // namespace rider
