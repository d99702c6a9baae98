/*
 * Turns a row's editing control or a leftward swipe into a commitEditingStyle() call on the data
 * source. The Delete style and a recognised swipe both go through showDeleteConfirmation(), whose
 * button then calls commit(); a control of another style commits at once. m_confirmationRow
 * records the single confirming row, so hideDeleteConfirmation() runs before the mode changes,
 * before another row is offered and before the data source is told to act.
 */
#include "platform/ui/TableViewEditing.h"

#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TableView.h"

namespace platform {

void TableViewEditing::setEditing(TableView& table, bool editing, Animated animated)
{
    if (m_editing == editing)
        return;
    hideDeleteConfirmation(table);
    // Must be set before the loop, because configure() reads m_editing to choose each cell's
    // style. Only cells on screen are updated here.
    m_editing = editing;
    for (auto& [path, cell] : table.m_visibleCells) {
        configure(table, *cell, path);
        cell->setEditing(editing, animated);
    }
}

TableViewCellEditingStyle TableViewEditing::styleForRow(TableView& table, const IndexPath& path)
{
    // The data source decides first: without one, or when it refuses the row, the delegate is not
    // asked. An editable row with no delegate gets Delete.
    auto source = table.dataSource();
    if (!source || !source->canEditRow(table, path))
        return TableViewCellEditingStyle::None;
    auto d = table.delegate();
    return d ? d->editingStyleForRow(table, path) : TableViewCellEditingStyle::Delete;
}

void TableViewEditing::configure(TableView& table, TableViewCell& cell, const IndexPath& path)
{
    auto style = m_editing ? styleForRow(table, path) : TableViewCellEditingStyle::None;
    // The callback keeps the cell, not the path, because rows may be inserted or removed before
    // the control is used; the path is looked up at that moment instead.
    cell.setEditingStyle(
        style, weakBlock(&table, [weakCell = cell.weakAs<TableViewCell>(), style](TableView& self) {
            auto cell = weakCell.lock();
            if (!cell)
                return;
            auto& editing = self.m_rowEditing;
            if (style != TableViewCellEditingStyle::Delete)
                editing.commit(self, *cell, style);
            else if (auto path = self.indexPathForCell(*cell))
                editing.showDeleteConfirmation(self, *path);
        }));
}

void TableViewEditing::installSwipe(TableView& table)
{
    if (m_swipe)
        return;
    m_swipe = SwipeGestureRecognizer::create();
    m_swipe->setDirection(SwipeDirection::Left);
    m_swipe->setDelegate(std::weak_ptr<GestureRecognizerDelegate>(table.sharedAs<TableView>()));
    m_swipe->addTarget(
        &table, [](TableView& self, GestureRecognizer& swipe) { self.m_rowEditing.swiped(self, swipe); });
    table.addGestureRecognizer(m_swipe);
}

std::optional<bool> TableViewEditing::swipeShouldBegin(TableView& table, GestureRecognizer& recognizer)
{
    if (&recognizer != m_swipe.get())
        return std::nullopt;
    // A swipe that would offer nothing leaves the touch to the views around.
    auto source = table.dataSource();
    if (m_editing || !source || !source->commitsEditing(table))
        return false;
    auto path = table.indexPathForRowAtPoint(recognizer.locationInView(&table));
    return path && styleForRow(table, *path) == TableViewCellEditingStyle::Delete;
}

void TableViewEditing::swiped(TableView& table, GestureRecognizer& swipe)
{
    // The row and its style are worked out afresh rather than carried over from
    // swipeShouldBegin(), as either may have changed since the swipe began.
    if (swipe.state() != GestureRecognizerState::Recognized || m_editing)
        return;
    auto path = table.indexPathForRowAtPoint(swipe.locationInView(&table));
    if (path && styleForRow(table, *path) == TableViewCellEditingStyle::Delete)
        showDeleteConfirmation(table, *path);
}

void TableViewEditing::showDeleteConfirmation(TableView& table, const IndexPath& path)
{
    // Closes the earlier row while m_confirmationRow still names it; overwriting the record first
    // would leave that cell's button up with nothing to hide it.
    hideDeleteConfirmation(table);
    auto it = table.m_visibleCells.find(path);
    if (it == table.m_visibleCells.end())
        return;
    m_confirmationRow = path;
    auto& cell = it->second;
    cell->setShowingDeleteConfirmation(
        true, weakBlock(&table, [weakCell = cell->weakAs<TableViewCell>()](TableView& self) {
            if (auto cell = weakCell.lock())
                self.m_rowEditing.commit(self, *cell, TableViewCellEditingStyle::Delete);
        }));
    cell->layoutIfNeeded();
}

void TableViewEditing::hideDeleteConfirmation(TableView& table)
{
    // The record is emptied before the cell is told, so a nested call finds nothing left to hide.
    // A row without a visible cell just loses its record.
    auto row = std::exchange(m_confirmationRow, std::nullopt);
    if (!row)
        return;
    if (auto it = table.m_visibleCells.find(*row); it != table.m_visibleCells.end())
        it->second->setShowingDeleteConfirmation(false);
}

void TableViewEditing::cellWillLeave(const IndexPath& path, TableViewCell& cell)
{
    // An empty optional is unequal to any path, so this also returns when no row is confirming.
    if (m_confirmationRow != path)
        return;
    m_confirmationRow.reset();
    cell.setShowingDeleteConfirmation(false);
}

void TableViewEditing::commit(TableView& table, const TableViewCell& cell, TableViewCellEditingStyle style)
{
    // Holds the table until the end of the call, since the data source's code may release the last
    // other reference to it.
    auto protector = table.sharedAs<TableView>();
    // Read before anything changes the rows. A cell that no longer has a row commits nothing, but
    // the confirmation is still hidden.
    auto path = table.indexPathForCell(cell);
    hideDeleteConfirmation(table);
    if (!path)
        return;
    if (auto source = table.dataSource())
        source->commitEditingStyle(table, style, *path);
}

} // namespace platform
