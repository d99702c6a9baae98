/*
 * Nests a solid view in a shadowed panel image, and the message label and the spinner or icon in
 * the solid view. buildParts() creates the views in that order and ends with setStyle() and
 * setText(), which need them in place. Afterwards setText() resizes only the panel, and the
 * autoresizing masks carry the change inwards. Taps anywhere on the overlay go to a weakly held
 * delegate.
 */
#include "rider/UI/RQLoadingView.h"

#include "rider/UI/ImageAdditions.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQSpinnerView.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Locale.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace rider {

using namespace platform::AutoresizingMask;

namespace {

// The panel's top lies at this share of the covered area's bottom edge in the superview.
constexpr double kPanelTopShare = 0.285;
// The extra panel sizes below count this inset on both sides as 24, and the text's side margins,
// twice kTextX, as 30. Change them together.
constexpr double kShadowInset = 12;
constexpr double kTextX = 15;
constexpr double kTextBelowMiddle = 22;
constexpr double kTextLineHeight = 18;
constexpr double kTextWidthLimit = 180;
// With the extra 54 this gives 146, the panel's first width, so a short message does not make the
// panel narrower.
constexpr double kMinimumTextWidth = 92;
// Panel width beyond the text's: the text's side margins and the shadow's.
constexpr double kPanelExtraWidth = 30 + 24;
// Panel height beyond the text's bottom: the shadow and the space under the text.
constexpr double kPanelExtraHeight = 24 + 21;
constexpr double kAccessoryY = 32;

} // namespace

std::shared_ptr<RQLoadingView> RQLoadingView::create(
    const platform::Rect& frame, int style, std::optional<std::string> text, bool showBackground)
{
    auto view = std::make_shared<RQLoadingView>(Passkey(), frame);
    view->buildParts(style, std::move(text), showBackground);
    return view;
}

RQLoadingView::RQLoadingView(Passkey, const platform::Rect& frame)
    : View(frame)
{
}

RQLoadingView::~RQLoadingView() = default;

void RQLoadingView::buildParts(int style, std::optional<std::string> text, bool showBackground)
{
    const platform::Rect area = frame();
    if (showBackground) {
        auto backdrop = platform::ImageView::create(resizableImageNamed("loading_background", { 72, 72, 0, 0 }));
        backdrop->setFrame(bounds());
        backdrop->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        backdrop->setAlpha(0.5);
        addSubview(backdrop);
    }

    m_panelView = platform::ImageView::create(resizableImageNamed("loading_shadow", { 14, 14, 14, 14 }));
    // The share is taken in the superview's coordinates, then the overlay's own top is subtracted
    // to get a local y. An overlay at y 64 and 600 high gives 0.285 * 664 - 64, about 125.
    m_panelView->setFrame(
        { 0, kPanelTopShare * (area.minY() + area.height()) - area.minY(), kPanelSide, kPanelSide });
    alignFrame(*m_panelView);
    addSubview(m_panelView);

    // The solid part starts 122 points square (146 - 24). Its flexible width and height keep the
    // 12-point rim for the shadow as the panel grows.
    m_solidView = platform::View::create(m_panelView->bounds().insetBy(kShadowInset, kShadowInset));
    m_solidView->setBackgroundColor(RQColor::tavoBlack80());
    m_solidView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_panelView->addSubview(m_solidView);

    const double solidWidth = m_solidView->bounds().width();
    m_textLabel = platform::Label::create({ kTextX, m_solidView->bounds().height() / 2 + kTextBelowMiddle,
        solidWidth - 2 * kTextX, kTextLineHeight });
    m_textLabel->setBackgroundColor(RQColor::clearColor());
    m_textLabel->setFont(RQFont::narrowNews13());
    m_textLabel->setTextColor(RQColor::whiteColor());
    m_textLabel->setTextAlignment(platform::TextAlignment::Center);
    m_textLabel->setNumberOfLines(0);
    // The label's margins stay fixed, so it gains exactly the width and height that the panel
    // gains in setText().
    m_textLabel->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    alignFrame(*m_textLabel);
    m_solidView->addSubview(m_textLabel);

    auto tap = platform::TapGestureRecognizer::create();
    tap->addTarget(this, &RQLoadingView::didTap);
    addGestureRecognizer(tap);

    setStyle(style);
    // A nullopt equals the initial m_text, so setText() returns at once and the panel keeps its
    // first frame. An empty string differs from it and does lay the panel out.
    setText(std::move(text));
}

void RQLoadingView::setStyle(int style)
{
    m_style = style;
    std::shared_ptr<platform::View> accessory;
    if (style == kStyleSpinner) {
        const platform::Size size = RQSpinnerView::unscaledSize();
        accessory = RQSpinnerView::create({ 0, 0, size.width, size.height });
    } else if (style == kStyleSuccess || style == kStyleFailure) {
        auto icon = platform::ImageView::create(platform::Image::named(style == kStyleSuccess ? "success_icon" : "fail_icon"));
        // The icon needs its natural size before its frame is read for centring below.
        icon->sizeToFit();
        accessory = icon;
    }
    if (!accessory)
        return; // An unknown style keeps what is shown.
    if (m_accessoryView)
        m_accessoryView->removeFromSuperview();
    m_accessoryView = accessory;
    const platform::Size size = accessory->frame().size;
    accessory->setFrame(
        { (m_solidView->bounds().width() - size.width) / 2, kAccessoryY, size.width, size.height });
    // Flexible side margins keep the accessory centred when the panel widens, and the flexible
    // bottom margin holds its top at kAccessoryY when the panel grows taller.
    accessory->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleBottomMargin);
    alignFrame(*accessory);
    m_solidView->addSubview(accessory);
}

void RQLoadingView::setText(std::optional<std::string> text)
{
    // Texts are values here: the same text again needs no new layout.
    if (text == m_text)
        return;
    m_text = std::move(text);
    const std::string shown = m_text ? platform::Locale::current().uppercaseString(*m_text) : std::string();
    m_textLabel->setText(shown);

    // Up to whole pixels: the panel is then aligned to pixels, and a text whose room was rounded
    // down by a fraction would wrap into one line more than its label holds, and be cut off.
    const double scale = platform::Screen::main().scale();
    // At scale 2 a length of 100.2 is 200.4 pixels and becomes 201, or 100.5 points. The small
    // subtraction stops floating-point noise from adding a pixel to a length that is already
    // whole.
    const auto upToPixels = [scale](double length) { return std::ceil(length * scale - 1e-6) / scale; };
    const platform::Size natural = platform::TextLayout::measure(shown, m_textLabel->font(), kTextWidthLimit);
    const platform::Size measured { upToPixels(natural.width), upToPixels(natural.height) };
    const double textWidth = std::max(measured.width, kMinimumTextWidth);
    const double panelWidth = textWidth + kPanelExtraWidth;
    const double panelHeight = m_textLabel->frame().minY() + measured.height + kPanelExtraHeight;
    m_panelView->setFrame(
        { (bounds().width() - panelWidth) / 2, m_panelView->frame().minY(), panelWidth, panelHeight });
    alignFrame(*m_panelView);
}

void RQLoadingView::setOffsetY(float offset)
{
    // Offsets add up: two calls with 10 move the panel by 20. setText() reuses the panel's current
    // top, so a shift outlasts a change of message.
    setY(*m_panelView, y(*m_panelView) + offset);
}

void RQLoadingView::didTap()
{
    // Locking keeps the delegate alive for the length of the call; if it is already gone, the tap
    // has no effect.
    if (auto delegate = m_delegate.lock())
        delegate->loadingViewDidTap(*this);
}

} // namespace rider
