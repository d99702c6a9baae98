/*
 * Draws a button as one shape layer beneath a title and a picture that are made on first use.
 * Changes of style or corners are stored and followed by a layout request, and layoutSubviews()
 * then works out the shape's path and the places of title and picture. A touch goes through
 * setHighlighted(), which passes the state to title and picture and then calls one of two virtual
 * hooks to colour the shape.
 */
#include "rider/UI/RQFlatButton.h"

#include "rider/UI/LayerAdditions.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/ViewAdditions.h"

namespace rider {

using platform::Rect;

namespace {

// How far the bottom title (style 0) and the top picture sit from the edges.
constexpr double kStyle0Margin = 6;

struct TitleStyle {
    platform::Color color;
    platform::TextAlignment alignment;
    platform::Font font;
};

// Gives no value for an unknown style, in which case configureTitleLabel() leaves the title's look
// as it was.
std::optional<TitleStyle> titleStyle(int style)
{
    switch (style) {
    case 0:
        return TitleStyle { RQColor::tavoBlack40(), platform::TextAlignment::Center, RQFont::narrowNews10() };
    case 1:
    case 2:
        return TitleStyle { RQColor::tavoBlack60(), platform::TextAlignment::Left, RQFont::narrowNews13() };
    case 3:
        return TitleStyle { RQColor::tavoBlack60(), platform::TextAlignment::Center, RQFont::narrowNews10() };
    default:
        return std::nullopt;
    }
}

} // namespace

std::shared_ptr<RQFlatButton> RQFlatButton::create(const Rect& frame)
{
    return std::make_shared<RQFlatButton>(frame);
}

std::shared_ptr<RQFlatButton> RQFlatButton::create(const Rect& frame, unsigned roundedCorners)
{
    return std::make_shared<RQFlatButton>(frame, roundedCorners);
}

RQFlatButton::RQFlatButton(const Rect& frame)
    : Control(frame)
{
    setup();
    // Has to follow setup(), which makes the layer. Setting the path here gives the shape an
    // outline before any layout has run.
    withoutImplicitAnimation([this] { m_maskLayer->setPath(platform::Path::rect(bounds())); });
}

RQFlatButton::RQFlatButton(const Rect& frame, unsigned roundedCorners)
    : Control(frame)
    , m_roundedCorners(roundedCorners)
{
    // The path comes with the first layout.
    setup();
}

RQFlatButton::~RQFlatButton() = default;

// Shared by both constructors. The shape layer is added before any title or picture exists, so
// those end up above it. setStyle(0) finds neither of them yet and merely records the style and
// asks for layout.
void RQFlatButton::setup()
{
    setBackgroundColor(platform::Color::clear());
    m_maskLayer = platform::ShapeLayer::create();
    m_maskLayer->setFrame(bounds());
    m_maskLayer->setFillColor(RQColor::whiteColor());
    m_maskLayer->setStrokeColor(RQColor::tavoGrey80());
    m_maskLayer->setLineWidth(platform::Screen::main().hairlineWidth());
    layer()->addSublayer(m_maskLayer);
    setStyle(0);
    setIsAccessibilityElement(true);
    setAccessibilityTraits(platform::AccessibilityTrait::Button);
}

std::string RQFlatButton::title() const
{
    return m_titleLabel ? m_titleLabel->text() : std::string();
}

void RQFlatButton::setTitle(const std::string& title)
{
    if (!m_titleLabel) {
        m_titleLabel = platform::Label::create(bounds());
        m_titleLabel->setAutoresizingMask(
            platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
        m_titleLabel->setBackgroundColor(platform::Color::clear());
        if (!m_useSoftWhiteBackgroundTouchColor)
            m_titleLabel->setHighlightedTextColor(RQColor::whiteColor());
        // The button may have been dimmed before it had a title, so a new label takes up the
        // stored state.
        m_titleLabel->setAlpha(m_dimmed ? 0.3 : 1);
        addSubview(m_titleLabel);
        // Also requests the layout that replaces the label's provisional full-size frame.
        configureTitleLabel();
    }
    m_titleLabel->setText(title);
    setAccessibilityLabel(title);
}

void RQFlatButton::setTouchDownImage(
    std::shared_ptr<const platform::Image> touchDown, std::shared_ptr<const platform::Image> touchUp)
{
    // The size is taken when the image view is made. Later calls swap the pictures within that
    // size until setStyle() drops the view.
    if (!m_imageView) {
        m_imageView = platform::ImageView::create();
        m_imageView->setFrame({ {}, touchDown ? touchDown->size() : platform::Size {} });
        m_imageView->setAlpha(m_dimmed ? 0.3 : 1);
        addSubview(m_imageView);
        setNeedsLayout();
    }
    m_imageView->setImage(touchUp);
    m_imageView->setHighlightedImage(touchDown);
    // The pictures may be set in the middle of a touch, so the current state is applied at once.
    m_imageView->setHighlighted(isHighlighted());
    // The parameters are moved last because the lines above still read them.
    m_touchDownImage = std::move(touchDown);
    m_touchUpImage = std::move(touchUp);
}

void RQFlatButton::setStyle(int style)
{
    m_style = style;
    if (style == 2 || style == 3) {
        if (m_imageView)
            m_imageView->removeFromSuperview();
        m_imageView = nullptr;
        m_touchDownImage = nullptr;
        m_touchUpImage = nullptr;
    }
    configureTitleLabel();
}

void RQFlatButton::configureTitleLabel()
{
    if (auto look = titleStyle(m_style); look && m_titleLabel) {
        m_titleLabel->setTextColor(look->color);
        m_titleLabel->setTextAlignment(look->alignment);
        m_titleLabel->setFont(look->font);
    }
    // Requested even when there is no title, since the style also decides the corner radius and
    // the picture's place.
    setNeedsLayout();
}

void RQFlatButton::setRoundedCorners(unsigned corners)
{
    if (corners == m_roundedCorners)
        return;
    m_roundedCorners = corners;
    setNeedsLayout();
}

void RQFlatButton::setDimmed(bool dimmed)
{
    m_dimmed = dimmed;
    double alpha = dimmed ? 0.3 : 1;
    if (m_imageView)
        m_imageView->setAlpha(alpha);
    if (m_titleLabel)
        m_titleLabel->setAlpha(alpha);
}

void RQFlatButton::setHighlighted(bool highlighted)
{
    // The base class records the state first, so the hooks below already see the new value. They
    // run on every call, even if the state has not changed, so overrides must tolerate repeats.
    Control::setHighlighted(highlighted);
    if (m_imageView)
        m_imageView->setHighlighted(highlighted);
    if (m_titleLabel)
        m_titleLabel->setHighlighted(highlighted);
    if (highlighted)
        buttonDidTouchDown();
    else
        buttonDidTouchUp();
}

void RQFlatButton::buttonDidTouchDown()
{
    withoutImplicitAnimation([this] {
        m_maskLayer->setFillColor(
            m_useSoftWhiteBackgroundTouchColor ? RQColor::tavoGrey20() : RQColor::tavoAccentBlue100());
    });
}

void RQFlatButton::buttonDidTouchUp()
{
    withoutImplicitAnimation([this] { m_maskLayer->setFillColor(RQColor::whiteColor()); });
}

void RQFlatButton::layoutSubviews()
{
    Control::layoutSubviews();
    Rect b = bounds();
    double radius = m_style == 2 ? 3 : 4;
    // The radii below go clockwise, unlike the bit order, which has BottomLeft before BottomRight.
    // TopLeft | BottomRight (1 | 8 = 9) in style 0 gives 4, 0, 4, 0.
    auto corner = [&](unsigned bit) { return (m_roundedCorners & bit) ? radius : 0.0; };
    // The shape follows the bounds at once, as the view's own layer does.
    withoutImplicitAnimation([&] {
        m_maskLayer->setFrame(b);
        m_maskLayer->setPath(m_roundedCorners == 0
                ? platform::Path::rect(b)
                : platform::Path::roundedRect(b,
                    platform::CornerRadii { corner(RQRectCorner::TopLeft), corner(RQRectCorner::TopRight),
                        corner(RQRectCorner::BottomRight), corner(RQRectCorner::BottomLeft) }));
    });

    // Taken from the view's frame, not from the picture, so the placements below must pass the
    // same size on for the next layout.
    platform::Size picture = m_imageView ? m_imageView->frame().size : platform::Size {};
    switch (m_style) {
    case 0:
        if (m_imageView)
            m_imageView->setFrame(
                { (b.width() - picture.width) / 2, kStyle0Margin, picture.width, picture.height });
        if (m_titleLabel) {
            // One line of text is kept 6 points above the lower edge: in a button 60 high with a
            // line height of 12, the title starts at 60 - 6 - 12 = 42.
            double line = m_titleLabel->font().lineHeight();
            m_titleLabel->setFrame({ 0, b.height() - kStyle0Margin - line, b.width(), line });
        }
        break;
    case 1:
        // The picture is centred in a 25-point column 12 points from the left edge.
        if (m_imageView)
            m_imageView->setFrame({ (25 - picture.width) * 0.5 + 12, (b.height() - picture.height) / 2,
                picture.width, picture.height });
        // The picture column ends at 12 + 25 = 37, so the title starts 8 points after it. Taking
        // 57 off the width leaves 12 points on the right: at a width of 160 the title runs from 45
        // to 148.
        if (m_titleLabel)
            m_titleLabel->setFrame({ 45, 0, b.width() - 57, b.height() });
        break;
    // One frame serves both styles, since titleStyle() already made the text left-aligned or
    // centred.
    case 2:
    case 3:
        if (m_titleLabel)
            m_titleLabel->setFrame({ 10, 0, b.width() - 20, b.height() });
        break;
    default:
        break;
    }
    if (m_imageView)
        alignFrame(*m_imageView);
}

} // namespace rider
