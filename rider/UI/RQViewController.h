#pragma once

// The base of nearly every screen of the rider: the title bar across the top of the view (made in
// viewDidLoad, brought to the front whenever the screen appears), whether it is hidden, and the
// hook the kit's navigation controller calls once a pushed screen has slid into place. A screen
// that derives from RQTitleBarDelegate as well answers its title bar's buttons. Overrides of the
// lifecycle callbacks call the base first. Main thread only.
//
//   class ProfileController : public rider::RQViewController, public rider::RQTitleBarDelegate {
//       void viewDidLoad() override { RQViewController::viewDidLoad(); titleBar()->setTitle("Profile", false); }
//       void leftTitleBarButtonTouchUpInside(rider::RQTitleBar&) override { ... }
//   };

#include "rider/UI/RQAnalyticsViewController.h"

#include <memory>

namespace rider {

class RQTitleBar;

class RQViewController : public RQAnalyticsViewController {
public:
    RQViewController();
    ~RQViewController() override;

    // None before the view has loaded.
    const std::shared_ptr<RQTitleBar>& titleBar() const { return m_titleBar; }
    bool titleBarHidden() const { return m_titleBarHidden; }
    // Height 0 and hidden, or the bar's height and shown; then updateViewConstraints() re-lays
    // what depends on the bar. Set before the view loads, it applies at the first layout pass.
    void setTitleBarHidden(bool);

    // Called by the kit's navigation controller when a pushed screen has finished sliding in.
    virtual void viewDidSlideIn(bool /*animated*/) { }

    void viewDidLoad() override;
    // Lays the bar's parts out for the view's width when it has changed, then applies the hidden
    // flag.
    void viewWillLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<RQTitleBar> m_titleBar;
    bool m_titleBarHidden { false };
};

} // namespace rider
