#include "platform/ui/LayoutSolver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace platform {

namespace {

constexpr double kEpsilon = 1.0e-8;

bool nearZero(double value)
{
    return std::abs(value) < kEpsilon;
}

struct Symbol {
    enum class Type { Invalid, External, Slack, Error, Dummy };
    std::uint64_t id { 0 };
    Type type { Type::Invalid };

    bool operator==(const Symbol& other) const { return id == other.id; }
    bool isValid() const { return type != Type::Invalid; }
    // Restricted symbols never take negative values.
    bool isRestricted() const { return type != Type::External; }
    // Only slack and error symbols may be brought into the basis to improve a solution; a dummy
    // stands for a required equality and stays at zero.
    bool isPivotable() const { return type == Type::Slack || type == Type::Error; }
};

// One row of the tableau: basic symbol = constant + sum(coefficient * symbol). The cells are kept
// sorted by symbol id in a flat vector: rows are short, and merging two sorted rows is the step
// every pivot repeats.
class Row {
public:
    // A plain aggregate rather than std::pair: it copies as bytes, so the insertions and erasures
    // in the middle of a row, and the copies the journal keeps, move memory in blocks.
    struct Cell {
        Symbol first;
        double second;
    };
    static_assert(std::is_trivially_copyable_v<Cell>);

    Row() = default;
    explicit Row(double constant)
        : m_constant(constant)
    {
    }

    double constant() const { return m_constant; }
    const std::vector<Cell>& cells() const { return m_cells; }
    std::size_t capacity() const { return m_cells.capacity(); }

    double add(double value) { return m_constant += value; }
    void insert(const Symbol& symbol, double coefficient = 1.0)
    {
        auto it = lowerBound(symbol);
        if (it != m_cells.end() && it->first == symbol) {
            it->second += coefficient;
            if (nearZero(it->second))
                m_cells.erase(it);
        } else if (!nearZero(coefficient)) {
            m_cells.insert(it, { symbol, coefficient });
        }
    }
    void insert(const Row& other, double coefficient = 1.0)
    {
        insert(other, coefficient, [](const Symbol&) {}, [](const Symbol&) {});
    }
    // Adds `coefficient` times `other`; tells which symbols the row gains and which cancel out.
    template <class Gained, class Lost>
    void insert(const Row& other, double coefficient, Gained&& gained, Lost&& lost)
    {
        m_constant += other.m_constant * coefficient;
        if (other.m_cells.size() * 8 < m_cells.size()) {
            // A few cells into a long row (an objective): place each one rather than rewrite all.
            for (const auto& [symbol, value] : other.m_cells) {
                auto it = lowerBound(symbol);
                if (it != m_cells.end() && it->first == symbol) {
                    it->second += value * coefficient;
                    if (nearZero(it->second)) {
                        lost(symbol);
                        m_cells.erase(it);
                    }
                } else if (!nearZero(value * coefficient)) {
                    m_cells.insert(it, { symbol, value * coefficient });
                    gained(symbol);
                }
            }
            return;
        }
        // Merges into a buffer kept between calls, so that a pivot does not allocate per row.
        thread_local std::vector<Cell> merged;
        merged.clear();
        merged.reserve(m_cells.size() + other.m_cells.size());
        auto a = m_cells.begin();
        auto b = other.m_cells.begin();
        while (a != m_cells.end() || b != other.m_cells.end()) {
            if (b == other.m_cells.end() || (a != m_cells.end() && a->first.id < b->first.id)) {
                merged.push_back(*a++);
            } else if (a == m_cells.end() || b->first.id < a->first.id) {
                double value = b->second * coefficient;
                if (!nearZero(value)) {
                    merged.push_back({ b->first, value });
                    gained(b->first);
                }
                ++b;
            } else {
                double value = a->second + b->second * coefficient;
                if (!nearZero(value))
                    merged.push_back({ a->first, value });
                else
                    lost(a->first);
                ++a;
                ++b;
            }
        }
        m_cells.swap(merged);
    }
    void remove(const Symbol& symbol)
    {
        auto it = lowerBound(symbol);
        if (it != m_cells.end() && it->first == symbol)
            m_cells.erase(it);
    }
    void reverseSign()
    {
        m_constant = -m_constant;
        for (auto& cell : m_cells)
            cell.second = -cell.second;
    }
    // Rewrites the row as `symbol = ...`; the symbol must be in the row.
    void solveFor(const Symbol& symbol)
    {
        auto it = lowerBound(symbol);
        double coefficient = -1.0 / it->second;
        m_cells.erase(it);
        m_constant *= coefficient;
        for (auto& cell : m_cells)
            cell.second *= coefficient;
    }
    // For a row `lhs = ...` that holds rhs: rewrites it as `rhs = ...`.
    void solveFor(const Symbol& lhs, const Symbol& rhs)
    {
        insert(lhs, -1.0);
        solveFor(rhs);
    }
    double coefficientFor(const Symbol& symbol) const
    {
        auto it = std::lower_bound(m_cells.begin(), m_cells.end(), symbol.id,
            [](const Cell& cell, std::uint64_t id) { return cell.first.id < id; });
        return it != m_cells.end() && it->first == symbol ? it->second : 0.0;
    }
    // Replaces `symbol` by the right-hand side of its row.
    template <class Gained, class Lost>
    void substitute(const Symbol& symbol, const Row& row, Gained&& gained, Lost&& lost)
    {
        auto it = lowerBound(symbol);
        if (it == m_cells.end() || !(it->first == symbol))
            return;
        double coefficient = it->second;
        m_cells.erase(it);
        insert(row, coefficient, gained, lost);
    }
    void substitute(const Symbol& symbol, const Row& row)
    {
        substitute(symbol, row, [](const Symbol&) {}, [](const Symbol&) {});
    }

private:
    std::vector<Cell>::iterator lowerBound(const Symbol& symbol)
    {
        return std::lower_bound(m_cells.begin(), m_cells.end(), symbol.id,
            [](const Cell& cell, std::uint64_t id) { return cell.first.id < id; });
    }

    double m_constant { 0 };
    std::vector<Cell> m_cells;
};

// The rows of the tableau by basic symbol, with the reverse index: for each symbol, the rows that
// hold it. A pivot then visits only the rows its symbols appear in, not the whole tableau, which
// matters for layouts of thousands of constraints where most symbols sit in a handful of rows.
// Row cells change only through this class, so the index stays true.
class RowSet {
public:
    const Row* find(const Symbol& symbol) const
    {
        auto it = m_index.find(symbol.id);
        return it == m_index.end() ? nullptr : &m_rows[it->second].row;
    }
    // Changes the constant of a row; its cells stay as they are.
    double addToConstant(const Symbol& basic, double value)
    {
        return keepRow(m_index.at(basic.id)).add(value);
    }
    void insert(const Symbol& basic, Row row)
    {
        if (m_journal.open) {
            auto& kept = m_journal.nextRow();
            kept.basic = basic;
            kept.existed = false;
        }
        for (const auto& cell : row.cells())
            keepColumn(cell.first.id).push_back(basic);
        m_index[basic.id] = m_rows.size();
        // A row made under a journal is kept already: as none.
        m_rows.push_back({ basic, std::move(row), m_journal.open ? m_epoch : 0 });
    }
    Row take(const Symbol& basic)
    {
        std::size_t at = m_index.at(basic.id);
        keepRow(at);
        Row row = detach(at);
        for (const auto& cell : row.cells())
            unlink(cell.first, basic);
        return row;
    }
    // The basic symbols of the rows that hold `symbol`.
    const std::vector<Symbol>& rowsWith(const Symbol& symbol) const
    {
        static const std::vector<Symbol> none;
        auto it = m_columns.find(symbol.id);
        return it == m_columns.end() ? none : it->second.holders;
    }
    // Replaces `symbol` by `row` wherever it appears; `changed(basic, row)` follows each change.
    template <class Changed>
    void substitute(const Symbol& symbol, const Row& row, Changed&& changed)
    {
        auto column = m_columns.find(symbol.id);
        if (column == m_columns.end())
            return;
        keepColumn(column->second, symbol.id);
        std::vector<Symbol> holders = std::move(column->second.holders);
        m_columns.erase(column);
        for (const Symbol& basic : holders) {
            Row& target = keepRow(m_index.at(basic.id));
            target.substitute(
                symbol, row, [&](const Symbol& gained) { keepColumn(gained.id).push_back(basic); },
                [&](const Symbol& lost) { unlink(lost, basic); });
            changed(basic, target);
        }
    }
    // Sets `symbol` to zero in every row.
    void eliminate(const Symbol& symbol)
    {
        auto column = m_columns.find(symbol.id);
        if (column == m_columns.end())
            return;
        keepColumn(column->second, symbol.id);
        for (const Symbol& basic : column->second.holders)
            keepRow(m_index.at(basic.id)).remove(symbol);
        m_columns.erase(column);
    }
    void clear()
    {
        m_rows.clear();
        m_index.clear();
        m_columns.clear();
        m_journal = Journal();
    }

    // From here on, every row and every entry of the reverse index is kept as it was before its
    // first change, so that rollBack() puts the tableau back exactly (the order of each symbol's
    // rows included), at the cost of what changed rather than of re-solving.
    void beginJournal()
    {
        m_journal.open = true;
        ++m_epoch;
    }
    void commit() { m_journal.close(); }
    // Buffers trade places between the tableau and the journal instead of being freed, so the
    // next journal finds them ready.
    void rollBack()
    {
        m_journal.open = false;
        // Newest first, so that the state before the first change is the one that stays.
        for (std::size_t i = m_journal.rowCount; i-- > 0;) {
            auto& kept = m_journal.rows[i];
            auto at = m_index.find(kept.basic.id);
            if (!kept.existed) {
                if (at != m_index.end())
                    m_journal.spare(detach(at->second));
            } else if (at != m_index.end()) {
                std::swap(m_rows[at->second].row, kept.row);
            } else {
                m_index[kept.basic.id] = m_rows.size();
                m_rows.push_back({ kept.basic, Row(), 0 });
                std::swap(m_rows.back().row, kept.row);
            }
        }
        for (std::size_t i = m_journal.columnCount; i-- > 0;) {
            auto& kept = m_journal.columns[i];
            if (kept.holders.empty()) {
                auto column = m_columns.find(kept.symbol);
                if (column != m_columns.end()) {
                    kept.holders.swap(column->second.holders);
                    m_columns.erase(column);
                }
            } else {
                Column& column = m_columns[kept.symbol];
                column.holders.swap(kept.holders);
                column.kept = 0;
            }
        }
        m_journal.close();
    }

private:
    struct Entry {
        Symbol basic;
        Row row;
        // The journal that holds this row as it was (see m_epoch).
        std::uint64_t kept;
    };
    struct Column {
        std::vector<Symbol> holders;
        std::uint64_t kept { 0 };
    };
    // Each change since beginJournal() as the state before it; a row or a column changed twice
    // is kept once, unless it was dropped and made again in between, and then the older entry
    // wins on the way back. The entries past the counts are left from earlier journals and are
    // reused with their buffers: keeping a row then costs a copy, not an allocation.
    struct Journal {
        struct KeptRow {
            Symbol basic;
            bool existed { false }; // false for a row that did not exist
            Row row;
        };
        struct KeptColumn {
            std::uint64_t symbol { 0 };
            std::vector<Symbol> holders; // empty for a symbol no row held
        };
        std::vector<KeptRow> rows;
        std::size_t rowCount { 0 };
        std::vector<KeptColumn> columns;
        std::size_t columnCount { 0 };
        // Rows dropped by a rollback, whose buffers go to entries that have none.
        std::vector<Row> spares;
        bool open { false };

        KeptRow& nextRow()
        {
            if (rowCount == rows.size())
                rows.emplace_back();
            KeptRow& kept = rows[rowCount++];
            if (kept.row.capacity() == 0 && !spares.empty()) {
                std::swap(kept.row, spares.back());
                spares.pop_back();
            }
            return kept;
        }
        KeptColumn& nextColumn()
        {
            if (columnCount == columns.size())
                columns.emplace_back();
            return columns[columnCount++];
        }
        void spare(Row row)
        {
            if (spares.size() < rows.size())
                spares.push_back(std::move(row));
        }
        void close()
        {
            open = false;
            rowCount = 0;
            columnCount = 0;
        }
    };

    // The row at `at`, kept in the journal before its first change.
    Row& keepRow(std::size_t at)
    {
        Entry& entry = m_rows[at];
        if (m_journal.open && entry.kept != m_epoch) {
            entry.kept = m_epoch;
            auto& kept = m_journal.nextRow();
            kept.basic = entry.basic;
            kept.existed = true;
            kept.row = entry.row;
        }
        return entry.row;
    }
    void keepColumn(Column& column, std::uint64_t symbol)
    {
        if (m_journal.open && column.kept != m_epoch) {
            column.kept = m_epoch;
            auto& kept = m_journal.nextColumn();
            kept.symbol = symbol;
            kept.holders = column.holders;
        }
    }
    std::vector<Symbol>& keepColumn(std::uint64_t symbol)
    {
        Column& column = m_columns[symbol];
        keepColumn(column, symbol);
        return column.holders;
    }

    // Takes the row at `at` out of the rows and their index; the reverse index is the caller's.
    Row detach(std::size_t at)
    {
        Row row = std::move(m_rows[at].row);
        m_index.erase(m_rows[at].basic.id);
        if (at + 1 != m_rows.size()) {
            m_rows[at] = std::move(m_rows.back());
            m_index[m_rows[at].basic.id] = at;
        }
        m_rows.pop_back();
        return row;
    }

    void unlink(const Symbol& symbol, const Symbol& basic)
    {
        auto column = m_columns.find(symbol.id);
        if (column == m_columns.end())
            return;
        keepColumn(column->second, symbol.id);
        auto& holders = column->second.holders;
        auto it = std::find(holders.begin(), holders.end(), basic);
        if (it != holders.end()) {
            *it = holders.back();
            holders.pop_back();
        }
        if (holders.empty())
            m_columns.erase(column);
    }

    std::vector<Entry> m_rows;
    std::unordered_map<std::uint64_t, std::size_t> m_index;
    std::unordered_map<std::uint64_t, Column> m_columns;
    Journal m_journal;
    // Which journal is open; rows and columns carry the epoch of the journal that kept them.
    std::uint64_t m_epoch { 0 };
};

// What the simplex minimises: the errors of the optional constraints, one row per priority,
// strongest first. Any error at one priority outweighs every error at the priorities below it,
// so the rows are compared in order and never summed into one weighted figure: two wishes at 750
// never beat one at 751.
struct Objective {
    struct Level {
        LayoutPriority priority;
        Row row;
        std::size_t constraints { 0 };
    };
    std::vector<Level> levels;

    Row& levelFor(LayoutPriority priority)
    {
        auto it = std::find_if(levels.begin(), levels.end(),
            [&](const Level& level) { return level.priority <= priority; });
        if (it == levels.end() || it->priority != priority)
            it = levels.insert(it, Level { priority, Row(), 0 });
        ++it->constraints;
        return it->row;
    }
    Level* find(LayoutPriority priority)
    {
        auto it = std::find_if(
            levels.begin(), levels.end(), [&](const Level& level) { return level.priority == priority; });
        return it == levels.end() ? nullptr : &*it;
    }
    void release(LayoutPriority priority)
    {
        auto it = std::find_if(
            levels.begin(), levels.end(), [&](const Level& level) { return level.priority == priority; });
        if (it != levels.end() && --it->constraints == 0)
            levels.erase(it);
    }
    void substitute(const Symbol& symbol, const Row& row)
    {
        for (auto& level : levels)
            level.row.substitute(symbol, row);
    }
    void remove(const Symbol& symbol)
    {
        for (auto& level : levels)
            level.row.remove(symbol);
    }
    // The symbol whose increase lowers the objective: the strongest priority that puts a cost on
    // a symbol decides its sign. The lowest such id, which keeps degenerate pivots from cycling;
    // invalid at the optimum. One walk over the rows in id order, since each is sorted.
    Symbol enteringSymbol() const
    {
        if (levels.size() == 1) {
            for (const auto& [symbol, coefficient] : levels.front().row.cells()) {
                if (coefficient < 0 && symbol.type != Symbol::Type::Dummy)
                    return symbol;
            }
            return {};
        }
        thread_local std::vector<std::size_t> next;
        next.assign(levels.size(), 0);
        for (;;) {
            std::uint64_t lowest = std::numeric_limits<std::uint64_t>::max();
            for (std::size_t i = 0; i < levels.size(); ++i) {
                const auto& cells = levels[i].row.cells();
                if (next[i] < cells.size())
                    lowest = std::min(lowest, cells[next[i]].first.id);
            }
            if (lowest == std::numeric_limits<std::uint64_t>::max())
                return {};
            const Row::Cell* decisive = nullptr;
            for (std::size_t i = 0; i < levels.size(); ++i) {
                const auto& cells = levels[i].row.cells();
                if (next[i] < cells.size() && cells[next[i]].first.id == lowest) {
                    if (!decisive)
                        decisive = &cells[next[i]];
                    ++next[i];
                }
            }
            if (decisive->second < 0 && decisive->first.type != Symbol::Type::Dummy)
                return decisive->first;
        }
    }
    // Whether the costs of `a` divided by `da` come before those of `b` divided by `db`, priority
    // by priority.
    bool ratioBefore(const Symbol& a, double da, const Symbol& b, double db) const
    {
        for (const auto& level : levels) {
            double ra = level.row.coefficientFor(a) / da;
            double rb = level.row.coefficientFor(b) / db;
            if (ra < rb - kEpsilon)
                return true;
            if (rb < ra - kEpsilon)
                return false;
        }
        return a.id < b.id;
    }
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
    RowSet rows;
    std::vector<Symbol> infeasible;
    Objective objective;
    // Phase one of an addition, while `inPhaseOne`: the row being tested for feasibility, as a
    // one-level objective.
    Objective artificial;
    bool inPhaseOne { false };
    // During phase one, the substitutions that the objective owes, in order: it is brought up to
    // date only when the addition succeeds, so a refusal never touches it. The first `owed`
    // entries count; the others keep their buffers for the next phase one.
    std::vector<std::pair<Symbol, Row>> objectiveOwes;
    std::size_t owed { 0 };
    std::uint64_t nextSymbolId { 1 };
    ConstraintId nextConstraintId { 1 };

    Symbol makeSymbol(Symbol::Type type) { return { nextSymbolId++, type }; }

    static bool isRequired(LayoutPriority priority) { return priority >= kLayoutPriorityRequired; }

    // The constraint as a row over the current basis, with its marker and error symbols. An
    // optional constraint's errors are charged to its priority in the objective.
    Row createRow(const Record& record, Tag& tag)
    {
        Row row(record.expression.constant);
        for (const auto& term : record.expression.terms) {
            if (nearZero(term.coefficient))
                continue;
            const Symbol& symbol = variables.at(term.variable).symbol;
            if (const Row* basic = rows.find(symbol))
                row.insert(*basic, term.coefficient);
            else
                row.insert(symbol, term.coefficient);
        }
        bool required = isRequired(record.priority);
        switch (record.relation) {
        case LayoutRelation::LessThanOrEqual:
        case LayoutRelation::GreaterThanOrEqual: {
            double coefficient = record.relation == LayoutRelation::LessThanOrEqual ? 1.0 : -1.0;
            Symbol slack = makeSymbol(Symbol::Type::Slack);
            tag.marker = slack;
            tag.markerCoefficient = coefficient;
            row.insert(slack, coefficient);
            if (!required) {
                Symbol error = makeSymbol(Symbol::Type::Error);
                tag.other = error;
                tag.otherCoefficient = -coefficient;
                row.insert(error, -coefficient);
                objective.levelFor(record.priority).insert(error);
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
                row.insert(plus, -1.0);
                row.insert(minus, 1.0);
                Row& level = objective.levelFor(record.priority);
                level.insert(plus);
                level.insert(minus);
            } else {
                Symbol dummy = makeSymbol(Symbol::Type::Dummy);
                tag.marker = dummy;
                tag.markerCoefficient = 1.0;
                row.insert(dummy);
            }
            break;
        }
        if (row.constant() < 0)
            row.reverseSign();
        return row;
    }

    static Symbol chooseSubject(const Row& row, const Tag& tag)
    {
        for (const auto& [symbol, coefficient] : row.cells()) {
            if (symbol.type == Symbol::Type::External)
                return symbol;
        }
        if (tag.marker.isPivotable() && row.coefficientFor(tag.marker) < 0)
            return tag.marker;
        if (tag.other.isPivotable() && row.coefficientFor(tag.other) < 0)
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
        rows.substitute(symbol, row, [&](const Symbol& basic, const Row& changed) {
            if (basic.isRestricted() && changed.constant() < 0)
                infeasible.push_back(basic);
        });
        if (inPhaseOne) {
            artificial.substitute(symbol, row);
            if (owed == objectiveOwes.size())
                objectiveOwes.emplace_back();
            objectiveOwes[owed].first = symbol;
            objectiveOwes[owed].second = row;
            ++owed;
        } else {
            objective.substitute(symbol, row);
        }
    }

    void pivot(const Symbol& leaving, const Symbol& entering)
    {
        Row row = rows.take(leaving);
        row.solveFor(leaving, entering);
        substitute(entering, row);
        rows.insert(entering, std::move(row));
    }

    // The row that limits how far `entering` can grow without making a restricted basic symbol
    // negative; ties go to the lowest id.
    Symbol leavingSymbol(const Symbol& entering)
    {
        double best = std::numeric_limits<double>::max();
        Symbol found;
        for (const Symbol& basic : rows.rowsWith(entering)) {
            if (!basic.isRestricted())
                continue;
            const Row& row = *rows.find(basic);
            double coefficient = row.coefficientFor(entering);
            if (coefficient >= 0)
                continue;
            double ratio = -row.constant() / coefficient;
            if (ratio < best || (ratio == best && basic.id < found.id)) {
                best = ratio;
                found = basic;
            }
        }
        return found;
    }

    // False when the objective is unbounded, which a consistent tableau never is.
    bool optimize(Objective& goal)
    {
        for (;;) {
            Symbol entering = goal.enteringSymbol();
            if (!entering.isValid())
                return true;
            Symbol leaving = leavingSymbol(entering);
            if (!leaving.isValid())
                return false;
            pivot(leaving, entering);
        }
    }

    Symbol dualEnteringSymbol(const Row& row) const
    {
        Symbol entering;
        double enteringCoefficient = 0;
        for (const auto& [symbol, coefficient] : row.cells()) {
            if (coefficient <= 0 || symbol.type == Symbol::Type::Dummy)
                continue;
            if (!entering.isValid() || objective.ratioBefore(symbol, coefficient, entering, enteringCoefficient)) {
                entering = symbol;
                enteringCoefficient = coefficient;
            }
        }
        return entering;
    }

    bool dualOptimize()
    {
        while (!infeasible.empty()) {
            Symbol leaving = infeasible.back();
            infeasible.pop_back();
            const Row* row = rows.find(leaving);
            if (!row || row->constant() >= 0 || nearZero(row->constant()))
                continue;
            Symbol entering = dualEnteringSymbol(*row);
            if (!entering.isValid())
                return false;
            pivot(leaving, entering);
        }
        return true;
    }

    static Symbol anyPivotableSymbol(const Row& row)
    {
        for (const auto& [symbol, coefficient] : row.cells()) {
            if (symbol.isPivotable())
                return symbol;
        }
        return {};
    }

    enum class AddOutcome { Added, Unsatisfiable, Corrupted };

    // Phase one for a row without an obvious subject: minimise an artificial symbol standing for
    // the row; the row can hold only if that reaches zero. When it cannot, the rows go back to
    // what they were before and the objective, brought up to date only on success, was never
    // touched: a refusal costs the rows phase one touched, not a new solve.
    AddOutcome addWithArtificialVariable(const Row& row, const Tag& tag)
    {
        std::size_t infeasibleBefore = infeasible.size();
        rows.beginJournal();
        Symbol art = makeSymbol(Symbol::Type::Slack);
        rows.insert(art, row);
        artificial.levels.resize(1);
        auto& goal = artificial.levels.front();
        goal.priority = kLayoutPriorityRequired;
        goal.row = row;
        goal.constraints = 1;
        inPhaseOne = true;
        bool bounded = optimize(artificial);
        bool success = bounded && nearZero(artificial.levels.front().row.constant());
        inPhaseOne = false;
        std::size_t owedCount = std::exchange(owed, 0);
        if (!success) {
            rows.rollBack();
            infeasible.resize(std::min(infeasible.size(), infeasibleBefore));
            return AddOutcome::Unsatisfiable;
        }
        for (std::size_t i = 0; i < owedCount; ++i)
            objective.substitute(objectiveOwes[i].first, objectiveOwes[i].second);
        rows.commit();
        if (rows.find(art)) {
            Row artRow = rows.take(art);
            if (!artRow.cells().empty()) {
                // Degenerate: the row holds at zero but its symbol is still basic. Make another
                // symbol of the row basic instead; a row of dummies alone keeps a dummy.
                Symbol entering = anyPivotableSymbol(artRow);
                if (!entering.isValid() && allDummies(artRow))
                    entering = artRow.coefficientFor(tag.marker) != 0 ? tag.marker : artRow.cells().front().first;
                if (!entering.isValid())
                    return AddOutcome::Corrupted;
                artRow.solveFor(art, entering);
                substitute(entering, artRow);
                rows.insert(entering, std::move(artRow));
            }
        }
        rows.eliminate(art);
        objective.remove(art);
        return AddOutcome::Added;
    }

    void forgetObjectiveEffects(const Record& record)
    {
        if (isRequired(record.priority))
            return;
        if (auto* level = objective.find(record.priority)) {
            for (const Symbol& error : { record.tag.marker, record.tag.other }) {
                if (error.type != Symbol::Type::Error)
                    continue;
                if (const Row* row = rows.find(error))
                    level->row.insert(*row, -1.0);
                else
                    level->row.insert(error, -1.0);
            }
        }
        objective.release(record.priority);
    }

    // Puts one constraint into the tableau. A required constraint that cannot hold is refused
    // with the tableau as it was before (Unsatisfiable); Corrupted means the arithmetic broke
    // down and the caller must rebuild.
    AddOutcome insertConstraint(Record& record)
    {
        // A refused constraint leaves no trace, not even in the ids later symbols get.
        const std::uint64_t firstSymbolId = nextSymbolId;
        Tag tag;
        Row row = createRow(record, tag);
        Symbol subject = chooseSubject(row, tag);
        if (!subject.isValid() && allDummies(row)) {
            if (!nearZero(row.constant())) {
                nextSymbolId = firstSymbolId;
                return AddOutcome::Unsatisfiable; // Nothing was changed yet.
            }
            subject = tag.marker;
        }
        if (!subject.isValid()) {
            auto outcome = addWithArtificialVariable(row, tag);
            if (outcome == AddOutcome::Unsatisfiable)
                nextSymbolId = firstSymbolId;
            if (outcome != AddOutcome::Added)
                return outcome;
        } else {
            row.solveFor(subject);
            substitute(subject, row);
            rows.insert(subject, std::move(row));
        }
        record.tag = tag;
        if (!optimize(objective))
            return AddOutcome::Corrupted;
        return AddOutcome::Added;
    }

    // The row to pivot a non-basic marker into before its row is dropped, chosen so that the
    // rest of the tableau stays feasible. A row whose basic symbol is a dummy is a required
    // equality that repeats others: it must stay at exactly zero, so it goes first (its constant
    // is zero, so pivoting on it moves nothing). Then restricted rows that the marker's growth
    // would drive negative, the tightest first; then those its fall would; then unrestricted rows.
    // Ties go to the lowest id, whatever the order the rows are listed in.
    Symbol markerLeavingSymbol(const Symbol& marker)
    {
        double r1 = std::numeric_limits<double>::max();
        double r2 = r1;
        Symbol dummy;
        Symbol first;
        Symbol second;
        Symbol third;
        auto lowest = [](const Symbol& found, const Symbol& candidate) {
            return !found.isValid() || candidate.id < found.id;
        };
        for (const Symbol& basic : rows.rowsWith(marker)) {
            const Row& row = *rows.find(basic);
            double c = row.coefficientFor(marker);
            if (c == 0.0)
                continue;
            if (basic.type == Symbol::Type::Dummy) {
                if (lowest(dummy, basic))
                    dummy = basic;
            } else if (basic.type == Symbol::Type::External) {
                if (lowest(third, basic))
                    third = basic;
            } else if (c < 0) {
                double r = -row.constant() / c;
                if (r < r1 || (r == r1 && basic.id < first.id)) {
                    r1 = r;
                    first = basic;
                }
            } else {
                double r = row.constant() / c;
                if (r < r2 || (r == r2 && basic.id < second.id)) {
                    r2 = r;
                    second = basic;
                }
            }
        }
        if (dummy.isValid())
            return dummy;
        if (first.isValid())
            return first;
        if (second.isValid())
            return second;
        return third;
    }

    bool extractConstraint(const Record& record)
    {
        forgetObjectiveEffects(record);
        const Symbol& marker = record.tag.marker;
        if (!rows.find(marker)) {
            // A marker in no row at all was added as a repeat that says nothing more.
            Symbol leaving = markerLeavingSymbol(marker);
            if (leaving.isValid())
                pivot(leaving, marker);
        }
        if (rows.find(marker))
            rows.take(marker);
        return optimize(objective);
    }

    // Starts the tableau over from the constraints kept; those that no longer hold are dropped.
    // Only a breakdown of the arithmetic comes here.
    void rebuild()
    {
        rows.clear();
        infeasible.clear();
        objective = Objective();
        inPhaseOne = false;
        owed = 0;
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
        if (rows.find(tag.marker)) {
            if (rows.addToConstant(tag.marker, -delta / tag.markerCoefficient) < 0)
                infeasible.push_back(tag.marker);
        } else if (tag.other.isValid() && rows.find(tag.other)) {
            if (rows.addToConstant(tag.other, -delta / tag.otherCoefficient) < 0)
                infeasible.push_back(tag.other);
        } else {
            for (const Symbol& basic : rows.rowsWith(tag.marker)) {
                double coefficient = rows.find(basic)->coefficientFor(tag.marker);
                if (rows.addToConstant(basic, coefficient * delta / tag.markerCoefficient) < 0 && basic.isRestricted())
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
    auto outcome = m_impl->insertConstraint(record);
    if (outcome == Impl::AddOutcome::Added) {
        // Ids go to added constraints only, so a refusal leaves nothing behind.
        ConstraintId id = m_impl->nextConstraintId++;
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
        const Row* row = m_impl->rows.find(variable.symbol);
        variable.value = row ? row->constant() : 0.0;
    }
}

} // namespace platform
