#pragma once

// The fare comparison module of the product panel: a card with the selected product's arrival
// time and seats over a gauge of how dear it is beside the city's other products, and a button
// under it that asks for the product's fare estimate. Main thread only.
//
//   auto module = RQFareComparisonModule::create();
//   module->setComparedVehicleViews(city->orderedVehicleViews());
//   module->setEtaDictionary({ { "8", 3 } });
//   module->setVehicleView(product);

#include "platform/ui/ViewController.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Control;
class GradientLayer;
class Layer;
} // namespace platform

namespace rider {

class RQButton;
class RQFareComparisonGraphView;
class RQFareComparisonLabelView;
class RQVehicleViewRider;

class RQFareComparisonModule : public platform::ViewController {
public:
    using VehicleViews = std::vector<std::shared_ptr<RQVehicleViewRider>>;

    static constexpr double kHeight = 213;
    static constexpr double kButtonHeight = 40;
    static constexpr double kCardInset = 30;
    static constexpr const char* kFareEstimateButtonIdentifier = "fare estimate button";

    static std::shared_ptr<RQFareComparisonModule> create();
    RQFareComparisonModule();
    ~RQFareComparisonModule() override;

    static platform::Color borderColor();
    static double borderWidth() { return 1; }

    // The amount a fare text gives ("$1,234.50" -> 1234.5); none without digits.
    static std::optional<double> fareAmount(const std::string&);
    // Where the product's minimum fare stands against the dearest minimum fare of `others`
    // (0 to 1); none when a fare cannot be read.
    static std::optional<double> comparisonValue(const RQVehicleViewRider&, const VehicleViews& others);

    const std::shared_ptr<RQButton>& fareEstimateButton() const { return m_fareEstimateButton; }
    const std::shared_ptr<RQFareComparisonGraphView>& graphView() const { return m_graphView; }
    const std::shared_ptr<platform::View>& background() const { return m_background; }
    const std::shared_ptr<RQFareComparisonLabelView>& leftLabel() const { return m_leftLabel; }
    const std::shared_ptr<RQFareComparisonLabelView>& rightLabel() const { return m_rightLabel; }
    const std::shared_ptr<platform::View>& topContainerView() const { return m_topContainerView; }

    // Product id (as text) to its arrival in minutes; the shown product's arrival follows it.
    const std::map<std::string, double>& etaDictionary() const { return m_etaDictionary; }
    void setEtaDictionary(const std::map<std::string, double>&);
    const std::shared_ptr<RQVehicleViewRider>& vehicleView() const { return m_vehicleView; }
    // The figures and the gauge change when the product's identifier does.
    void setVehicleView(const std::shared_ptr<RQVehicleViewRider>&);
    // The products the gauge compares with.
    void setComparedVehicleViews(const VehicleViews&);
    // Runs when the rider asks for the fare estimate of the shown product.
    void setFareEstimateHandler(std::function<void(RQFareComparisonModule&)> handler) { m_fareEstimateHandler = std::move(handler); }

    // ViewController
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void updateViewsForVehicleViewPropertiesChanged(bool animated);
    void updateEtaText(bool animated);
    std::string capacityText() const;
    void fareButtonAction(platform::Control&);

    std::shared_ptr<RQButton> m_fareEstimateButton;
    std::shared_ptr<RQFareComparisonGraphView> m_graphView;
    std::shared_ptr<platform::View> m_background;
    std::shared_ptr<platform::View> m_horizontalSeparatorLine;
    std::shared_ptr<platform::View> m_verticalSeparatorLine;
    std::shared_ptr<RQFareComparisonLabelView> m_leftLabel;
    std::shared_ptr<RQFareComparisonLabelView> m_rightLabel;
    std::shared_ptr<platform::View> m_topContainerView;
    std::shared_ptr<platform::GradientLayer> m_buttonGradientLayer;
    std::shared_ptr<platform::Layer> m_backgroundLayer;
    std::shared_ptr<platform::Layer> m_backgroundTintLayer;
    std::shared_ptr<RQVehicleViewRider> m_vehicleView;
    std::map<std::string, double> m_etaDictionary;
    VehicleViews m_comparedVehicleViews;
    std::function<void(RQFareComparisonModule&)> m_fareEstimateHandler;
};

} // namespace rider
