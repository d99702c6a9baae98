#pragma once

// A control for picking a value in a range by dragging a thumb along a track. The track left of
// the thumb shows the minimum-track colour (or image), the rest the maximum-track one. Dragging
// the thumb (touches on the bare track do nothing) sends ValueChanged as the value moves, or once
// at the end when not continuous.

#include "platform/graphics/Color.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Control.h"

#include <map>

namespace platform {

class Image;
class ImageView;

class Slider : public Control {
public:
    static constexpr double kTrackHeight = 2;
    static constexpr double kThumbSide = 28;

    static std::shared_ptr<Slider> create(const Rect& frame = {});
    Slider();
    explicit Slider(const Rect& frame);
    ~Slider() override;

    double value() const { return m_value; }
    // Clamped to the range; no action is sent.
    void setValue(double, Animated = Animated::No);
    double minimumValue() const { return m_minimum; }
    void setMinimumValue(double);
    double maximumValue() const { return m_maximum; }
    void setMaximumValue(double);
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool c) { m_continuous = c; }

    const Color& minimumTrackTintColor() const { return m_minimumTrackColor; }
    void setMinimumTrackTintColor(const Color&);
    const Color& maximumTrackTintColor() const { return m_maximumTrackColor; }
    void setMaximumTrackTintColor(const Color&);
    const Color& thumbTintColor() const { return m_thumbColor; }
    void setThumbTintColor(const Color&);
    // Per state (normal used when a state has none).
    void setThumbImage(std::shared_ptr<const Image>, unsigned state = ControlState::Normal);
    std::shared_ptr<const Image> thumbImageForState(unsigned state) const;
    void setMinimumTrackImage(std::shared_ptr<const Image>, unsigned state = ControlState::Normal);
    std::shared_ptr<const Image> minimumTrackImageForState(unsigned state) const;
    void setMaximumTrackImage(std::shared_ptr<const Image>, unsigned state = ControlState::Normal);
    std::shared_ptr<const Image> maximumTrackImageForState(unsigned state) const;

    virtual Rect trackRectForBounds(const Rect& bounds) const;
    virtual Rect thumbRectForBounds(const Rect& bounds, const Rect& trackRect, double value) const;

    // Control
    bool beginTracking(const Touch&, const Event&) override;
    bool continueTracking(const Touch&, const Event&) override;
    void endTracking(const Touch*, const Event*) override;
    // View
    void layoutSubviews() override;
    Size sizeThatFits(Size) const override;
    Size intrinsicContentSize() const override;
    std::string accessibilityValue() const override;
    AccessibilityTraits accessibilityTraits() const override;

protected:
    void stateDidChange() override;

private:
    struct Images {
        std::shared_ptr<const Image> thumb;
        std::shared_ptr<const Image> minimumTrack;
        std::shared_ptr<const Image> maximumTrack;
    };
    std::shared_ptr<const Image> lookup(unsigned state, std::shared_ptr<const Image> Images::*member) const;
    void ensureParts();
    void updateLook();
    double valueAt(Point) const;

    double m_value { 0 };
    double m_minimum { 0 };
    double m_maximum { 1 };
    bool m_continuous { true };
    Color m_minimumTrackColor { Color::fromHex(0x007AFF) };
    Color m_maximumTrackColor { Color::fromHex(0xB7B7B7) };
    Color m_thumbColor { Color::white() };
    std::map<unsigned, Images> m_images;
    std::shared_ptr<ImageView> m_minimumTrack;
    std::shared_ptr<ImageView> m_maximumTrack;
    std::shared_ptr<ImageView> m_thumb;
    double m_grabOffset { 0 };
    double m_valueAtTouchDown { 0 };
};

} // namespace platform
