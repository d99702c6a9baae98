/*
 * Builds a chain along one axis in which a spacer is pinned between each pair of neighbouring
 * views and the spacers are tied to one length. The install call makes the constraints and records
 * them with the spacers in the returned object. uninstall() works from those two lists, so the
 * object has to be kept for as long as the spacing may need undoing.
 */
#include "rider/UI/RQEvenlySpacedViewConstraints.h"

#include "platform/graphics/Color.h"
#include "platform/ui/LayoutConstraint.h"
#include "rider/UI/LayoutConstraintAdditions.h"

namespace rider {

std::shared_ptr<RQEvenlySpacedViewConstraints> RQEvenlySpacedViewConstraints::installEvenlySpacingViews(
    const std::vector<std::shared_ptr<platform::View>>& views, platform::View& container,
    platform::LayoutAxis axis)
{
    using platform::LayoutAttribute;
    using platform::LayoutConstraint;
    auto result = std::make_shared<RQEvenlySpacedViewConstraints>();
    bool vertical = axis == platform::LayoutAxis::Vertical;
    LayoutAttribute leading = vertical ? LayoutAttribute::Top : LayoutAttribute::Left;
    LayoutAttribute trailing = vertical ? LayoutAttribute::Bottom : LayoutAttribute::Right;
    LayoutAttribute along = vertical ? LayoutAttribute::Height : LayoutAttribute::Width;
    LayoutAttribute across = vertical ? LayoutAttribute::Width : LayoutAttribute::Height;
    auto equal = [&](const std::shared_ptr<platform::View>& a, LayoutAttribute aAttribute,
                     const std::shared_ptr<platform::View>& b, LayoutAttribute bAttribute) {
        auto constraint
            = LayoutConstraint::create(a, aAttribute, platform::LayoutRelation::Equal, b, bAttribute, 1, 0);
        rq_install(constraint);
        result->m_constraints.push_back(constraint);
    };
    for (std::size_t i = 0; i < views.size(); ++i) {
        if (i == 0) {
            // The empty first entry keeps the lists in step: m_spacingViews[i] is the spacer just
            // before views[i].
            result->m_spacingViews.push_back(nullptr);
            continue;
        }
        auto spacer = platform::View::create();
        spacer->setBackgroundColor(platform::Color::clear());
        spacer->setTranslatesAutoresizingMaskIntoConstraints(false);
        // The spacer joins the container before its constraints are installed, since they tie it
        // to views laid out there.
        container.addSubview(spacer);
        result->m_spacingViews.push_back(spacer);
        equal(spacer, leading, views[i - 1], trailing);
        equal(spacer, trailing, views[i], leading);
        // Index 1 holds the first spacer, so only from 2 on is there an earlier one to match.
        // Three views give 2 + 4 = 6 constraints.
        if (i >= 2) {
            equal(spacer, along, result->m_spacingViews[i - 1], along);
            equal(spacer, across, views[i], across);
        }
    }
    return result;
}

void RQEvenlySpacedViewConstraints::uninstall()
{
    rq_uninstallConstraints(m_constraints);
    for (const auto& spacer : m_spacingViews) {
        if (spacer)
            spacer->removeFromSuperview();
    }
}

} // namespace rider
