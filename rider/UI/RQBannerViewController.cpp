/*
 * Places a banner screen inside a container and animates it between a hidden and a shown position.
 * viewDidLoad() stretches the banner view over the screen's own view, while
 * updateViewConstraints() ties that view to the container and the anchor according to m_showing.
 * Presenting lays the view out hidden and then calls show(); removing runs hide() and takes the
 * screen apart in its completion. Both directions meet in setShowing(), which flips m_showing and
 * lays out again within one animation.
 */
#include "rider/UI/RQBannerViewController.h"

#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

namespace rider {

using platform::LayoutAttribute;
using platform::LayoutConstraint;

std::shared_ptr<RQBannerViewController> RQBannerViewController::create(
    std::shared_ptr<platform::View> bannerView, unsigned presentationStyle, std::string pageName)
{
    return std::make_shared<RQBannerViewController>(std::move(bannerView), presentationStyle, std::move(pageName));
}

RQBannerViewController::RQBannerViewController(
    std::shared_ptr<platform::View> bannerView, unsigned presentationStyle, std::string pageName)
    : m_presentationStyle(presentationStyle)
    , m_bannerView(std::move(bannerView))
    , m_pageName(std::move(pageName))
{
    setTitleBarHidden(true);
}

RQBannerViewController::~RQBannerViewController() = default;

void RQBannerViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    // Without a banner view the screen keeps its plain view and no pins are made.
    if (!m_bannerView)
        return;
    auto root = view();
    m_bannerView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(m_bannerView);
    LayoutConstraint::activate({
        pin(m_bannerView, LayoutAttribute::Left, root, LayoutAttribute::Left),
        pin(m_bannerView, LayoutAttribute::Right, root, LayoutAttribute::Right),
        pin(m_bannerView, LayoutAttribute::Top, root, LayoutAttribute::Top),
        pin(m_bannerView, LayoutAttribute::Bottom, root, LayoutAttribute::Bottom),
    });
}

void RQBannerViewController::updateViewConstraints()
{
    auto root = viewIfLoaded();
    // The pins tie the view to others in the container's tree, so nothing is placed until the view
    // is loaded and has a superview.
    if (!root || !root->superview())
        return;
    LayoutConstraint::deactivate(m_placement);
    auto container = m_containerView ? m_containerView : root->superview();
    auto anchor = m_concealingView ? m_concealingView : container;
    m_placement = {
        pin(root, LayoutAttribute::Left, container, LayoutAttribute::Left),
        pin(root, LayoutAttribute::Right, container, LayoutAttribute::Right),
    };
    // Hidden, the banner overlaps the anchor at the edge it comes from; shown, it sits just past
    // that edge. With an anchor from y 100 to 160 and a banner 40 high, style 0 moves from 120-160
    // to 160-200, and style 1 from 100-140 to 60-100. Another style value gets no vertical pin.
    if (m_presentationStyle == kPresentBelow)
        m_placement.push_back(m_showing ? pin(root, LayoutAttribute::Top, anchor, LayoutAttribute::Bottom)
                                        : pin(root, LayoutAttribute::Bottom, anchor, LayoutAttribute::Bottom));
    else if (m_presentationStyle == kPresentAbove)
        m_placement.push_back(m_showing ? pin(root, LayoutAttribute::Bottom, anchor, LayoutAttribute::Top)
                                        : pin(root, LayoutAttribute::Top, anchor, LayoutAttribute::Top));
    LayoutConstraint::activate(m_placement);
    RQViewController::updateViewConstraints();
}

void RQBannerViewController::presentInViewController(const std::shared_ptr<platform::ViewController>& parent,
    std::shared_ptr<platform::View> container, std::shared_ptr<platform::View> concealingView, bool animated,
    platform::Duration delay, Completion completion)
{
    m_containerView = std::move(container);
    m_concealingView = std::move(concealingView);
    parent->addChildViewController(sharedAs<platform::ViewController>());
    auto root = view();
    root->setTranslatesAutoresizingMaskIntoConstraints(false);
    if (m_concealingView && m_concealingView->superview() == m_containerView)
        m_containerView->insertSubviewBelow(root, *m_concealingView);
    else
        m_containerView->addSubview(root);
    // m_showing is still false on a first presentation, so this gives the hidden position. It must
    // be laid out before show(), or the slide would have no starting place.
    updateViewConstraints();
    m_containerView->layoutIfNeeded();
    // The pending completion holds the parent weakly, so a delayed animation does not keep it
    // alive; if it has gone, lock() hands on null.
    std::weak_ptr<platform::ViewController> weakParent = parent;
    show(animated, delay, [self = sharedAs<RQBannerViewController>(), weakParent, completion](bool finished) {
        self->didMoveToParentViewController(weakParent.lock());
        if (completion)
            completion(finished);
    });
}

void RQBannerViewController::removeFromParentViewController(
    bool animated, platform::Duration delay, Completion completion)
{
    willMoveToParentViewController(nullptr);
    hide(animated, delay, [self = sharedAs<RQBannerViewController>(), completion](bool finished) {
        // These are let go only once the slide has ended, because the hiding animation still
        // places the view by the container and the concealing view.
        self->m_bannerView.reset();
        self->m_containerView.reset();
        self->m_concealingView.reset();
        self->m_placement.clear();
        if (auto root = self->viewIfLoaded())
            root->removeFromSuperview();
        // The three-argument function of this class hides the inherited one of the same name, so
        // the base version has to be named in full.
        self->platform::ViewController::removeFromParentViewController();
        if (completion)
            completion(finished);
    });
}

void RQBannerViewController::show(bool animated, platform::Duration delay, Completion completion)
{
    setShowing(true, animated, delay, std::move(completion));
}

void RQBannerViewController::hide(bool animated, platform::Duration delay, Completion completion)
{
    setShowing(false, animated, delay, std::move(completion));
}

void RQBannerViewController::setShowing(bool showing, bool animated, platform::Duration delay, Completion completion)
{
    auto container = m_containerView;
    // Settles layout that was already pending, so that the animation below moves only what the
    // change of m_showing causes.
    if (container)
        container->layoutIfNeeded();
    platform::AnimationOptions options;
    options.curve = platform::AnimationCurve::EaseOut;
    animate(
        animated, defaultAnimationSpeed(), delay, options,
        [this, showing, container] {
            // Must come before updateViewConstraints(), which reads it to choose the pins. The
            // layout call after that has to stay inside this block for the move to be animated.
            m_showing = showing;
            updateViewConstraints();
            if (container)
                container->layoutIfNeeded();
        },
        [self = sharedAs<RQBannerViewController>(), completion](bool finished) {
            if (completion)
                completion(finished);
        });
}

} // namespace rider
