/*
 * Builds a section header from one label and two thin separator views, and switches it between
 * numbered looks. setStyle applies colours, font and visibility at once, then asks for a
 * constraint pass. updateConstraints later reads the stored style number and swaps one set of
 * layout constraints for another. The two steps share only that number and the list of active
 * constraints, so a header can change style any number of times.
 */
#include "rider/UI/RQCollectionHeaderView.h"

#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Screen.h"

namespace rider {

namespace {

using platform::LayoutAttribute;
using platform::LayoutConstraint;

} // namespace

std::shared_ptr<RQCollectionHeaderView> RQCollectionHeaderView::create(const platform::Rect& frame)
{
    // Creation has two steps because shared_from_this, which updateConstraints relies on, has no
    // owner while the constructor runs. A header made by the constructor alone would have no
    // subviews.
    auto header = std::make_shared<RQCollectionHeaderView>(frame);
    header->setUp();
    return header;
}

RQCollectionHeaderView::RQCollectionHeaderView(const platform::Rect& frame)
    : CollectionReusableView(frame)
    , m_textLabel(platform::Label::create())
    , m_firstSeparatorView(platform::View::create())
    , m_secondSeparatorView(platform::View::create())
{
}

RQCollectionHeaderView::~RQCollectionHeaderView() = default;

void RQCollectionHeaderView::setUp()
{
    m_textLabel->setBackgroundColor(RQColor::clearColor());
    m_textLabel->setFont(RQFont::narrowMediumWithFontSize(12));
    m_textLabel->setTextColor(RQColor::tavoBlack80());
    // The label is cast so that the braced list has a single element type. Turning the mask
    // translation off leaves placement to the constraints from updateConstraints.
    for (const auto& view : { std::static_pointer_cast<platform::View>(m_textLabel), m_firstSeparatorView,
             m_secondSeparatorView }) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        addSubview(view);
    }
    m_firstSeparatorView->setBackgroundColor(RQColor::tavoBlack40());
    m_secondSeparatorView->setBackgroundColor(RQColor::tavoBlack40());
    setStyle(0);
}

// The fixed distances in updateConstraints are measured inside these heights. In style 0 the label
// is 20 high and ends 7 above the bottom, so in a height of 45 it spans 18 to 38.
double RQCollectionHeaderView::headerHeightWithStyle(int style)
{
    switch (style) {
    case 0:
        return 45;
    case 1:
        return 30;
    case 2:
        return 20;
    case 3:
        return 40;
    default:
        return 0;
    }
}

void RQCollectionHeaderView::setStyle(int style)
{
    // The number is stored even when no case matches. Such a header keeps the previous colours and
    // visibility but ends up with no style constraints after the next pass.
    m_style = style;
    switch (style) {
    case 0:
        setBackgroundColor(RQColor::tavoGrey20());
        m_textLabel->setHidden(false);
        m_textLabel->setTextColor(RQColor::tavoBlack80());
        m_textLabel->setFont(RQFont::narrowMediumWithFontSize(12));
        m_firstSeparatorView->setHidden(true);
        m_secondSeparatorView->setHidden(true);
        break;
    case 1:
        setBackgroundColor(RQColor::tavoGrey20());
        m_textLabel->setHidden(false);
        m_textLabel->setTextColor(RQColor::tavoBlack40());
        m_textLabel->setFont(RQFont::news10());
        m_firstSeparatorView->setHidden(true);
        m_secondSeparatorView->setHidden(true);
        break;
    case 2:
        setBackgroundColor(RQColor::whiteColor());
        // The label's font and colour stay as they were because it is hidden, and each style that
        // shows it sets both again.
        m_textLabel->setHidden(true);
        m_firstSeparatorView->setHidden(false);
        m_firstSeparatorView->setBackgroundColor(RQColor::tavoGrey60());
        m_secondSeparatorView->setHidden(true);
        break;
    case 3:
        setBackgroundColor(RQColor::clearColor());
        m_textLabel->setHidden(false);
        m_textLabel->setTextColor(RQColor::tavoBlack40());
        m_textLabel->setFont(RQFont::navBarButtonText());
        m_firstSeparatorView->setHidden(false);
        // Set again here because style 2 gives the same view another grey, which a header switched
        // from 2 to 3 would otherwise keep.
        m_firstSeparatorView->setBackgroundColor(RQColor::tavoBlack40());
        m_secondSeparatorView->setHidden(false);
        m_secondSeparatorView->setBackgroundColor(RQColor::tavoBlack40());
        break;
    default:
        break;
    }
    setNeedsUpdateConstraints();
}

void RQCollectionHeaderView::updateConstraints()
{
    // The old set has to be deactivated before the list is cleared, since the list holds the
    // pointers needed to do it. Skipping this would leave two styles' constraints competing.
    LayoutConstraint::deactivate(m_styleConstraints);
    m_styleConstraints.clear();
    auto self = std::static_pointer_cast<platform::View>(shared_from_this());
    const auto& label = std::static_pointer_cast<platform::View>(m_textLabel);
    const auto& first = m_firstSeparatorView;
    const auto& second = m_secondSeparatorView;
    double hairline = platform::Screen::main().hairlineWidth();
    // A reference, so each assignment below fills the member that is activated at the end and
    // deactivated on the next pass.
    auto& c = m_styleConstraints;
    switch (m_style) {
    case 0:
        c = { pin(label, LayoutAttribute::Height, 20), pin(label, LayoutAttribute::Left, self, LayoutAttribute::Left, 15),
            pin(label, LayoutAttribute::Right, self, LayoutAttribute::Right, -15),
            pin(label, LayoutAttribute::Bottom, self, LayoutAttribute::Bottom, -7) };
        break;
    case 1:
        c = { pin(label, LayoutAttribute::CenterX, self, LayoutAttribute::CenterX),
            pin(label, LayoutAttribute::CenterY, self, LayoutAttribute::CenterY) };
        break;
    case 2:
        // The hidden label is still positioned, because the hairline takes its vertical centre
        // from it.
        c = { pin(label, LayoutAttribute::CenterX, self, LayoutAttribute::CenterX),
            pin(label, LayoutAttribute::CenterY, self, LayoutAttribute::CenterY),
            pin(first, LayoutAttribute::Left, self, LayoutAttribute::Left, 15),
            pin(first, LayoutAttribute::Right, self, LayoutAttribute::Right, -15),
            pin(first, LayoutAttribute::CenterY, label, LayoutAttribute::CenterY), pin(first, LayoutAttribute::Height, hairline) };
        break;
    case 3:
        c = { pin(label, LayoutAttribute::CenterX, self, LayoutAttribute::CenterX),
            pin(label, LayoutAttribute::Bottom, self, LayoutAttribute::Bottom, -7),
            pin(first, LayoutAttribute::Left, self, LayoutAttribute::Left, 45),
            pin(first, LayoutAttribute::Right, label, LayoutAttribute::Left, -15),
            pin(first, LayoutAttribute::CenterY, label, LayoutAttribute::CenterY), pin(first, LayoutAttribute::Height, hairline),
            pin(second, LayoutAttribute::Left, label, LayoutAttribute::Right, 15),
            pin(second, LayoutAttribute::Right, self, LayoutAttribute::Right, -45),
            pin(second, LayoutAttribute::CenterY, label, LayoutAttribute::CenterY),
            pin(second, LayoutAttribute::Height, hairline) };
        break;
    default:
        break;
    }
    LayoutConstraint::activate(m_styleConstraints);
    CollectionReusableView::updateConstraints();
}

} // namespace rider
