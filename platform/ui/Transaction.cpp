#include "platform/ui/Transaction.h"

#include "platform/foundation/SharedInstances.h"
#include "platform/ui/CompletionGroup.h"

#include <optional>
#include <stdexcept>

namespace platform {

namespace {

struct Frame {
    std::optional<bool> disableActions;
    std::optional<Duration> duration;
    std::optional<TimingFunction> timing;
    std::shared_ptr<CompletionGroup> group;
    bool explicitTransaction { true };
};

// The open transactions, innermost last (a shared instance, so each test starts with none).
struct TransactionStack {
    std::vector<Frame> frames;
};

std::vector<Frame>& frames()
{
    return SharedInstances::get<TransactionStack>()->frames;
}

Frame& innermost()
{
    auto& stack = frames();
    if (stack.empty())
        throw std::logic_error("Transaction: no open transaction");
    return stack.back();
}

template <class T> std::optional<T> lookup(std::optional<T> Frame::*member)
{
    auto& stack = frames();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if ((*it).*member)
            return (*it).*member;
    }
    return std::nullopt;
}

} // namespace

void Transaction::begin()
{
    assertMainThread();
    Frame frame;
    // Every transaction tracks its animations, in case a completion block is set later.
    frame.group = std::make_shared<CompletionGroup>(nullptr);
    frames().push_back(std::move(frame));
}

void Transaction::commit()
{
    assertMainThread();
    auto& stack = frames();
    if (stack.empty() || !stack.back().explicitTransaction)
        throw std::logic_error("Transaction::commit without a matching begin");
    Frame frame = std::move(stack.back());
    stack.pop_back();
    frame.group->close();
}

int Transaction::depthForTesting()
{
    return static_cast<int>(frames().size());
}

bool Transaction::disableActions()
{
    return lookup(&Frame::disableActions).value_or(false);
}

void Transaction::setDisableActions(bool disable)
{
    if (frames().empty())
        return; // Outside a transaction there is nothing to set it on, as on the platform.
    innermost().disableActions = disable;
}

Duration Transaction::animationDuration()
{
    return lookup(&Frame::duration).value_or(std::chrono::milliseconds(250));
}

void Transaction::setAnimationDuration(Duration d)
{
    if (frames().empty())
        return;
    innermost().duration = d;
}

TimingFunction Transaction::animationTimingFunction()
{
    return lookup(&Frame::timing).value_or(TimingFunction::defaultCurve());
}

void Transaction::setAnimationTimingFunction(const TimingFunction& f)
{
    if (frames().empty())
        return;
    innermost().timing = f;
}

void Transaction::setCompletionBlock(std::function<void()> block)
{
    if (frames().empty()) {
        // No transaction to wait on: nothing is pending, so it runs on the next turn.
        if (block)
            std::make_shared<CompletionGroup>([block](bool) { block(); })->close();
        return;
    }
    // The group keeps counting the animations added before the block was set.
    innermost().group->setCompletion(
        block ? CompletionGroup::Completion([block](bool) { block(); }) : nullptr);
}

std::vector<std::shared_ptr<CompletionGroup>> Transaction::openGroups()
{
    std::vector<std::shared_ptr<CompletionGroup>> groups;
    for (auto& frame : frames()) {
        if (frame.group)
            groups.push_back(frame.group);
    }
    return groups;
}

void Transaction::pushGroup(std::shared_ptr<CompletionGroup> group)
{
    Frame frame;
    frame.group = std::move(group);
    frame.explicitTransaction = false;
    frames().push_back(std::move(frame));
}

void Transaction::popGroup()
{
    auto& stack = frames();
    if (!stack.empty() && !stack.back().explicitTransaction)
        stack.pop_back();
}

} // namespace platform
