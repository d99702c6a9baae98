/*
 * Container that holds the request screen in front and slides it down to uncover a menu screen
 * placed behind it. showMenu and closeMenu each set up the children and flags, run one animation
 * and leave the rest to finishShowingMenu or finishClosingMenu. m_animating blocks a new
 * transition while one runs, and m_showingMenu says which way the next may go. Layout reads a
 * second pair of flags, copied from the live ones when a change is applied, so the screen moves
 * only at that moment. Employee update notifications are passed on to the request screen.
 */
#include "rider/App/RQPanelNavigationViewController.h"

#include "platform/ui/Animation.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/View.h"
#include "rider/App/RQNewAccountMenuViewController.h"
#include "rider/App/RQNoAccountViewController.h"
#include "rider/Promotions/RQMessagesDrawerViewController.h"
#include "rider/Developer/RQEmployeeAppUpdate.h"
#include "rider/DeveloperScreens/RQEmployeeUpgradeCheck.h"
#include "rider/Models/RQRider.h"
#include "rider/Request/RQRequestViewController.h"
#include "rider/UI/RQAnalyticsRiderSeam.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQNavigationController.h"
#include "rider/UI/RQStatusBarController.h"
#include "rider/UI/RQTheme.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

namespace rider {

namespace {

// The kit's plain, transparent button.
constexpr unsigned kCloseMenuButtonStyle = 8;

} // namespace

std::shared_ptr<RQPanelNavigationViewController> RQPanelNavigationViewController::create()
{
    return std::make_shared<RQPanelNavigationViewController>();
}

RQPanelNavigationViewController::RQPanelNavigationViewController()
{
    // The token lives exactly as long as the container, so the handler may hold it plainly.
    m_employeeUpdateObserver = platform::NotificationCenter::defaultCenter().addObserver(kRQEmployeeAppUpdateNotification,
        nullptr, [this](const platform::Notification& n) { handleEmployeeAppUpdateNotification(n); });
}

RQPanelNavigationViewController::~RQPanelNavigationViewController() = default;

// Follows the containment order: announce the move to no parent, take the view out, then drop the
// child. The isViewLoaded test keeps view() from loading a view merely to remove it. Null is
// accepted, so callers need not check for an earlier child.
void RQPanelNavigationViewController::detach(const std::shared_ptr<platform::ViewController>& child)
{
    if (!child)
        return;
    child->willMoveToParentViewController(nullptr);
    if (child->isViewLoaded())
        child->view()->removeFromSuperview();
    child->removeFromParentViewController();
}

// Setting the same screen again does nothing, and null just empties the place. Before the
// container's view has loaded, the screen is only stored; viewDidLoad adds it.
void RQPanelNavigationViewController::setRequestViewController(std::shared_ptr<RQViewController> request)
{
    if (request == m_requestViewController)
        return;
    // One shadow layer serves each request screen in turn, so it has to leave the old screen's
    // layer before the new one takes it.
    if (m_requestViewController && m_shadowLayer)
        m_shadowLayer->removeFromSuperlayer();
    detach(m_requestViewController);
    m_requestViewController = std::move(request);
    if (isViewLoaded())
        addRequestViewController();
}

// Only stores the new screen; showMenu makes it a child and inserts its view. A previous one is
// detached first, which is why the show methods refuse early while a menu is open.
void RQPanelNavigationViewController::setBackgroundViewController(std::shared_ptr<platform::ViewController> background)
{
    if (background == m_backgroundViewController)
        return;
    detach(m_backgroundViewController);
    m_backgroundViewController = std::move(background);
}

// Works out how far the request screen is pushed down. Top and bottom are opposite, so the screen
// moves without changing size. In a view 568 high an open menu gives a top of 524, which leaves
// the 44 points; with the foreground hidden it gives 568, wholly off screen; with the menu closed
// it gives zero.
platform::EdgeInsets RQPanelNavigationViewController::requestViewInsets() const
{
    if (!m_appliedOpen)
        return {};
    auto loaded = viewIfLoaded();
    double height = loaded ? loaded->bounds().height() : 0;
    // The title bar includes the status-bar strip, which the dropped screen does not show: 44
    // points of the bar stay visible.
    double offset = m_appliedHidden ? height : height - RQTitleBar::height() + platform::StatusBar::kHeight;
    return { offset, 0, -offset, 0 };
}

// Copies the live flags into the applied ones and lays out. This is called inside animation
// blocks: showMenu sets m_showingMenu earlier, and makeImitatingTitleBar then forces a layout,
// which would already drop the screen if it read the live flag.
void RQPanelNavigationViewController::applyRequestViewInsets()
{
    m_appliedOpen = m_showingMenu;
    m_appliedHidden = m_hidingForeground;
    layoutRequestView();
}

void RQPanelNavigationViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    auto& center = platform::NotificationCenter::defaultCenter();
    // Releasing the old tokens first means that a second load of the view does not briefly leave
    // two sets of observers in place.
    m_statusBarWillChangeObserver = {};
    m_statusBarDidChangeObserver = {};
    m_statusBarWillChangeObserver = center.addObserver(kRQApplicationWillChangeStatusBarFrameNotification, nullptr,
        [this](const platform::Notification&) { statusBarFrameWillChange(); });
    m_statusBarDidChangeObserver = center.addObserver(kRQApplicationDidChangeStatusBarFrameNotification, nullptr,
        [this](const platform::Notification&) { statusBarFrameDidChange(); });
    addRequestViewController();
}

// Does nothing without a request screen. Otherwise it follows the containment order: add the
// child, add its view, then tell it that the move is done.
void RQPanelNavigationViewController::addRequestViewController()
{
    if (!m_requestViewController)
        return;
    addChildViewController(m_requestViewController);
    auto requestView = m_requestViewController->view();
    view()->addSubview(requestView);
    m_requestViewController->didMoveToParentViewController(sharedAs<platform::ViewController>());

    // A soft shadow just above the top edge, seen once the screen has dropped.
    if (!m_shadowLayer) {
        // The gradient is made once and reused. It runs from fully transparent to black at a tenth
        // of full opacity.
        m_shadowLayer = platform::GradientLayer::create();
        m_shadowLayer->setColors({ platform::Color::white(1, 0), RQColor::tavoBlack100().withAlpha(0.1) });
    }
    requestView->layer()->addSublayer(m_shadowLayer);
    layoutRequestView();
}

void RQPanelNavigationViewController::viewWillLayoutSubviews()
{
    platform::ViewController::viewWillLayoutSubviews();
    // Between the two status-bar notifications the autoresizing masks place the views, and fixed
    // frames set here would work against them.
    if (m_pinned)
        layoutRequestView();
}

void RQPanelNavigationViewController::layoutRequestView()
{
    auto bounds = view()->bounds();
    if (m_requestViewController) {
        auto insets = requestViewInsets();
        auto requestView = m_requestViewController->view();
        requestView->setFrame(platform::Rect(insets.left, insets.top, bounds.width(), bounds.height()));
        // The negative y puts the shadow above the request view's top edge, outside its bounds.
        // With the menu closed that lies above the container's own top.
        if (m_shadowLayer)
            m_shadowLayer->setFrame(platform::Rect(0, -kShadowHeight, bounds.width(), kShadowHeight));
    }
    // The background gets a frame only while its view sits in this container. A screen that is
    // stored but not yet shown is left alone, and its view is not loaded early.
    if (m_backgroundViewController && m_backgroundViewController->isViewLoaded()
        && m_backgroundViewController->view()->superview() == view())
        m_backgroundViewController->view()->setFrame(bounds);
}

// Hands positioning to the autoresizing masks while the status bar changes height. With the menu
// open the request view keeps its size and just its top margin gives, so the visible strip stays
// at the bottom; otherwise it stretches with the container.
void RQPanelNavigationViewController::statusBarFrameWillChange()
{
    m_pinned = false;
    if (m_requestViewController && m_requestViewController->isViewLoaded()) {
        using namespace platform::AutoresizingMask;
        m_requestViewController->view()->setAutoresizingMask(
            m_showingMenu ? FlexibleTopMargin : FlexibleWidth | FlexibleHeight);
    }
    if (m_backgroundViewController && m_backgroundViewController->isViewLoaded())
        m_backgroundViewController->view()->setAutoresizingMask(
            platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
}

// Takes positioning back and lays out at once, so the exact frames replace whatever the masks
// produced.
void RQPanelNavigationViewController::statusBarFrameDidChange()
{
    m_pinned = true;
    if (isViewLoaded()) {
        view()->setNeedsLayout();
        view()->layoutIfNeeded();
    }
}

void RQPanelNavigationViewController::setUserInteraction(bool enabled)
{
    view()->setUserInteractionEnabled(enabled);
}

// Calls one delegate method, given as a member pointer, on those children that implement the
// interface; others are skipped. The background is added before the "will show" call and removed
// after the "did close" one, so it hears all four stages.
void RQPanelNavigationViewController::tellChildren(
    void (RQPanelNavigationDelegate::*callback)(RQPanelNavigationViewController&))
{
    // A copy: a callback may change the children.
    auto children = childViewControllers();
    for (auto& child : children) {
        if (auto* delegate = dynamic_cast<RQPanelNavigationDelegate*>(child.get()))
            (delegate->*callback)(*this);
    }
}

// Puts up a stand-alone copy of the request screen's title bar, which can slide separately from
// the screen itself. Any earlier copy goes first, and the forced layout settles the starting
// position before the animation begins.
void RQPanelNavigationViewController::makeImitatingTitleBar(double y)
{
    removeImitatingTitleBar();
    double width = view()->bounds().width();
    m_imitatingTitleBar = RQTitleBar::create(
        platform::Rect(0, y, width, RQTitleBar::height()), RQTheme::sharedInstance()->logoImage());
    if (m_requestViewController)
        m_imitatingTitleBar->imitate(m_requestViewController->titleBar().get());
    view()->addSubview(m_imitatingTitleBar);
    view()->layoutIfNeeded();
}

void RQPanelNavigationViewController::removeImitatingTitleBar()
{
    if (m_imitatingTitleBar)
        m_imitatingTitleBar->removeFromSuperview();
    m_imitatingTitleBar.reset();
}

// Lays a clear button over the visible strip, so a tap there closes the menu instead of reaching
// the request screen. It takes its top from the request view's present frame, so it has to be made
// after the drop: with a top of 524 in a 568-high view it is 44 high. Accessibility does not see
// it.
void RQPanelNavigationViewController::makeCloseMenuButton()
{
    removeCloseMenuButton();
    auto bounds = view()->bounds();
    double top = m_requestViewController ? m_requestViewController->view()->frame().y() : 0;
    m_closeMenuButton = RQButton::buttonWithStyle(kCloseMenuButtonStyle);
    m_closeMenuButton->setFrame(platform::Rect(0, top, bounds.width(), bounds.height() - top));
    m_closeMenuButton->setIsAccessibilityElement(false);
    m_closeMenuButton->setAccessibilityElementsHidden(true);
    m_closeMenuButton->addTarget(
        this, [](RQPanelNavigationViewController& self, platform::Control&) { self.closeMenu(); }, platform::ControlEvent::TouchUpInside);
    view()->addSubview(m_closeMenuButton);
}

void RQPanelNavigationViewController::removeCloseMenuButton()
{
    if (m_closeMenuButton)
        m_closeMenuButton->removeFromSuperview();
    m_closeMenuButton.reset();
}

bool RQPanelNavigationViewController::showAccountMenu()
{
    // Refused before anything is made: a menu screen set now would replace the one in use.
    if (m_animating || m_showingMenu)
        return false;
    std::shared_ptr<platform::ViewController> menu;
    // Without a signed-in rider (none installed yet) the registered rider's menu shows.
    auto rider = std::dynamic_pointer_cast<RQRider>(RQPersonWithCredentials::sharedInstance());
    auto status = rider ? rider->registrationStatus() : kRQRegistrationStatusNone;
    // Ride-now guests and wallet riders get the prompt in its menu style, 0; the second argument
    // is true for the wallet rider alone. Any other status, including none, leads to the full
    // menu.
    if (status == kRQRegistrationStatusRideNow || status == kRQRegistrationStatusApplePayAuthenticated) {
        auto noAccount = std::make_shared<RQNoAccountViewController>(0, status == kRQRegistrationStatusApplePayAuthenticated);
        noAccount->setDelegate(sharedAs<RQPanelNavigationViewController>());
        menu = noAccount;
    } else {
        menu = std::make_shared<RQNewAccountMenuViewController>();
    }
    auto navigation = RQNavigationController::create(menu, RQNavigationController::kBackgroundPicture);
    navigation->setNavigationBarHidden(true);
    navigation->setDontAdjustForStatusBar(true);
    setBackgroundViewController(navigation);
    return showMenu();
}

bool RQPanelNavigationViewController::showMessagesMenu()
{
    if (m_animating || m_showingMenu)
        return false;
    auto drawer = RQMessagesDrawerViewController::create();
    drawer->setRequestViewController(m_requestViewController);
    setBackgroundViewController(drawer);
    return showMenu();
}

// Needs a background screen set beforehand. Returns false, with nothing changed, while an
// animation runs, when a menu is already open or when there is no background; true means that the
// opening has started, not that it is finished.
bool RQPanelNavigationViewController::showMenu()
{
    if (m_animating || m_showingMenu || !m_backgroundViewController)
        return false;
    loadViewIfNeeded();
    // Touches stay off until finishShowingMenu turns them on again, so no tap lands on a half-open
    // menu.
    setUserInteraction(false);

    auto background = m_backgroundViewController;
    addChildViewController(background);
    // Index 0 puts the menu behind the request view, which then uncovers it by dropping.
    view()->insertSubview(background->view(), 0);
    background->view()->setFrame(view()->bounds());

    tellChildren(&RQPanelNavigationDelegate::panelNavigationControllerWillShowMenu);
    m_showingMenu = true;
    m_animating = true;
    RQStatusBarController::sharedInstance()->setStatusBarStyle(platform::StatusBarStyle::LightContent, true);

    makeImitatingTitleBar(0);
    auto bar = m_imitatingTitleBar;
    // The copied bar slides up out of sight while the request screen drops. The change block
    // captures locals by reference and so must run before this function returns; the completion
    // runs later and holds the container weakly.
    platform::Animation::animate(
        kOpenDuration,
        [&] {
            auto frame = bar->frame();
            bar->setFrame(frame.offsetBy(0, -frame.height()));
            applyRequestViewInsets();
        },
        platform::weakBlock(this, [](RQPanelNavigationViewController& self, bool) { self.finishShowingMenu(); }));
    return true;
}

// Clears m_animating first, so a child may start a close from its "did show" callback. The close
// button comes after the drop has been applied, and didMoveToParentViewController completes the
// addChildViewController call made in showMenu.
void RQPanelNavigationViewController::finishShowingMenu()
{
    m_animating = false;
    removeImitatingTitleBar();
    makeCloseMenuButton();
    if (m_backgroundViewController)
        m_backgroundViewController->didMoveToParentViewController(sharedAs<platform::ViewController>());
    tellChildren(&RQPanelNavigationDelegate::panelNavigationControllerDidShowMenu);
    setUserInteraction(true);
}

// Mirror of showMenu, returning false while an animation runs or when no menu is open. The
// background is told here that it will leave its parent, but stays in place until
// finishClosingMenu, so it remains visible behind the rising screen.
bool RQPanelNavigationViewController::closeMenu()
{
    if (m_animating || !m_showingMenu)
        return false;
    // Only the drawer counts as dismissed by a tap on the map; the account menu is not the drawer.
    if (dynamic_cast<RQMessagesDrawerViewController*>(m_backgroundViewController.get())) {
        // The logging hook may be unset, in which case the dismissal goes unlogged.
        if (auto& log = RQAnalyticsRiderSeam::shared().logMessageDrawerDismissWithDismissMethod)
            log("map");
    }
    setUserInteraction(false);
    if (m_backgroundViewController)
        m_backgroundViewController->willMoveToParentViewController(nullptr);
    tellChildren(&RQPanelNavigationDelegate::panelNavigationControllerWillCloseMenu);

    m_showingMenu = false;
    m_animating = true;
    removeCloseMenuButton();
    RQStatusBarController::sharedInstance()->setStatusBarStyle(platform::StatusBarStyle::Default, true);

    // A sub-screen of the account menu has its own bar on screen: the copy starts in place there.
    double startY = -RQTitleBar::height();
    // With two or more screens on the stack the copy starts at 0 and, since the animation also
    // ends at 0, does not move. With the root alone it starts one bar height above the top and
    // slides down.
    if (auto* navigation = dynamic_cast<platform::NavigationController*>(m_backgroundViewController.get());
        navigation && navigation->viewControllers().size() >= 2)
        startY = 0;
    makeImitatingTitleBar(startY);
    auto bar = m_imitatingTitleBar;
    platform::Animation::animate(
        kCloseDuration,
        [&] {
            auto frame = bar->frame();
            bar->setFrame(platform::Rect(frame.x(), 0, frame.width(), frame.height()));
            applyRequestViewInsets();
        },
        platform::weakBlock(this, [](RQPanelNavigationViewController& self, bool) { self.finishClosingMenu(); }));
    return true;
}

// Clearing m_hidingForeground makes the next menu open with the strip visible, even if this one
// was closed from a pushed screen that had hidden it.
void RQPanelNavigationViewController::finishClosingMenu()
{
    removeImitatingTitleBar();
    m_animating = false;
    m_hidingForeground = false;
    tellChildren(&RQPanelNavigationDelegate::panelNavigationControllerDidCloseMenu);
    // Moving the pointer out empties the member before the screen is taken down, so the next
    // showMenu needs a newly set background.
    if (auto background = std::move(m_backgroundViewController)) {
        if (background->isViewLoaded())
            background->view()->removeFromSuperview();
        background->removeFromParentViewController();
    }
    setUserInteraction(true);
}

void RQPanelNavigationViewController::hideForegroundViewControllerCompletely(bool animated)
{
    setForegroundHidden(true, animated);
}

void RQPanelNavigationViewController::showForegroundViewControllerPartially(bool animated)
{
    setForegroundHidden(false, animated);
}

// Moves the strip away or back while a menu is open. Calls made during an animation or with the
// menu closed are dropped, not queued.
void RQPanelNavigationViewController::setForegroundHidden(bool hidden, bool animated)
{
    if (m_animating || !m_showingMenu)
        return;
    // The close button lies over the strip. Left visible after the strip has gone, it would catch
    // taps meant for the bottom of the menu screen.
    if (m_closeMenuButton)
        m_closeMenuButton->setHidden(hidden);
    m_hidingForeground = hidden;
    if (!animated) {
        applyRequestViewInsets();
        return;
    }
    // Blocks opening, closing and further strip changes until the completion clears it. Unlike the
    // menu transitions, this one leaves touches enabled.
    m_animating = true;
    platform::Animation::animate(
        kForegroundDuration, [&] { applyRequestViewInsets(); },
        platform::weakBlock(this, [](RQPanelNavigationViewController& self, bool) { self.m_animating = false; }));
}

// The result is ignored: cancelled, logged in and signed up alike close the menu.
void RQPanelNavigationViewController::noAccountViewControllerDidFinishWithResult(platform::ViewController&, int)
{
    closeMenu();
}

// Passes an update to the request screen by one of two routes, the concrete request class first
// and then the presenting interface. A notification without an update object, an unknown update
// type or a screen that fits neither route is ignored.
void RQPanelNavigationViewController::handleEmployeeAppUpdateNotification(const platform::Notification& notification)
{
    auto update = std::dynamic_pointer_cast<RQEmployeeAppUpdate>(notification.userObject(kRQEmployeeAppUpdateNotificationKey));
    if (!update)
        return;
    // The application's request screen lives below this container and cannot take its interface:
    // it hears the update through its own operations.
    if (auto request = std::dynamic_pointer_cast<RQRequestViewController>(m_requestViewController)) {
        // This route takes plain strings, so a missing URL becomes an empty one, as do a missing
        // version and missing notes below.
        const std::string url = update->URL() ? update->URL()->absoluteString() : std::string();
        switch (static_cast<std::uint32_t>(update->type())) {
        case 0:
            // The internal app's own link names no host, which a URL value cannot hold: an update
            // to open it without one opens that link.
            request->showEmployeeRedirectAppModalViewWithRedirectURL(url.empty() ? std::string(kRQEmployeeEnterpriseURL) : url);
            break;
        case 1:
            request->showEmployeeGetNewAppModalViewWithDownloadURL(url);
            break;
        case 2:
            request->showEmployeeUpgradeAppModalViewWithNewVersionNumber(
                update->updatedVersionNumber().value_or(""), update->releaseNotesHTML().value_or(""), url);
            break;
        default:
            break;
        }
        return;
    }
    // Screens that implement the interface get the URL and the optional values as they are, so
    // telling missing from empty is up to them.
    auto* presenter = dynamic_cast<RQPanelEmployeeAppUpdatePresenting*>(m_requestViewController.get());
    if (!presenter)
        return;
    switch (static_cast<std::uint32_t>(update->type())) {
    case 0:
        presenter->showEmployeeRedirectAppModalViewWithRedirectURL(update->URL());
        break;
    case 1:
        presenter->showEmployeeGetNewAppModalViewWithDownloadURL(update->URL());
        break;
    case 2:
        presenter->showEmployeeUpgradeAppModalViewWithNewVersionNumber(
            update->updatedVersionNumber(), update->releaseNotesHTML(), update->URL());
        break;
    default:
        break;
    }
}

// Climbs from the parent upwards and returns the nearest panel, however deep the screen is nested;
// the prompt, for one, reaches it through its navigation controller. The search skips the given
// controller itself, and null means that it is hosted elsewhere.
std::shared_ptr<RQPanelNavigationViewController> RQPanelNavigationViewController::panelViewControllerOf(
    const platform::ViewController& viewController)
{
    for (auto parent = viewController.parentViewController(); parent; parent = parent->parentViewController()) {
        if (auto panel = std::dynamic_pointer_cast<RQPanelNavigationViewController>(parent))
            return panel;
    }
    return nullptr;
}

} // namespace rider
