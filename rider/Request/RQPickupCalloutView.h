#pragma once

// The speech bubble over the pickup pin while the rider is looking: the product's "set pickup"
// wording with the nearest vehicle's ETA in a small spinner on the left and an arrow on the
// right. A tap asks the delegate to start the confirmation. Once an ETA is known and no vehicle
// of the product is near, it shows the product's none-available text alone, without spinner and
// arrow. It sizes itself to its text (at most 304 points wide), stays centred in its superview,
// takes touches only inside its bubble and looks pressed while a finger is down on it.
// Main thread only.
//
//   auto callout = rider::RQPickupCalloutView::create({ 0, 100, 0, 0 });
//   mapOverlay->addSubview(callout);
//   callout->setDelegate(screen);                       // hears pickupCalloutAction
//   callout->setTitle("SET PICKUP LOCATION");
//   callout->setEta("4 min", 3, true);                  // "4" over "MIN" in the spinner

#include "rider/UI/RQTouchableView.h"

#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class ImageView;
class Label;
} // namespace platform

namespace rider {

class RQEtaSpinnerView;
class RQPickupCalloutView;

// Every operation is optional.
class RQPickupCalloutViewDelegate {
public:
    virtual ~RQPickupCalloutViewDelegate() = default;
    // The rider tapped the callout (and no one cancelled the touch).
    virtual void pickupCalloutAction(RQPickupCalloutView&) { }
};

class RQPickupCalloutView : public platform::View, public RQTouchableViewDelegate {
public:
    static constexpr double kHeight = 55;
    static constexpr double kMaximumWidth = 304;
    // Room beside the text: the spinner and the arrow, or the bubble's ends alone.
    static constexpr double kSideSpaceWithVehicles = 86;
    static constexpr double kSideSpaceWithoutVehicles = 34;
    static constexpr const char* kAccessibilityIdentifier = "set pickup location button";
    // The tap's analytics event.
    static constexpr const char* kTapEventName = "set_pickup_location_pin";

    // The frame's origin stays; the size becomes (0, 55) until the text sizes it.
    static std::shared_ptr<RQPickupCalloutView> create(const platform::Rect& frame);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQPickupCalloutView(Passkey, const platform::Rect& frame);
    ~RQPickupCalloutView() override;

    std::shared_ptr<RQPickupCalloutViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQPickupCalloutViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // The text shown while vehicles are available. Setting the same title again does nothing.
    const std::string& title() const { return m_title; }
    void setTitle(const std::string& title) { setTitle(title, false); }
    void setTitle(const std::string& title, bool animated);

    // The product's short description (kept only to notice a change of product) and the text
    // shown when the ETA is known and no vehicle is near.
    void setVehicleViewDescription(const std::string& description, const std::string& noneAvailable, bool animated);
    const std::string& vehicleViewDescription() const { return m_vehicleViewDescription; }
    const std::string& noneAvailableString() const { return m_noneAvailableString; }

    // The nearest vehicle's ETA as minutes ("4 min") and how many of the product's vehicles are
    // near; a count of 0 shows the none-available text.
    void setEta(const std::string& eta, int nearbyVehicleViewCount, bool animated);
    // Back to the title with the waiting spinner.
    void clearEta(bool animated);
    bool isEtaSet() const { return m_isEtaSet; }
    const std::string& etaString() const { return m_etaString; }
    int nearbyVehicleViewCount() const { return m_nearbyVehicleViewCount; }
    // An ETA is set for no vehicle at all.
    bool shouldShowNoVehiclesMessage() const { return m_isEtaSet && m_nearbyVehicleViewCount == 0; }

    // The hidden flag changes at once; the alpha follows, faded over 0.2 seconds when animated.
    // Nothing happens when the view is already in that state.
    void setHidden(bool hidden) override { setHidden(hidden, false); }
    void setHidden(bool hidden, bool animated);

    // The touch in progress, if any, will not fire the action when it lifts (the map under the
    // callout took it, say). The next touch fires normally.
    void cancelCurrentTouch();

    // Sizes and centres the callout for its current text.
    void updateStrings();

    // Released (true) or pressed (false) look.
    bool isCalloutStateUp() const { return m_calloutStateUp; }

    const std::shared_ptr<platform::Label>& textLabel() const { return m_textLabel; }
    const std::shared_ptr<RQEtaSpinnerView>& etaSpinnerView() const { return m_etaSpinnerView; }
    const std::shared_ptr<platform::View>& arrowView() const { return m_arrowView; }
    const std::shared_ptr<platform::ImageView>& leftCalloutImage() const { return m_leftCalloutImage; }
    const std::shared_ptr<platform::ImageView>& rightCalloutImage() const { return m_rightCalloutImage; }
    // The touch area with the bubble's outline as its path; none before the first text layout.
    const std::shared_ptr<RQTouchableView>& touchableView() const { return m_touchableView; }

    // Only points inside the bubble's outline count.
    bool pointInside(platform::Point, const platform::Event*) const override;
    // The text, then the spinner's ETA ("SET PICKUP LOCATION, ETA 4 min").
    std::string accessibilityLabel() const override;
    void didMoveToSuperview() override;

    void touchableViewTouchDown(RQTouchableView&) override;
    void touchableViewTouchUp(RQTouchableView&) override;
    void touchableViewAction(RQTouchableView&) override;

private:
    void buildParts();
    void updateStringsAnimated(bool animated);
    void updateCalloutElementsAnimated(bool animated);
    void showCalloutUpState();
    void showCalloutDownState();

    std::weak_ptr<RQPickupCalloutViewDelegate> m_delegate;
    std::string m_title;
    std::string m_vehicleViewDescription;
    std::string m_noneAvailableString;
    std::string m_etaString;
    bool m_isEtaSet { false };
    int m_nearbyVehicleViewCount { 0 };
    bool m_calloutStateUp { true };
    bool m_skipThisTouch { false };
    std::shared_ptr<platform::ImageView> m_leftCalloutImage;
    std::shared_ptr<platform::ImageView> m_rightCalloutImage;
    std::shared_ptr<platform::Label> m_textLabel;
    std::shared_ptr<RQEtaSpinnerView> m_etaSpinnerView;
    std::shared_ptr<platform::View> m_arrowView;
    std::shared_ptr<RQTouchableView> m_touchableView;
};

} // namespace rider
