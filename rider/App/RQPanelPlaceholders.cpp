#include "rider/App/RQPanelPlaceholders.h"

namespace rider {

RQMessagesDrawerViewController::RQMessagesDrawerViewController()
    : RQPlaceholderViewController("RQMessagesDrawerViewController")
{
}

} // namespace rider
