#pragma once

// A layer that draws a path: filled, stroked, or both. strokeStart and strokeEnd (fractions of
// the outline's length) draw only part of the stroke, which is how progress rings animate.
//
//   auto ring = platform::ShapeLayer::create();
//   ring->setPath(platform::Path::circle({ 20, 20 }, 18));
//   ring->setFillColor(platform::Color::clear());
//   ring->setStrokeColor(accent);
//   ring->setLineWidth(3);
//   ring->setStrokeEnd(0.25);
//
// Key paths: "path", "fillColor", "strokeColor", "lineWidth", "strokeStart", "strokeEnd",
// "lineDashPhase", "miterLimit".

#include "platform/graphics/Context.h"
#include "platform/ui/Layer.h"

namespace platform {

class ShapeLayer : public Layer {
public:
    static std::shared_ptr<ShapeLayer> create();
    ShapeLayer();

    const Path& path() const { return m_shape.path; }
    void setPath(const Path&);
    // Black by default; clear for none.
    const Color& fillColor() const { return m_shape.fillColor; }
    void setFillColor(const Color&);
    // Clear (none) by default.
    const Color& strokeColor() const { return m_shape.strokeColor; }
    void setStrokeColor(const Color&);
    double lineWidth() const { return m_shape.lineWidth; }
    void setLineWidth(double);
    LineCap lineCap() const { return m_shape.lineCap; }
    void setLineCap(LineCap);
    LineJoin lineJoin() const { return m_shape.lineJoin; }
    void setLineJoin(LineJoin);
    double miterLimit() const { return m_shape.miterLimit; }
    void setMiterLimit(double);
    const std::vector<double>& lineDashPattern() const { return m_shape.dashPattern; }
    void setLineDashPattern(std::vector<double>);
    double lineDashPhase() const { return m_shape.dashPhase; }
    void setLineDashPhase(double);
    double strokeStart() const { return m_shape.strokeStart; }
    void setStrokeStart(double);
    double strokeEnd() const { return m_shape.strokeEnd; }
    void setStrokeEnd(double);
    // Fills with the even-odd rule instead of the path's own.
    bool fillRuleEvenOdd() const { return m_shape.evenOdd; }
    void setFillRuleEvenOdd(bool);

    // The part of `path` between the fractions `start` and `end` of its length, curves flattened.
    static Path trimmedPath(const Path&, double start, double end);

    // Layer
    std::optional<AnimationValue> valueForKey(std::string_view key) const override;
    void setValueForKey(std::string_view key, const AnimationValue&) override;
    bool isAnimatableKey(std::string_view key) const override;
    void drawInContext(Context&) const override;
    Rect renderExtent() const override;

protected:
    std::shared_ptr<Layer> makeEmptyCopy() const override;
    void copyPropertiesTo(Layer&) const override;

private:
    struct ShapeProperties {
        Path path;
        Color fillColor { Color::black() };
        Color strokeColor { Color::clear() };
        double lineWidth { 1 };
        LineCap lineCap { LineCap::Butt };
        LineJoin lineJoin { LineJoin::Miter };
        double miterLimit { 10 };
        std::vector<double> dashPattern;
        double dashPhase { 0 };
        double strokeStart { 0 };
        double strokeEnd { 1 };
        bool evenOdd { false };
    };
    ShapeProperties m_shape;
};

} // namespace platform
