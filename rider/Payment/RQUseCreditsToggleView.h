#pragma once

// The full-width row that switches the rider's account credits on or off for one ride: the
// "apply_credits" caption on the left and the kit's switch on the right, whose "on" caption is the
// credit balance. The row only reports: its owner (the payment picker, the trip payment screen)
// decides whether a change may happen and sends it to the service. To a screen reader the row is
// one element that operates the switch. Main thread only.
//
//   auto row = rider::RQUseCreditsToggleView::create({ 10, 20, 300, 46 });
//   row->setCreditBalance("$12.00");
//   row->setDelegate(weak_from_this());

#include "rider/UI/RQSwitch.h"

#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Label;
class ShapeLayer;
}

namespace rider {

class RQUseCreditsToggleView;

// Both optional.
class RQUseCreditsToggleViewDelegate {
public:
    virtual ~RQUseCreditsToggleViewDelegate() = default;
    // May the switch change to `on`? Not answered (nullopt): yes.
    virtual std::optional<bool> useCreditsToggleViewShouldToggleCreditsOn(RQUseCreditsToggleView&, bool /*on*/)
    {
        return std::nullopt;
    }
    // The rider changed the switch.
    virtual void useCreditsToggleViewDidToggleCreditsOn(RQUseCreditsToggleView&, bool /*on*/) { }
};

class RQUseCreditsToggleView final : public platform::View, public RQSwitchDelegate {
public:
    static std::shared_ptr<RQUseCreditsToggleView> create(const platform::Rect& frame);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQUseCreditsToggleView(Passkey, const platform::Rect& frame);
    ~RQUseCreditsToggleView() override;

    std::shared_ptr<RQUseCreditsToggleViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQUseCreditsToggleViewDelegate> d) { m_delegate = std::move(d); }

    // The switch's "on" caption.
    std::string creditBalance() const;
    void setCreditBalance(std::string);
    bool isCreditsSwitchOn() const;
    // Moves the switch without telling the delegate.
    void setCreditsSwitchOn(bool);

    void updateStrings();

    const std::shared_ptr<platform::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<RQSwitch>& creditsSwitch() const { return m_creditsSwitch; }
    const std::shared_ptr<platform::ShapeLayer>& backgroundLayer() const { return m_backgroundLayer; }

    // RQSwitchDelegate
    std::optional<bool> useCreditsSwitchShouldToggleCreditsOn(RQSwitch&, bool on) override;

    // View: one element whose label is the caption and whose value the switch's shown caption;
    // activating it operates the switch.
    std::string accessibilityLabel() const override;
    std::string accessibilityValue() const override;
    void layoutSubviews() override;

private:
    void build();
    void switchValueChanged();

    std::shared_ptr<platform::Label> m_titleLabel;
    std::shared_ptr<platform::ShapeLayer> m_backgroundLayer;
    std::shared_ptr<RQSwitch> m_creditsSwitch;
    std::weak_ptr<RQUseCreditsToggleViewDelegate> m_delegate;
};

} // namespace rider
