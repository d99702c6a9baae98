/*
 * Builds and lays out a header with a round picture above a centred caption, in a light or a dark
 * look. The factory function creates the view, has it add its picture and caption, and then turns
 * off touches and sets the shadow. Layout dereferences both subviews, so the content has to be
 * added before the first layout pass.
 */
#include "rider/App/RQAvatarHeaderStandIn.h"

#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

#include <algorithm>

namespace rider {

namespace {

constexpr double kHeaderRingSize = 72;
constexpr double kHeaderLabelGap = 10;
constexpr double kHeaderSideRoom = 20;

} // namespace

RQAvatarHeaderStandIn::RQAvatarHeaderStandIn(unsigned style)
    : m_light(style == 1)
{
}

void RQAvatarHeaderStandIn::addContent()
{
    const bool light = m_light;
    setBackgroundColor(light ? platform::Color::white() : RQColor::tavoBlack95());
    m_imageView = platform::ImageView::create(platform::Image::named("avatar"));
    // Half of the 72-point side, 36, turns the square picture into a circle; the clipping set
    // below cuts the image to it.
    m_imageView->layer()->setCornerRadius(kHeaderRingSize / 2);
    m_imageView->layer()->setBorderWidth(2);
    m_imageView->layer()->setBorderColor(light ? RQColor::tavoGrey40() : RQColor::tavoBlack60());
    m_imageView->setClipsToBounds(true);
    addSubview(m_imageView);
    m_label = platform::Label::create();
    m_label->setFont(RQFont::paragraphText());
    m_label->setTextColor(light ? RQColor::tavoBlack80() : RQColor::tavoGrey20());
    m_label->setTextAlignment(platform::TextAlignment::Center);
    m_label->setNumberOfLines(0);
    addSubview(m_label);
}

void RQAvatarHeaderStandIn::setUnderneathStatusBar(bool underneath)
{
    m_underneathStatusBar = underneath;
    setNeedsLayout();
}

void RQAvatarHeaderStandIn::layoutSubviews()
{
    platform::View::layoutSubviews();
    const auto b = bounds();
    const double labelWidth = std::max(0.0, b.width() - 2 * kHeaderSideRoom);
    const auto labelSize = m_label->sizeThatFits({ labelWidth, b.height() });
    // The caption gets at most what the picture and the gap leave: in a height of 160 that is 160
    // - 72 - 10 = 78, and in a height under 82 it is 0 rather than negative.
    const double labelHeight = std::min(labelSize.height, std::max(0.0, b.height() - kHeaderRingSize - kHeaderLabelGap));
    const double content = kHeaderRingSize + kHeaderLabelGap + labelHeight;
    // With a caption 20 high in that height of 160, the content is 102 high and starts at 29, or
    // at 39 under the status bar.
    const double top = (b.height() - content) / 2 + (m_underneathStatusBar ? 10 : 0);
    m_imageView->setFrame({ (b.width() - kHeaderRingSize) / 2, top, kHeaderRingSize, kHeaderRingSize });
    m_label->setFrame({ kHeaderSideRoom, top + kHeaderRingSize + kHeaderLabelGap, labelWidth, labelHeight });
}

std::shared_ptr<RQAvatarHeaderStandIn> RQMakeGuestAvatarHeader(unsigned style)
{
    auto header = std::make_shared<RQAvatarHeaderStandIn>(style);
    header->addContent();
    header->setUserInteractionEnabled(false);
    auto* layer = header->layer().get();
    layer->setShadowColor(platform::Color::black());
    layer->setShadowOffset({ 0, 1 });
    layer->setShadowOpacity(0.1);
    layer->setShadowRadius(1);
    return header;
}

} // namespace rider
