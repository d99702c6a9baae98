#pragma once

// A text field whose text and placeholder keep `contentInset` from its edges. A new inset
// applies at the field's next layout or redraw. Main thread only.
//
//   auto code = std::make_shared<rider::RQInsetTextField>(platform::Rect { 15, 80, 345, 44 });
//   code->setContentInset({ 0, 12, 0, 12 });

#include "platform/ui/TextField.h"

namespace rider {

class RQInsetTextField : public platform::TextField {
public:
    explicit RQInsetTextField(const platform::Rect& frame = {});
    ~RQInsetTextField() override;

    const platform::EdgeInsets& contentInset() const { return m_contentInset; }
    void setContentInset(const platform::EdgeInsets& inset) { m_contentInset = inset; }

    // The system's rectangles cut to the bounds less the inset; empty when the inset leaves no room.
    platform::Rect textRectForBounds(const platform::Rect&) const override;
    platform::Rect editingRectForBounds(const platform::Rect&) const override;

private:
    platform::EdgeInsets m_contentInset;
};

} // namespace rider
