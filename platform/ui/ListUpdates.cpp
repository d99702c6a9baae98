/*
 * Counts nested begin() and end() calls so that inner updates join the batch the outermost level
 * opened. m_batch exists from the first begin() until the matching outermost end() moves it out,
 * and batch() throws outside that span. perform() runs the same bracket around a callback.
 */
#include "platform/ui/ListUpdates.h"

#include "platform/foundation/RunLoop.h"

#include <stdexcept>
#include <utility>

namespace platform {

ListUpdates::ListUpdates(std::string viewNoun, std::string itemNoun)
    : m_viewNoun(std::move(viewNoun))
    , m_itemNoun(std::move(itemNoun))
{
}

bool ListUpdates::begin()
{
    if (m_depth++ > 0)
        return false;
    m_batch.emplace(m_viewNoun, m_itemNoun);
    return true;
}

ListUpdateBatch& ListUpdates::batch()
{
    if (!m_batch)
        throw std::logic_error("ListUpdates: no batch is open");
    return *m_batch;
}

std::optional<ListUpdateBatch> ListUpdates::end(const char* caller)
{
    if (m_depth == 0)
        throw std::logic_error(std::string(caller) + " without a matching begin");
    if (--m_depth > 0)
        return std::nullopt;
    auto batch = std::exchange(m_batch, std::nullopt);
    if (batch->isEmpty())
        return std::nullopt;
    return batch;
}

void ListUpdates::perform(const std::function<void()>& updates, std::function<void(bool)> completion,
    const std::function<void()>& opened, const std::function<void(const ListUpdateBatch&)>& apply)
{
    if (begin() && opened)
        opened();
    try {
        if (updates)
            updates();
    } catch (...) {
        // Drops every level at once, so changes gathered by enclosing begins are lost too.
        m_depth = 0;
        m_batch.reset();
        throw;
    }
    if (auto finished = end("performBatchUpdates"))
        apply(*finished);
    // Runs for nested or empty batches as well, where apply was skipped.
    if (completion)
        dispatchAsyncMain([completion = std::move(completion)] { completion(true); });
}

} // namespace platform
