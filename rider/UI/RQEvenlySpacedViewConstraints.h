#pragma once

// Equal gaps between views along one axis: a clear spacer view fills each gap, and every spacer
// after the first is as long as the first, so the gaps stay equal however the views move. The
// views' own sizes and the outer margins are left to the caller's constraints. Main thread only.
//
//   auto spacing = RQEvenlySpacedViewConstraints::installEvenlySpacingViews(
//       { cash, card, wallet }, row, platform::LayoutAxis::Horizontal);
//   ...
//   spacing->uninstall();

#include "platform/foundation/Object.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace platform {
class LayoutConstraint;
}

namespace rider {

class RQEvenlySpacedViewConstraints final : public platform::Object {
public:
    // Adds a spacer to `container` before each view after the first and installs their
    // constraints as they are made.
    static std::shared_ptr<RQEvenlySpacedViewConstraints> installEvenlySpacingViews(
        const std::vector<std::shared_ptr<platform::View>>& views, platform::View& container,
        platform::LayoutAxis);

    // The constraints made, in order.
    const std::vector<std::shared_ptr<platform::LayoutConstraint>>& constraints() const
    {
        return m_constraints;
    }
    // One entry per spaced view: none for the first, then the spacer placed before each further view.
    const std::vector<std::shared_ptr<platform::View>>& spacingViews() const { return m_spacingViews; }

    // Uninstalls every constraint and takes every spacer out of its superview.
    void uninstall();

private:
    std::vector<std::shared_ptr<platform::LayoutConstraint>> m_constraints;
    std::vector<std::shared_ptr<platform::View>> m_spacingViews;
};

} // namespace rider
