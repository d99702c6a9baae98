/*
 * Narrows the rectangles the base field computes for showing and for editing text: each is
 * intersected with the inset bounds, so an inset can shrink what the base gives but never widen
 * it.
 */
#include "rider/UI/RQInsetTextField.h"

namespace rider {

RQInsetTextField::RQInsetTextField(const platform::Rect& frame)
    : TextField(frame)
{
}

RQInsetTextField::~RQInsetTextField() = default;

platform::Rect RQInsetTextField::textRectForBounds(const platform::Rect& bounds) const
{
    return TextField::textRectForBounds(bounds).intersection(bounds.inset(m_contentInset));
}

platform::Rect RQInsetTextField::editingRectForBounds(const platform::Rect& bounds) const
{
    return TextField::editingRectForBounds(bounds).intersection(bounds.inset(m_contentInset));
}

} // namespace rider
