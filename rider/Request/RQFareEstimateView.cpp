/*
 * Shows one product's fare estimate and runs the request behind it. The factory constructs the
 * view and then builds its parts, because the layout depends on whether the payment yields a
 * points rate and on which button is wanted. Each call of setVehicleView resets the display to
 * loading, retires the earlier request and starts a new one, which ends in the fare fading in or
 * in the error text. The request count ties the asynchronous callbacks to the call that started
 * them, and both cancelling and asking again advance it. The button actions cancel first and only
 * then tell the delegate.
 */
#include "rider/Request/RQFareEstimateView.h"

#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Payment/RQRewardsProfile.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQPersonWithCredentials.h"
#include "rider/Models/RQVehicleView.h"
#include "rider/Models/Request/RQSurgeRider.h"
#include "rider/Models/StringAdditions.h"
#include "rider/Networking/RQDispatchResponse.h"
#include "rider/Networking/RQJSONRequestOperation.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Request/RQLocationLabelView.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQLineBoundedLabel.h"
#include "rider/UI/TextAdditions.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextLayer.h"

#include <chrono>
#include <cmath>
#include <string>

namespace rider {

namespace {

// Shared by the fare's fade-in, the explanation's fade-out and the error text's fade-in, so
// showFareError takes about 300 + 50 + 300 = 650 ms from start to end.
constexpr auto kFareEstimateFadeDuration = std::chrono::milliseconds(300);
constexpr auto kFareEstimateErrorFadeDelay = std::chrono::milliseconds(50);

// The rider's points per currency unit when the payment pays in points, else 0.
double fareEstimateConversionRate(const std::shared_ptr<RQPaymentInfo>& paymentInfo)
{
    // A result of 0 switches points off for the whole view: buildParts then makes no points labels
    // and requestSucceeded works out no points text.
    if (!paymentInfo || paymentInfo->rewardsPreference() != 1 || !paymentInfo->paymentProfile())
        return 0;
    const auto& rewards = paymentInfo->paymentProfile()->rewardsProfile();
    if (!rewards || !rewards->enabled())
        return 0;
    return rewards->conversionRateInPointsPerCurrency();
}

// Gives null when either level is missing, which requestSucceeded treats like an answer without a
// fare. The pointer refers into the answer, so it must not be kept longer than the answer itself.
const platform::Json* fareEstimateLastEstimatedTrip(const platform::Json& answer)
{
    const platform::Json* client = platform::jsonFind(answer, "client");
    return client ? platform::jsonFind(*client, "lastEstimatedTrip") : nullptr;
}

std::string upper(const std::string& text)
{
    return platform::Locale::current().uppercaseString(text);
}

} // namespace

std::shared_ptr<RQFareEstimateView> RQFareEstimateView::create(
    const platform::Rect& frame, bool showAcceptSurgeButton, const std::shared_ptr<RQPaymentInfo>& paymentInfo)
{
    // The parts are built only once a shared_ptr owns the view, since shared_from_this does not
    // work inside the constructor. The rate is read from the payment here once; a view for another
    // payment has to be created anew.
    auto view = std::make_shared<RQFareEstimateView>(Passkey(), frame, showAcceptSurgeButton, fareEstimateConversionRate(paymentInfo));
    view->buildParts(showAcceptSurgeButton);
    return view;
}

RQFareEstimateView::RQFareEstimateView(Passkey, const platform::Rect& frame, bool, double conversionRate)
    : m_conversionRate(conversionRate)
{
    // The frame has to be set before buildParts runs, because nearly every position there is
    // derived from its width and height.
    setFrame(frame);
}

RQFareEstimateView::~RQFareEstimateView()
{
    // The request's callbacks hold only weak pointers, which no longer lock at this point, so a
    // cancellation reported back cannot reach the half-destroyed view.
    if (m_requestOperation)
        m_requestOperation->cancel();
}

void RQFareEstimateView::buildParts(bool showAcceptSurgeButton)
{
    const double width = frame().width();
    const double height = frame().height();
    setBackgroundColor(RQColor::tavoGrey20());

    auto icon = [this](const platform::Rect& frame, const char* name) {
        auto layer = platform::Layer::create();
        layer->setFrame(frame);
        layer->setContents(platform::Image::named(name));
        // The explicit this-> is needed: the local variable named layer hides the view's method of
        // the same name.
        this->layer()->addSublayer(layer);
    };
    icon({ 9, 16, 12, 12 }, "fare_estimate_pickup_icon.png");
    icon({ 9, 44, 12, 12 }, "fare_estimate_dropoff_icon.png");

    m_locationLabelView = RQLocationLabelView::create({ 0, 0, width, 0 });
    addSubview(m_locationLabelView);

    m_fareEstimateLineBoundedLabel = RQLineBoundedLabel::create({ 55, 116, width - 110, 0 });
    addSubview(m_fareEstimateLineBoundedLabel);

    m_loadingActivityIndicatorView = platform::ActivityIndicatorView::create(platform::ActivityIndicatorView::Style::Gray);
    const platform::Rect spinner = m_loadingActivityIndicatorView->frame();
    // Centred by its own width: in a view 320 wide, a spinner 20 wide starts at 160 - 10 = 150.
    // The height of 178 is fixed and does not follow the caption.
    m_loadingActivityIndicatorView->setFrame({ bounds().center().x - spinner.width() / 2, 178, spinner.width(), spinner.height() });
    alignFrame(*m_loadingActivityIndicatorView);
    addSubview(m_loadingActivityIndicatorView);

    // The caption is created with a height of 0, so its bottom is read back instead of assumed.
    // The labels below are stacked from this value: with a bottom of 130 the fare spans 135 to
    // 207, the points 217 to 253, the disclosure 263 to 288, and the explanation starts at 298.
    const double captionBottom = bottom(*m_fareEstimateLineBoundedLabel);
    m_fareLabel = platform::Label::create({ 25, captionBottom + 5, width - 40, 72 });
    m_fareLabel->setFont(RQFont::book72());
    m_fareLabel->setTextColor(RQColor::tavoBlack60());
    m_fareLabel->setBackgroundColor(platform::Color::clear());
    m_fareLabel->setTextAlignment(platform::TextAlignment::Center);
    m_fareLabel->setAdjustsFontSizeToFitWidth(true);
    m_fareLabel->setText("");
    const auto localization = RQSharedLocalizationRider();
    // The label names the field for assistive technology and stays the same; the amount itself is
    // set as the accessibility value when an estimate arrives.
    m_fareLabel->setAccessibilityLabel(localization->localizationForStringKey("estimated_fare"));
    m_fareLabel->setAccessibilityIdentifier("fare estimate label");
    addSubview(m_fareLabel);

    // The two points labels exist only with a positive rate. Later code tests the label pointers
    // for null, so the two labels have to be created together or not at all.
    if (m_conversionRate > 0) {
        const platform::Rect fare = m_fareLabel->frame();
        m_rewardsEstimateLabel = platform::Label::create({ fare.x(), fare.maxY() + 10, fare.width(), 36 });
        m_rewardsEstimateLabel->setTextColor(RQColor::tavoBlack60());
        m_rewardsEstimateLabel->setBackgroundColor(platform::Color::clear());
        m_rewardsEstimateLabel->setAdjustsFontSizeToFitWidth(true);
        m_rewardsEstimateLabel->setMinimumScaleFactor(0.7);
        // Two lines, because requestSucceeded puts a line break between the amount and the name of
        // the points.
        m_rewardsEstimateLabel->setNumberOfLines(2);
        m_rewardsEstimateLabel->setTextAlignment(platform::TextAlignment::Center);
        m_rewardsEstimateLabel->setText("");
        m_rewardsEstimateLabel->setFont(RQFont::book16());
        // Invisible until the first estimate fades it in together with the fare, whereas the
        // disclosure below it is visible from the start.
        m_rewardsEstimateLabel->setAlpha(0);
        addSubview(m_rewardsEstimateLabel);

        m_rewardsDetailsLabel = platform::Label::create({ fare.x(), bottom(*m_rewardsEstimateLabel) + 10, fare.width(), 25 });
        m_rewardsDetailsLabel->setTextColor(RQColor::tavoBlack60());
        m_rewardsDetailsLabel->setBackgroundColor(platform::Color::clear());
        m_rewardsDetailsLabel->setAdjustsFontSizeToFitWidth(true);
        m_rewardsDetailsLabel->setMinimumScaleFactor(0.7);
        m_rewardsDetailsLabel->setNumberOfLines(2);
        m_rewardsDetailsLabel->setTextAlignment(platform::TextAlignment::Center);
        m_rewardsDetailsLabel->setFont(RQFont::book10());
        m_rewardsDetailsLabel->setText(localization->amex_localizationForStringKey("amex_fare_disclosure"));
        addSubview(m_rewardsDetailsLabel);
    }

    const double buttonHeight = RQButton::height();
    // Stands for whichever button gets made, so that the layout and stacking steps after the
    // branch need not know which flow this is.
    std::shared_ptr<RQButton> button;
    if (showAcceptSurgeButton) {
        m_acceptSurgeFareButton = RQButton::buttonWithStyle(1);
        // As wide as the view less its margins, as the other button is: a fixed width sits
        // off-centre on any screen wider than 320 points.
        m_acceptSurgeFareButton->setFrame({ 21, height - buttonHeight - 20, width - 42, buttonHeight });
        // The flexible top margin keeps the button 20 points above the bottom when the height
        // changes, and the flexible width keeps the margin of 21 on both sides.
        m_acceptSurgeFareButton->setAutoresizingMask(
            platform::AutoresizingMask::FlexibleTopMargin | platform::AutoresizingMask::FlexibleWidth);
        m_acceptSurgeFareButton->setAccessibilityIdentifier("accept higher fare button");
        m_acceptSurgeFareButton->addTarget(this, &RQFareEstimateView::acceptSurgeFareButtonAction, platform::ControlEvent::TouchUpInside);
        addSubview(m_acceptSurgeFareButton);
        button = m_acceptSurgeFareButton;

        // The button ends 20 points above the bottom, so this line of text runs from 11 to 1
        // points above it, which just fits the remaining strip.
        m_rateExpirationLabel = platform::Label::create({ 0, bottom(*m_acceptSurgeFareButton) + 9, width, 10 });
        m_rateExpirationLabel->setAutoresizingMask(platform::AutoresizingMask::FlexibleTopMargin);
        m_rateExpirationLabel->setBackgroundColor(platform::Color::clear());
        m_rateExpirationLabel->setTextColor(RQColor::tavoBlack60());
        m_rateExpirationLabel->setFont(RQFont::narrowNews10());
        m_rateExpirationLabel->setTextAlignment(platform::TextAlignment::Center);
        addSubview(m_rateExpirationLabel);
    } else {
        m_enterNewDestinationButton = RQButton::buttonWithStyle(2);
        m_enterNewDestinationButton->setFrame({ 21, height - buttonHeight - 20, width - 42, buttonHeight });
        m_enterNewDestinationButton->setAccessibilityIdentifier("enter new destination button");
        m_enterNewDestinationButton->addTarget(this, &RQFareEstimateView::enterNewDestinationButtonAction, platform::ControlEvent::TouchUpInside);
        addSubview(m_enterNewDestinationButton);
        button = m_enterNewDestinationButton;
    }

    // Only the x position and the width given here last: setY below replaces the 241, and
    // updateStrings replaces the height after measuring the text at this width.
    m_detailsLabel = platform::Label::create({ 20, 241, width - 40, y(*button) - 230 - 10 });
    m_detailsLabel->setBackgroundColor(platform::Color::clear());
    m_detailsLabel->setTextColor(RQColor::tavoBlack60());
    m_detailsLabel->setFont(RQFont::book12());
    m_detailsLabel->setTextAlignment(platform::TextAlignment::Center);
    m_detailsLabel->setNumberOfLines(6);
    // The explanation follows the lowest label above it, which is the disclosure when points are
    // shown and the fare otherwise.
    setY(*m_detailsLabel, bottom(m_rewardsDetailsLabel ? *m_rewardsDetailsLabel : *m_fareLabel) + 10);
    addSubview(m_detailsLabel);

    // The explanation was added after the button and may reach down over it, so the button is
    // raised again to stay visible and tappable.
    bringSubviewToFront(*button);
    // Has to come last, since it uses the explanation label without a null check and sets a title
    // only on a button that already exists.
    updateStrings();
}

// The top edge of whichever button this view has, or the view's full height without one.
// makeFareErrorText uses it to size the error text.
double RQFareEstimateView::buttonY() const
{
    const auto& button = m_enterNewDestinationButton ? m_enterNewDestinationButton : m_acceptSurgeFareButton;
    return button ? y(*button) : bounds().height();
}

bool RQFareEstimateView::isLoading() const
{
    // The spinner itself is the loading state; there is no separate flag. Every path that ends a
    // request therefore has to stop it, or the view keeps reporting that it is loading.
    return m_loadingActivityIndicatorView->isAnimating();
}

void RQFareEstimateView::updateStrings()
{
    const auto localization = RQSharedLocalizationRider();
    m_detailsLabel->setText(localization->localizationForStringKey("fare_estimate_msg"));
    // Measured at the label's present width and rounded up, since a fractional height such as 71.2
    // would leave the last line short of room; it becomes 72. The view's height is the upper
    // limit. The label's top does not move, so this can be called again when the language changes.
    const double detailsHeight = platform::TextLayout::measure(m_detailsLabel->text(), m_detailsLabel->font(), width(*m_detailsLabel)).height;
    setHeight(*m_detailsLabel, std::min<double>(std::ceil(detailsHeight), bounds().height()));
    if (m_enterNewDestinationButton)
        m_enterNewDestinationButton->setTitle(upper(localization->localizationForStringKey("new_destination_button_title")));
    if (m_acceptSurgeFareButton)
        m_acceptSurgeFareButton->setTitle(upper(localization->localizationForStringKey("accept_higher_fare")));
}

void RQFareEstimateView::setVehicleView(std::int64_t vehicleViewId, std::optional<std::int64_t> fareId,
    const std::shared_ptr<RQLocation>& pickupLocation, const std::shared_ptr<RQLocation>& dropoffLocation)
{
    // Cleared up front, because only the surge branch below fills it in; otherwise a product
    // without a surge would keep the previous product's expiry.
    if (m_rateExpirationLabel)
        m_rateExpirationLabel->setText("");

    std::shared_ptr<RQVehicleView> product;
    if (const auto& products = RQSharedCityRider()->vehicleViews()) {
        // The products are keyed by the id written as decimal text, so id 8 is looked up as "8".
        // An unknown id, or no product list at all, leaves the product null and the caption blank,
        // but the estimate is still asked for.
        const auto found = products->find(std::to_string(vehicleViewId));
        if (found != products->end())
            product = found->second;
    }
    const auto localization = RQSharedLocalizationRider();
    auto& caption = *m_fareEstimateLineBoundedLabel;
    if (product && product->isSurging()) {
        caption.setTextColor(RQColor::tavoBlack60());
        caption.setColorsIconToMatchText(false);
        caption.setSizesIconToMatchText(false);
        caption.setIconTextPadding(4);
        caption.setText(upper(localization->localizationForStringKey("surge_pricing")), platform::Image::named("surge_icon_black.png"));
        // The cast gives null when there is no surge or it is of another type, and the expiration
        // line then stays empty. The remaining time is turned into text once, here, and stands
        // until the next call.
        const auto surge = std::dynamic_pointer_cast<RQSurgeRider>(product->surge());
        if (m_rateExpirationLabel && surge && surge->expirationTime()) {
            m_rateExpirationLabel->setText(
                upper(localization->localizationForStringKey("current_rates_reserved_for", { surge->rateExpirationTimeString() })));
        }
    } else {
        caption.setTextColor(RQLineBoundedLabel::defaultTextColor());
        caption.setText(product ? product->shortDescription().value_or("") : "");
    }

    m_locationLabelView->updateWithPickupLocation(pickupLocation, dropoffLocation, vehicleViewId, false);

    // Back to the loading state: the old fare and any earlier error are hidden and the explanation
    // returns. The error parts are made on the first failure, hence the null checks.
    m_fareLabel->setText("");
    m_fareLabel->setAlpha(0);
    if (m_fareErrorTextLayer)
        m_fareErrorTextLayer->setOpacity(0);
    if (m_fareErrorButton)
        m_fareErrorButton->setAlpha(0);
    m_detailsLabel->setAlpha(1);
    m_loadingActivityIndicatorView->startAnimating();

    // Only the latest estimate is shown: the earlier request goes, and its answer (or its
    // cancellation) is dropped when it arrives anyway.
    const std::uint64_t generation = ++m_requestGeneration;
    // The count goes up before the cancel, so even a failure callback that runs inside cancel()
    // already fails the comparison. The member is emptied first as well, so nothing finds the
    // cancelled request there.
    if (auto earlier = std::exchange(m_requestOperation, nullptr))
        earlier->cancel();
    // A weak pointer, so that a running request does not keep a dismissed view alive.
    auto weak = std::weak_ptr<RQFareEstimateView>(std::static_pointer_cast<RQFareEstimateView>(shared_from_this()));
    // Both outcomes go through this test. If request 1 is still out when request 2 starts, the
    // count is 2, the callback holding 1 gets null, and the late answer changes nothing.
    auto current = [weak, generation]() -> std::shared_ptr<RQFareEstimateView> {
        auto self = weak.lock();
        return self && self->m_requestGeneration == generation ? self : nullptr;
    };
    // The pickup is sent twice, as a platform location and in its ping format. Without a pickup
    // these become an empty optional and a JSON null; without a dropoff that argument is an empty
    // optional.
    std::optional<platform::Location> systemLocation;
    if (pickupLocation)
        systemLocation = pickupLocation->location();
    m_requestOperation = RQServiceRider::sharedInstance()->setDestinationWithCurrentLocation(systemLocation, vehicleViewId, fareId,
        pickupLocation ? pickupLocation->pingFormattedLocation() : platform::Json(nullptr),
        dropoffLocation ? std::optional(dropoffLocation->pingFormattedLocation()) : std::nullopt,
        RQPersonWithCredentials::sharedInstance()->token(), {},
        [current](const RQDispatchResponse& response) {
            if (auto self = current())
                self->requestSucceeded(response);
        },
        [current](const RQDispatchResponse&) {
            // Tidies up as requestSucceeded does, so that a failed request leaves neither a
            // spinner nor an operation behind. The failure response is not read: every failure
            // shows the same text.
            if (auto self = current()) {
                self->m_requestOperation.reset();
                self->m_loadingActivityIndicatorView->stopAnimating();
                self->showFareError();
            }
        });
}

void RQFareEstimateView::requestSucceeded(const RQDispatchResponse& response)
{
    // The request is finished, so it is dropped here; a later cancel or a new estimate then has
    // nothing left to cancel.
    m_requestOperation.reset();
    m_loadingActivityIndicatorView->stopAnimating();
    // Each missing level of the answer turns into null and finally into an empty estimate, so a
    // malformed answer takes the same way out as a failed request.
    const platform::Json* trip = response.json ? fareEstimateLastEstimatedTrip(*response.json) : nullptr;
    std::string estimate;
    if (const platform::Json* text = trip ? platform::jsonFind(*trip, "fareEstimateString") : nullptr; text && text->is_string())
        estimate = text->get<std::string>();

    std::string points;
    if (m_conversionRate > 0) {
        const auto localization = RQSharedLocalizationRider();
        const platform::Json* range = trip ? platform::jsonFind(*trip, "fareEstimateRange") : nullptr;
        // A missing or non-numeric bound counts as 0, which the check below rejects, so an
        // incomplete range never appears as an amount of zero points.
        auto bound = [range](const char* key) {
            const platform::Json* value = range ? platform::jsonFind(*range, key) : nullptr;
            return value && value->is_number() ? value->get<double>() : 0.0;
        };
        const double low = bound("minFare");
        const double high = bound("maxFare");
        // With a rate of 100 and a range of 10 to 14, the amounts are 1000 and 1400 points. Equal
        // bounds are accepted; a lower bound of 0 or one above the upper bound gives the points
        // error text instead.
        if (low > 0 && low <= high)
            points = upper(pointsStringFromLowerBound(low, high) + "\n"
                + localization->amex_localizationForStringKey("amex_membership_rewards_points"));
        else
            points = localization->amex_localizationForStringKey("amex_membership_rewards_points_estimate_error");
    }

    // The fare text alone decides between success and error. Without it even a usable range is
    // discarded; with it a bad range costs only the points line, and the fare still shows.
    if (estimate.empty()) {
        showFareError();
        return;
    }
    m_fareLabel->setText(estimate);
    m_fareLabel->setAccessibilityValue(estimate);
    if (m_rewardsEstimateLabel) {
        m_rewardsEstimateLabel->setText(points);
        m_rewardsEstimateLabel->setAccessibilityValue(points);
    }
    // The texts are set while the fare is still transparent, so the rider sees finished text fade
    // in, with the points in step with the fare.
    animate(true, kFareEstimateFadeDuration, [this] {
        m_fareLabel->setAlpha(1);
        if (m_rewardsEstimateLabel)
            m_rewardsEstimateLabel->setAlpha(1);
    });
}

std::string RQFareEstimateView::pointsStringFromLowerBound(double lowerBound, double upperBound) const
{
    const std::string low = RQRewardsProfile::formattedStringForPointsAmount(m_conversionRate * lowerBound);
    const std::string high = RQRewardsProfile::formattedStringForPointsAmount(m_conversionRate * upperBound);
    // Compares the formatted texts, not the numbers, so two bounds that differ only in digits the
    // formatting drops are written once instead of as a range between two identical amounts.
    return low != high ? low + " - " + high : low;
}

void RQFareEstimateView::cancelFareEstimateRequest()
{
    // The spinner has to be stopped here, because once the count has moved on, the cancelled
    // request's own callback is ignored and will not do it. Without a running request this call is
    // harmless and can be repeated.
    m_loadingActivityIndicatorView->stopAnimating();
    // A cancelled request's outcome is no longer this view's to show.
    ++m_requestGeneration;
    if (auto running = std::exchange(m_requestOperation, nullptr))
        running->cancel();
}

// Runs in three steps: the explanation fades out, the error parts are put in place with the text
// still transparent, and after a short delay the text fades in. The later steps hold the view
// weakly, so one that is closed meanwhile is left alone.
void RQFareEstimateView::showFareError()
{
    auto weak = std::weak_ptr<RQFareEstimateView>(std::static_pointer_cast<RQFareEstimateView>(shared_from_this()));
    animate(true, kFareEstimateFadeDuration, [this] {
        m_detailsLabel->setAlpha(0);
        if (m_rewardsDetailsLabel)
            m_rewardsDetailsLabel->setAlpha(0);
    }, [weak](bool) {
        auto self = weak.lock();
        if (!self)
            return;
        // Made on the first failure and reused afterwards. The text layer and its button are
        // created together, so checking one of them covers both.
        if (!self->m_fareErrorTextLayer)
            self->makeFareErrorText();
        // A reused layer may hold any opacity from earlier, so it is set to 0 to give the fade a
        // defined start. The button can be tapped from here on, slightly before its text is
        // visible.
        self->m_fareErrorTextLayer->setOpacity(0);
        self->m_fareErrorButton->setAlpha(1);
        platform::dispatchAfterMain(kFareEstimateErrorFadeDelay, [weak] {
            auto view = weak.lock();
            if (!view)
                return;
            animate(true, kFareEstimateFadeDuration, [view] { view->m_fareErrorTextLayer->setOpacity(1); });
        });
    });
}

void RQFareEstimateView::makeFareErrorText()
{
    m_fareErrorTextLayer = platform::TextLayer::create();
    m_fareErrorTextLayer->setBackgroundColor(platform::Color::clear());
    m_fareErrorTextLayer->setWrapped(true);
    // A width of 280 after a margin of 20 leaves the same margin on the right in a view 320 points
    // wide.
    m_fareErrorTextLayer->setFrame({ 20, 166, 280, buttonY() - 10 - 140 });
    m_fareErrorTextLayer->setAlignment(platform::TextAlignment::Center);

    std::string text = RQSharedLocalizationRider()->localizationForStringKey("fare_estimate_error");
    // Has to run before the attributed string is built, because the returned range is applied to
    // the text as this call leaves it. A translation without a marked link gives kRQNotFound and
    // stays plain.
    const RQTextRange link = removeEntityStartString(text, "[", "]");
    platform::AttributedString attributed(text, { .font = RQFont::book12(), .color = RQColor::tavoBlack60() });
    if (link.location != kRQNotFound) {
        attributed.updateAttributes(link.location, link.length, [](platform::TextAttributes& attributes) {
            attributes.underline = true;
            attributes.color = RQColor::tavoAccentBlue100();
        });
    }
    m_fareErrorTextLayer->setAttributedString(attributed);
    layer()->addSublayer(m_fareErrorTextLayer);

    m_fareErrorButton = RQButton::buttonWithStyle(8);
    const platform::Rect textFrame = m_fareErrorTextLayer->frame();
    // The button covers the whole text, not just the underlined part, and takes the measured text
    // height instead of the layer's, so the empty space below the text does not react to taps.
    m_fareErrorButton->setFrame({ textFrame.x(), textFrame.y(), textFrame.width(), typesetSize(*m_fareErrorTextLayer).height });
    m_fareErrorButton->setAccessibilityIdentifier("fare estimate error button");
    // The text is drawn by a layer, so the button above it carries the wording for assistive
    // technology.
    m_fareErrorButton->setAccessibilityLabel(text);
    m_fareErrorButton->addTarget(this, &RQFareEstimateView::errorLinkPressed, platform::ControlEvent::TouchUpInside);
    addSubview(m_fareErrorButton);
}

void RQFareEstimateView::errorLinkPressed()
{
    platform::Application::shared().openURL(kFareEstimateCitiesPageURL);
}

void RQFareEstimateView::enterNewDestinationButtonAction()
{
    // Cancelled before the delegate hears of the tap, so no answer or error can appear while it
    // moves to another page. This happens even when the delegate is gone.
    cancelFareEstimateRequest();
    // The delegate may drop the last outside reference to this view during the call, while it
    // still holds the reference passed to it; the local pointer keeps the view alive until the
    // method returns.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->enterNewDestination(*this);
}

void RQFareEstimateView::acceptSurgeFareButtonAction()
{
    // The same order as for a new destination: the estimate is settled first, then the view is
    // kept alive while the delegate, which may close the whole screen, does its work.
    cancelFareEstimateRequest();
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->acceptSurgeFare(*this);
}

} // namespace rider
