/*
 * Holds content per control state and shows the entry for the current state in up to three
 * subviews, made when first needed. Content setters and state changes run updateContent, which
 * creates missing views, fills them and asks for layout. layoutSubviews then turns the bounds into
 * a content rect, has placeContent set image and title side by side, and shifts each by its own
 * insets.
 */
#include "platform/ui/Button.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Draws a copy of the same size and scale. Fading sets 40% opacity before the image is drawn;
// darkening draws it in full and then lays one-third black over it. SourceAtop keeps that black to
// pixels the image already covers, so a transparent surround stays clear, and an opaque channel of
// 0.9 drops to 0.6.
std::shared_ptr<const Image> adjusted(const Image& image, bool darken)
{
    return Image::draw(image.size(), image.scale(), [&](Context& context) {
        if (!darken)
            context.setAlpha(0.4);
        context.drawImage(image, { {}, image.size() });
        if (darken) {
            context.setBlendMode(BlendMode::SourceAtop);
            context.fillRect({ {}, image.size() }, Color::black().withAlpha(1.0 / 3.0));
        }
    });
}

// Rounds up to a whole device pixel. At scale 2, 10.2 becomes 20.4, then 21, then 10.5. Taking off
// 1e-6 first keeps rounding noise from adding a pixel: 10.0000001 still gives 10.
double ceilToPixel(double v)
{
    double scale = Screen::main().scale();
    return std::ceil(v * scale - 1e-6) / scale;
}

} // namespace

std::shared_ptr<Button> Button::create(const Rect& frame)
{
    return std::make_shared<Button>(frame);
}

Button::Button()
    : Button(Rect {})
{
}

Button::Button(const Rect& frame)
    : Control(frame)
{
}

Button::~Button() = default;

// Falls back field by field, not entry by entry: a highlighted entry holding only a title colour
// still takes its title from Normal. An empty optional or null pointer counts as unset, so setting
// one restores the fallback, while an empty string counts as a value. The state must match as a
// whole: highlighted and selected together falls back to Normal without trying either alone.
template <class T> T Button::lookup(unsigned state, T StateContent::*member) const
{
    if (auto it = m_content.find(state); it != m_content.end() && it->second.*member)
        return it->second.*member;
    if (auto it = m_content.find(ControlState::Normal); it != m_content.end())
        return it->second.*member;
    return T {};
}

std::optional<std::string> Button::titleForState(unsigned state) const
{
    return lookup(state, &StateContent::title);
}

void Button::setTitle(std::optional<std::string> title, unsigned state)
{
    m_content[state].title = std::move(title);
    updateContent();
}

std::optional<AttributedString> Button::attributedTitleForState(unsigned state) const
{
    return lookup(state, &StateContent::attributedTitle);
}

void Button::setAttributedTitle(std::optional<AttributedString> title, unsigned state)
{
    m_content[state].attributedTitle = std::move(title);
    updateContent();
}

std::optional<Color> Button::titleColorForState(unsigned state) const
{
    return lookup(state, &StateContent::titleColor);
}

void Button::setTitleColor(std::optional<Color> color, unsigned state)
{
    m_content[state].titleColor = std::move(color);
    updateContent();
}

std::optional<Color> Button::titleShadowColorForState(unsigned state) const
{
    return lookup(state, &StateContent::titleShadowColor);
}

void Button::setTitleShadowColor(std::optional<Color> color, unsigned state)
{
    m_content[state].titleShadowColor = std::move(color);
    updateContent();
}

std::shared_ptr<const Image> Button::imageForState(unsigned state) const
{
    return lookup(state, &StateContent::image);
}

void Button::setImage(std::shared_ptr<const Image> image, unsigned state)
{
    m_content[state].image = std::move(image);
    updateContent();
}

std::shared_ptr<const Image> Button::backgroundImageForState(unsigned state) const
{
    return lookup(state, &StateContent::backgroundImage);
}

void Button::setBackgroundImage(std::shared_ptr<const Image> image, unsigned state)
{
    m_content[state].backgroundImage = std::move(image);
    updateContent();
}

std::string Button::currentTitle() const
{
    // An attributed title wins even when it is inherited from Normal and this state has a plain
    // title of its own.
    if (auto attributed = attributedTitleForState(state()))
        return attributed->string();
    return titleForState(state()).value_or(std::string());
}

Color Button::currentTitleColor() const
{
    return titleColorForState(state()).value_or(Color::white());
}

std::shared_ptr<const Image> Button::currentImage() const
{
    return imageForState(state());
}

std::shared_ptr<const Image> Button::currentBackgroundImage() const
{
    return backgroundImageForState(state());
}

Font Button::defaultTitleFont()
{
    return Font::system(15);
}

std::shared_ptr<Label> Button::titleLabel()
{
    if (!m_titleLabel) {
        m_titleLabel = Label::create();
        m_titleLabel->setFont(defaultTitleFont());
        m_titleLabel->setTextAlignment(TextAlignment::Center);
        // The button reports the title itself through accessibilityLabel, so the label is not
        // offered as a second element.
        m_titleLabel->setIsAccessibilityElement(false);
        addSubview(m_titleLabel);
        // Fills the new label. m_titleLabel is assigned by now, so updateContent does not call
        // back here again; if updateContent asked for the label, it refills the views once more
        // afterwards.
        updateContent();
    }
    return m_titleLabel;
}

std::shared_ptr<ImageView> Button::imageView()
{
    if (!m_imageView) {
        m_imageView = ImageView::create();
        m_imageView->setContentMode(ContentMode::Center);
        // Keeps the image between the background and the title, whichever views were made first.
        if (m_backgroundView)
            insertSubviewAbove(m_imageView, *m_backgroundView);
        else
            insertSubview(m_imageView, 0);
        updateContent();
    }
    return m_imageView;
}

// Once made, the title and image views stay: a state without content empties them here, and
// layoutSubviews hides them.
void Button::updateContent()
{
    unsigned s = state();
    // The views appear once there is something to show in them.
    if (!m_titleLabel && (titleForState(s) || attributedTitleForState(s)))
        titleLabel();
    if (!m_imageView && currentImage())
        imageView();
    auto background = currentBackgroundImage();
    if (!m_backgroundView && background) {
        m_backgroundView = ImageView::create();
        insertSubview(m_backgroundView, 0);
    }
    if (m_titleLabel) {
        if (auto attributed = attributedTitleForState(s))
            m_titleLabel->setAttributedText(attributed);
        else
            m_titleLabel->setText(titleForState(s).value_or(std::string()));
        m_titleLabel->setTextColor(currentTitleColor());
        m_titleLabel->setShadowColor(titleShadowColorForState(s));
    }
    if (m_imageView) {
        auto image = currentImage();
        // Checks the exact state's entry, without the fallback: an image set for this state is
        // shown as given, while one inherited from Normal can be darkened or faded.
        bool ownImageForState = m_content.contains(s) && m_content.at(s).image;
        bool darken = isHighlighted() && m_adjustsImageWhenHighlighted && !ownImageForState;
        bool fade = !isEnabled() && m_adjustsImageWhenDisabled && !ownImageForState;
        if (image && (darken || fade)) {
            if (m_adjustedSource != image) {
                m_adjustedSource = image;
                m_adjustedImage = adjusted(*image, darken);
            }
            image = m_adjustedImage;
        } else {
            m_adjustedSource.reset();
            m_adjustedImage.reset();
        }
        m_imageView->setImage(image);
    }
    if (m_backgroundView)
        m_backgroundView->setImage(background);
    setNeedsLayout();
    invalidateIntrinsicContentSize();
}

void Button::stateDidChange()
{
    updateContent();
}

void Button::setContentEdgeInsets(const EdgeInsets& insets)
{
    m_contentInsets = insets;
    setNeedsLayout();
    invalidateIntrinsicContentSize();
}

void Button::setTitleEdgeInsets(const EdgeInsets& insets)
{
    // Title insets only shift the placed title and play no part in sizeThatFits, so the intrinsic
    // size still holds.
    m_titleInsets = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(const EdgeInsets& insets)
{
    m_imageInsets = insets;
    setNeedsLayout();
}

void Button::setAdjustsImageWhenHighlighted(bool a)
{
    m_adjustsImageWhenHighlighted = a;
    updateContent();
}

void Button::setAdjustsImageWhenDisabled(bool a)
{
    m_adjustsImageWhenDisabled = a;
    updateContent();
}

// MARK: Layout

Size Button::titleSize() const
{
    if (!m_titleLabel || m_titleLabel->text().empty())
        return {};
    return m_titleLabel->sizeThatFits({});
}

Size Button::imageSize() const
{
    auto image = currentImage();
    return image ? image->size() : Size {};
}

// The image keeps its width and the title gives way. In a content rect 100 wide from 0, an image
// of 30 and a title of 90 leave the title 70; a title of 40 makes a pair of 70, which centred
// starts at 15 with the title at 45. An image wider than the content leaves the title zero width,
// not a negative one.
std::pair<Rect, Rect> Button::placeContent(const Rect& content) const
{
    Size image = imageSize();
    Size title = titleSize();
    title.width = std::min(title.width, std::max(0.0, content.width() - image.width));
    double total = image.width + title.width;
    double x = content.midX() - total / 2;
    switch (contentHorizontalAlignment()) {
    case ContentHorizontalAlignment::Left:
    case ContentHorizontalAlignment::Fill:
        x = content.minX();
        break;
    case ContentHorizontalAlignment::Right:
        x = content.maxX() - total;
        break;
    case ContentHorizontalAlignment::Center:
        break;
    }
    // Image and title are aligned separately, each by its own height: centred in 48 from 0,
    // heights 20 and 16 start at 14 and 16. For Fill the height passed in is the content's own, so
    // the midpoint formula yields the top edge.
    auto y = [&](double height) {
        switch (contentVerticalAlignment()) {
        case ContentVerticalAlignment::Top:
            return content.minY();
        case ContentVerticalAlignment::Bottom:
            return content.maxY() - height;
        case ContentVerticalAlignment::Center:
        case ContentVerticalAlignment::Fill:
            break;
        }
        return content.midY() - height / 2;
    };
    bool fillVertically = contentVerticalAlignment() == ContentVerticalAlignment::Fill;
    double imageHeight = fillVertically ? content.height() : image.height;
    double titleHeight = fillVertically ? content.height() : title.height;
    // A picture without a title spreads over the whole width when the content fills it.
    bool fillHorizontally = contentHorizontalAlignment() == ContentHorizontalAlignment::Fill;
    double imageWidth = fillHorizontally && title.width <= 0 && image.width > 0 ? content.width() : image.width;
    Rect imageRect { x, y(imageHeight), imageWidth, imageHeight };
    // With Fill the title gets the width the image leaves, such as 170 of 200 beside an image of
    // 30.
    double titleWidth = contentHorizontalAlignment() == ContentHorizontalAlignment::Fill
        ? std::max(0.0, content.width() - image.width)
        : title.width;
    Rect titleRect { x + image.width, y(titleHeight), titleWidth, titleHeight };
    return { imageRect, titleRect };
}

namespace {

// Insets move a rect placed by alignment: the whole inset on an aligned edge, half of the
// difference when centred.
Rect shiftByInsets(
    const Rect& r, const EdgeInsets& insets, ContentHorizontalAlignment h, ContentVerticalAlignment v)
{
    // Only the origin moves. With left 10 and right 4, a centred rect goes 3 to the right, a
    // left-aligned one 10 to the right and a right-aligned one 4 to the left.
    double dx = (insets.left - insets.right) / 2;
    if (h == ContentHorizontalAlignment::Left || h == ContentHorizontalAlignment::Fill)
        dx = insets.left;
    else if (h == ContentHorizontalAlignment::Right)
        dx = -insets.right;
    double dy = (insets.top - insets.bottom) / 2;
    if (v == ContentVerticalAlignment::Top)
        dy = insets.top;
    else if (v == ContentVerticalAlignment::Bottom)
        dy = -insets.bottom;
    return r.offsetBy(dx, dy);
}

} // namespace

Rect Button::backgroundRectForBounds(const Rect& bounds) const
{
    return bounds;
}

Rect Button::contentRectForBounds(const Rect& bounds) const
{
    return bounds.inset(m_contentInsets);
}

Rect Button::titleRectForContentRect(const Rect& contentRect) const
{
    return shiftByInsets(placeContent(contentRect).second, m_titleInsets, contentHorizontalAlignment(),
        contentVerticalAlignment());
}

Rect Button::imageRectForContentRect(const Rect& contentRect) const
{
    return shiftByInsets(placeContent(contentRect).first, m_imageInsets, contentHorizontalAlignment(),
        contentVerticalAlignment());
}

void Button::layoutSubviews()
{
    Control::layoutSubviews();
    Rect b = bounds();
    Rect content = contentRectForBounds(b);
    if (m_backgroundView)
        m_backgroundView->setFrame(backgroundRectForBounds(b));
    if (m_imageView) {
        m_imageView->setFrame(imageRectForContentRect(content));
        // Filled content stretches the picture to its frame; otherwise it keeps its own size.
        bool fills = contentHorizontalAlignment() == ContentHorizontalAlignment::Fill
            || contentVerticalAlignment() == ContentVerticalAlignment::Fill;
        // Set on every layout, so a content mode given to imageView() from outside lasts only
        // until the next one.
        m_imageView->setContentMode(fills ? ContentMode::ScaleToFill : ContentMode::Center);
        m_imageView->setHidden(!currentImage());
    }
    if (m_titleLabel) {
        m_titleLabel->setFrame(titleRectForContentRect(content));
        m_titleLabel->setHidden(m_titleLabel->text().empty());
    }
}

// The proposed size is ignored. Widths add up and the taller part sets the height: an image of 20
// by 20 and a title of 60 by 18 give 80 by 20 before the content insets.
Size Button::sizeThatFits(Size) const
{
    Size image = imageSize();
    Size title = titleSize();
    Size content { image.width + title.width, std::max(image.height, title.height) };
    if (auto background = currentBackgroundImage()) {
        content.width = std::max(content.width, background->size().width);
        content.height = std::max(content.height, background->size().height);
    }
    return { ceilToPixel(content.width + m_contentInsets.horizontal()),
        ceilToPixel(content.height + m_contentInsets.vertical()) };
}

Size Button::intrinsicContentSize() const
{
    return sizeThatFits({});
}

std::string Button::accessibilityLabel() const
{
    // An explicit label wins; otherwise the spoken name follows the current state's title.
    if (auto& label = explicitAccessibilityLabel())
        return *label;
    return currentTitle();
}

AccessibilityTraits Button::accessibilityTraits() const
{
    return Control::accessibilityTraits() | AccessibilityTrait::Button;
}

} // namespace platform
