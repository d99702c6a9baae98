/*
 * Places a text label and an optional surge icon as one centred line. Setters that affect
 * geometry, the text and the icon's visibility, only request a layout, and layoutSubviews then
 * computes both frames afresh from the current bounds. Colour setters go through updateColors
 * instead and need no layout. Whether the icon shows is stored nowhere but in the icon view's
 * hidden flag.
 */
#include "rider/Request/RQVehicleSelectionSliderLabelView.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/ViewAdditions.h"

#include <cmath>

namespace rider {

namespace {

constexpr double kIconGap = 3;
constexpr double kTextOverhang = 3;
// The surge icon of a stop that has no vehicle near stays faintly visible.
constexpr double kUnavailableIconOpacity = 44.0 / 255.0;

} // namespace

std::shared_ptr<RQVehicleSelectionSliderLabelView> RQVehicleSelectionSliderLabelView::create(
    const platform::Rect& frame, double fontSize)
{
    auto view = std::make_shared<RQVehicleSelectionSliderLabelView>(Passkey {}, frame, fontSize);
    view->addSubview(view->m_surgeIcon);
    view->addSubview(view->m_label);
    return view;
}

RQVehicleSelectionSliderLabelView::RQVehicleSelectionSliderLabelView(Passkey, const platform::Rect& frame, double fontSize)
    : View(frame)
    , m_surgeIcon(platform::ImageView::create(platform::Image::named("surge_icon_black")))
    , m_label(platform::Label::create(bounds()))
{
    setUserInteractionEnabled(false);
    m_surgeIcon->setHidden(true);
    m_label->setBackgroundColor(platform::Color::clear());
    m_label->setFont(RQFont::narrowNewsWithFontSize(fontSize));
    m_label->setTextAlignment(platform::TextAlignment::Center);
    m_label->setAdjustsFontSizeToFitWidth(true);
    // Comes last because it writes to both the icon and the label, using the default availability
    // and no colour override.
    updateColors();
}

RQVehicleSelectionSliderLabelView::~RQVehicleSelectionSliderLabelView() = default;

std::string RQVehicleSelectionSliderLabelView::text() const
{
    return m_label->text();
}

void RQVehicleSelectionSliderLabelView::setText(const std::string& text)
{
    m_label->setText(text);
    // With the icon showing, its position depends on the text's width, so new text moves both.
    setNeedsLayout();
}

platform::Font RQVehicleSelectionSliderLabelView::font() const
{
    return m_label->font();
}

void RQVehicleSelectionSliderLabelView::setTextColor(std::optional<platform::Color> color)
{
    m_textColor = std::move(color);
    updateColors();
}

void RQVehicleSelectionSliderLabelView::setIsAvailable(bool available)
{
    m_isAvailable = available;
    updateColors();
}

bool RQVehicleSelectionSliderLabelView::isSurgeIconVisible() const
{
    return !m_surgeIcon->isHidden();
}

void RQVehicleSelectionSliderLabelView::setSurgeIconVisible(bool visible)
{
    // An unchanged value returns early and so requests no layout.
    if (visible == isSurgeIconVisible())
        return;
    m_surgeIcon->setHidden(!visible);
    setNeedsLayout();
}

void RQVehicleSelectionSliderLabelView::updateColors()
{
    // The icon's opacity follows availability even when a set text colour overrides the label's
    // own colours.
    m_surgeIcon->setAlpha(m_isAvailable ? 1.0 : kUnavailableIconOpacity);
    if (m_textColor)
        m_label->setTextColor(*m_textColor);
    else
        m_label->setTextColor(m_isAvailable ? RQColor::tavoBlack80() : RQColor::tavoGrey80());
}

void RQVehicleSelectionSliderLabelView::layoutSubviews()
{
    View::layoutSubviews();
    const auto b = bounds();
    // The text may reach a little above and below the 11-point line: descenders are not cut.
    const platform::Rect line { 0, -kTextOverhang, b.size.width, b.size.height + 2 * kTextOverhang };
    // With no icon the label takes the full width and centres its text itself. For a height of 11
    // the frame starts at -3 and is 17 high, so the middle stays at 5.5.
    m_label->setFrame(line);
    if (m_surgeIcon->isHidden())
        return;
    // Icon and text are centred together as one line.
    const auto iconSize = m_surgeIcon->image() ? m_surgeIcon->image()->size() : platform::Size {};
    // The text gets at most what icon and gap leave over, and never a negative width. In 100
    // points with a 10-point icon, text measuring 120 is held to 87 and the label shrinks its font
    // to fit.
    const double textWidth = std::min(platform::TextLayout::measure(m_label->text(), m_label->font()).width,
        std::max(0.0, b.size.width - iconSize.width - kIconGap));
    // With the same icon and 40-point text the line is 53 wide: the icon starts at 23.5, the text
    // at 36.5 and ends at 76.5, leaving 23.5 on both sides.
    const double iconX = (b.size.width - (textWidth + iconSize.width + kIconGap)) / 2;
    m_surgeIcon->setFrame({ iconX, (b.size.height - iconSize.height) / 2, iconSize.width, iconSize.height });
    // Rounding the width up keeps a fraction of a point from making the label shrink text that
    // fits.
    m_label->setFrame({ iconX + iconSize.width + kIconGap, line.origin.y, std::ceil(textWidth), line.size.height });
    alignFrame(*m_surgeIcon);
    alignFrame(*m_label);
}

} // namespace rider
