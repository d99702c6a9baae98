#pragma once

// One batch of changes to the sections and rows (or items) of a table or collection view: what
// was inserted, deleted, moved and reloaded between two readings of the data source. It checks
// the new counts against the old ones, as the list views insist the data source stays consistent
// with what it announced, and maps each old index path to its new place. Main thread only.
//
// Deletions, reloads and move sources name places before the batch; insertions and move
// destinations name places after it.
//
//   ListUpdateBatch batch("table view", "row");
//   batch.deleteItems({ IndexPath::forRow(1, 0) });
//   batch.validate({ 3 }, { 2 });                  // throws std::logic_error if they disagree
//   batch.newIndexPath(IndexPath::forRow(2, 0));   // -> [0, 1]

#include "platform/ui/IndexPath.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

class ListUpdateBatch final {
public:
    // The nouns name the view ("table view") and its elements ("row") in the messages.
    ListUpdateBatch(std::string viewNoun, std::string itemNoun);

    void insertSections(const std::vector<int>&);
    void deleteSections(const std::vector<int>&);
    // The sections' rows are all asked for again, and their counts may change freely.
    void reloadSections(const std::vector<int>&);
    void insertItems(const std::vector<IndexPath>&);
    void deleteItems(const std::vector<IndexPath>&);
    // The rows keep their places; only their views are asked for again.
    void reloadItems(const std::vector<IndexPath>&);
    void moveItem(const IndexPath& from, const IndexPath& to);
    bool isEmpty() const;

    // Throws std::logic_error naming the first inconsistency between the batch and the item counts
    // per section before (`oldCounts`) and after (`newCounts`), or an index out of range.
    void validate(const std::vector<int>& oldCounts, const std::vector<int>& newCounts) const;

    // Where an old section or index path is after the batch; none when it was deleted (the rows of
    // a reloaded section count as deleted: their replacements are new).
    std::optional<int> newSection(int oldSection) const;
    std::optional<IndexPath> newIndexPath(const IndexPath& old) const;
    // Whether the row at this old place was reloaded, so its view must be asked for again.
    bool isReloaded(const IndexPath& old) const;

private:
    std::string m_viewNoun;
    std::string m_itemNoun;
    std::vector<int> m_insertedSections;
    std::vector<int> m_deletedSections;
    std::vector<int> m_reloadedSections;
    std::vector<IndexPath> m_insertedItems;
    std::vector<IndexPath> m_deletedItems;
    std::vector<IndexPath> m_reloadedItems;
    std::vector<std::pair<IndexPath, IndexPath>> m_moves;
};

} // namespace platform
