/*
 * Shows progress as two stacked image views, a track over the full bounds and a bar whose width is
 * the progress share of them. The setters store their values, then restyle the views or ask for
 * layout. The views are made in the first layout pass, which also applies whatever look was stored
 * before it. From then on, layout turns the stored progress into the bar's frame.
 */
#include "platform/ui/ProgressView.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr auto kProgressAnimationDuration = std::chrono::milliseconds(250);
} // namespace

std::shared_ptr<ProgressView> ProgressView::create(const Rect& frame)
{
    return std::make_shared<ProgressView>(frame);
}

ProgressView::ProgressView()
    : ProgressView(Rect {})
{
}

ProgressView::ProgressView(const Rect& frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
}

ProgressView::~ProgressView() = default;

void ProgressView::ensureParts()
{
    if (m_bar)
        return;
    m_track = ImageView::create();
    m_bar = ImageView::create();
    // The track goes in first so that the bar is drawn over it.
    addSubview(m_track);
    addSubview(m_bar);
    updateLook();
}

void ProgressView::updateLook()
{
    // Before the first layout there is nothing to style; ensureParts calls this again once the
    // views exist.
    if (!m_bar)
        return;
    m_track->setImage(m_trackImage);
    // An image replaces the tint, so the colour must not show through its transparent parts.
    m_track->setBackgroundColor(m_trackImage ? Color::clear() : m_trackColor);
    m_bar->setImage(m_progressImage);
    m_bar->setBackgroundColor(m_progressImage ? Color::clear() : m_progressColor);
}

void ProgressView::setProgress(double progress, Animated animated)
{
    progress = std::clamp(progress, 0.0, 1.0);
    // Compared after clamping: 1.5 on a full bar changes nothing and starts no animation.
    if (m_progress == progress)
        return;
    m_progress = progress;
    setNeedsLayout();
    // Running the pending layout inside the block makes the bar's new frame the animated change.
    // Without a window the new width waits for an ordinary layout pass.
    if (animated == Animated::Yes && window())
        Animation::animate(kProgressAnimationDuration, [this] { layoutIfNeeded(); });
}

void ProgressView::setProgressTintColor(const Color& c)
{
    m_progressColor = c;
    updateLook();
}

void ProgressView::setTrackTintColor(const Color& c)
{
    m_trackColor = c;
    updateLook();
}

void ProgressView::setProgressImage(std::shared_ptr<const Image> image)
{
    m_progressImage = std::move(image);
    updateLook();
}

void ProgressView::setTrackImage(std::shared_ptr<const Image> image)
{
    m_trackImage = std::move(image);
    updateLook();
}

void ProgressView::layoutSubviews()
{
    View::layoutSubviews();
    ensureParts();
    Rect b = bounds();
    m_track->setFrame(b);
    m_bar->setFrame({ b.minX(), b.minY(), b.width() * m_progress, b.height() });
}

Size ProgressView::sizeThatFits(Size size) const
{
    return { size.width > 0 ? size.width : 150, kBarHeight };
}

Size ProgressView::intrinsicContentSize() const
{
    return { kNoIntrinsicMetric, kBarHeight };
}

std::string ProgressView::accessibilityValue() const
{
    // Rounded to the nearest whole percent: 0.376 gives 37.6 and reads "38%".
    return std::to_string(static_cast<int>(std::lround(m_progress * 100))) + "%";
}

AccessibilityTraits ProgressView::accessibilityTraits() const
{
    return explicitAccessibilityTraits().value_or(AccessibilityTrait::UpdatesFrequently);
}

bool ProgressView::isAccessibilityElement() const
{
    return explicitIsAccessibilityElement().value_or(true);
}

} // namespace platform
