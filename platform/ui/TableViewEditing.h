#pragma once

// The editing of a table's rows: the editing mode with each row's control, the swipe to the left
// that offers "Delete" out of editing, and the one row that shows its "Delete" button. The data
// source's commitEditingStyle() does the deed. The table holds one and passes itself to each
// call; callbacks left with cells and the swipe hold the table weakly. Main thread only.

#include "platform/ui/Animation.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>

namespace platform {

class GestureRecognizer;
class SwipeGestureRecognizer;
class TableView;

class TableViewEditing final {
public:
    bool isEditing() const { return m_editing; }
    void setEditing(TableView&, bool, Animated);
    bool allowsSelectionDuringEditing() const { return m_allowsSelection; }
    void setAllowsSelectionDuringEditing(bool a) { m_allowsSelection = a; }
    // Whether a touch may select a row now.
    bool allowsSelection() const { return !m_editing || m_allowsSelection; }

    // Gives the cell of a row the control of its editing style (none out of editing).
    void configure(TableView&, TableViewCell&, const IndexPath&);
    // Adds the swipe that offers "Delete", once.
    void installSwipe(TableView&);
    // For the swipe: whether it may begin where it is; none for any other recogniser.
    std::optional<bool> swipeShouldBegin(TableView&, GestureRecognizer&);

    bool isConfirmingDelete() const { return m_confirmationRow.has_value(); }
    void hideDeleteConfirmation(TableView&);
    // The row's cell leaves the screen, and with it any confirmation it shows.
    void cellWillLeave(const IndexPath&, TableViewCell&);
    // The rows are read again: no row is confirming any more.
    void forgetRows() { m_confirmationRow.reset(); }

private:
    TableViewCellEditingStyle styleForRow(TableView&, const IndexPath&);
    void showDeleteConfirmation(TableView&, const IndexPath&);
    void commit(TableView&, const TableViewCell&, TableViewCellEditingStyle);
    void swiped(TableView&, GestureRecognizer&);

    bool m_editing { false };
    bool m_allowsSelection { false };
    std::optional<IndexPath> m_confirmationRow;
    std::shared_ptr<SwipeGestureRecognizer> m_swipe;
};

} // namespace platform
