#pragma once

// An on/off control: a rounded track, filled with the on-colour while on, with a round knob at the
// end of its state. A tap flips it and sends ValueChanged; setOn() changes it without sending.
// Its natural size is 51 x 31 points. Main thread only.
//
//   auto toggle = platform::Switch::create();
//   toggle->setOnTintColor(accent);
//   toggle->addTarget(this, &Settings::toggled, platform::ControlEvent::ValueChanged);

#include "platform/graphics/Color.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Control.h"

namespace platform {

class Switch : public Control {
public:
    static constexpr Size kSize { 51, 31 };

    static std::shared_ptr<Switch> create(const Rect& frame = { 0, 0, kSize.width, kSize.height });
    Switch();
    explicit Switch(const Rect& frame);
    ~Switch() override;

    bool isOn() const { return m_on; }
    void setOn(bool on) { setOn(on, Animated::No); }
    void setOn(bool, Animated);
    const Color& onTintColor() const { return m_onTintColor; }
    void setOnTintColor(const Color&);

    // View
    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size) const override;
    void draw(Context&, const Rect&) override;

protected:
    // Control
    void endTracking(const Touch*, const Event*) override;

private:
    bool m_on { false };
    Color m_onTintColor { Color::rgb(0.3, 0.85, 0.39) };
};

} // namespace platform
