#include "platform/ui/LayoutSolver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace platform {

namespace {

constexpr double kEpsilon = 1.0e-8;

bool nearZero(double value)
{
    return value < 0 ? -value < kEpsilon : value < kEpsilon;
}

// The weight of an optional priority in the objective. Each 125 points of priority count ten
// times as much, so that a stronger constraint is not traded for a little of a much weaker one,
// while every weight stays within what double arithmetic handles without drift.
double weightFor(LayoutPriority priority)
{
    return std::pow(10.0, double(priority) / 125.0);
}

struct Symbol {
    enum class Type { Invalid, External, Slack, Error, Dummy };
    std::uint64_t id { 0 };
    Type type { Type::Invalid };

    bool operator<(const Symbol& other) const { return id < other.id; }
    bool operator==(const Symbol& other) const { return id == other.id; }
    bool isValid() const { return type != Type::Invalid; }
    // Restricted symbols never take negative values.
    bool isRestricted() const { return type != Type::External; }
};

// One row of the tableau: basic symbol = constant + sum(coefficient * symbol).
class Row {
public:
    Row() = default;
    explicit Row(double constant)
        : m_constant(constant)
    {
    }

    double constant() const { return m_constant; }
    const std::map<Symbol, double>& cells() const { return m_cells; }

    double add(double value) { return m_constant += value; }
    void insert(const Symbol& symbol, double coefficient = 1.0)
    {
        double& cell = m_cells[symbol];
        cell += coefficient;
        if (nearZero(cell))
            m_cells.erase(symbol);
    }
    void insert(const Row& other, double coefficient = 1.0)
    {
        m_constant += other.m_constant * coefficient;
        for (const auto& [symbol, value] : other.m_cells)
            insert(symbol, value * coefficient);
    }
    void remove(const Symbol& symbol) { m_cells.erase(symbol); }
    void reverseSign()
    {
        m_constant = -m_constant;
        for (auto& [symbol, value] : m_cells)
            value = -value;
    }
    // Rewrites the row as `symbol = ...`; the symbol must be in the row.
    void solveFor(const Symbol& symbol)
    {
        double coefficient = -1.0 / m_cells.at(symbol);
        m_cells.erase(symbol);
        m_constant *= coefficient;
        for (auto& [s, value] : m_cells)
            value *= coefficient;
    }
    // For a row `lhs = ...` that holds rhs: rewrites it as `rhs = ...`.
    void solveFor(const Symbol& lhs, const Symbol& rhs)
    {
        insert(lhs, -1.0);
        solveFor(rhs);
    }
    double coefficientFor(const Symbol& symbol) const
    {
        auto it = m_cells.find(symbol);
        return it == m_cells.end() ? 0.0 : it->second;
    }
    void substitute(const Symbol& symbol, const Row& row)
    {
        auto it = m_cells.find(symbol);
        if (it == m_cells.end())
            return;
        double coefficient = it->second;
        m_cells.erase(it);
        insert(row, coefficient);
    }

private:
    double m_constant { 0 };
    std::map<Symbol, double> m_cells;
};

} // namespace

struct LayoutSolver::Impl {
    struct Tag {
        Symbol marker;
        Symbol other;
        // The coefficients the marker and the other symbol have in the constraint's own row
        // (before any change of sign), which a change of the constant is measured against.
        double markerCoefficient { 0 };
        double otherCoefficient { 0 };
    };
    struct Record {
        Expression expression;
        LayoutRelation relation;
        LayoutPriority priority;
        Tag tag;
    };
    struct VariableInfo {
        std::string name;
        Symbol symbol;
        double value { 0 };
    };

    std::map<ConstraintId, Record> constraints;
    std::vector<VariableInfo> variables;
    std::map<Symbol, std::unique_ptr<Row>> rows;
    std::vector<Symbol> infeasible;
    Row objective;
    std::unique_ptr<Row> artificial;
    std::uint64_t nextSymbolId { 1 };
    ConstraintId nextConstraintId { 1 };

    Symbol makeSymbol(Symbol::Type type) { return { nextSymbolId++, type }; }

    bool isRequired(LayoutPriority priority) const { return priority >= kLayoutPriorityRequired; }

    std::unique_ptr<Row> createRow(const Record& record, Tag& tag)
    {
        auto row = std::make_unique<Row>(record.expression.constant);
        for (const auto& term : record.expression.terms) {
            if (nearZero(term.coefficient))
                continue;
            const Symbol& symbol = variables.at(term.variable).symbol;
            if (auto it = rows.find(symbol); it != rows.end())
                row->insert(*it->second, term.coefficient);
            else
                row->insert(symbol, term.coefficient);
        }
        bool required = isRequired(record.priority);
        double weight = weightFor(record.priority);
        switch (record.relation) {
        case LayoutRelation::LessThanOrEqual:
        case LayoutRelation::GreaterThanOrEqual: {
            double coefficient = record.relation == LayoutRelation::LessThanOrEqual ? 1.0 : -1.0;
            Symbol slack = makeSymbol(Symbol::Type::Slack);
            tag.marker = slack;
            tag.markerCoefficient = coefficient;
            row->insert(slack, coefficient);
            if (!required) {
                Symbol error = makeSymbol(Symbol::Type::Error);
                tag.other = error;
                tag.otherCoefficient = -coefficient;
                row->insert(error, -coefficient);
                objective.insert(error, weight);
            }
            break;
        }
        case LayoutRelation::Equal:
            if (!required) {
                Symbol plus = makeSymbol(Symbol::Type::Error);
                Symbol minus = makeSymbol(Symbol::Type::Error);
                tag.marker = plus;
                tag.markerCoefficient = -1.0;
                tag.other = minus;
                tag.otherCoefficient = 1.0;
                row->insert(plus, -1.0);
                row->insert(minus, 1.0);
                objective.insert(plus, weight);
                objective.insert(minus, weight);
            } else {
                Symbol dummy = makeSymbol(Symbol::Type::Dummy);
                tag.marker = dummy;
                tag.markerCoefficient = 1.0;
                row->insert(dummy);
            }
            break;
        }
        if (row->constant() < 0)
            row->reverseSign();
        return row;
    }

    static Symbol chooseSubject(const Row& row, const Tag& tag)
    {
        for (const auto& [symbol, coefficient] : row.cells()) {
            if (symbol.type == Symbol::Type::External)
                return symbol;
        }
        auto pickable
            = [](const Symbol& s) { return s.type == Symbol::Type::Slack || s.type == Symbol::Type::Error; };
        if (pickable(tag.marker) && row.coefficientFor(tag.marker) < 0)
            return tag.marker;
        if (pickable(tag.other) && row.coefficientFor(tag.other) < 0)
            return tag.other;
        return {};
    }

    static bool allDummies(const Row& row)
    {
        return std::all_of(row.cells().begin(), row.cells().end(),
            [](const auto& cell) { return cell.first.type == Symbol::Type::Dummy; });
    }

    void substitute(const Symbol& symbol, const Row& row)
    {
        for (auto& [basic, r] : rows) {
            r->substitute(symbol, row);
            if (basic.isRestricted() && r->constant() < 0)
                infeasible.push_back(basic);
        }
        objective.substitute(symbol, row);
        if (artificial)
            artificial->substitute(symbol, row);
    }

    static Symbol enteringSymbol(const Row& objectiveRow)
    {
        for (const auto& [symbol, coefficient] : objectiveRow.cells()) {
            if (symbol.type != Symbol::Type::Dummy && coefficient < 0)
                return symbol;
        }
        return {};
    }

    std::map<Symbol, std::unique_ptr<Row>>::iterator leavingRow(const Symbol& entering)
    {
        double best = std::numeric_limits<double>::max();
        auto found = rows.end();
        for (auto it = rows.begin(); it != rows.end(); ++it) {
            if (!it->first.isRestricted())
                continue;
            double coefficient = it->second->coefficientFor(entering);
            if (coefficient < 0) {
                double ratio = -it->second->constant() / coefficient;
                if (ratio < best) {
                    best = ratio;
                    found = it;
                }
            }
        }
        return found;
    }

    // False when the objective is unbounded, which a consistent tableau never is.
    bool optimize(Row& objectiveRow)
    {
        for (;;) {
            Symbol entering = enteringSymbol(objectiveRow);
            if (!entering.isValid())
                return true;
            auto it = leavingRow(entering);
            if (it == rows.end())
                return false;
            Symbol leaving = it->first;
            auto row = std::move(it->second);
            rows.erase(it);
            row->solveFor(leaving, entering);
            substitute(entering, *row);
            rows[entering] = std::move(row);
        }
    }

    Symbol dualEnteringSymbol(const Row& row) const
    {
        Symbol entering;
        double best = std::numeric_limits<double>::max();
        for (const auto& [symbol, coefficient] : row.cells()) {
            if (coefficient > 0 && symbol.type != Symbol::Type::Dummy) {
                double ratio = objective.coefficientFor(symbol) / coefficient;
                if (ratio < best) {
                    best = ratio;
                    entering = symbol;
                }
            }
        }
        return entering;
    }

    bool dualOptimize()
    {
        while (!infeasible.empty()) {
            Symbol leaving = infeasible.back();
            infeasible.pop_back();
            auto it = rows.find(leaving);
            if (it == rows.end() || nearZero(it->second->constant()) || it->second->constant() >= 0)
                continue;
            Symbol entering = dualEnteringSymbol(*it->second);
            if (!entering.isValid())
                return false;
            auto row = std::move(it->second);
            rows.erase(it);
            row->solveFor(leaving, entering);
            substitute(entering, *row);
            rows[entering] = std::move(row);
        }
        return true;
    }

    static Symbol anyPivotableSymbol(const Row& row)
    {
        for (const auto& [symbol, coefficient] : row.cells()) {
            if (symbol.type == Symbol::Type::Slack || symbol.type == Symbol::Type::Error)
                return symbol;
        }
        return {};
    }

    // Phase one for a row without an obvious subject: minimise an artificial variable standing
    // for the row; the row can hold only if that reaches zero.
    bool addWithArtificialVariable(const Row& row)
    {
        Symbol art = makeSymbol(Symbol::Type::Slack);
        rows[art] = std::make_unique<Row>(row);
        artificial = std::make_unique<Row>(row);
        bool bounded = optimize(*artificial);
        bool success = bounded && nearZero(artificial->constant());
        artificial.reset();
        if (auto it = rows.find(art); it != rows.end()) {
            auto artRow = std::move(it->second);
            rows.erase(it);
            if (artRow->cells().empty())
                return success;
            Symbol entering = anyPivotableSymbol(*artRow);
            if (!entering.isValid())
                return false;
            artRow->solveFor(art, entering);
            substitute(entering, *artRow);
            rows[entering] = std::move(artRow);
        }
        for (auto& [basic, r] : rows)
            r->remove(art);
        objective.remove(art);
        return success;
    }

    // Puts one constraint into the tableau. False when it cannot hold; the tableau may then be
    // left inconsistent and must be rebuilt by the caller.
    enum class AddOutcome { Added, Unsatisfiable, Corrupted };
    AddOutcome insertConstraint(Record& record)
    {
        Tag tag;
        auto row = createRow(record, tag);
        Symbol subject = chooseSubject(*row, tag);
        if (!subject.isValid() && allDummies(*row)) {
            if (!nearZero(row->constant()))
                return AddOutcome::Unsatisfiable; // Nothing was changed yet.
            subject = tag.marker;
        }
        if (!subject.isValid()) {
            if (!addWithArtificialVariable(*row))
                return AddOutcome::Corrupted;
        } else {
            row->solveFor(subject);
            substitute(subject, *row);
            rows[subject] = std::move(row);
        }
        record.tag = tag;
        if (!optimize(objective))
            return AddOutcome::Corrupted;
        return AddOutcome::Added;
    }

    void removeMarkerEffects(const Symbol& marker, double weight)
    {
        if (auto it = rows.find(marker); it != rows.end())
            objective.insert(*it->second, -weight);
        else
            objective.insert(marker, -weight);
    }

    std::map<Symbol, std::unique_ptr<Row>>::iterator markerLeavingRow(const Symbol& marker)
    {
        double r1 = std::numeric_limits<double>::max();
        double r2 = r1;
        auto first = rows.end();
        auto second = rows.end();
        auto third = rows.end();
        for (auto it = rows.begin(); it != rows.end(); ++it) {
            double c = it->second->coefficientFor(marker);
            if (c == 0.0)
                continue;
            if (it->first.type == Symbol::Type::External) {
                third = it;
            } else if (c < 0) {
                double r = -it->second->constant() / c;
                if (r < r1) {
                    r1 = r;
                    first = it;
                }
            } else {
                double r = it->second->constant() / c;
                if (r < r2) {
                    r2 = r;
                    second = it;
                }
            }
        }
        if (first != rows.end())
            return first;
        if (second != rows.end())
            return second;
        return third;
    }

    bool extractConstraint(const Record& record)
    {
        const Tag& tag = record.tag;
        double weight = weightFor(record.priority);
        if (tag.marker.type == Symbol::Type::Error)
            removeMarkerEffects(tag.marker, weight);
        if (tag.other.type == Symbol::Type::Error)
            removeMarkerEffects(tag.other, weight);
        if (auto it = rows.find(tag.marker); it != rows.end()) {
            rows.erase(it);
        } else {
            auto leaving = markerLeavingRow(tag.marker);
            if (leaving == rows.end())
                return false;
            Symbol leavingSymbol = leaving->first;
            auto row = std::move(leaving->second);
            rows.erase(leaving);
            row->solveFor(leavingSymbol, tag.marker);
            substitute(tag.marker, *row);
        }
        return optimize(objective);
    }

    // Starts the tableau over from the constraints kept; those that no longer hold are dropped.
    void rebuild()
    {
        rows.clear();
        infeasible.clear();
        objective = Row();
        artificial.reset();
        for (auto& variable : variables)
            variable.symbol = makeSymbol(Symbol::Type::External);
        for (auto it = constraints.begin(); it != constraints.end();) {
            auto outcome = insertConstraint(it->second);
            if (outcome == AddOutcome::Added) {
                ++it;
                continue;
            }
            it = constraints.erase(it);
            if (outcome == AddOutcome::Corrupted) {
                // Start once more without it; the rest held together before.
                rebuild();
                return;
            }
        }
    }

    bool shiftConstant(Record& record, double delta)
    {
        const Tag& tag = record.tag;
        if (auto it = rows.find(tag.marker); it != rows.end()) {
            if (it->second->add(-delta / tag.markerCoefficient) < 0 && it->first.isRestricted())
                infeasible.push_back(it->first);
        } else if (auto other = tag.other.isValid() ? rows.find(tag.other) : rows.end();
                   other != rows.end()) {
            if (other->second->add(-delta / tag.otherCoefficient) < 0 && other->first.isRestricted())
                infeasible.push_back(other->first);
        } else {
            for (auto& [basic, row] : rows) {
                double coefficient = row->coefficientFor(tag.marker);
                if (coefficient != 0.0 && row->add(coefficient * delta / tag.markerCoefficient) < 0
                    && basic.isRestricted())
                    infeasible.push_back(basic);
            }
        }
        return dualOptimize();
    }
};

LayoutSolver::LayoutSolver()
    : m_impl(std::make_unique<Impl>())
{
}

LayoutSolver::~LayoutSolver() = default;

LayoutSolver::Variable LayoutSolver::makeVariable(std::string name)
{
    Variable id = static_cast<Variable>(m_impl->variables.size());
    m_impl->variables.push_back({ std::move(name), m_impl->makeSymbol(Symbol::Type::External), 0 });
    return id;
}

const std::string& LayoutSolver::variableName(Variable variable) const
{
    return m_impl->variables.at(variable).name;
}

double LayoutSolver::value(Variable variable) const
{
    return m_impl->variables.at(variable).value;
}

std::optional<LayoutSolver::ConstraintId> LayoutSolver::addConstraint(
    const Expression& expression, LayoutRelation relation, LayoutPriority priority)
{
    for (const auto& term : expression.terms) {
        if (term.variable >= m_impl->variables.size())
            throw std::out_of_range("LayoutSolver::addConstraint: unknown variable");
    }
    Impl::Record record { expression, relation,
        std::clamp(priority, LayoutPriority(1), kLayoutPriorityRequired), {} };
    ConstraintId id = m_impl->nextConstraintId++;
    auto outcome = m_impl->insertConstraint(record);
    if (outcome == Impl::AddOutcome::Added) {
        m_impl->constraints.emplace(id, std::move(record));
        return id;
    }
    if (outcome == Impl::AddOutcome::Corrupted)
        m_impl->rebuild();
    return std::nullopt;
}

bool LayoutSolver::removeConstraint(ConstraintId id)
{
    auto it = m_impl->constraints.find(id);
    if (it == m_impl->constraints.end())
        return false;
    Impl::Record record = std::move(it->second);
    m_impl->constraints.erase(it);
    if (!m_impl->extractConstraint(record))
        m_impl->rebuild();
    return true;
}

bool LayoutSolver::hasConstraint(ConstraintId id) const
{
    return m_impl->constraints.contains(id);
}

bool LayoutSolver::setConstant(ConstraintId id, double constant)
{
    auto it = m_impl->constraints.find(id);
    if (it == m_impl->constraints.end())
        return false;
    Impl::Record& record = it->second;
    double delta = constant - record.expression.constant;
    if (delta == 0)
        return true;
    if (!m_impl->isRequired(record.priority)) {
        record.expression.constant = constant;
        if (!m_impl->shiftConstant(record, delta))
            m_impl->rebuild();
        return true;
    }
    // A required constraint may stop fitting with the others: take it out and try it anew.
    Impl::Record changed = record;
    changed.expression.constant = constant;
    m_impl->constraints.erase(it);
    if (!m_impl->extractConstraint(changed))
        m_impl->rebuild();
    auto outcome = m_impl->insertConstraint(changed);
    if (outcome == Impl::AddOutcome::Added) {
        m_impl->constraints.emplace(id, std::move(changed));
        return true;
    }
    if (outcome == Impl::AddOutcome::Corrupted)
        m_impl->rebuild();
    return false;
}

std::size_t LayoutSolver::constraintCount() const
{
    return m_impl->constraints.size();
}

void LayoutSolver::updateVariables()
{
    for (auto& variable : m_impl->variables) {
        auto it = m_impl->rows.find(variable.symbol);
        variable.value = it == m_impl->rows.end() ? 0.0 : it->second->constant();
    }
}

} // namespace platform
