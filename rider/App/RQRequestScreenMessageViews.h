#pragma once

// The in-app message views of the request screen, as the application composes them: the message
// button on the map, and, until the message view of later work exists, a labelled stand-in card
// that shows the message's title and a close control, with pages "loaded" at once at stand-in
// heights so that the show rule can let a message come up. Main thread only.
//
//   rider::RQInstallRequestScreenMessageViews();   // at composition, before the request screen loads

#include <string>

namespace rider {

class RQMessage;

// Fills the request screen's seams of the map's message button and of the stand-in card, and
// loads every message's pages at the stand-in heights.
void RQInstallRequestScreenMessageViews();

// The text of the message's header page without its markup, spaces collapsed; empty when it has
// none.
std::string RQMessageStandInTitle(const RQMessage&);

} // namespace rider
