#pragma once

// Waits for a set of animations and then runs one completion: what an animation block and a
// transaction hand their completion to. Each animation added on the group's behalf enters it and
// leaves it once, when it ends or is removed; the completion runs when the group is closed and
// empty, with `finished` false if any member was cut short. Main thread only.

#include <functional>
#include <memory>

namespace platform {

class CompletionGroup final {
public:
    using Completion = std::function<void(bool finished)>;

    explicit CompletionGroup(Completion);

    void setCompletion(Completion c) { m_completion = std::move(c); }
    void enter() { ++m_pending; }
    void leave(bool finished);
    // No more members will come; runs the completion (on the main queue) if none is pending.
    void close();

private:
    void runIfDone();

    Completion m_completion;
    int m_pending { 0 };
    bool m_closed { false };
    bool m_finished { true };
};

} // namespace platform
