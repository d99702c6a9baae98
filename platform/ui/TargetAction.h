#pragma once

// The owner-aware form of target-action that controls and gesture recognisers share: an owner
// names its handler, and the action holds the owner weakly, so it never keeps the owner alive nor
// reaches it once it is gone.

#include "platform/foundation/Object.h"

#include <concepts>
#include <functional>
#include <utility>

namespace platform {

// A member function of Owner taking the sender or nothing, or a callable taking the owner first
// and then the sender, or the owner alone.
template <class Handler, class Owner, class Sender>
concept TargetHandler = std::invocable<Handler&, Owner&, Sender&> || std::invocable<Handler&, Owner&>;

// The action that runs `handler` on `owner` while it lives.
template <class Sender, class Owner, TargetHandler<Owner, Sender> Handler>
auto weakTarget(Owner* owner, Handler handler)
{
    return weakBlock(owner, [handler = std::move(handler)](Owner& self, Sender& sender) {
        if constexpr (std::invocable<Handler&, Owner&, Sender&>)
            std::invoke(handler, self, sender);
        else
            std::invoke(handler, self);
    });
}

} // namespace platform
