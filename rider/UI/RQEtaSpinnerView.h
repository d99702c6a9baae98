#pragma once

// The small round ETA badge of a pickup pin: a spinning ring while no ETA is known, then the ETA
// text (minutes, or a clock time). Its accessibility label and value describe the ETA.
// Main thread only.

#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class ActivityIndicatorView;
class Label;
}

namespace rider {

class RQEtaSpinnerView : public platform::View {
public:
    static std::shared_ptr<RQEtaSpinnerView> create(const platform::Rect& frame);
    // Through create(): the parts need the view to be shared first.
    explicit RQEtaSpinnerView(const platform::Rect& frame);
    ~RQEtaSpinnerView() override;

    // Shows `eta` (a number of minutes with its unit, or a clock time when `isTime`); none brings
    // back the spinning ring.
    void setEta(std::optional<std::string> eta, bool animated, bool isTime);
    const std::optional<std::string>& eta() const { return m_eta; }
    bool isTime() const { return m_isTime; }
    int etaSpinnerMode() const { return m_etaSpinnerMode; }
    void setEtaSpinnerMode(int mode) { m_etaSpinnerMode = mode; }
    // The inner spinning element.
    const std::shared_ptr<platform::ActivityIndicatorView>& spinnerView() const { return m_spinnerView; }

    void layoutSubviews() override;

private:
    std::optional<std::string> m_eta;
    bool m_isTime { false };
    int m_etaSpinnerMode { 0 };
    std::shared_ptr<platform::ActivityIndicatorView> m_spinnerView;
    std::shared_ptr<platform::Label> m_label;
};

} // namespace rider
