#pragma once

// One page of the old paged help: a picture of the application's screen for one step of a ride,
// cut off above a text panel that names the step and says what the rider does in it. Main thread
// only.
//
//   auto page = rider::RQSupportPageView::create(scroll->bounds());
//   page->imageView()->setImage(shot->grayscaleImage());
//   page->setImageViewOffset({ -0.5, -57 });
//   page->setTitleText(localized("request_title"));

#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform {
class ImageView;
class Label;
} // namespace platform

namespace rider {

class RQSupportPageView : public platform::View {
public:
    static constexpr double kImageWidth = 258;
    static constexpr double kImageHeight = 504;

    // The height of the text panel under the picture: taller on screens 568 points high.
    static double panelHeight();

    static std::shared_ptr<RQSupportPageView> create(const platform::Rect& frame);
    // Use create(): the parts are built once the view is shared.
    explicit RQSupportPageView(const platform::Rect& frame);
    ~RQSupportPageView() override;

    const std::shared_ptr<platform::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::Label>& descriptionLabel() const { return m_descriptionLabel; }
    const std::shared_ptr<platform::ImageView>& imageView() const { return m_imageView; }
    // The area the picture is cut off in, above the text panel.
    const std::shared_ptr<platform::View>& clippingView() const { return m_clippingView; }

    // Shown in capitals.
    const std::string& titleText() const { return m_titleText; }
    void setTitleText(std::string);
    // Shown as given, in at most three lines of even length, centred.
    const std::string& descriptionText() const { return m_descriptionText; }
    void setDescriptionText(std::string);
    // Where the picture stands: x from the centred place, y from the top.
    platform::Point imageViewOffset() const { return m_imageViewOffset; }
    void setImageViewOffset(platform::Point);

private:
    void build();

    std::shared_ptr<platform::View> m_clippingView;
    std::shared_ptr<platform::ImageView> m_imageView;
    std::shared_ptr<platform::Label> m_titleLabel;
    std::shared_ptr<platform::Label> m_descriptionLabel;
    std::string m_titleText;
    std::string m_descriptionText;
    platform::Point m_imageViewOffset;
};

} // namespace rider
