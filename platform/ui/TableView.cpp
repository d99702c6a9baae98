/*
 * Drives a scrolling list of sections that keeps cells just for the rows in its bounds. Changes to
 * heights, data or end views mark the geometry stale; the next query or layout pass reads counts,
 * titles and heights from the data source and delegate and places the sections in m_geometry.
 * Layout then matches m_visibleCells to the rows in view, recycling cells that left and asking for
 * new ones, before it puts headers, footers and the index on top. Batch updates check the
 * announced changes against old and new counts, then re-key the visible cells and the selection.
 * Touches press a row first and select it on release. Callbacks may re-enter the table or drop its
 * last owner, hence the local strong references and the m_inLayout flag.
 */
#include "platform/ui/TableView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewSectionIndexView.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace platform {

namespace {

constexpr double kPlainTitledHeight = 28;
constexpr double kGroupedTitledHeight = 38;
constexpr double kGroupedUntitledHeight = 18;

const Color kGroupedBackground = Color::rgb(0.94, 0.94, 0.96);

} // namespace

std::shared_ptr<TableView> TableView::create(const Rect& frame, TableViewStyle style)
{
    return std::make_shared<TableView>(frame, style);
}

TableView::TableView()
    : TableView(Rect {}, TableViewStyle::Plain)
{
}

TableView::TableView(const Rect& frame, TableViewStyle style)
    : ScrollView(frame)
    , m_style(style)
{
    // Both constructors end up here, so the style's background and the vertical bounce are set
    // however the table is made.
    setBackgroundColor(style == TableViewStyle::Grouped ? kGroupedBackground : Color::white());
    setAlwaysBounceVertical(true);
}

TableView::~TableView() = default;

// A new source makes every cell, title and selected path of the old one meaningless, so this goes
// through the full reloadData() and not just invalidateGeometry().
void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    reloadData();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate)
{
    // The base class gets its own copy for the scroll callbacks. This has to come before the next
    // line, which moves the pointer out of the parameter.
    ScrollView::setDelegate(delegate);
    m_delegate = std::move(delegate);
    // Heights and header views may come from the new delegate; the rows and selection stay.
    m_sectionViews.recycleAll();
    invalidateGeometry();
}

// MARK: Properties

void TableView::setRowHeight(double height)
{
    // Unlike the header and footer heights, a row height has no automatic value, so a negative one
    // is refused here and m_rowHeight keeps its old value.
    if (height < 0)
        throw std::invalid_argument("TableView::setRowHeight: negative height");
    m_rowHeight = height;
    invalidateGeometry();
}

void TableView::setSectionHeaderHeight(double height)
{
    // Any negative value, not just kTableViewAutomaticDimension, selects the automatic height,
    // because automaticHeight() tests for >= 0.
    m_sectionHeaderHeight = height;
    invalidateGeometry();
}

void TableView::setSectionFooterHeight(double height)
{
    m_sectionFooterHeight = height;
    invalidateGeometry();
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style)
{
    m_separatorStyle = style;
    applySeparators();
}

void TableView::setSeparatorColor(const Color& color)
{
    m_separatorColor = color;
    applySeparators();
}

// Reaches just the cells on screen. Cells that come in later get the current style and color from
// applySeparator() in layoutCells().
void TableView::applySeparators()
{
    for (auto& [path, cell] : m_visibleCells)
        applySeparator(*cell);
}

void TableView::setTableHeaderView(std::shared_ptr<View> view)
{
    replaceEndView(m_tableHeaderView, std::move(view));
}

void TableView::setTableFooterView(std::shared_ptr<View> view)
{
    replaceEndView(m_tableFooterView, std::move(view));
}

// `slot` refers to the member itself, so assigning it changes the table's header or footer view.
// The geometry is read again because the view's height shifts the sections or the end of the
// content.
void TableView::replaceEndView(std::shared_ptr<View>& slot, std::shared_ptr<View> view)
{
    if (slot == view)
        return;
    // The old view may have been given to another parent in the meantime; then it is no longer
    // ours to remove.
    if (slot && slot->superview().get() == this)
        slot->removeFromSuperview();
    slot = std::move(view);
    if (slot)
        addSubview(slot);
    invalidateGeometry();
}

// Defers the work: several setters in a row cost one read of the data source. Cells and selection
// are kept, so this fits changes of size but not of the rows themselves; those need reloadData()
// or a batch.
void TableView::invalidateGeometry()
{
    m_needsReload = true;
    setNeedsLayout();
}

void TableView::setAllowsSelection(bool allows)
{
    m_selection.setAllowsSelection(allows, showSelection());
}

void TableView::setAllowsMultipleSelection(bool allows)
{
    m_selection.setAllowsMultipleSelection(allows, showSelection());
}

void TableView::setEditing(bool editing, Animated animated)
{
    m_rowEditing.setEditing(*this, editing, animated);
}

void TableView::didMoveToSuperview()
{
    ScrollView::didMoveToSuperview();
    m_rowEditing.installSwipe(*this);
}

// The row editing answers first, for the recognizers it has an opinion on. An empty answer leaves
// the decision to the scroll view.
bool TableView::gestureRecognizerShouldBegin(GestureRecognizer& recognizer)
{
    if (auto answer = m_rowEditing.swipeShouldBegin(*this, recognizer))
        return *answer;
    return ScrollView::gestureRecognizerShouldBegin(recognizer);
}

// Scrolling by touch or by code puts an open delete confirmation away.
void TableView::contentOffsetDidChange()
{
    ScrollView::contentOffsetDidChange();
    m_rowEditing.hideDeleteConfirmation(*this);
}

// MARK: Reuse

void TableView::registerCell(const std::string& identifier, CellFactory factory)
{
    if (identifier.empty())
        throw std::invalid_argument("TableView::registerCell: an identifier is needed");
    // An empty factory is handed on as null. Wrapped in the lambda below it would look like a
    // usable factory and fail only when called.
    if (!factory) {
        m_cellPool.registerFactory(identifier, nullptr);
        return;
    }
    // The identifier and the factory are captured by value because the pool calls this long after
    // registerCell() has returned. A factory that returns null is reported here, with the
    // identifier, where the cause is still known.
    m_cellPool.registerFactory(identifier, [identifier, factory = std::move(factory)] {
        auto cell = factory(identifier);
        if (!cell)
            throw std::logic_error("TableView: the cell factory for '" + identifier + "' made no cell");
        return cell;
    });
}

void TableView::registerHeaderFooterView(const std::string& identifier, HeaderFooterFactory factory)
{
    if (identifier.empty())
        throw std::invalid_argument("TableView::registerHeaderFooterView: an identifier is needed");
    // As with cells, an empty factory is passed as null and not wrapped. Here a null view made by
    // the factory is returned as it is, without a throw.
    m_sectionViews.registerFactory(identifier,
        factory ? TableViewSectionViews::Factory([identifier, factory] { return factory(identifier); })
                : nullptr);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier)
{
    assertMainThread();
    return m_cellPool.dequeue(identifier);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(
    const std::string& identifier, const IndexPath& path)
{
    auto cell = dequeueReusableCell(identifier);
    if (!cell)
        throw std::logic_error("unable to dequeue a cell with identifier " + identifier
            + " - must register a class or a factory for the identifier");
    // A path outside the current geometry is no error here: the cell is returned unsized. For a
    // valid row the cell gets x = 0 and the row's width and height but keeps its own y;
    // layoutCells() sets the final frame.
    const auto& placed = geometry();
    if (path.section >= 0 && path.section < placed.numberOfSections() && path.item >= 0
        && path.item < int(placed.section(path.section).rowHeights.size())) {
        Rect frame = rectForRow(path);
        cell->setFrame({ 0, cell->frame().y(), frame.width(), frame.height() });
    }
    return cell;
}

std::shared_ptr<TableViewHeaderFooterView> TableView::dequeueReusableHeaderFooterView(
    const std::string& identifier)
{
    assertMainThread();
    return m_sectionViews.dequeue(identifier);
}

// Leaves m_visibleCells alone: the caller must drop or replace the entry. The cell enters the pool
// last, so a delegate that dequeues from didEndDisplayingCell() cannot be handed the very cell it
// is being told about. Cells with an empty reuse identifier are not pooled.
void TableView::recycleCell(const IndexPath& path, const std::shared_ptr<TableViewCell>& cell)
{
    m_rowEditing.cellWillLeave(path, *cell);
    cell->setHighlighted(false);
    cell->removeFromSuperview();
    if (auto d = delegate())
        d->didEndDisplayingCell(*this, *cell, path);
    if (!cell->reuseIdentifier().empty())
        m_cellPool.enqueue(cell->reuseIdentifier(), cell);
}

// MARK: Data

void TableView::loadIfNeeded() const
{
    if (m_needsReload)
        const_cast<TableView*>(this)->computeGeometry();
}

// Asks the data source afresh on each call and stores nothing, so applyBatch() can compare the new
// counts with those still in m_geometry. Negative answers count as 0, and without a data source
// there are no sections.
std::vector<int> TableView::readCounts()
{
    std::vector<int> counts;
    auto source = dataSource();
    if (!source)
        return counts;
    int sections = std::max(0, source->numberOfSections(*this));
    counts.reserve(std::size_t(sections));
    for (int s = 0; s < sections; ++s)
        counts.push_back(std::max(0, source->numberOfRowsInSection(*this, s)));
    return counts;
}

// An explicit height of 0 or more wins, so 0 hides even a titled header. With -1, a titled header
// is 28 high in the plain style and 38 in the grouped one; an untitled one is 0 and 18.
double TableView::automaticHeight(double explicitHeight, bool titled) const
{
    if (explicitHeight >= 0)
        return explicitHeight;
    if (m_style == TableViewStyle::Grouped)
        return titled ? kGroupedTitledHeight : kGroupedUntitledHeight;
    return titled ? kPlainTitledHeight : 0;
}

void TableView::computeGeometry()
{
    // Cleared before any callback, so that a data source or delegate which queries the table while
    // it is being read does not start another read. Such a query sees the previous geometry, since
    // the new sections are placed only at the end.
    m_needsReload = false;
    auto protector = sharedAs<TableView>(); // The data source may release us.
    auto source = dataSource();
    auto d = delegate();
    auto counts = readCounts();
    std::vector<TableViewGeometry::Section> sections(counts.size());
    // With no data source the counts are empty, so the loop body does not run and `source` is not
    // dereferenced.
    for (int s = 0; s < int(counts.size()); ++s) {
        auto& section = sections[std::size_t(s)];
        section.headerTitle = source->titleForHeaderInSection(*this, s);
        section.footerTitle = source->titleForFooterInSection(*this, s);
        std::optional<double> header = d ? d->heightForHeaderInSection(*this, s) : std::nullopt;
        // The delegate's answer comes first, then the table's height, then the automatic one. A
        // negative answer from the delegate becomes 0 and does not mean automatic: -1 from
        // heightForHeaderInSection() gives no height, while -1 in m_sectionHeaderHeight gives 28
        // for a titled plain header.
        section.headerHeight = std::max(
            0.0, header.value_or(automaticHeight(m_sectionHeaderHeight, section.headerTitle.has_value())));
        for (int row = 0; row < counts[std::size_t(s)]; ++row) {
            std::optional<double> height
                = d ? d->heightForRow(*this, IndexPath::forRow(row, s)) : std::nullopt;
            // Every row's height is asked for here, on screen or not, so heightForRow() runs once
            // per row on each read and should be cheap.
            section.rowHeights.push_back(std::max(0.0, height.value_or(m_rowHeight)));
        }
        std::optional<double> footer = d ? d->heightForFooterInSection(*this, s) : std::nullopt;
        section.footerHeight = std::max(
            0.0, footer.value_or(automaticHeight(m_sectionFooterHeight, section.footerTitle.has_value())));
    }
    double sectionsTop = m_tableHeaderView ? m_tableHeaderView->frame().height() : 0;
    double bottom = m_geometry.place(sectionsTop, std::move(sections));
    // If the sections end at 210 and the footer view is 30 high, the content is 240 high.
    // layoutSubviews() gets the footer's top back as 240 - 30 = 210.
    m_contentHeight = bottom + (m_tableFooterView ? m_tableFooterView->frame().height() : 0);
    m_indexTitles = source ? source->sectionIndexTitles(*this) : std::vector<std::string>();
    setContentSize({ bounds().width(), m_contentHeight });
}

// Drops everything tied to the old rows at once, but reads the data source only at the next query
// or layout.
void TableView::reloadData()
{
    assertMainThread();
    // Iterates over a copy, since recycleCell() calls the delegate, which may cause m_visibleCells
    // to change.
    for (auto& [path, cell] : std::map(m_visibleCells))
        recycleCell(path, cell);
    m_visibleCells.clear();
    m_sectionViews.recycleAll();
    m_selection.reset();
    m_rowEditing.forgetRows();
    invalidateGeometry();
}

const TableViewGeometry& TableView::geometry() const
{
    loadIfNeeded();
    return m_geometry;
}

int TableView::numberOfSections() const
{
    return geometry().numberOfSections();
}

int TableView::numberOfRowsInSection(int s) const
{
    return int(geometry().section(s).rowHeights.size());
}

// MARK: Updates

void TableView::beginUpdates()
{
    assertMainThread();
    // The old counts must be in m_geometry before the caller changes its data; endUpdates() checks
    // the changes against them.
    if (m_updates.begin())
        loadIfNeeded();
}

void TableView::endUpdates()
{
    assertMainThread();
    // The batch is applied only when end() hands one back, so an inner endUpdates() of nested
    // calls can leave the work to the outer one.
    if (auto batch = m_updates.end("TableView::endUpdates"))
        applyBatch(*batch);
}

void TableView::performBatchUpdates(
    const std::function<void()>& updates, std::function<void(bool)> completion)
{
    assertMainThread();
    m_updates.perform(
        updates, std::move(completion), [this] { loadIfNeeded(); },
        [this](const ListUpdateBatch& batch) { applyBatch(batch); });
}

// The single way in for the insert, delete, move and reload calls. Alone, each forms a batch of
// its own; between beginUpdates() and endUpdates() its changes join the open batch.
void TableView::updateBatch(const std::function<void(ListUpdateBatch&)>& change)
{
    beginUpdates();
    change(m_updates.batch());
    endUpdates();
}

void TableView::insertRows(const std::vector<IndexPath>& paths, TableViewRowAnimation)
{
    updateBatch([&](ListUpdateBatch& b) { b.insertItems(paths); });
}

void TableView::deleteRows(const std::vector<IndexPath>& paths, TableViewRowAnimation)
{
    updateBatch([&](ListUpdateBatch& b) { b.deleteItems(paths); });
}

void TableView::moveRow(const IndexPath& from, const IndexPath& to)
{
    updateBatch([&](ListUpdateBatch& b) { b.moveItem(from, to); });
}

void TableView::reloadRows(const std::vector<IndexPath>& paths, TableViewRowAnimation)
{
    updateBatch([&](ListUpdateBatch& b) { b.reloadItems(paths); });
}

void TableView::insertSections(const std::vector<int>& sections, TableViewRowAnimation)
{
    updateBatch([&](ListUpdateBatch& b) { b.insertSections(sections); });
}

void TableView::deleteSections(const std::vector<int>& sections, TableViewRowAnimation)
{
    updateBatch([&](ListUpdateBatch& b) { b.deleteSections(sections); });
}

void TableView::reloadSections(const std::vector<int>& sections, TableViewRowAnimation)
{
    updateBatch([&](ListUpdateBatch& b) { b.reloadSections(sections); });
}

void TableView::applyBatch(const ListUpdateBatch& batch)
{
    auto protector = sharedAs<TableView>();
    // Also reached when something inside the batch made the geometry stale, such as
    // setRowHeight(). The full reload then clears the selection, which a normal batch would carry
    // over.
    if (m_needsReload) {
        // Nothing was read before the changes: there is nothing to check them against.
        reloadData();
        return;
    }
    // Must come before any change to the table: m_geometry still holds the old counts here, and a
    // mismatch throws while cells and selection are untouched. With 5 old rows, 2 inserted and 1
    // deleted, the data source has to report 6.
    batch.validate(m_geometry.rowCounts(), readCounts());

    // The pressed path uses the old numbering, as m_visibleCells still does, so the highlight has
    // to be removed before the cells are re-keyed.
    unhighlightPressedRow();
    m_rowEditing.hideDeleteConfirmation(*this);
    // Built as a separate map because old and new paths overlap: after deleting row 0, the cell of
    // row 1 moves to key 0 and that of row 2 to key 1. Deleted and reloaded rows give their cells
    // back, and layoutCells() asks for fresh ones.
    std::map<IndexPath, std::shared_ptr<TableViewCell>> cells;
    for (auto& [path, cell] : m_visibleCells) {
        auto moved = batch.newIndexPath(path);
        if (!moved || batch.isReloaded(path))
            recycleCell(path, cell);
        else
            cells[*moved] = cell;
    }
    m_visibleCells = std::move(cells);
    m_selection.remap(batch);
    // Headers are cheap to ask for again, and their sections may have moved.
    m_sectionViews.recycleAll();
    computeGeometry();
    // Surviving cells are not requested again, so what depends on their path is refreshed here.
    // Their frames, and cells for inserted rows, follow in the layout pass.
    for (auto& [path, cell] : m_visibleCells) {
        cell->setSelected(m_selection.contains(path));
        m_rowEditing.configure(*this, *cell, path);
    }
    setNeedsLayout();
}

// MARK: Geometry

Rect TableView::rectForSection(int s) const
{
    return geometry().rectForSection(s, bounds().width());
}

Rect TableView::rectForHeaderInSection(int s) const
{
    return geometry().rectForHeader(s, bounds().width());
}

Rect TableView::rectForFooterInSection(int s) const
{
    return geometry().rectForFooter(s, bounds().width());
}

Rect TableView::rectForRow(const IndexPath& path) const
{
    return geometry().rectForRow(path, bounds().width());
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) const
{
    return geometry().indexPathForRowAtPoint(point, bounds().width());
}

std::vector<IndexPath> TableView::indexPathsForRowsInRect(const Rect& rect) const
{
    return geometry().indexPathsForRowsInRect(rect);
}

// In the plain style the header floats against the top of the visible area, which lies below the
// top inset: with an offset of -64 and an inset of 64 that edge is at 0.
Rect TableView::displayedHeaderRect(int s) const
{
    if (m_style != TableViewStyle::Plain)
        return rectForHeaderInSection(s);
    return geometry().floatingHeaderRect(s, bounds().width(), contentOffset().y + contentInset().top);
}

Rect TableView::displayedFooterRect(int s) const
{
    if (m_style != TableViewStyle::Plain)
        return rectForFooterInSection(s);
    // The floating limit for footers is the bottom edge of the visible area: offset 100, height
    // 480 and a bottom inset of 49 give 100 + 480 - 49 = 531.
    return geometry().floatingFooterRect(
        s, bounds().width(), contentOffset().y + bounds().height() - contentInset().bottom);
}

// MARK: Visible content

std::shared_ptr<TableViewCell> TableView::cellForRow(const IndexPath& path)
{
    // Pending layout is done first so that the answer matches the current data. During a layout
    // pass this is skipped, and a callback sees the cells placed so far.
    if (!m_inLayout)
        layoutIfNeeded();
    auto it = m_visibleCells.find(path);
    return it == m_visibleCells.end() ? nullptr : it->second;
}

// A linear search by identity over the cells on screen. No layout is forced, so the answer
// reflects the last pass.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const
{
    for (auto& [path, visible] : m_visibleCells) {
        if (visible.get() == &cell)
            return path;
    }
    return std::nullopt;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells()
{
    if (!m_inLayout)
        layoutIfNeeded();
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (auto& [path, cell] : m_visibleCells)
        cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows()
{
    if (!m_inLayout)
        layoutIfNeeded();
    std::vector<IndexPath> paths;
    for (auto& [path, cell] : m_visibleCells)
        paths.push_back(path);
    return paths;
}

std::shared_ptr<View> TableView::headerViewForSection(int s)
{
    if (!m_inLayout)
        layoutIfNeeded();
    return m_sectionViews.shown(TableViewSectionViews::Kind::Header, s);
}

std::shared_ptr<View> TableView::footerViewForSection(int s)
{
    if (!m_inLayout)
        layoutIfNeeded();
    return m_sectionViews.shown(TableViewSectionViews::Kind::Footer, s);
}

void TableView::scrollToRow(const IndexPath& path, TableViewScrollPosition position, Animated animated)
{
    // Plain tables pass true because their headers and footers float over the rows. The result is
    // then clamped to the scroll range, so a row near the end may not reach the position asked
    // for.
    double y = geometry().offsetShowingRow(
        path, position, bounds(), contentInset(), m_style == TableViewStyle::Plain);
    y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset({ contentOffset().x, y }, animated);
}

// MARK: Layout

void TableView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    // Callbacks from the data source or delegate can ask for layout again; a nested pass would
    // change m_visibleCells under the running one.
    if (m_inLayout)
        return;
    auto protector = sharedAs<TableView>();
    m_inLayout = true;
    try {
        loadIfNeeded();
        // Row heights do not depend on the width here, so a resize needs a new content width but
        // no new read of the data source.
        if (contentSize().width != bounds().width())
            setContentSize({ bounds().width(), m_contentHeight });
        if (m_tableHeaderView)
            m_tableHeaderView->setFrame({ 0, 0, bounds().width(), m_tableHeaderView->frame().height() });
        if (m_tableFooterView) {
            double height = m_tableFooterView->frame().height();
            m_tableFooterView->setFrame({ 0, m_contentHeight - height, bounds().width(), height });
        }
        // The order sets the stacking: cells go to the back, then headers and footers, and the
        // index last, on top.
        layoutCells();
        layoutHeadersAndFooters();
        layoutSectionIndex();
    } catch (...) {
        // A throw, for example when the data source returns no cell, must not leave the flag set,
        // or every later layout would return early.
        m_inLayout = false;
        throw;
    }
    m_inLayout = false;
}

void TableView::applySeparator(TableViewCell& cell) const
{
    cell.setSeparator(m_separatorStyle == TableViewCellSeparatorStyle::SingleLine, m_separatorColor);
}

void TableView::layoutCells()
{
    auto rows = indexPathsForRowsInRect(bounds());
    // Loops over a copy because entries are erased on the way. The entry goes before recycleCell()
    // calls the delegate, so a lookup from didEndDisplayingCell() no longer finds the departing
    // cell. The binary search relies on `rows` being in ascending order.
    for (auto& [path, cell] : std::map(m_visibleCells)) {
        if (!std::binary_search(rows.begin(), rows.end(), path)) {
            m_visibleCells.erase(path);
            recycleCell(path, cell);
        }
    }
    auto source = dataSource();
    for (auto& path : rows) {
        auto it = m_visibleCells.find(path);
        // A row that already has a cell keeps it and just gets its frame again, as heights or
        // width may have changed.
        if (it != m_visibleCells.end()) {
            it->second->setFrame(rectForRow(path));
            continue;
        }
        if (!source)
            break;
        auto cell = source->cellForRow(*this, path);
        if (!cell) {
            std::ostringstream m;
            m << "TableView: the data source returned no cell for row " << path.item << " of section "
              << path.section;
            throw std::logic_error(m.str());
        }
        cell->setFrame(rectForRow(path));
        // A dequeued cell may still carry the state of its former row, so selection, editing and
        // separator are all set anew, before willDisplayCell() lets the delegate adjust them.
        cell->setSelected(m_selection.contains(path));
        m_rowEditing.configure(*this, *cell, path);
        cell->setEditing(isEditing());
        applySeparator(*cell);
        if (auto d = delegate())
            d->willDisplayCell(*this, *cell, path);
        // Recorded after willDisplayCell(), so cellForRow() returns null for this path while that
        // callback runs; the delegate should use the cell it is passed.
        m_visibleCells[path] = cell;
        // Below the headers, footers and the index, which are brought to the front after.
        insertSubview(cell, 0);
    }
}

// The delegate's view wins over the title, and with neither there is no view, even if the section
// reserves height for one, as an untitled grouped section does with its 18 points. Reads
// m_geometry directly because layoutSubviews() has loaded it by then.
std::shared_ptr<View> TableView::makeHeaderFooter(int s, bool header)
{
    auto d = delegate();
    std::shared_ptr<View> view
        = d ? (header ? d->viewForHeaderInSection(*this, s) : d->viewForFooterInSection(*this, s)) : nullptr;
    if (view)
        return view;
    const auto& sec = m_geometry.section(s);
    const auto& title = header ? sec.headerTitle : sec.footerTitle;
    if (!title)
        return nullptr;
    return m_sectionViews.titled(*title, m_style == TableViewStyle::Plain);
}

void TableView::layoutHeadersAndFooters()
{
    using Kind = TableViewSectionViews::Kind;
    int sections = m_geometry.numberOfSections();
    m_sectionViews.layout(
        *this, Kind::Header, sections, bounds(), [this](int s) { return displayedHeaderRect(s); },
        [this](int s) { return makeHeaderFooter(s, true); });
    m_sectionViews.layout(
        *this, Kind::Footer, sections, bounds(), [this](int s) { return displayedFooterRect(s); },
        [this](int s) { return makeHeaderFooter(s, false); });
}

void TableView::layoutSectionIndex()
{
    if (m_indexTitles.empty()) {
        // The index view is taken off screen but kept, ready for the next time there are titles.
        if (m_indexView)
            m_indexView->removeFromSuperview();
        return;
    }
    if (!m_indexView)
        m_indexView = std::make_shared<TableViewSectionIndexView>(weakAs<TableView>());
    m_indexView->setTitles(m_indexTitles);
    Rect b = bounds();
    // Pinned to the visible area, not the content. For bounds at y 200, 320 wide and 480 high,
    // with insets of 64 and 49, it gets x 305, y 264 and height 480 - 113 = 367.
    m_indexView->setFrame({ b.maxX() - kSectionIndexWidth, b.y() + contentInset().top, kSectionIndexWidth,
        std::max(0.0, b.height() - contentInset().vertical()) });
    // Done on every pass, not just the first, to keep the index above cells and headers added
    // since.
    addSubview(m_indexView);
}

std::vector<std::string> TableView::sectionIndexTitles() const
{
    loadIfNeeded();
    return m_indexTitles;
}

void TableView::scrollToSectionIndexTitle(int index)
{
    loadIfNeeded();
    if (index < 0 || index >= int(m_indexTitles.size()) || m_geometry.numberOfSections() == 0)
        return;
    auto source = dataSource();
    int s = source ? source->sectionForSectionIndexTitle(*this, m_indexTitles[std::size_t(index)], index)
                   : index;
    // The data source may name a section that does not exist: with 3 sections, an answer of 5
    // leads to section 2. The check above ensures there is at least one section, without which the
    // clamp range would be invalid.
    s = std::clamp(s, 0, m_geometry.numberOfSections() - 1);
    // The inset is subtracted so the section starts below it: a top of 500 with an inset of 64
    // scrolls to 436, if the scroll range allows.
    double y = std::clamp(
        m_geometry.section(s).top - contentInset().top, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset({ contentOffset().x, y });
}

// MARK: Selection

ListSelection::Show TableView::showSelection()
{
    return [this](const IndexPath& path, bool selected) {
        if (auto it = m_visibleCells.find(path); it != m_visibleCells.end())
            it->second->setSelected(selected);
    };
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const
{
    return m_selection.first();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const
{
    return m_selection.sorted();
}

void TableView::selectRow(const std::optional<IndexPath>& path, Animated, TableViewScrollPosition position)
{
    assertMainThread();
    // Clearing works even when selection is not allowed. A given path is checked before
    // allowsSelection(), so a row that does not exist is reported in either case.
    if (!path) {
        m_selection.deselectAll(showSelection());
        return;
    }
    geometry().checkIndexPath(*path, "TableView::selectRow");
    if (!allowsSelection())
        return;
    m_selection.select(*path, showSelection());
    if (position != TableViewScrollPosition::None)
        scrollToRow(*path, position, Animated::No);
}

void TableView::deselectRow(const IndexPath& path, Animated)
{
    assertMainThread();
    m_selection.set(path, false, showSelection());
}

// The user's path to selection, and the one that consults the delegate. The will... callbacks run
// before any change and may swap the row or refuse it; the did... callbacks follow and name the
// row actually changed.
void TableView::selectFromTouch(const IndexPath& path)
{
    auto protector = sharedAs<TableView>();
    auto d = delegate();
    auto show = showSelection();
    // With multiple selection, a tap on a selected row toggles it off and ends there.
    if (allowsMultipleSelection() && m_selection.contains(path)) {
        auto target = d ? d->willDeselectRow(*this, path) : path;
        if (!target)
            return;
        m_selection.set(*target, false, show);
        if (d)
            d->didDeselectRow(*this, *target);
        return;
    }
    auto target = d ? d->willSelectRow(*this, path) : path;
    if (!target)
        return;
    if (!allowsMultipleSelection()) {
        // Uses the row the delegate chose: if a tap on row 2 is redirected to row 3, all selected
        // rows but 3 are deselected. When the delegate refuses one, that row is skipped and the
        // new selection still goes ahead.
        for (auto& selected : m_selection.othersThan(*target)) {
            auto deselected = d ? d->willDeselectRow(*this, selected) : selected;
            if (!deselected)
                continue;
            m_selection.set(*deselected, false, show);
            if (d)
                d->didDeselectRow(*this, *deselected);
        }
    }
    m_selection.set(*target, true, show);
    if (d)
        d->didSelectRow(*this, *target);
}

ListSelection::Show TableView::showHighlight()
{
    return [this](const IndexPath& path, bool highlighted) {
        if (auto it = m_visibleCells.find(path); it != m_visibleCells.end())
            it->second->setHighlighted(highlighted);
    };
}

// The delegate hears of it only if a row was pressed, so touch and batch code can call this
// without checking first.
void TableView::unhighlightPressedRow()
{
    auto pressed = m_selection.release(showHighlight());
    if (auto d = delegate(); d && pressed)
        d->didUnhighlightRow(*this, *pressed);
}

void TableView::touchesBegan(const TouchSet& touches, const Event&)
{
    // One row is pressed at a time; further touches are ignored until it is released.
    if (touches.empty() || m_selection.pressed())
        return;
    // A touch elsewhere puts the "Delete" button away, and does nothing more.
    if (m_rowEditing.isConfirmingDelete()) {
        m_rowEditing.hideDeleteConfirmation(*this);
        return;
    }
    // A touch that stops the scrolling content is not a tap on a row.
    if (!allowsSelection() || touchStoppedMotion() || !m_rowEditing.allowsSelection())
        return;
    auto path = indexPathForRowAtPoint(touches.front()->locationInView(this));
    if (!path)
        return;
    auto d = delegate();
    if (d && !d->shouldHighlightRow(*this, *path))
        return;
    m_selection.press(*path, showHighlight());
    if (d)
        d->didHighlightRow(*this, *path);
}

// Overridden to do nothing: the highlight stays as the finger moves, and touchesEnded() decides by
// where it lifts.
void TableView::touchesMoved(const TouchSet&, const Event&)
{
}

void TableView::touchesEnded(const TouchSet& touches, const Event&)
{
    auto protector = sharedAs<TableView>();
    // Copied first, because unhighlightPressedRow() clears the pressed row and its delegate
    // callback may change the table.
    auto pressed = m_selection.pressed();
    unhighlightPressedRow();
    if (!pressed || touches.empty() || touchStoppedMotion())
        return;
    // A finger that slid off the row selects nothing.
    if (indexPathForRowAtPoint(touches.front()->locationInView(this)) != pressed)
        return;
    selectFromTouch(*pressed);
}

void TableView::touchesCancelled(const TouchSet&, const Event&)
{
    unhighlightPressedRow();
}

} // namespace platform
