#pragma once

// A one-line caption, optionally led by an icon, centred between two thin horizontal rules that
// run from the view's edges to 8 points short of it. A caption wider than the view keeps short
// 14-point rules just outside its ends. Main thread only.
//
//   auto heading = rider::RQLineBoundedLabel::create({ 0, 120, 375, 0 }, 12);
//   heading->setText("PAYMENT", platform::Image::named("lock_icon"));

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform {
class Image;
class Label;
class Layer;
} // namespace platform

namespace rider {

class RQLineBoundedLabel : public platform::View {
public:
    // The gap between icon and caption unless set otherwise.
    static constexpr float kDefaultIconTextPadding = 10;

    static platform::Color defaultTextColor();

    // The frame's height is replaced by the caption font's line height.
    static std::shared_ptr<RQLineBoundedLabel> create(const platform::Rect& frame, float fontSize = 10);
    // Through create(): the caption and rules need the view to be shared first.
    struct Passkey {
        explicit Passkey() = default;
    };
    RQLineBoundedLabel(Passkey, const platform::Rect& frame, const platform::Font& font);
    ~RQLineBoundedLabel() override;

    // Lays the caption (and icon, when given) out between the rules.
    void setText(const std::string& text, std::shared_ptr<const platform::Image> icon = nullptr);

    // The caption's look; changing it does not lay the caption out again.
    const platform::Font& font() const;
    void setFont(const platform::Font&);
    const platform::Color& textColor() const;
    void setTextColor(const platform::Color&);
    std::optional<platform::Color> shadowColor() const;
    void setShadowColor(const platform::Color&);

    // The rules' opacity.
    float lineAlpha() const;
    void setLineAlpha(float);

    // These apply at the next setText().
    bool colorsIconToMatchText() const { return m_colorsIconToMatchText; }
    void setColorsIconToMatchText(bool c) { m_colorsIconToMatchText = c; }
    bool sizesIconToMatchText() const { return m_sizesIconToMatchText; }
    void setSizesIconToMatchText(bool s) { m_sizesIconToMatchText = s; }
    float iconTextPadding() const { return m_iconTextPadding; }
    void setIconTextPadding(float p) { m_iconTextPadding = p; }

    // The parts, for layout checks.
    const std::shared_ptr<platform::Label>& textLabel() const { return m_textLabel; }
    const std::shared_ptr<platform::Layer>& iconLayer() const { return m_iconLayer; }
    const std::shared_ptr<platform::Layer>& leftLineLayer() const { return m_line1Layer; }
    const std::shared_ptr<platform::Layer>& rightLineLayer() const { return m_line2Layer; }

private:
    void buildParts(const platform::Font&);

    std::shared_ptr<platform::Label> m_textLabel;
    std::shared_ptr<platform::Layer> m_iconLayer;
    std::shared_ptr<platform::Layer> m_line1Layer;
    std::shared_ptr<platform::Layer> m_line2Layer;
    bool m_colorsIconToMatchText { true };
    bool m_sizesIconToMatchText { true };
    float m_iconTextPadding { kDefaultIconTextPadding };
};

} // namespace rider
