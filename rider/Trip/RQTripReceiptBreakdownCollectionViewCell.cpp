/*
 * Lays out one line of the receipt right to left: the amount stands at the right edge, the rate to
 * its left, and the name takes what is left between the rate and the card's picture or the left
 * edge. setUp styles the labels and hides the separators on top of the kit cell's own setup.
 * updateConstraints then swaps the kit cell's text constraints for its own.
 */
#include "rider/Trip/RQTripReceiptBreakdownCollectionViewCell.h"

#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/RQColor.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace rider {

std::shared_ptr<RQTripReceiptBreakdownCollectionViewCell> RQTripReceiptBreakdownCollectionViewCell::create(
    const platform::Rect& frame)
{
    return make<RQTripReceiptBreakdownCollectionViewCell>(frame);
}

void RQTripReceiptBreakdownCollectionViewCell::setUp()
{
    RQCollectionViewCell::setUp();
    textLabel()->setTextColor(RQColor::blackColor());
    // The amount copies its font and colour from the name's label, so the name's colour has to be
    // set before these lines.
    detailTextLabel()->setFont(textLabel()->font());
    detailTextLabel()->setTextColor(textLabel()->textColor());
    detailTextLabel()->setTextAlignment(platform::TextAlignment::Right);
    infoTextLabel()->setTextColor(RQColor::tavoBlack40());
    infoTextLabel()->setFont(textLabel()->font().withSize(13));
    infoTextLabel()->setTextAlignment(platform::TextAlignment::Right);
    // A long name gives way to the amount and the rate.
    textLabel()->setContentCompressionResistancePriority(250, platform::LayoutAxis::Horizontal);
    topSeparatorView()->setHidden(true);
    bottomSeparatorView()->setHidden(true);
    selectedBackgroundView()->setBackgroundColor(RQColor::clearColor());
}

void RQTripReceiptBreakdownCollectionViewCell::updateConstraints()
{
    RQCollectionViewCell::updateConstraints();
    using A = platform::LayoutAttribute;
    const auto& container = containerView();
    std::shared_ptr<platform::View> picture = imageView();
    std::shared_ptr<platform::View> text = textLabel();
    std::shared_ptr<platform::View> detail = detailTextLabel();
    std::shared_ptr<platform::View> info = infoTextLabel();

    // The base placed the texts for a plain row; a receipt line places them anew.
    removeLayoutConstraintsOf({ text, detail, info });
    // In a container 320 wide with an amount 50 wide, the amount spans 255 to 305 and a rate ends
    // at 245. The name ends where the rate begins, or at 255 when there is no rate. Picture and
    // rate are read as they are now, so a cell filled with another kind of row needs a new
    // constraint pass.
    Constraints c {
        pin(detail, A::Right, container, A::Right, -15),
        pin(detail, A::CenterY, container, A::CenterY),
        pin(info, A::Right, detail, A::Left, -10),
        pin(info, A::CenterY, container, A::CenterY),
        pin(text, A::CenterY, container, A::CenterY),
        imageView()->image() ? pin(text, A::Left, picture, A::Right, 5) : pin(text, A::Left, container, A::Left, 15),
        pin(text, A::Right, infoTextLabel()->text().empty() ? detail : info, A::Left),
    };
    addLayoutConstraints(c);
}

} // namespace rider
