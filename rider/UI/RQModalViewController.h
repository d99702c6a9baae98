#pragma once

// The base of the screens shown modally: a white view under a white title bar that carries the
// screen's title, an optional close button on the bar's right, and a weakly held modal delegate
// that the screen tells when the rider closes it or backs out of it. The base never dismisses
// itself: the delegate (the presenting screen) does. Each modal screen answers its own title bar
// taps, usually the right one with closeModalViewController() and the left one with
// cancelModalViewController(). Portrait only. Main thread only.
//
//   class ReceiptController : public rider::RQModalViewController {
//       void viewDidLoad() override { RQModalViewController::viewDidLoad(); setShowCloseButton(true); }
//       void rightTitleBarButtonTouchUpInside(rider::RQTitleBar&) override { closeModalViewController(); }
//   };

#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include <memory>

namespace rider {

class RQModalViewController;

// Both optional.
class RQModalViewControllerDelegate {
public:
    virtual ~RQModalViewControllerDelegate() = default;
    // The rider closed the screen (the close button, or a finished flow).
    virtual void didCloseModalViewController(RQModalViewController&) { }
    // The rider backed out of the screen.
    virtual void didCancelModalViewController(RQModalViewController&) { }
};

class RQModalViewController : public RQViewController, public RQTitleBarDelegate {
public:
    void cancelModalViewController();
    void closeModalViewController();

    bool showCloseButton() const { return m_showCloseButton; }
    // The title bar's right button becomes the close button ("close_black" and, pressed,
    // "close_blue"), or an invisible one again.
    void setShowCloseButton(bool);

    std::weak_ptr<RQModalViewControllerDelegate> modalDelegate() const { return m_modalDelegate; }
    void setModalDelegate(std::weak_ptr<RQModalViewControllerDelegate> d) { m_modalDelegate = std::move(d); }

    // Stored, and shown on the title bar once there is one.
    void setTitle(std::string) override;

    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation o) const override
    {
        return o == platform::InterfaceOrientation::Portrait;
    }

private:
    bool m_showCloseButton { false };
    std::weak_ptr<RQModalViewControllerDelegate> m_modalDelegate;
};

} // namespace rider
