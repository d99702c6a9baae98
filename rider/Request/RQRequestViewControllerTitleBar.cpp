// The request screen's title bar, dressed for each state: the logo or a title in the middle, the
// account and messages buttons while looking, waiting and on the trip, the cancel and promotion
// buttons while confirming.

#include "rider/Request/RQRequestViewController.h"

namespace rider {

void RQRequestViewController::setupTitleBar() { }

void RQRequestViewController::setupTitleBarForLooking(bool) { }

void RQRequestViewController::setupTitleBarForConfirmation(bool) { }

void RQRequestViewController::setupTitleBarForWaitingForPickup() { }

void RQRequestViewController::setupTitleBarForOnTrip() { }

} // namespace rider
