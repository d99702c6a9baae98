/*
 * Builds layout constraints and attaches them to the view that has to hold them. The pin functions
 * and the visual-format function only create constraints; installing is a separate step that works
 * out the holder from the constraint's two items. Uninstalling prefers the holder the constraint
 * records and works it out again only when there is none. The list versions apply the single ones
 * in order.
 */
#include "rider/UI/LayoutConstraintAdditions.h"

#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

#include <stdexcept>

namespace rider {

using platform::LayoutAttribute;
using platform::LayoutConstraint;
using platform::LayoutRelation;
using ViewPtr = std::shared_ptr<platform::View>;

std::shared_ptr<LayoutConstraint> pin(
    const ViewPtr& view, LayoutAttribute attribute, const ViewPtr& other, LayoutAttribute otherAttribute, double constant)
{
    // The multiplier is fixed at 1, so the two attributes differ by the constant alone.
    return LayoutConstraint::create(view, attribute, LayoutRelation::Equal, other, otherAttribute, 1, constant);
}

std::shared_ptr<LayoutConstraint> pin(const ViewPtr& view, const ViewPtr& other, LayoutAttribute attribute, double constant)
{
    return pin(view, attribute, other, attribute, constant);
}

std::shared_ptr<LayoutConstraint> pin(const ViewPtr& view, LayoutAttribute attribute, double constant)
{
    return LayoutConstraint::create(view, attribute, LayoutRelation::Equal, constant);
}

Constraints pinEdges(const ViewPtr& view, const ViewPtr& other)
{
    Constraints edges;
    // The order of the result is fixed: top, left, bottom, right, so the element at index 2 is the
    // bottom edge.
    for (auto edge : { LayoutAttribute::Top, LayoutAttribute::Left, LayoutAttribute::Bottom, LayoutAttribute::Right })
        edges.push_back(pin(view, edge, other, edge));
    return edges;
}

std::shared_ptr<LayoutConstraint> withPriority(std::shared_ptr<LayoutConstraint> constraint, platform::LayoutPriority priority)
{
    // Changes the constraint in place and hands the same one back; it must not be null.
    constraint->setPriority(priority);
    return constraint;
}

Constraints rq_constraintsWithVisualFormats(const std::vector<std::string>& formats, unsigned options,
    const platform::VisualFormat::Metrics& metrics, const platform::VisualFormat::Views& views,
    const std::vector<std::shared_ptr<platform::View>>& frameBasedLayoutViews)
{
    for (const auto& [name, view] : views) {
        if (view)
            view->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    // Runs after the loop above so that it wins: a view in both lists ends up translating its
    // mask. Null entries are passed over in both loops.
    for (const auto& view : frameBasedLayoutViews) {
        if (view)
            view->setTranslatesAutoresizingMaskIntoConstraints(true);
    }
    Constraints all;
    for (const auto& format : formats) {
        // A format that fails to parse throws, and the constraints made from earlier formats are
        // discarded with the list. The mask settings changed above stay changed.
        auto made = platform::VisualFormat::constraints(format, options, metrics, views);
        if (!made)
            throw std::invalid_argument("Unable to parse constraint format \"" + format
                + "\": " + made.error().localizedDescription + " at "
                + std::to_string(platform::VisualFormat::errorPosition(made.error())));
        all.insert(all.end(), made->begin(), made->end());
    }
    return all;
}

std::shared_ptr<platform::View> rq_installationView(const platform::LayoutConstraint& constraint)
{
    auto first = constraint.firstItem();
    auto second = constraint.secondItem();
    // A fixed height, such as a label pinned to 20, has no second item, so the label itself holds
    // it. Two different views need a view above or equal to both.
    if (!second || second == first)
        return first;
    return constraint.commonAncestor();
}

std::shared_ptr<platform::LayoutConstraint> rq_install(
    const std::shared_ptr<platform::LayoutConstraint>& constraint)
{
    if (!constraint)
        return constraint;
    // When no view can be found nothing is added, and the constraint is still returned. A null
    // constraint also comes back as it is.
    if (auto view = rq_installationView(*constraint))
        view->addConstraint(constraint);
    return constraint;
}

void rq_uninstall(const std::shared_ptr<platform::LayoutConstraint>& constraint)
{
    if (!constraint)
        return;
    // Where it was installed; its items may have moved since.
    if (auto holder = constraint->holder())
        holder->removeConstraint(constraint);
    else if (auto view = rq_installationView(*constraint))
        view->removeConstraint(constraint);
}

const Constraints& rq_installConstraints(const Constraints& constraints)
{
    // Null elements may be in the list, since the single version ignores them. The caller's own
    // list is returned by reference, so it must outlive any use of the result.
    for (const auto& constraint : constraints)
        rq_install(constraint);
    return constraints;
}

void rq_uninstallConstraints(const Constraints& constraints)
{
    for (const auto& constraint : constraints)
        rq_uninstall(constraint);
}

} // namespace rider
