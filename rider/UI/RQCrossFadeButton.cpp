/*
 * Wraps changes of the highlighted and enabled states in a 250 ms cross-dissolve, and leaves out
 * the fade when the state would stay the same.
 */
#include "rider/UI/RQCrossFadeButton.h"

#include "platform/ui/Animation.h"

#include <chrono>

namespace rider {

namespace {

void crossDissolve(platform::View& view, const std::function<void()>& change)
{
    platform::AnimationOptions options;
    options.transition = platform::ViewTransition::CrossDissolve;
    platform::Animation::transition(view, std::chrono::milliseconds(250), options, change);
}

} // namespace

std::shared_ptr<RQCrossFadeButton> RQCrossFadeButton::buttonWithStyle(unsigned style)
{
    return RQButton::buttonWithStyle<RQCrossFadeButton>(style);
}

void RQCrossFadeButton::setHighlighted(bool highlighted)
{
    // Tracking repeats the state with every move of the finger: only a change fades.
    if (highlighted == isHighlighted())
        return;
    // Capturing by reference relies on the transition running the change before it returns.
    crossDissolve(*this, [&] { RQButton::setHighlighted(highlighted); });
}

void RQCrossFadeButton::setEnabled(bool enabled)
{
    // Setting the same state again must not start another fade.
    if (enabled == isEnabled())
        return;
    crossDissolve(*this, [&] { RQButton::setEnabled(enabled); });
}

} // namespace rider
