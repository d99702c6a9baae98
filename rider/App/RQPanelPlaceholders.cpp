#include "rider/App/RQPanelPlaceholders.h"

namespace rider {

RQNoAccountViewController::RQNoAccountViewController(int style, bool partiallyRegistered)
    : RQPlaceholderViewController("RQNoAccountViewController")
    , m_style(style)
    , m_partiallyRegistered(partiallyRegistered)
{
}

RQMessagesDrawerViewController::RQMessagesDrawerViewController()
    : RQPlaceholderViewController("RQMessagesDrawerViewController")
{
}

} // namespace rider
