/*
 * Builds and lays out a list card: a wide picture on top, a round picture over its lower edge and
 * two lines of text beneath. setUp() styles the inherited views and adds three more to the same
 * container; updateConstraints() then drops the pins of the inherited views and sets the card's
 * own. Whether the round picture has an image decides where the texts start, so a changed image
 * needs a new constraints pass.
 */
#include "rider/UI/RQCardCollectionViewCell.h"

#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace rider {

std::shared_ptr<RQCardCollectionViewCell> RQCardCollectionViewCell::create(const platform::Rect& frame)
{
    return make<RQCardCollectionViewCell>(frame);
}

void RQCardCollectionViewCell::setUp()
{
    RQCollectionViewCell::setUp();
    setStyle(2);
    setImageViewStyle(1);
    setBackgroundColor(RQColor::whiteColor());
    setClipsToBounds(true);

    const auto& picture = imageView();
    picture->setContentMode(platform::ContentMode::ScaleAspectFill);
    // Half of the 64 points that updateConstraints() gives each side, which makes the square a
    // circle; the two numbers must change together.
    picture->layer()->setCornerRadius(32);
    picture->layer()->setBorderColor(RQColor::whiteColor());
    picture->layer()->setBorderWidth(2);
    picture->setBackgroundColor(RQColor::tavoGrey80());
    // The card gives the picture its size whatever the picture's own: a larger photo is scaled
    // down into the circle, not a reason to widen it.
    picture->setContentCompressionResistancePriority(platform::kLayoutPriorityDefaultHigh, platform::LayoutAxis::Horizontal);
    textLabel()->setFont(RQFont::h2());
    textLabel()->setTextColor(RQColor::tavoBlack80());
    detailTextLabel()->setFont(RQFont::minorText());
    detailTextLabel()->setTextColor(RQColor::tavoGrey120());
    infoTextLabel()->setTextAlignment(platform::TextAlignment::Right);
    // The info text copies the title and, further down, the second detail label copies the detail
    // line, so both must come after their originals are styled.
    infoTextLabel()->setFont(textLabel()->font());
    infoTextLabel()->setTextColor(textLabel()->textColor());
    infoTextLabel()->setHighlightedTextColor(textLabel()->highlightedTextColor());

    m_iconImageView = platform::ImageView::create(platform::Image::named("surge_icon"));
    m_iconImageView->setHidden(true);
    m_otherLabel = platform::Label::create();
    m_otherLabel->setFont(detailTextLabel()->font());
    m_otherLabel->setTextColor(detailTextLabel()->textColor());
    m_otherLabel->setHighlightedTextColor(detailTextLabel()->highlightedTextColor());
    m_otherLabel->setTextAlignment(platform::TextAlignment::Right);
    m_cardImageView = platform::ImageView::create();
    m_cardImageView->setBackgroundColor(RQColor::tavoGrey80());
    // Aspect fill scales a photo until it covers the view, so one of other proportions would spill
    // over the edges without clipping.
    m_cardImageView->setClipsToBounds(true);
    m_cardImageView->setContentMode(platform::ContentMode::ScaleAspectFill);
    for (const std::shared_ptr<platform::View>& view :
        std::initializer_list<std::shared_ptr<platform::View>> { m_iconImageView, m_otherLabel, m_cardImageView }) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        containerView()->addSubview(view);
    }
    // Later subviews are drawn over earlier ones, so the card picture just added would otherwise
    // cover the round one where they overlap.
    containerView()->bringSubviewToFront(*picture);
}

void RQCardCollectionViewCell::updateConstraints()
{
    RQCollectionViewCell::updateConstraints();
    using A = platform::LayoutAttribute;
    const auto& container = containerView();
    std::shared_ptr<platform::View> picture = imageView();
    std::shared_ptr<platform::View> text = textLabel();
    std::shared_ptr<platform::View> detail = detailTextLabel();
    std::shared_ptr<platform::View> info = infoTextLabel();
    std::shared_ptr<platform::View> icon = m_iconImageView;
    std::shared_ptr<platform::View> other = m_otherLabel;
    std::shared_ptr<platform::View> card = m_cardImageView;
    bool hasPicture = imageView()->image() != nullptr;

    // The base placed the picture and the texts for a plain row: the card places them anew.
    removeLayoutConstraintsOf({ picture, text, detail, info });

    // The title starts at 130, 10 below the 120 high card picture, and ends at least 25 before the
    // info text: 5, the icon's 15, and 5 again. These pins do not depend on whether the icon is
    // hidden. The second detail label runs from the detail's left edge to the info's right edge
    // and shares that line by being right aligned.
    Constraints c {
        pin(card, A::Top, container, A::Top),
        pin(card, A::Left, container, A::Left),
        pin(card, A::Right, container, A::Right),
        pin(card, A::Height, 120),
        pin(icon, A::Right, info, A::Left, -5),
        pin(icon, A::Top, info, A::Top),
        pin(icon, A::Width, 15),
        pin(icon, A::Height, info, A::Height),
        pin(other, A::Right, info, A::Right),
        pin(other, A::Top, detail, A::Top),
        pin(other, A::Left, detail, A::Left),
        pin(text, A::Top, card, A::Bottom, 10),
        platform::LayoutConstraint::create(
            text, A::Right, platform::LayoutRelation::LessThanOrEqual, icon, A::Left, 1, -5),
        pin(info, A::Right, container, A::Right, -15),
        pin(info, A::Top, text, A::Top),
        // The date gives way to the fare where both are long; the fare starts where the date
        // ends, as far right as the surge icon before it lets it.
        platform::LayoutConstraint::create(info, A::Left, platform::LayoutRelation::GreaterThanOrEqual, text, A::Right),
        pin(detail, A::Left, text, A::Left),
        pin(detail, A::Width, text, A::Width),
        pin(detail, A::Top, text, A::Bottom, 2.5),
    };
    // In a container 175 high the round picture covers 101 to 165, so its top 19 points lie over
    // the card picture. The texts then start at 84 (10 + 64 + 10) instead of 10.
    if (hasPicture) {
        c.push_back(pin(picture, A::Width, 64));
        c.push_back(pin(picture, A::Height, 64));
        c.push_back(pin(picture, A::Left, container, A::Left, 10));
        c.push_back(pin(picture, A::Bottom, container, A::Bottom, -10));
        c.push_back(pin(text, A::Left, picture, A::Right, 10));
    } else {
        c.push_back(pin(text, A::Left, container, A::Left, 10));
    }
    // Without constraints the circle would keep the place it had for an earlier picture, over
    // the date that now starts there.
    picture->setHidden(!hasPicture);
    addLayoutConstraints(c);
}

} // namespace rider
