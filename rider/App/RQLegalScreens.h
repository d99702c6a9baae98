#pragma once

// The legal pages as the application opens them: the about screen's legal list and whether the
// regional notices apply, the confirm step's terms page, and what the pages reach above their
// folder (the main window's loading panel, the panel container). The pages come from the
// service's web site at `webSiteBaseURL` (empty: the production site). Called once by the
// composition. Main thread only.
//
//   rider::RQInstallLegalScreens("http://127.0.0.1:8123");

#include <string>

namespace rider {

void RQInstallLegalScreens(const std::string& webSiteBaseURL);

} // namespace rider
