// The request screen's in-app messages, pending modals and trip actions, as far as the layout and
// the reactions need them.

#include "rider/Request/RQRequestViewController.h"

namespace rider {

void RQRequestViewController::showPendingModal() { }

void RQRequestViewController::updateMessageDrawerButtonState() { }

void RQRequestViewController::updateMessageMapViewButton() { }

void RQRequestViewController::messagePropertiesChanged(const platform::Notification*) { }

void RQRequestViewController::dismissMessage(bool) { }

void RQRequestViewController::cancelTripDetailsResetTimer() { }

} // namespace rider
