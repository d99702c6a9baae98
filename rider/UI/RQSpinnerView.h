#pragma once

// The kit's turning activity indicator, 30 by 30 points. It turns from the moment it is made:
// entering a window or coming back to the foreground starts it again, until stopAnimating().
// With the tracer shown, a slower ring turns over its background instead of the spinner.
// Main thread only.
//
//   auto spinner = rider::RQSpinnerView::create({ 0, 0, 30, 30 });
//   panel->addSubview(spinner);                               // turns at once
//   next->startAnimatingAtAngle(spinner->currentAnimationAngle());   // a swap without a jump

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/View.h"

#include <memory>

namespace platform {
class Layer;
} // namespace platform

namespace rider {

class RQSpinnerView : public platform::View {
public:
    static constexpr const char* kRotationAnimationKey = "rotationAnimation";
    static constexpr platform::Duration kSpinnerTurn = std::chrono::milliseconds(1600);
    static constexpr platform::Duration kTracerTurn = std::chrono::seconds(10);

    static std::shared_ptr<RQSpinnerView> create(const platform::Rect& frame = {});
    struct Passkey {
        explicit Passkey() = default;
    };
    RQSpinnerView(Passkey, const platform::Rect& frame);
    ~RQSpinnerView() override;

    static platform::Size unscaledSize() { return { 30, 30 }; }

    void startAnimating() { startAnimatingAtAngle(0); }
    // One turn after another without end, from `radians`, on the visible ring.
    void startAnimatingAtAngle(float radians);
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    // The visible ring's angle on screen now, in radians.
    float currentAnimationAngle() const;

    bool showTracer() const { return m_showTracer; }
    void setShowTracer(bool);
    // 0: the tracer's background points up; anything else: down.
    int tracerSchema() const { return m_tracerSchema; }
    void setTracerSchema(int);
    // 0: "spinner", 1: "spinner_large", anything else: no picture.
    int spinnerSchema() const { return m_spinnerSchema; }
    void setSpinnerSchema(int);

    const std::shared_ptr<platform::Layer>& spinnerLayer() const { return m_spinnerLayer; }
    const std::shared_ptr<platform::Layer>& tracerLayer() const { return m_tracerLayer; }
    // None until the tracer is first shown.
    const std::shared_ptr<platform::Layer>& tracerBackgroundLayer() const { return m_tracerBackgroundLayer; }

    void didMoveToWindow() override;
    void layoutSubviews() override;
    platform::Size intrinsicContentSize() const override { return unscaledSize(); }

private:
    platform::Layer& visibleLayer() const;
    void updateTracerBackground();
    void updateSpinnerImage();
    void willEnterForeground();

    std::shared_ptr<platform::Layer> m_spinnerLayer;
    std::shared_ptr<platform::Layer> m_tracerLayer;
    std::shared_ptr<platform::Layer> m_tracerBackgroundLayer;
    bool m_animating { true };
    bool m_showTracer { false };
    int m_tracerSchema { 0 };
    int m_spinnerSchema { 0 };
    platform::ObserverToken m_foregroundObserver;
};

} // namespace rider
