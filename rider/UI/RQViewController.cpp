#include "rider/UI/RQViewController.h"

#include "rider/UI/RQTheme.h"
#include "rider/UI/RQTitleBar.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

#include <algorithm>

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

    // A screen pushed over another kit screen continues that screen's bar.
    if (auto navigation = navigationController()) {
        const auto& stack = navigation->viewControllers();
        auto self = std::find(stack.begin(), stack.end(), shared_from_this());
        if (stack.size() > 1 && self != stack.end() && self != stack.begin()) {
            auto below = std::dynamic_pointer_cast<RQViewController>(*(self - 1));
            if (below && below->titleBar())
                m_titleBar->setBackgroundSchema(below->titleBar()->backgroundSchema());
        }
    }
}

void RQViewController::viewWillLayoutSubviews()
{
    RQAnalyticsViewController::viewWillLayoutSubviews();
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
    auto frame = m_titleBar->frame();
    frame.size.height = hidden ? 0 : RQTitleBar::height();
    m_titleBar->setFrame(frame);
    m_titleBar->setHidden(hidden);
    if (auto root = viewIfLoaded())
        root->setNeedsUpdateConstraints();
}

} // namespace rider
