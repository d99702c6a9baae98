/*
 * Builds a small copy of one application screen out of the application's own views and sample
 * data, then draws it into a picture. create makes the frame, with or without a phone around it;
 * the caller sets sample values, and setupView runs the layout for the type, which adds its views
 * to m_screenView. colorImage renders the result once and keeps it, and grayscaleImage derives a
 * faded grey version from those pixels. The phone, status bar and screen share one container, so
 * that a circular cutout can take them over as a whole.
 */
#include "rider/Support/RQScreenshotView.h"

#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQCountryInfo.h"
#include "rider/Models/RQDriver.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/RQVehicle.h"
#include "rider/Models/RQVehicleType.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Request/RQAddressEntryView.h"
#include "rider/Request/RQAddressOverlayView.h"
#include "rider/Request/RQConfirmViewController.h"
#include "rider/Request/RQPickupCalloutView.h"
#include "rider/Trip/RQDriverView.h"
#include "rider/Trip/RQReceiptTripView.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQStatusBarController.h"
#include "rider/UI/RQTheme.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/TimeZone.h"
#include "platform/graphics/Image.h"
#include "platform/location/Location.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace rider {

namespace {

// The status-bar strip the title bar keeps at its top on the screens of today.
constexpr double kScreenshotStatusBarOffset = 20;

std::shared_ptr<platform::ImageView> screenshotImageView(const char* name)
{
    auto view = platform::ImageView::create(platform::Image::named(name));
    // The frame takes the picture's own size in points. A picture that cannot be found leaves the
    // frame as create made it.
    if (const auto& image = view->image())
        view->setFrame({ 0, 0, image->size().width, image->size().height });
    return view;
}

// A grey level from a colour, as drawing into a grey bitmap converts it.
double screenshotLuminance(double r, double g, double b)
{
    // The weights add up to 1, so a grey keeps its level: 0.5 in each component gives 0.5. The sum
    // is linear, so premultiplied components give a premultiplied grey.
    return 0.299 * r + 0.587 * g + 0.114 * b;
}

} // namespace

// The object is made first and filled by build afterwards, so the subviews are added when a
// shared_ptr already owns it.
std::shared_ptr<RQScreenshotView> RQScreenshotView::create(int type, bool showPhone)
{
    auto view = std::make_shared<RQScreenshotView>(type, showPhone);
    view->build();
    return view;
}

RQScreenshotView::RQScreenshotView(int type, bool showPhone)
    : m_type(type)
    , m_showPhone(showPhone)
{
}

void RQScreenshotView::build()
{
    const bool showPhone = m_showPhone;
    auto phone = showPhone ? platform::Image::named("support_phone") : nullptr;
    // The phone's picture decides the overall size. The fixed size serves when no phone is wanted
    // and also when its picture cannot be found.
    const platform::Size size = phone ? phone->size() : platform::Size { kScreenWidth, kHeightWithoutPhone };
    setFrame({ 0, 0, size.width, size.height });
    // The default cutout is centred. It is only stored here and takes effect when
    // setCircularCutout turns the cutout on.
    m_circularCutoutFrame = { (size.width - kDefaultCircularCutoutSide) / 2, (size.height - kDefaultCircularCutoutSide) / 2,
        kDefaultCircularCutoutSide, kDefaultCircularCutoutSide };

    m_containerView = platform::View::create(bounds());
    addSubview(m_containerView);

    // The screen is centred across the phone and starts kPhoneScreenTop down, or at the very top
    // without a phone.
    m_screenView = platform::View::create(
        { (size.width - kScreenWidth) / 2, showPhone ? kPhoneScreenTop : 0, kScreenWidth, kScreenHeight });
    m_screenView->setBackgroundColor(platform::Color::white());
    m_screenView->setUserInteractionEnabled(false);
    m_screenView->layer()->setCornerRadius(4);
    // Maps and cards may reach past the screen's edge; clipping cuts them off there and at the
    // rounded corners.
    m_screenView->setClipsToBounds(true);
    m_containerView->addSubview(m_screenView);

    if (showPhone) {
        auto phoneView = platform::ImageView::create(phone);
        phoneView->setFrame(bounds());
        // Index 0 puts the phone beneath the screen view, which is already in the container.
        m_containerView->insertSubview(phoneView, 0);
        auto statusBar = platform::ImageView::create(RQStatusBarController::blackFakeStatusBarImage());
        statusBar->setFrame({ (size.width - kScreenWidth) / 2, kPhoneScreenTop, kScreenWidth, 20 });
        // The status bar goes into the container after the screen view, so it stays above whatever
        // the layouts later add to the screen.
        m_containerView->addSubview(statusBar);
    }
}

RQScreenshotView::~RQScreenshotView() = default;

// Call it once, after the sample values are set: the layouts read them while building and add
// views without removing earlier ones. A type with no case leaves the white screen empty.
void RQScreenshotView::setupView()
{
    switch (m_type) {
    case kTypeRequest:
        _setupWithRequestScreenshot();
        break;
    case kTypeConfirm:
        _setupWithConfirmScreenshot();
        break;
    case kTypeRide:
        _setupWithRideScreenshot();
        break;
    case kTypeTripDetails:
        _setupWithTripDetailsScreenshot();
        break;
    case kTypeRate:
        _setupWithRateScreenshot();
        break;
    default:
        break;
    }
    layoutIfNeeded();
}

void RQScreenshotView::addMap()
{
    auto map = screenshotImageView("support_map");
    if (const auto& image = map->image()) {
        const double width = m_screenView->bounds().width();
        // Fitted to the screen's width with the height following the picture's proportions: a 640
        // by 800 picture on a 320-point screen becomes 400 high. What runs past the foot is
        // clipped by the screen view.
        map->setFrame({ 0, RQTitleBar::height(), width, width * image->size().height / image->size().width });
    }
    alignFrame(*map);
    m_screenView->addSubview(map);
}

void RQScreenshotView::addTitleBar()
{
    auto bar = RQTitleBar::create({ 0, 0, m_screenView->bounds().width(), RQTitleBar::height() },
        RQTheme::sharedInstance()->logoImage());
    bar->setShowTavoLogo(true, false);
    bar->setLeftButtonVisible(true);
    if (auto account = bar->leftButton())
        account->setImage(platform::Image::named("account_icon_up"), platform::ControlState::Normal);
    m_screenView->addSubview(bar);
}

// Adds the address field under the title bar in one of two forms. The newer one needs a rider who
// is switched to it; with no rider at all the older overlay is used. Both are told whether this is
// a trip with a drop-off or a pickup still being chosen.
void RQScreenshotView::addAddressEntry(bool withDropoff)
{
    const auto screen = m_screenView->bounds();
    const auto rider = RQSharedRider();
    if (rider && rider->shouldUseNewAddressEntry()) {
        auto entry = RQAddressEntryViewController::create();
        // The view goes into the hierarchy but its controller does not, so a member keeps the
        // controller alive as long as the screenshot.
        m_addressEntry = entry;
        if (withDropoff)
            entry->setDropoffLocation(m_dropoffLocation, false);
        entry->setEntryType(withDropoff ? 2 : 0, false, nullptr);
        const auto& entryView = entry->view();
        // The height is what the entry view has after its type was set, so the type has to come
        // first.
        entryView->setFrame({ 0, RQTitleBar::height(), screen.width(), entryView->bounds().height() });
        m_screenView->addSubview(entryView);
        entryView->layoutIfNeeded();
        return;
    }
    auto overlay = RQAddressOverlayView::create({ 0, RQTitleBar::height(), screen.width(), 0 });
    if (withDropoff)
        overlay->setDropoffLocation(m_dropoffLocation, false);
    overlay->setMode(withDropoff ? RQAddressOverlayView::kModeOnTrip : RQAddressOverlayView::kModeLooking, false);
    m_screenView->addSubview(overlay);
}

std::shared_ptr<platform::View> RQScreenshotView::addVehicleMarker(platform::Point origin)
{
    auto marker = screenshotImageView("map-black");
    marker->setFrame({ origin.x, origin.y, marker->bounds().width(), marker->bounds().height() });
    // Degrees become radians with the sign turned round: 47 gives about -0.82 and -225 about 3.93.
    // Without a value the marker is not rotated.
    const double angle = m_vehicleRotation.value_or(0) * std::numbers::pi / -180;
    // The frame is set before the transform, at the picture's full size, so origin refers to the
    // marker before it is halved and turned.
    marker->setTransform(platform::AffineTransform::scale(0.5, 0.5).rotated(angle));
    m_screenView->addSubview(marker);
    return marker;
}

// Centres the pin across the screen at the given top and returns it, so that a caller can place
// something against its frame.
std::shared_ptr<platform::View> RQScreenshotView::addPin(double top)
{
    auto pin = screenshotImageView("pin_green");
    pin->setFrame({ (m_screenView->bounds().width() - pin->bounds().width()) / 2, top, pin->bounds().width(),
        pin->bounds().height() });
    alignFrame(*pin);
    m_screenView->addSubview(pin);
    return pin;
}

void RQScreenshotView::_setupWithRequestScreenshot()
{
    const auto screen = m_screenView->bounds();
    const double offset = kScreenshotStatusBarOffset;
    addMap();
    addAddressEntry(false);
    // Views added later lie on top, so the bar covers the map and address field wherever they meet
    // it, and the marker, pin and callout lie above the bar.
    addTitleBar();
    addVehicleMarker({ m_vehicleX.value_or(0), m_vehicleY.value_or(0) + offset });
    auto pin = addPin(screen.height() / 2 - 35 + offset);

    auto callout = RQPickupCalloutView::create({ 0, 0, 0, 0 });
    callout->setTitle(localizedCapitals("set_pickup_location"), false);
    callout->setEta("1 minute", 1, false);
    // The callout starts with an empty frame. Its title and time are set and laid out first,
    // because its size is read straight afterwards.
    callout->layoutIfNeeded();
    const auto size = callout->bounds().size;
    // The callout is centred and overlaps the pin by 8 points: over a pin whose top is at 250, a
    // callout 40 high starts at 218 and ends at 258.
    callout->setFrame({ (screen.width() - size.width) / 2, pin->frame().y() - size.height + 8, size.width, size.height });
    alignFrame(*callout);
    m_screenView->addSubview(callout);
}

void RQScreenshotView::_setupWithConfirmScreenshot()
{
    const auto screen = m_screenView->bounds();
    const double top = RQTitleBar::height();
    addMap();
    addPin(screen.height() / 2 - 85);
    addVehicleMarker({ m_vehicleX.value_or(0), m_vehicleY.value_or(0) - 50 });

    auto confirm = RQConfirmViewController::create();
    // Kept in a member because only the controller's view enters the hierarchy.
    m_confirm = confirm;
    confirm->view()->setFrame({ 0, top, screen.width(), screen.height() - top });
    m_screenView->addSubview(confirm->view());

    auto product = std::dynamic_pointer_cast<RQVehicleViewRider>(RQVehicleViewRiderCreate());
    // The cast gives null if the created product is not a rider product. The confirm view then
    // gets no product, and the rest of the sample is still filled in.
    if (product) {
        product->setIdentifier(m_vehicleViewID);
        product->setRequestPickupButtonString(localizedCapitals("request_an_tavo"));
        product->setShortDescription(std::string());
        confirm->setVehicleView(product);
    }
    auto payment = std::make_shared<RQPaymentInfo>();
    // The sample card goes through the ordinary JSON reader, so the keys must be the ones that
    // reader expects.
    payment->setPaymentProfile(RQPaymentProfile::paymentProfileFromJSONDictionary({
        { "billingCountryIso2", "<null>" },
        { "cardExpiration", "2020-12-01T00:00:00+00:00" },
        { "cardNumber", "1234" },
        { "cardType", "Visa" },
        { "id", 1234 },
        { "useCase", "personal" },
    }));
    auto request = std::make_shared<RQTripRequestInfo>();
    request->setPaymentInfo(payment);
    confirm->setTripRequestInfo(request);
    // The time is given for the same identifier as the product above; keep the two in step.
    confirm->setETA("3 " + localized("mins"), m_vehicleViewID, false);
    confirm->showAnimated(false, std::nullopt, std::nullopt);
}

void RQScreenshotView::_setupWithRideScreenshot()
{
    const auto screen = m_screenView->bounds();
    addTitleBar();
    addMap();
    addAddressEntry(true);

    auto centre = screenshotImageView("center_map_icon");
    centre->setFrame({ screen.width() - 14 - centre->bounds().width(), screen.height() - 92 - centre->bounds().height(),
        centre->bounds().width(), centre->bounds().height() });
    m_screenView->addSubview(centre);

    // Added at the origin just to learn its size; the next lines move it into place.
    auto marker = addVehicleMarker({ 0, 0 });
    const auto markerSize = marker->bounds().size;
    // bounds does not include the transform, so this is half the unscaled height. The unscaled
    // marker's top thus comes 28 points above the middle of the screen: with a marker 40 high, the
    // centre lies 8 points above it.
    marker->setCenter({ screen.width() / 2, screen.height() / 2 - 38 + 10 + markerSize.height / 2 });

    auto driver = std::make_shared<RQDriver>();
    driver->setName(m_driverName);
    driver->setRating(platform::Json(4.9));
    auto type = std::make_shared<RQVehicleType>();
    type->setMake(m_driverVehicleMake);
    type->setModel(m_driverVehicleModel);
    auto vehicle = std::make_shared<RQVehicle>();
    vehicle->setType(type);
    vehicle->setLicensePlate(m_driverVehicleLicensePlate);

    auto card = RQDriverView::create({ 0, screen.height() - RQDriverView::height(), screen.width(), RQDriverView::height() });
    // The sample has no photo; the pictures are the application's own.
    RQDriverViewPictureLoaders loaders;
    // The three loaders call delivery before they return, so nothing is still on its way when the
    // screen is drawn. This one answers with an error.
    loaders.loadPhoto = [](const std::string&, RQDriverViewPictureLoaders::Delivery delivery) {
        delivery(nullptr, platform::Error { "RQScreenshotView", 0, "no photo in a sample", {} });
    };
    loaders.loadVehiclePicture = [](const RQVehicle&, RQDriverViewPictureLoaders::Delivery delivery) {
        delivery(platform::Image::named("support_vehicle"), std::nullopt);
    };
    loaders.loadProductIcon = [](std::int64_t, RQDriverViewPictureLoaders::Delivery delivery) {
        auto icon = platform::Image::named("mono-black");
        // A missing icon is delivered as null with no error, and withTint is not called on it.
        delivery(icon ? icon->withTint(RQColor::tavoGrey80()) : nullptr, std::nullopt);
    };
    // The loaders are in place before updateWithDriver hands the card its driver and vehicle, so
    // pictures it asks for from then on come from them.
    card->setPictureLoaders(std::move(loaders));
    card->updateWithDriver(driver, vehicle, true, false);
    // The picture, and the icon below, are also set directly, so they do not depend on the card
    // having asked the loaders.
    card->vehiclePictureView()->setImage(platform::Image::named("support_vehicle"));
    card->showVehiclePictureAnimated(false);
    if (auto icon = platform::Image::named("mono-black"))
        card->vehicleTypeIcon()->setImage(icon->withTint(RQColor::tavoGrey80()));
    m_screenView->addSubview(card);
}

std::string RQScreenshotView::tripDetailsPriceText(const std::optional<std::string>& localeIdentifier)
{
    // The sample price is scaled before it is formatted. A locale passed in replaces the
    // screenshot locale for the formatting only; the scale is looked up without it.
    const double price = RQScreenshotPriceScale() * kSampleTripPrice;
    return RQFormatCurrencyAmount(price, 0, localeIdentifier ? *localeIdentifier : RQScreenshotLocale().identifier());
}

std::chrono::system_clock::time_point RQScreenshotView::tripDetailsDate()
{
    const std::chrono::sys_seconds moment { std::chrono::seconds(1445444940) };
    // The moment is 16:29 in UTC. Taking away the zone's offset makes a local clock show 16:29
    // everywhere: two hours east, 7200 seconds are subtracted, giving 14:29 UTC, which reads 16:29
    // there. The offset is the one in force at that moment, not today's, so summer time is taken
    // as it stood then.
    return moment - platform::TimeZone::current().secondsFromGMT(moment);
}

void RQScreenshotView::_setupWithTripDetailsScreenshot()
{
    const auto screen = m_screenView->bounds();
    const double top = RQTitleBar::height();
    auto trip = std::make_shared<RQTripRider>();
    trip->setFareBilledToCardString(tripDetailsPriceText(m_currencyLocale));
    trip->setDate(tripDetailsDate());
    auto vehicle = std::make_shared<RQVehicle>();
    vehicle->setMake(m_driverVehicleMake);
    vehicle->setModel(m_driverVehicleModel);
    vehicle->setExteriorColor(std::string("black"));
    trip->setVehicle(vehicle);
    auto product = RQVehicleViewRiderCreate();
    product->setIdentifier(m_vehicleViewID);
    trip->setVehicleView(product);
    auto driver = std::make_shared<RQDriver>();
    driver->setPictureURL(std::string());
    trip->setDriver(driver);
    // Without a drop-off the trip still gets a location, built from the invalid coordinate.
    const auto dropoff = m_dropoffLocation ? m_dropoffLocation->locationCoordinate2D() : platform::kInvalidCoordinate;
    trip->setDropoffLocation(RQLocation::create(dropoff, std::nullopt));

    // The sample's pictures are the application's own, set below; nothing is fetched.
    RQReceiptTripViewPictureLoaders loaders;
    // The loaders answer at once with no picture, and they are passed to create so that they
    // already apply while the receipt is being built.
    loaders.loadVehiclePicture = [](const RQVehicle&, RQReceiptTripViewPictureLoaders::Delivery delivery) { delivery(nullptr); };
    loaders.loadProductMonoImage = [](const RQVehicleView&, RQReceiptTripViewPictureLoaders::Delivery delivery) {
        delivery(nullptr);
    };
    loaders.loadURL = [](const std::string&, RQReceiptTripViewPictureLoaders::Delivery delivery) { delivery(nullptr); };
    auto receipt = RQReceiptTripView::create({ 0, top, screen.width(), screen.height() - top }, trip, loaders);
    // Pictures are set after the receipt exists, replacing the empty ones. Each summary view is
    // checked, because the receipt may not have it.
    if (const auto& driverSummary = receipt->driverSummaryView())
        driverSummary->setImage(platform::Image::named("support_driver"));
    if (const auto& vehicleSummary = receipt->vehicleSummaryView())
        vehicleSummary->setImage(platform::Image::named("support_vehicle"));
    // The drop-off summary takes its map as the layer's contents, where the two others have an
    // image to set.
    if (const auto& dropoffSummary = receipt->dropoffLocationSummaryView())
        dropoffSummary->layer()->setContents(platform::Image::named("support_receipt_map"));
    m_screenView->addSubview(receipt);
}

void RQScreenshotView::_setupWithRateScreenshot()
{
    const auto screen = m_screenView->bounds();
    const double top = RQTitleBar::height();
    // No trip is passed, so the receipt is built without trip data or picture loaders; the
    // five-star feedback choices are what this layout sets up.
    auto receipt = RQReceiptTripView::create({ 0, top, screen.width(), screen.height() - top }, nullptr);
    receipt->showFeedbackOptionsForStarCount(5);
    m_screenView->addSubview(receipt);
}

std::shared_ptr<platform::Image> RQScreenshotView::colorImage()
{
    if (!m_colorImage) {
        // The first picture is kept and returned from then on, so sample values, setupView and the
        // cutout have to be in place before the first call. With a cutout just that view is drawn,
        // at its own size; otherwise the whole view is.
        layoutIfNeeded();
        if (m_circularCutoutView)
            m_colorImage = renderToImage(*m_circularCutoutView, m_circularCutoutView->bounds().size, true);
        else
            m_colorImage = renderToImage(*this, bounds().size, false);
    }
    return m_colorImage;
}

// Computes the grey version pixel by pixel from colorImage, so it has the same size, scale and
// cutout, and calling it fixes the colour picture as well. If there is no colour picture it
// returns null and keeps nothing, so a later call tries again.
std::shared_ptr<platform::Image> RQScreenshotView::grayscaleImage()
{
    if (m_grayscaleImage)
        return m_grayscaleImage;
    const auto color = colorImage();
    if (!color)
        return nullptr;
    const int width = color->pixelWidth();
    const int height = color->pixelHeight();
    const auto ground = RQColor::tavoGrey40();
    const double groundGrey = screenshotLuminance(ground.r, ground.g, ground.b);
    constexpr double kColorOpacity = 0.3;

    const std::uint8_t* source = color->pixelData();
    const int sourceStride = color->stride();
    // The result is packed with no gap between rows, while source rows are stepped by the
    // picture's own stride, which may be longer than width * 4.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(std::max(height, 0)));
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(source + static_cast<std::ptrdiff_t>(y) * sourceStride);
        for (int x = 0; x < width; ++x) {
            // Read as one 32-bit number with alpha in the top byte, then red, green and blue; the
            // result is written in the same layout.
            const std::uint32_t argb = row[x];
            const double alpha = ((argb >> 24) & 0xFF) / 255.0;
            // Premultiplied components: the faded colour over the opaque grey ground.
            const double red = ((argb >> 16) & 0xFF) / 255.0;
            const double green = ((argb >> 8) & 0xFF) / 255.0;
            const double blue = (argb & 0xFF) / 255.0;
            // The colour is laid at 30 percent over the ground. With a ground grey of 0.5, opaque
            // white gives 0.35 + 0.3 = 0.65, stored as 166, and opaque black gives 0.35, stored as
            // 89, so contrast shrinks to three tenths. The colour term is not multiplied by alpha
            // again, as its components already are.
            const double grey = groundGrey * (1 - kColorOpacity * alpha) + kColorOpacity * screenshotLuminance(red, green, blue);
            // Shaped by the colour picture's own transparency (premultiplied again).
            const auto level = static_cast<std::uint32_t>(std::lround(std::clamp(grey * alpha, 0.0, 1.0) * 255));
            // A fully transparent pixel ends as zero in all four bytes, so the area around the
            // phone stays clear and does not take the ground's grey.
            const auto opacity = static_cast<std::uint32_t>(std::lround(alpha * 255));
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]
                = (opacity << 24) | (level << 16) | (level << 8) | level;
        }
    }
    // The colour picture's scale is passed on so that both pictures have the same size in points.
    m_grayscaleImage = platform::Image::fromPixels(width, height, reinterpret_cast<const std::uint8_t*>(pixels.data()),
        width * 4, color->scale());
    return m_grayscaleImage;
}

void RQScreenshotView::setCircularCutout(bool circularCutout)
{
    if (circularCutout) {
        // Already on: a second cutout would be put around the first. To move the existing one, use
        // setCircularCutoutFrame.
        if (m_circularCutoutView)
            return;
        m_circularCutoutView = platform::View::create(m_circularCutoutFrame);
        m_circularCutoutView->setBackgroundColor(RQColor::tavoGrey20());
        // The container moves from this view into the cutout, so that the cutout can clip it.
        m_containerView->removeFromSuperview();
        m_circularCutoutView->addSubview(m_containerView);
        addSubview(m_circularCutoutView);
        _updateCircularCutout();
        return;
    }
    if (!m_circularCutoutView)
        return;
    m_containerView->removeFromSuperview();
    // Undoes the negative offset the cutout gave the container.
    m_containerView->setFrame(bounds());
    addSubview(m_containerView);
    m_circularCutoutView->removeFromSuperview();
    m_circularCutoutView.reset();
}

void RQScreenshotView::setCircularCutoutFrame(const platform::Rect& frame)
{
    // The frame is remembered even while the cutout is off and is used the next time it is turned
    // on.
    m_circularCutoutFrame = frame;
    _updateCircularCutout();
}

void RQScreenshotView::_updateCircularCutout()
{
    if (!m_circularCutoutView)
        return;
    m_circularCutoutView->setFrame(m_circularCutoutFrame);
    m_circularCutoutView->setClipsToBounds(true);
    // Half the width gives a circle only when the frame is square.
    m_circularCutoutView->layer()->setCornerRadius(m_circularCutoutFrame.width() / 2);
    const auto size = m_containerView->bounds().size;
    // The container is moved back by the cutout's origin so that the contents stay where they
    // were: with a cutout at (40, 60) it sits at (-40, -60), and its point (40, 60) falls on the
    // cutout's top left corner.
    m_containerView->setFrame({ -m_circularCutoutFrame.x(), -m_circularCutoutFrame.y(), size.width, size.height });
}

} // namespace rider
