#include "ScreenWatch.h"

#include "platform/foundation/ClassName.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/App/RQWindow.h"
#include "rider/Networking/RQNetworkConnectionErrorViewSeam.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQErrorView.h"
#include "rider/UI/RQLoadingView.h"
#include "rider/UI/RQTitleBar.h"

#include <algorithm>
#include <typeinfo>

namespace tavo::app {

namespace {

std::string inQuotes(const std::string& text)
{
    return "\"" + text + "\"";
}

// What a screen reader reads of the elements under `root` that are not under `except`, in
// reading order; empty texts left out.
std::vector<std::string> textsRead(platform::View& root, const platform::View* except = nullptr)
{
    std::vector<std::string> texts;
    for (const auto& element : platform::Accessibility::elements(root)) {
        if (except && (element.get() == except || element->isDescendantOf(*except)))
            continue;
        if (auto text = element->accessibilityLabel(); !text.empty())
            texts.push_back(std::move(text));
    }
    return texts;
}

// The alert's texts and its buttons as they are drawn: 'alert "TITLE" "Message" buttons "OK"'.
std::string alertLine(rider::RQAlertController& alert)
{
    // Its buttons are cells that exist once the alert has been laid out, as it is before it is drawn.
    alert.view()->layoutIfNeeded();
    std::string line = "alert";
    const auto& buttons = alert.collectionView();
    for (const auto& text : textsRead(*alert.view(), buttons.get()))
        line += " " + inQuotes(text);
    if (buttons) {
        line += " buttons";
        for (const auto& text : textsRead(*buttons))
            line += " " + inQuotes(text);
    }
    return line;
}

// The title bar in front of the others on the key window, among those a person can see. A view's
// subviews lie in front of it, the later ones in front of the earlier: the walk goes from the
// front and stops at the first. It runs several times a second over the whole window, so it
// takes no reference to a view that is not a bar.
std::shared_ptr<rider::RQTitleBar> frontTitleBar(platform::View& view)
{
    const auto& subviews = view.subviews();
    for (auto subview = subviews.rbegin(); subview != subviews.rend(); ++subview) {
        if (auto inFront = frontTitleBar(**subview))
            return inFront;
    }
    if (auto* bar = dynamic_cast<rider::RQTitleBar*>(&view); bar && platform::Accessibility::isVisibleOnScreen(*bar))
        return bar->sharedAs<rider::RQTitleBar>();
    return nullptr;
}

} // namespace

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
    shown.push_back({ screen, screenName(*screen), {} });
    while ((screen = screen->presentedViewController()))
        shown.push_back({ screen, screenName(*screen), {} });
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
        const auto& shownAlert = *alert;
        std::string name = platform::className(typeid(shownAlert));
        if (!alert->title().empty())
            name += " \"" + alert->title() + "\"";
        shown.push_back({ alert, name, alert });
    }
    if (const auto& errorView = container->pingController()->networkConnectionErrorView()) {
        const auto& shownView = *errorView;
        shown.push_back({ errorView, platform::className(typeid(shownView)), {} });
    }
    // The window's network banner, from the moment it starts down until it has gone up again.
    if (const auto window = rider::RQWindow::mainAppWindow(); window && window->networkErrorView()) {
        const auto& banner = window->networkErrorView();
        const auto& shownBanner = *banner;
        shown.push_back({ banner, platform::className(typeid(shownBanner)) + " \"" + banner->textLabel()->text() + "\"", {} });
    }
    return shown;
}

void ScreenWatch::look()
{
    lookAtScreens();
    lookAtFlash();
    lookAtTitle();
}

void ScreenWatch::lookAtFlash()
{
    const auto window = rider::RQWindow::mainAppWindow();
    auto panel = window ? window->loadingView() : nullptr;
    // A loading panel with a spinner is a wait, not a message.
    if (panel && panel->style() != rider::RQLoadingView::kStyleSuccess && panel->style() != rider::RQLoadingView::kStyleFailure)
        panel = nullptr;
    if (!panel || !platform::Accessibility::isVisibleOnScreen(*panel)) {
        m_flash.reset();
        return;
    }
    const auto texts = textsRead(*panel);
    const std::string line = "flash" + (texts.empty() ? std::string() : " " + inQuotes(texts.front()));
    if (m_flash.lock() == panel && line == m_flashLine)
        return;
    m_flash = panel;
    m_flashLine = line;
    m_write(line);
}

void ScreenWatch::lookAtTitle()
{
    const auto window = platform::Window::keyWindow();
    const auto bar = window ? frontTitleBar(*window) : nullptr;
    // A bar that shows no words (the service's logo) has no title to read.
    const auto& label = bar ? bar->titleLabel() : nullptr;
    std::string title = label && !label->isHidden() && label->alpha() > 0 ? label->text() : std::string();
    if (title == m_title)
        return;
    m_title = title;
    if (!title.empty())
        m_write("title " + inQuotes(title));
}

void ScreenWatch::lookAtScreens()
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
        if (std::find(m_shown.begin() + (m_shown.empty() ? 0 : 1), m_shown.end(), now[i]) == m_shown.end()) {
            m_write("presented " + now[i].name);
            if (auto alert = now[i].alert.lock())
                m_write(alertLine(*alert));
        }
    }
    m_shown = std::move(now);
}

} // namespace tavo::app
