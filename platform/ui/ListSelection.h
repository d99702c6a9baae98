#pragma once

// Which rows (or items) of a list are selected and which one a finger is pressing, with the rules
// the table and collection views share: nothing is selected while selection is off, at most one
// row unless several are allowed, and the selection follows the rows through a batch of updates.
// The list shows each change on the row's view through the `Show` it passes; the selection never
// keeps it. Main thread only.

#include "platform/ui/IndexPath.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

class ListUpdateBatch;

class ListSelection final {
public:
    // Puts a change on screen (the visible row's view, if any): its selection, or its highlight.
    using Show = std::function<void(const IndexPath&, bool on)>;

    bool allowsSelection() const { return m_allowsSelection; }
    // Turning it off deselects everything.
    void setAllowsSelection(bool, const Show&);
    bool allowsMultipleSelection() const { return m_allowsMultiple; }
    // Turning it off keeps only the first row selected.
    void setAllowsMultipleSelection(bool, const Show&);

    bool contains(const IndexPath&) const;
    // In index path order.
    std::vector<IndexPath> sorted() const;
    std::optional<IndexPath> first() const;

    // Selects or deselects one row; does nothing when it already is so.
    void set(const IndexPath&, bool selected, const Show&);
    // Selects `path` as a program does: deselects the others unless several are allowed, and
    // does nothing while selection is off.
    void select(const IndexPath&, const Show&);
    void deselectAll(const Show&);
    // The selected rows other than `path`, that selecting it alone must deselect.
    std::vector<IndexPath> othersThan(const IndexPath& path) const;

    // Forgets everything at once (the list reloads; no row's view is left to show it).
    void reset();
    // The rows at their new places after the batch; deleted rows leave the selection.
    void remap(const ListUpdateBatch&);

    // The row under a finger that is down, highlighted until the finger lifts.
    const std::optional<IndexPath>& pressed() const { return m_pressed; }
    void press(const IndexPath&, const Show& highlight);
    // The finger lifts: the pressed row, if any, loses its highlight and is handed back.
    std::optional<IndexPath> release(const Show& highlight);

private:
    // In the order they were selected.
    std::vector<IndexPath> m_selected;
    std::optional<IndexPath> m_pressed;
    bool m_allowsSelection { true };
    bool m_allowsMultiple { false };
};

} // namespace platform
