#include "rider/UI/RQAnalyticsViewController.h"

#include "rider/UI/RQAnalyticsRiderSeam.h"

namespace rider {

void RQAnalyticsViewController::logImpression()
{
    if (!m_isVisible || m_impressionLogged)
        return;
    // A screen without a name yet records nothing and may register once it has one.
    auto name = analyticsImpressionEventName();
    if (!name || name == m_lastPageName)
        return;
    m_impressionLogged = true;
    m_lastPageName = name;
    if (auto& registerEvent = RQAnalyticsRiderSeam::shared().registerEvent)
        registerEvent(RQAnalyticsEventType::Impression, *name);
}

void RQAnalyticsViewController::viewDidAppear(bool animated)
{
    m_isVisible = true;
    logImpression();
    ViewController::viewDidAppear(animated);
}

void RQAnalyticsViewController::viewDidDisappear(bool animated)
{
    m_isVisible = false;
    m_lastPageName.reset();
    ViewController::viewDidDisappear(animated);
}

} // namespace rider
