/*
 * Turns the flat button into a tab whose fill and bottom bar show whether it is selected.
 * setSelected() sets the resting look, and the touch hooks leave a selected tab alone, so touches
 * recolour only unselected ones.
 */
#include "rider/UI/RQFlatTabButton.h"

#include "rider/UI/LayerAdditions.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShapeLayer.h"
#include "rider/UI/RQColor.h"

namespace rider {

std::shared_ptr<RQFlatTabButton> RQFlatTabButton::create(const platform::Rect& frame, unsigned roundedCorners)
{
    std::shared_ptr<RQFlatTabButton> button(new RQFlatTabButton(frame, roundedCorners));
    // Added once the button has a shared owner, which it lacks inside the constructor.
    button->addSubview(button->m_selectedView);
    return button;
}

RQFlatTabButton::RQFlatTabButton(const platform::Rect& frame, unsigned roundedCorners)
    : RQFlatButton(frame, roundedCorners)
{
    // A bar one line width tall on the bottom edge, inside the border's half of the line.
    double w = maskLayer()->lineWidth();
    // For a frame of 100 by 40 and a line of 0.5, the bar is at (0.25, 39.75), 99.5 wide and 0.5
    // high.
    m_selectedView = platform::View::create({ w / 2, frame.height() - w / 2, frame.width() - w, w });
    m_selectedView->setBackgroundColor(RQColor::whiteColor());
    m_selectedView->setAutoresizingMask(
        platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleTopMargin);
}

RQFlatTabButton::~RQFlatTabButton() = default;

void RQFlatTabButton::setSelected(bool selected)
{
    if (selected == isSelected())
        return;
    RQFlatButton::setSelected(selected);
    withoutImplicitAnimation([&] {
        m_selectedView->setHidden(!selected);
        maskLayer()->setFillColor(selected ? RQColor::whiteColor() : RQColor::tavoGrey20());
    });
}

void RQFlatTabButton::setHighlighted(bool highlighted)
{
    // The base highlights the title, so the correction below has to come afterwards.
    RQFlatButton::setHighlighted(highlighted);
    // A selected tab keeps its normal title colour.
    if (highlighted && isSelected() && titleLabel())
        titleLabel()->setHighlighted(false);
}

void RQFlatTabButton::buttonDidTouchDown()
{
    if (isSelected())
        return;
    withoutImplicitAnimation([this] { maskLayer()->setFillColor(RQColor::tavoGrey80()); });
}

void RQFlatTabButton::buttonDidTouchUp()
{
    if (isSelected())
        return;
    // The base fills the shape white, so the grey of an unselected tab has to be set after it.
    RQFlatButton::buttonDidTouchUp();
    withoutImplicitAnimation([this] { maskLayer()->setFillColor(RQColor::tavoGrey20()); });
}

} // namespace rider
