"""Referee for LayoutSolverDifferentialTest: replays random constraint systems in the reference
solver (python3-kiwisolver) and says what a sound solver must answer.

Input (path in argv[1]): a JSON list of systems, each {"variables": n, "ops": [...]}, an op being
  {"op": "add", "terms": [[variable, coefficient], ...], "constant": c, "relation": -1|0|1,
   "priority": p}, or {"op": "remove", "target": i}, or {"op": "set", "target": i, "constant": c},
where target is the index of the op that added the constraint.
Output (stdout): a JSON list, one object per system:
  "accepted": per op, whether the solver keeps the constraint (removals: true);
  "levels": [[priority, least total error], ...] for the held optional constraints, strongest
  first, each minimised while keeping the stronger ones at their least.

Acceptance is decided by adding required constraints to a solver that never removes any: after a
removal or a refusal the required set is solved afresh, because the reference's incremental
removal can break a repeated required equality and a refusal can leave part of the refused row
behind. The least errors are found one priority at a time, with
explicit error variables, so they hold for strict priorities whatever weights the reference uses.
"""

import json
import sys

import kiwisolver as kiwi

REQUIRED = 1000


def expression(variables, spec, constant):
    return sum((coefficient * variables[index] for index, coefficient in spec["terms"]), constant)


def relate(expr, relation):
    if relation < 0:
        return expr <= 0
    if relation > 0:
        return expr >= 0
    return expr == 0


class Referee:
    def __init__(self, system):
        self.variables = [kiwi.Variable("v%d" % i) for i in range(system["variables"])]
        self.ops = system["ops"]
        self.held = {}  # add-op index -> (spec, constant)
        self.required = None

    def constraint(self, spec, constant):
        return relate(expression(self.variables, spec, constant), spec["relation"])

    def required_solver(self):
        if self.required is None:
            self.required = kiwi.Solver()
            for spec, constant in self.held.values():
                if spec["priority"] >= REQUIRED:
                    self.required.addConstraint(self.constraint(spec, constant))
        return self.required

    def try_required(self, spec, constant):
        try:
            self.required_solver().addConstraint(self.constraint(spec, constant))
            return True
        except kiwi.UnsatisfiableConstraint:
            # The reference keeps part of a refused row; start afresh rather than trust it.
            self.required = None
            return False

    def replay(self):
        accepted = []
        for index, op in enumerate(self.ops):
            if op["op"] == "add":
                ok = op["priority"] < REQUIRED or self.try_required(op, op["constant"])
                if ok:
                    self.held[index] = (op, op["constant"])
                accepted.append(ok)
            elif op["op"] == "remove":
                entry = self.held.pop(op["target"], None)
                if entry and entry[0]["priority"] >= REQUIRED:
                    self.required = None
                accepted.append(True)
            else:
                entry = self.held.get(op["target"])
                if entry is None:
                    accepted.append(False)
                    continue
                spec = entry[0]
                if spec["priority"] < REQUIRED:
                    self.held[op["target"]] = (spec, op["constant"])
                    accepted.append(True)
                    continue
                del self.held[op["target"]]
                self.required = None
                ok = self.try_required(spec, op["constant"])
                if ok:
                    self.held[op["target"]] = (spec, op["constant"])
                accepted.append(ok)
        return accepted

    def least_errors(self):
        optional = [(spec, constant, kiwi.Variable()) for spec, constant in self.held.values()
                    if spec["priority"] < REQUIRED]
        groups = {}
        for spec, _, error in optional:
            groups.setdefault(spec["priority"], []).append(error)

        def least(priority, levels, slack):
            solver = kiwi.Solver()
            for spec, constant in self.held.values():
                if spec["priority"] >= REQUIRED:
                    solver.addConstraint(self.constraint(spec, constant))
            for spec, constant, error in optional:
                value = expression(self.variables, spec, constant)
                solver.addConstraint(error >= 0)
                if spec["relation"] <= 0:
                    solver.addConstraint(error >= value)
                if spec["relation"] >= 0:
                    solver.addConstraint(error >= -value)
            for stronger, total in levels:
                solver.addConstraint(sum(groups[stronger]) <= total + slack * max(1.0, abs(total)))
            total = sum(groups[priority])
            solver.addConstraint((total == 0) | kiwi.strength.weak)
            solver.updateVariables()
            return total.value()

        levels = []  # [priority, least total error], strongest first
        for priority in sorted(groups, reverse=True):
            # The stronger levels are held at their least with a little room for rounding: the
            # less room, the closer the weaker levels come to their own least.
            try:
                value = least(priority, levels, 1e-9)
            except kiwi.UnsatisfiableConstraint:
                value = least(priority, levels, 1e-7)
            levels.append([priority, value])
        return levels


def main():
    with open(sys.argv[1]) as f:
        systems = json.load(f)
    answers = []
    for system in systems:
        referee = Referee(system)
        accepted = referee.replay()
        answers.append({"accepted": accepted, "levels": referee.least_errors()})
    json.dump(answers, sys.stdout)


if __name__ == "__main__":
    main()
