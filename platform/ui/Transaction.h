#pragma once

// Groups layer changes: whether they animate implicitly, over what duration and curve, and what
// runs once every animation added meanwhile has ended. Transactions nest; outside any, the
// defaults hold (actions on, 0.25 s, the default curve). Main thread only.
//
//   platform::Transaction::begin();
//   platform::Transaction::setDisableActions(true);   // these changes show at once
//   ring->setStrokeEnd(0.5);
//   platform::Transaction::setCompletionBlock([] { ... });
//   platform::Transaction::commit();

#include "platform/foundation/Clock.h"
#include "platform/ui/TimingFunction.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class CompletionGroup;

class Transaction final {
public:
    Transaction() = delete;

    static void begin();
    // Closes the innermost transaction; its completion block runs (on the main queue) when the
    // animations added inside it have ended, at once when there were none. A commit without a
    // begin is a programmer error (std::logic_error).
    static void commit();
    static int depthForTesting();
    // Whether a transaction is open (changes made now belong to it).
    static bool isOpen() { return depthForTesting() > 0; }

    static bool disableActions();
    static void setDisableActions(bool);
    static Duration animationDuration();
    static void setAnimationDuration(Duration);
    static TimingFunction animationTimingFunction();
    static void setAnimationTimingFunction(const TimingFunction&);
    static void setCompletionBlock(std::function<void()>);

    // Internal to the animation code: the groups every animation added now belongs to.
    static std::vector<std::shared_ptr<CompletionGroup>> openGroups();
    static void pushGroup(std::shared_ptr<CompletionGroup>);
    static void popGroup();
};

} // namespace platform
