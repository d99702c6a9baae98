#pragma once

// The bar at the foot of the old help that sends the rider to the support web site: a localized
// sentence whose linked part (marked with "[" and "]" in the string table) is set in the heavier
// face, and a caret after it. The sentence takes the largest of three font sizes at which it fits
// on one line, else on two; it lights up blue while pressed. Main thread only.
//
//   auto link = rider::RQSupportLinkButton::create({ 0, 630, 375, 37 });
//   link->addTarget(this, &Screen::_supportLinkButtonPressed, platform::ControlEvent::TouchUpInside);

#include "platform/ui/Control.h"

#include <memory>

namespace platform {
class ImageView;
class Label;
} // namespace platform

namespace rider {

class RQSupportLinkButton : public platform::Control {
public:
    static constexpr double kHeight = 37;
    // The font sizes tried, largest first.
    static constexpr double kFontSizes[] = { 11, 10, 9 };

    static std::shared_ptr<RQSupportLinkButton> create(const platform::Rect& frame);
    // Use create(): the parts are built once the button is shared.
    explicit RQSupportLinkButton(const platform::Rect& frame);
    ~RQSupportLinkButton() override;

    const std::shared_ptr<platform::Label>& prefixLabel() const { return m_prefixLabel; }
    const std::shared_ptr<platform::Label>& linkLabel() const { return m_linkLabel; }
    const std::shared_ptr<platform::Label>& postfixLabel() const { return m_postfixLabel; }
    const std::shared_ptr<platform::ImageView>& caretImageView() const { return m_caretImageView; }
    // The layout in place: its font size and whether it takes two lines.
    double fontSize() const { return m_fontSize; }
    bool isMultiline() const { return m_multiline; }

    // Lays the localized sentence out: one line at the largest size that fits, else two lines.
    void updateStrings();
    // Lays the sentence out at `fontSize`, on two lines or one; whether it fits the width.
    bool _attemptLayoutUsingFontSize(double fontSize, bool multiline);

    // platform::Control
    // Pressing lights the bar at once; releasing fades it back over 0.2 seconds.
    void setHighlighted(bool) override;

private:
    void build();
    void applyHighlightedLook(bool highlighted);

    std::shared_ptr<platform::Label> m_prefixLabel;
    std::shared_ptr<platform::Label> m_linkLabel;
    std::shared_ptr<platform::Label> m_postfixLabel;
    std::shared_ptr<platform::ImageView> m_caretImageView;
    double m_fontSize { 11 };
    bool m_multiline { false };
};

} // namespace rider
