/*
 * Stacks two place lines and draws the product's picture in a circle centred on the height of the
 * stack. The labels and layers are built once, at creation; each update then fills the lines, sets
 * the view's height for the places given, and only after that positions the circle. The picture
 * arrives through callbacks that hold the view weakly, and the layer moves made from then on run
 * without implicit animation.
 */
#include "rider/Request/RQLocationLabelView.h"

#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQVehicleView.h"
#include "rider/Request/RQLocationSingleLabel.h"
#include "rider/UI/LayerAdditions.h"
#include "rider/UI/RQColor.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

#include <cmath>
#include <string>

namespace rider {

namespace {

constexpr double kLocationLabelCircleSize = 26;
constexpr double kLocationLabelIconWidth = 18;

// Rounds to the nearest device pixel, so that edges stay sharp: 10.3 becomes 21 / 2 = 10.5 at
// scale 2, and 31 / 3, about 10.33, at scale 3.
double locationLabelPixelRound(double value)
{
    const double scale = platform::Screen::main().scale();
    return std::round(value * scale) / scale;
}

platform::Rect locationLabelPixelRound(const platform::Rect& r)
{
    return { locationLabelPixelRound(r.x()), locationLabelPixelRound(r.y()), locationLabelPixelRound(r.width()),
        locationLabelPixelRound(r.height()) };
}

} // namespace

std::shared_ptr<RQLocationLabelView> RQLocationLabelView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQLocationLabelView>(Passkey(), frame);
    view->buildParts();
    return view;
}

RQLocationLabelView::RQLocationLabelView(Passkey, const platform::Rect& frame)
{
    setFrame(frame);
    // This class does not resize the labels after building them, so clipping is what hides a line
    // when the view shrinks to one line or to none.
    setClipsToBounds(true);
    setBackgroundColor(platform::Color::white());
}

RQLocationLabelView::~RQLocationLabelView() = default;

void RQLocationLabelView::buildParts()
{
    const double width = frame().width();
    const double labelHeight = RQLocationSingleLabel::height();
    m_pickupLabel = RQLocationSingleLabel::create({ 0, 0, width, labelHeight }, RQLocationSingleLabel::kTypePickup);
    m_pickupLabel->setLineColor(0, 0.8117647, 0.3176471);
    m_dropoffLabel = RQLocationSingleLabel::create({ 0, labelHeight, width, labelHeight }, RQLocationSingleLabel::kTypeDestination);
    m_dropoffLabel->setLineColor(0.9450980, 0.1764706, 0.0627451);
    addSubview(m_pickupLabel);
    addSubview(m_dropoffLabel);

    m_vehicleViewBackgroundLayer = platform::Layer::create();
    m_vehicleViewBackgroundLayer->setFrame({ 14, 0, kLocationLabelCircleSize, kLocationLabelCircleSize });
    m_vehicleViewBackgroundLayer->setCornerRadius(kLocationLabelCircleSize / 2);
    m_vehicleViewBackgroundLayer->setBackgroundColor(RQColor::tavoBlack80());
    m_vehicleViewIconLayer = platform::Layer::create();
    // Shares its horizontal centre with the circle: 14 + 26 / 2 and 18 + 18 / 2 are both 27. A
    // change to either size or x must keep the two sums equal.
    m_vehicleViewIconLayer->setFrame({ 18, 0, kLocationLabelIconWidth, kLocationLabelIconWidth });
    // The circle goes in before the icon, so that the icon is drawn on top of it.
    layer()->addSublayer(m_vehicleViewBackgroundLayer);
    layer()->addSublayer(m_vehicleViewIconLayer);
}

void RQLocationLabelView::updateWithPickupLocation(const std::shared_ptr<RQLocation>& pickup,
    const std::shared_ptr<RQLocation>& dropoff, std::optional<std::int64_t> vehicleViewId, bool animated)
{
    m_vehicleViewId = vehicleViewId;
    // The accessors return these copies, while the labels below are given the caller's own
    // objects.
    m_pickupLocation = pickup ? std::static_pointer_cast<RQLocation>(pickup->copy()) : nullptr;
    m_dropoffLocation = dropoff ? std::static_pointer_cast<RQLocation>(dropoff->copy()) : nullptr;

    const double labelHeight = RQLocationSingleLabel::height();
    const platform::Rect f = frame();
    if (pickup && dropoff) {
        // The second argument is true for the lowest line on show: the dropoff when both places
        // are given, the pickup when it stands alone. Only the pickup line follows the caller's
        // animation flag.
        m_pickupLabel->updateLocation(pickup, false, animated);
        m_dropoffLabel->updateLocation(dropoff, true, false);
        setFrame({ f.x(), f.y(), f.width(), 2 * labelHeight });
    } else if (pickup) {
        m_pickupLabel->updateLocation(pickup, true, animated);
        setFrame({ f.x(), f.y(), f.width(), labelHeight });
    } else {
        // A dropoff without a pickup ends here too, and neither line is updated.
        setFrame({ f.x(), f.y(), f.width(), 0 });
    }
    // Clipping hides a line from sight only, so the line of an absent place is also hidden from
    // assistive technology.
    m_pickupLabel->setAccessibilityElementsHidden(!pickup);
    m_dropoffLabel->setAccessibilityElementsHidden(!dropoff);
    // Must come after the frame is set, because centring reads the new height: the circle's y is
    // (96 - 26) / 2 = 35 with two lines and (48 - 26) / 2 = 11 with one.
    showVehicleViewIcon();
}

void RQLocationLabelView::showVehicleViewIcon()
{
    std::shared_ptr<RQVehicleView> product;
    if (m_vehicleViewId) {
        const auto& products = RQSharedCityRider()->vehicleViews();
        if (products) {
            // The city's products are keyed by the id as decimal text, so id 8 is looked up as
            // "8".
            const auto found = products->find(std::to_string(*m_vehicleViewId));
            if (found != products->end())
                product = found->second;
        }
    }
    if (!product) {
        // Hidden through opacity, so the layers stay in place and a later update with a listed
        // product only has to show them again.
        m_vehicleViewBackgroundLayer->setOpacity(0);
        m_vehicleViewIconLayer->setOpacity(0);
        return;
    }
    m_vehicleViewBackgroundLayer->setOpacity(1);
    m_vehicleViewIconLayer->setOpacity(1);
    // Weak, because the picture may arrive after the view is gone, and a pending download should
    // not keep the view alive.
    auto weak = std::weak_ptr<RQLocationLabelView>(std::static_pointer_cast<RQLocationLabelView>(shared_from_this()));
    auto centreCircle = [](RQLocationLabelView& self) {
        auto& circle = *self.m_vehicleViewBackgroundLayer;
        const platform::Rect c = circle.frame();
        circle.setFrame(locationLabelPixelRound(
            { c.x(), (self.bounds().height() - kLocationLabelCircleSize) / 2, c.width(), c.height() }));
    };
    // Centred at once: a product without a mono picture answers neither way, and the circle
    // would stay at the top of the stack.
    withoutImplicitAnimation([&] { centreCircle(*this); });

    product->monoImageWithPreDownloadBlock({},
        [weak, centreCircle](const std::shared_ptr<platform::Image>& image) {
            auto self = weak.lock();
            if (!self || !image)
                return;
            withoutImplicitAnimation([&] {
                auto& icon = *self->m_vehicleViewIconLayer;
                const platform::Size size = image->size();
                // Keeps the picture's proportions at the fixed width: a 36 by 24 picture gets 18 *
                // 24 / 36 = 12. A picture of zero width would mean a division by zero, so it gets
                // a square.
                const double iconHeight = size.width > 0 ? kLocationLabelIconWidth * size.height / size.width : kLocationLabelIconWidth;
                const platform::Rect i = icon.frame();
                icon.setFrame(locationLabelPixelRound(
                    { i.x(), (self->bounds().height() - iconHeight) / 2, i.width(), iconHeight }));
                icon.setContents(image->withTint(platform::Color::white()));
                // Centred again, since another update may have changed the view's height between
                // the request and the answer.
                centreCircle(*self);
            });
        },
        [weak, centreCircle](const platform::Error&) {
            auto self = weak.lock();
            if (!self)
                return;
            withoutImplicitAnimation([&] {
                // Removes a picture left by an earlier product, so the circle stands empty and
                // does not show the wrong one.
                self->m_vehicleViewIconLayer->setContents(nullptr);
                centreCircle(*self);
            });
        });
}

} // namespace rider
