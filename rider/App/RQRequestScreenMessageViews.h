#pragma once

// The in-app message views of the request screen, as the application composes them: the message
// button on the map and the message card (RQMessageView), whose pages the page loader loads and
// measures; the labelled stand-in card stays for screens composed without the card. Main thread
// only.
//
//   rider::RQInstallRequestScreenMessageViews();   // at composition, before the request screen loads

#include <string>

namespace rider {

class RQMessage;

// Fills the request screen's seams of the map's message button, the message card and the stand-in
// card, and has every message's pages loaded by RQMessageModulePages.
void RQInstallRequestScreenMessageViews();

// The text of the message's header page without its markup, spaces collapsed; empty when it has
// none.
std::string RQMessageStandInTitle(const RQMessage&);

} // namespace rider
