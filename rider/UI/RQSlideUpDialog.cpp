/*
 * Moves two views as one by offsets from a stored resting frame, and fades a backdrop along with
 * them. placeBelow() sets the starting state that slideIn() animates away from, so it has to come
 * first.
 */
#include "rider/UI/RQSlideUpDialog.h"

#include "platform/ui/Animation.h"
#include "platform/ui/View.h"

namespace rider {

namespace {

platform::AnimationOptions easeOut()
{
    platform::AnimationOptions options;
    options.curve = platform::AnimationCurve::EaseOut;
    return options;
}

} // namespace

void RQSlideUpDialog::place(double dy) const
{
    for (const auto& part : { shadowView, dialogView }) {
        auto frame = part->frame();
        // Measured from the resting frame, not the current one, so repeated calls do not add up.
        frame.origin.y = restingFrame.origin.y + dy;
        part->setFrame(frame);
    }
}

void RQSlideUpDialog::placeBelow(double hostHeight) const
{
    backdrop->setAlpha(0);
    // With a host 600 high and a resting y of 200, the offset is 400 and the top lands at 600.
    place(hostHeight - restingFrame.origin.y);
    backdrop->setHidden(false);
    dialogView->setHidden(false);
}

void RQSlideUpDialog::slideIn(platform::Duration duration, std::function<void(bool)> completion) const
{
    platform::Animation::animate(
        duration, platform::Duration::zero(), easeOut(),
        [slide = *this] {
            slide.backdrop->setAlpha(1);
            slide.place(0);
        },
        std::move(completion));
}

void RQSlideUpDialog::slideOut(double hostHeight, platform::Duration duration, std::function<void(bool)> completion) const
{
    platform::Animation::animate(
        duration, platform::Duration::zero(), easeOut(),
        [slide = *this, hostHeight] {
            slide.backdrop->setAlpha(0);
            slide.place(hostHeight - slide.restingFrame.origin.y);
        },
        std::move(completion));
}

} // namespace rider
