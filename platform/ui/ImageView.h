#pragma once

// A view that shows an image (a highlighted one while highlighted), placed by its content mode.
// Resizable images stretch their middle when scaled to fill. Its natural size is the image's.
//
//   auto pin = platform::ImageView::create(platform::Image::named("map_pin"));
//   pin->setContentMode(platform::ContentMode::Center);

#include "platform/ui/View.h"

namespace platform {

class Image;

class ImageView : public View {
public:
    static std::shared_ptr<ImageView> create(std::shared_ptr<const Image> image = nullptr);
    ImageView();
    explicit ImageView(const Rect& frame);
    ~ImageView() override;

    const std::shared_ptr<const Image>& image() const { return m_image; }
    // Virtual so that a subclass can follow the changes of its picture.
    virtual void setImage(std::shared_ptr<const Image>);
    const std::shared_ptr<const Image>& highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(std::shared_ptr<const Image>);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool);

    // View
    void setContentMode(ContentMode) override;
    Size sizeThatFits(Size) const override;
    Size intrinsicContentSize() const override;
    AccessibilityTraits accessibilityTraits() const override;

private:
    void updateContents();

    std::shared_ptr<const Image> m_image;
    std::shared_ptr<const Image> m_highlightedImage;
    bool m_highlighted { false };
};

} // namespace platform
