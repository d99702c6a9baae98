/*
 * Collects announced list changes and answers two questions about them: do the item counts before
 * and after agree, and where did an old row go. The collecting methods only record, so
 * out-of-range indexes surface in validate(), not when they are added. Mapping first takes away
 * what left, in old numbering, then opens gaps for what arrived, in new numbering. validate() uses
 * the same section mapping to pair a surviving old section with its new count.
 */
#include "platform/ui/ListUpdateBatch.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace platform {

namespace {

// Keeps the first copy of a value and ignores repeats. validate() uses the list sizes as counts,
// so deleting section 2 twice must count as one deletion.
template <class T> void addUnique(std::vector<T>& into, const T& value)
{
    if (std::find(into.begin(), into.end(), value) == into.end())
        into.push_back(value);
}

template <class T> bool contains(const std::vector<T>& values, const T& value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Shifts `index` past each of the (new) places taken by insertions at or before it.
int shiftPastInsertions(int index, std::vector<int> inserted)
{
    // Ascending order matters, since each shift can bring the next place within reach. Index 1
    // with places {2, 0} sorts to 0, 2: the 0 moves it to 2, then the 2 moves it to 3. Unsorted,
    // it would stop at 2.
    std::sort(inserted.begin(), inserted.end());
    for (int place : inserted) {
        if (place <= index)
            ++index;
    }
    return index;
}

} // namespace

ListUpdateBatch::ListUpdateBatch(std::string viewNoun, std::string itemNoun)
    : m_viewNoun(std::move(viewNoun))
    , m_itemNoun(std::move(itemNoun))
{
}

void ListUpdateBatch::insertSections(const std::vector<int>& sections)
{
    for (int s : sections)
        addUnique(m_insertedSections, s);
}

void ListUpdateBatch::deleteSections(const std::vector<int>& sections)
{
    for (int s : sections)
        addUnique(m_deletedSections, s);
}

void ListUpdateBatch::reloadSections(const std::vector<int>& sections)
{
    for (int s : sections)
        addUnique(m_reloadedSections, s);
}

void ListUpdateBatch::insertItems(const std::vector<IndexPath>& paths)
{
    for (auto& p : paths)
        addUnique(m_insertedItems, p);
}

void ListUpdateBatch::deleteItems(const std::vector<IndexPath>& paths)
{
    for (auto& p : paths)
        addUnique(m_deletedItems, p);
}

void ListUpdateBatch::reloadItems(const std::vector<IndexPath>& paths)
{
    for (auto& p : paths)
        addUnique(m_reloadedItems, p);
}

void ListUpdateBatch::moveItem(const IndexPath& from, const IndexPath& to)
{
    m_moves.emplace_back(from, to);
}

bool ListUpdateBatch::isEmpty() const
{
    return m_insertedSections.empty() && m_deletedSections.empty() && m_reloadedSections.empty()
        && m_insertedItems.empty() && m_deletedItems.empty() && m_reloadedItems.empty() && m_moves.empty();
}

std::optional<int> ListUpdateBatch::newSection(int oldSection) const
{
    if (contains(m_deletedSections, oldSection))
        return std::nullopt;
    // Old section 3 with section 1 deleted and a section inserted at 0: 3 - 1 = 2, then past the
    // insertion to 3.
    int index = oldSection
        - static_cast<int>(std::count_if(
            m_deletedSections.begin(), m_deletedSections.end(), [&](int s) { return s < oldSection; }));
    return shiftPastInsertions(index, m_insertedSections);
}

std::optional<IndexPath> ListUpdateBatch::newIndexPath(const IndexPath& old) const
{
    if (contains(m_reloadedSections, old.section))
        return std::nullopt;
    auto section = newSection(old.section);
    // Deletion is tested before the moves, so a row both deleted and moved has no new place.
    if (!section || contains(m_deletedItems, old))
        return std::nullopt;
    for (auto& [from, to] : m_moves) {
        if (from == old)
            return to;
    }
    auto leavesBefore = [&](const IndexPath& p) { return p.section == old.section && p.item < old.item; };
    // For old row 3 in a section where row 1 is deleted and row 0 moves to row 2: 3 - 1 - 1 = 1.
    // The arrival at 2 lies after it, so the result stays 1.
    int row = old.item
        - static_cast<int>(std::count_if(m_deletedItems.begin(), m_deletedItems.end(), leavesBefore));
    for (auto& move : m_moves) {
        if (leavesBefore(move.first))
            --row;
    }
    // Arrivals are matched against the new section number, departures above against the old one,
    // because insertions and destinations use the numbering after the batch. They go into one
    // list, as shiftPastInsertions() has to see them sorted together.
    std::vector<int> arrivals;
    for (auto& p : m_insertedItems) {
        if (p.section == *section)
            arrivals.push_back(p.item);
    }
    for (auto& move : m_moves) {
        if (move.second.section == *section)
            arrivals.push_back(move.second.item);
    }
    return IndexPath { *section, shiftPastInsertions(row, arrivals) };
}

bool ListUpdateBatch::isReloaded(const IndexPath& old) const
{
    // A reloaded row can still have a place in newIndexPath(); a row of a reloaded section has
    // none there.
    return contains(m_reloadedItems, old) || contains(m_reloadedSections, old.section);
}

// Checks run from coarse to fine: section indexes, section total, item indexes, then the item
// totals of surviving sections. The first failure throws, so later steps can rely on earlier ones.
void ListUpdateBatch::validate(const std::vector<int>& oldCounts, const std::vector<int>& newCounts) const
{
    const int oldSections = static_cast<int>(oldCounts.size());
    const int newSections = static_cast<int>(newCounts.size());
    auto fail = [](const std::ostringstream& message) { throw std::logic_error(message.str()); };

    for (int s : m_deletedSections) {
        if (s < 0 || s >= oldSections) {
            std::ostringstream m;
            m << "attempt to delete section " << s << ", but there are only " << oldSections
              << " sections before the update";
            fail(m);
        }
    }
    for (int s : m_reloadedSections) {
        if (s < 0 || s >= oldSections) {
            std::ostringstream m;
            m << "attempt to reload section " << s << ", but there are only " << oldSections
              << " sections before the update";
            fail(m);
        }
    }
    for (int s : m_insertedSections) {
        if (s < 0 || s >= newSections) {
            std::ostringstream m;
            m << "attempt to insert section " << s << " but there are only " << newSections
              << " sections after the update";
            fail(m);
        }
    }
    // Reloaded sections don't enter the sum, since they neither add nor remove one. Three sections
    // with one deleted and two inserted must give 3 - 1 + 2 = 4.
    const int expectedSections = oldSections - static_cast<int>(m_deletedSections.size())
        + static_cast<int>(m_insertedSections.size());
    if (newSections != expectedSections) {
        std::ostringstream m;
        m << "Invalid update: invalid number of sections. The number of sections contained in the "
          << m_viewNoun << " after the update (" << newSections
          << ") must be equal to the number of sections contained in the " << m_viewNoun
          << " before the update (" << oldSections
          << "), plus or minus the number of sections inserted or deleted (" << m_insertedSections.size()
          << " inserted, " << m_deletedSections.size() << " deleted).";
        fail(m);
    }

    // The section is range-checked first, so the && chain stops before it would index the counts
    // with a bad section.
    auto oldItemExists = [&](const IndexPath& p) {
        return p.section >= 0 && p.section < oldSections && p.item >= 0
            && p.item < oldCounts[std::size_t(p.section)];
    };
    auto newItemExists = [&](const IndexPath& p) {
        return p.section >= 0 && p.section < newSections && p.item >= 0
            && p.item < newCounts[std::size_t(p.section)];
    };
    auto checkOld = [&](const IndexPath& p, const char* verb) {
        if (oldItemExists(p))
            return;
        std::ostringstream m;
        m << "attempt to " << verb << " " << m_itemNoun << " " << p.item << " from section " << p.section;
        if (p.section >= 0 && p.section < oldSections)
            m << " which only contains " << oldCounts[std::size_t(p.section)] << " " << m_itemNoun
              << "s before the update";
        else
            m << ", but there are only " << oldSections << " sections before the update";
        fail(m);
    };
    auto checkNew = [&](const IndexPath& p, const char* verb) {
        if (newItemExists(p))
            return;
        std::ostringstream m;
        m << "attempt to " << verb << " " << m_itemNoun << " " << p.item << " into section " << p.section;
        if (p.section >= 0 && p.section < newSections)
            m << ", but there are only " << newCounts[std::size_t(p.section)] << " " << m_itemNoun
              << "s in section " << p.section << " after the update";
        else
            m << ", but there are only " << newSections << " sections after the update";
        fail(m);
    };
    for (auto& p : m_deletedItems)
        checkOld(p, "delete");
    for (auto& p : m_reloadedItems)
        checkOld(p, "reload");
    for (auto& p : m_insertedItems)
        checkNew(p, "insert");
    for (auto& [from, to] : m_moves) {
        checkOld(from, "move");
        checkNew(to, "move");
    }

    // Walks the old sections, so an inserted section gets no total check. A deleted one has no
    // counterpart to compare with.
    for (int oldSection = 0; oldSection < oldSections; ++oldSection) {
        auto section = newSection(oldSection);
        if (!section || contains(m_reloadedSections, oldSection))
            continue;
        // inOld and inNew name the same section in the two numberings. If section 0 is deleted,
        // old section 1 becomes 0, and a move from [1, 2] to [0, 0] stays inside it and counts on
        // neither side.
        auto inOld = [&](const IndexPath& p) { return p.section == oldSection; };
        auto inNew = [&](const IndexPath& p) { return p.section == *section; };
        int deleted = static_cast<int>(std::count_if(m_deletedItems.begin(), m_deletedItems.end(), inOld));
        int inserted = static_cast<int>(std::count_if(m_insertedItems.begin(), m_insertedItems.end(), inNew));
        int movedOut = 0;
        int movedIn = 0;
        for (auto& [from, to] : m_moves) {
            bool fromHere = inOld(from);
            bool toHere = inNew(to);
            if (fromHere && !toHere)
                ++movedOut;
            if (toHere && !fromHere)
                ++movedIn;
        }
        int before = oldCounts[std::size_t(oldSection)];
        // In range because the section indexes and the section total were checked above.
        int after = newCounts[std::size_t(*section)];
        // With 5 rows before, 2 deleted, 1 inserted and 1 moved in, 5 - 2 + 1 - 0 + 1 = 5 must be
        // the new count.
        if (after == before - deleted + inserted - movedOut + movedIn)
            continue;
        std::ostringstream m;
        m << "Invalid update: invalid number of " << m_itemNoun << "s in section " << *section
          << ". The number of " << m_itemNoun << "s contained in an existing section after the update ("
          << after << ") must be equal to the number of " << m_itemNoun
          << "s contained in that section before the update (" << before << "), plus or minus the number of "
          << m_itemNoun << "s inserted or deleted from that section (" << inserted << " inserted, " << deleted
          << " deleted) and plus or minus the number of " << m_itemNoun
          << "s moved into or out of that section (" << movedIn << " moved in, " << movedOut
          << " moved out).";
        fail(m);
    }
}

} // namespace platform
