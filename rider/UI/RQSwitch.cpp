/*
 * Draws a sliding on/off control and turns touches into state changes. Two track pictures lie on
 * top of each other, and setFractionOn() places the handle, the visible width of the upper picture
 * and both captions from one number between 0 and 1. A programmatic change goes straight through
 * setOn(), while a touch runs through the tracking methods and ends in touchFinished(), which asks
 * the delegate, settles the handle and sends the event. The geometry depends on the current width,
 * so a change of caption goes through sizeToFit(), which places the handle again.
 */
#include "rider/UI/RQSwitch.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Locale.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rider {

using platform::AutoresizingMask::FlexibleBottomMargin;
using platform::AutoresizingMask::FlexibleHeight;
using platform::AutoresizingMask::FlexibleTopMargin;
using platform::AutoresizingMask::FlexibleWidth;

namespace {

// Starting width, used until the captions have been measured.
constexpr double kSwitchWidth = 65;
// Room for the handle beside the longer caption.
constexpr double kCaptionInset = 18;
constexpr double kTrackCornerRadius = 11;
constexpr platform::Duration kToggleDuration = std::chrono::milliseconds(250);

// Interaction is off here and on the track, so that touches reach the switch itself and its
// tracking methods.
std::shared_ptr<platform::View> makeClippingContainer(const platform::Rect& bounds)
{
    auto container = platform::View::create(bounds);
    container->setClipsToBounds(true);
    container->setUserInteractionEnabled(false);
    container->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    return container;
}

std::shared_ptr<platform::ImageView> makeTrackImageView(const char* name, const platform::Rect& bounds)
{
    auto image = platform::Image::named(name);
    // The fixed parts are 13 points on the left and width - 14 on the right, which leaves one
    // column to stretch: for a picture 40 wide, 13 + 26 = 39. The rounded ends therefore keep
    // their shape at any track width. A picture that cannot be found leaves the view empty.
    auto view = platform::ImageView::create(image ? image->resizableImage({ 0, 13, 0, image->size().width - 14 }) : nullptr);
    view->setFrame(bounds);
    view->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    return view;
}

std::shared_ptr<platform::Label> makeCaption(const platform::Rect& containerBounds, const platform::Color& color)
{
    // In a track 65 wide the caption gets 65 - 36 = 29 points, and its flexible width keeps both
    // insets when the container grows.
    auto label = platform::Label::create(
        { kCaptionInset, 0, containerBounds.width() - 2 * kCaptionInset, containerBounds.height() });
    label->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    label->setBackgroundColor(RQColor::clearColor());
    label->setTextColor(color);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setFont(RQFont::boldSystemFont12());
    return label;
}

double fittingWidth(const platform::Label& label)
{
    // The unlimited width gives the text's natural length, not one cut to the label's present
    // size.
    return label.sizeThatFits({ std::numeric_limits<double>::max(), label.bounds().height() }).width;
}

} // namespace

std::shared_ptr<RQSwitch> RQSwitch::create(const platform::Rect& frame)
{
    auto control = std::make_shared<RQSwitch>(Passkey(), frame);
    control->buildParts(frame.height());
    return control;
}

// The given width is dropped, and x + 65 becomes the right edge that sizeToFit() later keeps. A
// frame at x 240 thus ends at 305, whatever its captions measure.
RQSwitch::RQSwitch(Passkey, const platform::Rect& frame)
    : Control({ frame.x(), frame.y(), kSwitchWidth, frame.height() })
{
}

void RQSwitch::buildParts(double switchHeight)
{
    // In a frame 31 high the track starts at (31 - 23) / 2 = 4. The flexible margins keep it
    // centred and 23 high when the frame's height changes.
    m_containerView = platform::View::create({ 0, (switchHeight - kTrackHeight) * 0.5, kSwitchWidth, kTrackHeight });
    m_containerView->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin | FlexibleBottomMargin);
    m_containerView->setUserInteractionEnabled(false);
    m_containerView->layer()->setMasksToBounds(true);
    m_containerView->layer()->setCornerRadius(kTrackCornerRadius);
    alignFrame(*m_containerView);
    addSubview(m_containerView);
    const platform::Rect track = m_containerView->bounds();

    m_offBackgroundContainerView = makeClippingContainer(track);
    m_containerView->addSubview(m_offBackgroundContainerView);
    m_offBackgroundImageView = makeTrackImageView("credits_switch_background_off", track);
    m_offBackgroundContainerView->addSubview(m_offBackgroundImageView);

    // Added after the off part, so it covers that part as far as its own width reaches. The handle
    // comes next and hides the seam between the two.
    m_onBackgroundContainerView = makeClippingContainer(track);
    m_containerView->addSubview(m_onBackgroundContainerView);
    m_onBackgroundImageView = makeTrackImageView("credits_switch_background_on", track);
    m_onBackgroundContainerView->addSubview(m_onBackgroundImageView);

    m_handleView = platform::View::create({ 0, 0, track.height(), track.height() });
    m_containerView->addSubview(m_handleView);
    m_handleImageView = platform::ImageView::create(platform::Image::named("credits_switch_handle"));
    m_handleImageView->sizeToFit();
    m_handleImageView->setCenter(m_handleView->bounds().center());
    alignFrame(*m_handleImageView);
    m_handleView->addSubview(m_handleImageView);

    // The caption containers sit inside the clipping backgrounds and have no flexible width.
    // setFractionOn() can slide them sideways, and what leaves the background is cut off.
    m_offLabelContainerView = platform::View::create(track);
    m_offBackgroundContainerView->addSubview(m_offLabelContainerView);
    m_offLabel = makeCaption(track, RQColor::tavoBlack40());
    m_offLabel->setText(
        platform::Locale::current().uppercaseString(RQSharedLocalizationRider()->localizationForStringKey("off")));
    m_offLabelContainerView->addSubview(m_offLabel);

    m_onLabelContainerView = platform::View::create(track);
    m_onBackgroundContainerView->addSubview(m_onLabelContainerView);
    m_onLabel = makeCaption(track, RQColor::whiteColor());
    m_onLabel->setShadowOffset({ 0, -1 });
    m_onLabel->setShadowColor(RQColor::tavoAccentBlue120());
    m_onLabelContainerView->addSubview(m_onLabel);

    sizeToFit();
    // Needed even after sizeToFit(), which places the handle only if the width changed.
    setOn(true);
}

RQSwitch::~RQSwitch() = default;

void RQSwitch::setOn(bool on, bool animated)
{
    // During a drag m_on keeps the state from before the touch, because setFractionOn() moves the
    // parts without changing it.
    m_on = on;
    setFractionOn(on ? 1 : 0, animated);
}

std::string RQSwitch::onText() const
{
    return m_onLabel->text();
}

void RQSwitch::setOnText(std::string text)
{
    m_onLabel->setText(std::move(text));
    sizeToFit();
}

std::string RQSwitch::offText() const
{
    return m_offLabel->text();
}

void RQSwitch::setOffText(std::string text)
{
    m_offLabel->setText(std::move(text));
    sizeToFit();
}

platform::Size RQSwitch::sizeThatFits(platform::Size) const
{
    // The longer caption decides, so the width is the same in both states: captions of 22 and 27
    // points give 27 + 36 = 63. The offered size is ignored and the height stays as it is.
    return { std::max(fittingWidth(*m_onLabel), fittingWidth(*m_offLabel)) + 2 * kCaptionInset, bounds().height() };
}

void RQSwitch::sizeToFit()
{
    const platform::Rect before = frame();
    View::sizeToFit();
    // A new width changes the handle's travel, so the parts are placed again without animation.
    // With the right edge at 305, growing from 65 to 80 moves x from 240 to 225.
    if (frame().width() != before.width()) {
        setRight(*this, static_cast<float>(before.maxX()));
        setOn(m_on, false);
    }
}

void RQSwitch::layoutSubviews()
{
    Control::layoutSubviews();
    const platform::Rect track = m_containerView->bounds();
    // The blue picture has a flexible width and would be squeezed with its narrowing container. At
    // full track size it is uncovered or cut off instead.
    m_onBackgroundImageView->setFrame(track);
    // Only the size is renewed; the origin belongs to setFractionOn().
    for (const auto& container : { m_onLabelContainerView, m_offLabelContainerView })
        container->setFrame({ container->frame().origin, track.size });
}

platform::Rect RQSwitch::handleFrame() const
{
    return m_handleView->frame();
}

double RQSwitch::onBackgroundWidth() const
{
    return m_onBackgroundContainerView->frame().width();
}

void RQSwitch::setFractionOn(double fraction, bool animated)
{
    // Not greater than 0 also catches NaN.
    fraction = fraction > 1 ? 1 : (fraction > 0 ? fraction : 0);
    // With a width of 65 and a handle of 23 the travel is 42. At 1 the handle is at 42, the blue
    // part is 42 + 11.5 = 53.5 wide, and the on caption's container is at 42 - 65 + 13.8 = -9.2.
    // At 0 that container is at -51.2, which takes its caption out of sight, and the off container
    // is at 9.2.
    animate(animated, kToggleDuration, [this, fraction] {
        const float handleWidth = width(*m_handleView);
        const float travel = width(*this) - handleWidth;
        const float handleX = static_cast<float>(fraction * travel);
        setWidth(*m_onBackgroundContainerView, handleX + handleWidth * 0.5F);
        setX(*m_handleView, handleX);
        setX(*m_onLabelContainerView,
            static_cast<float>(handleX - width(*m_containerView) + static_cast<double>(handleWidth) * 0.6));
        setX(*m_offLabelContainerView, static_cast<float>(handleX + static_cast<double>(handleWidth) * 0.4));
    });
}

bool RQSwitch::beginTracking(const platform::Touch&, const platform::Event&)
{
    // A touch that ends with this still false counts as a tap.
    m_wasDragging = false;
    return true;
}

bool RQSwitch::continueTracking(const platform::Touch& touch, const platform::Event&)
{
    const auto location = touch.locationInView(this);
    // The first move stores where on the handle the finger holds it, so the handle doesn't jump.
    // Grabbed at 50 with the handle at 42, the offset is 8; a finger at 29 then gives (29 - 8) /
    // 42 = 0.5. Positions beyond the ends are clamped by setFractionOn().
    if (!m_wasDragging) {
        m_wasDragging = true;
        m_dragStartX = static_cast<float>(location.x) - x(*m_handleView);
    }
    setFractionOn((location.x - m_dragStartX) / (width(*this) - width(*m_handleView)), false);
    return true;
}

void RQSwitch::endTracking(const platform::Touch*, const platform::Event*)
{
    touchFinished();
}

void RQSwitch::cancelTracking(const platform::Event*)
{
    touchFinished();
}

// Reads the result from the handle, not from the touch, so no touch is needed here. After a drag
// the handle's middle must lie beyond half the width to mean on; exactly half means off.
void RQSwitch::touchFinished()
{
    const bool wasOn = m_on;
    bool wanted = m_wasDragging ? m_handleView->frame().midX() > width(*this) * 0.5 : !m_on;
    if (auto delegate = m_delegate.lock()) {
        if (auto allowed = delegate->useCreditsSwitchShouldToggleCreditsOn(*this, wanted); allowed && !*allowed)
            wanted = m_on;
    }
    // Runs after a refusal too, because a dragged handle has to return to its end. A drag that
    // comes back to its starting side sends no event.
    setOn(wanted, true);
    if (m_on != wasOn)
        sendActionsForControlEvents(platform::ControlEvent::ValueChanged);
}

} // namespace rider
