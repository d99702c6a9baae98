#pragma once

// A block run once on the main queue after a delay, with a handle that can cancel it. Screens use
// it to run a step a moment later unless something else happened first. Main thread only.
//
//   m_hideHint = RQCancelableBlock::dispatchAfter(500ms, platform::weakMethod(this, &Hint::hide));
//   m_hideHint->cancel();             // the block will not run
//   m_hideHint->setCancelOnDealloc(true);
//   m_hideHint.reset();               // with the flag set, releasing the handle cancels too
//
// Releasing a handle without the flag leaves the block scheduled.

#include "platform/foundation/Clock.h"
#include "platform/foundation/Object.h"

#include <functional>
#include <memory>

namespace rider {

class RQCancelableBlock final : public platform::Object {
public:
    // Schedules `block` to run on the main queue `delay` from now (a negative delay runs it at the
    // next turn) and returns its handle.
    static std::shared_ptr<RQCancelableBlock> dispatchAfter(platform::Duration delay, std::function<void()> block);
    ~RQCancelableBlock() override;

    bool cancelOnDealloc() const { return m_cancelOnDealloc; }
    void setCancelOnDealloc(bool cancelOnDealloc) { m_cancelOnDealloc = cancelOnDealloc; }

    // Drops the pending block so it will not run; after it ran, or a second time, does nothing.
    void cancel();

private:
    struct Passkey { };

public:
    // Handles come from dispatchAfter() only.
    explicit RQCancelableBlock(Passkey) { }

private:
    bool m_cancelOnDealloc { false };
    std::function<void()> m_cancelBlock; // Empties the cell the scheduled run reads.
};

} // namespace rider
