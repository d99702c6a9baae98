/*
 * Supplies the request screen with the driver card, the trip actions panel and the trip status
 * view by filling the factories of the shared seam. The card and the status are thin wrappers,
 * while the actions object answers the panel's rows: it texts or calls the driver, opens payment
 * and fare split, and shares the ride. Sharing runs in steps: a destination if the trip has none,
 * then a share link, then the text. Trip data is read from the shared trip when a step runs, and
 * callbacks that come later hold the actions object weakly.
 */
#include "rider/App/RQRequestScreenTripViews.h"

#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/App/RQModalPlaceholderViewController.h"
#include "rider/Location/RQLocationSearch.h"
#include "rider/Map/RQLocationSearchViewController.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQDriver.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/RQVehicleView.h"
#include "rider/Models/StringAdditions.h"
#include "rider/Networking/RQDispatchResponse.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Request/RQRequestScreenSeam.h"
#include "rider/Trip/RQDriverView.h"
#include "rider/Trip/RQPersonStatusSoundEffectController.h"
#include "rider/Trip/RQTripActionsView.h"
#include "rider/Trip/RQTripStatusView.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQButton.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/DeviceCapabilities.h"
#include "platform/ui/MessageComposeViewController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <cctype>
#include <chrono>

namespace rider {

namespace {

using namespace std::chrono_literals;

// The panel closes this long after it handed the rider over to another screen or application.
constexpr double kDismissAfterHandOver = 0.3;
// The search mode of a destination.
constexpr int kSearchModeDestination = 1;
// Both sizes also enter the skip button's origin, so changing one keeps the button's distance from
// the screen's edges.
constexpr double kSkipButtonWidth = 96;
constexpr double kSkipButtonHeight = 40;

// Wraps the driver view for the screen. card() is there for the trip actions, which need the
// concrete view to attach the panel and to become its delegate.
class DriverCard final : public RQRequestScreenDriverCard {
public:
    explicit DriverCard(std::shared_ptr<RQDriverView> card)
        : m_card(std::move(card))
    {
    }
    std::shared_ptr<platform::View> view() override { return m_card; }
    // The class's fixed height, whatever frame the card was created with.
    double height() const override { return RQDriverView::height(); }
    void updateWithDriver(const std::shared_ptr<RQDriver>& driver, const std::shared_ptr<RQVehicle>& vehicle,
        bool moveToVehiclePicture, bool animated) override
    {
        m_card->updateWithDriver(driver, vehicle, moveToVehiclePicture, animated);
    }
    void showDriverPictureAnimated(bool animated) override { m_card->showDriverPictureAnimated(animated); }
    bool isPhotoAnimationComplete() const override { return m_card->isPhotoAnimationComplete(); }
    std::shared_ptr<platform::View> tripActionsButton() const override { return m_card->tripActionsButton(); }
    std::shared_ptr<platform::View> makeStillCopy() const override
    {
        // A new view is filled from the shared trip, not from what the card was last given, so the
        // copy shows the trip's driver and vehicle as they are now.
        auto copy = RQDriverView::create(m_card->frame());
        const auto& trip = RQTripRider::sharedInstance();
        copy->updateWithDriver(trip->driver(), trip->vehicle(), false, false);
        // updateWithDriver() was told not to move to the vehicle picture, so a card showing it
        // needs this extra step for the copy to match. Nothing is animated, since the copy has to
        // look finished at once.
        if (m_card->isCurrentlyShowingVehiclePictureView())
            copy->showVehiclePictureAnimated(false);
        // The copy must not take taps meant for the real card, nor be read out a second time by a
        // screen reader.
        copy->setUserInteractionEnabled(false);
        copy->setAccessibilityElementsHidden(true);
        return copy;
    }
    const std::shared_ptr<RQDriverView>& card() const { return m_card; }

private:
    std::shared_ptr<RQDriverView> m_card;
};

// Stands in for the share controller until its class comes: it sends a text through the
// device's composer (the body given, no recipients, no address book and no loading view),
// presented over its presenting screen, tells its delegate once the composer is up and dismisses
// the composer when it finishes, whatever became of the text.
class ShareControllerStandIn final : public platform::Object,
                                     public RQRequestScreenShareController,
                                     public platform::MessageComposeViewControllerDelegate {
public:
    void setDelegate(std::weak_ptr<RQShareControllerDelegate> delegate) override { m_delegate = std::move(delegate); }
    void setPresentingViewController(std::weak_ptr<platform::ViewController> presenter) override { m_presenter = std::move(presenter); }
    void sendTextWithMessage(const std::string& message, int, bool, bool) override
    {
        // The presenter is held weakly and looked up when the text is sent, so
        // setPresentingViewController() has to come first. Without a living screen the request
        // ends here and the delegate hears nothing.
        auto presenter = m_presenter.lock();
        if (!presenter) {
            platform::logDiagnostic("RQShareController stand-in: no screen to present the text on");
            return;
        }
        auto composer = platform::MessageComposeViewController::create();
        composer->setBody(message);
        // The composer gets a weak reference, so the owner of this object has to keep it until the
        // composer finishes, or nobody is left to dismiss it. TripActions does so with a member.
        composer->setMessageComposeDelegate(std::weak_ptr<platform::MessageComposeViewControllerDelegate>(
            std::static_pointer_cast<ShareControllerStandIn>(shared_from_this())));
        presenter->presentViewController(composer, platform::Animated::Yes,
            [weak = weakAs<ShareControllerStandIn>()] {
                auto self = weak.lock();
                if (!self)
                    return;
                // Runs when the presentation has completed. The delegate is looked up at that
                // point, so one that went away meanwhile is skipped.
                if (auto delegate = self->m_delegate.lock())
                    delegate->shareControllerDidPresentModal(*self);
            });
    }
    void messageComposeViewControllerDidFinishWithResult(platform::MessageComposeViewController& composer,
        platform::MessageComposeResult) override
    {
        // Asks the composer who presents it rather than using m_presenter, which may have been
        // replaced since. A composer that is no longer presented needs nothing.
        if (auto presenter = composer.presentingViewController())
            presenter->dismissViewControllerAnimated(platform::Animated::Yes);
    }

private:
    std::weak_ptr<RQShareControllerDelegate> m_delegate;
    std::weak_ptr<platform::ViewController> m_presenter;
};

// The request screen's side of the panel: it opens the panel from the card and carries out its
// rows. The request screen owns it; the panel, the card, the composers and the share flow hold it
// weakly. What only the screen knows (its search area, the destination worker, the map's message
// button, its share controller) it asks of the screen as host.
class TripActions final : public platform::Object,
                          public RQRequestScreenTripActions,
                          public RQTripActionsViewDelegate,
                          public RQDriverViewDelegate,
                          public platform::MessageComposeViewControllerDelegate,
                          public platform::NavigationControllerDelegate,
                          public RQShareYourRideDestinationFlowViewControllerDelegate,
                          public RQLocationSearchViewControllerDelegate,
                          public RQModalViewControllerDelegate,
                          public RQShareControllerDelegate {
public:
    // The way to make one: the panel's delegate is a weak reference to the finished object, which
    // a constructor cannot hand out, and the methods use m_panel without a check.
    static std::shared_ptr<TripActions> create(const platform::Rect& frame)
    {
        auto actions = std::make_shared<TripActions>();
        actions->m_panel = RQTripActionsView::create(frame);
        actions->m_panel->setAutoresizingMask(
            platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
        actions->m_panel->setDelegate(std::weak_ptr<RQTripActionsViewDelegate>(actions));
        return actions;
    }
    ~TripActions() override = default;

    // RQRequestScreenTripActions
    std::shared_ptr<platform::View> view() override { return m_panel; }
    void setDriverView(const std::shared_ptr<RQRequestScreenDriverCard>& card) override
    {
        // The panel needs the concrete driver view, which only a DriverCard can give. Any other
        // card, or none, is logged and leaves the panel as it was.
        auto* ours = dynamic_cast<DriverCard*>(card.get());
        if (!ours) {
            platform::logDiagnostic("trip actions: the driver card is not the application's; its button opens nothing");
            return;
        }
        m_panel->setDriverView(ours->card());
        // From here on the card's contact button opens the panel. The panel should already be in
        // the screen's view tree, because the view to blur is taken from its superview.
        ours->card()->setDelegate(std::weak_ptr<RQDriverViewDelegate>(self()));
        // The screen's content behind the panel: the panel itself never blurs into its own backdrop.
        if (auto screen = m_panel->superview())
            m_panel->setViewToBlurForBackground(screen->subviews().empty() ? nullptr : screen->subviews().front());
    }
    void dismissAfterDelay(double seconds) override
    {
        // The panel goes in any case. The destination search stays while the rider waits for
        // pickup or is on the trip, when sharing still makes sense.
        m_panel->dismissViewAfterDelay(seconds);
        // Once the ride is over, the share's destination search has nothing left to share, and
        // would keep the screen from showing what comes next (the trip's receipt).
        const auto rider = RQSharedRider();
        // No rider reads as an unknown status, which counts as no ride, so an open destination
        // search is closed too.
        const auto status = rider ? rider->status() : kRQRiderStatusUnknown;
        if (status == kRQRiderStatusWaitingForPickup || status == kRQRiderStatusOnTrip)
            return;
        if (auto flow = m_destinationFlow.lock())
            dismissDestinationFlow(*flow);
    }
    // Weak because the screen owns this object; a strong reference would keep both alive.
    void setHost(std::weak_ptr<RQRequestScreenTripActionsHost> host) override { m_host = std::move(host); }

    // RQDriverViewDelegate
    void driverViewDidClickContactButton(RQDriverView& card) override { m_panel->showViewFromButton(card.tripActionsButton()); }

    // RQTripActionsViewDelegate
    void tripActionsViewDidClickMessageDriverButton(RQTripActionsView&) override
    {
        const auto number = driverNumber();
        // Either lack ends in the alert with the panel left open, so the rider can pick another
        // row.
        if (!number || !platform::MessageComposeViewController::canSendText()) {
            showNotSupported();
            return;
        }
        auto composer = platform::MessageComposeViewController::create();
        composer->setMessageComposeDelegate(std::weak_ptr<platform::MessageComposeViewControllerDelegate>(self()));
        // The composer reports to two delegates: the message one hears how the text ended, the
        // navigation one that the composer has appeared, which is when the loading view is taken
        // away.
        composer->setDelegate(std::weak_ptr<platform::NavigationControllerDelegate>(self()));
        composer->setRecipients({ *number });
        present(composer, "MessageComposeViewController");
        m_panel->dismissViewAfterDelay(kDismissAfterHandOver);
        RQSharedAnalyticsRider()->logDriverContactWithMethod(kContactBySms);
    }
    void tripActionsViewDidClickCallDriverButton(RQTripActionsView&) override
    {
        // Without a driver the tap is ignored. A driver without a dialable number goes on to the
        // alert below.
        if (!RQTripRider::sharedInstance()->driver())
            return;
        // Only digits and "+" reach the link: a number with a ";" or "?" cannot dial or text more.
        const auto number = driverNumber();
        if (!number || !platform::DeviceCapabilities::canPlacePhoneCalls()) {
            showNotSupported();
            return;
        }
        // Nothing on this desktop may take the link: the rider hears so, rather than nothing.
        if (!platform::Application::shared().openURL("tel:" + *number)) {
            showNotSupported();
            return;
        }
        // Reached only when something took the link, so a call that could not start leaves the
        // panel open and is not recorded.
        m_panel->dismissViewAfterDelay(kDismissAfterHandOver);
        RQSharedAnalyticsRider()->registerEvent(RQAnalyticsEventComponents::tapEventWithName("contact_driver_text"));
        RQSharedAnalyticsRider()->logDriverContactWithMethod(kContactByVoice);
    }
    void tripActionsViewDidClickPaymentButton(RQTripActionsView&) override
    {
        std::shared_ptr<RQVehicleView> product;
        const auto& id = RQTripRider::sharedInstance()->vehicleViewId();
        const auto& views = RQSharedCityRider()->vehicleViews();
        // The views are keyed by the id's text form, hence the conversion. A trip without an id, a
        // city without views or an unknown id leaves `product` null, and the payment screen is
        // still opened.
        if (id && views) {
            if (auto found = views->find(RQTextOfValue(*id)); found != views->end())
                product = found->second;
        }
        const auto& make = RQTripActionsScreensSeam::shared().makeTripPaymentViewController;
        // With no factory set, the null screen makes present() show a placeholder under the given
        // name.
        present(make ? make.function()(product) : nullptr, "RQTripPaymentViewController");
        m_panel->dismissViewAfterDelay(kDismissAfterHandOver);
    }
    void tripActionsViewDidClickSplitFareButton(RQTripActionsView&) override
    {
        RQSharedAnalyticsRider()->registerEvent(RQAnalyticsEventComponents::tapEventWithName("fare_split_open"));
        const auto& make = RQTripActionsScreensSeam::shared().makeFareSplitAddModalViewController;
        present(make ? make.function()() : nullptr, "RQFareSplitAddModalViewController");
        m_panel->dismissViewAfterDelay(kDismissAfterHandOver);
    }
    void tripActionsViewDidClickShareYourRideButton(RQTripActionsView&) override
    {
        // Checked before anything else, so the rider is not asked for a destination when no text
        // could be sent afterwards.
        if (!platform::MessageComposeViewController::canSendText()) {
            m_panel->showShareYourRideErrorString(localized("share_error_sms"));
            return;
        }
        // A trip that already has a destination skips the search, and with no screen to wait for,
        // the text needs no delay.
        if (RQTripRider::sharedInstance()->destinationLocation()) {
            showShareYourRideTextMessageView(0);
            return;
        }
        auto host = m_host.lock();
        if (!host) {
            platform::logDiagnostic("trip actions: no request screen to ask for the ride's destination");
            m_panel->showShareYourRideErrorString(localized("network_error"));
            return;
        }
        // Taken once, so the search screen and the analytics record below work from the same trip
        // state.
        const auto search = host->shareYourRideDestinationSearch();
        const auto& make = RQTripActionsScreensSeam::shared().makeShareYourRideDestinationFlowViewController;
        auto flow = make ? make.function()(search, self(), self()) : makeDestinationFlowStandIn(search);
        // Kept weakly: the presentation owns the screen. The reference also marks which flow is
        // current, so that a close reported by any other modal is ignored.
        m_destinationFlow = flow;
        present(flow, "RQShareYourRideDestinationFlowViewController");
        RQSharedAnalyticsRider()->logDestinationLocationSearchDisplayWithReason(kOpenedForShareYourRide, search.tripState);
        RQSharedAnalyticsRider()->registerEvent(RQAnalyticsEventComponents::tapEventWithName("share_eta_open"));
    }
    void tripActionsViewDidCancelTrip(RQTripActionsView&) override
    {
        // The panel is told to go without delay; cancelling the trip itself is the host's work.
        m_panel->dismissViewAfterDelay(0);
        if (auto host = m_host.lock())
            host->tripActionsDidCancelTrip();
    }
    void tripActionsViewWillTakeScreenshotForBlur(RQTripActionsView&) override
    {
        // The message button would otherwise be caught in the blurred picture. The call after the
        // screenshot brings it back, so the two have to come as a pair.
        if (auto host = m_host.lock())
            host->setMessageMapViewButtonHiddenForScreenshot(true);
    }
    void tripActionsViewDidTakeScreenshotForBlur(RQTripActionsView&) override
    {
        if (auto host = m_host.lock())
            host->setMessageMapViewButtonHiddenForScreenshot(false);
    }

    // RQShareYourRideDestinationFlowViewControllerDelegate
    void shareYourRideDestinationFlowViewControllerDidSelectLocation(
        platform::ViewController& flow, const std::shared_ptr<RQLocation>& location) override
    {
        // Without a host or a place the search stays open and nothing is sent.
        auto host = m_host.lock();
        if (!host || !location)
            return;
        // The search closes before the server has answered. A failure therefore shows up on the
        // panel, not on the search screen.
        dismissDestinationFlow(flow);
        // The answer may come after the screen has gone, hence the weak reference. The text is
        // prepared only once the destination was accepted.
        host->setTripDestination(location, [weak = weakAs<TripActions>()](const std::optional<platform::Error>& error) {
            auto self = weak.lock();
            if (!self)
                return;
            if (error)
                self->m_panel->showShareYourRideErrorString(localized("network_error"));
            else
                self->showShareYourRideTextMessageView(kTextAfterDestinationStep);
        });
    }
    void didSkipShareYourRideDestinationViewController(platform::ViewController& flow) override
    {
        // Skipping sets no destination; the ride is shared without one.
        dismissDestinationFlow(flow);
        showShareYourRideTextMessageView(kTextAfterDestinationStep);
    }

    // RQLocationSearchViewControllerDelegate: the destination step's stand-in.
    void locationSearchViewControllerDidSelectLocation(
        RQLocationSearchViewController& search, const std::shared_ptr<RQLocation>& location, const std::optional<std::string>&) override
    {
        // Choosing a place here takes the same path as in the full destination step. The extra
        // text that comes with the place is not used.
        shareYourRideDestinationFlowViewControllerDidSelectLocation(search, location);
    }

    // RQModalViewControllerDelegate: the destination step closed without a place or a skip.
    void didCloseModalViewController(RQModalViewController& modal) override { destinationFlowCancelled(modal); }
    // If a modal reports both a close and a cancel, the second finds m_destinationFlow already
    // reset and does nothing.
    void didCancelModalViewController(RQModalViewController& modal) override { destinationFlowCancelled(modal); }

    // MessageComposeViewControllerDelegate: whatever became of the text, the composer goes; a
    // text that nothing on this desktop took is not left to look sent.
    void messageComposeViewControllerDidFinishWithResult(
        platform::MessageComposeViewController& composer, platform::MessageComposeResult result) override
    {
        const bool failed = result == platform::MessageComposeResult::Failed;
        auto presenter = composer.presentingViewController();
        // A composer that nobody presents has nothing to dismiss, so a failure is told at once.
        if (!presenter) {
            if (failed)
                showNotSupported();
            return;
        }
        // The alert waits for the dismissal to complete, so it does not come up while the composer
        // is still leaving. The closure captures just the flag and works even if this object has
        // gone by then.
        presenter->dismissViewControllerAnimated(platform::Animated::Yes, [failed] {
            if (failed)
                showNotSupported();
        });
    }
    // NavigationControllerDelegate: the composer is up; the window's loading view goes a moment later.
    void navigationControllerDidShowViewController(
        platform::NavigationController&, const std::shared_ptr<platform::ViewController>&, bool) override
    {
        // The closure captures nothing of this object, so the loading view goes even if the trip
        // actions are released within the 200 ms.
        platform::dispatchAfterMain(kHideLoadingAfterComposer, [] { RQRequestScreenSeam::shared().hideLoading(); });
    }

    // RQShareControllerDelegate
    void shareControllerDidPresentModal(RQRequestScreenShareController&) override
    {
        m_panel->dismissViewAfterDelay(kDismissAfterSharePresented);
    }

private:
    static constexpr long kContactByVoice = 0;
    static constexpr long kContactBySms = 1;
    // Goes both to the analytics and to the search screen as its open reason, so the two agree on
    // why it was opened.
    static constexpr long kOpenedForShareYourRide = 1;
    // The destination step's screen is gone by then, so the text's screen can come up.
    static constexpr double kTextAfterDestinationStep = 0.6;
    static constexpr double kDismissAfterSharePresented = 1.0;
    static constexpr platform::Duration kHideLoadingAfterComposer = 200ms;

    // shared_from_this() needs an owning shared_ptr, so this must not be called from a
    // constructor.
    std::shared_ptr<TripActions> self() { return std::static_pointer_cast<TripActions>(shared_from_this()); }
    static std::string localized(const std::string& key) { return RQSharedLocalizationRider()->localizationForStringKey(key); }

    static std::optional<std::string> driverNumber()
    {
        const auto& driver = RQTripRider::sharedInstance()->driver();
        if (!driver)
            return std::nullopt;
        // The digits are a fallback for a driver without `mobile`; a `mobile` that is present but
        // holds no digit gives no number.
        const auto& text = driver->mobile() ? driver->mobile() : driver->mobileDigits();
        if (!text)
            return std::nullopt;
        auto number = RQDialableNumber(*text);
        if (number.empty())
            return std::nullopt;
        return number;
    }
    static void showNotSupported()
    {
        RQAlertController::alertControllerWithTitle(localized("alert"), localized("feature_not_supported_message"), 0)->show();
    }
    std::shared_ptr<platform::ViewController> hostScreen() const
    {
        // Found through the view tree, so it is null until the panel has been added to a screen's
        // view.
        return m_panel->superview() ? m_panel->superview()->owningViewController() : nullptr;
    }
    // Presents `screen` (a labelled stand-in named `className` when none) over the request screen.
    void present(std::shared_ptr<platform::ViewController> screen, const char* className,
        std::function<void()> completion = {})
    {
        // Looked up before a placeholder is made: without a screen the request is logged and
        // `completion` never runs.
        auto host = hostScreen();
        if (!host) {
            platform::logDiagnostic(std::string("trip actions: no screen to present ") + className + " on");
            return;
        }
        if (!screen)
            screen = RQModalPlaceholderViewController::create(className);
        host->presentViewController(std::move(screen), platform::Animated::Yes, std::move(completion));
    }

    // Until the destination step's class comes: the destination search of the request screen's
    // search area, with a skip button; its cancel closes it like the real step's.
    std::shared_ptr<platform::ViewController> makeDestinationFlowStandIn(const RQRequestScreenTripActionsHost::ShareDestinationSearch& input)
    {
        platform::logDiagnostic("trip actions: RQShareYourRideDestinationFlowViewController stands in as the destination search");
        auto search = RQLocationSearchViewController::create(input.locationSearch, input.token);
        // A chosen place arrives through this delegate, a close or cancel through the modal one
        // below. Both lead back to this object.
        search->setDelegate(std::weak_ptr<RQLocationSearchViewControllerDelegate>(self()));
        search->setModalDelegate(std::weak_ptr<RQModalViewControllerDelegate>(self()));
        search->setSearchMode(kSearchModeDestination);
        search->setTripStatus(input.tripState);
        search->setOpenReason(kOpenedForShareYourRide);
        const auto bounds = search->view()->bounds();
        // In bounds of 320 by 568 the button sits at x = 320 - 96 - 16 = 208 and y = 568 - 40 - 40
        // = 488, which leaves 16 points to its right and 40 below.
        auto skip = platform::Button::create(
            { bounds.width() - kSkipButtonWidth - 16, bounds.height() - kSkipButtonHeight - 40, kSkipButtonWidth, kSkipButtonHeight });
        skip->setTitle(platform::Locale::current().uppercaseString(localized("skip")));
        skip->setTitleColor(platform::Color::white());
        skip->setBackgroundColor(platform::Color::rgb(0.2, 0.2, 0.22));
        // The free top and left margins keep the button in the lower right corner when the view is
        // resized.
        skip->setAutoresizingMask(platform::AutoresizingMask::FlexibleTopMargin | platform::AutoresizingMask::FlexibleLeftMargin);
        skip->setAccessibilityIdentifier(kShareDestinationSkipIdentifier);
        // The search's view holds the button and the button this closure, so a strong reference to
        // the search would form a cycle and keep it alive.
        skip->addTarget(this, [weakSearch = std::weak_ptr(search)](TripActions& actions) {
            if (auto flow = weakSearch.lock())
                actions.didSkipShareYourRideDestinationViewController(*flow);
        }, platform::ControlEvent::TouchUpInside);
        search->view()->addSubview(skip);
        return search;
    }
    void dismissDestinationFlow(platform::ViewController& flow)
    {
        auto host = hostScreen();
        // Dismisses only when this very flow is on top of the request screen. Otherwise the call
        // could close some other screen that was presented since.
        if (host && host->presentedViewController().get() == &flow)
            host->dismissViewControllerAnimated(platform::Animated::Yes);
        // Cleared in either case, so a close reported later for the same flow is ignored.
        m_destinationFlow.reset();
    }
    void destinationFlowCancelled(RQModalViewController& modal)
    {
        // Stops a close that follows a chosen place or a skip: the reference is reset by then, and
        // the panel has to stay for the text that comes next.
        if (m_destinationFlow.lock().get() != &modal)
            return;
        dismissDestinationFlow(modal);
        m_panel->dismissViewAfterDelay(0);
    }

    // Prepares the text of share your ride after `delay` seconds: the ride's share link, asked of
    // the server unless the trip has one, then the text with it.
    void showShareYourRideTextMessageView(double delay)
    {
        // Asked again here because a skip or an accepted destination also leads to this point,
        // some time after the row was tapped.
        if (!platform::MessageComposeViewController::canSendText()) {
            m_panel->showShareYourRideErrorString(localized("share_error_sms"));
            return;
        }
        // Turns fractional seconds into the run loop's duration, 0.6 becoming 600 ms. A delay of 0
        // goes the same way.
        platform::dispatchAfterMain(std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(delay)),
            [weak = weakAs<TripActions>()] {
                if (auto self = weak.lock())
                    self->requestShareLink();
            });
    }
    void requestShareLink()
    {
        // With a link at hand no request is made, and the request's analytics are not recorded
        // either.
        if (RQTripRider::sharedInstance()->shareURLString()) {
            sendShareText();
            return;
        }
        auto analytics = RQSharedAnalyticsRider();
        analytics->logShareMyETARequest();
        analytics->registerEvent(RQAnalyticsEventComponents::tapEventWithName("share_eta_send"));
        const auto rider = RQSharedRider();
        // A request that a newer message replaced hears neither answer: the rider is told all the same.
        auto answered = std::make_shared<bool>(false);
        // The three callbacks below share this weak reference and the flag, so a pending request
        // does not keep the trip actions alive.
        auto weak = weakAs<TripActions>();
        RQServiceRider::sharedInstance()->shareYourRideWithToken(rider ? rider->token() : std::nullopt,
            RQUserLocation::sharedInstance()->location(),
            [weak, answered](const RQDispatchResponse& response) {
                // Acts only if neither of the two callbacks below has run, so one request reports
                // its failure once. Those two set the flag even when this object has gone.
                auto self = weak.lock();
                if (self && !*answered)
                    self->shareLinkFailed(response.statusCode);
            },
            [weak, answered](const RQDispatchResponse& response) {
                *answered = true;
                auto self = weak.lock();
                if (!self)
                    return;
                // A reply counted as successful may still carry an error in its body.
                // {"messageType":"Error","description":"No ride"} shows "No ride" on the panel;
                // without a text in "description" the general network error is shown.
                const auto* type = response.json ? platform::jsonFind(*response.json, "messageType") : nullptr;
                if (type && type->is_string() && type->get<std::string>() == "Error") {
                    RQSharedAnalyticsRider()->logShareMyETAErrorWithStatusCode(response.statusCode);
                    const auto* description = platform::jsonFind(*response.json, "description");
                    self->m_panel->showShareYourRideErrorString(description && description->is_string()
                            ? description->get<std::string>()
                            : localized("network_error"));
                    return;
                }
                RQSharedAnalyticsRider()->logShareMyETASuccessful();
                // The link is not taken from this reply here. sendShareText() reads it from the
                // shared trip and shows an error if the trip still has none.
                self->sendShareText();
            },
            [weak, answered](const RQDispatchResponse& response) {
                *answered = true;
                if (auto self = weak.lock())
                    self->shareLinkFailed(response.statusCode);
            });
    }
    void shareLinkFailed(int statusCode)
    {
        // The analytics keep the status code; the rider sees one general message whatever the code
        // was.
        RQSharedAnalyticsRider()->logShareMyETAErrorWithStatusCode(statusCode);
        m_panel->showShareYourRideErrorString(localized("network_error"));
    }
    // The ping may have brought the link meanwhile.
    void sendShareText()
    {
        const auto& link = RQTripRider::sharedInstance()->shareURLString();
        // The link is checked here as well, because after a request nothing up to this point has
        // made sure that the trip has one.
        if (!link) {
            m_panel->showShareYourRideErrorString(localized("network_error"));
            return;
        }
        auto controller = shareController();
        // Set before sending, because the panel closes on the delegate's call once the text's
        // screen is up.
        controller->setDelegate(std::weak_ptr<RQShareControllerDelegate>(self()));
        controller->setPresentingViewController(hostScreen());
        // The link fills the placeholder of the localized message, so translations decide where it
        // stands.
        controller->sendTextWithMessage(RQSharedLocalizationRider()->localizationForStringKey("share_your_ride_message", { *link }),
            RQRequestScreenShareController::kReasonShareYourRide, false, false);
    }
    // The screen's share controller, or the stand-in until its class comes.
    std::shared_ptr<RQRequestScreenShareController> shareController()
    {
        auto host = m_host.lock();
        // A host that is gone, has no controller or holds an object of another type gives null
        // here and leads to the fallback.
        if (auto controller = std::dynamic_pointer_cast<RQRequestScreenShareController>(host ? host->shareController() : nullptr))
            return controller;
        // Made on first use and then kept: the composer refers to it weakly, so a temporary would
        // be gone before the text is finished.
        if (!m_shareControllerStandIn)
            m_shareControllerStandIn = std::make_shared<ShareControllerStandIn>();
        return m_shareControllerStandIn;
    }

    // Set in create() and not replaced afterwards.
    std::shared_ptr<RQTripActionsView> m_panel;
    std::weak_ptr<RQRequestScreenTripActionsHost> m_host;
    // Empty while no destination step is open.
    std::weak_ptr<platform::ViewController> m_destinationFlow;
    std::shared_ptr<ShareControllerStandIn> m_shareControllerStandIn;
};

// Wraps the status view, which is created without a frame, so the screen has to place it. The trip
// is passed straight on.
class TripStatus final : public RQRequestScreenTripStatus {
public:
    TripStatus()
        : m_view(RQTripStatusView::create())
    {
    }
    std::shared_ptr<platform::View> view() override { return m_view; }
    void setTrip(const std::shared_ptr<RQTripRider>& trip) override { m_view->setTrip(trip); }

private:
    std::shared_ptr<RQTripStatusView> m_view;
};

} // namespace

// Keeps the digits and a leading "+", so " +44 (20) 7;1" becomes "+442071" and "1+2" becomes "12".
// Callers read an empty result as no number.
std::string RQDialableNumber(const std::string& number)
{
    std::string dialable;
    // Skips blanks so that a "+" after them still counts as leading. With any other character in
    // front, as in "(+1)", the plus is dropped and "1" remains.
    std::size_t start = number.find_first_not_of(" \t");
    if (start != std::string::npos && number[start] == '+')
        dialable.push_back('+');
    for (const char c : number) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            dialable.push_back(c);
    }
    // A "+" alone has size 1, which is not greater than 1, and text without digits has size 0, so
    // both come back empty.
    return dialable.size() > (dialable.starts_with('+') ? 1U : 0U) ? dialable : std::string();
}

// Has to run before the request screen builds its views. The closures capture nothing, so the
// shared seam can keep them for as long as it lives.
void RQInstallRequestScreenTripViews()
{
    auto& seam = RQRequestScreenSeam::shared();
    seam.makeDriverView = [](const platform::Rect& frame) -> std::shared_ptr<RQRequestScreenDriverCard> {
        // The screen gets the wrapper, and setDriverView() later recognises it by its type, so a
        // card made in another way would not open the panel.
        return std::make_shared<DriverCard>(RQDriverView::create(frame));
    };
    seam.makeTripActionsView = [](const platform::Rect& frame) -> std::shared_ptr<RQRequestScreenTripActions> {
        // The request screen keeps it: it answers the panel's rows for as long as the screen lives.
        return TripActions::create(frame);
    };
    seam.makeTripStatusView = []() -> std::shared_ptr<RQRequestScreenTripStatus> { return std::make_shared<TripStatus>(); };
    // The sound controller is looked up when tracking starts or stops, not at installation, so
    // composing the application does not touch it.
    seam.startPersonStatusSoundEffects = [] { RQPersonStatusSoundEffectController::sharedInstance()->startTracking(); };
    seam.stopPersonStatusSoundEffects = [] { RQPersonStatusSoundEffectController::sharedInstance()->stopTracking(); };
}

} // namespace rider
