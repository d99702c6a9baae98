/*
 * Styles the base cell for a dark menu and adds an accent bar down its left edge, which shows
 * while the cell is highlighted or selected. setUp() creates and colours the bar, the two state
 * setters switch its opacity before passing the state to the base class, and updateConstraints()
 * places it and resizes the picture.
 */
#include "rider/UI/RQMenuCollectionViewCell.h"

#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/RQBadgeView.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace rider {

std::shared_ptr<RQMenuCollectionViewCell> RQMenuCollectionViewCell::create(const platform::Rect& frame)
{
    return make<RQMenuCollectionViewCell>(frame);
}

void RQMenuCollectionViewCell::setUp()
{
    // The bar is created ahead of the base set-up because the overrides below use it without a
    // null check, so it must exist before any of them can run.
    m_highlightBar = platform::View::create();
    RQCollectionViewCell::setUp();
    setStyle(0);
    setBackgroundColor(RQColor::tavoBlack100());
    selectedBackgroundView()->setBackgroundColor(RQColor::tavoBlack95());
    textLabel()->setFont(RQFont::navBarText());
    textLabel()->setTextColor(RQColor::tavoBlack40());
    textLabel()->setHighlightedTextColor(RQColor::whiteColor());
    badgeView()->setBackgroundColor(RQColor::tavoAccentBlue100());
    m_highlightBar->setBackgroundColor(RQColor::tavoAccentBlue100());
    // The bar starts invisible but keeps its place in the layout, so showing it later needs no
    // constraint change.
    m_highlightBar->layer()->setOpacity(0);
    m_highlightBar->setTranslatesAutoresizingMaskIntoConstraints(false);
    containerView()->addSubview(m_highlightBar);
}

void RQMenuCollectionViewCell::setHighlighted(bool highlighted)
{
    m_highlightBar->layer()->setOpacity(highlighted ? 1 : 0);
    RQCollectionViewCell::setHighlighted(highlighted);
}

void RQMenuCollectionViewCell::setSelected(bool selected)
{
    m_highlightBar->layer()->setOpacity(selected ? 1 : 0);
    RQCollectionViewCell::setSelected(selected);
}

void RQMenuCollectionViewCell::updateConstraints()
{
    RQCollectionViewCell::updateConstraints();
    using A = platform::LayoutAttribute;
    const auto& container = containerView();
    std::shared_ptr<platform::View> picture = imageView();
    // The picture keeps its place and its square shape at a width of 18.
    Constraints widths;
    for (const auto& constraint : layoutConstraints()) {
        // This matches only a fixed width on the picture. A width tied to another attribute, such
        // as the height of a square, has a second item and stays active.
        if (constraint->firstItem() == picture && constraint->firstAttribute() == A::Width && !constraint->secondItem()) {
            widths.push_back(constraint);
        }
    }
    // The old fixed widths must go before the width of 18 is added, since two different required
    // widths cannot both hold. Collecting them first also avoids altering the constraints during
    // the loop.
    platform::LayoutConstraint::deactivate(widths);
    addLayoutConstraints({
        pin(picture, A::Width, 18),
        pin(m_highlightBar, A::Top, container, A::Top),
        pin(m_highlightBar, A::Bottom, container, A::Bottom),
        pin(m_highlightBar, A::Left, container, A::Left),
        pin(m_highlightBar, A::Width, 4),
    });
}

} // namespace rider
