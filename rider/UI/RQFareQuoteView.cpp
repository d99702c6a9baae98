/*
 * Builds the pin, bubble layers, labels and icon once, then refits them to each new fare and
 * tagline. buildParts() ends with an empty quote, so a new view starts as the pin alone. Later
 * quotes reach fillBubble(), which either hides the bubble or measures the texts, derives the
 * width from them and places every part from that width. The bubble's layers lie beneath the
 * labels and icon, which are separate subviews, so the two groups use different origins.
 */
#include "rider/UI/RQFareQuoteView.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/LayerAdditions.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/TextAdditions.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"

#include <algorithm>
#include <cmath>

namespace rider {

namespace {

constexpr double kFareQuoteBodyHeight = 30;
constexpr double kFareQuoteCorner = 6;
constexpr double kFareQuoteIconGap = 5;

// Rounds only the top corners, with the same curves as bubblePath(), so the band follows the
// bubble's upper outline. Its lower edge is straight because the fare area continues below it.
platform::Path fareQuoteTaglineBandPath(double width, double height)
{
    platform::Path band;
    band.moveTo({ 0, kFareQuoteCorner });
    band.curveTo({ 0, 0 }, { 0, 0 }, { kFareQuoteCorner, 0 });
    band.lineTo({ width - kFareQuoteCorner, 0 });
    band.curveTo({ width, 0 }, { width, 0 }, { width, kFareQuoteCorner });
    band.lineTo({ width, height });
    band.lineTo({ 0, height });
    band.close();
    return band;
}

} // namespace

RQFareQuoteView::RQFareQuoteView() = default;

std::shared_ptr<RQFareQuoteView> RQFareQuoteView::create()
{
    auto view = std::make_shared<RQFareQuoteView>();
    view->buildParts();
    return view;
}

RQFareQuoteView::~RQFareQuoteView() = default;

void RQFareQuoteView::buildParts()
{
    // One device pixel in points, for example 0.5 on a screen of scale 2.
    const double pixel = 1 / platform::Screen::main().scale();
    m_pinImageView = platform::ImageView::create(platform::Image::named("pin_red.png"));
    addSubview(m_pinImageView);
    // The pin's picture sets the first width, and its lower edge then goes to the bottom of the
    // view, leaving the upper part for the bubble.
    setFrame({ 0, 0, rider::width(*m_pinImageView), kHeight });
    setBottom(*m_pinImageView, kHeight);

    const double viewWidth = frame().width();
    m_backgroundLayer = platform::ShapeLayer::create();
    m_backgroundLayer->setStrokeColor(RQColor::tavoGrey120());
    m_backgroundLayer->setFillColor(platform::Color::white().withAlpha(0.96));
    m_backgroundLayer->setFrame({ 0, 0, viewWidth, kFareQuoteBodyHeight });
    m_backgroundLayer->setLineWidth(pixel);
    m_backgroundLayer->setShadowColor(platform::Color::black());
    m_backgroundLayer->setShadowOpacity(0.35);
    m_backgroundLayer->setShadowRadius(3);
    m_backgroundLayer->setShadowOffset({ 0, 1 });
    layer()->addSublayer(m_backgroundLayer);

    m_taglineLayer = platform::ShapeLayer::create();
    m_taglineLayer->setStrokeColor(RQColor::tavoGrey120());
    m_taglineLayer->setFillColor(RQColor::tavoGrey20());
    m_taglineLayer->setFrame({ 0, 0, viewWidth, kTaglineHeight });
    m_taglineLayer->setLineWidth(pixel);
    // As a sublayer of the background, the band is placed in the bubble's coordinates and
    // disappears whenever the background is hidden.
    m_backgroundLayer->addSublayer(m_taglineLayer);

    // Width and position are provisional, but the height of 20 stays and is what fillBubble()
    // centres in the fare area.
    m_fareLabel = platform::Label::create({ 0, 0, viewWidth, 20 });
    m_fareLabel->setFont(RQFont::h2());
    m_fareLabel->setTextColor(RQColor::tavoBlack80());
    m_fareLabel->setTextAlignment(platform::TextAlignment::Center);
    m_fareTaglineLabel = platform::Label::create({ 0, 0, viewWidth, 20 });
    m_fareTaglineLabel->setTextAlignment(platform::TextAlignment::Center);
    m_infoImageView = platform::ImageView::create(platform::Image::named("pin_fare_quote_info_icon.png"));
    addSubview(m_fareLabel);
    addSubview(m_fareTaglineLabel);
    addSubview(m_infoImageView);

    // Read as one element: the fare and its tagline.
    setIsAccessibilityElement(true);
    setAccessibilityLabel(RQSharedLocalizationRider()->localizationForStringKey("eta_abbr"));
    setFareQuote(std::nullopt, std::nullopt);
}

// Runs clockwise from the left edge. Both control points of each curve sit on the corner itself,
// which pulls the curve towards it. The pointer goes below the body: with w = 100 and h = 30 its
// tip is at (50, 35), so the layer's frame needs 5 points more than the body height.
platform::Path RQFareQuoteView::bubblePath(double w, double h)
{
    platform::Path path;
    path.moveTo({ 0, kFareQuoteCorner });
    path.curveTo({ 0, 0 }, { 0, 0 }, { kFareQuoteCorner, 0 });
    path.lineTo({ w - kFareQuoteCorner, 0 });
    path.curveTo({ w, 0 }, { w, 0 }, { w, kFareQuoteCorner });
    path.lineTo({ w, h - kFareQuoteCorner });
    path.curveTo({ w, h }, { w, h }, { w - kFareQuoteCorner, h });
    path.lineTo({ w / 2 + 5, h });
    path.lineTo({ w / 2, h + 5 });
    path.lineTo({ w / 2 - 5, h });
    path.lineTo({ kFareQuoteCorner, h });
    path.curveTo({ 0, h }, { 0, h }, { 0, h - kFareQuoteCorner });
    path.close();
    return path;
}

void RQFareQuoteView::setFareQuote(const std::optional<std::string>& fareQuote, const std::optional<std::string>& tagLine)
{
    // The map shows the pin as a still picture of itself, taken at once: the bubble's layers
    // change without their implicit animations, or the picture would catch them at the start.
    withoutImplicitAnimation([&] { fillBubble(fareQuote, tagLine); });
}

void RQFareQuoteView::fillBubble(const std::optional<std::string>& fareQuote, const std::optional<std::string>& tagLine)
{
    // The origin is kept through every refit, so a change of width moves the pin's centre within
    // the parent, and an owner that ties the pin to a spot has to position the view again.
    const platform::Rect frame = this->frame();
    const double pinWidth = rider::width(*m_pinImageView);
    // Only a missing fare hides the bubble; an empty string still counts as a quote.
    if (!fareQuote) {
        setFrame({ frame.x(), frame.y(), pinWidth, frame.height() });
        m_pinImageView->setFrame({ 0, frame.height() - rider::height(*m_pinImageView), pinWidth, rider::height(*m_pinImageView) });
        m_fareTaglineLabel->setHidden(true);
        m_infoImageView->setHidden(true);
        m_fareLabel->setHidden(true);
        m_backgroundLayer->setHidden(true);
        m_fareLabel->setText("");
        m_fareTaglineLabel->setAttributedText(std::nullopt);
        // Clears the previous quote so that a screen reader does not go on reading it.
        setAccessibilityValue(std::string());
        return;
    }

    double taglineWidth = 0;
    double band = 0;
    // An empty tagline is treated like a missing one and gets no band.
    const bool hasTagline = tagLine && !tagLine->empty();
    if (hasTagline) {
        const auto text = attributedStringWithBoldFont(*tagLine, RQFont::navBarButtonText(), RQColor::tavoAccentBlue120(),
            RQFont::navBarButtonText(), RQColor::tavoBlack60());
        m_fareTaglineLabel->setAttributedText(text);
        m_taglineLayer->setHidden(false);
        m_fareTaglineLabel->setHidden(false);
        // Measured only after the text is set, since the size depends on it, and rounded up so
        // that a fraction of a point does not cut the text short.
        taglineWidth = std::ceil(m_fareTaglineLabel->intrinsicContentSize().width);
        band = kTaglineHeight;
    } else {
        m_fareTaglineLabel->setText("");
        m_taglineLayer->setHidden(true);
        m_fareTaglineLabel->setHidden(true);
    }
    m_infoImageView->setHidden(false);
    m_fareLabel->setHidden(false);
    m_backgroundLayer->setHidden(false);

    const double fareWidth = platform::TextLayout::measure(*fareQuote, m_fareLabel->font()).width;
    const double iconWidth = rider::width(*m_infoImageView);
    // The wider row decides. With a fare of 50, an icon of 12 and a tagline of 100, this is
    // max(62, 100) + 20 = 120, and the view becomes 130 wide. The gap between fare and icon is not
    // added here; it comes out of the 20 points of margin.
    const double innerWidth = std::max(fareWidth + iconWidth, taglineWidth) + 20;
    const double viewHeight = kHeight + band;
    setFrame({ frame.x(), frame.y(), innerWidth + 10, viewHeight });
    // With a tagline the body is 20 + 30 = 50 high in a view of 88; without one it is 30 in a view
    // of 68.
    const double bodyHeight = band + kFareQuoteBodyHeight;

    // The bubble is inset by 5 on both sides, and the extra 5 in height holds the pointer.
    m_backgroundLayer->setFrame({ 5, 0, innerWidth, bodyHeight + 5 });
    m_backgroundLayer->setPath(bubblePath(innerWidth, bodyHeight));
    if (hasTagline) {
        m_taglineLayer->setFrame({ 0, 0, innerWidth, kTaglineHeight });
        m_taglineLayer->setPath(fareQuoteTaglineBandPath(innerWidth, kTaglineHeight));
        // The label belongs to the view, so it starts at 5 to match the bubble, while the band
        // above starts at 0 inside the background layer.
        m_fareTaglineLabel->setFrame({ 5, 0, innerWidth, kTaglineHeight });
    }

    const double viewWidth = innerWidth + 10;
    m_fareLabel->setText(*fareQuote);
    // Centres fare, gap and icon as one group: in a view of 130 with widths 50, 5 and 12, the fare
    // starts at (130 - 67) / 2 = 31.5.
    const double fareX = (viewWidth - (fareWidth + kFareQuoteIconGap + iconWidth)) * 0.5;
    m_fareLabel->setFrame({ fareX, band + (kFareQuoteBodyHeight - rider::height(*m_fareLabel)) * 0.5, fareWidth, rider::height(*m_fareLabel) });
    const double iconHeight = rider::height(*m_infoImageView);
    // Placed from the fare label's right edge, so the label's frame has to be set first.
    m_infoImageView->setFrame({ right(*m_fareLabel) + kFareQuoteIconGap, band + (kFareQuoteBodyHeight - iconHeight) * 0.5, iconWidth, iconHeight });
    alignFrame(*m_infoImageView);

    const double pinHeight = rider::height(*m_pinImageView);
    // The bubble's pointer is at 5 + innerWidth / 2, which is also the middle of the view, so
    // centring the pin lines the two up.
    m_pinImageView->setFrame({ (viewWidth - pinWidth) * 0.5, viewHeight - pinHeight, pinWidth, pinHeight });

    std::string value = *fareQuote;
    // Read back from the label rather than from tagLine, so the spoken value matches the text on
    // display.
    if (hasTagline)
        value += ", " + m_fareTaglineLabel->text();
    setAccessibilityValue(value);
}

} // namespace rider
