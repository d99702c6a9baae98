#include "rider/Request/RQRequestViewController.h"

#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

namespace rider {

RQRequestViewController::RQRequestViewController()
    : RQRequestViewController("RQRequestViewController")
{
}

RQRequestViewController::RQRequestViewController(std::string className)
    : m_className(std::move(className))
{
}

void RQRequestViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    setTitleBarHidden(true);
    view()->setBackgroundColor(RQColor::tavoGrey20());
    m_nameLabel = platform::Label::create();
    m_nameLabel->setText(m_className + "\n(placeholder)");
    m_nameLabel->setNumberOfLines(2);
    m_nameLabel->setFont(RQFont::h1());
    m_nameLabel->setTextColor(RQColor::tavoBlack100());
    m_nameLabel->setTextAlignment(platform::TextAlignment::Center);
    view()->addSubview(m_nameLabel);
}

void RQRequestViewController::viewWillLayoutSubviews()
{
    RQViewController::viewWillLayoutSubviews();
    const auto bounds = view()->bounds();
    m_nameLabel->setFrame(platform::Rect(0, bounds.height() / 2 - 40, bounds.width(), 80));
}

void RQRequestViewController::layoutForState(bool animated)
{
    m_calls.push_back("layoutForState " + std::to_string(animated ? 1 : 0));
}

void RQRequestViewController::didUpdateModelWithPing()
{
    m_calls.push_back("didUpdateModelWithPing");
}

void RQRequestViewController::showPendingModal()
{
    m_calls.push_back("showPendingModal");
}

void RQRequestViewController::setShouldShowAddMoneyPrompt(bool show)
{
    m_shouldShowAddMoneyPrompt = show;
    m_calls.push_back("setShouldShowAddMoneyPrompt " + std::to_string(show ? 1 : 0));
}

void RQRequestViewController::setPickupLocationAndUpdateMapWithLocation(std::shared_ptr<RQLocation>)
{
    m_calls.push_back("setPickup");
}

void RQRequestViewController::setDestination(std::shared_ptr<RQLocation>)
{
    m_calls.push_back("setDestination");
}

void RQRequestViewController::goToConfirmScreenWithVehicleViewWithUUID(
    const std::string& uuid, const std::optional<std::string>&)
{
    m_calls.push_back("goToConfirm " + uuid);
}

RQNewRequestViewController::RQNewRequestViewController()
    : RQRequestViewController("RQNewRequestViewController")
{
}

} // namespace rider
