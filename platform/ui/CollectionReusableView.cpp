#include "platform/ui/CollectionReusableView.h"

#include "platform/ui/CollectionViewLayoutAttributes.h"

namespace platform {

CollectionReusableView::CollectionReusableView()
    : CollectionReusableView(Rect {})
{
}

CollectionReusableView::CollectionReusableView(const Rect& frame)
    : View(frame)
{
}

CollectionReusableView::~CollectionReusableView() = default;

void CollectionReusableView::applyLayoutAttributes(const CollectionViewLayoutAttributes& attributes)
{
    // Size and centre rather than the frame, so that the transform turns the view about its centre.
    const Rect& frame = attributes.frame();
    setTransform(AffineTransform::identity());
    setBounds({ bounds().origin, frame.size });
    setCenter(frame.center());
    setTransform(attributes.transform());
    setAlpha(attributes.alpha());
    setHidden(attributes.isHidden());
    layer()->setZPosition(attributes.zIndex());
}

} // namespace platform
