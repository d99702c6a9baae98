/*
 * Shows a named placeholder page inside a closable modal. viewDidLoad builds the child page and
 * prepares the title bar, layout places the child below that bar, and the close button leaves
 * through the modal delegate or, without one, by dismissing directly. The child exists only after
 * viewDidLoad, and the layout step relies on it.
 */
#include "rider/App/RQModalPlaceholderViewController.h"

#include "rider/App/RQPlaceholderViewController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQTitleBar.h"

namespace rider {

std::shared_ptr<RQModalPlaceholderViewController> RQModalPlaceholderViewController::create(std::string placeholderName)
{
    return std::make_shared<RQModalPlaceholderViewController>(std::move(placeholderName));
}

RQModalPlaceholderViewController::RQModalPlaceholderViewController(std::string placeholderName)
    : m_placeholderName(std::move(placeholderName))
{
}

void RQModalPlaceholderViewController::viewDidLoad()
{
    RQModalViewController::viewDidLoad();
    setShowCloseButton(true);
    m_content = std::make_shared<RQPlaceholderViewController>(m_placeholderName);
    addChildViewController(m_content);
    m_content->setTitleBarHidden(true);
    // Found by the class it stands for, as a test or a script looks for the real screen.
    m_content->view()->setAccessibilityIdentifier(m_placeholderName);
    view()->addSubview(m_content->view());
    m_content->didMoveToParentViewController(std::static_pointer_cast<platform::ViewController>(shared_from_this()));
    if (titleBar()) {
        // The child's view was added last and would otherwise be in front of the title bar and its
        // close button.
        view()->bringSubviewToFront(*titleBar());
        if (auto close = titleBar()->rightButton())
            close->setAccessibilityIdentifier(kCloseIdentifier);
    }
}

void RQModalPlaceholderViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    // An expired delegate counts as none, so the modal can still be closed after its delegate has
    // gone.
    if (!modalDelegate().expired())
        closeModalViewController();
    else
        dismissViewControllerAnimated(platform::Animated::Yes);
}

void RQModalPlaceholderViewController::viewWillLayoutSubviews()
{
    RQModalViewController::viewWillLayoutSubviews();
    const auto bounds = view()->bounds();
    const double top = titleBar() ? RQTitleBar::height() : 0;
    // With a bar of, say, 60 in a view 500 high, the child starts at 60 and is 440 high.
    m_content->view()->setFrame({ 0, top, bounds.width(), bounds.height() - top });
}

} // namespace rider
