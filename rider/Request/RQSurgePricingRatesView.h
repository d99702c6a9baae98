#pragma once

// The small card of the native surge screen with the product's surge-adjusted rates: the minimum
// fare on top, and below it the per-minute and per-distance rates on one line, with three equal
// gaps around them. The money texts are shown as the service wrote them. Main thread only.
//
//   auto rates = RQSurgePricingRatesView::create({ 56, 300, 263, 90 });
//   rates->updateForVehicleView(product);

#include "platform/ui/View.h"

#include <memory>

namespace platform {
class Label;
}

namespace rider {

class RQVehicleViewRider;

class RQSurgePricingRatesView : public platform::View {
public:
    static std::shared_ptr<RQSurgePricingRatesView> create(const platform::Rect& frame);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQSurgePricingRatesView(Passkey, const platform::Rect& frame);
    ~RQSurgePricingRatesView() override;

    // The amounts of the product's surge-adjusted rate (none clears them).
    void updateForVehicleView(const std::shared_ptr<RQVehicleViewRider>&);
    // The two fixed unit texts; the distance unit follows the last product shown.
    void updateStrings();
    void layoutSubviews() override;

    const std::shared_ptr<platform::Label>& minimumFareAmountLabel() const { return m_minimumFareAmountLabel; }
    const std::shared_ptr<platform::Label>& minimumFareDescriptionLabel() const { return m_minimumFareDescriptionLabel; }
    const std::shared_ptr<platform::Label>& ratePerMinuteLabel() const { return m_ratePerMinuteLabel; }
    const std::shared_ptr<platform::Label>& ratePerMinuteUnitLabel() const { return m_ratePerMinuteUnitLabel; }
    const std::shared_ptr<platform::Label>& ratePerDistanceLabel() const { return m_ratePerDistanceLabel; }
    const std::shared_ptr<platform::Label>& ratePerDistanceUnitLabel() const { return m_ratePerDistanceUnitLabel; }

private:
    void build();

    std::shared_ptr<platform::Label> m_minimumFareAmountLabel;
    std::shared_ptr<platform::Label> m_minimumFareDescriptionLabel;
    std::shared_ptr<platform::Label> m_ratePerMinuteLabel;
    std::shared_ptr<platform::Label> m_ratePerMinuteUnitLabel;
    std::shared_ptr<platform::Label> m_ratePerDistanceLabel;
    std::shared_ptr<platform::Label> m_ratePerDistanceUnitLabel;
    bool m_kilometres { false };
};

} // namespace rider
