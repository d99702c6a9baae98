#pragma once

// A pan lock holds its listeners strongly; a controller that owns a lock and listens to it would
// keep itself alive. It registers this forwarder instead, which holds it weakly and falls silent
// once it is gone. Main thread only.
//
//   lock->registerListener(std::make_shared<RQPanListenerForwarder>(weak_from_this()));

#include "rider/UI/RQDirectionalLockPanAttachment.h"

#include <memory>

namespace rider {

class RQPanListenerForwarder final : public RQDirectionalLockPanAttachmentListener {
public:
    template <class T>
    explicit RQPanListenerForwarder(std::weak_ptr<T> listener)
        : m_listener(std::move(listener))
    {
    }

    const std::weak_ptr<RQDirectionalLockPanAttachmentListener>& listener() const { return m_listener; }

    void lockPanAttachmentDidVerticalPan(platform::PanGestureRecognizer& pan, platform::Point d, float v) override
    {
        if (auto listener = m_listener.lock())
            listener->lockPanAttachmentDidVerticalPan(pan, d, v);
    }
    void lockPanAttachmentDidHorizontalPan(platform::PanGestureRecognizer& pan, platform::Point d, float v) override
    {
        if (auto listener = m_listener.lock())
            listener->lockPanAttachmentDidHorizontalPan(pan, d, v);
    }

private:
    std::weak_ptr<RQDirectionalLockPanAttachmentListener> m_listener;
};

} // namespace rider
