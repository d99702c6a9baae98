#pragma once

// The strip that shows a product's tagline: the title on the left two thirds, the detail on the
// right, on a bar shaped like a speech bubble that takes its highlighted colours while pressed.
// Its labels follow the tagline's changes. Laid out with constraints; 40 points high. Main thread
// only.

#include "platform/model/PropertyObserver.h"
#include "platform/ui/Control.h"

#include <memory>

namespace platform {
class Label;
}

namespace rider {

class RQArrowLayer;
class RQVehicleTaglineViewModel;
class RQVehicleViewTagline;

class RQVehicleTaglineControl : public platform::Control, private platform::PropertyObserver {
public:
    static constexpr double kHeight = 40;

    static std::shared_ptr<RQVehicleTaglineControl> create(const platform::Rect& frame = {});
    struct Passkey {
        explicit Passkey() = default;
    };
    RQVehicleTaglineControl(Passkey, const platform::Rect& frame);
    ~RQVehicleTaglineControl() override;

    static bool requiresConstraintBasedLayout() { return true; }

    const std::shared_ptr<RQVehicleViewTagline>& tagline() const { return m_tagline; }
    // Keeps the tagline and makes a new view model for it; both labels refresh.
    void setTagline(std::shared_ptr<RQVehicleViewTagline>);
    const std::shared_ptr<RQVehicleTaglineViewModel>& taglineViewModel() const { return m_taglineViewModel; }
    void setTaglineViewModel(std::shared_ptr<RQVehicleTaglineViewModel>);

    const std::shared_ptr<RQArrowLayer>& backgroundLayer() const { return m_backgroundLayer; }
    const std::shared_ptr<platform::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::Label>& detailLabel() const { return m_detailLabel; }

    // Control
    void setHighlighted(bool) override;
    // View
    platform::Size intrinsicContentSize() const override;
    void layoutSubviews() override;

private:
    void build();
    void refreshTitle();
    void refreshDetail();
    void observeValueForKey(platform::Model&, std::string_view key, platform::PropertyChange) override;

    std::shared_ptr<RQArrowLayer> m_backgroundLayer;
    std::shared_ptr<platform::Label> m_titleLabel;
    std::shared_ptr<platform::Label> m_detailLabel;
    std::shared_ptr<RQVehicleViewTagline> m_tagline;
    std::shared_ptr<RQVehicleTaglineViewModel> m_taglineViewModel;
    platform::PropertyObservation m_taglineObservation; // Last: removed before the rest goes.
};

} // namespace rider
