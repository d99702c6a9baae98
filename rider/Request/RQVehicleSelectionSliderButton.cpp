/*
 * Tap, long-press and pan recognizers feed the handle methods, which pass the gesture on to the
 * delegate; nothing here moves the knob itself. Raw touches run beside the recognizers and only
 * switch the highlight. The knob picture and the icon's tint both come from updateImage, which
 * derives them from schema, highlight and availability, so a setter that changes one of these has
 * to call it. A drag's start position is held in m_originalXOffset from the drag's beginning to
 * its end.
 */
#include "rider/Request/RQVehicleSelectionSliderButton.h"

#include "platform/graphics/Image.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "rider/UI/ImageAdditions.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQSpinnerView.h"

namespace rider {

namespace {

constexpr double kIconWidth = 26;
constexpr double kSpinnerSide = 18;
constexpr double kLongPressAllowableMovement = 5;

} // namespace

std::shared_ptr<RQVehicleSelectionSliderButton> RQVehicleSelectionSliderButton::create(const platform::Rect& frame, int schema)
{
    auto button = std::make_shared<RQVehicleSelectionSliderButton>(Passkey {}, frame, schema);
    button->addSubview(button->m_iconView);
    // Has to wait until make_shared has returned: buildGestures calls shared_from_this, which
    // throws while no shared_ptr owns the button yet, as in the constructor.
    button->buildGestures();
    return button;
}

RQVehicleSelectionSliderButton::RQVehicleSelectionSliderButton(Passkey, const platform::Rect& frame, int schema)
    : View(frame)
    , m_schema(schema)
    , m_iconView(platform::View::create())
{
    const auto b = bounds();
    m_iconView->setFrame({ (b.size.width - kIconWidth) / 2, (b.size.height - kIconWidth) / 2, kIconWidth, kIconWidth });
    // The icon view covers the middle of the knob; with interaction off, touches there land on the
    // knob, which does the highlighting.
    m_iconView->setUserInteractionEnabled(false);
    updateImage();
}

RQVehicleSelectionSliderButton::~RQVehicleSelectionSliderButton() = default;

void RQVehicleSelectionSliderButton::buildGestures()
{
    m_tapGestureRecognizer = platform::TapGestureRecognizer::create();
    // Touches keep reaching the view after a recognizer has fired, so touchesEnded still arrives
    // to clear the highlight. The other two recognizers are set up the same way for this reason.
    m_tapGestureRecognizer->setCancelsTouchesInView(false);
    m_tapGestureRecognizer->addTarget(this, [](RQVehicleSelectionSliderButton& self, platform::GestureRecognizer& g) {
        if (g.state() == platform::GestureRecognizerState::Recognized)
            self.handleTap();
    });
    addGestureRecognizer(m_tapGestureRecognizer);

    m_longPressGestureRecognizer = platform::LongPressGestureRecognizer::create();
    m_longPressGestureRecognizer->setAllowableMovement(kLongPressAllowableMovement);
    m_longPressGestureRecognizer->setCancelsTouchesInView(false);
    m_longPressGestureRecognizer->addTarget(this, [](RQVehicleSelectionSliderButton& self, platform::GestureRecognizer& g) {
        // A long press goes through several states; reacting to its beginning alone gives one
        // report per press, while the finger is still down.
        if (g.state() == platform::GestureRecognizerState::Began)
            self.handleLongPressBegan();
    });
    addGestureRecognizer(m_longPressGestureRecognizer);

    m_panGestureRecognizer = platform::PanGestureRecognizer::create();
    m_panGestureRecognizer->setCancelsTouchesInView(false);
    m_panGestureRecognizer->setDelegate(std::static_pointer_cast<RQVehicleSelectionSliderButton>(shared_from_this()));
    m_panGestureRecognizer->addTarget(this, [](RQVehicleSelectionSliderButton& self, platform::GestureRecognizer& g) {
        auto& pan = static_cast<platform::PanGestureRecognizer&>(g);
        switch (pan.state()) {
        case platform::GestureRecognizerState::Began:
            self.handlePanBegan();
            break;
        case platform::GestureRecognizerState::Changed:
            // Measured in the superview, which stays put. In the knob's own coordinates the
            // translation would shift whenever the delegate moves the knob during the drag.
            self.handlePanChanged(pan.translationInView(self.superview().get()).x);
            break;
        case platform::GestureRecognizerState::Ended:
        case platform::GestureRecognizerState::Cancelled:
            self.handlePanEnded();
            break;
        default:
            break;
        }
    });
    addGestureRecognizer(m_panGestureRecognizer);
}

bool RQVehicleSelectionSliderButton::gestureRecognizerShouldRecognizeSimultaneously(
    platform::GestureRecognizer&, platform::GestureRecognizer&)
{
    return true;
}

void RQVehicleSelectionSliderButton::setIcon(std::shared_ptr<const platform::Image> image, bool available)
{
    m_iconImage = std::move(image);
    m_isAvailable = available;
    const auto b = bounds();
    if (m_iconImage && m_iconImage->size().width > 0 && m_iconImage->size().height > 0) {
        // A 52 by 40 picture becomes 40 * 26 / 52 = 20 points high, and in a 48-point knob its top
        // lies at (48 - 20) / 2 = 14. The check above also keeps a zero width out of this
        // division.
        const double height = m_iconImage->size().height * kIconWidth / m_iconImage->size().width;
        m_iconView->setFrame({ (b.size.width - kIconWidth) / 2, (b.size.height - height) / 2, kIconWidth, height });
    } else {
        // Zero height marks the icon as empty: updateImage returns before tinting when it sees it.
        // The old contents are therefore cleared here, since updateImage would leave them in
        // place.
        auto frame = m_iconView->frame();
        m_iconView->setFrame({ frame.origin.x, 0, frame.size.width, 0 });
        m_iconView->layer()->setContents(nullptr);
    }
    updateImage();
}

bool RQVehicleSelectionSliderButton::isSpinnerVisible() const
{
    return m_spinnerView && !m_spinnerView->isHidden();
}

void RQVehicleSelectionSliderButton::setSpinnerVisible(bool visible)
{
    // The spinner is built on first use and afterwards only hidden or shown, so hiding one that
    // was never needed creates nothing.
    if (visible && !m_spinnerView) {
        const auto b = bounds();
        m_spinnerView = RQSpinnerView::create(
            { (b.size.width - kSpinnerSide) / 2, (b.size.height - kSpinnerSide) / 2, kSpinnerSide, kSpinnerSide });
        addSubview(m_spinnerView);
        m_spinnerView->startAnimating();
    }
    if (m_spinnerView)
        m_spinnerView->setHidden(!visible);
}

void RQVehicleSelectionSliderButton::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    updateImage();
}

std::optional<std::string> RQVehicleSelectionSliderButton::knobImageName() const
{
    // Highlight is tested before the schema, so both kinds of knob share one pressed picture, and
    // even an unknown schema has one.
    if (m_highlighted)
        return "vehicle_picker_slider_down";
    if (m_schema == kSchemaSlider)
        return "vehicle_picker_slider_white_schema_up";
    if (m_schema == kSchemaSingle)
        return "vehicle_picker_slider_black_schema_up";
    return std::nullopt;
}

void RQVehicleSelectionSliderButton::updateImage()
{
    const auto name = knobImageName();
    // Without a name the background is cleared, so no earlier picture remains.
    layer()->setContents(name ? platform::Image::named(*name) : nullptr);
    if (!m_iconImage || m_iconView->frame().size.height <= 0)
        return;
    // Grey stands for an unavailable product. Highlight overrides availability, and the schema
    // matters only for an available icon that is not pressed.
    platform::Color tint = RQColor::tavoGrey120();
    if (m_highlighted)
        tint = platform::Color::white(1);
    else if (m_isAvailable)
        tint = m_schema == kSchemaSingle ? RQColor::tavoAccentBlue100() : RQColor::tavoBlack100();
    // The tinted copy is reused while source picture and tint are both unchanged. Pictures are
    // compared by pointer, so an equal picture in a new object is tinted again.
    if (m_tintedIcon.from != m_iconImage || !(m_tintedIcon.tint == tint) || !m_tintedIcon.image)
        m_tintedIcon = { m_iconImage, tint, imageWithTintColor(*m_iconImage, tint) };
    m_iconView->layer()->setContents(m_tintedIcon.image);
}

void RQVehicleSelectionSliderButton::handleTap()
{
    if (auto delegate = m_delegate.lock())
        delegate->vehicleSelectionSliderButtonPressAndHold(*this);
}

void RQVehicleSelectionSliderButton::handleLongPressBegan()
{
    handleTap();
}

void RQVehicleSelectionSliderButton::handlePanBegan()
{
    // Every later position is this start plus the whole translation so far. With a start of 100,
    // translations of 10 and then 30 report 110 and 130, so moving the knob in between adds no
    // drift.
    m_originalXOffset = center().x;
}

void RQVehicleSelectionSliderButton::handlePanChanged(double translationX)
{
    // Covers a change that arrives without a beginning: the current centre then serves as the
    // start.
    if (!m_originalXOffset)
        m_originalXOffset = center().x;
    if (auto delegate = m_delegate.lock())
        delegate->vehicleSelectionSliderButtonMovedToX(*this, *m_originalXOffset + translationX);
}

void RQVehicleSelectionSliderButton::handlePanEnded()
{
    // A drag the system cancels snaps like one the rider ends, so the knob never rests between
    // two stops with a selection that its position does not show.
    m_originalXOffset.reset();
    // The start is already cleared when the delegate runs, so a drag begun later cannot pick up
    // the old one.
    if (auto delegate = m_delegate.lock())
        delegate->vehicleSelectionSliderButtonMoveEnded(*this);
}

void RQVehicleSelectionSliderButton::touchesBegan(const platform::TouchSet& touches, const platform::Event& event)
{
    setHighlighted(true);
    View::touchesBegan(touches, event);
}

void RQVehicleSelectionSliderButton::touchesEnded(const platform::TouchSet& touches, const platform::Event& event)
{
    setHighlighted(false);
    View::touchesEnded(touches, event);
}

void RQVehicleSelectionSliderButton::touchesCancelled(const platform::TouchSet& touches, const platform::Event& event)
{
    setHighlighted(false);
    View::touchesCancelled(touches, event);
}

} // namespace rider
