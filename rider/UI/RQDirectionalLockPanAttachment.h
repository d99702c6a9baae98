#pragma once

// Puts a pan recogniser on a view and locks each pan to one axis: the first movement of a pan
// decides whether it is horizontal or vertical (a tie is vertical), and only the pans of the
// attachment's direction reach its listeners, each movement as the change of the translation
// since the last report and the speed in view widths (or heights) per second. A bottom panel so
// follows vertical drags while the horizontal ones go to the list inside it. Main thread only.
//
//   auto lock = std::make_shared<rider::RQDirectionalLockPanAttachment>();
//   lock->attachToView(panel, rider::RQDirectionalLockPanAttachment::kVertical);
//   lock->registerListener(shared_from_this());

#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/GestureRecognizer.h"

#include <memory>
#include <vector>

namespace platform {
class PanGestureRecognizer;
class View;
} // namespace platform

namespace rider {

// Both operations are optional.
class RQDirectionalLockPanAttachmentListener {
public:
    virtual ~RQDirectionalLockPanAttachmentListener() = default;
    virtual void lockPanAttachmentDidVerticalPan(
        platform::PanGestureRecognizer&, platform::Point /*translationDifferential*/, float /*velocity*/)
    {
    }
    virtual void lockPanAttachmentDidHorizontalPan(
        platform::PanGestureRecognizer&, platform::Point /*translationDifferential*/, float /*velocity*/)
    {
    }
};

class RQDirectionalLockPanAttachment : public platform::Object, public platform::GestureRecognizerDelegate {
public:
    // Which pans the listeners hear; any other value: none.
    static constexpr unsigned kHorizontal = 0;
    static constexpr unsigned kVertical = 1;

    RQDirectionalLockPanAttachment();
    ~RQDirectionalLockPanAttachment() override;

    // Puts a new recogniser on `view` (nothing when it is the current view). Moving to another
    // view takes the recogniser off the previous one, so a view never keeps a stale lock.
    void attachToView(const std::shared_ptr<platform::View>& view, unsigned direction);
    // Listeners are held strongly and hear in registration order; one registered twice hears twice.
    void registerListener(std::shared_ptr<RQDirectionalLockPanAttachmentListener>);
    // Removes every registration of the listener.
    void unregisterListener(const RQDirectionalLockPanAttachmentListener&);

    std::shared_ptr<platform::View> view() const { return m_view.lock(); }
    const std::shared_ptr<platform::PanGestureRecognizer>& panGestureRecognizer() const { return m_pan; }
    unsigned direction() const { return m_direction; }
    bool userPanningHorizontally() const { return m_userPanningHorizontally; }
    bool userPanningVertically() const { return m_userPanningVertically; }

    // GestureRecognizerDelegate
    bool gestureRecognizerShouldRecognizeSimultaneously(platform::GestureRecognizer&, platform::GestureRecognizer&) override
    {
        return true;
    }

private:
    void userDidPan(platform::GestureRecognizer&);

    std::weak_ptr<platform::View> m_view;
    std::shared_ptr<platform::PanGestureRecognizer> m_pan;
    unsigned m_direction { kHorizontal };
    std::vector<std::shared_ptr<RQDirectionalLockPanAttachmentListener>> m_listeners;
    platform::Point m_lastTranslationInView;
    bool m_userPanningHorizontally { false };
    bool m_userPanningVertically { false };
};

} // namespace rider
