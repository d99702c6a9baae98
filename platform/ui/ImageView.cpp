/*
 * Puts one picture at a time on the view's layer: the still image, the highlighted one, or the
 * current picture of a sequence. The setters store their value and go through updateContents,
 * which hands over to showSequenceFrame while the sequence timer is set. A sequence's picture is
 * worked out from the clock time since its start, not by counting ticks, so a late tick skips
 * ahead instead of slowing the sequence.
 */
#include "platform/ui/ImageView.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"

#include <utility>

namespace platform {

namespace {

ContentsGravity gravityFor(ContentMode mode)
{
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return ContentsGravity::Resize;
    case ContentMode::ScaleAspectFit:
        return ContentsGravity::ResizeAspect;
    case ContentMode::ScaleAspectFill:
        return ContentsGravity::ResizeAspectFill;
    case ContentMode::Center:
        return ContentsGravity::Center;
    case ContentMode::Top:
        return ContentsGravity::Top;
    case ContentMode::Bottom:
        return ContentsGravity::Bottom;
    case ContentMode::Left:
        return ContentsGravity::Left;
    case ContentMode::Right:
        return ContentsGravity::Right;
    case ContentMode::TopLeft:
        return ContentsGravity::TopLeft;
    case ContentMode::TopRight:
        return ContentsGravity::TopRight;
    case ContentMode::BottomLeft:
        return ContentsGravity::BottomLeft;
    case ContentMode::BottomRight:
        return ContentsGravity::BottomRight;
    }
    return ContentsGravity::Resize;
}

} // namespace

std::shared_ptr<ImageView> ImageView::create(std::shared_ptr<const Image> image)
{
    // The view must be owned by a shared_ptr, because startAnimating calls shared_from_this.
    auto view = std::make_shared<ImageView>(Rect {});
    if (image) {
        // The size has to be read before the image is moved from below.
        view->setFrame({ {}, image->size() });
        view->setImage(std::move(image));
    }
    return view;
}

ImageView::ImageView()
    : ImageView(Rect {})
{
}

ImageView::ImageView(const Rect& frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
}

ImageView::~ImageView()
{
    if (m_sequenceTimer)
        m_sequenceTimer->invalidate();
}

void ImageView::setImage(std::shared_ptr<const Image> image)
{
    // Compares the image objects, not their pixels.
    if (m_image == image)
        return;
    m_image = std::move(image);
    updateContents();
    invalidateIntrinsicContentSize();
}

void ImageView::setHighlightedImage(std::shared_ptr<const Image> image)
{
    if (m_highlightedImage == image)
        return;
    m_highlightedImage = std::move(image);
    // The natural size comes from m_image alone, so it needs no invalidation here.
    updateContents();
}

void ImageView::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    updateContents();
}

void ImageView::setContentMode(ContentMode mode)
{
    View::setContentMode(mode);
    layer()->setContentsGravity(gravityFor(mode));
}

void ImageView::updateContents()
{
    if (isAnimating()) {
        showSequenceFrame();
        return;
    }
    // A highlighted view without a highlighted image keeps showing its still image.
    auto shown = m_highlighted && m_highlightedImage ? m_highlightedImage : m_image;
    layer()->setContents(shown);
}

void ImageView::setAnimationImages(Images images)
{
    m_animationImages = std::move(images);
}

Duration ImageView::frameInterval() const
{
    const auto count = static_cast<Duration::rep>(m_animationImages.size());
    // One second over four pictures gives 250 ms each. The list must not be empty here;
    // startAnimating checks that before it asks.
    if (m_animationDuration > Duration::zero())
        return m_animationDuration / count;
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(1.0 / 30));
}

void ImageView::startAnimating()
{
    // Keeps two timers from running at once, and ends a running sequence even when the list is now
    // empty.
    stopAnimating();
    if (m_animationImages.empty())
        return;
    m_sequenceStart = Clock::current().now();
    // One tick per picture: the timer wakes only when the picture on screen must change.
    m_sequenceTimer = Timer::scheduled(frameInterval(), Timer::Repeats::Yes,
        [weak = std::weak_ptr<ImageView>(std::static_pointer_cast<ImageView>(shared_from_this()))](Timer&) {
            // The weak pointer keeps a playing sequence from holding its view alive.
            if (auto self = weak.lock())
                self->showSequenceFrame();
        });
    showSequenceFrame();
}

void ImageView::stopAnimating()
{
    if (!m_sequenceTimer)
        return;
    // The member is cleared first so that updateContents sees no running sequence and picks the
    // still image; otherwise a finished sequence would come back here through showSequenceFrame
    // without end.
    std::exchange(m_sequenceTimer, nullptr)->invalidate();
    updateContents();
}

void ImageView::showSequenceFrame()
{
    const auto interval = frameInterval();
    const auto count = m_animationImages.size();
    // Counts pictures over all passes. With four pictures at 250 ms, 1.3 s gives index 5, shown as
    // 5 % 4 = 1, the second picture; a repeat count of 1 ends the sequence at index 4.
    const auto index = static_cast<std::size_t>((Clock::current().now() - m_sequenceStart) / interval);
    if (m_animationRepeatCount > 0 && index >= count * m_animationRepeatCount) {
        stopAnimating();
        return;
    }
    layer()->setContents(m_animationImages[index % count]);
}

std::shared_ptr<const Image> ImageView::displayedImage() const
{
    return layer()->contents();
}

Size ImageView::sizeThatFits(Size) const
{
    return m_image ? m_image->size() : Size {};
}

Size ImageView::intrinsicContentSize() const
{
    // Without an image this reports no metric, whereas sizeThatFits reports a zero size.
    return m_image ? m_image->size() : Size { kNoIntrinsicMetric, kNoIntrinsicMetric };
}

AccessibilityTraits ImageView::accessibilityTraits() const
{
    return explicitAccessibilityTraits().value_or(AccessibilityTrait::Image);
}

} // namespace platform
