// The request screen's in-app messages and trip actions, as far as the layout and
// the reactions need them.

#include "rider/Request/RQRequestViewController.h"

#include "rider/UI/RQButton.h"

#include "platform/graphics/Image.h"

namespace rider {

void RQRequestViewController::updateMessageDrawerButtonState()
{
    // Without messages to announce, the plain picture.
    if (const auto& bar = titleBar())
        bar->rightButton()->setBackgroundImage(platform::Image::named("messages_button_icon_up"), platform::ControlState::Normal);
}

void RQRequestViewController::updateMessageMapViewButton() { }

void RQRequestViewController::messagePropertiesChanged(const platform::Notification*) { }

void RQRequestViewController::dismissMessage(bool) { }

void RQRequestViewController::showMessageWithID(const std::string&, bool, bool) { }

bool RQRequestViewController::isShowingMessage() const
{
    return false;
}

} // namespace rider
