#pragma once

// The rate card of the product picker: for one product, a dark surge header while it surges, a row
// of ETA, minimum fare and capacity, and below it either the product's rates (base fare, per-minute
// and per-distance rates with their speed thresholds, safe rides fee, surge explanation) or a fare
// message with a link to the product's fare page. Money texts come formatted from the service and
// are shown unchanged; the card formats only capacity, speed thresholds, the distance unit and the
// ETA placeholder. A change of product animates in four steps: fade out, new texts, new layout,
// fade in. Only the card itself takes touches. Main thread only.
//
//   auto card = RQVehicleSelectionDetailsRatesView::create({ 0, 0, 375, 0 });
//   card->setEtaDictionary({ { "8", "3 min" } });
//   card->updateForVehicleView(product, false);

#include "platform/ui/View.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Control;
class ImageView;
class Label;
} // namespace platform

namespace rider {

class RQButton;
class RQVehicleSelectionDetailsRatesView;
class RQVehicleViewRider;

// ETA text by product identifier (as text), as the request screen builds it from the nearby
// vehicles.
using RQEtaDictionary = std::map<std::string, std::string>;

class RQVehicleSelectionDetailsRatesViewDelegate {
public:
    virtual ~RQVehicleSelectionDetailsRatesViewDelegate() = default;
    // The card asks to be closed.
    virtual void vehicleSelectionDetailsRatesViewCanceled(RQVehicleSelectionDetailsRatesView&) = 0;
};

class RQVehicleSelectionDetailsRatesView : public platform::View {
public:
    static constexpr double kCardWidth = 280;
    static constexpr double kSurgeHeaderHeight = 77;
    static constexpr double kTopHalfHeight = 62;

    static std::shared_ptr<RQVehicleSelectionDetailsRatesView> create(const platform::Rect& frame);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQVehicleSelectionDetailsRatesView(Passkey, const platform::Rect& frame);
    ~RQVehicleSelectionDetailsRatesView() override;

    // Shows the product (none clears the texts). The first update is never animated.
    void updateForVehicleView(const std::shared_ptr<RQVehicleViewRider>&, bool animated);
    const std::shared_ptr<RQVehicleViewRider>& vehicleView() const { return m_vehicleView; }
    bool isUpdatingVehicleView() const { return m_isUpdatingVehicleView; }

    const RQEtaDictionary& etaDictionary() const { return m_etaDictionary; }
    // Refreshes the ETA at once unless an update is running (which then picks it up).
    void setEtaDictionary(RQEtaDictionary);

    const std::shared_ptr<platform::View>& ratesView() const { return m_ratesView; }
    void setRatesView(std::shared_ptr<platform::View> v) { m_ratesView = std::move(v); }
    std::weak_ptr<RQVehicleSelectionDetailsRatesViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQVehicleSelectionDetailsRatesViewDelegate> d) { m_delegate = std::move(d); }

    // The address the fare details link opens when a product names none.
    static const char* defaultFareDetailsURLString();

    // The card's parts, for the hosts' layout and for tests.
    struct Parts {
        std::shared_ptr<platform::View> containerShadowView;
        std::shared_ptr<platform::View> surgeView;
        std::shared_ptr<platform::ImageView> surgeIconImageView;
        std::shared_ptr<platform::Label> surgeMultiplierLabel;
        std::shared_ptr<platform::Label> surgeMultiplierTimesLabel;
        std::shared_ptr<platform::Label> normalFareLabel;
        std::shared_ptr<platform::View> ratesTopHalfView;
        std::shared_ptr<platform::Label> etaLabel;
        std::shared_ptr<platform::Label> minimumFareLabel;
        std::shared_ptr<platform::Label> maximumSizeLabel;
        std::shared_ptr<platform::View> ratesBackgroundView;
        std::shared_ptr<platform::View> ratesDataView;
        std::shared_ptr<platform::Label> ratePerMinuteLabel;
        std::shared_ptr<platform::Label> ratePerMinuteUnitLabel;
        std::shared_ptr<platform::Label> ratePerDistanceLabel;
        std::shared_ptr<platform::Label> ratePerDistanceUnitLabel;
        std::shared_ptr<platform::Label> baseFareLabel;
        std::shared_ptr<platform::Label> baseFareUnitLabel;
        std::shared_ptr<platform::Label> andOrLabel;
        std::shared_ptr<platform::Label> belowThresholdSpeedLabel;
        std::shared_ptr<platform::Label> aboveThresholdSpeedLabel;
        std::shared_ptr<platform::Label> safeRidesFeeLabel;
        std::shared_ptr<platform::Label> safeRidesFeeUnitLabel;
        std::shared_ptr<platform::View> adjustedRatesSurgeDivider;
        std::shared_ptr<platform::Label> adjustedRatesSurgeLabel;
        std::shared_ptr<platform::View> baseFareSeparatorView;
        std::shared_ptr<platform::View> safeRidesFeeSeparatorView;
        std::shared_ptr<platform::Label> fareMessageLabel;
        std::shared_ptr<RQButton> fareDetailsURLButton;
    };
    const Parts& parts() const { return m_parts; }

    // View: only the card takes touches.
    bool pointInside(platform::Point, const platform::Event*) const override;
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;
    std::string accessibilityValue() const override;

private:
    void build();
    void updateETALabel();
    bool shouldUseFareMessage() const;
    void fareDetailsURLButtonTouchUpInside(platform::Control&);
    void fadeOut();
    void setTexts();
    void layOut();
    void fadeIn();
    void finishUpdate();

    std::shared_ptr<RQVehicleViewRider> m_vehicleView;
    bool m_hasBeenLayedOutYet { false };
    bool m_isUpdatingVehicleView { false };
    Parts m_parts;
    std::shared_ptr<platform::View> m_ratesView;
    std::weak_ptr<RQVehicleSelectionDetailsRatesViewDelegate> m_delegate;
    RQEtaDictionary m_etaDictionary;
};

} // namespace rider
