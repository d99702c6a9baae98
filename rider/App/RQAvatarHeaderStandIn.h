#pragma once

// STAND-IN, to be replaced at merge: the guest screens' header until the account menu's avatar
// header (RQAvatarHeaderView) lands. It has that header's two looks (style 1 light, any other
// dark), its picture "avatar" and its caption `label()`, and takes no touches. When the real
// header is in, RQMakeGuestAvatarHeader makes an RQAvatarHeaderView of `style` instead and this
// file goes. Main thread only.

#include "platform/ui/View.h"

#include <memory>

namespace platform {
class ImageView;
class Label;
}

namespace rider {

class RQAvatarHeaderStandIn final : public platform::View {
public:
    // Use RQMakeGuestAvatarHeader, which also adds the picture and the caption.
    explicit RQAvatarHeaderStandIn(unsigned style);
    void addContent();
    const std::shared_ptr<platform::Label>& label() const { return m_label; }
    // The header of a screen without a title bar sits under the status bar: its content moves 10
    // points down.
    void setUnderneathStatusBar(bool underneath);
    void layoutSubviews() override;

private:
    std::shared_ptr<platform::ImageView> m_imageView;
    std::shared_ptr<platform::Label> m_label;
    bool m_underneathStatusBar { false };
    bool m_light;
};

// The header of a guest screen in `style`: not interactive, with a black shadow 1 point down,
// opacity 0.1, radius 1.
std::shared_ptr<RQAvatarHeaderStandIn> RQMakeGuestAvatarHeader(unsigned style);

} // namespace rider
