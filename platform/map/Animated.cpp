/*
 * Ties map animations to the open transactions, lending them the transaction's timing and making
 * its completion blocks wait for their end.
 */
#include "platform/map/Animated.h"

#include "platform/ui/CompletionGroup.h"
#include "platform/ui/Transaction.h"

namespace platform::map {

std::optional<TransactionAnimation> openTransactionAnimation()
{
    if (!Transaction::isOpen() || Transaction::disableActions())
        return std::nullopt;
    return TransactionAnimation { Transaction::animationDuration(), Transaction::animationTimingFunction() };
}

AnimationCompletion joinOpenTransactions(AnimationCompletion completion)
{
    auto groups = Transaction::openGroups();
    if (groups.empty())
        return completion;
    // Entered now, while the transaction is open; the wrapper's single call makes the matching
    // leave, even when the completion is empty.
    for (auto& group : groups)
        group->enter();
    // The completion runs before the groups are left, so a group is still held while it runs.
    return [groups = std::move(groups), completion = std::move(completion)](bool finished) {
        if (completion)
            completion(finished);
        for (auto& group : groups)
            group->leave(finished);
    };
}

} // namespace platform::map
