#pragma once

// A layer filled with a gradient over its bounds. Points are unit coordinates of the bounds
// ((0, 0) top-left, (1, 1) bottom-right). Axial gradients run from startPoint to endPoint; radial
// ones spread from startPoint out to an ellipse through endPoint.
//
//   auto fade = platform::GradientLayer::create();
//   fade->setColors({ platform::Color::white().withAlpha(0), platform::Color::white() });
//
// Key paths: "colors", "locations", "startPoint", "endPoint".

#include "platform/graphics/Context.h"
#include "platform/ui/Layer.h"

namespace platform {

class GradientLayer : public Layer {
public:
    enum class Type { Axial, Radial };

    static std::shared_ptr<GradientLayer> create();
    GradientLayer();

    const std::vector<Color>& colors() const { return m_gradient.colors; }
    void setColors(std::vector<Color>);
    // One per colour from 0 to 1, or empty to spread the colours evenly.
    const std::vector<double>& locations() const { return m_gradient.locations; }
    void setLocations(std::vector<double>);
    Point startPoint() const { return m_gradient.startPoint; }
    void setStartPoint(Point);
    Point endPoint() const { return m_gradient.endPoint; }
    void setEndPoint(Point);
    Type type() const { return m_gradient.type; }
    void setType(Type);

    // Layer
    std::optional<AnimationValue> valueForKey(std::string_view key) const override;
    void setValueForKey(std::string_view key, const AnimationValue&) override;
    bool isAnimatableKey(std::string_view key) const override;
    void drawInContext(Context&) const override;
    OwnDrawing ownDrawing() const override;

protected:
    // The colours at their locations: the given ones when there is one per colour, else spread
    // evenly from 0 to 1.
    Gradient stops() const;
    std::shared_ptr<Layer> makeEmptyCopy() const override;
    void copyPropertiesTo(Layer&) const override;

private:
    struct GradientProperties {
        std::vector<Color> colors;
        std::vector<double> locations;
        Point startPoint { 0.5, 0 };
        Point endPoint { 0.5, 1 };
        Type type { Type::Axial };
    };
    GradientProperties m_gradient;
};

} // namespace platform
