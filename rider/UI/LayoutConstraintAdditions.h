#pragma once

// Building and installing constraints: the one-line equalities the kit's views write by hand,
// several visual-format strings at once (the views they name stop translating their autoresizing
// masks, except those left frame-based), the view that must hold a constraint, and installing or
// uninstalling one or a list. Main thread only.
//
//   platform::LayoutConstraint::activate({ rider::pin(label, A::Top, card, A::Top, 12),
//       rider::pin(label, card, A::CenterX), rider::pin(label, A::Height, 20) });
//   auto constraints = rider::rq_constraintsWithVisualFormats({ "H:|[map]|", "V:|[map][panel]|" }, 0, {},
//       { { "map", map }, { "panel", panel } });
//   rider::rq_installConstraints(constraints);

#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/VisualFormat.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class LayoutConstraint;
class View;
} // namespace platform

namespace rider {

using Constraints = std::vector<std::shared_ptr<platform::LayoutConstraint>>;

// `view.attribute == other.otherAttribute + constant`.
std::shared_ptr<platform::LayoutConstraint> pin(const std::shared_ptr<platform::View>& view,
    platform::LayoutAttribute attribute, const std::shared_ptr<platform::View>& other,
    platform::LayoutAttribute otherAttribute, double constant = 0);
// The same attribute of both views: `view.attribute == other.attribute + constant`.
std::shared_ptr<platform::LayoutConstraint> pin(const std::shared_ptr<platform::View>& view,
    const std::shared_ptr<platform::View>& other, platform::LayoutAttribute attribute, double constant = 0);
// `view.attribute == constant`: a fixed width or height.
std::shared_ptr<platform::LayoutConstraint> pin(
    const std::shared_ptr<platform::View>& view, platform::LayoutAttribute attribute, double constant);
// All four edges of `view` on those of `other`, with no insets.
Constraints pinEdges(const std::shared_ptr<platform::View>& view, const std::shared_ptr<platform::View>& other);
// The constraint, given `priority`: for use inside a list of new constraints.
std::shared_ptr<platform::LayoutConstraint> withPriority(
    std::shared_ptr<platform::LayoutConstraint> constraint, platform::LayoutPriority priority);

// Every view of `views` stops translating its autoresizing mask into constraints; then every view
// of `frameBasedLayoutViews` starts again; then each format's constraints, in order, are made and
// appended. Returned, not installed. A malformed format is a programming error:
// std::invalid_argument with the parser's message and position.
Constraints rq_constraintsWithVisualFormats(const std::vector<std::string>& formats, unsigned options,
    const platform::VisualFormat::Metrics& metrics, const platform::VisualFormat::Views& views,
    const std::vector<std::shared_ptr<platform::View>>& frameBasedLayoutViews = {});

// The view that must hold the constraint: its first item when there is no second item or both
// are the same, else the closest common superview of the two.
std::shared_ptr<platform::View> rq_installationView(const platform::LayoutConstraint&);
// Adds the constraint to, or removes it from, its installation view.
std::shared_ptr<platform::LayoutConstraint> rq_install(const std::shared_ptr<platform::LayoutConstraint>&);
void rq_uninstall(const std::shared_ptr<platform::LayoutConstraint>&);
// Every element (none are skipped).
const Constraints& rq_installConstraints(const Constraints&);
void rq_uninstallConstraints(const Constraints&);

} // namespace rider
