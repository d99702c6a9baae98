#pragma once

// The round knob of the product slider, 48 by 48 points: the strip's knob (schema 0, white) that
// the rider drags or taps, or the picker's lone knob of a single product (schema 1, black). It
// shows the product's one-colour picture tinted by availability, or a spinner while the picture
// loads, and reports taps, long presses and drags to its delegate. Main thread only.

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>

namespace platform {
class Image;
class LongPressGestureRecognizer;
class PanGestureRecognizer;
class TapGestureRecognizer;
} // namespace platform

namespace rider {

class RQSpinnerView;
class RQVehicleSelectionSliderButton;

class RQVehicleSelectionSliderButtonDelegate {
public:
    virtual ~RQVehicleSelectionSliderButtonDelegate() = default;
    // A tap, or a long press as it begins.
    virtual void vehicleSelectionSliderButtonPressAndHold(RQVehicleSelectionSliderButton&) = 0;
    // During a drag: where the knob's centre would be (its x when the drag began plus the drag's
    // horizontal translation), in the knob's superview.
    virtual void vehicleSelectionSliderButtonMovedToX(RQVehicleSelectionSliderButton&, double /*centreX*/) { }
    // The drag ended (or was cancelled).
    virtual void vehicleSelectionSliderButtonMoveEnded(RQVehicleSelectionSliderButton&) { }
};

class RQVehicleSelectionSliderButton : public platform::View, public platform::GestureRecognizerDelegate {
public:
    // 0: the strip's knob; 1: the picker's lone knob.
    static constexpr int kSchemaSlider = 0;
    static constexpr int kSchemaSingle = 1;

    static std::shared_ptr<RQVehicleSelectionSliderButton> create(const platform::Rect& frame, int schema);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQVehicleSelectionSliderButton(Passkey, const platform::Rect& frame, int schema);
    ~RQVehicleSelectionSliderButton() override;

    static platform::Size size() { return { 48, 48 }; }

    int schema() const { return m_schema; }
    const std::shared_ptr<const platform::Image>& iconImage() const { return m_iconImage; }
    bool isAvailable() const { return m_isAvailable; }
    // The picture is shown 26 points wide, its height in proportion, centred vertically; an
    // empty picture (or none) shows nothing.
    void setIcon(std::shared_ptr<const platform::Image>, bool available);
    bool isSpinnerVisible() const;
    void setSpinnerVisible(bool);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool);

    std::weak_ptr<RQVehicleSelectionSliderButtonDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQVehicleSelectionSliderButtonDelegate> d) { m_delegate = std::move(d); }

    const std::shared_ptr<platform::View>& iconView() const { return m_iconView; }
    const std::shared_ptr<RQSpinnerView>& spinnerView() const { return m_spinnerView; }
    // The picture the knob shows now ("vehicle_picker_slider_down" while highlighted ...); none
    // for an unknown schema.
    std::optional<std::string> knobImageName() const;

    // What the knob's recognizers report: a tap, a long press as it begins, and a drag by its
    // horizontal translation in the knob's superview. A cancelled drag ends like a finished one,
    // so the knob never stays between two stops.
    void handleTap();
    void handleLongPressBegan();
    void handlePanBegan();
    void handlePanChanged(double translationX);
    void handlePanEnded();

    // Responder: highlight while touched.
    void touchesBegan(const platform::TouchSet&, const platform::Event&) override;
    void touchesEnded(const platform::TouchSet&, const platform::Event&) override;
    void touchesCancelled(const platform::TouchSet&, const platform::Event&) override;
    // GestureRecognizerDelegate: the drag recognises beside the tap and the long press.
    bool gestureRecognizerShouldRecognizeSimultaneously(platform::GestureRecognizer&, platform::GestureRecognizer&) override;

private:
    void buildGestures();
    void updateImage();

    int m_schema { 0 };
    std::shared_ptr<const platform::Image> m_iconImage;
    // The icon as last tinted: every answer sets the icon again, mostly unchanged, and a new
    // tinted copy each time would be resampled and redrawn for nothing.
    struct TintedIcon {
        std::shared_ptr<const platform::Image> from;
        platform::Color tint;
        std::shared_ptr<const platform::Image> image;
    } m_tintedIcon;
    std::shared_ptr<platform::View> m_iconView;
    bool m_isAvailable { false };
    std::shared_ptr<RQSpinnerView> m_spinnerView;
    std::shared_ptr<platform::TapGestureRecognizer> m_tapGestureRecognizer;
    std::shared_ptr<platform::LongPressGestureRecognizer> m_longPressGestureRecognizer;
    std::shared_ptr<platform::PanGestureRecognizer> m_panGestureRecognizer;
    std::optional<double> m_originalXOffset;
    bool m_highlighted { false };
    std::weak_ptr<RQVehicleSelectionSliderButtonDelegate> m_delegate;
};

} // namespace rider
