#pragma once

// Plugs the analytics into the network monitoring at start-up: its uploader is a data-event queue
// for "event/monitoring/" whose log lines go to the monitoring, and its log is an analytics log.
// The rider application makes no network monitoring events, so by default no event maker is
// installed; an application that has its event class passes its maker.

#include "rider/Networking/RQNetworkMonitoring.h"

namespace rider {

void RQInstallNetworkMonitoring(RQNetworkDataEventFactory networkDataEventClass = {});

} // namespace rider
