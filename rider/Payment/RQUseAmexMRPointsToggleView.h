#pragma once

// The row on a card-issuer rewards card's screen that shows or hides the option to pay rides with
// the card's points: the built-in rewards caption "amex_enable_burn_ui" and the kit's switch with
// "yes" and "no". It only reports the rider's change to its delegate; the screen that shows it sets
// the switch from the card's rewards profile. Main thread only.
//
//   auto row = rider::RQUseAmexMRPointsToggleView::create({ 10, 300, 355, 45 });
//   row->pointsSwitch()->setOn(rewards->enabled());
//   row->setDelegate(weak_from_this());

#include "platform/ui/View.h"

#include <memory>

namespace platform {
class Label;
}

namespace rider {

class RQSwitch;
class RQUseAmexMRPointsToggleView;

class RQUseAmexMRPointsToggleViewDelegate {
public:
    virtual ~RQUseAmexMRPointsToggleViewDelegate() = default;
    virtual void useAmexMRPointsToggleViewDidTogglePointsOn(RQUseAmexMRPointsToggleView&, bool /*on*/) { }
};

class RQUseAmexMRPointsToggleView final : public platform::View {
public:
    static std::shared_ptr<RQUseAmexMRPointsToggleView> create(const platform::Rect& frame);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQUseAmexMRPointsToggleView(Passkey, const platform::Rect& frame);
    ~RQUseAmexMRPointsToggleView() override;

    std::shared_ptr<RQUseAmexMRPointsToggleViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQUseAmexMRPointsToggleViewDelegate> d) { m_delegate = std::move(d); }

    // Setting its state does not tell the delegate; the rider's change does.
    const std::shared_ptr<RQSwitch>& pointsSwitch() const { return m_pointsSwitch; }
    const std::shared_ptr<platform::Label>& descriptionLabel() const { return m_descriptionLabel; }

private:
    void build();
    void pointsSwitchValueChanged();

    std::shared_ptr<platform::View> m_backgroundBox;
    std::shared_ptr<platform::Label> m_descriptionLabel;
    std::shared_ptr<RQSwitch> m_pointsSwitch;
    std::weak_ptr<RQUseAmexMRPointsToggleViewDelegate> m_delegate;
};

} // namespace rider
