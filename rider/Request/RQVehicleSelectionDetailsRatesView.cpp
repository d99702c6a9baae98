#include "rider/Request/RQVehicleSelectionDetailsRatesView.h"

#include "rider/Models/RQVehicleViewRider.h"
#include "rider/UI/RQButton.h"

namespace rider {

std::shared_ptr<RQVehicleSelectionDetailsRatesView> RQVehicleSelectionDetailsRatesView::create(const platform::Rect& frame)
{
    return std::make_shared<RQVehicleSelectionDetailsRatesView>(Passkey {}, frame);
}

RQVehicleSelectionDetailsRatesView::RQVehicleSelectionDetailsRatesView(Passkey, const platform::Rect& frame)
    : View(frame)
{
}

RQVehicleSelectionDetailsRatesView::~RQVehicleSelectionDetailsRatesView() = default;
void RQVehicleSelectionDetailsRatesView::updateForVehicleView(const std::shared_ptr<RQVehicleViewRider>& v, bool) { m_vehicleView = v; }
void RQVehicleSelectionDetailsRatesView::setEtaDictionary(RQEtaDictionary d) { m_etaDictionary = std::move(d); }
const char* RQVehicleSelectionDetailsRatesView::defaultFareDetailsURLString() { return "https://www.tavo.example/fares"; }
bool RQVehicleSelectionDetailsRatesView::pointInside(platform::Point, const platform::Event*) const { return false; }
std::string RQVehicleSelectionDetailsRatesView::accessibilityLabel() const { return {}; }
std::string RQVehicleSelectionDetailsRatesView::accessibilityValue() const { return {}; }

} // namespace rider
