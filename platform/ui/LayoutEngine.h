#pragma once

// Turns the active layout constraints into frames. It keeps one solver for every view tree:
// each view that a constraint mentions gets four variables (its frame in its superview's space),
// a view that translates its autoresizing mask adds constraints that hold its frame as set (and
// as its mask lets it follow its superview), and one that does not adds its intrinsic size with
// its hugging and compression-resistance priorities. It plugs into the views' layout pass: the
// first layoutSubviews() after a change solves, and views placed by constraints take their
// solved frames, rounded to whole pixels. Changes are incremental: a new constant moves one
// constraint, not the whole system. Main thread only.
//
// Views and constraints call it; application code normally does not.

#include "platform/foundation/Object.h"

#include <memory>

namespace platform {

class LayoutConstraint;
class LayoutSolver;
class View;

class LayoutEngine final : public Object {
public:
    // The engine (a shared instance); the first use plugs it into the views' layout pass.
    static LayoutEngine& shared();
    // The engine when one exists; none until a constraint was activated.
    static std::shared_ptr<LayoutEngine> existing();
    LayoutEngine();
    ~LayoutEngine() override;

    // From constraints and their holders.
    void constraintWasAdded(LayoutConstraint&);
    void constraintWasRemoved(const LayoutConstraint&);
    void constantDidChange(LayoutConstraint&);
    void priorityDidChange(LayoutConstraint&);

    // From views: the translates flag, priorities or intrinsic size changed.
    void layoutInputsDidChange(View&);
    void superviewDidChange(View&);
    // Solves when something changed and gives the views placed by constraints their frames.
    void layoutSubviews(View&);

    // Whether an active constraint is being kept; false for one that conflicts with required
    // constraints (it was logged and left out).
    bool isSatisfying(const LayoutConstraint&) const;
    std::size_t trackedViewCountForTesting() const;
    const LayoutSolver& solverForTesting() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
