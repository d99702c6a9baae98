#pragma once

// A banner across the screen for a problem the rider should know of (the network is gone): a
// picture on the left, the message in grey on black, and a red rule along the bottom edge. It
// is at least 58 points high and grows with a long message; its black reaches 40 points above
// its top, so it can slide down from under the status bar without a gap. Main thread only.
//
//   auto banner = rider::RQErrorView::create(platform::Image::named("no_network"), text);
//   window->addSubview(banner);

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform {
class Image;
class ImageView;
class Label;
} // namespace platform

namespace rider {

class RQErrorView : public platform::View {
public:
    static constexpr double kMinimumHeight = 58;

    static std::shared_ptr<RQErrorView> create(std::shared_ptr<const platform::Image> image, const std::string& text);
    // Through create(): the parts need the view to be shared first.
    struct Passkey {
        explicit Passkey() = default;
    };
    explicit RQErrorView(Passkey);
    ~RQErrorView() override;

    const std::shared_ptr<platform::ImageView>& imageView() const { return m_imageView; }
    const std::shared_ptr<platform::Label>& textLabel() const { return m_textLabel; }

private:
    void buildParts(std::shared_ptr<const platform::Image>, const std::string& text);

    std::shared_ptr<platform::ImageView> m_imageView;
    std::shared_ptr<platform::Label> m_textLabel;
};

} // namespace rider
