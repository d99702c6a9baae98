#include "platform/ui/CompletionGroup.h"

#include "platform/foundation/RunLoop.h"

#include <utility>

namespace platform {

CompletionGroup::CompletionGroup(Completion completion)
    : m_completion(std::move(completion))
{
}

void CompletionGroup::leave(bool finished)
{
    if (m_pending > 0)
        --m_pending;
    m_finished = m_finished && finished;
    runIfDone();
}

void CompletionGroup::close()
{
    m_closed = true;
    runIfDone();
}

void CompletionGroup::runIfDone()
{
    if (!m_closed || m_pending > 0)
        return;
    // Exactly once, and never inside the code that closed the group: completions of the platform
    // arrive on a later turn of the run loop.
    if (auto completion = std::exchange(m_completion, nullptr))
        dispatchAsyncMain(
            [completion = std::move(completion), finished = m_finished] { completion(finished); });
}

} // namespace platform
