/*
 * Turns the events of one pan recogniser into steps and relative speeds for the listeners. Each
 * event goes through userDidPan(), which measures the change, locks an axis if none is locked yet,
 * notifies the listeners if the axis fits the direction, and clears the lock when the pan is over.
 * The lock flags and the last translation carry over from one event to the next.
 */
#include "rider/UI/RQDirectionalLockPanAttachment.h"

#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

namespace rider {

RQDirectionalLockPanAttachment::RQDirectionalLockPanAttachment() = default;

RQDirectionalLockPanAttachment::~RQDirectionalLockPanAttachment() = default;

void RQDirectionalLockPanAttachment::attachToView(const std::shared_ptr<platform::View>& view, unsigned direction)
{
    auto current = m_view.lock();
    // Returning here also means that a different direction passed with the current view is not
    // taken over.
    if (view == current)
        return;
    if (current && m_pan)
        current->removeGestureRecognizer(*m_pan);
    m_direction = direction;
    m_view = view;
    m_pan = platform::PanGestureRecognizer::create();
    m_pan->addTarget(this, &RQDirectionalLockPanAttachment::userDidPan);
    m_pan->setDelegate(weakAs<RQDirectionalLockPanAttachment>());
    // A null view detaches: the new recogniser is made but put on no view.
    if (view)
        view->addGestureRecognizer(m_pan);
    // The new recogniser counts its translation from zero, so the old reference point must go.
    m_lastTranslationInView = {};
}

void RQDirectionalLockPanAttachment::registerListener(std::shared_ptr<RQDirectionalLockPanAttachmentListener> listener)
{
    if (listener)
        m_listeners.push_back(std::move(listener));
}

void RQDirectionalLockPanAttachment::unregisterListener(const RQDirectionalLockPanAttachmentListener& listener)
{
    // Matches by address, so the caller must pass the very object it registered.
    std::erase_if(m_listeners, [&listener](const auto& registered) { return registered.get() == &listener; });
}

void RQDirectionalLockPanAttachment::userDidPan(platform::GestureRecognizer& recognizer)
{
    auto view = m_view.lock();
    if (!view)
        return;
    auto& pan = static_cast<platform::PanGestureRecognizer&>(recognizer);
    const platform::Point translation = pan.translationInView(view.get());
    // The translation adds up over the pan: readings of 10 and then 16 give steps of 10 and 6.
    const platform::Point differential { translation.x - m_lastTranslationInView.x,
        translation.y - m_lastTranslationInView.y };
    const platform::Point velocity = pan.velocityInView(view.get());
    const platform::Size size = view->bounds().size;
    const auto nx = static_cast<float>(velocity.x / size.width);
    const auto ny = static_cast<float>(velocity.y / size.height);
    m_lastTranslationInView = translation;

    // The speeds compared are relative to the view's size. On a view 300 wide and 600 high, 90
    // points per second both ways gives 0.3 against 0.15, so the pan locks as horizontal.
    if (!m_userPanningHorizontally && !m_userPanningVertically) {
        if (std::abs(nx) > std::abs(ny))
            m_userPanningHorizontally = true;
        else
            m_userPanningVertically = true;
    }

    // A listener may unregister itself (or others) while it hears.
    const auto listeners = m_listeners;
    // The copy holds its own references, so a listener removed during the loop stays alive and
    // still hears this event.
    for (const auto& listener : listeners) {
        if (m_direction == kVertical && !m_userPanningHorizontally)
            listener->lockPanAttachmentDidVerticalPan(pan, differential, ny);
        else if (m_direction == kHorizontal && !m_userPanningVertically)
            listener->lockPanAttachmentDidHorizontalPan(pan, differential, nx);
    }
    // The next pan decides afresh, however this one ended and whoever heard it.
    const auto state = pan.state();
    if (state == platform::GestureRecognizerState::Ended || state == platform::GestureRecognizerState::Cancelled
        || state == platform::GestureRecognizerState::Failed) {
        m_userPanningHorizontally = false;
        m_userPanningVertically = false;
        m_lastTranslationInView = {};
    }
}

} // namespace rider
