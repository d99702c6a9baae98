/*
 * Builds the view of a pickup or drop-off annotation from parts chosen by the annotation's type: a
 * pin image, an arrival time with ring and button, or a fare quote. updateViewWithAnnotation
 * removes the earlier parts and builds new ones, while the two narrower updates change the content
 * of a part that already exists and do nothing without it. Changes end with
 * postRenderedImageChanged, and renderedImage draws the current state as a still picture.
 */
#include "rider/Map/RQPickupLocationAnnotationView.h"

#include "rider/Map/RQAnnotation.h"
#include "rider/UI/LayerAdditions.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQEtaSpinnerView.h"
#include "rider/UI/RQFareQuoteView.h"
#include "rider/UI/RQSpinnerView.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/RegularExpression.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Control.h"
#include "platform/ui/ShapeLayer.h"

#include <charconv>

namespace rider {

namespace {

constexpr unsigned kAnnotationButtonStyle = 8;

// The picture of the plain pins and the co-rider's pins; none for the others.
const char* imageNameForType(std::int32_t type)
{
    switch (type) {
    case kRQPickupLocationAnnotationTypePickup:
        return "pin_green";
    case kRQPickupLocationAnnotationTypeDropoff:
        return "pin_red";
    case kRQPickupLocationAnnotationTypePickupEta:
    case kRQPickupLocationAnnotationTypeDropoffEta:
        return "map_bubble_pin";
    case kRQPickupLocationAnnotationTypeOtherRiderPickup:
        return "pin_pickup_";
    case kRQPickupLocationAnnotationTypeOtherRiderDropoff:
        return "pin_dropoff_";
    default:
        return nullptr;
    }
}

} // namespace

RQPickupLocationAnnotationView::RQPickupLocationAnnotationView(
    std::shared_ptr<RQPickupLocationAnnotation> annotation, std::string reuseIdentifier)
    : RQAnnotationView(annotation, std::move(reuseIdentifier))
{
    setIsAccessibilityElement(true);
    setAccessibilityTraits(0);
}

std::shared_ptr<RQPickupLocationAnnotationView> RQPickupLocationAnnotationView::create(
    const std::shared_ptr<RQPickupLocationAnnotation>& annotation, std::string reuseIdentifier)
{
    auto view = std::make_shared<RQPickupLocationAnnotationView>(annotation, std::move(reuseIdentifier));
    // The constructor builds no parts, so the content comes from this call.
    view->updateViewWithAnnotation(annotation);
    return view;
}

RQPickupLocationAnnotationView::~RQPickupLocationAnnotationView() = default;

void RQPickupLocationAnnotationView::updateViewWithAnnotation(const std::shared_ptr<RQPickupLocationAnnotation>& annotation)
{
    // A null annotation counts as type 0. The ETA cases below use `annotation` unchecked, so
    // neither ETA type may have the value 0.
    m_type = annotation ? annotation->type() : 0;
    // Runs before the new parts are made, so that a reused view does not keep those of its former
    // type. The ring is not touched here; it is dealt with after the switch.
    resetAnnotationView();
    switch (m_type) {
    case kRQPickupLocationAnnotationTypePickup:
    case kRQPickupLocationAnnotationTypeDropoff: {
        setImage(platform::Image::named(imageNameForType(m_type)));
        const double height = image() ? image()->size().height : 0;
        // An image 40 high gives -17: the centre moves up by 17, which leaves the lower edge 3
        // below the coordinate. A missing image counts as height 0.
        setCenterOffset({ 0, 3 - height / 2 });
        break;
    }
    case kRQPickupLocationAnnotationTypePickupEta:
    case kRQPickupLocationAnnotationTypeDropoffEta:
        setImage(platform::Image::named(imageNameForType(m_type)));
        setCenterOffset({ 16, -32 });
        // The spinner has to come first, because the ring takes its path from the spinner's frame.
        // The button is added after it and so lies above it.
        addEtaSpinnerWithTitle(annotation->title());
        addAnnotationButton();
        // Both ETA types use the same bubble image; the ring's colour tells pickup from drop-off.
        addRingStatus(m_type == kRQPickupLocationAnnotationTypePickupEta ? RQColor::greenColor() : RQColor::redColor());
        break;
    case kRQPickupLocationAnnotationTypeDropoffFareQuote: {
        setImage(nullptr);
        // The quote view is still without its texts here; updateFareQuoteWithAnnotation supplies
        // them.
        m_fareQuoteView = RQFareQuoteView::create();
        addSubview(m_fareQuoteView);
        const platform::Rect frame = this->frame();
        // The origin stays and the size follows the quote view, since this type has no image to
        // give one.
        setFrame({ frame.x(), frame.y(), m_fareQuoteView->width(), m_fareQuoteView->height() });
        setCenterOffset({ 0, 3 - m_fareQuoteView->height() / 2 });
        break;
    }
    case kRQPickupLocationAnnotationTypeOtherRiderPickup:
    case kRQPickupLocationAnnotationTypeOtherRiderDropoff:
        setImage(platform::Image::named(imageNameForType(m_type)));
        break;
    default:
        break;
    }
    // A change between the two ETA types keeps the ring and only recolours it; for other types it
    // must go, or it would stay drawn over the new content.
    if (m_type != kRQPickupLocationAnnotationTypePickupEta && m_type != kRQPickupLocationAnnotationTypeDropoffEta
        && m_circleLayer) {
        m_circleLayer->removeFromSuperlayer();
        m_circleLayer = nullptr;
    }
    postRenderedImageChanged();
}

void RQPickupLocationAnnotationView::addEtaSpinnerWithTitle(const std::optional<std::string>& title)
{
    m_etaSpinnerView = RQEtaSpinnerView::create({ 5.75, 5.75, 30.5, 30.5 });
    alignFrame(*m_etaSpinnerView);
    // The pin is shown as a still picture of itself: a fade would be caught at its first frame.
    m_etaSpinnerView->setEta(title, false, false);
    m_etaSpinnerView->setEtaSpinnerMode(0);
    addSubview(m_etaSpinnerView);
    // This view is itself the accessibility element, so it repeats the spinner's texts. They are
    // read after setEta so that they match the title just set.
    setAccessibilityLabel(m_etaSpinnerView->accessibilityLabel());
    setAccessibilityValue(m_etaSpinnerView->accessibilityValue());
}

void RQPickupLocationAnnotationView::addRingStatus(const platform::Color& color)
{
    // The ring is built once and then reused. Its frame equals this view's bounds, so the
    // spinner's frame can serve directly as the ellipse's rectangle, and the clear fill leaves the
    // spinner visible inside it.
    if (!m_circleLayer) {
        auto ring = platform::ShapeLayer::create();
        ring->setFrame(bounds());
        ring->setPath(platform::Path::ellipse(m_etaSpinnerView ? m_etaSpinnerView->frame() : platform::Rect {}));
        ring->setFillColor(platform::Color::clear());
        ring->setLineWidth(1.5);
        layer()->addSublayer(ring);
        m_circleLayer = ring;
    }
    // The ring takes its colour at once: a pin's picture is flattened right after.
    withoutImplicitAnimation([&] { std::static_pointer_cast<platform::ShapeLayer>(m_circleLayer)->setStrokeColor(color); });
}

void RQPickupLocationAnnotationView::addAnnotationButton()
{
    auto button = RQButton::buttonWithStyle(kAnnotationButtonStyle);
    // Covers the whole bounds, so a tap beside the spinner counts as well.
    button->setFrame(bounds());
    button->addTarget(this, [](RQPickupLocationAnnotationView& self, platform::Control&) { self.buttonPressed(); },
        platform::ControlEvent::TouchUpInside);
    addSubview(button);
    m_button = button;
}

void RQPickupLocationAnnotationView::resetAnnotationView()
{
    // Detaching comes before the pointers are cleared: the superview holds its children too, and a
    // part that was merely forgotten here would stay on screen.
    for (auto* view : { static_cast<platform::View*>(m_etaSpinnerView.get()),
             static_cast<platform::View*>(m_fareQuoteView.get()), static_cast<platform::View*>(m_button.get()) }) {
        if (view)
            view->removeFromSuperview();
    }
    m_etaSpinnerView = nullptr;
    m_fareQuoteView = nullptr;
    m_button = nullptr;
}

void RQPickupLocationAnnotationView::buttonPressed()
{
    // Without a delegate the tap has no effect. The view passes itself on as a shared pointer, so
    // it must be owned by one, as create() ensures.
    if (auto delegate = this->delegate())
        delegate->didTapPickupLocationAnnotationView(std::static_pointer_cast<RQPickupLocationAnnotationView>(shared_from_this()));
}

std::shared_ptr<const platform::Image> RQPickupLocationAnnotationView::renderedImage() const
{
    // The method is const for its callers, but layout and the hiding of the spinner briefly change
    // the view. The spinner's state is put back before returning.
    auto& self = const_cast<RQPickupLocationAnnotationView&>(*this);
    self.layoutIfNeeded();
    // The spinning element would freeze mid-turn in a still picture.
    std::shared_ptr<platform::View> spinner = m_etaSpinnerView ? m_etaSpinnerView->spinnerView() : nullptr;
    // Remembered so that a spinner that was already hidden is not switched on by the picture.
    const bool spinnerWasHidden = spinner && spinner->isHidden();
    if (spinner)
        spinner->setHidden(true);
    auto image = renderToImage(self, frame().size, true);
    if (spinner)
        spinner->setHidden(spinnerWasHidden);
    return image;
}

void RQPickupLocationAnnotationView::updateEtaWithAnnotation(const std::shared_ptr<RQPickupLocationAnnotation>& annotation)
{
    if (!annotation || !m_etaSpinnerView)
        return;
    // A shown time is worked out from the current clock, so an unchanged title such as "5 min" can
    // give a new text a minute later.
    auto text = etaString(annotation->title(), annotation->isShowingTime());
    // An equal text ends here, which spares a notification for a picture that would look the same.
    if (text == m_etaSpinnerView->eta())
        return;
    m_etaSpinnerView->setEta(std::move(text), false, annotation->isShowingTime());
    setAccessibilityLabel(m_etaSpinnerView->accessibilityLabel());
    setAccessibilityValue(m_etaSpinnerView->accessibilityValue());
    postRenderedImageChanged();
}

void RQPickupLocationAnnotationView::updateFareQuoteWithAnnotation(const std::shared_ptr<RQPickupLocationAnnotation>& annotation)
{
    if (!annotation || !m_fareQuoteView)
        return;
    m_fareQuoteView->setFareQuote(annotation->title(), annotation->subtitle());
    // The size is read after the new texts are set, because it may depend on them; frame and
    // offset then follow as in the first build.
    const platform::Rect frame = this->frame();
    setFrame({ frame.x(), frame.y(), m_fareQuoteView->width(), m_fareQuoteView->height() });
    setCenterOffset({ 0, 3 - m_fareQuoteView->height() / 2 });
    postRenderedImageChanged();
}

// Turns a wait in minutes into a time of day: "12 min" at 14:05 becomes 14:17, written in the
// current locale's short time pattern. Text without digits, or with `showingTime` off, comes back
// unchanged.
std::optional<std::string> RQPickupLocationAnnotationView::etaString(const std::optional<std::string>& eta, bool showingTime)
{
    if (!eta || !showingTime)
        return eta;
    static const auto digits = platform::RegularExpression::create("[0-9]+", platform::RegularExpression::Options::CaseInsensitive);
    // Only the first run of digits counts, so "5-10 min" is read as 5.
    const auto match = digits->firstMatch(*eta);
    if (!match)
        return eta;
    const std::string& number = match->whole().text;
    long long minutes = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), minutes);
    // A number too long to be minutes is no arrival time: show the text as it came.
    if (error != std::errc() || end != number.data() + number.size() || minutes > 7 * 24 * 60)
        return eta;
    const std::string locale = platform::Locale::current().identifier();
    return platform::DateFormatter::string(platform::Clock::current().secondsSince1970() + static_cast<double>(minutes) * 60,
        platform::DateFormatter::shortTimePattern(locale), locale);
}

} // namespace rider
