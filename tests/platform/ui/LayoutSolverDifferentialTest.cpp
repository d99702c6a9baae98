// Random systems shaped like view layouts, replayed in our solver and judged by a referee built on
// python3-kiwisolver (layout_solver_reference.py beside this file): which required constraints
// are accepted or refused, that every held required constraint holds, and that the optional
// ones meet strict priorities (each priority's total error as small as the stronger ones allow).
// A disagreement is shrunk to a short sequence and printed as a row for kFixedCases, which run
// without the referee.
//
// LAYOUT_SOLVER_DIFF_SEED and LAYOUT_SOLVER_DIFF_COUNT override the seed and the number of systems.

#include "platform/ui/LayoutSolver.h"

#include "platform/foundation/Json.h"
#include "support/PlatformTest.h"
#include "support/RunCommand.h"
#include "LayoutRelationNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using platform::LayoutPriority;
using platform::LayoutRelation;
using platform::LayoutSolver;

constexpr LayoutPriority kRequired = platform::kLayoutPriorityRequired;

// One call on the solver, kept as data so that a system can be replayed, shrunk and printed. An
// added constraint means sum(coefficient * variable) + constant relation 0: the term { 0, 1 } with
// constant -12 and EQ asks for variable 0 to be 12.
struct Op {
    enum class Kind { Add, Remove, SetConstant };
    Kind kind { Kind::Add };
    // Remove and SetConstant: the index of the op that added the constraint.
    int target { -1 };
    // A variable may occur more than once, as when two edges of the same view are compared; its
    // coefficients then add up.
    std::vector<LayoutSolver::Term> terms;
    double constant { 0 };
    LayoutRelation relation { EQ };
    LayoutPriority priority { kRequired };
};

// Variables are numbered from 0 and an op is known by its position, so a target has to name an
// earlier Add. Dropping or inserting an op shifts the positions, and later targets must be
// renumbered with it.
struct System {
    int variables { 0 };
    std::vector<Op> ops;
};

Op add(std::vector<LayoutSolver::Term> terms, double constant, LayoutRelation relation, LayoutPriority priority)
{
    return { Op::Kind::Add, -1, std::move(terms), constant, relation, priority };
}
Op remove(int target)
{
    return { Op::Kind::Remove, target, {}, 0, EQ, kRequired };
}
Op setConstant(int target, double constant)
{
    return { Op::Kind::SetConstant, target, {}, constant, EQ, kRequired };
}

// What a sound solver answers for a system.
struct Verdict {
    // One entry per op and not per constraint: a Remove counts as accepted, even when its target
    // was refused or is already gone.
    std::vector<bool> accepted;
    // Least total error per priority of the held optional constraints, strongest first.
    std::vector<std::pair<LayoutPriority, double>> levels;
};

// A constraint in force after the ops so far. The spec points into the system's ops, so the System
// must outlive the Replay; the constant is kept apart because SetConstant leaves the spec as it
// was.
struct Held {
    const Op* spec;
    double constant;
};

struct Replay {
    std::vector<bool> accepted;
    std::map<int, Held> held;
    std::vector<double> values;
};

// Runs the ops on a fresh solver and records the answer to each, the constraints left in force and
// the final values. Both maps are keyed by op position, which is how later ops find the solver's
// id of their target.
Replay replay(const System& system)
{
    LayoutSolver solver;
    std::vector<LayoutSolver::Variable> variables;
    // Terms carry plain numbers that serve the solver and also index the values, so a fresh solver
    // has to hand out its variables as 0, 1, 2 and so on.
    for (int i = 0; i < system.variables; ++i)
        variables.push_back(solver.makeVariable());
    Replay out;
    std::map<int, LayoutSolver::ConstraintId> ids;
    for (int i = 0; i < int(system.ops.size()); ++i) {
        const Op& op = system.ops[i];
        switch (op.kind) {
        case Op::Kind::Add: {
            auto id = solver.addConstraint({ op.terms, op.constant }, op.relation, op.priority);
            out.accepted.push_back(id.has_value());
            if (id) {
                ids[i] = *id;
                out.held[i] = { &op, op.constant };
            }
            break;
        }
        case Op::Kind::Remove:
            if (auto it = ids.find(op.target); it != ids.end()) {
                solver.removeConstraint(it->second);
                ids.erase(it);
                out.held.erase(op.target);
            }
            out.accepted.push_back(true);
            break;
        case Op::Kind::SetConstant: {
            auto it = ids.find(op.target);
            // A target that was refused or removed earlier counts as a refused change, without a
            // call to the solver.
            bool ok = it != ids.end() && solver.setConstant(it->second, op.constant);
            out.accepted.push_back(ok);
            if (ok) {
                out.held[op.target].constant = op.constant;
            } else if (it != ids.end()) {
                // A refused change ends the constraint here: it leaves the held set, and later ops
                // on it find nothing.
                ids.erase(it);
                out.held.erase(op.target);
            }
            break;
        }
        }
    }
    // The values are read only after this call, which brings them up to date with the ops above.
    solver.updateVariables();
    for (auto v : variables)
        out.values.push_back(solver.value(v));
    return out;
}

double evaluate(const Held& held, const std::vector<double>& values)
{
    double sum = held.constant;
    for (const auto& term : held.spec->terms)
        sum += term.coefficient * values[term.variable];
    return sum;
}

// How far a constraint is from holding (0 when it holds).
double violation(const Held& held, const std::vector<double>& values)
{
    // The sign tells the side: at x = 0 the wish x - 10 >= 0 evaluates to -10 and is 10 off, while
    // for <= the same -10 counts as holding.
    double v = evaluate(held, values);
    switch (held.spec->relation) {
    case LayoutRelation::LessThanOrEqual:
        return std::max(0.0, v);
    case LayoutRelation::GreaterThanOrEqual:
        return std::max(0.0, -v);
    case LayoutRelation::Equal:
        break;
    }
    return std::abs(v);
}

bool near(double a, double b)
{
    // Relative for large totals and absolute for small ones: values near 1000 may differ by 0.01,
    // values up to 1 by 0.00001.
    return std::abs(a - b) <= 1e-5 * std::max(1.0, std::max(std::abs(a), std::abs(b)));
}

// The first way our answers differ from the verdict; empty when they agree.
std::string disagreement(const System& system, const Verdict& verdict)
{
    // Acceptance is compared first, since the totals below mean something only when both sides
    // hold the same constraints.
    Replay ours = replay(system);
    std::ostringstream out;
    for (std::size_t i = 0; i < ours.accepted.size(); ++i) {
        if (i >= verdict.accepted.size() || ours.accepted[i] != verdict.accepted[i]) {
            out << "op " << i << (ours.accepted[i] ? " accepted" : " refused") << ", should be the other way";
            return out.str();
        }
    }
    std::map<LayoutPriority, double, std::greater<>> levels;
    for (const auto& [index, held] : ours.held) {
        double v = violation(held, ours.values);
        if (held.spec->priority >= kRequired) {
            if (v > 1e-6 * std::max(1.0, std::abs(held.constant))) {
                out << "required op " << index << " is off by " << v;
                return out.str();
            }
        } else {
            // Added even when zero, so a priority whose constraints all hold still has an entry
            // and the number of levels can be compared. Only the sum is judged: equal wishes may
            // share an error in any split.
            levels[held.spec->priority] += v;
        }
    }
    if (levels.size() != verdict.levels.size()) {
        out << levels.size() << " priorities held, the verdict has " << verdict.levels.size();
        return out.str();
    }
    std::size_t i = 0;
    for (const auto& [priority, error] : levels) {
        const auto& [expectedPriority, least] = verdict.levels[i++];
        if (priority != expectedPriority || !near(error, least)) {
            out << "total error at priority " << priority << " is " << error << ", least is " << least
                << " at " << expectedPriority;
            return out.str();
        }
    }
    return {};
}

// Writes a system as a row of kFixedCases.
std::string describe(const System& system, const Verdict& verdict)
{
    auto relation = [](LayoutRelation r) { return r == EQ ? "EQ" : r == LE ? "LE" : "GE"; };
    std::ostringstream out;
    out << "{ " << system.variables << ", {\n";
    for (const auto& op : system.ops) {
        if (op.kind == Op::Kind::Remove) {
            out << "    remove(" << op.target << "),\n";
        } else if (op.kind == Op::Kind::SetConstant) {
            out << "    setConstant(" << op.target << ", " << op.constant << "),\n";
        } else {
            out << "    add({";
            for (const auto& t : op.terms)
                out << " { " << t.variable << ", " << t.coefficient << " },";
            out << " }, " << op.constant << ", " << relation(op.relation) << ", " << op.priority << "),\n";
        }
    }
    out << "  }, { ";
    for (bool a : verdict.accepted)
        out << (a ? "true, " : "false, ");
    out << "}, { ";
    for (const auto& [priority, least] : verdict.levels)
        out << "{ " << priority << ", " << least << " }, ";
    out << "} },";
    return out.str();
}

// Views of a layout: view 0 is the screen, each has left, top, width and height.
System randomSystem(std::mt19937& random)
{
    // Both ends are included. Each draw moves the one generator on, so adding, dropping or
    // reordering draws changes the systems that a seed stands for.
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    System s;
    int views = pick(2, 12);
    s.variables = views * 4;
    // Four variables a view, in the order left, top, width, height: the width of view 3 is 3 * 4 +
    // 2 = 14. An axis, 0 or 1, plus 2 therefore gives the size along that axis.
    auto var = [](int view, int attribute) { return LayoutSolver::Variable(view * 4 + attribute); };
    // Fixes the screen at (0, 0) with a size of 375 by 667, the constants negated because they
    // stand on the left-hand side. These are ordinary ops, so later steps can remove or change
    // them too.
    s.ops.push_back(add({ { var(0, 0), 1 } }, 0, EQ, kRequired));
    s.ops.push_back(add({ { var(0, 1), 1 } }, 0, EQ, kRequired));
    s.ops.push_back(add({ { var(0, 2), 1 } }, -375, EQ, kRequired));
    s.ops.push_back(add({ { var(0, 3), 1 } }, -667, EQ, kRequired));
    // Repeated entries weigh the draw: three in seven new constraints are required, and two in
    // four are equalities.
    const LayoutPriority priorities[] = { kRequired, kRequired, kRequired, 751, 750, 250, 50 };
    const LayoutRelation relations[] = { EQ, EQ, LE, GE };
    // Position of an edge (0 leading, 1 centre, 2 trailing) along an axis, as terms.
    auto edge = [&](int view, int axis, int which) {
        std::vector<LayoutSolver::Term> terms { { var(view, axis), 1 } };
        if (which > 0)
            terms.push_back({ var(view, axis + 2), which == 1 ? 0.5 : 1.0 });
        return terms;
    };
    int length = pick(6, 40);
    for (int step = 0; step < length; ++step) {
        // Collects every Add so far, including ones already removed or refused, so that later ops
        // also hit constraints that are no longer there.
        std::vector<int> held;
        for (int i = 0; i < int(s.ops.size()); ++i) {
            if (s.ops[i].kind == Op::Kind::Add)
                held.push_back(i);
        }
        int roll = pick(0, 99);
        if (roll < 12 && !held.empty()) {
            int target = held[pick(0, int(held.size()) - 1)];
            s.ops.push_back(remove(target));
            continue;
        }
        if (roll < 27 && !held.empty()) {
            int target = held[pick(0, int(held.size()) - 1)];
            s.ops.push_back(setConstant(target, -4.0 * pick(-10, 100)));
            continue;
        }
        if (roll < 35 && !held.empty()) {
            // A copy of a constraint, as when a layout activates the same one twice.
            Op copy = s.ops[held[pick(0, int(held.size()) - 1)]];
            // The copy takes the constant of the original Add, whatever a SetConstant has made of
            // it since.
            s.ops.push_back(add(copy.terms, copy.constant, copy.relation, copy.priority));
            continue;
        }
        LayoutPriority priority = priorities[pick(0, 6)];
        LayoutRelation relation = relations[pick(0, 3)];
        int a = pick(1, views - 1);
        int b = pick(0, views - 1);
        int axis = pick(0, 1);
        std::vector<LayoutSolver::Term> terms;
        double constant = 0;
        switch (pick(0, 2)) {
        case 0: { // An edge or centre of one view against one of another (or the same) view.
            terms = edge(a, axis, pick(0, 2));
            for (auto t : edge(b, axis, pick(0, 2)))
                terms.push_back({ t.variable, -t.coefficient });
            // The relation is first edge - second edge + constant against 0. The constant runs
            // from -80 to 40, which puts an equal first edge between 80 after and 40 before the
            // second.
            constant = -4.0 * pick(-10, 20);
            break;
        }
        case 1: // A size against a constant.
            terms = { { var(a, axis + 2), 1 } };
            constant = -4.0 * pick(0, 100);
            break;
        case 2: { // A size against another's, with a multiplier.
            const double multipliers[] = { 1, 1, 0.5, 2 };
            // A width may meet a height here. When both terms name the same variable with a
            // multiplier of 1 they cancel and leave the constant alone, and no value can then
            // repair a relation it breaks.
            terms = { { var(a, axis + 2), 1 }, { var(b, pick(0, 1) + 2), -multipliers[pick(0, 3)] } };
            constant = -4.0 * pick(-5, 10);
            break;
        }
        }
        s.ops.push_back(add(std::move(terms), constant, relation, priority));
    }
    return s;
}

// The keys and the numeric value of the relation have to match what the referee script expects, so
// renaming a key or renumbering LayoutRelation needs a matching change there.
platform::Json toJson(const System& system)
{
    platform::Json ops = platform::Json::array();
    for (const auto& op : system.ops) {
        if (op.kind == Op::Kind::Remove) {
            ops.push_back({ { "op", "remove" }, { "target", op.target } });
        } else if (op.kind == Op::Kind::SetConstant) {
            ops.push_back({ { "op", "set" }, { "target", op.target }, { "constant", op.constant } });
        } else {
            platform::Json terms = platform::Json::array();
            for (const auto& t : op.terms)
                terms.push_back({ t.variable, t.coefficient });
            ops.push_back({ { "op", "add" }, { "terms", terms }, { "constant", op.constant },
                { "relation", int(op.relation) }, { "priority", op.priority } });
        }
    }
    return { { "variables", system.variables }, { "ops", ops } };
}

std::string python()
{
    // The system's python3 first: that is where the Debian package installs kiwisolver.
    return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

bool refereeAvailable()
{
    // The exit status of the import is the answer and its output is discarded, so a missing
    // interpreter and a missing module both read as unavailable.
    std::string command = python() + " -c 'import kiwisolver' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// One referee process for the whole batch.
std::vector<Verdict> judge(const std::vector<System>& systems)
{
    platform::Json batch = platform::Json::array();
    for (const auto& s : systems)
        batch.push_back(toJson(s));
    auto path = std::filesystem::temp_directory_path() / ("layout-solver-diff-" + std::to_string(getpid()) + ".json");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the script reads it.
    std::ofstream(path) << batch.dump();
    auto script = std::filesystem::path(TAVO_UI_TESTS_DIR) / "layout_solver_reference.py";
    std::string command = python() + " '" + script.string() + "' '" + path.string() + "'";
    std::string output = tavo::test::runCommand(command).output;
    std::filesystem::remove(path);
    auto json = platform::parseJson(output);
    std::vector<Verdict> verdicts;
    // An unusable answer gives an empty list, so callers have to check the size before they index
    // it.
    if (!json || !json->is_array() || json->size() != systems.size())
        return verdicts;
    for (const auto& answer : *json) {
        Verdict v;
        for (const auto& a : answer.at("accepted"))
            v.accepted.push_back(a.get<bool>());
        for (const auto& level : answer.at("levels"))
            v.levels.emplace_back(level.at(0).get<LayoutPriority>(), level.at(1).get<double>());
        verdicts.push_back(std::move(v));
    }
    return verdicts;
}

// The system without op `index` and the ops that refer to the constraint it added.
std::optional<System> without(const System& system, int index)
{
    System out { system.variables, {} };
    // Maps old positions to new ones, with -1 for a dropped op. Without op 0, the ops add, add,
    // remove(0), setConstant(1) become add, setConstant(0): the removal goes with its constraint
    // and the other target moves down.
    std::vector<int> newIndex(system.ops.size(), -1);
    for (int i = 0; i < int(system.ops.size()); ++i) {
        Op op = system.ops[i];
        if (i == index || (op.target >= 0 && newIndex[op.target] < 0))
            continue;
        if (op.target >= 0)
            op.target = newIndex[op.target];
        newIndex[i] = int(out.ops.size());
        out.ops.push_back(std::move(op));
    }
    return out.ops.size() < system.ops.size() ? std::optional(out) : std::nullopt;
}

// Drops ops one at a time, one referee run per round, while the disagreement stays.
std::pair<System, Verdict> shrink(System system, Verdict verdict)
{
    // Every round that goes on has lost at least one op, so the loop ends. It stops when no single
    // removal keeps a disagreement, or when the referee gives no answer, which leaves the system
    // as it is. Any disagreement counts, not just the one that started the search.
    for (;;) {
        std::vector<System> candidates;
        for (int i = 0; i < int(system.ops.size()); ++i) {
            if (auto smaller = without(system, i))
                candidates.push_back(std::move(*smaller));
        }
        auto verdicts = judge(candidates);
        bool smaller = false;
        for (std::size_t i = 0; i < verdicts.size(); ++i) {
            if (!disagreement(candidates[i], verdicts[i]).empty()) {
                // Moves out of lists that the next round builds again, so the search has to stop
                // here and start over from the smaller system.
                system = std::move(candidates[i]);
                verdict = std::move(verdicts[i]);
                smaller = true;
                break;
            }
        }
        if (!smaller)
            return { system, verdict };
    }
}

unsigned environmentNumber(const char* name, unsigned fallback)
{
    const char* text = std::getenv(name);
    // Unset and empty both mean the fallback, while text without a leading number reads as 0.
    return text && *text ? unsigned(std::strtoul(text, nullptr, 10)) : fallback;
}

class LayoutSolverDifferentialTest : public tavo::test::PlatformTest { };

TEST_F(LayoutSolverDifferentialTest, RandomLayoutsAgreeWithTheReference)
{
    if (!refereeAvailable())
        GTEST_SKIP() << "python3-kiwisolver is not installed: no reference to compare with";
    unsigned seed = environmentNumber("LAYOUT_SOLVER_DIFF_SEED", 20261212);
    unsigned count = environmentNumber("LAYOUT_SOLVER_DIFF_COUNT", 300);
    std::mt19937 random(seed);
    std::vector<System> systems;
    // One generator feeds all the systems, so system i comes back with the same seed and any count
    // above i.
    for (unsigned i = 0; i < count; ++i)
        systems.push_back(randomSystem(random));
    auto verdicts = judge(systems);
    ASSERT_EQ(verdicts.size(), systems.size()) << "the referee gave no usable answer";
    for (std::size_t i = 0; i < systems.size(); ++i) {
        std::string why = disagreement(systems[i], verdicts[i]);
        if (why.empty())
            continue;
        auto [small, verdict] = shrink(systems[i], verdicts[i]);
        ADD_FAILURE() << "system " << i << " of seed " << seed << ": " << why << "\nshrunk to: "
                      << disagreement(small, verdict) << "\nkeep it in kFixedCases:\n" << describe(small, verdict);
    }
}

struct FixedCase {
    const char* name;
    System system;
    Verdict verdict;
};

// Systems where a solver once went wrong, with the answers a sound one gives.
const FixedCase kFixedCases[] = {
    { "a repeated required equality outlives its twin",
        { 1, { add({ { 0, 1 } }, 0, EQ, 50), add({ { 0, 1 } }, -12, EQ, kRequired), add({ { 0, 1 } }, -12, EQ, kRequired),
                 remove(1), add({ { 0, 1 } }, -12, EQ, kRequired), setConstant(2, -20) } },
        { { true, true, true, true, true, false }, { { 50, 12 } } } },
    { "one constraint at 751 outweighs two at 750",
        { 1, { add({ { 0, 1 } }, -10, GE, 750), add({ { 0, 1 } }, -10, GE, 750), add({ { 0, 1 } }, 0, LE, 751) } },
        { { true, true, true }, { { 751, 0 }, { 750, 20 } } } },
    { "a zero height asked at 751 collapses the view",
        { 3, { add({ { 0, 1 } }, 0, EQ, kRequired), add({ { 1, 1 }, { 0, -1 }, { 2, -1 } }, 0, EQ, kRequired),
                 add({ { 2, 1 } }, -44, GE, 750), add({ { 1, 1 } }, -60, EQ, 750), add({ { 2, 1 } }, 0, EQ, 751) } },
        { { true, true, true, true, true }, { { 751, 0 }, { 750, 104 } } } },
    { "a refused required constraint changes nothing",
        { 2, { add({ { 0, 1 }, { 1, -1 } }, -8, EQ, kRequired), add({ { 1, 1 } }, -30, GE, kRequired),
                 add({ { 0, 1 } }, -20, LE, kRequired), add({ { 0, 1 } }, -50, EQ, 250), add({ { 1, 1 } }, 0, EQ, 50) } },
        { { true, true, false, true, true }, { { 250, 0 }, { 50, 42 } } } },
    // Shrunk from random layouts that a weighted objective got wrong.
    { "a centre wished at 751 is not moved by an edge at 750",
        { 2, { add({ { 0, 1 }, { 1, 0.5 }, { 0, -1 }, { 1, -1 } }, -76, EQ, 751), add({ { 0, 1 }, { 1, 1 }, { 0, -1 } }, -28, GE, 750) } },
        { { true, true }, { { 751, 0 }, { 750, 180 } } } },
    { "a required pin leaves the stronger of two wishes whole",
        { 2, { add({ { 0, 1 }, { 1, -1 } }, -4, EQ, 750), add({ { 1, 1 }, { 1, -0.5 } }, -40, EQ, 751),
                 add({ { 0, 1 } }, -304, EQ, kRequired) } },
        { { true, true, true }, { { 751, 0 }, { 750, 220 } } } },
    // Shrunk from a random layout where a removal broke the copy of a required equality.
    { "a changed constant that conflicts with a copy is refused",
        { 2, { add({ { 0, 1 } }, -667, EQ, kRequired), add({ { 1, 1 }, { 1, -0.5 } }, 0, GE, 750),
                 add({ { 1, 1 }, { 0, -1 } }, -16, LE, 250), add({ { 0, 1 } }, -667, EQ, kRequired), setConstant(0, -216) } },
        { { true, true, true, true, false }, { { 750, 0 }, { 250, 0 } } } },
};

// The verdicts can be worked out by hand. For the collapsed view, x0 = 0 and x1 = x0 + x2 are
// required, and x2 = 0 at 751 makes x1 = 0 as well; the wishes x2 >= 44 and x1 = 60 at 750 then
// miss by 44 + 60 = 104.
TEST_F(LayoutSolverDifferentialTest, FixedCasesKeepTheirAnswers)
{
    for (const auto& c : kFixedCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(disagreement(c.system, c.verdict), "");
    }
}

} // namespace
