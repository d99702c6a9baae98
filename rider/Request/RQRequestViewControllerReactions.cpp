// The request screen redrawn by the shared models' change notifications: the city, the trip, the
// fare split, the return to the foreground and the end of adding a card.

#include "rider/Request/RQRequestViewController.h"

namespace rider {

void RQRequestViewController::cityPropertiesChanged(const platform::Notification*) { }

void RQRequestViewController::tripPropertiesChanged(const platform::Notification*) { }

void RQRequestViewController::fareSplitPropertiesChanged(const platform::Notification*) { }

void RQRequestViewController::appWillEnterForeground(const platform::Notification*) { }

void RQRequestViewController::handleLinkCardDidCompleteNotification(const platform::Notification*) { }

} // namespace rider
