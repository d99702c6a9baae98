/*
 * Shows endless progress by chaining two timed sweeps, blue then white, inside a track one pixel
 * smaller than the bar on each side. Each sweep's completion starts the next step, so the chain
 * drives itself without a timer. The animating flag is read only after the white sweep, which is
 * where a cycle either repeats or ends.
 */
#include "rider/UI/RQProgressBarView.h"

#include "rider/UI/RQColor.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Object.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Screen.h"

namespace rider {

std::shared_ptr<RQProgressBarView> RQProgressBarView::create(const platform::Rect& frame)
{
    auto bar = std::make_shared<RQProgressBarView>(Passkey(), frame);
    // Kept out of the constructor because adding subviews needs a bar that is already shared.
    bar->buildTrack();
    return bar;
}

RQProgressBarView::RQProgressBarView(Passkey, const platform::Rect& frame)
    : View(frame)
{
    // Set before buildTrack(), which takes the track's size from these bounds. At a screen scale
    // of 2 the bar is 1.5 high.
    setHeight(*this, static_cast<float>(3 / platform::Screen::main().scale()));
    setBackgroundColor(RQColor::whiteColor().withAlpha(0.2));
}

void RQProgressBarView::buildTrack()
{
    const double pixel = 1.0 / platform::Screen::main().scale();

    const platform::Size size = bounds().size;
    // The one-pixel border on each side leaves a track one pixel high out of the bar's three.
    m_progressViewContainer = platform::View::create({ pixel, pixel, size.width - 2 * pixel, size.height - 2 * pixel });
    m_progressViewContainer->setAutoresizingMask(
        platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    addSubview(m_progressViewContainer);

    const double trackHeight = m_progressViewContainer->bounds().height();
    // Both fills start with no width; sweep() widens them.
    m_blueProgressView = platform::View::create({ 0, 0, 0, trackHeight });
    m_blueProgressView->setBackgroundColor(RQColor::tavoAccentBlue100());
    m_progressViewContainer->addSubview(m_blueProgressView);
    m_whiteProgressView = platform::View::create({ 0, 0, 0, trackHeight });
    m_whiteProgressView->setBackgroundColor(RQColor::whiteColor());
    m_progressViewContainer->addSubview(m_whiteProgressView);
}

RQProgressBarView::~RQProgressBarView() = default;

void RQProgressBarView::startAnimating()
{
    m_isAnimating = true;
    runCycle();
}

void RQProgressBarView::stopAnimating()
{
    // Only the flag changes here; a stop during the blue sweep still lets the white one follow.
    m_isAnimating = false;
}

void RQProgressBarView::runCycle()
{
    // The completions hold the bar weakly: a bar taken off screen mid-sweep simply goes.
    sweep(m_blueProgressView, platform::weakBlock(sharedAs<RQProgressBarView>(), [](RQProgressBarView& self) {
        self.sweep(self.m_whiteProgressView, platform::weakBlock(self.sharedAs<RQProgressBarView>(), [](RQProgressBarView& bar) {
            if (bar.m_isAnimating)
                bar.runCycle();
        }));
    }));
}

void RQProgressBarView::sweep(const std::shared_ptr<platform::View>& fill, std::function<void()> then)
{
    // The fill is still at full width from its last sweep, so it is emptied and brought to the
    // front to grow over the other colour.
    setWidth(*fill, 0);
    m_progressViewContainer->bringSubviewToFront(*fill);
    platform::AnimationOptions linear;
    linear.curve = platform::AnimationCurve::Linear;
    // Measured afresh for each sweep, so a resized bar is filled to its new width from the next
    // sweep on.
    const float trackWidth = width(*m_progressViewContainer);
    // The completion ignores its finished flag, so a sweep that was cut short also moves the chain
    // on.
    platform::Animation::animate(
        kSweepDuration, platform::Duration::zero(), linear, [&fill, trackWidth] { setWidth(*fill, trackWidth); },
        [then = std::move(then)](bool) { then(); });
}

} // namespace rider
