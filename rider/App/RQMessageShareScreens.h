#pragma once

// What a message card and the in-app browser open for their share and fare split links: the share
// controller's channels (every share recorded with the reason "mobile-message"), the contact
// picker for invitations the server sends, and the fare split invitation modal. Called once by
// the composition. Main thread only.
//
//   rider::RQInstallMessageShareScreens();   // at composition

namespace rider {

void RQInstallMessageShareScreens();

} // namespace rider
