#pragma once

// A one-line card for trip summaries: the pickup address, a drawn arrow pointing right and the
// drop-off address, in capitals and cut with an ellipsis when long, centred on white above a
// 1-point rule along the bottom edge. When either address is empty the arrow collapses.
//
//   auto card = rider::RQMiniAddressView::create(frame, pickup, dropoff);

#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Label;
class LayoutConstraint;
} // namespace platform

namespace rider {

class RQMiniAddressView : public platform::View {
public:
    static constexpr double kArrowWidth = 18;
    static constexpr double kArrowHeight = 7;
    static constexpr double kMinimumLabelWidth = 150;

    static std::shared_ptr<RQMiniAddressView> create(
        const platform::Rect& frame, const std::string& pickupAddress, const std::string& dropoffAddress);
    // Through create(): the parts need the view to be shared first.
    struct Passkey {
        explicit Passkey() = default;
    };
    RQMiniAddressView(Passkey, const platform::Rect& frame);
    ~RQMiniAddressView() override;

    const std::shared_ptr<platform::Label>& pickupLabel() const { return m_pickupLabel; }
    const std::shared_ptr<platform::Label>& dropoffLabel() const { return m_dropoffLabel; }
    const std::shared_ptr<platform::View>& addressContainerView() const { return m_addressContainerView; }
    void setAddressContainerView(std::shared_ptr<platform::View>);
    const std::shared_ptr<platform::View>& arrowView() const { return m_arrowView; }
    const std::shared_ptr<platform::View>& bottomLineView() const { return m_bottomLineView; }

    // View
    void updateConstraints() override;
    void layoutSubviews() override;

private:
    void buildParts(const std::string& pickupAddress, const std::string& dropoffAddress);

    std::shared_ptr<platform::Label> m_pickupLabel;
    std::shared_ptr<platform::Label> m_dropoffLabel;
    std::shared_ptr<platform::View> m_addressContainerView;
    std::shared_ptr<platform::View> m_arrowView;
    std::shared_ptr<platform::View> m_bottomLineView;
    std::vector<std::shared_ptr<platform::LayoutConstraint>> m_constraints;
};

} // namespace rider
