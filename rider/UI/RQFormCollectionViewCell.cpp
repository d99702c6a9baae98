/*
 * Switches a form row between plain, picture and chevron looks. setFormStyle() stores the style,
 * empties the accessory view, sets what is visible and how far the text is indented, then asks for
 * a constraint pass. updateConstraints() reads the stored style and pins the picture to the left
 * or right, so the two methods must agree on the style numbers.
 */
#include "rider/UI/RQFormCollectionViewCell.h"

#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQPlaceholderTextView.h"

#include "platform/graphics/Path.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"

#include <vector>

namespace rider {

std::shared_ptr<RQFormCollectionViewCell> RQFormCollectionViewCell::create(const platform::Rect& frame)
{
    return make<RQFormCollectionViewCell>(frame);
}

void RQFormCollectionViewCell::setUp()
{
    RQInputCollectionViewCell::setUp();
    // The second call wins: the picture ends up above the accessory, and both above the
    // container's other subviews.
    containerView()->bringSubviewToFront(*accessoryView());
    containerView()->bringSubviewToFront(*imageView());
    setBackgroundColor(RQColor::clearColor());
    topSeparatorView()->setBackgroundColor(RQColor::clearColor());
    bottomSeparatorView()->setBackgroundColor(RQColor::clearColor());
    // The stored style is already 0, but this call also hides the picture and the accessory and
    // sets the text inset.
    setFormStyle(0);
}

platform::Size RQFormCollectionViewCell::intrinsicContentSize() const
{
    return { platform::kNoIntrinsicMetric, ownCellHeight() };
}

void RQFormCollectionViewCell::setFormStyle(int formStyle)
{
    m_formStyle = formStyle;
    const auto& accessory = accessoryView();
    for (const auto& subview : std::vector<std::shared_ptr<platform::View>>(accessory->subviews())) {
        subview->removeFromSuperview();
    }
    // The chevron is a bare layer, not a subview, so it needs its own removal; otherwise applying
    // style 3 twice would stack two chevrons. The loop runs over a copy because removal changes
    // the list.
    for (const auto& sublayer :
        std::vector<std::shared_ptr<platform::Layer>>(accessory->layer()->sublayers())) {
        sublayer->removeFromSuperlayer();
    }
    // The top, right and bottom insets are kept. The left one restarts at 10, so the 35 of style 1
    // does not linger.
    platform::EdgeInsets inset = textView()->textContainerInset();
    inset.left = 10;
    const auto& label = textLabel();
    switch (formStyle) {
    case 0:
    case 1:
    case 2:
        imageView()->setHidden(formStyle == 0);
        accessory->setHidden(true);
        if (formStyle == 1) {
            // Past the picture at the left.
            inset.left = 35;
        }
        label->setHighlightedTextColor(label->textColor());
        break;
    case 3: {
        imageView()->setHidden(true);
        accessory->setHidden(false);
        platform::Path chevron;
        chevron.moveTo({ 10, 12.5 });
        chevron.lineTo({ 15, 17.5 });
        chevron.lineTo({ 20, 12.5 });
        auto shape = platform::ShapeLayer::create();
        shape->setLineWidth(2);
        shape->setStrokeColor(RQColor::tavoGrey80());
        shape->setFillColor(RQColor::clearColor());
        shape->setPath(chevron);
        accessory->layer()->addSublayer(shape);
        break;
    }
    default:
        break;
    }
    textView()->setTextContainerInset(inset);
    // The picture changes sides with the style: a reused row must not keep the old place.
    setNeedsUpdateConstraints();
}

void RQFormCollectionViewCell::updateConstraints()
{
    RQInputCollectionViewCell::updateConstraints();
    using A = platform::LayoutAttribute;
    const auto& container = containerView();
    std::shared_ptr<platform::View> text = textView();
    const auto& accessory = accessoryView();
    std::shared_ptr<platform::View> picture = imageView();
    // This method can run many times. A picture moving from style 1 to style 2 would otherwise
    // stay pinned at both sides, against its width of 20.
    removeLayoutConstraintsOf({ accessory, picture });
    Constraints c {
        pin(accessory, A::Width, 30),
        pin(accessory, A::Height, 30),
        pin(accessory, A::Right, text, A::Right, -10),
        pin(accessory, A::CenterY, text, A::CenterY),
        pin(picture, A::Width, 20),
        pin(picture, A::Height, 20),
        pin(picture, A::CenterY, text, A::CenterY),
    };
    switch (m_formStyle) {
    case 0:
    case 1:
    case 3:
        c.push_back(pin(picture, A::Left, container, A::Left, 10));
        break;
    case 2:
        c.push_back(pin(picture, A::Right, container, A::Right, -15));
        break;
    default:
        break;
    }
    addLayoutConstraints(c);
}

} // namespace rider
