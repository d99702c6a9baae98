#pragma once

// The open batch of updates of a table or collection view: updates between begin() and end()
// nest and gather into one ListUpdateBatch, which the outermost end() hands to the list to apply.
// perform() is the bracketed form with a completion. Main thread only.
//
//   if (m_updates.begin())
//       loadIfNeeded();                     // the counts the batch is checked against
//   m_updates.batch().deleteItems(paths);
//   if (auto batch = m_updates.end())
//       applyBatch(*batch);

#include "platform/ui/ListUpdateBatch.h"

#include <functional>
#include <optional>
#include <string>

namespace platform {

class ListUpdates final {
public:
    // The nouns of the batch's messages ("table view", "row").
    ListUpdates(std::string viewNoun, std::string itemNoun);

    // True when this opens the outermost batch.
    bool begin();
    // The open batch; a programmer error (std::logic_error) when none is open.
    ListUpdateBatch& batch();
    // Closes one level; the outermost hands back its batch unless it is empty. An end without a
    // begin is a programmer error (std::logic_error); `caller` names it in the message.
    std::optional<ListUpdateBatch> end(const char* caller);

    // begin, `updates`, end with `apply` for the finished batch; the completion then runs on the
    // main queue. Updates that throw leave no batch open.
    void perform(const std::function<void()>& updates, std::function<void(bool finished)> completion,
        const std::function<void()>& opened, const std::function<void(const ListUpdateBatch&)>& apply);

private:
    std::string m_viewNoun;
    std::string m_itemNoun;
    int m_depth { 0 };
    std::optional<ListUpdateBatch> m_batch;
};

} // namespace platform
