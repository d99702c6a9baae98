#pragma once

// A child screen that slides a banner out from the edge of a view of its parent screen and back.
// The banner comes out below the anchor (presentation style 0) or above it (style 1); the anchor
// is the concealing view when there is one (the banner then hides behind it and comes out from
// under it), else the container that holds the banner. The banner spans the container's width
// and its content fills the banner screen's view. `showing` changes only inside the animations.
// Main thread only.
//
//   auto banner = RQBannerViewController::create(notice, RQBannerViewController::kPresentBelow, "surge_banner");
//   banner->presentInViewController(map, map->view(), searchBar, true, 0, {});
//   ...
//   banner->removeFromParentViewController(true, 0, [](bool) { ... });

#include "rider/UI/RQViewController.h"

#include "platform/foundation/Clock.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class LayoutConstraint;
class View;
}

namespace rider {

class RQBannerViewController : public RQViewController {
public:
    using Completion = std::function<void(bool finished)>;
    static constexpr unsigned kPresentBelow = 0;
    static constexpr unsigned kPresentAbove = 1;

    static std::shared_ptr<RQBannerViewController> create(
        std::shared_ptr<platform::View> bannerView, unsigned presentationStyle, std::string pageName);
    RQBannerViewController(std::shared_ptr<platform::View> bannerView, unsigned presentationStyle, std::string pageName);
    ~RQBannerViewController() override;

    // Becomes a child of `parent`, puts its view into `container` (just below `concealingView`
    // when one is given, else on top), lays it out hidden and then shows it.
    void presentInViewController(const std::shared_ptr<platform::ViewController>& parent,
        std::shared_ptr<platform::View> container, std::shared_ptr<platform::View> concealingView, bool animated,
        platform::Duration delay, Completion);
    // Hides the banner, then leaves the parent; the completion runs once it has left.
    void removeFromParentViewController(bool animated, platform::Duration delay, Completion);
    void show(bool animated, platform::Duration delay, Completion);
    void hide(bool animated, platform::Duration delay, Completion);

    bool isShowing() const { return m_showing; }
    unsigned presentationStyle() const { return m_presentationStyle; }
    const std::shared_ptr<platform::View>& bannerView() const { return m_bannerView; }
    const std::shared_ptr<platform::View>& containerView() const { return m_containerView; }
    const std::shared_ptr<platform::View>& concealingView() const { return m_concealingView; }
    const std::string& pageName() const { return m_pageName; }
    const std::string& analyticsPageName() const { return m_pageName; }

    void viewDidLoad() override;
    void updateViewConstraints() override;

private:
    void setShowing(bool showing, bool animated, platform::Duration delay, Completion);

    bool m_showing { false };
    unsigned m_presentationStyle;
    std::shared_ptr<platform::View> m_bannerView;
    std::shared_ptr<platform::View> m_containerView;
    std::shared_ptr<platform::View> m_concealingView;
    std::string m_pageName;
    std::vector<std::shared_ptr<platform::LayoutConstraint>> m_placement;
};

} // namespace rider
