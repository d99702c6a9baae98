/*
 * Draws a round photo inside two rings above a caption and keeps the group centred in the control.
 * create() builds the view tree once: the photo sits in the inner ring, that in the outer ring,
 * and the outer ring and caption share one centring view. layoutSubviews() then derives every
 * frame from the header's bounds and the caption's size. The normal and highlighted colours are
 * stored apart, and each change to them or to the touch state repaints from the pair.
 */
#include "rider/Account/RQAvatarHeaderView.h"

#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

#include <algorithm>
#include <cmath>

namespace rider {

namespace {

// lookOfStyle() fills these by position, so reordering the fields means reordering both of its
// lists.
struct AvatarHeaderLook {
    platform::Color background;
    platform::Color highlightedBackground;
    platform::Color outerRing;
    platform::Color innerRing;
    platform::Color text;
};

AvatarHeaderLook lookOfStyle(unsigned style)
{
    if (style == 1)
        return { RQColor::whiteColor(), RQColor::tavoGrey20(), RQColor::tavoGrey20(), RQColor::tavoGrey80(), RQColor::tavoBlack80() };
    return { RQColor::tavoBlack95(), RQColor::tavoBlack90(), RQColor::tavoBlack60(), RQColor::tavoBlack100(), RQColor::tavoGrey20() };
}

std::shared_ptr<platform::View> makeRing(const platform::Color& border)
{
    auto ring = platform::View::create();
    ring->setUserInteractionEnabled(false);
    ring->setClipsToBounds(true);
    ring->layer()->setBorderWidth(1);
    ring->layer()->setBorderColor(border);
    return ring;
}

} // namespace

// Use this rather than the constructor alone: the subviews exist only after build(), and
// layoutSubviews() uses them without a null check.
std::shared_ptr<RQAvatarHeaderView> RQAvatarHeaderView::create(unsigned style, const platform::Rect& frame)
{
    auto header = std::make_shared<RQAvatarHeaderView>(style, frame);
    header->build();
    return header;
}

// Any style but 1 is stored as 0, so style() reports the look actually used; 7 gives 0.
RQAvatarHeaderView::RQAvatarHeaderView(unsigned style, const platform::Rect& frame)
    : platform::Control(frame)
    , m_style(style == 1 ? 1 : 0)
{
}

RQAvatarHeaderView::~RQAvatarHeaderView() = default;

void RQAvatarHeaderView::build()
{
    const auto look = lookOfStyle(m_style);
    // Set without a repaint, since the setBackgroundColor() call that ends build() paints with
    // both colours known.
    m_highlightedBackgroundColor = look.highlightedBackground;

    // The centring view only places the rings and the caption: touches go to the header.
    m_centeringView = platform::View::create();
    m_centeringView->setUserInteractionEnabled(false);
    addSubview(m_centeringView);

    m_outerRingView = makeRing(look.outerRing);
    m_centeringView->addSubview(m_outerRingView);
    m_innerRingView = makeRing(look.innerRing);
    m_outerRingView->addSubview(m_innerRingView);

    m_imageView = platform::ImageView::create(platform::Image::named("avatar"));
    m_imageView->setContentMode(platform::ContentMode::ScaleAspectFill);
    m_imageView->setClipsToBounds(true);
    m_innerRingView->addSubview(m_imageView);

    m_label = platform::Label::create();
    m_label->setFont(RQFont::paragraphText());
    m_label->setTextColor(look.text);
    m_label->setTextAlignment(platform::TextAlignment::Center);
    m_label->setNumberOfLines(0);
    m_centeringView->addSubview(m_label);

    setBackgroundColor(look.background);
}

void RQAvatarHeaderView::setHighlightedBackgroundColor(const platform::Color& color)
{
    m_highlightedBackgroundColor = color;
    updateBackgroundColor();
}

// During a touch the new colour is only remembered; it shows once the highlight ends.
void RQAvatarHeaderView::setBackgroundColor(const platform::Color& color)
{
    m_normalBackgroundColor = color;
    updateBackgroundColor();
}

void RQAvatarHeaderView::setHighlighted(bool highlighted)
{
    // The base class goes first, because updateBackgroundColor() reads the state back through
    // isHighlighted().
    platform::Control::setHighlighted(highlighted);
    updateBackgroundColor();
}

void RQAvatarHeaderView::updateBackgroundColor()
{
    // The call names the base view's setter on purpose. This class's own setter would store the
    // highlighted colour as the normal one and call back here without end.
    platform::View::setBackgroundColor(isHighlighted() ? m_highlightedBackgroundColor : m_normalBackgroundColor);
}

void RQAvatarHeaderView::setUnderneathStatusBar(bool underneath)
{
    m_underneathStatusBar = underneath;
    setNeedsLayout();
}

void RQAvatarHeaderView::layoutSubviews()
{
    platform::Control::layoutSubviews();
    const auto bounds = this->bounds();
    // For a 320 by 215 header the ring is 215 * 16 / 43 = 80 and the caption may be 280 wide.
    const double ring = std::round(bounds.height() * kRingHeightShare);
    // The caption may take the header's width but for the side margins, and no less than the ring.
    const double widest = std::max(ring, bounds.width() - 2 * kSideMargin);
    const auto text = m_label->sizeThatFits({ widest, bounds.height() });
    // Sizes are rounded up so the caption is not cut by a fraction of a point. Text of 100.4 by
    // 20.2 gives a label 101 wide and a group 101 by 80 + 10 + 21 = 111, placed at x 110 and y 52,
    // or y 62 under the status bar.
    const double labelWidth = std::min(widest, std::ceil(text.width));
    const double width = std::max(ring, labelWidth);
    const double height = ring + kLabelGap + std::ceil(text.height);
    const double shift = m_underneathStatusBar ? kStatusBarShift : 0;
    m_centeringView->setFrame(platform::Rect(std::round((bounds.width() - width) / 2),
        std::round((bounds.height() - height) / 2 + shift), width, height));

    // Each frame is in its parent's coordinates: the outer ring and caption are centred within the
    // group, the inner ring is inset within the outer one. A ring of 80 leaves an inner ring of
    // 76.
    m_outerRingView->setFrame(platform::Rect(std::round((width - ring) / 2), 0, ring, ring));
    const double inner = ring - 2 * kInnerRingInset;
    m_innerRingView->setFrame(platform::Rect(kInnerRingInset, kInnerRingInset, inner, inner));
    // The photo starts half a border's width in, so a border of 1 makes it 75 wide inside an inner
    // ring of 76. Changing the border in makeRing() resizes the photo as well.
    const double photoInset = m_innerRingView->layer()->borderWidth() / 2;
    m_imageView->setFrame(platform::Rect(photoInset, photoInset, inner - 2 * photoInset, inner - 2 * photoInset));
    m_label->setFrame(platform::Rect(std::round((width - labelWidth) / 2), ring + kLabelGap, labelWidth, std::ceil(text.height)));

    // Circles: each corner radius is half the view's width.
    for (platform::View* circle : { m_outerRingView.get(), m_innerRingView.get(), static_cast<platform::View*>(m_imageView.get()) })
        circle->layer()->setCornerRadius(circle->bounds().width() / 2);
}

} // namespace rider
