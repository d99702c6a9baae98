#include "ScreenWatch.h"

#include "platform/foundation/ClassName.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/App/RQWindow.h"
#include "rider/Networking/RQNetworkConnectionErrorViewSeam.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQErrorView.h"

#include <algorithm>
#include <typeinfo>

namespace tavo::app {

ScreenWatch::ScreenWatch(Write write)
    : m_write(std::move(write))
{
}

bool ScreenWatch::Shown::operator==(const Shown& other) const
{
    return !identity.owner_before(other.identity) && !other.identity.owner_before(identity) && name == other.name;
}

std::string ScreenWatch::screenName(const platform::ViewController& screen)
{
    if (auto navigation = dynamic_cast<const platform::NavigationController*>(&screen)) {
        if (auto top = navigation->topViewController())
            return screenName(*top);
    }
    return platform::className(typeid(screen));
}

std::vector<ScreenWatch::Shown> ScreenWatch::shownNow()
{
    std::vector<Shown> shown;
    auto container = rider::RQSharedRootContainerRider();
    auto screen = container->rootViewController();
    if (!screen)
        return shown;
    shown.push_back({ screen, screenName(*screen) });
    while ((screen = screen->presentedViewController()))
        shown.push_back({ screen, screenName(*screen) });
    // Alerts lie over whatever is presented; one on its way out is gone for the rider.
    std::vector<std::shared_ptr<rider::RQAlertController>> alerts;
    for (const auto& alert : rider::RQAlertController::activeAlertControllers()) {
        if (!alert->isDismissing())
            alerts.push_back(alert);
    }
    // In the order they came up: each is a subview of the key window, the later ones above.
    std::ranges::sort(alerts, [](const auto& a, const auto& b) {
        auto aView = a->view();
        auto bView = b->view();
        auto parent = aView->superview();
        if (!parent || parent != bView->superview())
            return a.get() < b.get();
        const auto& subviews = parent->subviews();
        return std::ranges::find(subviews, aView) < std::ranges::find(subviews, bView);
    });
    for (const auto& alert : alerts) {
        std::string name = platform::className(typeid(*alert));
        if (!alert->title().empty())
            name += " \"" + alert->title() + "\"";
        shown.push_back({ alert, name });
    }
    if (const auto& errorView = container->pingController()->networkConnectionErrorView())
        shown.push_back({ errorView, platform::className(typeid(*errorView)) });
    // The window's network banner, from the moment it starts down until it has gone up again.
    if (const auto window = rider::RQWindow::mainAppWindow(); window && window->networkErrorView()) {
        const auto& banner = window->networkErrorView();
        shown.push_back({ banner, platform::className(typeid(*banner)) + " \"" + banner->textLabel()->text() + "\"" });
    }
    return shown;
}

void ScreenWatch::look()
{
    auto now = shownNow();
    if (now == m_shown)
        return;
    const bool rootChanged = now.empty() != m_shown.empty() || (!now.empty() && !(now.front() == m_shown.front()));
    // What went away first, then the new root, then what came up over it.
    for (std::size_t i = 1; i < m_shown.size(); ++i) {
        if (std::find(now.begin() + (now.empty() ? 0 : 1), now.end(), m_shown[i]) == now.end())
            m_write("dismissed " + m_shown[i].name);
    }
    if (rootChanged && !now.empty())
        m_write("screen " + now.front().name);
    for (std::size_t i = 1; i < now.size(); ++i) {
        if (std::find(m_shown.begin() + (m_shown.empty() ? 0 : 1), m_shown.end(), now[i]) == m_shown.end())
            m_write("presented " + now[i].name);
    }
    m_shown = std::move(now);
}

} // namespace tavo::app
