#pragma once

// The drawing of one annotation on the map. Back-ends that draw live views put the view itself on
// the map, offset from the annotation's point by centerOffset(); the tiled-map back-end draws
// markers from flat images and asks renderedImage(), re-rendering a marker when the view posts
// "RQAnnotationViewRenderedImageChangedNotification" (sender: the view, no user information).
// Main thread only.
//
//   auto view = std::make_shared<RQAnnotationView>(annotation, "my_pin");
//   view->setImage(platform::Image::named("pin_green"));   // resizes the view, announces the image

#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform {
class Image;
class ImageView;
}

namespace rider {

class RQAnnotation;

inline constexpr const char* kRQAnnotationViewRenderedImageChangedNotification =
    "RQAnnotationViewRenderedImageChangedNotification";

class RQAnnotationView : public platform::View {
public:
    RQAnnotationView(std::shared_ptr<RQAnnotation> annotation, std::string reuseIdentifier);
    ~RQAnnotationView() override;

    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    const std::shared_ptr<RQAnnotation>& annotation() const { return m_annotation; }
    virtual void setAnnotation(std::shared_ptr<RQAnnotation> annotation) { m_annotation = std::move(annotation); }

    // The view's picture, also shown by imageView() (below every other subview).
    const std::shared_ptr<const platform::Image>& image() const { return m_image; }
    // With a picture: the view takes its size (origin kept), the image view fills it and the
    // rendered image is announced. None only clears the picture.
    virtual void setImage(std::shared_ptr<const platform::Image> image);
    // The flat picture a marker shows: here the image.
    virtual std::shared_ptr<const platform::Image> renderedImage() const;
    const std::shared_ptr<platform::ImageView>& imageView() const { return m_imageView; }

    // Where the view's centre stands from the annotation's point, in points.
    platform::Point centerOffset() const { return m_centerOffset; }
    void setCenterOffset(platform::Point offset) { m_centerOffset = offset; }
    // Back-ends draw such a view below the others.
    bool showsBehindOtherAnnotations() const { return m_showsBehindOtherAnnotations; }
    void setShowsBehindOtherAnnotations(bool value) { m_showsBehindOtherAnnotations = value; }

protected:
    // Posts kRQAnnotationViewRenderedImageChangedNotification for this view.
    void postRenderedImageChanged();

private:
    std::shared_ptr<RQAnnotation> m_annotation;
    std::string m_reuseIdentifier;
    std::shared_ptr<const platform::Image> m_image;
    std::shared_ptr<platform::ImageView> m_imageView;
    platform::Point m_centerOffset;
    bool m_showsBehindOtherAnnotations { false };
};

} // namespace rider
