/*
 * Builds and lays out the pickup callout: a bubble of two stretchable halves holding a text, with
 * an ETA spinner on the left and an arrow on the right. Changes of title, vehicle description and
 * ETA are stored, skipped when nothing differs, and end in updateStrings, which sizes and places
 * the parts around the measured text. updateCalloutElementsAnimated applies the pressed or
 * released look and fades the spinner and arrow before running that layout. Touches come from a
 * touchable view on top, whose outline also serves hit testing; its action reaches the delegate
 * unless the touch was cancelled meanwhile.
 */
#include "rider/Request/RQPickupCalloutView.h"

#include "rider/UI/RQAnalyticsRiderSeam.h"
#include "rider/UI/RQEtaSpinnerView.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQSpinnerView.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

#include <algorithm>

namespace rider {

namespace {

constexpr double kLabelY = 12.75;
constexpr double kCalloutLabelHeight = 18;
constexpr platform::Point kEtaSpinnerOrigin { 8, 7 };
constexpr double kArrowY = 7;
constexpr double kArrowSize = 30;
constexpr double kArrowRightInset = 8;
// The text gives up this much of its size before it is cut.
constexpr double kMinimumTextScale = 0.5;

// What differs between the released and the pressed callout. The text picture is used as a pattern
// colour for the label, the arrow picture becomes a layer's contents, and the schema is handed to
// the spinner.
struct Look {
    const char* textPattern;
    const char* arrow;
    int tracerSchema;
};

constexpr Look kReleasedLook { "set_pickup_location_text_up_cars_pattern", "set_pickup_location_arrow_up_cars", 0 };
constexpr Look kPressedLook { "set_pickup_location_text_down_cars_pattern", "set_pickup_location_arrow_down_cars", 1 };

// The right cap is what remains after the left cap and one column: a picture 40 wide with a left
// cap of 27 gets a right cap of 12. The clamp keeps the cap from going negative for a narrower
// picture. A missing picture still yields a view, just without an image. The width stays 0 until
// updateStrings sets it.
std::shared_ptr<platform::ImageView> bubbleHalf(const char* name, double leftCap)
{
    auto picture = platform::Image::named(name);
    // One column after the cap stretches; the rest keeps its shape.
    auto stretchable = picture
        ? picture->resizableImage({ 0, leftCap, 0, std::max(0.0, picture->size().width - leftCap - 1) })
        : nullptr;
    auto half = platform::ImageView::create(stretchable);
    half->setFrame({ 0, 0, 0, RQPickupCalloutView::kHeight });
    return half;
}

// Touches must keep working while the callout resizes, and updates can overlap, so a new animation
// starts from what is on screen instead of jumping to the previous end.
platform::AnimationOptions calloutAnimationOptions()
{
    platform::AnimationOptions options;
    options.allowUserInteraction = true;
    options.beginFromCurrentState = true;
    return options;
}

} // namespace

std::shared_ptr<RQPickupCalloutView> RQPickupCalloutView::create(const platform::Rect& frame)
{
    // Construction takes two steps because updateStrings, reached from buildParts, calls
    // shared_from_this, which needs a shared_ptr to own the object already.
    auto view = std::make_shared<RQPickupCalloutView>(Passkey {}, frame);
    view->buildParts();
    return view;
}

// Only the frame's origin is used; the width follows from the text and the height is fixed.
RQPickupCalloutView::RQPickupCalloutView(Passkey, const platform::Rect& frame)
    : platform::View({ frame.origin, { 0, kHeight } })
{
    setUserInteractionEnabled(true);
    setBackgroundColor(platform::Color::clear());
    setIsAccessibilityElement(true);
    setAccessibilityTraits(platform::AccessibilityTrait::Button);
    setAccessibilityIdentifier(kAccessibilityIdentifier);
}

RQPickupCalloutView::~RQPickupCalloutView() = default;

void RQPickupCalloutView::buildParts()
{
    m_leftCalloutImage = bubbleHalf("set_pickup_location_bubble_left", 27);
    addSubview(m_leftCalloutImage);
    m_rightCalloutImage = bubbleHalf("set_pickup_location_bubble_right", 16);
    addSubview(m_rightCalloutImage);

    m_textLabel = platform::Label::create({ 0, kLabelY, 0, kCalloutLabelHeight });
    m_textLabel->setFont(RQFont::book16());
    m_textLabel->setBackgroundColor(platform::Color::clear());
    m_textLabel->setShadowColor(platform::Color::black());
    m_textLabel->setShadowOffset({ 0.5, 1 });
    m_textLabel->setAdjustsFontSizeToFitWidth(true);
    m_textLabel->setMinimumScaleFactor(kMinimumTextScale);
    m_textLabel->setTextAlignment(platform::TextAlignment::Center);
    addSubview(m_textLabel);

    m_etaSpinnerView = RQEtaSpinnerView::create({ kEtaSpinnerOrigin, RQSpinnerView::unscaledSize() });
    m_etaSpinnerView->spinnerView()->startAnimating();
    addSubview(m_etaSpinnerView);

    m_arrowView = platform::View::create({ 0, kArrowY, kArrowSize, kArrowSize });
    addSubview(m_arrowView);

    // Must come after all parts above exist, since it styles the label, spinner and arrow without
    // null checks. It also runs the first updateStrings, which adds the touchable view last and so
    // above the others.
    showCalloutUpState();
    updateStrings();
    updateCalloutElementsAnimated(false);
}

void RQPickupCalloutView::setTitle(const std::string& title, bool animated)
{
    if (title == m_title)
        return;
    m_title = title;
    updateStringsAnimated(animated);
}

void RQPickupCalloutView::setVehicleViewDescription(const std::string& description, const std::string& noneAvailable, bool animated)
{
    if (description == m_vehicleViewDescription && noneAvailable == m_noneAvailableString)
        return;
    m_vehicleViewDescription = description;
    m_noneAvailableString = noneAvailable;
    updateStringsAnimated(animated);
    updateCalloutElementsAnimated(animated);
}

void RQPickupCalloutView::setEta(const std::string& eta, int nearbyVehicleViewCount, bool animated)
{
    // Every ping brings the ETA again, mostly unchanged. The count shows only as whether any
    // vehicle is near, so while neither that nor the ETA changes, the spinner, the text and the
    // bubble are left as they are: nothing of the callout is measured, laid out or redrawn.
    const bool sameLook = m_isEtaSet && eta == m_etaString
        && (nearbyVehicleViewCount == 0) == (m_nearbyVehicleViewCount == 0);
    // Stored even when the look is unchanged, so the next comparison uses the latest count. With
    // the same ETA, going from 3 vehicles to 5 only stores the number, while going from 5 to 0
    // updates the callout.
    m_nearbyVehicleViewCount = nearbyVehicleViewCount;
    if (sameLook)
        return;
    m_isEtaSet = true;
    m_etaString = eta;
    m_etaSpinnerView->setEta(eta, animated, false);
    updateCalloutElementsAnimated(animated);
}

void RQPickupCalloutView::clearEta(bool animated)
{
    // The old ETA text is kept, but with this flag off setEta cannot take the same text for
    // unchanged, so it shows again after a clear.
    m_isEtaSet = false;
    m_etaSpinnerView->clearEta(animated);
    updateCalloutElementsAnimated(animated);
}

void RQPickupCalloutView::setHidden(bool hidden, bool animated)
{
    // The hidden flag flips at once and only the alpha is animated, so a repeated call during the
    // fade returns here.
    if (hidden == isHidden())
        return;
    platform::View::setHidden(hidden);
    rider::animate(animated, [this, hidden] { setAlpha(hidden ? 0 : 1); });
}

void RQPickupCalloutView::cancelCurrentTouch()
{
    // Without a press there is no touch to skip, and a flag set then would swallow the rider's
    // next tap.
    if (!m_calloutStateUp)
        m_skipThisTouch = true;
}

void RQPickupCalloutView::updateStrings()
{
    const bool noVehicles = shouldShowNoVehiclesMessage();
    const std::string& text = noVehicles ? m_noneAvailableString : m_title;
    const double sideSpace = noVehicles ? kSideSpaceWithoutVehicles : kSideSpaceWithVehicles;
    m_textLabel->setText(text);

    const double textWidth = platform::TextLayout::measure(text, m_textLabel->font()).width;
    // Assume a side space of 90 and a maximum width of 250. A text 100 wide gives a callout of
    // 190, placed at x = 65 in a superview 320 wide. A text 200 wide is capped at 250, which
    // leaves its label 160 wide, and the label then shrinks its font to fit.
    const double calloutWidth = std::min(sideSpace + textWidth, kMaximumWidth);
    const auto parent = superview();
    // Before there is a superview the callout is centred on x = 0; didMoveToSuperview places it
    // properly later.
    const double calloutX = parent ? (parent->bounds().width() - calloutWidth) / 2 : -calloutWidth / 2;
    setFrame({ calloutX, frame().minY(), calloutWidth, frame().height() });
    alignFrame(*this);

    // Read back from the aligned frame instead of reusing calloutWidth, so the parts match the
    // size the callout really has.
    const double width = rider::width(*this);
    const double height = rider::height(*this);
    m_leftCalloutImage->setFrame({ 0, y(*m_leftCalloutImage), width / 2, rider::height(*m_leftCalloutImage) });
    alignFrame(*m_leftCalloutImage);
    m_rightCalloutImage->setFrame({ width / 2, y(*m_rightCalloutImage), width / 2, rider::height(*m_rightCalloutImage) });
    alignFrame(*m_rightCalloutImage);

    const double labelWidth = sideSpace + textWidth > kMaximumWidth ? kMaximumWidth - sideSpace : textWidth;
    m_textLabel->setFrame({ (width - labelWidth) / 2 + 0.5, y(*m_textLabel), labelWidth, rider::height(*m_textLabel) });
    alignFrame(*m_textLabel);

    // In a callout 190 wide the arrow starts at 190 - 8 - 30 = 152.
    setX(*m_arrowView, static_cast<float>(width - kArrowRightInset - kArrowSize));

    // Created once and kept; later passes only replace its outline and frame.
    if (!m_touchableView) {
        m_touchableView = std::make_shared<RQTouchableView>();
        m_touchableView->setDelegate(std::static_pointer_cast<RQPickupCalloutView>(shared_from_this()));
        addSubview(m_touchableView);
    }
    // The bubble's body, its rounded right end and the point under it.
    platform::Path outline;
    // These coordinates belong to the touchable view, which starts 5 above the callout and is 15
    // taller. At a width of 190 the body spans 0 to 170, the right end 145 to 190 and the point 85
    // to 105, the last reaching down to height + 15, the view's bottom edge.
    outline.moveTo({ 0, 0 });
    outline.addRect({ 0, 4, width - 20, height - 2 });
    outline.addRect({ width - 45, 0, 45, height + 2 });
    outline.addRect({ (width - 20) / 2, height - 5, 20, 20 });
    outline.close();
    m_touchableView->setPath(std::move(outline));
    m_touchableView->setFrame({ 0, -5, width, height + 15 });
}

void RQPickupCalloutView::didMoveToSuperview()
{
    platform::View::didMoveToSuperview();
    // Centred in the new superview from the start, not only at the next text change.
    if (m_textLabel)
        updateStrings();
}

void RQPickupCalloutView::updateStringsAnimated(bool animated)
{
    rider::animate(animated, defaultAnimationSpeed(), platform::Duration::zero(), calloutAnimationOptions(),
        [this] { updateStrings(); });
}

void RQPickupCalloutView::updateCalloutElementsAnimated(bool animated)
{
    const Look& look = m_calloutStateUp ? kReleasedLook : kPressedLook;
    m_textLabel->setTextColor(platform::Color::patternImage(platform::Image::named(look.textPattern)));
    m_arrowView->layer()->setContents(platform::Image::named(look.arrow));
    m_etaSpinnerView->spinnerView()->setTracerSchema(look.tracerSchema);

    // The same test selects the text and the side space in updateStrings, so the spinner and arrow
    // fade out when the message about missing vehicles takes their place. Colours and pictures
    // above switch at once; only the alphas are animated.
    const double elementAlpha = shouldShowNoVehiclesMessage() ? 0 : 1;
    rider::animate(animated, defaultAnimationSpeed(), platform::Duration::zero(), calloutAnimationOptions(),
        [this, elementAlpha] {
            m_arrowView->setAlpha(elementAlpha);
            m_etaSpinnerView->setAlpha(elementAlpha);
        });
    // The layout always follows, so a caller that changes the look need not ask for it separately.
    updateStringsAnimated(animated);
}

void RQPickupCalloutView::showCalloutUpState()
{
    m_calloutStateUp = true;
    updateCalloutElementsAnimated(false);
}

void RQPickupCalloutView::showCalloutDownState()
{
    m_calloutStateUp = false;
    updateCalloutElementsAnimated(false);
}

bool RQPickupCalloutView::pointInside(platform::Point point, const platform::Event*) const
{
    // Tests the outline, not the bounds, so the area around the point below the bubble counts as
    // well. Until the outline exists no point is inside.
    return m_touchableView && m_touchableView->path() && m_touchableView->path()->contains(point);
}

std::string RQPickupCalloutView::accessibilityLabel() const
{
    // Parts are checked because the label may be asked for before they are built. A text "Set
    // pickup" with a spinner label "ETA" and value "5" reads "Set pickup, ETA 5".
    std::string label = m_textLabel ? m_textLabel->text() : std::string();
    if (!m_etaSpinnerView)
        return label;
    if (const auto spinnerLabel = m_etaSpinnerView->accessibilityLabel(); !spinnerLabel.empty())
        label += ", " + spinnerLabel + " " + m_etaSpinnerView->accessibilityValue();
    return label;
}

void RQPickupCalloutView::touchableViewTouchDown(RQTouchableView&)
{
    showCalloutDownState();
}

void RQPickupCalloutView::touchableViewTouchUp(RQTouchableView&)
{
    // Cleared here too, so a cancel noted during this touch cannot carry over to the next one.
    m_skipThisTouch = false;
    showCalloutUpState();
}

void RQPickupCalloutView::touchableViewAction(RQTouchableView&)
{
    // Registered before the skip check, so a cancelled touch that still ends in an action is
    // counted as a tap although the delegate is not told.
    RQAnalyticsRiderSeam::shared().registerEvent(RQAnalyticsEventType::Tap, kTapEventName);
    showCalloutUpState();
    if (!m_skipThisTouch) {
        if (auto delegate = this->delegate())
            delegate->pickupCalloutAction(*this);
    }
    m_skipThisTouch = false;
}

} // namespace rider
