#pragma once

// A control that shows a title and an image over an optional background image, each chosen by the
// button's state (normal, highlighted, disabled, selected, or a combination); a state without its
// own value uses the normal one. The image sits left of the title and the pair is aligned in the
// content rect (the bounds less the content insets); title and image insets shift each.
//
//   auto go = platform::Button::create({ 16, 600, 343, 48 });
//   go->setTitle("Request", platform::ControlState::Normal);
//   go->setTitleColor(platform::Color::white().withAlpha(0.5), platform::ControlState::Highlighted);
//   go->setBackgroundImage(platform::Image::withColor(accent), platform::ControlState::Normal);
//   go->addTarget(this, &RequestPanel::goTapped, platform::ControlEvent::TouchUpInside);

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Control.h"

#include <map>
#include <optional>
#include <string>

namespace platform {

class Image;
class ImageView;
class Label;

class Button : public Control {
public:
    static std::shared_ptr<Button> create(const Rect& frame = {});
    Button();
    explicit Button(const Rect& frame);
    ~Button() override;

    // Per-state content; the state is a ControlState combination.
    std::optional<std::string> titleForState(unsigned state) const;
    void setTitle(std::optional<std::string>, unsigned state = ControlState::Normal);
    std::optional<AttributedString> attributedTitleForState(unsigned state) const;
    void setAttributedTitle(std::optional<AttributedString>, unsigned state = ControlState::Normal);
    std::optional<Color> titleColorForState(unsigned state) const;
    void setTitleColor(std::optional<Color>, unsigned state = ControlState::Normal);
    std::optional<Color> titleShadowColorForState(unsigned state) const;
    void setTitleShadowColor(std::optional<Color>, unsigned state = ControlState::Normal);
    std::shared_ptr<const Image> imageForState(unsigned state) const;
    void setImage(std::shared_ptr<const Image>, unsigned state = ControlState::Normal);
    std::shared_ptr<const Image> backgroundImageForState(unsigned state) const;
    void setBackgroundImage(std::shared_ptr<const Image>, unsigned state = ControlState::Normal);

    // What the current state shows.
    std::string currentTitle() const;
    Color currentTitleColor() const;
    std::shared_ptr<const Image> currentImage() const;
    std::shared_ptr<const Image> currentBackgroundImage() const;

    // The views that show the title and the image (made on first use); style the label's font here.
    // The title label starts with defaultTitleFont().
    static Font defaultTitleFont();
    std::shared_ptr<Label> titleLabel();
    std::shared_ptr<ImageView> imageView();

    const EdgeInsets& contentEdgeInsets() const { return m_contentInsets; }
    void setContentEdgeInsets(const EdgeInsets&);
    const EdgeInsets& titleEdgeInsets() const { return m_titleInsets; }
    void setTitleEdgeInsets(const EdgeInsets&);
    const EdgeInsets& imageEdgeInsets() const { return m_imageInsets; }
    void setImageEdgeInsets(const EdgeInsets&);
    // Darkens the image while highlighted when no highlighted image is set.
    bool adjustsImageWhenHighlighted() const { return m_adjustsImageWhenHighlighted; }
    void setAdjustsImageWhenHighlighted(bool);
    // Fades the image while disabled when no disabled image is set.
    bool adjustsImageWhenDisabled() const { return m_adjustsImageWhenDisabled; }
    void setAdjustsImageWhenDisabled(bool);

    Rect backgroundRectForBounds(const Rect& bounds) const;
    Rect contentRectForBounds(const Rect& bounds) const;
    Rect titleRectForContentRect(const Rect& contentRect) const;
    Rect imageRectForContentRect(const Rect& contentRect) const;

    // View
    void layoutSubviews() override;
    Size sizeThatFits(Size) const override;
    Size intrinsicContentSize() const override;
    std::string accessibilityLabel() const override;
    AccessibilityTraits accessibilityTraits() const override;

protected:
    // Control
    void stateDidChange() override;

private:
    struct StateContent {
        std::optional<std::string> title;
        std::optional<AttributedString> attributedTitle;
        std::optional<Color> titleColor;
        std::optional<Color> titleShadowColor;
        std::shared_ptr<const Image> image;
        std::shared_ptr<const Image> backgroundImage;
    };
    template <class T> T lookup(unsigned state, T StateContent::*member) const;
    void updateContent();
    Size titleSize() const;
    Size imageSize() const;
    // The image and title rects before their insets, side by side in `contentRect`.
    std::pair<Rect, Rect> placeContent(const Rect& contentRect) const;

    std::map<unsigned, StateContent> m_content;
    EdgeInsets m_contentInsets;
    EdgeInsets m_titleInsets;
    EdgeInsets m_imageInsets;
    bool m_adjustsImageWhenHighlighted { true };
    bool m_adjustsImageWhenDisabled { true };
    std::shared_ptr<ImageView> m_backgroundView;
    std::shared_ptr<ImageView> m_imageView;
    std::shared_ptr<Label> m_titleLabel;
    // The darkened or faded copy of the current image, and what it was made from.
    std::shared_ptr<const Image> m_adjustedSource;
    std::shared_ptr<const Image> m_adjustedImage;
};

} // namespace platform
