#pragma once

// A view whose look is set through properties: a linear gradient over its bounds (`colors`,
// `locations`), a corner radius, a border and a background colour, all on its layer.
//
//   auto panel = rider::RQStylizedView::create(frame);
//   panel->setColors({ RQColor::tavoGrey40(), platform::Color::white() });
//   panel->setCornerRadius(4);

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <vector>

namespace platform {
class GradientLayer;
} // namespace platform

namespace rider {

class RQStylizedView : public platform::View {
public:
    static std::shared_ptr<RQStylizedView> create(const platform::Rect& frame = {});
    explicit RQStylizedView(const platform::Rect& frame);
    ~RQStylizedView() override;

    const std::vector<platform::Color>& colors() const { return m_colors; }
    void setColors(std::vector<platform::Color>);
    const std::vector<double>& locations() const { return m_locations; }
    void setLocations(std::vector<double>);
    double cornerRadius() const;
    void setCornerRadius(double);
    double borderWidth() const;
    void setBorderWidth(double);
    const std::optional<platform::Color>& borderColor() const { return m_borderColor; }
    void setBorderColor(std::optional<platform::Color>);
    // The background colour is the view's own, which goes straight to the layer.

    const std::shared_ptr<platform::GradientLayer>& gradientLayer() const { return m_gradientLayer; }
    void setGradientLayer(std::shared_ptr<platform::GradientLayer>);

    // View
    void layoutSubviews() override;

private:
    std::vector<platform::Color> m_colors;
    std::vector<double> m_locations;
    std::optional<platform::Color> m_borderColor;
    std::shared_ptr<platform::GradientLayer> m_gradientLayer;
};

} // namespace rider
