#include "platform/ui/ImageView.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"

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
    auto view = std::make_shared<ImageView>(Rect {});
    if (image) {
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

ImageView::~ImageView() = default;

void ImageView::setImage(std::shared_ptr<const Image> image)
{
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
    auto shown = m_highlighted && m_highlightedImage ? m_highlightedImage : m_image;
    layer()->setContents(shown);
}

Size ImageView::sizeThatFits(Size) const
{
    return m_image ? m_image->size() : Size {};
}

Size ImageView::intrinsicContentSize() const
{
    return m_image ? m_image->size() : Size { kNoIntrinsicMetric, kNoIntrinsicMetric };
}

AccessibilityTraits ImageView::accessibilityTraits() const
{
    return explicitAccessibilityTraits().value_or(AccessibilityTrait::Image);
}

} // namespace platform
