#include "rider/Request/RQVehicleSelectionSliderLabelView.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace rider {

std::shared_ptr<RQVehicleSelectionSliderLabelView> RQVehicleSelectionSliderLabelView::create(const platform::Rect& frame, double fontSize)
{
    return std::make_shared<RQVehicleSelectionSliderLabelView>(Passkey {}, frame, fontSize);
}

RQVehicleSelectionSliderLabelView::RQVehicleSelectionSliderLabelView(Passkey, const platform::Rect& frame, double)
    : View(frame)
    , m_surgeIcon(platform::ImageView::create())
    , m_label(platform::Label::create())
{
}

RQVehicleSelectionSliderLabelView::~RQVehicleSelectionSliderLabelView() = default;
std::string RQVehicleSelectionSliderLabelView::text() const { return m_label->text(); }
void RQVehicleSelectionSliderLabelView::setText(const std::string& text) { m_label->setText(text); }
platform::Font RQVehicleSelectionSliderLabelView::font() const { return m_label->font(); }
void RQVehicleSelectionSliderLabelView::setTextColor(std::optional<platform::Color> color) { m_textColor = std::move(color); }
void RQVehicleSelectionSliderLabelView::setIsAvailable(bool available) { m_isAvailable = available; }
bool RQVehicleSelectionSliderLabelView::isSurgeIconVisible() const { return !m_surgeIcon->isHidden(); }
void RQVehicleSelectionSliderLabelView::setSurgeIconVisible(bool visible) { m_surgeIcon->setHidden(!visible); }
void RQVehicleSelectionSliderLabelView::layoutSubviews() { View::layoutSubviews(); }
void RQVehicleSelectionSliderLabelView::updateColors() { }

} // namespace rider
