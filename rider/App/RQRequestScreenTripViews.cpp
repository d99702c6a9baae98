#include "rider/App/RQRequestScreenTripViews.h"

#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/App/RQModalPlaceholderViewController.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQDriver.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/RQVehicleView.h"
#include "rider/Models/StringAdditions.h"
#include "rider/Request/RQRequestScreenSeam.h"
#include "rider/Trip/RQDriverView.h"
#include "rider/Trip/RQPersonStatusSoundEffectController.h"
#include "rider/Trip/RQTripActionsView.h"
#include "rider/Trip/RQTripStatusView.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQButton.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <cctype>
#include <chrono>

namespace rider {

namespace {

using namespace std::chrono_literals;

// The panel closes this long after it handed the rider over to another screen or application.
constexpr double kDismissAfterHandOver = 0.3;

class DriverCard final : public RQRequestScreenDriverCard {
public:
    explicit DriverCard(std::shared_ptr<RQDriverView> card)
        : m_card(std::move(card))
    {
    }
    std::shared_ptr<platform::View> view() override { return m_card; }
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
        auto copy = RQDriverView::create(m_card->frame());
        const auto& trip = RQTripRider::sharedInstance();
        copy->updateWithDriver(trip->driver(), trip->vehicle(), false, false);
        if (m_card->isCurrentlyShowingVehiclePictureView())
            copy->showVehiclePictureAnimated(false);
        copy->setUserInteractionEnabled(false);
        copy->setAccessibilityElementsHidden(true);
        return copy;
    }
    const std::shared_ptr<RQDriverView>& card() const { return m_card; }

private:
    std::shared_ptr<RQDriverView> m_card;
};

// The request screen's side of the panel: it opens the panel from the card and answers its rows.
// The request screen owns it; the panel and the card hold it weakly.
class TripActions final : public platform::Object,
                          public RQRequestScreenTripActions,
                          public RQTripActionsViewDelegate,
                          public RQDriverViewDelegate {
public:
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
        auto* ours = dynamic_cast<DriverCard*>(card.get());
        if (!ours) {
            platform::log("trip actions: the driver card is not the application's; its button opens nothing");
            return;
        }
        m_panel->setDriverView(ours->card());
        ours->card()->setDelegate(std::weak_ptr<RQDriverViewDelegate>(std::static_pointer_cast<TripActions>(shared_from_this())));
        // The screen's content behind the panel: the panel itself never blurs into its own backdrop.
        if (auto screen = m_panel->superview())
            m_panel->setViewToBlurForBackground(screen->subviews().empty() ? nullptr : screen->subviews().front());
    }
    void dismissAfterDelay(double seconds) override { m_panel->dismissViewAfterDelay(seconds); }

    // RQDriverViewDelegate
    void driverViewDidClickContactButton(RQDriverView& card) override { m_panel->showViewFromButton(card.tripActionsButton()); }

    // RQTripActionsViewDelegate
    void tripActionsViewDidClickCallDriverButton(RQTripActionsView&) override
    {
        const auto number = driverNumber();
        if (!number) {
            showNotSupported();
            return;
        }
        platform::Application::shared().openURL("tel:" + *number);
        m_panel->dismissViewAfterDelay(kDismissAfterHandOver);
        RQSharedAnalyticsRider()->registerEvent(RQAnalyticsEventComponents::tapEventWithName("contact_driver_text"));
        RQSharedAnalyticsRider()->logDriverContactWithMethod(0);
    }
    void tripActionsViewDidClickMessageDriverButton(RQTripActionsView&) override
    {
        const auto number = driverNumber();
        if (!number) {
            showNotSupported();
            return;
        }
        platform::Application::shared().openURL("sms:" + *number);
        m_panel->dismissViewAfterDelay(kDismissAfterHandOver);
        RQSharedAnalyticsRider()->logDriverContactWithMethod(1);
    }
    void tripActionsViewDidClickPaymentButton(RQTripActionsView&) override
    {
        std::shared_ptr<RQVehicleView> product;
        const auto& id = RQTripRider::sharedInstance()->vehicleViewId();
        const auto& views = RQSharedCityRider()->vehicleViews();
        if (id && views) {
            if (auto found = views->find(RQTextOfValue(*id)); found != views->end())
                product = found->second;
        }
        const auto& make = RQTripActionsScreensSeam::shared().makeTripPaymentViewController;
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
        const bool hasDestination = RQTripRider::sharedInstance()->destinationLocation() != nullptr;
        const auto& make = RQTripActionsScreensSeam::shared().makeShareYourRideViewController;
        present(make ? make.function()(hasDestination) : nullptr,
            hasDestination ? "RQShareController" : "RQShareYourRideDestinationFlowViewController");
    }
    void tripActionsViewDidCancelTrip(RQTripActionsView&) override { m_panel->dismissViewAfterDelay(0); }

private:
    static std::optional<std::string> driverNumber()
    {
        const auto& driver = RQTripRider::sharedInstance()->driver();
        if (!driver)
            return std::nullopt;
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
        auto localization = RQSharedLocalizationRider();
        RQAlertController::alertControllerWithTitle(localization->localizationForStringKey("alert"),
            localization->localizationForStringKey("feature_not_supported_message"), 0)
            ->show();
    }
    // Presents `screen` (a labelled stand-in named `className` when none) over the request screen.
    void present(std::shared_ptr<platform::ViewController> screen, const char* className)
    {
        auto host = m_panel->superview() ? m_panel->superview()->owningViewController() : nullptr;
        if (!host) {
            platform::log(std::string("trip actions: no screen to present ") + className + " on");
            return;
        }
        if (!screen)
            screen = RQModalPlaceholderViewController::create(className);
        host->presentViewController(std::move(screen), platform::Animated::Yes);
    }

    std::shared_ptr<RQTripActionsView> m_panel;
};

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

std::string RQDialableNumber(const std::string& number)
{
    std::string dialable;
    std::size_t start = number.find_first_not_of(" \t");
    if (start != std::string::npos && number[start] == '+')
        dialable.push_back('+');
    for (const char c : number) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            dialable.push_back(c);
    }
    return dialable.size() > (dialable.starts_with('+') ? 1U : 0U) ? dialable : std::string();
}

void RQInstallRequestScreenTripViews()
{
    auto& seam = RQRequestScreenSeam::shared();
    seam.makeDriverView = [](const platform::Rect& frame) -> std::shared_ptr<RQRequestScreenDriverCard> {
        return std::make_shared<DriverCard>(RQDriverView::create(frame));
    };
    seam.makeTripActionsView = [](const platform::Rect& frame) -> std::shared_ptr<RQRequestScreenTripActions> {
        // The request screen keeps it: it answers the panel's rows for as long as the screen lives.
        return TripActions::create(frame);
    };
    seam.makeTripStatusView = []() -> std::shared_ptr<RQRequestScreenTripStatus> { return std::make_shared<TripStatus>(); };
    seam.startPersonStatusSoundEffects = [] { RQPersonStatusSoundEffectController::sharedInstance()->startTracking(); };
    seam.stopPersonStatusSoundEffects = [] { RQPersonStatusSoundEffectController::sharedInstance()->stopTracking(); };
}

} // namespace rider
