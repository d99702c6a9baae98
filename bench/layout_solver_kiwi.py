"""Times the reference solver (python3-kiwisolver) on the layout system that LayoutSolverBench
writes, so the benchmark can report our cost as a ratio in the same run.

Reads the system as JSON from the path given; prints one JSON object with nanoseconds per
operation: add_ns, remove_ns, reject_ns (each the median of five rounds)."""

import json
import sys
import time

import kiwisolver as kiwi


def strength(priority):
    # Three separated levels, as the reference is normally used for layouts.
    if priority >= 1000:
        return kiwi.strength.required
    if priority >= 500:
        return kiwi.strength.strong
    if priority >= 100:
        return kiwi.strength.medium
    return kiwi.strength.weak


def make(variables, spec):
    expression = sum((coefficient * variables[index] for index, coefficient in spec["terms"]), spec["constant"])
    relation = spec["relation"]
    if relation < 0:
        constraint = expression <= 0
    elif relation > 0:
        constraint = expression >= 0
    else:
        constraint = expression == 0
    return constraint | strength(spec["priority"])


def median(values):
    return sorted(values)[len(values) // 2]


def main():
    with open(sys.argv[1]) as f:
        system = json.load(f)
    variables = [kiwi.Variable("v%d" % i) for i in range(system["variables"])]
    constraints = [make(variables, spec) for spec in system["constraints"]]
    rejected = make(variables, system["reject"])
    count = len(constraints)

    adds, removes, rejects = [], [], []
    for _ in range(5):
        solver = kiwi.Solver()
        start = time.perf_counter_ns()
        for constraint in constraints:
            solver.addConstraint(constraint)
        adds.append((time.perf_counter_ns() - start) / count)

        tries = 200
        start = time.perf_counter_ns()
        for _ in range(tries):
            try:
                solver.addConstraint(rejected)
            except kiwi.UnsatisfiableConstraint:
                pass
        rejects.append((time.perf_counter_ns() - start) / tries)

        start = time.perf_counter_ns()
        for constraint in constraints:
            solver.removeConstraint(constraint)
        removes.append((time.perf_counter_ns() - start) / count)

    print(json.dumps({"add_ns": median(adds), "remove_ns": median(removes), "reject_ns": median(rejects)}))


if __name__ == "__main__":
    main()
