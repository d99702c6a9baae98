// The layout solver on a screen-sized system of about 2,600 constraints: adding them all,
// removing them all, and refusing a required constraint that cannot hold. When python3 with
// kiwisolver is installed, the same system is timed there in the same run and each benchmark
// reports "ratio_vs_kiwi" (ours divided by the reference: 1.2 means 20% slower).

#include "BenchSupport.h"

#include "platform/foundation/Json.h"
#include "platform/ui/LayoutSolver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using platform::LayoutRelation;
using platform::LayoutSolver;

struct Constraint {
    LayoutSolver::Expression expression;
    LayoutRelation relation;
    platform::LayoutPriority priority;
};

struct System {
    int variables { 0 };
    std::vector<Constraint> constraints;
    Constraint rejected;
};

// 260 views in rows of ten, each with left, top, width and height: chained edges and aligned
// tops (required), size bounds (required), wished sizes at 750 and 250, centre alignment at 250,
// square shapes at 50. Ten constraints a view.
const System& layoutSystem()
{
    static const System system = [] {
        constexpr int kViews = 260;
        constexpr int kPerRow = 10;
        constexpr float kRequired = platform::kLayoutPriorityRequired;
        System s;
        s.variables = kViews * 4;
        auto L = [](int i) { return LayoutSolver::Variable(i * 4); };
        auto T = [](int i) { return LayoutSolver::Variable(i * 4 + 1); };
        auto W = [](int i) { return LayoutSolver::Variable(i * 4 + 2); };
        auto H = [](int i) { return LayoutSolver::Variable(i * 4 + 3); };
        auto add = [&](std::vector<LayoutSolver::Term> terms, double constant, LayoutRelation relation, float priority) {
            s.constraints.push_back({ { std::move(terms), constant }, relation, priority });
        };
        for (int i = 0; i < kViews; ++i) {
            int column = i % kPerRow;
            add({ { W(i), 1 } }, -10, LayoutRelation::GreaterThanOrEqual, kRequired);
            add({ { H(i), 1 } }, -10, LayoutRelation::GreaterThanOrEqual, kRequired);
            add({ { W(i), 1 } }, -200, LayoutRelation::LessThanOrEqual, kRequired);
            if (column == 0)
                add({ { L(i), 1 } }, 0, LayoutRelation::Equal, kRequired);
            else
                add({ { L(i), 1 }, { L(i - 1), -1 }, { W(i - 1), -1 } }, -8, LayoutRelation::Equal, kRequired);
            if (i == 0)
                add({ { T(i), 1 } }, 0, LayoutRelation::Equal, kRequired);
            else if (column == 0)
                add({ { T(i), 1 }, { T(i - kPerRow), -1 }, { H(i - kPerRow), -1 } }, -8, LayoutRelation::Equal, kRequired);
            else
                add({ { T(i), 1 }, { T(i - 1), -1 } }, 0, LayoutRelation::Equal, kRequired);
            add({ { W(i), 1 } }, -(40 + (i * 7) % 30), LayoutRelation::Equal, 750);
            add({ { H(i), 1 } }, -(30 + (i * 5) % 20), LayoutRelation::Equal, 250);
            if (column == 0)
                add({ { H(i), 1 } }, -44, LayoutRelation::Equal, 50);
            else
                add({ { T(i), 1 }, { H(i), 0.5 }, { T(i - 1), -1 }, { H(i - 1), -0.5 } }, 0, LayoutRelation::Equal, 250);
            add({ { L(i), 1 }, { W(i), 1 } }, -1000, LayoutRelation::LessThanOrEqual, 750);
            add({ { W(i), 1 }, { H(i), -1 } }, 0, LayoutRelation::Equal, 50);
        }
        // The last view's bottom sits below every row above it, far past 100.
        s.rejected = { { { { T(kViews - 1), 1 }, { H(kViews - 1), 1 } }, -100 }, LayoutRelation::LessThanOrEqual, kRequired };
        return s;
    }();
    return system;
}

std::unique_ptr<LayoutSolver> makeSolver(const System& system)
{
    auto solver = std::make_unique<LayoutSolver>();
    for (int i = 0; i < system.variables; ++i)
        solver->makeVariable();
    return solver;
}

struct KiwiTimes {
    double addNs;
    double removeNs;
    double rejectNs;
};

platform::Json toJson(const Constraint& c)
{
    platform::Json terms = platform::Json::array();
    for (const auto& term : c.expression.terms)
        terms.push_back({ term.variable, term.coefficient });
    return { { "terms", terms }, { "constant", c.expression.constant }, { "relation", int(c.relation) },
        { "priority", c.priority } };
}

// Runs the reference once per process; nullopt when python3 or kiwisolver is missing.
const std::optional<KiwiTimes>& kiwiTimes()
{
    static const std::optional<KiwiTimes> times = []() -> std::optional<KiwiTimes> {
        const System& system = layoutSystem();
        platform::Json spec = { { "variables", system.variables }, { "reject", toJson(system.rejected) } };
        for (const auto& c : system.constraints)
            spec["constraints"].push_back(toJson(c));
        auto path = std::filesystem::temp_directory_path() / ("layout-solver-bench-" + std::to_string(getpid()) + ".json");
        std::ofstream(path) << spec.dump();
        auto script = std::filesystem::path(TAVO_BENCH_DIR) / "layout_solver_kiwi.py";
        // The system's python3 first: that is where the Debian package installs kiwisolver.
        std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
        std::string command = python + " '" + script.string() + "' '" + path.string() + "' 2>/dev/null";
        std::string output;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, pipe))
                output += buffer;
            pclose(pipe);
        }
        std::filesystem::remove(path);
        auto json = platform::parseJson(output);
        if (!json)
            return std::nullopt;
        return KiwiTimes { json->value("add_ns", 0.0), json->value("remove_ns", 0.0), json->value("reject_ns", 0.0) };
    }();
    return times;
}

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[samples.size() / 2];
}

void report(benchmark::State& state, const std::vector<double>& nsPerOperation, double KiwiTimes::*reference)
{
    double ours = median(nsPerOperation);
    state.counters["ours_ns"] = ours;
    if (const auto& kiwi = kiwiTimes()) {
        state.counters["kiwi_ns"] = (*kiwi).*reference;
        const double ratio = ours / ((*kiwi).*reference);
        state.counters["ratio_vs_kiwi"] = ratio;
        // The solver should keep pace with the reference implementation it is checked against.
        state.SetLabel(tavo::bench::describeTarget(tavo::bench::Target::ratioAtMost(1.0), ours, ratio));
    } else {
        state.SetLabel("python3-kiwisolver missing: no reference");
    }
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each iteration adds the whole system to an empty solver.
void BM_LayoutSolverAddAll(benchmark::State& state)
{
    const System& system = layoutSystem();
    std::vector<double> samples;
    for (auto _ : state) {
        auto solver = makeSolver(system);
        auto start = Clock::now();
        for (const auto& c : system.constraints)
            benchmark::DoNotOptimize(solver->addConstraint(c.expression, c.relation, c.priority));
        double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e9 / double(system.constraints.size()));
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(system.constraints.size()));
    report(state, samples, &KiwiTimes::addNs);
}
BENCHMARK(BM_LayoutSolverAddAll)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

// Each iteration removes every constraint of a full system, in the order they were added.
void BM_LayoutSolverRemoveAll(benchmark::State& state)
{
    const System& system = layoutSystem();
    std::vector<double> samples;
    for (auto _ : state) {
        auto solver = makeSolver(system);
        std::vector<LayoutSolver::ConstraintId> ids;
        for (const auto& c : system.constraints) {
            if (auto id = solver->addConstraint(c.expression, c.relation, c.priority))
                ids.push_back(*id);
        }
        auto start = Clock::now();
        for (auto id : ids)
            solver->removeConstraint(id);
        double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e9 / double(ids.size()));
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(system.constraints.size()));
    report(state, samples, &KiwiTimes::removeNs);
}
BENCHMARK(BM_LayoutSolverRemoveAll)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

// Each iteration offers the full system a required constraint it must refuse.
void BM_LayoutSolverRejectUnsatisfiable(benchmark::State& state)
{
    const System& system = layoutSystem();
    auto solver = makeSolver(system);
    for (const auto& c : system.constraints)
        solver->addConstraint(c.expression, c.relation, c.priority);
    std::vector<double> samples;
    for (auto _ : state) {
        auto start = Clock::now();
        auto id = solver->addConstraint(system.rejected.expression, system.rejected.relation, system.rejected.priority);
        double seconds = secondsSince(start);
        if (id)
            state.SkipWithError("the conflicting constraint was accepted");
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e9);
    }
    report(state, samples, &KiwiTimes::rejectNs);
}
BENCHMARK(BM_LayoutSolverRejectUnsatisfiable)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
