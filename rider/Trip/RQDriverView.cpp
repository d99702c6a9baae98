/*
 * Builds a card with a sliding picture strip on the left, a text column in the middle and an
 * actions button on the right, then refills it on each update. An update clears or fills the
 * labels, stacks the visible lines, and then starts a chain: photo outcome, vehicle picture
 * outcome, strip settling, and perhaps a delayed turn to the vehicle picture. The photo, vehicle
 * picture and turn callbacks carry the generation number of the update that started them and do
 * nothing once a newer update has raised it. The strip's frame places it on the card, while its
 * content offset chooses the picture, and the two move separately. The views must be built before
 * an update touches them.
 */
#include "rider/Trip/RQDriverView.h"

#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQDriver.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQVehicle.h"
#include "rider/Models/RQVehicleType.h"
#include "rider/Models/RQVehicleView.h"
#include "rider/UI/ImageAdditions.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace rider {

namespace {

using namespace std::chrono_literals;

// One length serves three purposes: the strip's window, the left edge of the text column and the
// actions button's square. On a card 375 wide the column gets 375 - 2 * 76 = 223 points.
constexpr double kSide = RQDriverView::kPictureSide;
// In an animated update with both pictures, the strip slides in for 0.2 s, the photo stands for 1
// s, and the turn takes 0.5 s, so the vehicle picture is fully in view about 1.7 s after settling
// starts.
constexpr auto kSlideDuration = 200ms;
constexpr auto kTurnDuration = 500ms;
constexpr auto kTurnDelay = 1s;

// A rating as a float, the way the service's numbers and texts both answer it: a number as it
// is, a text by its leading number (0 when it has none).
float ratingValue(const platform::Json& rating)
{
    if (rating.is_number())
        return rating.get<float>();
    if (rating.is_string())
        return std::strtof(rating.get_ref<const std::string&>().c_str(), nullptr);
    if (rating.is_boolean())
        return rating.get<bool>() ? 1.0F : 0.0F;
    // Null, arrays and objects end here, so fillRating would print such a rating as 0.0.
    return 0;
}

// Folds missing and empty text into one nullopt, so callers need a single test to decide whether
// to hide a line or leave out a word.
std::optional<std::string> nonEmptyCapitals(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return std::nullopt;
    return capitals(*text);
}

std::shared_ptr<platform::View> hairline(const platform::Rect& frame)
{
    auto line = platform::View::create(frame);
    line->setBackgroundColor(RQColor::tavoGrey80());
    // Raised above siblings at the default height. The card's top line is added before the strip,
    // which also starts at y 0 and would otherwise cover it.
    line->layer()->setZPosition(1);
    return line;
}

std::shared_ptr<platform::Label> textLabel(const platform::Font& font, const platform::Color& color)
{
    auto label = platform::Label::create();
    label->setFont(font);
    label->setTextColor(color);
    label->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    return label;
}

RQDriverViewPictureLoaders defaultLoaders()
{
    RQDriverViewPictureLoaders loaders;
    loaders.loadPhoto = [](const std::string& url, RQDriverViewPictureLoaders::Delivery delivery) {
        platform::ImageLoader::shared()->load(url, {}, [delivery = std::move(delivery)](const platform::ImageLoadResult& result) {
            // A result other than Loaded becomes an error, with a substitute when the loader gave
            // none, so the receiver has a message to log.
            if (result.outcome == platform::ImageLoadResult::Outcome::Loaded)
                delivery(result.image, std::nullopt);
            else
                delivery(nullptr, result.error.value_or(platform::Error { kRQImageErrorDomain, kRQImageErrorEmptyDownload,
                                      "Downloaded image was empty.", {} }));
        });
    };
    loaders.loadVehiclePicture = [](const RQVehicle& vehicle, RQDriverViewPictureLoaders::Delivery delivery) {
        // The success and failure blocks both need the one move-only handover of the delivery, so
        // they share it through a pointer. Moving it into the first block would leave the second
        // with an empty function.
        auto shared = std::make_shared<RQDriverViewPictureLoaders::Delivery>(std::move(delivery));
        vehicle.pictureImageWithPreDownloadBlock(
            {}, [shared](const std::shared_ptr<platform::Image>& image) { (*shared)(image, std::nullopt); },
            [shared](const platform::Error& error) { (*shared)(nullptr, error); });
    };
    loaders.loadProductIcon = [](std::int64_t vehicleViewID, RQDriverViewPictureLoaders::Delivery delivery) {
        const auto& views = RQCityRider::sharedInstance()->vehicleViews();
        if (!views)
            return;
        // The views are keyed by the id's decimal text, so id 42 is looked up as "42".
        const auto found = views->find(std::to_string(vehicleViewID));
        if (found == views->end() || !found->second)
            return;
        auto shared = std::make_shared<RQDriverViewPictureLoaders::Delivery>(std::move(delivery));
        found->second->monoImageWithPreDownloadBlock(
            {}, [shared](const std::shared_ptr<platform::Image>& image) { (*shared)(image, std::nullopt); },
            [shared](const platform::Error& error) { (*shared)(nullptr, error); });
    };
    return loaders;
}

} // namespace

// Construction has two steps because the card has no shared owner while its constructor runs. A
// card made with the constructor alone has null subview pointers, and updateWithDriver
// dereferences them, so cards should come from here.
std::shared_ptr<RQDriverView> RQDriverView::create(const platform::Rect& frame)
{
    auto card = std::make_shared<RQDriverView>(frame);
    card->build();
    return card;
}

// Keeps the caller's origin and width but replaces the height, so a frame of 375 by 0 gives a card
// of 375 by 76.
RQDriverView::RQDriverView(const platform::Rect& frame)
    : platform::View({ frame.origin, { frame.size.width, kHeight } })
    , m_loaders(defaultLoaders())
{
}

// The waiting turn holds only a weak pointer to the card, so it could not keep the card alive;
// cancelling drops it early.
RQDriverView::~RQDriverView()
{
    if (m_pendingTurn)
        m_pendingTurn->cancel();
}

// Applies to fetches started afterwards. If it is called between a photo request and its outcome,
// the vehicle picture of that same update comes from the new loaders. loadPhoto and
// loadVehiclePicture are called without a test for being set, so both must hold a function;
// loadProductIcon may be left empty.
void RQDriverView::setPictureLoaders(RQDriverViewPictureLoaders loaders)
{
    m_loaders = std::move(loaders);
}

// Runs once per card. Positions come from the width at this moment; the autoresizing masks below
// handle part of a later width change, and slideStripTo works out the column's width again.
void RQDriverView::build()
{
    const double width = bounds().size.width;
    const double hairlineWidth = platform::Screen::main().hairlineWidth();
    setBackgroundColor(RQColor::whiteColor());
    addSubview(hairline({ 0, 0, width, hairlineWidth }));

    // The picture strip: the vehicle picture at the content's left end, the photo at its right.
    m_picturesScrollView = platform::ScrollView::create({ 0, 0, kSide, kSide });
    m_picturesScrollView->setBackgroundColor(RQColor::tavoGrey20());
    // 172 is the photo's offset 96 plus its side 76. The furthest offset for a 76-point window is
    // therefore 96, exactly where the photo fills it.
    m_picturesScrollView->setContentSize({ kStripContentWidth, kSide });
    m_picturesScrollView->setShowsHorizontalScrollIndicator(false);
    m_picturesScrollView->setShowsVerticalScrollIndicator(false);
    m_picturesScrollView->setBounces(false);
    // With dragging off, the offset changes only through code, which lets
    // _scrollPicturesViewToOffset keep the button over the visible part.
    m_picturesScrollView->setScrollEnabled(false);
    m_picturesScrollView->setAccessibilityIdentifier("driverCard.pictures");
    addSubview(m_picturesScrollView);

    m_vehiclePictureView = platform::ImageView::create();
    // Spans -12.6 to 71, so at offset 0 the first 12.6 points fall outside the window, and the
    // picture ends well before the photo begins at 96.
    m_vehiclePictureView->setFrame({ -12.6, 0, 83.6, kSide });
    m_vehiclePictureView->setContentMode(platform::ContentMode::ScaleAspectFit);
    m_vehiclePictureView->setBackgroundColor(platform::Color::clear());
    m_picturesScrollView->addSubview(m_vehiclePictureView);

    m_pictureView = platform::ImageView::create();
    m_pictureView->setFrame({ kPhotoOffset, 0, kSide, kSide });
    m_pictureView->setBackgroundColor(platform::Color::clear());
    m_picturesScrollView->addSubview(m_pictureView);

    // The button covers the window of the strip that shows and moves with it, so a touch anywhere
    // on the picture the rider sees turns the strip.
    m_picturesScrollButton = RQButton::buttonWithStyle(8);
    m_picturesScrollButton->setFrame({ kPhotoOffset, 0, kSide, kSide });
    // Taps stay off until turnToVehiclePicture has brought in a vehicle picture, since before that
    // there is nothing to turn to.
    m_picturesScrollButton->setUserInteractionEnabled(false);
    m_picturesScrollButton->setAccessibilityIdentifier("driverCard.picturesButton");
    m_picturesScrollButton->addTarget(
        this, &RQDriverView::_picturesScrollButtonTouchUpInside, platform::ControlEvent::TouchUpInside);
    m_picturesScrollView->addSubview(m_picturesScrollButton);
    // The strip starts on the photo, in step with the showing flag's initial false.
    m_picturesScrollView->setContentOffset({ kPhotoOffset, 0 });

    m_picturesScrollSeparatorView = hairline({ kSide, 0, hairlineWidth, kSide });
    addSubview(m_picturesScrollSeparatorView);

    // The text column between the strip and the trip-actions button.
    m_textInfoContainerView = platform::View::create({ kSide, 0, width - 2 * kSide, kSide });
    // Cuts off text that reaches past the column, so it cannot run over the actions button.
    m_textInfoContainerView->setClipsToBounds(true);
    // Screen readers meet the column as a single element, whose spoken text fillAccessibility
    // composes.
    m_textInfoContainerView->setIsAccessibilityElement(true);
    m_textInfoContainerView->setAccessibilityIdentifier("driverCard.text");
    addSubview(m_textInfoContainerView);
    m_textInfoView = platform::View::create(m_textInfoContainerView->bounds());
    m_textInfoView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth);
    m_textInfoContainerView->addSubview(m_textInfoView);
    const double blockWidth = m_textInfoView->bounds().size.width;

    m_nameLabel = textLabel(RQFont::narrowMedium15(), RQColor::tavoBlack90());
    m_nameLabel->setAdjustsFontSizeToFitWidth(true);
    m_nameLabel->setMinimumScaleFactor(0.85);
    // The 50 points held back leave room for the rating badge. In a 223-point column the name may
    // run from 8 to 181.
    m_nameLabel->setFrame({ 8, -1, blockWidth - 50, m_nameLabel->font().lineHeight() });
    m_textInfoView->addSubview(m_nameLabel);

    auto badge = platform::Image::named("driverconfirm_star.png");
    // If the image is not found the size is zero, and the max below keeps the rating label's width
    // from going negative.
    const platform::Size badgeSize = badge ? badge->size() : platform::Size {};
    m_ratingImageView = platform::ImageView::create(badge);
    m_ratingImageView->setFrame({ m_nameLabel->frame().maxX(), 0, badgeSize.width, badgeSize.height });
    m_textInfoView->addSubview(m_ratingImageView);
    m_ratingLabel = textLabel(RQFont::helveticaNeueBold9(), platform::Color::white());
    m_ratingLabel->setTextAlignment(platform::TextAlignment::Center);
    m_ratingLabel->setFrame({ 12, 0, std::max(0.0, badgeSize.width - 12), badgeSize.height });
    m_ratingImageView->addSubview(m_ratingLabel);

    m_partnerLabel = textLabel(RQFont::narrowNews10(), RQColor::tavoBlack60());
    m_partnerLabel->setFrame({ 8, 0, blockWidth - 16, 10 });
    // The hidden flag is also what _layoutTextInfoView reads to decide whether this line takes up
    // room.
    m_partnerLabel->setHidden(true);
    m_textInfoView->addSubview(m_partnerLabel);

    constexpr double kIconWidth = 19;
    m_vehicleTypeIcon = platform::ImageView::create();
    m_vehicleTypeIcon->setFrame({ 8, 21, kIconWidth, 11 });
    m_vehicleTypeIcon->setContentMode(platform::ContentMode::ScaleAspectFit);
    m_textInfoView->addSubview(m_vehicleTypeIcon);
    m_vehicleTypeLabel = textLabel(RQFont::narrowNews12(), RQColor::tavoBlack60());
    // With the 19-point icon at 8, the label starts at 34, a gap of 7. In a 223-point column its
    // width is 223 - 16 - 19 - 7 = 181, so it ends at 215, 8 points short of the edge.
    m_vehicleTypeLabel->setFrame({ kIconWidth + 15, 20, blockWidth - 16 - kIconWidth - 7, 12 });
    m_textInfoView->addSubview(m_vehicleTypeLabel);

    auto plate = platform::Image::named("driverconfirm_plate.png");
    const platform::Size plateSize = plate ? plate->size() : platform::Size {};
    m_licenseIcon = platform::ImageView::create(plate);
    m_licenseIcon->setFrame({ 8, 37, plateSize.width, plateSize.height });
    m_textInfoView->addSubview(m_licenseIcon);
    m_licenseLabel = textLabel(RQFont::narrowNews12(), RQColor::tavoBlack60());
    // Same sums as the vehicle line, with the plate image's own width in place of the icon's. The
    // y values here are provisional, as _layoutTextInfoView sets them again for a visible line.
    m_licenseLabel->setFrame({ plateSize.width + 15, 35, blockWidth - 16 - plateSize.width - 7, 12 });
    m_textInfoView->addSubview(m_licenseLabel);

    // The trip-actions button on its grey ground at the right edge.
    auto ground = platform::View::create({ width - kSide, 0, kSide, kSide });
    ground->setBackgroundColor(RQColor::tavoGrey20());
    // A flexible left margin keeps the ground, its line and the button at the right edge when the
    // card's width changes.
    ground->setAutoresizingMask(platform::AutoresizingMask::FlexibleLeftMargin);
    addSubview(ground);
    auto groundLine = hairline({ width - kSide, 0, hairlineWidth, kSide });
    groundLine->setAutoresizingMask(platform::AutoresizingMask::FlexibleLeftMargin);
    addSubview(groundLine);
    m_tripActionsButton = RQButton::buttonWithStyle(14);
    m_tripActionsButton->setFrame({ width - kSide, 0, kSide, kSide });
    m_tripActionsButton->setAutoresizingMask(platform::AutoresizingMask::FlexibleLeftMargin);
    m_tripActionsButton->setImage(platform::Image::named("trip_actions.png"), platform::ControlState::Normal);
    m_tripActionsButton->setImage(platform::Image::named("trip_actions_down.png"), platform::ControlState::Highlighted);
    m_tripActionsButton->setAccessibilityLabel(localized("trip_actions"));
    m_tripActionsButton->setAccessibilityIdentifier(kTripActionsIdentifier);
    m_tripActionsButton->addTarget(
        this, &RQDriverView::_callDriverButtonTouchUpInside, platform::ControlEvent::TouchUpInside);
    addSubview(m_tripActionsButton);
}

// Moves all three frames together so that no gap or overlap opens between them. On a card 375
// wide, x = -76 puts the separator at 0 and gives the column 299 points; x = 0 puts it at 76 and
// gives 223.
void RQDriverView::slideStripTo(double x)
{
    auto strip = m_picturesScrollView->frame();
    strip.origin.x = x;
    m_picturesScrollView->setFrame(strip);
    auto separator = m_picturesScrollSeparatorView->frame();
    separator.origin.x = strip.maxX();
    m_picturesScrollSeparatorView->setFrame(separator);
    auto column = m_textInfoContainerView->frame();
    column.origin.x = strip.maxX();
    column.size.width = bounds().size.width - strip.maxX() - kSide;
    m_textInfoContainerView->setFrame(column);
}

// The order matters: the new generation comes first, the labels are filled before the layout that
// measures them, and the pictures are requested last.
void RQDriverView::updateWithDriver(const std::shared_ptr<RQDriver>& driver, const std::shared_ptr<RQVehicle>& vehicle,
    bool moveToVehiclePicture, bool animated)
{
    // A turn left over from the previous update must not move the strip for the new driver. The
    // member is emptied before the cancel is called.
    if (m_pendingTurn)
        std::exchange(m_pendingTurn, nullptr)->cancel();
    // Raising the generation makes outstanding picture callbacks stale: one that captured 3 finds
    // 4 here and returns. Both vehicle picture flags start again at false.
    m_update = { m_update.generation + 1, false, false, moveToVehiclePicture, animated };
    if (animated) {
        // Off the left edge, to slide back in once the photo is there.
        slideStripTo(-kSide);
        // The jump back to the photo needs no animation, because the strip has just been moved out
        // of view.
        showDriverPictureAnimated(false);
    }
    // True implies a non-null vehicle, which afterPhoto relies on when it dereferences the
    // pointer.
    m_update.vehicleHasPictures = vehicle && vehicle->pictureImages() && !vehicle->pictureImages()->empty();

    fillName(driver.get());
    fillRating(driver.get());
    fillVehicleLine(vehicle.get());
    fillPlate(vehicle.get());
    fillPartner(driver.get());
    // Needs the hidden flags set by the fill methods above, since hidden lines take no room.
    _layoutTextInfoView();
    fillAccessibility(driver.get(), vehicle.get());
    // Last: a loader may deliver before it returns, and the settling reads the update above.
    loadPictures(driver.get(), vehicle);
}

void RQDriverView::fillName(const RQDriver* driver)
{
    if (!driver || !driver->name()) {
        m_nameLabel->setText({});
        return;
    }
    m_nameLabel->setText(capitals(*driver->name()));
    placeRatingBadge();
}

void RQDriverView::placeRatingBadge()
{
    // The badge follows the name's text, but never leaves the column.
    const auto nameFrame = m_nameLabel->frame();
    // sizeToFit is used only to measure the text; the frame saved above is put back right after,
    // so the label keeps its fixed width and its shrink-to-fit behaviour.
    m_nameLabel->sizeToFit();
    const double fitted = m_nameLabel->frame().maxX();
    m_nameLabel->setFrame(nameFrame);
    auto badge = m_ratingImageView->frame();
    // With a 223-point column and a 30-point badge, the limit is 223 - 30 - 5 = 188. A name ending
    // at 88 puts the badge at 95, while one ending at 208 would ask for 215 and gets 188.
    badge.origin.x = std::min(fitted + 7, m_textInfoView->bounds().size.width - badge.size.width - 5);
    m_ratingImageView->setFrame(badge);
}

void RQDriverView::fillRating(const RQDriver* driver)
{
    if (!driver || !driver->rating()) {
        m_ratingLabel->setText({});
        return;
    }
    char text[32];
    // One decimal is kept, so 4.87 shows as 4.9. snprintf cuts the text at 31 characters, so a
    // huge value cannot overrun the buffer.
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(ratingValue(*driver->rating())));
    m_ratingLabel->setText(text);
}

void RQDriverView::fillVehicleLine(const RQVehicle* vehicle)
{
    const auto* type = vehicle ? vehicle->type().get() : nullptr;
    // Without a type both label and icon are hidden, and the layout then closes the gap.
    if (!type) {
        m_vehicleTypeLabel->setText({});
        m_vehicleTypeLabel->setHidden(true);
        m_vehicleTypeIcon->setHidden(true);
        return;
    }
    const auto make = nonEmptyCapitals(type->make());
    const auto model = nonEmptyCapitals(type->model());
    // When both words are TAXI the line says it once rather than "TAXI TAXI".
    if (make == "TAXI" && model == "TAXI")
        m_vehicleTypeLabel->setText("TAXI");
    else
        m_vehicleTypeLabel->setText(make.value_or("") + (make ? " " : "") + model.value_or(""));
    m_vehicleTypeLabel->setHidden(false);
    m_vehicleTypeIcon->setHidden(false);
    if (vehicle->vehicleViewID() && m_loaders.loadProductIcon) {
        m_loaders.loadProductIcon(*vehicle->vehicleViewID(),
            [weak = weak_from_this()](std::shared_ptr<const platform::Image> image, std::optional<platform::Error>) {
                auto self = std::static_pointer_cast<RQDriverView>(weak.lock());
                if (!self || !image)
                    return;
                self->m_vehicleTypeIcon->setImage(imageWithTintColor(*image, RQColor::tavoGrey80()));
            });
    }
    auto block = m_textInfoView->frame();
    block.size.height = m_vehicleTypeLabel->frame().maxY();
    m_textInfoView->setFrame(block);
}

// Text, label and icon all follow one test, so a missing or empty plate never leaves the icon
// standing alone.
void RQDriverView::fillPlate(const RQVehicle* vehicle)
{
    const auto plate = vehicle ? nonEmptyCapitals(vehicle->licensePlate()) : std::nullopt;
    m_licenseLabel->setText(plate.value_or(""));
    m_licenseLabel->setHidden(!plate);
    m_licenseIcon->setHidden(!plate);
}

void RQDriverView::fillPartner(const RQDriver* driver)
{
    // displayCompany governs whether the line is visible; the company's name only supplies its
    // text.
    if (!driver || !driver->displayCompany()) {
        m_partnerLabel->setText({});
        m_partnerLabel->setHidden(true);
        return;
    }
    m_partnerLabel->setText(capitals(driver->partnerCompany().value_or("")));
    m_partnerLabel->setHidden(false);
}

// Takes the rating and vehicle texts from their labels, so it must run after fillRating and
// fillVehicleLine. Name and plate come from the models, without the capitals used on screen. Empty
// values are skipped, and the remaining parts are joined with ", ".
void RQDriverView::fillAccessibility(const RQDriver* driver, const RQVehicle* vehicle)
{
    std::vector<std::string> parts;
    const auto add = [&](const char* key, const std::string& value) {
        if (!value.empty())
            parts.push_back(localized(key) + ": " + value);
    };
    add("name", driver && driver->name() ? *driver->name() : "");
    add("rating", m_ratingLabel->text());
    add("vehicle", m_vehicleTypeLabel->text());
    add("license_plate", vehicle && vehicle->licensePlate() ? *vehicle->licensePlate() : "");
    std::string value;
    for (const auto& part : parts)
        value += (value.empty() ? "" : ", ") + part;
    m_textInfoContainerView->setAccessibilityLabel(localized("driver"));
    m_textInfoContainerView->setAccessibilityValue(value);
}

// Stacks the visible lines downwards and centres the block on the card. If the name ends at 17 and
// there is no partner, the vehicle line takes 21 to 33 and the plate 36 to 48; the block is then
// 48 high at y = round((76 - 2 - 48) / 2) + 1 = 14.
void RQDriverView::_layoutTextInfoView()
{
    auto badge = m_ratingImageView->frame();
    badge.origin.y = 2;
    m_ratingImageView->setFrame(badge);
    double bottom = m_nameLabel->frame().maxY();
    if (!m_partnerLabel->isHidden()) {
        auto partner = m_partnerLabel->frame();
        partner.origin.y = bottom + 1;
        m_partnerLabel->setFrame(partner);
        // The partner line is 10 high. With the name ending at 17 it takes 18 to 28, which moves
        // the vehicle line from 21 down to 35.
        bottom = partner.maxY() + 3;
    }
    bottom += 1;
    // A shown line goes 3 points under the running bottom, its icon a little lower.
    const auto stack = [&bottom](platform::Label& label, platform::ImageView& icon, double iconDrop) {
        // The icon's flag stands for the whole line, because the fill methods hide label and icon
        // together. A skipped line leaves the running bottom alone, so the plate moves up into the
        // vehicle's place.
        if (icon.isHidden())
            return;
        auto line = label.frame();
        line.origin.y = bottom + 3;
        label.setFrame(line);
        auto iconFrame = icon.frame();
        iconFrame.origin.y = line.origin.y + iconDrop;
        icon.setFrame(iconFrame);
        bottom = line.maxY();
    };
    stack(*m_vehicleTypeLabel, *m_vehicleTypeIcon, 1);
    stack(*m_licenseLabel, *m_licenseIcon, 2);
    auto block = m_textInfoView->frame();
    block.size.height = bottom;
    block.origin.y = std::round((kHeight - 2 - bottom) * 0.5) + 1;
    m_textInfoView->setFrame(block);
}

// Requests the photo first and leaves the vehicle picture to afterPhoto. Each path ends there,
// photo or not, because that is what brings the strip back in.
void RQDriverView::loadPictures(const RQDriver* driver, const std::shared_ptr<RQVehicle>& vehicle)
{
    const auto generation = m_update.generation;
    if (!m_update.vehicleHasPictures)
        m_vehiclePictureView->setImage(nullptr);
    // An empty URL counts as no photo, so the loader is not asked for it.
    const auto url = driver && driver->pictureURL() && !driver->pictureURL()->empty() ? driver->pictureURL() : std::nullopt;
    // When the URL matches the photo already on the card, the image stays up during the reload and
    // does not blink.
    if (url != m_shownPhotoURL) {
        // Another driver's photo must not stand in while this one's loads.
        m_pictureView->setImage(nullptr);
        m_shownPhotoURL.reset();
    }
    if (!url) {
        m_photoAnimationComplete = true;
        // Without a photo the strip still comes back in, with the vehicle picture if there is one.
        afterPhoto(generation, vehicle);
        return;
    }
    m_loaders.loadPhoto(*url,
        [weak = weak_from_this(), generation, url = *url, vehicle](
            std::shared_ptr<const platform::Image> image, std::optional<platform::Error> error) {
            auto self = std::static_pointer_cast<RQDriverView>(weak.lock());
            if (!self || generation != self->m_update.generation)
                return;
            if (image) {
                self->m_pictureView->setImage(image);
                // Recorded only once the image is on the card, so the next update compares against
                // what is really showing.
                self->m_shownPhotoURL = url;
            } else {
                // The card still settles, rather than leaving the strip off the left edge with no
                // picture at all.
                self->m_photoAnimationComplete = true;
                platform::logDiagnostic("Driver photo failed to load: "
                    + (error ? error->localizedDescription : std::string("Downloaded image was empty.")));
            }
            self->afterPhoto(generation, vehicle);
        });
}

// The vehicle picture is requested only after the photo's outcome, so with pictures to fetch the
// strip waits for both before it slides in.
void RQDriverView::afterPhoto(std::uint64_t generation, const std::shared_ptr<RQVehicle>& vehicle)
{
    if (!m_update.vehicleHasPictures) {
        settle(generation);
        return;
    }
    m_loaders.loadVehiclePicture(*vehicle,
        [weak = weak_from_this(), generation](std::shared_ptr<const platform::Image> picture, std::optional<platform::Error> failure) {
            if (auto card = std::static_pointer_cast<RQDriverView>(weak.lock()))
                card->vehiclePictureArrived(generation, picture, failure);
        });
}

// Success and failure both go on to settle. A failure leaves vehiclePictureLoaded false, so the
// strip still comes back but stays on the photo's side.
void RQDriverView::vehiclePictureArrived(
    std::uint64_t generation, const std::shared_ptr<const platform::Image>& image, const std::optional<platform::Error>& error)
{
    if (generation != m_update.generation)
        return;
    if (image) {
        m_vehiclePictureView->setImage(image);
        m_update.vehiclePictureLoaded = true;
    } else {
        m_vehiclePictureView->setImage(nullptr);
        platform::logDiagnostic("Vehicle picture failed to load: " + (error ? error->localizedDescription : std::string("no picture")));
    }
    settle(generation);
}

// Brings the strip to x = 0 if it is elsewhere, marks the update as settled, and then starts the
// turn if one was asked for and its picture is there.
void RQDriverView::settle(std::uint64_t generation)
{
    // The strip turns only to a vehicle picture that is there.
    const bool turn = m_update.moveToVehiclePicture && m_update.vehiclePictureLoaded;
    // The strip is already in place, as in an update without animation, so there is no slide to
    // wait for. The exact comparison works because slideStripTo stores the 0 it is given.
    if (m_picturesScrollView->frame().origin.x == 0) {
        m_photoAnimationComplete = true;
        if (turn)
            turnToVehiclePicture(generation);
        return;
    }
    // Shared by both ways of placing the strip. The generation is checked again because a new
    // update may begin during the slide.
    const auto done = [weak = weak_from_this(), generation, turn](bool) {
        auto self = std::static_pointer_cast<RQDriverView>(weak.lock());
        if (!self || generation != self->m_update.generation)
            return;
        self->m_photoAnimationComplete = true;
        if (turn)
            self->turnToVehiclePicture(generation);
    };
    // Reached when an earlier animated update left the strip off the edge and a plain update
    // followed before it settled; the strip is put in place at once.
    if (!m_update.animated) {
        slideStripTo(0);
        done(true);
        return;
    }
    platform::Animation::animate(kSlideDuration, [this] { slideStripTo(0); }, done);
}

// Schedules the turn and keeps its handle, so that a new update or the card's destruction can
// cancel it. Without animation the delay is zero instead of one second.
void RQDriverView::turnToVehiclePicture(std::uint64_t generation)
{
    const bool animated = m_update.animated;
    auto turn = [weak = weak_from_this(), generation, animated] {
        auto self = std::static_pointer_cast<RQDriverView>(weak.lock());
        if (!self || generation != self->m_update.generation)
            return;
        // The block is running, so its handle is dropped and a later update has nothing left to
        // cancel.
        self->m_pendingTurn.reset();
        self->showVehiclePictureAnimated(animated);
        // Both sides of the strip now have a use, so the rider may tap to go back and forth.
        self->m_picturesScrollButton->setUserInteractionEnabled(true);
    };
    m_pendingTurn = platform::dispatchAfterMain(animated ? platform::Duration(kTurnDelay) : platform::Duration::zero(), turn);
}

void RQDriverView::showDriverPictureAnimated(bool animated)
{
    _scrollPicturesViewToOffset({ m_pictureView->frame().origin.x, 0 }, animated);
}

void RQDriverView::showVehiclePictureAnimated(bool animated)
{
    _scrollPicturesViewToOffset({ 0, 0 }, animated);
}

// Offset 0 means the vehicle picture and another offset means the photo. The showing flag changes
// at once without animation, but only on completion with it, so during the half-second turn it
// still reports the earlier picture.
void RQDriverView::_scrollPicturesViewToOffset(platform::Point offset, bool animated)
{
    const bool vehicle = offset == platform::Point { 0, 0 };
    auto scroll = [&] {
        m_picturesScrollView->setContentOffset(offset);
        // The button lies inside the scrolled content, so it has to move by the same offset or it
        // would slide out of the window with the old picture.
        m_picturesScrollButton->setFrame({ offset, m_picturesScrollButton->frame().size });
    };
    if (!animated) {
        scroll();
        m_isCurrentlyShowingVehiclePictureView = vehicle;
        return;
    }
    platform::Animation::animate(
        kTurnDuration, scroll,
        [weak = weak_from_this(), vehicle](bool) {
            if (auto self = std::static_pointer_cast<RQDriverView>(weak.lock()))
                self->m_isCurrentlyShowingVehiclePictureView = vehicle;
        });
}

void RQDriverView::_picturesScrollButtonTouchUpInside(platform::Control&)
{
    // Decided by the offset and not by the showing flag, which lags until an animation has ended.
    if (m_picturesScrollView->contentOffset() != platform::Point { 0, 0 })
        showVehiclePictureAnimated(true);
    else
        showDriverPictureAnimated(true);
}

void RQDriverView::_callDriverButtonTouchUpInside(platform::Control&)
{
    auto protector = shared_from_this(); // The delegate may take the card off the screen.
    // The delegate is held weakly; lock keeps it alive for the length of the call, and without a
    // delegate the tap does nothing.
    if (auto delegate = m_delegate.lock())
        delegate->driverViewDidClickContactButton(*this);
}

} // namespace rider
