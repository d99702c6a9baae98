/*
 * Turns the shared collection cell into a picture tile by restyling and rearranging the views it
 * inherits, adding none of its own. Set-up lets the base class go first and then overrides its
 * looks. The constraint pass likewise runs the base first, then replaces the layout of the picture
 * and both captions with a stack hung from the container's top.
 */
#include "rider/UI/RQImageCollectionViewCell.h"

#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

namespace rider {

std::shared_ptr<RQImageCollectionViewCell> RQImageCollectionViewCell::create(const platform::Rect& frame)
{
    return make<RQImageCollectionViewCell>(frame);
}

void RQImageCollectionViewCell::setUp()
{
    RQCollectionViewCell::setUp();
    setClipsToBounds(false);
    setStyle(0);
    topSeparatorView()->setBackgroundColor(RQColor::clearColor());
    bottomSeparatorView()->setBackgroundColor(RQColor::clearColor());
    selectedBackgroundView()->setBackgroundColor(RQColor::clearColor());
    setImageViewStyle(0);
    const auto& picture = imageView();
    // Filling the square makes a picture of another shape overflow it; the clipping below cuts
    // that off and rounds the corners.
    picture->setContentMode(platform::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    picture->layer()->setCornerRadius(3);
    picture->layer()->setBorderWidth(platform::Screen::main().hairlineWidth());
    picture->layer()->setBorderColor(RQColor::tavoGrey20());
    picture->setBackgroundColor(RQColor::tavoGrey20());
    textLabel()->setTextAlignment(platform::TextAlignment::Center);
    textLabel()->setFont(RQFont::news12());
    textLabel()->setTextColor(RQColor::tavoBlack80());
    detailTextLabel()->setTextAlignment(platform::TextAlignment::Center);
    detailTextLabel()->setFont(RQFont::news10());
    detailTextLabel()->setTextColor(RQColor::tavoGrey100());
    // With the selected background clear, the blue captions are what marks a highlighted tile.
    textLabel()->setHighlightedTextColor(RQColor::tavoAccentBlue100());
    detailTextLabel()->setHighlightedTextColor(RQColor::tavoAccentBlue100());
    containerView()->bringSubviewToFront(*picture);
}

void RQImageCollectionViewCell::updateConstraints()
{
    RQCollectionViewCell::updateConstraints();
    using A = platform::LayoutAttribute;
    const auto& container = containerView();
    std::shared_ptr<platform::View> picture = imageView();
    std::shared_ptr<platform::View> text = textLabel();
    std::shared_ptr<platform::View> detail = detailTextLabel();
    // Drops what the base pass set for these views, and keeps repeated passes from piling up
    // duplicates.
    removeLayoutConstraintsOf({ picture, text, detail });
    // Nothing is pinned to the container's bottom, so the height must come from heightForWidth():
    // a tile 100 wide is 140 high, the picture takes 100 and the gap 5, leaving 35 for both
    // captions.
    addLayoutConstraints({
        pin(picture, A::Top, container, A::Top),
        pin(picture, A::Left, container, A::Left),
        pin(picture, A::Right, container, A::Right),
        pin(picture, A::Height, container, A::Width),
        pin(text, A::Left, container, A::Left),
        pin(text, A::Right, container, A::Right),
        pin(text, A::Top, picture, A::Bottom, 5),
        pin(detail, A::Left, container, A::Left),
        pin(detail, A::Right, container, A::Right),
        pin(detail, A::Top, text, A::Bottom),
    });
}

} // namespace rider
