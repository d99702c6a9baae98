#pragma once

// The small badge that tells whether the rider's account credits pay first: a pill whose picture,
// icon and text colours change with the state, with the owner's text on its left and a small icon
// at its right end. It is a look only (no touches); the payment selector's owner switches it.
// Main thread only.
//
//   auto credits = rider::RQUseCreditsIndicatorView::create();
//   credits->setText("CREDITS");
//   credits->setOn(false);

#include "platform/ui/Control.h"

#include <memory>
#include <string>

namespace platform {
class Image;
class ImageView;
class Label;
}

namespace rider {

class RQUseCreditsIndicatorView final : public platform::Control {
public:
    static constexpr double kHeight = 21;
    // The label's inset from the left edge, its gap to the icon, and the icon's inset from the right.
    static constexpr double kLabelLeftInset = 7;
    static constexpr double kLabelIconGap = 8;
    static constexpr double kIconRightInset = 9;

    static std::shared_ptr<RQUseCreditsIndicatorView> create(const platform::Rect& frame = {});
    struct Passkey {
        explicit Passkey() = default;
    };
    RQUseCreditsIndicatorView(Passkey, const platform::Rect& frame);
    ~RQUseCreditsIndicatorView() override;

    const std::string& text() const { return m_text; }
    void setText(std::string);
    bool isOn() const { return m_on; }
    void setOn(bool);
    bool showIcon() const { return m_showIcon; }
    void setShowIcon(bool);
    // The label shows the text; the icon hides while showIcon is off.
    void updateStrings();

    const std::shared_ptr<platform::ImageView>& backgroundView() const { return m_backgroundView; }
    const std::shared_ptr<platform::ImageView>& iconView() const { return m_iconView; }
    const std::shared_ptr<platform::Label>& label() const { return m_label; }

    // View: no width of its own, 21 high.
    platform::Size intrinsicContentSize() const override;
    // The width its parts need: the label's text between its insets and the icon.
    platform::Size sizeThatFits(platform::Size) const override;
    void layoutSubviews() override;

private:
    void build();
    void updateLook();

    std::shared_ptr<platform::ImageView> m_backgroundView;
    std::shared_ptr<platform::ImageView> m_iconView;
    std::shared_ptr<platform::Label> m_label;
    std::shared_ptr<platform::Image> m_onBackground;
    std::shared_ptr<platform::Image> m_offBackground;
    std::shared_ptr<platform::Image> m_onIcon;
    std::shared_ptr<platform::Image> m_offIcon;
    bool m_on { true };
    bool m_showIcon { true };
    std::string m_text;
};

} // namespace rider
