#include "rider/Models/RQCancelableBlock.h"

#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <utility>

namespace rider {

std::shared_ptr<RQCancelableBlock> RQCancelableBlock::dispatchAfter(
    platform::Duration delay, std::function<void()> block)
{
    platform::assertMainThread();
    // The one cell that both the cancel block and the scheduled run reach; the handle keeps no
    // reference to the scheduled run, so dropping the handle never drops the block.
    auto cell = std::make_shared<std::function<void()>>(std::move(block));
    auto handle = std::make_shared<RQCancelableBlock>(Passkey {});
    handle->m_cancelBlock = [cell] { *cell = nullptr; };
    // Negative delays run at the next turn; an endless one is kept well within what the clock's
    // time points can hold (about 30 years is endless enough).
    constexpr platform::Duration kLongestDelay = std::chrono::hours(24 * 365 * 30);
    platform::dispatchAfterMain(std::clamp(delay, platform::Duration::zero(), kLongestDelay), [cell] {
        // Moved out before running, so a block that cancels its own handle while it runs does
        // not destroy itself mid-call.
        if (auto pending = std::exchange(*cell, nullptr))
            pending();
    });
    return handle;
}

RQCancelableBlock::~RQCancelableBlock()
{
    if (m_cancelOnDealloc)
        cancel();
}

void RQCancelableBlock::cancel()
{
    if (m_cancelBlock)
        m_cancelBlock();
}

} // namespace rider
