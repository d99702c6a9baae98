/*
 * Runs the surge screen as a row of panels moved sideways by their x position. setVisibleView
 * records which panel is in front, and both the title bar and the back button are worked out from
 * that record through visiblePanel. Continue on the native offer leads to the sobriety test, the
 * destination search with its estimate, or straight to acceptance, and the first two also end in
 * acceptSurge. The expiry timer started on loading is stopped on each way out, so one visit does
 * not record both an answer and a timeout. A subclass supplies the root panel after the base has
 * loaded.
 */
#include "rider/Request/RQSurgeViewController.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Locale.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Models/Location/RQCoordinateSystems.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Models/Request/RQSurgeRider.h"
#include "rider/Networking/RQDispatchResponse.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Request/RQSurgeScreenSeam.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQSearchBar.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/ViewAdditions.h"

#include <cmath>
#include <limits>

namespace rider {

namespace {

constexpr std::uint32_t surgeAlertCancelStyle = 1;
constexpr std::uint32_t surgeAlertOkStyle = 2;
constexpr int surgeFailureFlashStyle = 2;

std::string surgeScreenUpper(const std::string& key)
{
    return platform::Locale::current().uppercaseString(localized(key));
}

// A number of seconds from the service as a whole 32-bit count: absent, negative or not a number
// gives 0, a huge one the largest count.
std::int32_t surgeScreenWholeSeconds(const std::optional<double>& seconds)
{
    // The checks come before the cast because converting a double that is out of range, or not a
    // number, to an integer is undefined. An infinite value also gives 0, through isfinite. A
    // fraction is cut off: 90.7 gives 90, and 0.4 gives 0, which viewDidLoad treats as no expiry.
    if (!seconds || !std::isfinite(*seconds) || *seconds <= 0)
        return 0;
    if (*seconds >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(*seconds);
}

// An absent id becomes a JSON null, so the analytics events still carry the field instead of a
// made-up number.
platform::Json surgeScreenJson(const std::optional<std::int64_t>& value)
{
    return value ? platform::Json(*value) : platform::Json();
}

// Tells whether the sobriety test has anything to ask for: "2.1" passes at its first character,
// while an empty string or one of only punctuation gives false.
bool surgeScreenHasDigit(const std::string& text)
{
    for (char c : text) {
        if (c >= '0' && c <= '9')
            return true;
    }
    return false;
}

} // namespace

// The pickup is copied, so later changes to the caller's object do not reach the drop notification
// request, which reads the copy.
RQSurgeViewController::RQSurgeViewController(
    std::optional<std::int64_t> vehicleViewId, std::optional<std::int64_t> fareId, const RQLocation& pickupLocation)
    : RQSearchViewController(pickupLocation, vehicleViewId, platform::Json::array({ "recent" }), true)
    , m_pickupLocation(std::static_pointer_cast<RQLocation>(pickupLocation.copy()))
    , m_vehicleViewId(vehicleViewId)
    , m_fareId(fareId)
{
    // Products are keyed by the id as decimal text, so id 8 is looked up as "8". With no id, no
    // product list, no match or a product of another type, m_vehicleView stays null and surge()
    // falls back to an empty surge.
    if (vehicleViewId) {
        const auto& products = RQSharedCityRider()->vehicleViews();
        if (products) {
            const auto found = products->find(std::to_string(*vehicleViewId));
            if (found != products->end())
                m_vehicleView = std::dynamic_pointer_cast<RQVehicleViewRider>(found->second);
        }
    }
    setSearchBarPlaceholderString(localized("enter_dropoff_placeholder"));
}

RQSurgeViewController::~RQSurgeViewController()
{
    stopRateExpirationTimer();
    // The estimate view exists only once the screen has loaded, so a screen dropped before that
    // has no request to cancel.
    if (m_fareEstimateView)
        m_fareEstimateView->cancelFareEstimateRequest();
}

// This cannot be done in the constructor, because it needs the shared pointer that owns the
// screen, which exists only after construction. The screen becomes the delegate of its own search,
// which is how a chosen place reaches searchViewControllerDidSelectLocation.
void RQSurgeViewController::setUpCreated(const std::shared_ptr<RQSurgeViewController>& screen)
{
    observeKeyboard(screen);
    screen->setDelegate(std::static_pointer_cast<RQSearchViewControllerDelegate>(screen));
}

// Never returns null, so callers read the multiplier or screen type without a check. When the
// product has no surge each call makes a new empty one, so nothing should be stored in the result.
std::shared_ptr<RQSurgeRider> RQSurgeViewController::surge() const
{
    auto surge = m_vehicleView ? std::dynamic_pointer_cast<RQSurgeRider>(m_vehicleView->surge()) : nullptr;
    return surge ? surge : std::make_shared<RQSurgeRider>();
}

double RQSurgeViewController::screenWidth() const
{
    return platform::Screen::main().bounds().size.width;
}

// The height loses the bar as well as the origin moving down: on a 320 by 568 screen with a bar of
// 64, the panel is 320 by 504 at y 64. Passing the screen width as x parks a panel just off the
// right edge, ready to slide in.
platform::Rect RQSurgeViewController::panelFrame(double x) const
{
    const auto screen = platform::Screen::main().bounds().size;
    const double bar = RQTitleBar::height();
    return { x, bar, screen.width, screen.height - bar };
}

void RQSurgeViewController::viewDidLoad()
{
    RQSearchViewController::viewDidLoad();
    // A subclass that sets its root after this call has no root yet, so the panel here is None,
    // which gets the same title and close button as Root.
    setVisibleView(m_rootView);

    const auto surge = this->surge();
    m_rateExpirationTimeInSeconds = surgeScreenWholeSeconds(surge->expirationTime());
    m_dropNotificationExpirationTimeInSeconds = surgeScreenWholeSeconds(surge->dropNotificationExpirationTime());

    // The inherited search view starts one screen width to the right, out of sight until
    // showSearchView brings it in.
    setX(*searchView(), static_cast<float>(screenWidth()));
    auto bar = titleBar()->frame();
    bar.origin.y = 0;
    titleBar()->setFrame(bar);
    // The bar belongs to the screen's own view while the search is parked, otherwise it would be
    // off screen with it.
    view()->addSubview(titleBar());

    m_fareEstimateView = RQFareEstimateView::create(panelFrame(screenWidth()), true, nullptr);
    // shared_from_this requires that a shared pointer already owns the screen, so the view must
    // not be loaded from a constructor.
    m_fareEstimateView->setDelegate(std::static_pointer_cast<RQFareEstimateViewDelegate>(
        std::static_pointer_cast<RQSurgeViewController>(shared_from_this())));
    m_fareEstimateView->setAutoresizingMask(
        platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    view()->addSubview(m_fareEstimateView);

    // Clears any timer left from an earlier load, so at most one is running.
    stopRateExpirationTimer();
    // A surge that names no expiry holds until the rider leaves: a timer of no time would close
    // the screen before it could ever be accepted.
    if (m_rateExpirationTimeInSeconds > 0) {
        // The timer reaches the screen through a weak block, so a pending expiry does not keep a
        // closed screen alive.
        m_rateExpirationTimer = platform::Timer::scheduled(std::chrono::seconds(m_rateExpirationTimeInSeconds),
            platform::Timer::Repeats::No,
            platform::weakBlock(this, [](RQSurgeViewController& self, platform::Timer&) { self.rateExpirationTimerExpired(); }));
    }
}

void RQSurgeViewController::viewDidAppear(bool animated)
{
    RQSearchViewController::viewDidAppear(animated);
    RQSharedAnalyticsRider()->logSurgeDisplay(surgeScreenJson(m_fareId), surgeScreenJson(m_vehicleViewId), surge()->multiplier());
}

std::shared_ptr<RQSurgePricingView> RQSurgeViewController::makeSurgePricingView()
{
    auto pricing = RQSurgePricingView::create(panelFrame(0), m_vehicleView, surge(), m_fareId);
    pricing->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    pricing->setDelegate(std::static_pointer_cast<RQSurgePricingViewDelegate>(
        std::static_pointer_cast<RQSurgeViewController>(shared_from_this())));
    // Below the title bar, which the panels slide under.
    view()->insertSubviewBelow(pricing, *titleBar());
    return pricing;
}

// Writes m_visibleView directly rather than through setVisibleView. The title bar needs no update,
// since None and Root share one title bar rule. Call it after the base's viewDidLoad, which makes
// whatever root is set at that moment visible.
void RQSurgeViewController::setRootPanel(std::shared_ptr<platform::View> panel)
{
    m_rootView = std::move(panel);
    m_visibleView = m_rootView;
}

// Compares by identity. The null check must come first: panels not made yet are null too, and a
// null visible view would otherwise match a null root and be reported as Root.
RQSurgeViewController::Panel RQSurgeViewController::visiblePanel() const
{
    if (!m_visibleView)
        return Panel::None;
    if (m_visibleView == m_rootView)
        return Panel::Root;
    if (m_visibleView == searchView())
        return Panel::Search;
    if (m_visibleView == m_fareEstimateView)
        return Panel::FareEstimate;
    if (m_visibleView == m_sobrietyTestView)
        return Panel::SobrietyTest;
    if (m_visibleView == m_pushNotificationReenableView)
        return Panel::Walkthrough;
    return Panel::None;
}

// Every later change of panel goes through here, before the slide starts, so the title and buttons
// already fit the new panel while it moves in.
void RQSurgeViewController::setVisibleView(std::shared_ptr<platform::View> panel)
{
    m_visibleView = std::move(panel);
    updateTitleBarForVisibleView();
}

void RQSurgeViewController::updateStrings()
{
    updateTitleBarForVisibleView();
}

void RQSurgeViewController::updateTitleBarForVisibleView()
{
    const auto panel = visiblePanel();
    if (panel == Panel::Search || panel == Panel::FareEstimate) {
        setTitle(surgeScreenUpper("fare_estimate"));
    } else {
        const auto& surgeTitle = m_vehicleView ? m_vehicleView->surgeTitle() : std::nullopt;
        setTitle(platform::Locale::current().uppercaseString(surgeTitle ? *surgeTitle : localized("surge_pricing")));
    }
    // The title is set even without a bar; only the buttons need one.
    const auto& bar = titleBar();
    if (!bar)
        return;
    // Everything is hidden first and each case then shows what it needs, so no button is left over
    // from the previous panel. The close button is turned on last, after the right button has been
    // hidden.
    setShowCloseButton(false);
    bar->setLeftButtonVisible(false);
    bar->setRightButtonVisible(false);
    switch (panel) {
    case Panel::None:
    case Panel::Root:
    case Panel::SobrietyTest:
        setShowCloseButton(true);
        break;
    case Panel::Search:
    case Panel::FareEstimate:
    case Panel::Walkthrough:
        if (auto back = bar->leftButton())
            back->setTitle(surgeScreenUpper("back"), platform::ControlState::Normal);
        bar->setLeftButtonVisible(true);
        break;
    }
}

// Back undoes one step: from the estimate to the search, and from the search or the walkthrough to
// the root. The other panels show no back button, so the default does nothing.
void RQSurgeViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (searchBar())
        searchBar()->resignFirstResponder();
    switch (visiblePanel()) {
    case Panel::Search:
        hideSearchView(true);
        break;
    case Panel::FareEstimate:
        hideFareEstimate(true);
        break;
    case Panel::Walkthrough:
        hidePushNotificationReenable(true);
        break;
    default:
        break;
    }
}

void RQSurgeViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    // The timer stops before the cancel is recorded, so the expiry cannot add a timeout to the
    // same visit.
    stopRateExpirationTimer();
    RQSharedAnalyticsRider()->logSurgeCancel(surgeScreenJson(m_fareId), surgeScreenJson(m_vehicleViewId), surge()->multiplier());
    closeModalViewController();
}

void RQSurgeViewController::closeWithoutCancelEvent()
{
    stopRateExpirationTimer();
    if (searchBar())
        searchBar()->resignFirstResponder();
    closeModalViewController();
}

void RQSurgeViewController::showSearchView(bool)
{
    // The title bar switches to the back button now, but the bar itself stays in the screen's view
    // until the slide ends.
    setVisibleView(searchView());
    const double w = screenWidth();
    auto search = searchView();
    auto root = m_rootView;
    animate(true, kSlideInDuration,
        [search, root] {
            // Search and root move together: the root leaves to the left by its own width as the
            // search arrives at 0.
            setX(*search, 0);
            if (root)
                setX(*root, -width(*root));
        },
        platform::weakBlock(this, [](RQSurgeViewController& self, bool) {
            // The search brings its own bar along while it is in front.
            auto bar = self.titleBar()->frame();
            // Only the finished slide moves the bar into the search view; hideSearchView has to
            // take it back out.
            bar.origin.y = 0;
            self.titleBar()->setFrame(bar);
            self.searchView()->insertSubview(self.titleBar(), 0);
        }));
    (void)w;
}

void RQSurgeViewController::hideSearchView(bool animated)
{
    setVisibleView(m_rootView);
    auto bar = titleBar()->frame();
    bar.origin.y = 0;
    titleBar()->setFrame(bar);
    // The bar returns to the screen's view before the slide begins. Left inside the search view,
    // it would slide off to the right with it.
    view()->addSubview(titleBar());
    auto search = searchView();
    auto root = m_rootView;
    const float w = static_cast<float>(screenWidth());
    animate(animated, kSlideDuration, [search, root, w] {
        if (root)
            setX(*root, 0);
        setX(*search, w);
    });
}

// An estimate needs a drop-off, so this version only opens the destination search. The estimate
// itself follows from the two-argument version once a place is chosen.
void RQSurgeViewController::showFareEstimate()
{
    showSearchView(true);
}

void RQSurgeViewController::searchViewControllerDidSelectLocation(
    RQSearchViewController&, const std::shared_ptr<RQLocation>& location, const std::string&)
{
    if (searchBar())
        searchBarDidClickCancel(*searchBar());
    showFareEstimate(true, location);
}

// Slides the estimate over the search, which stays where it is underneath. That is why the search
// bar and table are hidden from accessibility here: a screen reader could otherwise still reach
// them behind the panel. hideFareEstimate reverses this.
void RQSurgeViewController::showFareEstimate(bool animated, const std::shared_ptr<RQLocation>& dropoffLocation)
{
    setVisibleView(m_fareEstimateView);
    // Set together with the visible panel, so estimateDestination() matches the estimate on
    // screen. The surge delegate can still read it while it handles an acceptance made from here.
    m_estimateDestination = dropoffLocation;
    if (searchBar())
        searchBar()->resignFirstResponder();
    // A screen without a product id passes 0 for it, while an absent fare id is passed on as
    // absent.
    m_fareEstimateView->setVehicleView(m_vehicleViewId.value_or(0), m_fareId, location(), dropoffLocation);
    m_fareEstimateView->setAccessibilityElementsHidden(false);
    if (searchBar())
        searchBar()->setAccessibilityElementsHidden(true);
    if (tableView())
        tableView()->setAccessibilityElementsHidden(true);
    platform::Accessibility::post(platform::AccessibilityNotification::ScreenChanged, m_fareEstimateView->fareLabel());
    // The panel is in place from loading the first time, but hideFareEstimate removes it after
    // sliding it out, so a second estimate has to add it again.
    if (!m_fareEstimateView->superview())
        view()->addSubview(m_fareEstimateView);
    auto estimate = m_fareEstimateView;
    animate(animated, kSlideDuration, [estimate] { setX(*estimate, 0); });
}

void RQSurgeViewController::enterNewDestination(RQFareEstimateView& estimate)
{
    // The request for the old destination is cancelled before the panel leaves, since its answer
    // is no longer wanted.
    estimate.cancelFareEstimateRequest();
    // The search without a query is run only if it has not been run yet, so that the search list
    // the rider returns to has been asked for.
    if (!hasPerfomedNoQuerySearch())
        performNoQueryRequestOperation();
    hideFareEstimate(true);
}

// Goes back to the search, not to the root, and forgets the destination, so an acceptance made
// later does not carry a place the rider has left.
void RQSurgeViewController::hideFareEstimate(bool animated)
{
    setVisibleView(searchView());
    m_estimateDestination.reset();
    if (searchBar())
        searchBar()->setAccessibilityElementsHidden(false);
    if (tableView())
        tableView()->setAccessibilityElementsHidden(false);
    platform::Accessibility::post(platform::AccessibilityNotification::ScreenChanged, searchBar());
    auto estimate = m_fareEstimateView;
    const float w = static_cast<float>(screenWidth());
    // The panel is removed only when the slide is over, so it stays visible while moving. The
    // blocks hold the view itself and do not depend on the screen.
    animate(animated, kSlideDuration, [estimate, w] { setX(*estimate, w); },
        [estimate](bool) { estimate->removeFromSuperview(); });
}

void RQSurgeViewController::acceptSurgeFare(RQFareEstimateView&)
{
    acceptSurge();
}

void RQSurgeViewController::showSobrietyTest()
{
    const auto multiplier = surge()->multiplierString().value_or("");
    // Nothing to type: the test would refuse every entry, so the surge is accepted as the rider
    // asked.
    if (!surgeScreenHasDigit(multiplier)) {
        acceptSurge();
        return;
    }
    // The test is made once and kept, so a later call shows the same view, built with the
    // multiplier it had the first time.
    if (!m_sobrietyTestView) {
        m_sobrietyTestView = RQSurgeSobrietyTestView::create(panelFrame(screenWidth()), multiplier);
        m_sobrietyTestView->setDelegate(std::static_pointer_cast<RQSurgeSobrietyTestViewDelegate>(
            std::static_pointer_cast<RQSurgeViewController>(shared_from_this())));
    }
    view()->addSubview(m_sobrietyTestView);
    setVisibleView(m_sobrietyTestView);
    auto test = m_sobrietyTestView;
    auto root = m_rootView;
    // The test takes the focus only after the slide, so the number pad comes up once the panel is
    // in place.
    animate(true, kSlideInDuration,
        [test, root] {
            setX(*test, 0);
            if (root)
                setX(*root, -width(*root));
        },
        [test](bool) { test->becomeFirstResponder(); });
}

void RQSurgeViewController::surgeSobrietyTestViewDidPassTest(RQSurgeSobrietyTestView&)
{
    acceptSurge();
}

void RQSurgeViewController::showPushNotificationAlertReenable()
{
    if (!m_pushNotificationReenableView) {
        m_pushNotificationReenableView = RQSurgeScreenSeam::shared().makePushNotificationAlertReenableView(panelFrame(screenWidth()));
        // When no walkthrough can be made, the method returns before anything is changed, so the
        // current panel and title bar stay as they are.
        if (!m_pushNotificationReenableView)
            return;
    }
    view()->addSubview(m_pushNotificationReenableView);
    setVisibleView(m_pushNotificationReenableView);
    auto walkthrough = m_pushNotificationReenableView;
    auto root = m_rootView;
    animate(true, kSlideInDuration,
        [walkthrough, root] {
            setX(*walkthrough, 0);
            if (root)
                setX(*root, -width(*root));
        },
        [walkthrough](bool) { walkthrough->becomeFirstResponder(); });
}

// Returns to the root from the walkthrough. The view is kept in its member after being removed, so
// the next showing reuses it from its parked position on the right.
void RQSurgeViewController::hidePushNotificationReenable(bool animated)
{
    setVisibleView(m_rootView);
    auto walkthrough = m_pushNotificationReenableView;
    auto root = m_rootView;
    const float w = static_cast<float>(screenWidth());
    animate(animated, kSlideDuration,
        [walkthrough, root, w] {
            if (walkthrough)
                setX(*walkthrough, w);
            if (root)
                setX(*root, 0);
        },
        [walkthrough](bool) {
            if (walkthrough)
                walkthrough->removeFromSuperview();
        });
}

std::string RQSurgeViewController::dropNotificationMinutesText() const
{
    // Integer division rounds down: 330 seconds read as "5" and 59 as "0". An absent time is
    // already 0 and also reads as "0".
    return std::to_string(m_dropNotificationExpirationTimeInSeconds / 60);
}

void RQSurgeViewController::showPushNotificationConfirmDialog()
{
    auto alert = RQAlertController::alertControllerWithTitle(
        localized("surge_notification_alert_title"), localized("surge_notification_alert", { dropNotificationMinutesText() }), 0);
    alert->addAction(RQAlertAction::actionWithTitle(localized("cancel"), surgeAlertCancelStyle, nullptr));
    // The handler holds the screen weakly, since the alert may still be open when the expiry timer
    // closes the screen. In that case OK does nothing but end the alert.
    alert->addAction(RQAlertAction::actionWithTitle(localized("ok"), surgeAlertOkStyle,
        [weak = std::weak_ptr<RQSurgeViewController>(std::static_pointer_cast<RQSurgeViewController>(shared_from_this()))](
            RQAlertAction&) {
            // The locked pointer keeps the screen alive through both calls below, even if closing
            // releases its last other owner.
            auto self = weak.lock();
            if (!self)
                return true;
            RQSharedAnalyticsRider()->trackSurgeNotifyConfirm();
            // The rider chose to wait for a lower fare: that is no refusal of the surge, so only
            // the opt-in's own events are recorded.
            self->closeWithoutCancelEvent();
            self->sendSurgeDropNotification();
            return true;
        }));
    alert->show();
}

void RQSurgeViewController::sendSurgeDropNotification()
{
    // Captures nothing, and neither response handler uses the screen. This matters because the
    // request is sent after closing, so the answer may arrive when the screen is gone.
    const auto failed = [] {
        RQSharedAnalyticsRider()->trackSurgeNotifyFailure();
        RQSurgeScreenSeam::shared().flashMessage(localized("failure"), surgeFailureFlashStyle, 0, std::nullopt, false);
    };
    RQServiceRider::sharedInstance()->scheduleSurgeDropNotificationWithFareId(m_fareId,
        RQUnshiftLocationIfNeeded(m_pickupLocation->location()), m_pickupLocation->pingFormattedLocation(), m_vehicleViewId,
        RQSharedRider()->token(), {},
        [failed](const RQDispatchResponse& response) {
            // An answer that arrived can still carry an error, marked by a messageType of "Error",
            // and it is handled like a failed request. The object check comes first because a
            // field can only be looked up in an object. An answer without JSON, or without that
            // field, counts as success.
            if (response.json && response.json->is_object() && response.json->value("messageType", platform::Json()) == "Error") {
                failed();
                return;
            }
            RQSharedAnalyticsRider()->trackSurgeNotifySuccess();
        },
        [failed](const RQDispatchResponse&) { failed(); });
}

void RQSurgeViewController::surgePricingViewDidPressContinue(RQSurgePricingView&, std::optional<std::int64_t>)
{
    const auto surge = this->surge();
    // The sobriety test comes first even when a fare estimate is asked for too.
    if (surge->screenType() == kRQSurgeScreenTypeSobriety)
        showSobrietyTest();
    else if (surge->forceFareEstimate())
        showFareEstimate();
    else
        acceptSurge();
}

void RQSurgeViewController::surgePricingViewDidPressPushNotificationsButton(
    RQSurgePricingView&, std::optional<std::int64_t>)
{
    RQSharedAnalyticsRider()->trackSurgeNotifyAttempt();
    // Tests the alert bit alone: a rider who allows only sounds or badges counts as having alerts
    // off and gets the walkthrough, because the drop notice has to be seen as a message.
    const bool alertsEnabled
        = (platform::Application::shared().enabledRemoteNotificationTypes() & platform::kRemoteNotificationTypeAlert) != 0;
    if (alertsEnabled) {
        showPushNotificationConfirmDialog();
    } else {
        showPushNotificationAlertReenable();
        RQSharedAnalyticsRider()->trackSurgeNotifyPushTutorialDisplayed();
    }
}

// The common end of Continue, the estimate's accept and the sobriety test. The timer stops first,
// so the rate cannot run out and close the screen while the delegate acts on the acceptance. The
// screen stays open afterwards, as leaving it is up to the delegate.
void RQSurgeViewController::acceptSurge()
{
    stopRateExpirationTimer();
    RQSharedAnalyticsRider()->logSurgeAccept(surgeScreenJson(m_fareId), surgeScreenJson(m_vehicleViewId), surge()->multiplier());
    if (auto delegate = m_surgeDelegate.lock())
        delegate->surgeViewControllerDidPressContinue(*this, m_fareId);
}

// May be called at any time and more than once. Clearing the pointer matters as much as
// invalidating the timer, because rateExpirationTimerExpired and isRateExpirationTimerRunning both
// judge by it.
void RQSurgeViewController::stopRateExpirationTimer()
{
    if (m_rateExpirationTimer)
        m_rateExpirationTimer->invalidate();
    m_rateExpirationTimer.reset();
}

void RQSurgeViewController::rateExpirationTimerExpired()
{
    // A null timer means the rider has already accepted or left, so an expiry that still arrives
    // is ignored and neither records a timeout nor closes the screen again.
    if (!m_rateExpirationTimer)
        return;
    m_rateExpirationTimer.reset();
    RQSharedAnalyticsRider()->logSurgeTimeout(surgeScreenJson(m_fareId), surgeScreenJson(m_vehicleViewId), surge()->multiplier());
    if (searchBar())
        searchBar()->resignFirstResponder();
    closeModalViewController();
}

} // namespace rider
