#include "rider/Map/RQAnnotationView.h"

#include "rider/Map/RQAnnotation.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"

namespace rider {

RQAnnotationView::RQAnnotationView(std::shared_ptr<RQAnnotation> annotation, std::string reuseIdentifier)
    : m_annotation(std::move(annotation))
    , m_reuseIdentifier(std::move(reuseIdentifier))
    , m_imageView(platform::ImageView::create())
{
}

RQAnnotationView::~RQAnnotationView() = default;

void RQAnnotationView::setImage(std::shared_ptr<const platform::Image> image)
{
    m_image = image;
    m_imageView->setImage(image);
    // The image view joins the view tree below everything else once the view is shared.
    if (!m_imageView->superview() && !weak_from_this().expired())
        insertSubview(m_imageView, 0);
    if (!image)
        return;
    const platform::Rect frame = this->frame();
    setFrame({ frame.x(), frame.y(), image->size().width, image->size().height });
    m_imageView->setFrame(bounds());
    postRenderedImageChanged();
}

std::shared_ptr<const platform::Image> RQAnnotationView::renderedImage() const
{
    return m_image;
}

void RQAnnotationView::postRenderedImageChanged()
{
    // While it is being built nobody can hold the view yet, so there is nobody to tell.
    auto self = std::const_pointer_cast<platform::Object>(weak_from_this().lock());
    if (self)
        platform::NotificationCenter::defaultCenter().post(kRQAnnotationViewRenderedImageChangedNotification, std::move(self));
}

} // namespace rider
