#pragma once

// An incremental solver of linear equalities and inequalities with priorities, of the Cassowary
// kind: required constraints always hold, optional ones hold as far as the required ones and the
// stronger optional ones allow. Priorities are strict: one constraint at a higher priority
// outweighs any number at lower ones. Adding, removing or changing the constant of one constraint
// re-solves from the current solution instead of starting over. Constraint layout uses it; it
// knows nothing of views. Main thread only (no locks).
//
//   platform::LayoutSolver solver;
//   auto width = solver.makeVariable("width");
//   solver.addConstraint({ { { width, 1 } }, -100 }, platform::LayoutRelation::GreaterThanOrEqual, 1000);
//   auto want = solver.addConstraint({ { { width, 1 } }, -50 }, platform::LayoutRelation::Equal, 250);
//   solver.updateVariables();            // width == 100: the required minimum wins
//   solver.setConstant(*want, -150);     // now 150

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class LayoutRelation { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };

// 1000 is required; anything lower may be given up, the lower the sooner.
using LayoutPriority = float;
inline constexpr LayoutPriority kLayoutPriorityRequired = 1000;
inline constexpr LayoutPriority kLayoutPriorityDefaultHigh = 750;
inline constexpr LayoutPriority kLayoutPriorityDefaultLow = 250;
inline constexpr LayoutPriority kLayoutPriorityFittingSizeLevel = 50;

class LayoutSolver final {
public:
    using Variable = std::uint32_t;
    using ConstraintId = std::uint64_t;

    struct Term {
        Variable variable;
        double coefficient;
    };
    // The sum of its terms plus the constant; a constraint compares it with zero.
    struct Expression {
        std::vector<Term> terms;
        double constant { 0 };
    };

    LayoutSolver();
    ~LayoutSolver();
    LayoutSolver(const LayoutSolver&) = delete;
    LayoutSolver& operator=(const LayoutSolver&) = delete;

    Variable makeVariable(std::string name = {});
    const std::string& variableName(Variable) const;
    // The value after the last updateVariables(); 0 for a variable nothing constrains.
    double value(Variable) const;

    // Adds `expression (relation) 0`. Priorities are clamped to 1..1000. A required constraint
    // that cannot hold together with the required ones in place is not added (nullopt), and the
    // solver stays as it was.
    std::optional<ConstraintId> addConstraint(const Expression&, LayoutRelation, LayoutPriority);
    // False for an unknown constraint.
    bool removeConstraint(ConstraintId);
    bool hasConstraint(ConstraintId) const;
    // Gives the constraint's expression a new constant. Optional constraints re-solve in place;
    // a required one is taken out and put back, and when it no longer fits with the other
    // required ones it stays out: false (the id is then unknown).
    bool setConstant(ConstraintId, double constant);
    std::size_t constraintCount() const;

    // Copies the current solution into the variables' values.
    void updateVariables();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
