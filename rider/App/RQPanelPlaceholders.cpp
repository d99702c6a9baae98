#include "rider/App/RQPanelPlaceholders.h"

#include "platform/ui/Label.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQTitleBar.h"

namespace rider {

RQPlaceholderViewController::RQPlaceholderViewController(std::string placeholderName)
    : m_placeholderName(std::move(placeholderName))
{
}

void RQPlaceholderViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    view()->setBackgroundColor(RQColor::tavoGrey20());
    m_nameLabel = platform::Label::create();
    m_nameLabel->setText(m_placeholderName + "\n(placeholder)");
    m_nameLabel->setNumberOfLines(2);
    m_nameLabel->setTextColor(RQColor::tavoBlack100());
    m_nameLabel->setTextAlignment(platform::TextAlignment::Center);
    view()->addSubview(m_nameLabel);
}

void RQPlaceholderViewController::viewWillLayoutSubviews()
{
    RQViewController::viewWillLayoutSubviews();
    auto bounds = view()->bounds();
    m_nameLabel->setFrame(platform::Rect(0, bounds.height() / 2 - 30, bounds.width(), 60));
}

RQNoAccountViewController::RQNoAccountViewController(int style, bool partiallyRegistered)
    : RQPlaceholderViewController("RQNoAccountViewController")
    , m_style(style)
    , m_partiallyRegistered(partiallyRegistered)
{
}

RQNewAccountMenuViewController::RQNewAccountMenuViewController()
    : RQPlaceholderViewController("RQNewAccountMenuViewController")
{
}

RQMessagesDrawerViewController::RQMessagesDrawerViewController()
    : RQPlaceholderViewController("RQMessagesDrawerViewController")
{
}

} // namespace rider
