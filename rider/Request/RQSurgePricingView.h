#pragma once

// The content of the native surge screen on a white background: a sentence about the surge, a
// dark circle with the product's picture and the multiplier over the words for the normal fare,
// the surge-adjusted rates, the time the rate holds and, at the bottom, Continue and (when the
// service allows it) a button that asks to hear when the surge drops. Both buttons go to the
// delegate with the fare id. The frame is fixed when the view is built. Main thread only.
//
//   auto pricing = RQSurgePricingView::create(frame, product, surge, fareId);
//   pricing->setDelegate(self);

#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace platform {
class Control;
class ImageView;
class Label;
} // namespace platform

namespace rider {

class RQButton;
class RQSurgePricingRatesView;
class RQSurgePricingView;
class RQSurgeRider;
class RQVehicleViewRider;

class RQSurgePricingViewDelegate {
public:
    virtual ~RQSurgePricingViewDelegate() = default;
    virtual void surgePricingViewDidPressContinue(RQSurgePricingView&, std::optional<std::int64_t> fareId) = 0;
    virtual void surgePricingViewDidPressPushNotificationsButton(RQSurgePricingView&, std::optional<std::int64_t> fareId) = 0;
};

class RQSurgePricingView : public platform::View {
public:
    static constexpr const char* kContinueButtonAccessibilityIdentifier = "surge.continue";
    static constexpr const char* kNotifyButtonAccessibilityIdentifier = "surge.notify";

    static std::shared_ptr<RQSurgePricingView> create(const platform::Rect& frame,
        std::shared_ptr<RQVehicleViewRider> vehicleView, std::shared_ptr<RQSurgeRider> surge, std::optional<std::int64_t> fareId);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQSurgePricingView(Passkey, const platform::Rect& frame, std::shared_ptr<RQVehicleViewRider> vehicleView,
        std::shared_ptr<RQSurgeRider> surge, std::optional<std::int64_t> fareId);
    ~RQSurgePricingView() override;

    // Every localized text, and the description fitted anew.
    void updateStrings();

    std::weak_ptr<RQSurgePricingViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQSurgePricingViewDelegate> d) { m_delegate = std::move(d); }
    const std::optional<std::int64_t>& fareId() const { return m_fareId; }

    const std::shared_ptr<platform::View>& circleView() const { return m_circleView; }
    const std::shared_ptr<platform::ImageView>& vehicleImageView() const { return m_vehicleImageView; }
    const std::shared_ptr<platform::Label>& descriptionLabel() const { return m_descriptionLabel; }
    const std::shared_ptr<platform::Label>& multiplierLabel() const { return m_multiplierLabel; }
    const std::shared_ptr<platform::Label>& multiplierDescriptionLabel() const { return m_multiplierDescriptionLabel; }
    const std::shared_ptr<RQSurgePricingRatesView>& ratesView() const { return m_ratesView; }
    const std::shared_ptr<platform::Label>& rateExpirationLabel() const { return m_rateExpirationLabel; }
    const std::shared_ptr<RQButton>& continueButton() const { return m_continueButton; }
    // Both none without drop notifications.
    const std::shared_ptr<platform::Label>& orLabel() const { return m_orLabel; }
    const std::shared_ptr<RQButton>& pushNotificationsButton() const { return m_pushNotificationsButton; }

private:
    void build();
    void continueButtonPressed(platform::Control&);
    void pushNotificationsButtonPressed(platform::Control&);
    void setDescriptionText();

    std::shared_ptr<RQSurgeRider> m_surge;
    std::shared_ptr<RQVehicleViewRider> m_vehicleView;
    std::shared_ptr<platform::View> m_circleView;
    std::shared_ptr<platform::ImageView> m_vehicleImageView;
    std::shared_ptr<platform::Label> m_descriptionLabel;
    std::shared_ptr<platform::Label> m_multiplierLabel;
    std::shared_ptr<platform::Label> m_multiplierDescriptionLabel;
    std::shared_ptr<RQSurgePricingRatesView> m_ratesView;
    std::shared_ptr<platform::Label> m_rateExpirationLabel;
    std::shared_ptr<RQButton> m_continueButton;
    std::shared_ptr<platform::Label> m_orLabel;
    std::shared_ptr<RQButton> m_pushNotificationsButton;
    std::optional<std::int64_t> m_fareId;
    std::weak_ptr<RQSurgePricingViewDelegate> m_delegate;
};

} // namespace rider
