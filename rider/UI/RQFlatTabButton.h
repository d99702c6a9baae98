#pragma once

// One tab of a segmented row of flat buttons: grey when not selected, white with a white bar along
// its bottom edge when selected. A selected tab keeps its look while touched. A tab that was never
// selected looks selected (white, with its bar) until it is first touched or selected.
// Main thread only.
//
//   auto cards = rider::RQFlatTabButton::create({ 0, 0, 120, 44 }, 0);
//   cards->setTitle("Cards");
//   cards->setSelected(true);

#include "rider/UI/RQFlatButton.h"

namespace rider {

class RQFlatTabButton : public RQFlatButton {
public:
    static std::shared_ptr<RQFlatTabButton> create(const platform::Rect& frame, unsigned roundedCorners);
    ~RQFlatTabButton() override;

    // The bar along the bottom edge, shown while selected.
    const std::shared_ptr<platform::View>& selectedView() const { return m_selectedView; }

    // Control
    void setSelected(bool) override;
    void setHighlighted(bool) override;

protected:
    RQFlatTabButton(const platform::Rect& frame, unsigned roundedCorners);
    // RQFlatButton
    void buttonDidTouchDown() override;
    void buttonDidTouchUp() override;

private:
    std::shared_ptr<platform::View> m_selectedView;
};

} // namespace rider
