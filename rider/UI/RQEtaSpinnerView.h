#pragma once

// The small round ETA display of the pickup pin and of the pickup callout: the kit's spinner ring
// with a clock in the middle while no ETA is known; once one is, the number in white on the ring
// with its unit underneath ("4" over "MIN", or "12:45" over "PM" for a clock time) while the
// clock fades out. Long numbers get a smaller font. Screen readers hear "ETA" and the ETA text
// (or "Unavailable"). The owner starts the ring turning. Main thread only.
//
//   auto eta = rider::RQEtaSpinnerView::create({ 8, 7, 30, 30 });
//   eta->spinnerView()->startAnimating();
//   eta->setEta("4 min", true, false);                 // "4" over "MIN", the clock fades out
//   eta->clearEta(true);                               // back to the clock

#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Label;
class Layer;
} // namespace platform

namespace rider {

class RQSpinnerView;

class RQEtaSpinnerView : public platform::View {
public:
    static constexpr double kClockSize = 25;
    static constexpr double kNumberLabelHeight = 10;
    static constexpr double kUnitLabelHeight = 8;
    // Numbers this long or longer take the smaller font.
    static constexpr std::size_t kLongNumberLength = 5;

    // The tracer follows whether an ETA shows (the default), stays off, or stays on.
    static constexpr int kModeFollowsEta = 0;
    static constexpr int kModeTracerOff = 1;
    static constexpr int kModeTracerOn = 2;

    static std::shared_ptr<RQEtaSpinnerView> create(const platform::Rect& frame);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQEtaSpinnerView(Passkey, const platform::Rect& frame);
    ~RQEtaSpinnerView() override;

    // Shows `eta`: "4 min" (minutes: the number over the localized "MIN", whatever unit follows
    // the space), or, with `isTime`, a clock time ("12:45", or "12:45 PM" with its unit). None,
    // or minutes without a space, clears the display. Giving the same number again fades nothing.
    void setEta(std::optional<std::string> eta, bool animated, bool isTime);
    // Back to the clock; the unit keeps its (invisible) text.
    void clearEta(bool animated);
    // The text last accepted; none once cleared.
    const std::optional<std::string>& eta() const { return m_eta; }

    int etaSpinnerMode() const { return m_etaSpinnerMode; }
    // Values other than the three modes are only stored.
    void setEtaSpinnerMode(int mode);

    // The number label's y for a number of `characterLength` characters, with or without the
    // unit line under it.
    double etaLabelYOffset(std::size_t characterLength, bool showingUnitLabel) const;

    const std::shared_ptr<RQSpinnerView>& spinnerView() const { return m_spinnerView; }
    const std::shared_ptr<platform::Layer>& clockLayer() const { return m_clockLayer; }
    const std::shared_ptr<platform::Label>& actualEtaLabel() const { return m_actualEtaLabel; }
    const std::shared_ptr<platform::Label>& unitLabel() const { return m_unitLabel; }

    // "ETA".
    std::string accessibilityLabel() const override;
    // The ETA text, or "Unavailable".
    std::string accessibilityValue() const override;

private:
    void buildParts();
    // The tracer as the ETA wants it, unless the mode fixes it.
    void setTracerForEta(bool showing);
    void fade(bool animated, double clockOpacity, double labelAlpha);

    std::optional<std::string> m_eta;
    int m_etaSpinnerMode { kModeFollowsEta };
    std::shared_ptr<RQSpinnerView> m_spinnerView;
    std::shared_ptr<platform::Layer> m_clockLayer;
    std::shared_ptr<platform::Label> m_actualEtaLabel;
    std::shared_ptr<platform::Label> m_unitLabel;
};

} // namespace rider
