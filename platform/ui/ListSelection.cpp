/*
 * Keeps a list's selected index paths in the order they were chosen, plus one pressed path.
 * Changes go through set(), which edits m_selected and then calls show only when something
 * changed; reset() and remap() rewrite the state without calling it. The pressed path is separate:
 * press() and release() leave the selection alone.
 */
#include "platform/ui/ListSelection.h"

#include "platform/ui/ListUpdateBatch.h"

#include <algorithm>

namespace platform {

void ListSelection::setAllowsSelection(bool allows, const Show& show)
{
    m_allowsSelection = allows;
    if (!allows)
        deselectAll(show);
}

void ListSelection::setAllowsMultipleSelection(bool allows, const Show& show)
{
    m_allowsMultiple = allows;
    // The survivor is the earliest chosen, not the topmost: rows picked as 5, 2, 8 leave 5. The
    // tail is copied because set() erases from m_selected during the loop.
    if (!allows && m_selected.size() > 1) {
        for (auto& path : std::vector(m_selected.begin() + 1, m_selected.end()))
            set(path, false, show);
    }
}

bool ListSelection::contains(const IndexPath& path) const
{
    return std::find(m_selected.begin(), m_selected.end(), path) != m_selected.end();
}

std::vector<IndexPath> ListSelection::sorted() const
{
    auto paths = m_selected;
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::optional<IndexPath> ListSelection::first() const
{
    if (m_selected.empty())
        return std::nullopt;
    // The lowest index path, which need not be m_selected.front().
    return *std::min_element(m_selected.begin(), m_selected.end());
}

void ListSelection::set(const IndexPath& path, bool selected, const Show& show)
{
    if (contains(path) == selected)
        return;
    if (selected)
        m_selected.push_back(path);
    else
        std::erase(m_selected, path);
    if (show)
        show(path, selected);
}

void ListSelection::select(const IndexPath& path, const Show& show)
{
    if (!m_allowsSelection)
        return;
    if (!m_allowsMultiple) {
        for (auto& other : othersThan(path))
            set(other, false, show);
    }
    set(path, true, show);
}

void ListSelection::deselectAll(const Show& show)
{
    for (auto& path : std::vector(m_selected))
        set(path, false, show);
}

std::vector<IndexPath> ListSelection::othersThan(const IndexPath& path) const
{
    std::vector<IndexPath> others;
    for (auto& selected : m_selected) {
        if (selected != path)
            others.push_back(selected);
    }
    return others;
}

void ListSelection::press(const IndexPath& path, const Show& highlight)
{
    m_pressed = path;
    if (highlight)
        highlight(path, true);
}

std::optional<IndexPath> ListSelection::release(const Show& highlight)
{
    // Cleared before highlight runs, so a callback that reads pressed() already finds none.
    auto pressed = std::exchange(m_pressed, std::nullopt);
    if (pressed && highlight)
        highlight(*pressed, false);
    return pressed;
}

void ListSelection::reset()
{
    m_selected.clear();
    m_pressed.reset();
}

void ListSelection::remap(const ListUpdateBatch& batch)
{
    std::vector<IndexPath> moved;
    for (auto& path : m_selected) {
        // Rows without a new place are dropped; the others keep their selection order, which
        // setAllowsMultipleSelection() relies on.
        if (auto now = batch.newIndexPath(path))
            moved.push_back(*now);
    }
    m_selected = std::move(moved);
}

} // namespace platform
