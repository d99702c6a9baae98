#pragma once

// The small indicator of the payment selector that says whether the rider's account credits pay
// first: a caption with a round check that fills in blue while credits are on. It is a look only;
// the payment selector's owner switches it. Main thread only.
//
//   auto credits = rider::RQUseCreditsIndicatorView::create();
//   credits->setText("CREDITS");
//   credits->setOn(true);

#include "platform/ui/Control.h"

#include <memory>
#include <string>

namespace platform {
class Label;
}

namespace rider {

class RQUseCreditsIndicatorView final : public platform::Control {
public:
    static constexpr double kHeight = 21;

    static std::shared_ptr<RQUseCreditsIndicatorView> create();
    struct Passkey {
        explicit Passkey() = default;
    };
    explicit RQUseCreditsIndicatorView(Passkey);
    ~RQUseCreditsIndicatorView() override;

    std::string text() const;
    void setText(const std::string&);
    bool isOn() const { return m_on; }
    void setOn(bool);

    const std::shared_ptr<platform::Label>& label() const { return m_label; }
    const std::shared_ptr<platform::View>& check() const { return m_check; }

    // Control
    void setHighlighted(bool) override;
    // View
    platform::Size intrinsicContentSize() const override;
    void layoutSubviews() override;
    std::string accessibilityValue() const override;

private:
    void buildParts();
    void updateLook();

    bool m_on { false };
    std::shared_ptr<platform::Label> m_label;
    std::shared_ptr<platform::View> m_check;
};

} // namespace rider
