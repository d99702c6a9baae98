#pragma once

// A white, bordered card inviting the rider to give friends free rides, with a blue "send
// invites" badge on the right. A host places it in its layout (45 points high, as its intrinsic
// size says) and hears the tap through the delegate. Main thread only.

#include "platform/ui/Control.h"

#include <memory>

namespace platform {
class Label;
}

namespace rider {

class RQGiveFreeRidesBanner;

class RQGiveFreeRidesBannerDelegate {
public:
    virtual ~RQGiveFreeRidesBannerDelegate() = default;
    virtual void didTapGiveFreeRidesBanner(RQGiveFreeRidesBanner&) = 0;
};

// The card itself: a control, so that it tracks the finger and lights up while pressed.
class RQGiveFreeRidesBannerControl final : public platform::Control {
public:
    static constexpr double kHeight = 45;

    static std::shared_ptr<RQGiveFreeRidesBannerControl> create();
    RQGiveFreeRidesBannerControl();

    const std::shared_ptr<platform::Label>& giveRidesLabel() const { return m_giveRidesLabel; }
    const std::shared_ptr<platform::View>& inviteTextContainer() const { return m_inviteTextContainer; }
    const std::shared_ptr<platform::Label>& inviteTextLabel() const { return m_inviteTextLabel; }

    // platform::Control
    platform::Size intrinsicContentSize() const override;
    void setHighlighted(bool) override;
    void layoutSubviews() override;

private:
    void build();

    std::shared_ptr<platform::Label> m_giveRidesLabel;
    std::shared_ptr<platform::View> m_inviteTextContainer;
    std::shared_ptr<platform::Label> m_inviteTextLabel;
};

class RQGiveFreeRidesBanner final : public platform::View {
public:
    static constexpr double kInset = 10;

    static std::shared_ptr<RQGiveFreeRidesBanner> create(const platform::Rect& frame = {});

    void setDelegate(std::weak_ptr<RQGiveFreeRidesBannerDelegate> d) { m_delegate = std::move(d); }
    const std::shared_ptr<RQGiveFreeRidesBannerControl>& control() const { return m_control; }

    // platform::View
    platform::Size intrinsicContentSize() const override;
    void layoutSubviews() override;

private:
    void inviteButtonTouchUpInside();

    std::weak_ptr<RQGiveFreeRidesBannerDelegate> m_delegate;
    std::shared_ptr<RQGiveFreeRidesBannerControl> m_control;
};

} // namespace rider
