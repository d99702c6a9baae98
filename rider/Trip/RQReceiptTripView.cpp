/*
 * Lays out a trip receipt and turns the rider's stars, feedback choice and comment into delegate
 * calls. A paper sheet with the fare and trip pictures lies over a grey ground that holds the
 * rating controls; a poor rating slides the sheet away to uncover the feedback choices, a good one
 * brings it back. create must make the view, since the layout and the slides need a shared pointer
 * that already owns it. Touches on the stars and comments set from outside both end in
 * showFeedbackOptionsForStarCount, which places and shows everything below the sheet. Submitting
 * reads the star count and the selected feedback button afresh, so neither is stored a second
 * time.
 */
#include "rider/Trip/RQReceiptTripView.h"

#include "rider/Map/RQMapTiles.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Payment/RQRewardsProfile.h"
#include "rider/Models/RQAddress.h"
#include "rider/Models/RQDriver.h"
#include "rider/Models/RQImage.h"
#include "rider/Models/RQLocalization.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/RQVehicle.h"
#include "rider/Models/RQVehicleType.h"
#include "rider/Models/RQVehicleView.h"
#include "rider/Models/Trip/RQFeedbackType.h"
#include "rider/Trip/RQReceiptStarsView.h"
#include "rider/UI/ImageAdditions.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQLineBoundedLabel.h"
#include "rider/UI/RQSpinnerView.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/TimeZone.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/location/Location.h"
#include "platform/map/MapView.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextView.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

namespace rider {

// The stars view holds its delegate weakly and the receipt owns it: this small object stands
// between them so that the receipt needs no shared pointer to itself while it is being built.
class RQReceiptTripViewStarsDelegate final : public RQReceiptStarsViewDelegate {
public:
    // Takes a weak pointer because the receipt owns this object: a shared one would form a cycle
    // and keep both alive for good.
    explicit RQReceiptTripViewStarsDelegate(std::weak_ptr<RQReceiptTripView> receipt)
        : m_receipt(std::move(receipt))
    {
    }
    void starsSelected(RQReceiptStarsView& stars) override
    {
        // A touch that ends after the receipt is gone finds the pointer expired and does nothing.
        if (auto receipt = m_receipt.lock())
            receipt->starsSelected(stars);
    }

private:
    std::weak_ptr<RQReceiptTripView> m_receipt;
};

namespace {

using namespace std::chrono_literals;

// Sizes of the row of round pictures: three circles of 60 with two gaps of 14 take 208 points.
constexpr double kReceiptSummaryCircle = 60;
constexpr double kReceiptSummaryGap = 14;
constexpr double kReceiptGridGap = 8;
constexpr double kReceiptGridRowHeight = 53;
// From the top of one grid row to the next: the row height of 53 plus the gap of 8. Change the
// three grid sizes together.
constexpr double kReceiptGridRowStep = 61;
constexpr auto kReceiptSlideDuration = 250ms;
constexpr auto kReceiptOptionsDuration = 200ms;
constexpr auto kReceiptLeaveACommentFade = 150ms;
constexpr auto kReceiptFeedbackFade = 100ms;

// Chooses between two sets of vertical offsets. Only a height of exactly 568 points gives true;
// every other height, larger ones included, takes the other set.
bool receiptIsTallScreen()
{
    return platform::Screen::main().bounds().size.height == 568;
}

// Common look of the receipt's centred labels. The clear background lets the paper show through.
std::shared_ptr<platform::Label> receiptLabel(const platform::Rect& frame, const platform::Font& font,
    const platform::Color& color)
{
    auto label = platform::Label::create(frame);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setFont(font);
    label->setTextColor(color);
    label->setBackgroundColor(platform::Color::clear());
    return label;
}

// A line of text placed by a frame shorter than its font keeps that frame's centre and grows to
// the font's line, so that no text is cut.
void receiptFitTextHeight(platform::Label& label)
{
    // Rounded up, since a fractional line height rounded down would still cut the text.
    const double lineHeight = std::ceil(label.font().lineHeight());
    // Read before the height changes, because growing the label moves its centre. A label from 90
    // to 100 whose font needs 14 points ends up from 88 to 102, still centred on 95.
    const platform::Point centre = label.center();
    if (label.bounds().size.height >= lineHeight)
        return;
    setHeight(label, static_cast<float>(lineHeight));
    label.setCenter(centre);
}

std::shared_ptr<const platform::Image> receiptFeedbackBackground(bool selected)
{
    return resizableImageNamed(selected ? "rating_negative_button_down.png" : "rating_negative_button_up.png",
        { 5, 5, 5, 5 });
}

// A comment cut to the longest the receipt keeps, never inside a character.
std::string receiptBoundedComment(const std::string& text)
{
    // Counts UTF-8 characters, not bytes, so a two-byte letter uses up one of the permitted
    // characters.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Bytes of the form 10xxxxxx continue a character and are not counted. The count goes up
        // only at a character's first byte, so the cut falls just before the first character
        // beyond the limit, and what is returned holds exactly the limit.
        if ((byte & 0xC0) != 0x80 && characters++ == RQReceiptTripView::kOptionalCommentsMaxLength)
            return text.substr(0, i);
    }
    return text;
}

// One formatter for every receipt, in the rider's language and time zone; made again only when
// either has changed.
const platform::DateFormatter& receiptDateFormatter()
{
    // The formatter together with the language and zone it was made for, which later calls compare
    // with the current ones.
    struct Made {
        std::string language;
        std::string zone;
        platform::DateFormatter formatter;
    };
    // Kept between calls. The returned reference points into it and is good only until a later
    // call finds another language or zone, so callers use it at once and do not store it.
    static std::optional<Made> made;
    const std::string language = RQPreferredLanguageCode();
    const std::string zone = platform::TimeZone::current().identifier();
    if (!made || made->language != language || made->zone != zone) {
        made.reset();
        made.emplace(Made { language, zone,
            platform::DateFormatter(platform::DateFormatter::patternForStyles(platform::DateFormatter::Style::Long,
                                        platform::DateFormatter::Style::Short, language),
                language, zone) });
    }
    return made->formatter;
}

// The loaders used when create is given none. Each one calls its delivery with the picture, or
// with null when there is none, because the callers remove their spinners or try another picture
// in that call.
RQReceiptTripViewPictureLoaders receiptDefaultLoaders()
{
    RQReceiptTripViewPictureLoaders loaders;
    loaders.loadVehiclePicture = [](const RQVehicle& vehicle, RQReceiptTripViewPictureLoaders::Delivery delivery) {
        // The success block and the failure block both need the one delivery, so it moves into
        // shared storage that both hold.
        auto shared = std::make_shared<RQReceiptTripViewPictureLoaders::Delivery>(std::move(delivery));
        vehicle.pictureImageWithPreDownloadBlock(
            {}, [shared](const std::shared_ptr<platform::Image>& image) { (*shared)(image); },
            [shared](const platform::Error&) { (*shared)(nullptr); });
    };
    loaders.loadProductMonoImage = [](const RQVehicleView& product, RQReceiptTripViewPictureLoaders::Delivery delivery) {
        // Without a mono picture no block would ever run: say so at once.
        if (!product.monoImages() || product.monoImages()->empty()) {
            delivery(nullptr);
            return;
        }
        auto shared = std::make_shared<RQReceiptTripViewPictureLoaders::Delivery>(std::move(delivery));
        product.monoImageWithPreDownloadBlock(
            {}, [shared](const std::shared_ptr<platform::Image>& image) { (*shared)(image); },
            [shared](const platform::Error&) { (*shared)(nullptr); });
    };
    loaders.loadURL = [](const std::string& url, RQReceiptTripViewPictureLoaders::Delivery delivery) {
        platform::ImageLoader::shared()->load(url, {}, [delivery = std::move(delivery)](const platform::ImageLoadResult& result) {
            // Any outcome but Loaded is delivered as null, so callers test a single value.
            delivery(result.outcome == platform::ImageLoadResult::Outcome::Loaded ? result.image : nullptr);
        });
    };
    return loaders;
}

// Puts a running spinner of 20 by 20 in the middle of the item: in one of 58 points it starts at
// 19. The item owns the spinner as a subview, so callers need keep only a weak pointer for
// removing it.
std::shared_ptr<RQSpinnerView> receiptStartedSpinner(platform::View& item)
{
    const platform::Size size = item.bounds().size;
    auto spinner = RQSpinnerView::create({ (size.width - 20) / 2, (size.height - 20) / 2, 20, 20 });
    alignFrame(*spinner);
    item.addSubview(spinner);
    spinner->startAnimating();
    return spinner;
}

// Does nothing when the spinner has already gone along with its item.
void receiptRemoveSpinner(const std::weak_ptr<RQSpinnerView>& weakSpinner)
{
    if (auto spinner = weakSpinner.lock()) {
        spinner->stopAnimating();
        spinner->removeFromSuperview();
    }
}

} // namespace

// Reads text such as "$1,234.56" or "-$5" strictly, from the first character to the last. Anything
// else gives no amount instead of a guess: "$", "$1.", "$12,34" and text with another currency
// sign are all refused.
std::optional<double> RQReceiptFareAmountFromUSCurrencyText(std::string_view text)
{
    // Twelve whole digits and two of cents stay below 2^53, so the number of cents is a whole
    // number that a double can hold exactly.
    constexpr std::size_t kMaxWholeDigits = 12;
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative)
        ++i;
    // The sign comes before the dollar sign: "-$5" is read, "$-5" is refused.
    if (i >= text.size() || text[i] != '$')
        return std::nullopt;
    ++i;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // Whole digits, grouped by threes with commas or not grouped at all.
    std::string number;
    std::size_t groupLength = 0;
    bool grouped = false;
    for (; i < text.size() && (isDigit(text[i]) || text[i] == ','); ++i) {
        if (text[i] == ',') {
            // The group before the first comma may have one to three digits, each later one
            // exactly three. This refuses "$,100", "$1234,567" and "$1,,000".
            if (number.empty() || (grouped ? groupLength != 3 : groupLength > 3))
                return std::nullopt;
            grouped = true;
            groupLength = 0;
            continue;
        }
        number += text[i];
        ++groupLength;
    }
    // The last group has no comma after it to check it, so its length is checked here: "$1,23"
    // stops at this point, as does a dollar sign with no digits.
    if (number.empty() || number.size() > kMaxWholeDigits || (grouped && groupLength != 3))
        return std::nullopt;
    if (i < text.size() && text[i] == '.') {
        ++i;
        std::string fraction;
        for (; i < text.size() && isDigit(text[i]); ++i)
            fraction += text[i];
        // A decimal point must have at least one digit after it.
        if (fraction.empty())
            return std::nullopt;
        // Cents only: what lies beyond them is rounded down.
        number += '.' + fraction.substr(0, 2);
    }
    // Text left over, even a trailing space, makes the whole amount unreadable.
    if (i != text.size())
        return std::nullopt;
    // The small addition makes up for binary rounding: 0.29 * 100 comes out just under 29, and
    // floor alone would give 28 cents. It is far smaller than a cent, so it cannot lift an amount
    // to the next one.
    const double cents = std::floor(std::strtod(number.c_str(), nullptr) * 100 * (negative ? -1 : 1) + 1e-6);
    return cents / 100;
}

// Makes a receipt ready to show. Without loaders of the caller's own, pictures come through the
// default ones.
std::shared_ptr<RQReceiptTripView> RQReceiptTripView::create(
    const platform::Rect& frame, std::shared_ptr<RQTripRider> trip, std::optional<RQReceiptTripViewPictureLoaders> loaders)
{
    // The layout waits until a shared pointer owns the view: the stars delegate takes a weak
    // pointer to it, and sliding calls shared_from_this, neither of which would work inside the
    // constructor.
    auto view = std::make_shared<RQReceiptTripView>(frame, std::move(trip));
    // Must come before build, which hands this delegate to the stars view. The stars view holds it
    // weakly, so the member is what keeps it alive.
    view->m_starsDelegate = std::make_shared<RQReceiptTripViewStarsDelegate>(view);
    view->build(loaders ? std::move(*loaders) : receiptDefaultLoaders());
    return view;
}

RQReceiptTripView::RQReceiptTripView(const platform::Rect& frame, std::shared_ptr<RQTripRider> trip)
    : platform::View(frame)
    , m_trip(std::move(trip))
{
}

RQReceiptTripView::~RQReceiptTripView() = default;

// Builds from back to front and then fills in the words. The order matters: the rewards layout
// moves labels made here, and updateStrings writes to controls from every part, so it comes last.
void RQReceiptTripView::build(RQReceiptTripViewPictureLoaders loaders)
{
    const double W = bounds().size.width;
    const double H = bounds().size.height;
    const bool tall = receiptIsTallScreen();
    // The submit button waits below the lower edge and the sheet slides out past the top one;
    // clipping hides both there.
    setClipsToBounds(true);

    // Added first so that it lies behind the sheet, which covers the feedback choices until it
    // slides away.
    m_tiledBackgroundView = platform::View::create(bounds());
    m_tiledBackgroundView->setBackgroundColor(RQColor::tavoGrey40());
    m_tiledBackgroundView->setAutoresizingMask(platform::AutoresizingMask::FlexibleHeight);
    addSubview(m_tiledBackgroundView);

    // The sheet: white paper with a torn lower edge, the receipt's content on it.
    m_receiptDetailsView = platform::View::create({ 0, 0, W, H - (tall ? 172 : 160) });
    addSubview(m_receiptDetailsView);
    const platform::Size sheet = m_receiptDetailsView->bounds().size;
    std::shared_ptr<const platform::Image> tear = platform::Image::named("receipt_details_tear.png");
    // Without the tear picture the height is 0 and the paper simply reaches the bottom of the
    // sheet.
    const double tearHeight = tear ? tear->size().height : 0;
    auto tearView = platform::ImageView::create(tear);
    tearView->setFrame({ 0, sheet.height - tearHeight, sheet.width, tearHeight });
    tearView->setAutoresizingMask(platform::AutoresizingMask::FlexibleTopMargin | platform::AutoresizingMask::FlexibleWidth);
    m_receiptDetailsView->addSubview(tearView);
    auto paper = platform::View::create({ 0, 0, sheet.width, sheet.height - tearHeight });
    paper->setBackgroundColor(RQColor::whiteColor());
    paper->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    m_receiptDetailsView->addSubview(paper);
    m_receiptContentView = platform::View::create({ 0, tall ? 29.0 : 19.0, sheet.width, 227 });
    m_receiptDetailsView->addSubview(m_receiptContentView);

    m_dateLabel = RQLineBoundedLabel::create({ 55, 0, W - 110, 0 });
    m_receiptContentView->addSubview(m_dateLabel);

    m_fareLabel = receiptLabel({ 20, 21, W - 40, 60 }, RQFont::book60(), RQColor::tavoBlack80());
    m_fareLabel->setText(m_trip && m_trip->fareBilledToCardString() ? *m_trip->fareBilledToCardString() : "");
    // A long fare shrinks to fit the width, down to 15 percent of its font size, before any of it
    // would be cut.
    m_fareLabel->setAdjustsFontSizeToFitWidth(true);
    m_fareLabel->setMinimumScaleFactor(0.15);
    m_fareLabel->setAccessibilityIdentifier(kFareIdentifier);
    m_receiptContentView->addSubview(m_fareLabel);

    // This label and the promotion header start in the same place. They do not collide: the
    // details text is empty except on a rewards trip, and there buildRewardsLayout moves them
    // apart.
    m_detailsLabel = receiptLabel({ 0, 90, W, 10 }, RQFont::narrowNews10(), RQColor::tavoBlack80());
    m_receiptContentView->addSubview(m_detailsLabel);
    m_promoHeader = receiptLabel({ 0, 90, W, 10 }, RQFont::h6(), RQColor::tavoBlack80());
    m_receiptContentView->addSubview(m_promoHeader);
    m_promoTagline = receiptLabel({ 0, 90, W, 10 }, RQFont::navBarButtonText(), RQColor::tavoAccentBlue100());
    m_receiptContentView->addSubview(m_promoTagline);
    // Both promotion labels are filled only when there is a tagline. buildRewardsLayout relies on
    // this, taking an empty tagline to mean there is no promotion.
    if (m_trip && m_trip->fareSummaryPromoTagline() && !m_trip->fareSummaryPromoTagline()->empty()) {
        const auto& product = m_trip->vehicleView();
        m_promoHeader->setText(product && product->shortDescription() ? *product->shortDescription() : "");
        m_promoTagline->setText(*m_trip->fareSummaryPromoTagline());
    }
    // Placed before the labels grow to their fonts. The header ends at 100, so the tagline starts
    // at 106; growing then keeps their centres at 95 and 111.
    setY(*m_promoTagline, bottom(*m_promoHeader) + 6);
    for (const auto& label : { m_detailsLabel, m_promoHeader, m_promoTagline })
        receiptFitTextHeight(*label);

    m_tripSummaryLabel = RQLineBoundedLabel::create({ 55, tall ? 143.0 : 123.0, W - 110, 0 });
    m_receiptContentView->addSubview(m_tripSummaryLabel);

    if (_isAmexMembershipRewardsTrip())
        buildRewardsLayout();
    buildSummaryPictures(loaders);
    buildRatingHalf(loaders);
    updateStrings();
}

// Makes room for the rewards logo above the details line, and for two columns if there is a
// promotion too. It expects the fare, details and promotion labels in the places build gave them.
void RQReceiptTripView::buildRewardsLayout()
{
    const double W = bounds().size.width;
    m_amexRewardsLogo = platform::ImageView::create(platform::Image::named("amex_rewards_logo.png"));
    m_amexRewardsLogo->sizeToFit();
    // The logo takes the details label's place first; the label then moves beneath it.
    m_amexRewardsLogo->setCenter({ m_receiptContentView->bounds().size.width / 2, m_detailsLabel->center().y });
    m_receiptContentView->addSubview(m_amexRewardsLogo);
    // With the smaller offsets there is less height, so the fare shrinks to 45 points and the logo
    // moves up by 15.
    if (!receiptIsTallScreen()) {
        setHeight(*m_fareLabel, 45);
        m_fareLabel->setFont(RQFont::book45());
        setY(*m_amexRewardsLogo, y(*m_amexRewardsLogo) - 15);
    }
    // Follows the logo's last vertical move, or the gap of 6 would not hold.
    setY(*m_detailsLabel, bottom(*m_amexRewardsLogo) + 6);

    if (m_promoTagline->text().empty())
        return;
    // Two columns: the promotion on the left, the rewards on the right, a short line between.
    m_amexRewardsLogo->setCenter({ W * 3 / 4, m_amexRewardsLogo->center().y });
    m_detailsLabel->setCenter({ W * 3 / 4, m_detailsLabel->center().y });
    m_promoHeader->setCenter({ W / 4, m_amexRewardsLogo->center().y });
    m_promoTagline->setCenter({ W / 4, m_detailsLabel->center().y });
    auto line = platform::ShapeLayer::create();
    platform::Path path;
    path.moveTo({ W / 2, m_amexRewardsLogo->center().y });
    path.lineTo({ W / 2, m_amexRewardsLogo->center().y + 20 });
    line->setPath(path);
    line->setFillColor(platform::Color::clear());
    line->setOpacity(1);
    line->setStrokeColor(RQColor::tavoGrey80());
    m_receiptContentView->layer()->addSublayer(line);
}

// Makes a row of up to three round pictures, in the order vehicle, driver, drop-off. One the trip
// has no data for is left out and the rest are centred. Pictures arrive later through the loaders,
// so each circle is complete without one.
void RQReceiptTripView::buildSummaryPictures(const RQReceiptTripViewPictureLoaders& loaders)
{
    if (!m_trip)
        return;
    enum class Kind { Vehicle, Driver, Dropoff };
    std::vector<Kind> kinds;
    kinds.reserve(3);
    const auto dropoff = m_trip->dropoffLocation();
    const auto& driver = m_trip->driver();
    const auto& product = m_trip->vehicleView();
    if (dropoff)
        kinds.push_back(Kind::Dropoff);
    // Inserted at the front, as is the vehicle after it, so the row reads from left to right in
    // the right order whichever of them are there.
    if (driver && driver->pictureURL())
        kinds.insert(kinds.begin(), Kind::Driver);
    if (product && product->identifier())
        kinds.insert(kinds.begin(), Kind::Vehicle);

    const double W = bounds().size.width;
    const auto n = static_cast<double>(kinds.size());
    // Centres the row: with three pictures in a width of 375 it is (375 - 180 - 28) / 2 = 83.5.
    // With none the value is not used, as the loop does not run.
    const double left = (W - kReceiptSummaryCircle * n - kReceiptSummaryGap * (n - 1)) / 2;
    const double top = receiptIsTallScreen() ? 167 : 147;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        auto container = platform::View::create(
            { left + (kReceiptSummaryCircle + kReceiptSummaryGap) * static_cast<double>(i), top, kReceiptSummaryCircle,
                kReceiptSummaryCircle });
        container->setBackgroundColor(platform::Color::clear());
        m_receiptContentView->addSubview(container);
        m_summaryContainers.push_back(container);
        // One point smaller than the container on each side, which leaves a rim for the overlay
        // drawn on top.
        const platform::Rect itemFrame { 1, 1, 58, 58 };
        std::shared_ptr<platform::View> item;

        switch (kinds[i]) {
        case Kind::Vehicle: {
            item = platform::View::create(itemFrame);
            const auto& vehicle = m_trip->vehicle();
            const auto& type = vehicle ? vehicle->type() : nullptr;
            item->setAccessibilityLabel(localized("vehicle"));
            item->setAccessibilityValue(
                (type && type->make() ? *type->make() : "") + " " + (type && type->model() ? *type->model() : ""));
            // Held weakly, since the item owns it and the callbacks below may run after the
            // receipt has gone.
            std::weak_ptr<RQSpinnerView> spinner = receiptStartedSpinner(*item);
            m_vehicleSummaryView = platform::ImageView::create();
            m_vehicleSummaryView->setFrame({ -6, 0, 58, 58 });
            m_vehicleSummaryView->setContentMode(platform::ContentMode::ScaleAspectFit);
            item->addSubview(m_vehicleSummaryView);
            std::weak_ptr<platform::ImageView> imageView = m_vehicleSummaryView;
            // May run after build has returned and its loaders are destroyed, so the mono loader
            // and the product are copied in. The product is not null here: this kind is listed
            // only when there is one.
            auto fallback = [imageView, spinner, product, loadMono = loaders.loadProductMonoImage] {
                loadMono(*product, [imageView, spinner](std::shared_ptr<const platform::Image> mono) {
                    auto view = imageView.lock();
                    if (mono && view) {
                        view->setImage(imageWithTintColor(*mono, RQColor::tavoBlack60()));
                        // A mono picture is drawn smaller than a photo: 13 + 32 + 13 fills the 58
                        // points of the circle.
                        view->setFrame({ 13, 13, 32, 32 });
                    }
                    // Runs with or without a picture, so the spinner does not turn for ever when
                    // both loads fail.
                    receiptRemoveSpinner(spinner);
                });
            };
            if (vehicle && vehicle->pictureImages() && !vehicle->pictureImages()->empty()) {
                loaders.loadVehiclePicture(*vehicle, [imageView, spinner, fallback](std::shared_ptr<const platform::Image> picture) {
                    // The spinner keeps turning while the mono picture is tried; the fallback
                    // removes it when it is done.
                    if (!picture) {
                        fallback();
                        return;
                    }
                    if (auto view = imageView.lock())
                        view->setImage(std::move(picture));
                    receiptRemoveSpinner(spinner);
                });
            } else {
                fallback();
            }
            break;
        }
        case Kind::Driver: {
            m_driverSummaryView = platform::ImageView::create();
            m_driverSummaryView->setFrame(itemFrame);
            item = m_driverSummaryView;
            item->setAccessibilityLabel(localized("driver"));
            item->setAccessibilityValue(driver->name().value_or(""));
            // An empty address still gives the driver a circle, but nothing is loaded for it and
            // so no spinner starts.
            if (!driver->pictureURL()->empty()) {
                std::weak_ptr<RQSpinnerView> spinner = receiptStartedSpinner(*item);
                std::weak_ptr<platform::ImageView> imageView = m_driverSummaryView;
                loaders.loadURL(*driver->pictureURL(), [imageView, spinner](std::shared_ptr<const platform::Image> photo) {
                    if (auto view = imageView.lock(); view && photo)
                        view->setImage(std::move(photo));
                    receiptRemoveSpinner(spinner);
                });
            }
            break;
        }
        case Kind::Dropoff: {
            item = platform::View::create(itemFrame);
            m_dropoffLocationSummaryView = item;
            item->setAccessibilityLabel(localized("dropoff_location_title"));
            const auto& address = dropoff->address();
            item->setAccessibilityValue(address ? address->shortFormatted().value_or("") : "");
            const platform::Coordinate2D coordinate = dropoff->locationCoordinate2D();
            // A drop-off without a usable position keeps its circle and its spoken address but
            // gets no map.
            if (dropoff->latitude() && platform::isValidCoordinate(coordinate)) {
                // Larger than the circle on all sides and cut to it by the clipping below. With
                // gestures and interaction off it serves as a still picture.
                auto map = platform::map::MapView::create({ -30, -20, 120, 110 });
                map->camera().moveTo({ coordinate, 14 });
                map->setZoomGesturesEnabled(false);
                map->setScrollGesturesEnabled(false);
                map->setUserInteractionEnabled(false);
                map->setTileSource(RQMapTiles::sharedSource());
                item->addSubview(map);
                auto pin = platform::Layer::create();
                pin->setFrame({ 24, 18, 19, 22 });
                pin->setContents(platform::Image::named("receipt_pin_red.png"));
                item->layer()->addSublayer(pin);
            }
            break;
        }
        }
        item->setIsAccessibilityElement(true);
        item->setAccessibilityTraits(platform::AccessibilityTrait::Image);
        // Half of 58, which makes the square item a circle once it clips to its bounds.
        item->layer()->setCornerRadius(29);
        item->setClipsToBounds(true);
        container->addSubview(item);

        // Goes on the container, not on the item, so the round clipping does not cut it; added
        // after the item, it lies over the picture.
        auto overlay = platform::Layer::create();
        overlay->setFrame(container->bounds());
        overlay->setBackgroundColor(platform::Color::clear());
        overlay->setContents(platform::Image::named("receipt_details_overlay.png"));
        container->layer()->addSublayer(overlay);
    }
}

// Builds the controls on the grey ground and the submit button. The heading over the feedback
// choices comes before the grid, which takes its position from it.
void RQReceiptTripView::buildRatingHalf(const RQReceiptTripViewPictureLoaders& loaders)
{
    const double W = bounds().size.width;
    const double H = bounds().size.height;
    const double groundWidth = width(*m_tiledBackgroundView);
    const double groundHeight = height(*m_tiledBackgroundView);

    auto rating = platform::View::create({ 0, 0, groundWidth, 0 });
    m_tiledBackgroundView->addSubview(rating);
    m_rateYourRideLabel = RQLineBoundedLabel::create({ 55, 0, W - 110, 0 });
    rating->addSubview(m_rateYourRideLabel);
    m_starsView = RQReceiptStarsView::create({ 0, 11, W, 54 });
    m_starsView->setDelegate(m_starsDelegate);
    rating->addSubview(m_starsView);
    // The height comes from the stars, 11 + 54 = 65, and must be set before the next line uses it.
    setHeight(*rating, bottom(*m_starsView));
    // Leaves 63 points below the stars for the submit button. The stars' own top is then 117
    // points above the bottom of the ground.
    setY(*rating, static_cast<float>(groundHeight - height(*rating) - 63));

    m_leaveACommentButton = RQButton::buttonWithStyle(6);
    m_leaveACommentButton->setFrame({ (groundWidth - 210) / 2, 0, 210, 20 });
    m_leaveACommentButton->titleLabel()->setNumberOfLines(2);
    m_leaveACommentButton->titleLabel()->setTextAlignment(platform::TextAlignment::Center);
    m_leaveACommentButton->addTarget(
        this, [](RQReceiptTripView& self, platform::Control&) { self._tapOptionalComments(); },
        platform::ControlEvent::TouchUpInside);
    m_leaveACommentButton->setContentEdgeInsets({ platform::Screen::main().hairlineWidth(), 3, 0, 3 });
    m_leaveACommentButton->setAccessibilityIdentifier(kLeaveACommentIdentifier);
    alignFrame(*m_leaveACommentButton);
    m_tiledBackgroundView->addSubview(m_leaveACommentButton);

    m_whatDidntWorkLabel = RQLineBoundedLabel::create({ 55, receiptIsTallScreen() ? 20.0 : 10.0, W - 110, 0 });
    m_tiledBackgroundView->addSubview(m_whatDidntWorkLabel);

    buildFeedbackGrid(loaders);

    // Only shows the comment: editing and selecting are off, and a tap asks the delegate instead.
    // That is why it has the accessibility trait of a button.
    m_commentsTextView = platform::TextView::create();
    m_commentsTextView->setScrollEnabled(false);
    m_commentsTextView->setEditable(false);
    m_commentsTextView->setSelectable(false);
    m_commentsTextView->setTextContainerInset({ 8, 3, 8, 3 });
    m_commentsTextView->setBackgroundColor(RQColor::whiteColor());
    m_commentsTextView->setFont(RQFont::narrowNews12());
    m_commentsTextView->setAccessibilityTraits(platform::AccessibilityTrait::Button);
    m_commentsTextView->setAccessibilityIdentifier(kCommentsIdentifier);
    // Invisible until showFeedbackOptionsForStarCount gives it a frame and decides whether it
    // shows.
    m_commentsTextView->setAlpha(0);
    m_commentsTextView->layer()->setCornerRadius(2);
    m_commentsTextView->layer()->setBorderColor(RQColor::tavoGrey80());
    m_commentsTextView->layer()->setBorderWidth(platform::Screen::main().hairlineWidth());
    m_tiledBackgroundView->addSubview(m_commentsTextView);
    auto tap = platform::TapGestureRecognizer::create();
    tap->addTarget(this, [](RQReceiptTripView& self, platform::GestureRecognizer&) { self._tapOptionalComments(); });
    m_commentsTextView->addGestureRecognizer(tap);

    m_submitButton = RQButton::buttonWithStyle(1);
    // Starts just below the clipped lower edge. The first rating brings it up.
    m_submitButton->setFrame({ 20, H, W - 40, RQButton::height() });
    m_submitButton->addTarget(this, &RQReceiptTripView::_submitButtonAction, platform::ControlEvent::TouchUpInside);
    m_submitButton->setAccessibilityIdentifier(kSubmitIdentifier);
    addSubview(m_submitButton);
}

// Makes the two-column grid of feedback buttons, none if the trip has no feedback types.
// Submitting later finds the chosen one by its selected state and reads its tag.
void RQReceiptTripView::buildFeedbackGrid(const RQReceiptTripViewPictureLoaders& loaders)
{
    m_whatWentWrongButtons.reserve(kMaxFeedbackButtons);
    if (!m_trip || !m_trip->feedbackTypes())
        return;
    const double W = bounds().size.width;
    // Two margins of 20 and one gap of 8 come off first: a width of 375 gives columns of 163.5.
    const double columnWidth = (W - 40 - kReceiptGridGap) / 2;
    const auto& types = *m_trip->feedbackTypes();
    for (std::size_t i = 0; i < types.size() && i < kMaxFeedbackButtons; ++i) {
        const auto& type = types[i];
        if (!type)
            continue;
        // The place comes from the buttons made so far, not from the loop's index, so a null type
        // leaves no hole in the grid.
        const std::size_t index = m_whatWentWrongButtons.size();
        auto button = RQButton::buttonWithStyle(18);
        // Carries the feedback identifier to the submit action. A type without one gets 0.
        button->setTag(static_cast<int>(type->identifier().value_or(0)));
        // Even places go left and odd ones right. The fourth button has index 3, so it takes the
        // right column of the second row, 61 points below the first row.
        button->setFrame({ 20 + (columnWidth + kReceiptGridGap) * static_cast<double>(index % 2),
            y(*m_whatDidntWorkLabel) + 21 + kReceiptGridRowStep * static_cast<double>(index / 2), columnWidth,
            kReceiptGridRowHeight });
        button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        button->titleLabel()->setMinimumScaleFactor(0.7);
        button->setTitle(capitals(type->feedbackDescription()));
        button->setAccessibilityIdentifier(kFeedbackIdentifierPrefix + std::to_string(type->identifier().value_or(0)));

        auto icon = platform::ImageView::create();
        icon->setFrame({ 0, 9, columnWidth, 20 });
        icon->setContentMode(platform::ContentMode::ScaleAspectFit);
        // A picture shipped with the app shows at once; only when there is none is the address
        // loaded.
        if (auto bundled = _imageForFeedbackType(*type)) {
            icon->setImage(std::move(bundled));
        } else if (type->images() && !type->images()->empty() && type->images()->front()
            && type->images()->front()->URL()) {
            // The button may be gone by the time the picture arrives.
            std::weak_ptr<platform::ImageView> weakIcon = icon;
            loaders.loadURL(*type->images()->front()->URL(), [weakIcon](std::shared_ptr<const platform::Image> picture) {
                if (auto view = weakIcon.lock(); view && picture)
                    view->setImage(std::move(picture));
            });
        }
        button->addSubview(icon);
        button->setBackgroundImage(receiptFeedbackBackground(false));
        button->addTarget(this, &RQReceiptTripView::_whatWentWrongButtonAction, platform::ControlEvent::TouchUpInside);
        m_whatWentWrongButtons.push_back(button);
        m_tiledBackgroundView->addSubview(button);
    }
}

// Looks for a bundled picture named like the last part of the address: one ending in "/late.png"
// looks for "late.png". An address without a slash is used whole, and one ending in a slash gives
// null.
std::shared_ptr<const platform::Image> RQReceiptTripView::_imageForFeedbackType(const RQFeedbackType& type)
{
    if (!type.images() || type.images()->empty() || !type.images()->front() || !type.images()->front()->URL())
        return nullptr;
    const std::string& url = *type.images()->front()->URL();
    const auto slash = url.find_last_of('/');
    const std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
    if (name.empty())
        return nullptr;
    return platform::Image::named(name);
}

// Fills in every text in the current language and sets the positions that depend on it.
void RQReceiptTripView::updateStrings()
{
    // Clears any comment, so calling this again loses what the rider wrote. It also lays out the
    // rating half through setOptionalCommentsText.
    setOptionalCommentsText(std::nullopt);

    if (_isAmexMembershipRewardsTrip()) {
        // paymentInfo needs no check here, because the test above is true only when there is one.
        const bool burn = m_trip->paymentInfo()->rewardsPreference() == 1;
        m_detailsLabel->setText(
            capitals(RQSharedLocalizationRider()->amex_localizationForStringKey(burn ? "amex_receipt_burn" : "amex_receipt_earn")));
        setY(*m_fareLabel, 21);
    } else {
        m_detailsLabel->setText("");
        // Without a details line under it the fare sits 8 points lower.
        setY(*m_fareLabel, 29);
    }

    std::string date;
    if (m_trip && m_trip->date()) {
        const double seconds = std::chrono::duration<double>(m_trip->date()->time_since_epoch()).count();
        date = capitals(receiptDateFormatter().stringFromDate(seconds));
    }
    m_dateLabel->setText(date);
    m_tripSummaryLabel->setText(localizedCapitals("trip_summary_title"));
    m_rateYourRideLabel->setText(localizedCapitals("rate_your_ride_title"));
    m_whatDidntWorkLabel->setText(localizedCapitals("specific_feedback_title"));
    m_submitButton->setTitle(localizedCapitals("submit"));
    m_leaveACommentButton->setTitle(localizedCapitals("leave_a_comment_button_title"));
    // Measures the title, so it must follow the line that sets it.
    sizeLeaveACommentButton();
}

// Fits the comment button's height to its title, which may wrap to two lines, and keeps it easy to
// tap.
void RQReceiptTripView::sizeLeaveACommentButton()
{
    // With a submit button of 335 points this is 325 / 2 + 7 = 169.5, narrower than the button's
    // own 210.
    const double textWidth = (width(*m_submitButton) - 10) / 2 + 7;
    const double needed = std::ceil(m_leaveACommentButton->titleLabel()->sizeThatFits({ textWidth, 1e6 }).height);
    setHeight(*m_leaveACommentButton, static_cast<float>(needed));
    // Extends the touch area to 44 points without changing the look. A title 28 high gets 8 more
    // above and 8 below; the insets are negative because they reach outwards.
    const double extra = needed < 44 ? (44 - needed) / 2 : 0;
    m_leaveACommentButton->setHitTargetEdgeInsets({ -extra, 0, -extra, 0 });
    alignFrame(*m_leaveACommentButton);
}

// True only for a profile with enrolment status 1 and a fare above zero. A fare that is missing or
// cannot be read as dollars counts as 0, so such a trip gets the plain layout.
bool RQReceiptTripView::_isAmexMembershipRewardsTrip() const
{
    if (!m_trip || !m_trip->paymentInfo())
        return false;
    const auto& profile = m_trip->paymentInfo()->paymentProfile();
    if (!profile || !profile->rewardsProfile() || profile->rewardsProfile()->enrollmentStatus() != 1)
        return false;
    return _fareBilledToCard().value_or(0) > 0;
}

std::optional<double> RQReceiptTripView::_fareBilledToCard() const
{
    if (!m_trip || !m_trip->fareBilledToCardString())
        return std::nullopt;
    return RQReceiptFareAmountFromUSCurrencyText(*m_trip->fareBilledToCardString());
}

// Stores the comment, shows it or the placeholder, and lays out the rating half again. No comment
// and an empty one look the same, but the delegate later receives whichever was stored.
void RQReceiptTripView::setOptionalCommentsText(const std::optional<std::string>& text)
{
    m_optionalComments = text ? std::optional<std::string>(receiptBoundedComment(*text)) : std::nullopt;
    const bool commented = m_optionalComments && !m_optionalComments->empty();
    if (commented) {
        m_commentsTextView->setText(*m_optionalComments);
        m_commentsTextView->setTextColor(RQColor::tavoBlack90());
    } else {
        m_commentsTextView->setText(localized("optional_comments_placeholder"));
        m_commentsTextView->setTextColor(RQColor::tavoBlack40());
    }
    const unsigned count = m_starsView->currentStarCount();
    showFeedbackOptionsForStarCount(count);
    // A good rating keeps the receipt in place, its comment in a box under it; only the
    // what-went-wrong choices of a poor one take the receipt's place.
    if (count == 4 || count == 5)
        slideDownAnimated(false);
    else if (commented)
        slideUpAnimated(false);
}

// Moves the sheet by a distance, not to a place, so callers must make sure that the same move is
// not made twice running. Once it ends, screen readers are told of the new layout, then the
// delegate of the direction.
void RQReceiptTripView::moveSheetBy(double dy, bool animated, bool up)
{
    platform::AnimationOptions options;
    options.curve = platform::AnimationCurve::EaseOut;
    // Weak, because the view may be released before the slide ends; the delegate is then not
    // called.
    auto weakSelf = std::weak_ptr<RQReceiptTripView>(std::static_pointer_cast<RQReceiptTripView>(shared_from_this()));
    animate(
        animated, kReceiptSlideDuration, 0ms, options,
        [this, dy] { setY(*m_receiptDetailsView, static_cast<float>(y(*m_receiptDetailsView) + dy)); },
        [weakSelf, up](bool) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            platform::Accessibility::post(platform::AccessibilityNotification::LayoutChanged);
            if (auto delegate = self->m_delegate.lock()) {
                if (up)
                    delegate->receiptViewDidSlideUp(*self);
                else
                    delegate->receiptViewDidSlideDown(*self);
            }
        });
}

void RQReceiptTripView::slideUpAnimated(bool animated)
{
    // Without this check a second call would push the sheet up by another whole height, and one
    // slide down would not bring it back.
    if (!m_slidDown)
        return;
    // Changed before the animation starts, so a call made during the slide already sees the new
    // state.
    m_slidDown = false;
    moveSheetBy(-height(*m_receiptDetailsView), animated, true);
}

void RQReceiptTripView::slideDownAnimated(bool animated)
{
    if (m_slidDown)
        return;
    m_slidDown = true;
    moveSheetBy(height(*m_receiptDetailsView), animated, false);
}

// Arranges the rating half for a star count: one to three show the feedback choices and the
// comment box, other counts the receipt with either the comment button or the comment. It expects
// the stars view to be laid out, as it measures from it.
void RQReceiptTripView::showFeedbackOptionsForStarCount(unsigned count)
{
    const double W = bounds().size.width;
    const double H = bounds().size.height;
    // No stars is neither low nor good, so both tests are needed below.
    const bool low = count >= 1 && count <= 3;
    const bool commented = m_optionalComments && !m_optionalComments->empty();

    // SUBMIT rises only once there is a rating to send: a comment committed before any star
    // leaves it below the edge.
    if (!m_firstRating && m_firstUserRating && count >= 1) {
        // Starts the comment button behind the sheet's lower part, from where it can slide out
        // into view.
        setY(*m_leaveACommentButton, height(*m_receiptDetailsView) - height(*m_leaveACommentButton) - 20);
        // The stars lie inside another view, so their top is converted to the ground's
        // coordinates, the same ones the buttons use.
        const double starsTop = m_starsView->convertPoint({ 0, 0 }, m_tiledBackgroundView.get()).y;
        const double sheetHeight = height(*m_receiptDetailsView);
        // Puts a third of the free space above the button and two thirds below. With 55 points
        // between sheet and stars and a button 20 high, it rests about 11.7 below the sheet.
        const double resting = sheetHeight + (starsTop - sheetHeight - height(*m_leaveACommentButton)) / 3;
        const float submitTop = static_cast<float>(H - height(*m_submitButton) - 10);
        if (low) {
            // For a low rating the buttons go straight to their places unseen, and SUBMIT fades
            // in. The comment button stays invisible, as the comment box takes over from it.
            m_submitButton->setAlpha(0);
            m_leaveACommentButton->setAlpha(0);
            setY(*m_submitButton, submitTop);
            setY(*m_leaveACommentButton, static_cast<float>(resting));
            animate(true, kReceiptOptionsDuration, [this] {
                m_submitButton->setAlpha(1);
                m_rateYourRideLabel->setAlpha(0);
            });
        } else {
            animate(true, kReceiptOptionsDuration, [this, submitTop, resting] {
                setY(*m_submitButton, submitTop);
                setY(*m_leaveACommentButton, static_cast<float>(resting));
                m_rateYourRideLabel->setAlpha(0);
            });
        }
    }

    const bool good = count == 4 || count == 5;
    // Sets frames and opacity together so that they can be applied at once or inside an animation.
    // It reads the comment button's position, so it must run after the block above has placed that
    // button.
    auto gridAndComment = [this, W, low, good, commented] {
        double top = 10;
        if (low || !commented) {
            // The box goes under the lowest button. With the heading at 20 and two rows, the
            // second row ends at 20 + 21 + 61 + 53 = 155 and the box starts at 165. With no
            // buttons it starts at 10.
            m_whatDidntWorkLabel->setAlpha(1);
            for (const auto& button : m_whatWentWrongButtons)
                top = std::max(top, bottom(*button) + 10.0);
        } else {
            m_whatDidntWorkLabel->setAlpha(receiptIsTallScreen() ? 1 : 0);
            top = 20;
        }
        if (good && commented) {
            // Under the receipt, which stays in place, in the leave-a-comment button's room
            // above the stars.
            const double sheetBottom = height(*m_receiptDetailsView);
            const double starsTop = m_starsView->convertPoint({ 0, 0 }, m_tiledBackgroundView.get()).y;
            // Leaves 10 points free above and below: a space of 55 gives a box 35 high. The lower
            // limit of 0 keeps a cramped layout from producing a negative height.
            m_commentsTextView->setFrame({ 20, sheetBottom + 10, W - 40, std::max(0.0, starsTop - sheetBottom - 20) });
        } else {
            m_commentsTextView->setFrame({ 20, top, W - 40, std::max(0.0, y(*m_leaveACommentButton) - top - 20) });
        }
        m_commentsTextView->setAlpha(low || commented ? 1 : 0);
    };
    auto gridShown = [this, low] {
        m_whatDidntWorkLabel->setHidden(!low);
        for (const auto& button : m_whatWentWrongButtons)
            button->setHidden(!low);
    };
    // The comment button and the comment box exclude each other: one shows exactly when the other
    // does not.
    auto leaveACommentShown = [this, low, commented] { m_leaveACommentButton->setAlpha(low || commented ? 0 : 1); };

    // Until the rider's first rating is handled the changes apply at once, so building the view or
    // setting a comment shows no animation.
    if (m_firstUserRating) {
        gridAndComment();
        gridShown();
        leaveACommentShown();
    } else {
        platform::AnimationOptions easeOut;
        easeOut.curve = platform::AnimationCurve::EaseOut;
        if (low) {
            // Shown before the animation, as a hidden view would not be seen changing. In the
            // other case hiding waits for the end, or the choices would vanish at the start.
            gridShown();
            animate(true, kReceiptOptionsDuration, 0ms, easeOut, gridAndComment);
        } else {
            // The view may be gone when the animation ends.
            auto weakSelf = std::weak_ptr<RQReceiptTripView>(std::static_pointer_cast<RQReceiptTripView>(shared_from_this()));
            animate(true, kReceiptOptionsDuration, 0ms, easeOut, gridAndComment, [weakSelf, low](bool) {
                if (auto self = weakSelf.lock()) {
                    self->m_whatDidntWorkLabel->setHidden(!low);
                    for (const auto& button : self->m_whatWentWrongButtons)
                        button->setHidden(!low);
                }
            });
        }
        platform::AnimationOptions fade;
        fade.curve = low ? platform::AnimationCurve::EaseOut : platform::AnimationCurve::EaseIn;
        animate(true, kReceiptLeaveACommentFade, 0ms, fade, leaveACommentShown);
    }
    // The pass made while the view is built, with no stars chosen, also ends here; the raising of
    // the buttons above can therefore happen only in a later pass.
    m_firstRating = false;
}

// Runs when a touch on the stars ends. The sheet starts to move before the options are arranged,
// so both animations run together.
void RQReceiptTripView::starsSelected(RQReceiptStarsView& stars)
{
    const unsigned count = stars.currentStarCount();
    if (count != 4 && count != 5)
        slideUpAnimated(true);
    else
        slideDownAnimated(true);
    showFeedbackOptionsForStarCount(count);
    // Cleared last, because showFeedbackOptionsForStarCount needs it to tell the first rating from
    // later ones.
    m_firstUserRating = false;
}

// Keeps at most one choice selected: all the others are cleared, and tapping the selected one
// again clears it too, leaving none.
void RQReceiptTripView::_whatWentWrongButtonAction(platform::Control& sender)
{
    for (const auto& button : m_whatWentWrongButtons) {
        const bool tapped = button.get() == &sender;
        const bool selected = tapped && !button->isSelected();
        platform::AnimationOptions fade;
        fade.transition = platform::ViewTransition::CrossDissolve;
        // The block takes the loop's variables by reference, so it has to run before this call
        // returns.
        animateTransition(true, *button, kReceiptFeedbackFade, fade, [&] {
            button->setSelected(selected);
            button->setBackgroundImage(receiptFeedbackBackground(selected));
        });
    }
}

// Serves both the comment button and the comment box. The receipt edits no text itself: it hands
// the delegate the current comment, or none, and shows new text when setOptionalCommentsText is
// called.
void RQReceiptTripView::_tapOptionalComments()
{
    if (auto delegate = m_delegate.lock())
        delegate->receiptViewDidTapOptionalCommentsWithText(*this, m_optionalComments);
}

void RQReceiptTripView::_submitButtonAction(platform::Control&)
{
    const unsigned count = m_starsView->currentStarCount();
    // Without a star chosen there is no rating to send.
    if (count < 1 || count > RQReceiptStarsView::kStarCount)
        return;
    std::optional<std::int64_t> feedbackId;
    // A choice made under an earlier low rating stays selected while hidden, so with four or five
    // stars it is deliberately not sent.
    if (count <= 3) {
        const auto selected = std::find_if(m_whatWentWrongButtons.begin(), m_whatWentWrongButtons.end(),
            [](const std::shared_ptr<RQButton>& button) { return button->isSelected(); });
        // Choosing feedback is optional: with nothing selected the delegate gets no identifier.
        if (selected != m_whatWentWrongButtons.end())
            feedbackId = (*selected)->tag();
    }
    if (auto delegate = m_delegate.lock())
        delegate->receiptViewDidTapSubmitButtonWithNumberOfStars(*this, count, feedbackId, m_optionalComments);
}

} // namespace rider
