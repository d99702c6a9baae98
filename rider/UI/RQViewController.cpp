#include "rider/UI/RQViewController.h"

#include "rider/UI/RQTheme.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/graphics/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

namespace rider {

RQViewController::RQViewController() = default;
RQViewController::~RQViewController() = default;

void RQViewController::viewDidLoad()
{
    RQAnalyticsViewController::viewDidLoad();
    auto root = view();
    m_titleBar = RQTitleBar::create({ 0, 0, root->bounds().width(), 0 }, RQTheme::sharedInstance()->logoImage());
    m_titleBar->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth);
    if (auto delegate = std::dynamic_pointer_cast<RQTitleBarDelegate>(shared_from_this()))
        m_titleBar->setDelegate(delegate);
    root->addSubview(m_titleBar);

    // A screen pushed over another kit screen continues the bar of the screen just below the top.
    if (auto navigation = navigationController()) {
        const auto& stack = navigation->viewControllers();
        if (stack.size() >= 2) {
            auto below = std::dynamic_pointer_cast<RQViewController>(stack[stack.size() - 2]);
            if (below && below->titleBar())
                m_titleBar->setBackgroundSchema(below->titleBar()->backgroundSchema());
        }
    }
}

void RQViewController::viewWillLayoutSubviews()
{
    RQAnalyticsViewController::viewWillLayoutSubviews();
    // The bar spans the view, and its parts sit where the view's width puts them: also after the
    // view has changed width since it loaded (on a screen of another size).
    const double width = view()->bounds().width();
    if (m_titleBar && m_titleBar->partsWidth() != width)
        m_titleBar->layOutPartsForWidth(width);
    setTitleBarHidden(m_titleBarHidden);
}

void RQViewController::viewWillAppear(bool animated)
{
    RQAnalyticsViewController::viewWillAppear(animated);
    if (m_titleBar)
        view()->bringSubviewToFront(*m_titleBar);
}

void RQViewController::viewWillDisappear(bool animated)
{
    RQAnalyticsViewController::viewWillDisappear(animated);
    if (m_titleBar)
        if (auto left = m_titleBar->leftButton())
            left->setHighlighted(false);
}

void RQViewController::setTitleBarHidden(bool hidden)
{
    m_titleBarHidden = hidden;
    if (!m_titleBar)
        return;
    setHeight(*m_titleBar, hidden ? 0 : RQTitleBar::height());
    m_titleBar->setHidden(hidden);
    updateViewConstraints();
}

} // namespace rider
