#pragma once

// The row that switches sending the ride's details to the rider's expense service: the service's
// picture, the "send_trips_data_to_concur" caption and the kit's switch in an outlined white box.
// It only reports the rider's change to its delegate. It reads as one element whose value is "on"
// or "off" and whose activation operates the switch. Main thread only.
//
//   auto row = rider::RQUseExpenseServiceToggleView::create({ 10, 76, 300, 46 });
//   row->setExpenseServiceSwitchOn(expenseInfo && expenseInfo->isExpensingTrip());
//   row->setDelegate(weak_from_this());

#include "platform/ui/View.h"

#include <memory>

namespace platform {
class ImageView;
class Label;
}

namespace rider {

class RQSwitch;
class RQUseExpenseServiceToggleView;

class RQUseExpenseServiceToggleViewDelegate {
public:
    virtual ~RQUseExpenseServiceToggleViewDelegate() = default;
    virtual void useExpenseServiceToggleViewDidToggleExpenseServiceOn(RQUseExpenseServiceToggleView&, bool /*on*/) { }
};

class RQUseExpenseServiceToggleView final : public platform::View {
public:
    static std::shared_ptr<RQUseExpenseServiceToggleView> create(const platform::Rect& frame);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQUseExpenseServiceToggleView(Passkey, const platform::Rect& frame);
    ~RQUseExpenseServiceToggleView() override;

    std::shared_ptr<RQUseExpenseServiceToggleViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQUseExpenseServiceToggleViewDelegate> d) { m_delegate = std::move(d); }

    bool isExpenseServiceSwitchOn() const;
    // Moves the switch without telling the delegate.
    void setExpenseServiceSwitchOn(bool);

    const std::shared_ptr<platform::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<RQSwitch>& expenseServiceSwitch() const { return m_switch; }
    const std::shared_ptr<platform::ImageView>& iconView() const { return m_iconView; }
    const std::shared_ptr<platform::View>& backgroundView() const { return m_backgroundView; }

    // View
    std::string accessibilityLabel() const override;
    std::string accessibilityValue() const override;
    void layoutSubviews() override;

private:
    void build();
    void switchValueChanged();

    std::shared_ptr<platform::View> m_backgroundView;
    std::shared_ptr<platform::ImageView> m_iconView;
    std::shared_ptr<platform::Label> m_titleLabel;
    std::shared_ptr<RQSwitch> m_switch;
    std::weak_ptr<RQUseExpenseServiceToggleViewDelegate> m_delegate;
};

} // namespace rider
