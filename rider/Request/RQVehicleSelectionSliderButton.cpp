#include "rider/Request/RQVehicleSelectionSliderButton.h"

#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "rider/UI/RQSpinnerView.h"

namespace rider {

std::shared_ptr<RQVehicleSelectionSliderButton> RQVehicleSelectionSliderButton::create(const platform::Rect& frame, int schema)
{
    return std::make_shared<RQVehicleSelectionSliderButton>(Passkey {}, frame, schema);
}

RQVehicleSelectionSliderButton::RQVehicleSelectionSliderButton(Passkey, const platform::Rect& frame, int schema)
    : View(frame)
    , m_schema(schema)
{
}

RQVehicleSelectionSliderButton::~RQVehicleSelectionSliderButton() = default;
void RQVehicleSelectionSliderButton::setIcon(std::shared_ptr<const platform::Image> image, bool available)
{
    m_iconImage = std::move(image);
    m_isAvailable = available;
}
bool RQVehicleSelectionSliderButton::isSpinnerVisible() const { return m_spinnerView && !m_spinnerView->isHidden(); }
void RQVehicleSelectionSliderButton::setSpinnerVisible(bool) { }
void RQVehicleSelectionSliderButton::setHighlighted(bool highlighted) { m_highlighted = highlighted; }
std::optional<std::string> RQVehicleSelectionSliderButton::knobImageName() const { return std::nullopt; }
void RQVehicleSelectionSliderButton::handleTap() { }
void RQVehicleSelectionSliderButton::handleLongPressBegan() { }
void RQVehicleSelectionSliderButton::handlePanBegan() { }
void RQVehicleSelectionSliderButton::handlePanChanged(double) { }
void RQVehicleSelectionSliderButton::handlePanEnded() { }
void RQVehicleSelectionSliderButton::touchesBegan(const platform::TouchSet& t, const platform::Event& e) { View::touchesBegan(t, e); }
void RQVehicleSelectionSliderButton::touchesEnded(const platform::TouchSet& t, const platform::Event& e) { View::touchesEnded(t, e); }
void RQVehicleSelectionSliderButton::touchesCancelled(const platform::TouchSet& t, const platform::Event& e) { View::touchesCancelled(t, e); }
void RQVehicleSelectionSliderButton::buildGestures() { }
void RQVehicleSelectionSliderButton::updateImage() { }

} // namespace rider
