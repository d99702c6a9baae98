/*
 * Runs the trip actions panel: a callout card, opened from a button, with a scrolling stack of up
 * to five rows. The slot is the key throughout: it picks a row's look, decides whether the trip
 * and the fare split allow it, and selects what a tap does. When a row opens, the card shrinks or
 * grows to that row alone and the others slide out of sight; closing restores the stack. The
 * callout reports the end of its showing and dismissal, which releases the animation flag, and a
 * dismissal also resets the rows for the next opening. Cancelling the trip is sent from here,
 * while other choices go to the delegate.
 */
#include "rider/Trip/RQTripActionsView.h"

#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Analytics/RQControlAnalytics.h"
#include "rider/Models/FareSplit/RQFareSplit.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQChangedKeys.h"
#include "rider/Models/RQDriver.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/StringAdditions.h"
#include "rider/Networking/RQDispatchResponse.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Trip/RQDriverView.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQAlertView.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQSpinnerView.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace rider {

namespace {

using namespace std::chrono_literals;

// Height of a closed row, and so the step between rows wherever the stack is laid out.
constexpr double kRowHeight = RQTripActionsButtonView::kButtonHeight;
// The same half second as RQTripActionsButtonView::kAnimationTime, which setContentHeight() uses
// for the card. Change both together, or the rows and the card stop moving in step.
constexpr auto kRowAnimation = 500ms;
constexpr auto kCancelFade = 300ms;
// The service's public page of the cities it serves, which explains the cancellation fee.
constexpr const char* kCitiesPageURL = "https://www.tavo.com/cities";

void registerTap(const std::string& name)
{
    RQSharedAnalyticsRider()->registerEvent(RQAnalyticsEventComponents::tapEventWithName(name));
}

void registerImpression(const std::string& name)
{
    RQSharedAnalyticsRider()->registerEvent(
        RQAnalyticsEventComponents::componentsWithType(RQAnalyticsEventType::Impression, name)->analyticsDataEvent());
}

// The service's refusal text of an "Error" answer; none for any other answer.
std::optional<std::string> refusalDescription(const RQDispatchResponse& response)
{
    // A body that is missing or is no JSON object cannot carry a refusal; the checks also keep
    // find() away from other JSON types.
    if (!response.json || !response.json->is_object())
        return std::nullopt;
    const auto type = response.json->find("messageType");
    if (type == response.json->end() || !type->is_string() || type->get_ref<const std::string&>() != "Error")
        return std::nullopt;
    const auto description = response.json->find("description");
    if (description != response.json->end() && description->is_string() && !description->get_ref<const std::string&>().empty())
        return description->get<std::string>();
    // Still a refusal, only without words. The empty string differs from no value: callers test
    // for the value to learn that the trip goes on, and replace the empty text with the network
    // error.
    return std::string();
}

struct RowLook {
    const char* titleKey;
    const char* picture;
    const char* identifier;
};

// Indexed by slot in build() and updateStrings(), so the entries have to stay in slot order. Each
// picture also needs a second one named with "_down", which updateStrings() loads for the
// highlighted state.
constexpr RowLook kRowLooks[RQTripActionsView::SlotCount] = {
    { "fare_split_trip_actions_title", "tripactions_split", RQTripActionsView::kSplitFareIdentifier },
    { "share_your_ride_trip_actions_title", "tripactions_share_your_ride", RQTripActionsView::kShareYourRideIdentifier },
    { "contact_driver", "tripactions_contact", RQTripActionsView::kContactDriverIdentifier },
    { "change_payment", "tripactions_payment", RQTripActionsView::kChangePaymentIdentifier },
    { "cancel_trip", "tripactions_cancel", RQTripActionsView::kCancelTripIdentifier },
};

} // namespace

std::shared_ptr<RQTripActionsView> RQTripActionsView::create(const platform::Rect& frame)
{
    // Two steps, because build() calls shared_from_this(), which works only once a shared_ptr owns
    // the panel.
    auto panel = std::make_shared<RQTripActionsView>(frame);
    panel->build();
    return panel;
}

RQTripActionsView::RQTripActionsView(const platform::Rect& frame)
    : platform::View(frame)
{
}

RQTripActionsView::~RQTripActionsView()
{
    // Null when the panel was constructed but build() did not run.
    if (m_tripActionsView)
        m_tripActionsView->setDelegate({});
}

void RQTripActionsView::build()
{
    const double W = bounds().width();
    // The card leaves 10 points free on either side: a panel 375 wide has rows 355 wide.
    const double w = W - 20;
    setBackgroundColor(platform::Color::clear());
    setHidden(true);
    setAccessibilityIdentifier(kIdentifier);

    // The callout and the rows get this handle as a weak delegate, so they do not keep their own
    // panel alive.
    const auto self = std::static_pointer_cast<RQTripActionsView>(shared_from_this());
    m_tripActionsView = RQSwipableCalloutView::create(bounds());
    m_tripActionsView->setDelegate(std::weak_ptr<RQSwipableCalloutViewDelegate>(self));
    m_tripActionsView->setBackgroundColor(RQColor::tavoBlack100());
    // The height stays 0 only until _updateVisibleButtons() below sets it from the rows.
    m_tripActionsView->setViewFrame({ 10, 0, w, 0 });
    m_tripActionsView->setClipsToBounds(true);
    m_tripActionsView->setCalloutLineWidth(1);
    m_tripActionsView->setCalloutColor(platform::Color::black());
    m_tripActionsView->setAutoresizingMask(
        platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    alignFrame(*m_tripActionsView);
    addSubview(m_tripActionsView);

    m_plusImageView = platform::ImageView::create(platform::Image::named("trip_actions"));
    m_plusImageView->setContentMode(platform::ContentMode::Center);
    m_tripActionsView->middleSwipeView()->addSubview(m_plusImageView);

    m_scrollView = platform::ScrollView::create({ 0, 0, w, 0 });
    // Its height is set with the card's, never stretched with it as well: stretched on top of the
    // height it was given, an opened row's list would end short of the row's detail.
    m_scrollView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth);
    m_scrollView->setDelaysContentTouches(true);
    m_tripActionsView->addSubview(m_scrollView);

    // All slots get a row, also those the trip does not allow at present. Hidden rows keep their
    // details and titles this way, and _updateVisibleButtons() only has to attach or detach them.
    for (std::size_t slot = 0; slot < SlotCount; ++slot) {
        auto row = RQTripActionsButtonView::create(w);
        row->setDelegate(std::weak_ptr<RQTripActionsButtonViewDelegate>(self));
        row->button()->setAccessibilityIdentifier(kRowLooks[slot].identifier);
        m_buttonsArray[slot] = row;
    }
    _updateVisibleButtons();

    buildShareDetail(w);
    buildContactDetail(w);
    buildCancelDetail(w);

    // Needs all three details in place, since it sets their texts and then measures them in
    // _layoutSubviews(). Observing comes last, so a change notification meets a finished panel.
    updateStrings();
    observeModels();
}

void RQTripActionsView::buildShareDetail(double w)
{
    auto& detail = *shareYourRideButtonView()->detailView();
    m_shareSpinner = RQSpinnerView::create({ (w - 20) / 2, 20, 20, 20 });
    m_shareSpinner->setSpinnerSchema(1);
    detail.addSubview(m_shareSpinner);
    m_shareErrorLabel = platform::Label::create({ 20, 0, w - 40, 0 });
    m_shareErrorLabel->setTextColor(platform::Color::rgb(1, 0, 0));
    m_shareErrorLabel->setFont(RQFont::narrowMedium12());
    m_shareErrorLabel->setTextAlignment(platform::TextAlignment::Center);
    m_shareErrorLabel->setNumberOfLines(0);
    m_shareErrorLabel->setAlpha(0);
    detail.addSubview(m_shareErrorLabel);
    // 20 above the spinner, 20 for it and 20 below make the detail 60 high. The error text later
    // shares this space, and the height stays the same.
    setHeight(detail, bottom(*m_shareSpinner) + 20);
}

void RQTripActionsView::buildContactDetail(double w)
{
    auto& detail = *contactDriverButtonView()->detailView();
    m_callButton = RQAlertViewButton::create({ 30, 30, w - 60, 40 }, true);
    m_callButton->setAccessibilityIdentifier(kCallDriverIdentifier);
    m_callButton->addTarget(
        this, &RQTripActionsView::_contactDriverDetailViewCallButtonTouchUpInside, platform::ControlEvent::TouchUpInside);
    detail.addSubview(m_callButton);
    m_messageButton = RQAlertViewButton::create({ 30, bottom(*m_callButton) + 15, w - 60, 40 }, true);
    m_messageButton->setAccessibilityIdentifier(kMessageDriverIdentifier);
    m_messageButton->addTarget(
        this, &RQTripActionsView::_contactDriverDetailViewMessageButtonTouchUpInside, platform::ControlEvent::TouchUpInside);
    detail.addSubview(m_messageButton);
    // The buttons lie at 30 to 70 and 85 to 125, so with the lower margin the detail is 155 high
    // and the open row 215.
    setHeight(detail, bottom(*m_messageButton) + 30);
}

void RQTripActionsView::buildCancelDetail(double w)
{
    auto& detail = *cancelTripButtonView()->detailView();
    const double d = RQTripActionsButtonView::dividerHeight();

    // Most parts start with a y of 0 here. Their places depend on how high the translated texts
    // turn out, so _layoutSubviews() stacks them once the texts are set.
    m_cancelTitleLabel = platform::Label::create({ 10, 20, w - 20, 16 });
    m_cancelTitleLabel->setTextColor(platform::Color::white());
    m_cancelTitleLabel->setFont(RQFont::narrowMedium12());
    m_cancelTitleLabel->setTextAlignment(platform::TextAlignment::Center);
    m_cancelTitleLabel->setNumberOfLines(0);
    detail.addSubview(m_cancelTitleLabel);

    // The pair is centred with a gap of 10 points: in a width of 355, Yes covers 72.5 to 172.5 and
    // No 182.5 to 282.5, five points either side of the middle at 177.5.
    m_cancelYesButton = RQAlertViewButton::create({ w / 2 - 105, 0, 100, 40 }, true);
    m_cancelYesButton->setAccessibilityIdentifier(kCancelConfirmIdentifier);
    RQRegisterEventNameForControlEvents(*m_cancelYesButton, "trip_cancel_confirmation_confirm", platform::ControlEvent::TouchUpInside);
    m_cancelYesButton->addTarget(this, &RQTripActionsView::_cancelTripYesButtonTouchUpInside, platform::ControlEvent::TouchUpInside);
    detail.addSubview(m_cancelYesButton);

    m_cancelNoButton = RQAlertViewButton::create({ right(*m_cancelYesButton) + 10, 0, 100, 40 }, false);
    m_cancelNoButton->setAccessibilityIdentifier(kCancelKeepIdentifier);
    RQRegisterEventNameForControlEvents(*m_cancelNoButton, "trip_cancel_confirmation_cancel", platform::ControlEvent::TouchUpInside);
    m_cancelNoButton->addTarget(this, &RQTripActionsView::_cancelTripNoButtonTouchUpInside, platform::ControlEvent::TouchUpInside);
    detail.addSubview(m_cancelNoButton);

    m_cancelDividerTop = platform::View::create({ 0, 0, w, d / 2 });
    m_cancelDividerTop->setBackgroundColor(platform::Color::black());
    detail.addSubview(m_cancelDividerTop);
    m_cancelDividerBottom = platform::View::create({ 0, 0, w, d / 2 });
    m_cancelDividerBottom->setBackgroundColor(RQColor::tavoBlack80());
    detail.addSubview(m_cancelDividerBottom);

    m_regularAttributes.font = RQFont::narrowNews10();
    m_regularAttributes.color = RQColor::tavoBlack40();
    // Starts as a copy so that the link keeps the font of the text around it; only the underline
    // and the colour differ.
    m_linkAttributes = m_regularAttributes;
    m_linkAttributes.underline = true;
    m_linkAttributes.color = RQColor::tavoAccentBlue100();

    m_cancelWarningLabel = platform::Label::create({ 20, 0, w - 40, 0 });
    m_cancelWarningLabel->setLineBreakMode(platform::LineBreakMode::WordWrap);
    m_cancelWarningLabel->setTextAlignment(platform::TextAlignment::Center);
    m_cancelWarningLabel->setNumberOfLines(0);
    detail.addSubview(m_cancelWarningLabel);

    // _layoutSubviews() lays this button over the whole warning label, so a tap anywhere on the
    // text opens the page, not just one on the underlined words.
    m_cancelLinkButton = RQButton::buttonWithStyle(8);
    m_cancelLinkButton->setAccessibilityIdentifier(kCancelWarningIdentifier);
    m_cancelLinkButton->setAccessibilityTraits(platform::AccessibilityTrait::Link);
    m_cancelLinkButton->addTarget(this, &RQTripActionsView::_cancelTripLinkButtonTouchUpInside, platform::ControlEvent::TouchUpInside);
    detail.addSubview(m_cancelLinkButton);

    m_cancelSpinner = RQSpinnerView::create({ (w - 30) / 2, 0, 30, 30 });
    m_cancelSpinner->setSpinnerSchema(1);
    m_cancelSpinner->setAlpha(0);
    detail.addSubview(m_cancelSpinner);
}

void RQTripActionsView::observeModels()
{
    // Both blocks hold the panel weakly, so observing does not prolong its life. The trip observer
    // is tied to the shared trip, the one _updateVisibleButtons() reads.
    auto& center = platform::NotificationCenter::defaultCenter();
    m_fareSplitObserver = center.addObserver(kFareSplitPropChangedNotification, nullptr,
        platform::weakBlock(this, [](RQTripActionsView& self, const platform::Notification& n) { self._fareSplitPropertiesChanged(n); }));
    m_tripObserver = center.addObserver(kTripPropChangedNotification, RQTripRider::sharedInstance(),
        platform::weakBlock(this, [](RQTripActionsView& self, const platform::Notification& n) { self._tripPropertiesChanged(n); }));
}

void RQTripActionsView::setViewToBlurForBackground(std::weak_ptr<platform::View> view)
{
    m_viewToBlurForBackground = view;
    m_tripActionsView->setViewToBlurForBackground(std::move(view));
}

// Visible rows.

void RQTripActionsView::_updateVisibleButtons()
{
    // The layout below goes through every slot, so it waits until build() has filled them all.
    if (std::any_of(m_buttonsArray.begin(), m_buttonsArray.end(), [](const auto& row) { return !row; }))
        return;
    auto split = RQFareSplit::sharedInstance();
    // Without a fare split the rider counts as the initiator and keeps the full choice of rows.
    m_userIsTripInitiator = split->fareSplitIsOccurring() ? split->selfIsFareSplitInitiator() : true;

    // Detaching all rows first lets the visible ones be added again in slot order, with no
    // leftover from the previous choice.
    for (const auto& row : m_buttonsArray)
        row->removeFromSuperview();
    const auto trip = RQTripRider::sharedInstance();
    std::vector<std::shared_ptr<RQTripActionsButtonView>> rows;
    for (std::size_t slot = 0; slot < SlotCount; ++slot) {
        // A rider who joined someone else's split fare may only share the ride and change payment.
        if (!m_userIsTripInitiator && (slot == SplitFare || slot == ContactDriver || slot == CancelTrip))
            continue;
        // These two checks apply to the initiator and to a joined rider alike. A joined rider on a
        // trip that cannot be shared is left with the payment row alone.
        if (slot == SplitFare && !trip->canSplitFare())
            continue;
        if (slot == ShareYourRide && !trip->canShareETA())
            continue;
        rows.push_back(m_buttonsArray[slot]);
    }

    // Each row starts where the one before ends. With all five closed the tops are 0, 60, 120, 180
    // and 240, and the stack is 300 high; a joined rider who may share gets two rows and 120.
    double runningBottom = 0;
    for (const auto& row : rows) {
        row->setFrame({ 0, runningBottom, m_scrollView->bounds().width(), height(*row) });
        alignFrame(*row);
        m_scrollView->addSubview(row);
        runningBottom = bottom(*row);
    }
    m_visibleButtons = std::move(rows);
    // The height the card returns to when a detail closes.
    m_originalTripActionsViewHeight = runningBottom;
    // Card and list get the same height together, as the list does not stretch with the card.
    auto content = m_tripActionsView->viewFrame();
    m_tripActionsView->setViewFrame({ content.x(), content.y(), content.width(), runningBottom });
    m_scrollView->setFrame({ 0, 0, content.width(), runningBottom });
}

void RQTripActionsView::_tripPropertiesChanged(const platform::Notification& notification)
{
    // Other trip changes do not affect which rows show, so they leave the layout alone.
    if (RQChangedKeysContain(notification, kTripPropChangedKey, { "canShareETA", "canSplitFare" }))
        _updateVisibleButtons();
}

void RQTripActionsView::_fareSplitPropertiesChanged(const platform::Notification& notification)
{
    if (RQChangedKeysContain(notification, kFareSplitPropChangedKey, { "clients" }))
        _updateVisibleButtons();
}

// Opening and closing the callout.

void RQTripActionsView::showViewFromButton(const std::shared_ptr<platform::View>& button)
{
    // Ignored while the panel is open or still moving, so a double tap on the button starts one
    // opening. The flag stays set until swipableCalloutViewDidShow().
    if (!isHidden() || m_tripActionsViewIsAnimating || !button)
        return;
    m_tripActionsViewIsAnimating = true;
    // Converted into the panel's own coordinates, in which _layoutSubviews() places the callout
    // point and the plus. The layout has to run before showView(), or the callout would point to
    // the button of the previous opening.
    m_calloutButtonFrame = button->convertRect(button->bounds(), this);
    _layoutSubviews();
    setHidden(false);
    m_tripActionsView->showView();
}

void RQTripActionsView::dismissViewAfterDelay(double delay)
{
    // A dismissal asked for during the opening animation is dropped, not queued. From here the
    // flag stays set, through the delay as well, until swipableCalloutViewDidDismissViaPan()
    // clears it.
    if (isHidden() || m_tripActionsViewIsAnimating)
        return;
    m_tripActionsViewIsAnimating = true;
    m_tripActionsView->dismissViewAfterDelay(static_cast<float>(delay));
}

void RQTripActionsView::swipableCalloutViewWillTakeScreenshotForBlur(RQSwipableCalloutView&)
{
    // The card's button would otherwise show twice: in the blurred picture and under the plus.
    if (auto card = driverView())
        card->tripActionsButton()->setHidden(true);
    if (auto d = delegate())
        d->tripActionsViewWillTakeScreenshotForBlur(*this);
}

void RQTripActionsView::swipableCalloutViewControllerDidTakeScreenshotForBlur(RQSwipableCalloutView&)
{
    if (auto card = driverView())
        card->tripActionsButton()->setHidden(false);
    if (auto d = delegate())
        d->tripActionsViewDidTakeScreenshotForBlur(*this);
}

void RQTripActionsView::swipableCalloutViewWillShow(RQSwipableCalloutView&, double duration)
{
    // Set back to upright first, so that each opening makes the same half turn from the same
    // start.
    m_plusImageView->setTransform(platform::AffineTransform::rotation(0));
    platform::Animation::animate(platform::fromSeconds(duration),
        [plus = m_plusImageView] { plus->setTransform(platform::AffineTransform::rotation(std::numbers::pi)); });
}

void RQTripActionsView::swipableCalloutViewDidShow(RQSwipableCalloutView&)
{
    m_tripActionsViewIsAnimating = false;
}

void RQTripActionsView::swipableCalloutViewWillDismiss(RQSwipableCalloutView&, double duration)
{
    // Turns the plus back over the callout's own duration. The block holds the image view and not
    // the panel.
    platform::Animation::animate(platform::fromSeconds(duration),
        [plus = m_plusImageView] { plus->setTransform(platform::AffineTransform::rotation(0)); });
}

void RQTripActionsView::swipableCalloutViewDidDismissViaPan(RQSwipableCalloutView&, bool)
{
    auto protector = shared_from_this();
    m_tripActionsViewIsAnimating = false;
    // Hidden before the rows close: tripActionsButtonViewWillAnimateClosed() looks at isHidden()
    // and then restores the stack at once, without an animation. The three close calls do nothing
    // for a row that is closed already.
    setHidden(true);
    shareYourRideButtonView()->closeDetailView();
    contactDriverButtonView()->closeDetailView();
    cancelTripButtonView()->closeDetailView();
    // Brings the confirmation back for the next opening, also after a cancel whose spinner was
    // still showing.
    _hideCancelSpinnerView(false);
    // The next opening asks for the share again, so it starts with the spinner, not an old error.
    resetShareDetail();
}

// Rows.

std::size_t RQTripActionsView::slotOf(const RQTripActionsButtonView& row) const
{
    for (std::size_t slot = 0; slot < SlotCount; ++slot) {
        if (m_buttonsArray[slot].get() == &row)
            return slot;
    }
    // Stands for "not one of our rows"; callers compare with it before they use the result as an
    // index.
    return SlotCount;
}

void RQTripActionsView::setContentHeight(double newHeight, double centreY, bool animated)
{
    // Resizes the card around a fixed centre, so it grows or shrinks equally above and below.
    // Around a centre of 400, a height of 300 puts the top at 250 and a height of 215 puts it at
    // 292.5.
    const auto content = m_tripActionsView->viewFrame();
    const platform::Rect frame { content.x(), centreY - newHeight / 2, content.width(), newHeight };
    // Card and list take the same duration, 0 when not animated, so that their edges move
    // together.
    const double duration = animated ? RQTripActionsButtonView::kAnimationTime : 0;
    m_tripActionsView->setViewFrame(frame, duration);
    rider::animate(animated, platform::fromSeconds(duration), [&] {
        m_scrollView->setFrame({ 0, 0, content.width(), newHeight });
    });
}

void RQTripActionsView::tripActionsButtonViewWillAnimateOpen(RQTripActionsButtonView& row, std::function<void()> animations)
{
    const std::size_t opened = slotOf(row);
    if (opened == SlotCount)
        return;
    // The card becomes exactly as high as the opened row, button and detail together, so the
    // clipped card has no room for any other row.
    const double full = row.fullHeight();
    const auto content = m_tripActionsView->viewFrame();
    setContentHeight(full, content.midY(), true);

    // Places count from the opened row at 0. With the contact row (slot 2, 215 high) open, slots 0
    // and 1 go to -120 and -60, slots 3 and 4 to 215 and 275. Slots and not visible positions are
    // counted, so a row that is not shown leaves a gap, but only outside the card.
    std::vector<std::pair<std::shared_ptr<RQTripActionsButtonView>, double>> places;
    for (const auto& shown : m_visibleButtons) {
        const std::size_t slot = slotOf(*shown);
        double y = 0;
        if (slot < opened)
            y = -kRowHeight * static_cast<double>(opened - slot);
        else if (slot > opened)
            y = full + kRowHeight * static_cast<double>(slot - opened - 1);
        places.emplace_back(shown, y);
    }
    // Owned by the completion block, so the row outlives the animation even if the panel goes
    // first.
    auto rowHandle = std::static_pointer_cast<RQTripActionsButtonView>(row.shared_from_this());
    platform::Animation::animate(kRowAnimation,
        [places, animations = std::move(animations)] {
            // The row's own step runs in the same animation block, which makes the detail unfold
            // while its neighbours move away.
            for (const auto& [shown, y] : places)
                setY(*shown, static_cast<float>(y));
            animations();
        },
        [rowHandle, full, opened](bool) {
            // The row's frame takes in the detail only when the move has ended; until then it
            // keeps the closed height. The impressions wait for the same moment.
            setHeight(*rowHandle, static_cast<float>(full));
            if (opened == ShareYourRide)
                registerImpression("share_eta_open");
            else if (opened == ContactDriver)
                registerImpression("contact_driver_open");
            else if (opened == CancelTrip)
                registerImpression("trip_cancel_confirmation");
        });

    // Only the opened row stays reachable for assistive technology, as the others now lie outside
    // the card. Closing makes them all reachable again.
    for (const auto& shown : m_visibleButtons)
        shown->setAccessibilityElementsHidden(shown.get() != &row);
    platform::Accessibility::post(platform::AccessibilityNotification::LayoutChanged);
    if (opened == ContactDriver) {
        RQSharedAnalyticsRider()->logDriverContactOpen();
        registerTap("contact_driver_open");
    }
}

void RQTripActionsView::tripActionsButtonViewWillAnimateClosed(RQTripActionsButtonView& row, std::function<void()> animations)
{
    // Does not depend on the container's height, so it is the same figure that opening used.
    const double full = row.fullHeight();
    // False when the dismissal closes the rows, as the panel is hidden by then.
    const bool animated = !isHidden();
    const auto content = m_tripActionsView->viewFrame();
    // The centre of the open callout: its middle while it is as high as the open row.
    setContentHeight(m_originalTripActionsViewHeight, content.y() + full / 2, animated);

    std::vector<std::pair<std::shared_ptr<RQTripActionsButtonView>, double>> places;
    // Unlike opening, this counts visible rows, so the closed stack has no gaps: with slots 1 and
    // 3 shown, the tops are 0 and 60.
    double runningBottom = 0;
    for (const auto& shown : m_visibleButtons) {
        places.emplace_back(shown, runningBottom);
        runningBottom += kRowHeight;
    }
    auto rowHandle = std::static_pointer_cast<RQTripActionsButtonView>(row.shared_from_this());
    auto moves = [places, animations = std::move(animations)] {
        for (const auto& [shown, y] : places)
            setY(*shown, static_cast<float>(y));
        animations();
    };
    // Back to the button's height, the reverse of the step after opening; _updateVisibleButtons()
    // stacks rows by this height.
    auto done = [rowHandle](bool) { setHeight(*rowHandle, static_cast<float>(kRowHeight)); };
    rider::animate(animated, kRowAnimation, moves, done);

    for (const auto& shown : m_visibleButtons)
        shown->setAccessibilityElementsHidden(false);
    platform::Accessibility::post(platform::AccessibilityNotification::LayoutChanged);
}

void RQTripActionsView::tripActionsButtonViewButtonTouchUpInside(RQTripActionsButtonView& row)
{
    auto protector = shared_from_this(); // The delegate may dismiss and release us.
    // Runs after the row has toggled itself, so the state read below is the one this tap produced.
    switch (slotOf(row)) {
    case SplitFare:
        if (auto d = delegate())
            d->tripActionsViewDidClickSplitFareButton(*this);
        break;
    case ShareYourRide: {
        // Only a tap that opened the detail shares: closing it again asks for nothing.
        if (!row.isDetailOpen())
            break;
        // The request waits until the row has finished opening. The number ties the wait to this
        // opening: if the rider closes and reopens the row within the half second, the first block
        // finds 2 where it holds 1 and gives up, so the delegate is asked once.
        const std::uint64_t opening = ++m_shareOpening;
        platform::dispatchAfterMain(kRowAnimation, platform::weakBlock(this, [opening](RQTripActionsView& self) {
            if (opening != self.m_shareOpening || !self.shareYourRideButtonView()->isDetailOpen())
                return;
            if (auto d = self.delegate())
                d->tripActionsViewDidClickShareYourRideButton(self);
        }));
        break;
    }
    case ChangePayment:
        if (auto d = delegate())
            d->tripActionsViewDidClickPaymentButton(*this);
        break;
    // The contact and cancel rows only open their details; the buttons inside do the work.
    default:
        break;
    }
}

// Share your ride.

void RQTripActionsView::showShareYourRideErrorString(const std::string& text)
{
    const auto& detail = *shareYourRideButtonView()->detailView();
    m_shareSpinner->setHidden(true);
    m_shareErrorLabel->setText(text);
    m_shareErrorLabel->setAlpha(1);
    // The height limit of 10000 is out of reach for a short message, so the label's width alone
    // decides the line breaks.
    const auto fits = m_shareErrorLabel->sizeThatFits({ width(*m_shareErrorLabel), 10000 });
    // The label is at least as high as the detail. A text 30 high in the detail of 60 gives a
    // label 60 high at y 0, while a text 80 high gives a label 80 high at y -10, centred on the
    // detail.
    const double labelHeight = std::max(std::ceil(fits.height), static_cast<double>(height(detail)));
    setHeight(*m_shareErrorLabel, static_cast<float>(labelHeight));
    setY(*m_shareErrorLabel, static_cast<float>((height(detail) - labelHeight) / 2));
}

void RQTripActionsView::resetShareDetail()
{
    // Makes a share that still waits in the tap handler's delayed block outdated, so a panel
    // closed in that half second asks for nothing.
    ++m_shareOpening;
    m_shareSpinner->setHidden(false);
    m_shareErrorLabel->setText("");
    m_shareErrorLabel->setAlpha(0);
}

// Contact driver.

void RQTripActionsView::_contactDriverDetailViewCallButtonTouchUpInside(platform::Control&)
{
    // Keeps the panel alive through the delegate call, which may release it.
    auto protector = shared_from_this();
    if (auto d = delegate())
        d->tripActionsViewDidClickCallDriverButton(*this);
}

void RQTripActionsView::_contactDriverDetailViewMessageButtonTouchUpInside(platform::Control&)
{
    auto protector = shared_from_this();
    if (auto d = delegate())
        d->tripActionsViewDidClickMessageDriverButton(*this);
}

// Cancel trip.

void RQTripActionsView::_layoutSubviews()
{
    // The title is the first part buildCancelDetail() makes, so without it there is nothing to
    // place yet.
    if (!m_cancelTitleLabel)
        return;
    // The plus is centred on the button the panel was opened from, and the callout points to the
    // same spot. Before the first opening the frame is still the initial one; showViewFromButton()
    // lays out again with the real one.
    const double centreX = m_calloutButtonFrame.midX();
    const double centreY = m_calloutButtonFrame.midY();
    m_tripActionsView->setCalloutPoint({ centreX, centreY });
    const auto plusSize = m_plusImageView->sizeThatFits({});
    m_plusImageView->setFrame({ centreX - plusSize.width / 2, centreY - plusSize.height / 2, plusSize.width, plusSize.height });

    // From here on each part is placed below the one before, so the order matters. With a title 16
    // high at y 20, the buttons start at 46, the spinner of 30 sits at 51 in the middle of their
    // 40, and the divider follows at 106.
    const auto titleFits = m_cancelTitleLabel->sizeThatFits({ width(*m_cancelTitleLabel), 10000 });
    setHeight(*m_cancelTitleLabel, static_cast<float>(std::ceil(titleFits.height)));
    setY(*m_cancelYesButton, bottom(*m_cancelTitleLabel) + 10);
    setY(*m_cancelNoButton, y(*m_cancelYesButton));
    setY(*m_cancelSpinner, y(*m_cancelYesButton) + (height(*m_cancelYesButton) - height(*m_cancelSpinner)) / 2);
    setY(*m_cancelDividerTop, bottom(*m_cancelYesButton) + 20);
    setY(*m_cancelDividerBottom, static_cast<float>(bottom(*m_cancelDividerTop)));
    for (auto* part : { static_cast<platform::View*>(m_cancelTitleLabel.get()), static_cast<platform::View*>(m_cancelYesButton.get()),
             static_cast<platform::View*>(m_cancelNoButton.get()), m_cancelDividerTop.get(), m_cancelDividerBottom.get(),
             static_cast<platform::View*>(m_cancelSpinner.get()) })
        alignFrame(*part);

    const auto warningFits = m_cancelWarningLabel->sizeThatFits({ width(*m_cancelWarningLabel), 10000 });
    setHeight(*m_cancelWarningLabel, static_cast<float>(std::ceil(warningFits.height)));
    setY(*m_cancelWarningLabel, bottom(*m_cancelDividerBottom) + 10);
    alignFrame(*m_cancelWarningLabel);
    // Taken only after the label has its final frame, since the button has to cover exactly the
    // text.
    m_cancelLinkButton->setFrame(m_cancelWarningLabel->frame());
    // fullHeight() reads this when the row opens, so a longer translation makes the open card
    // higher without further code.
    setHeight(*cancelTripButtonView()->detailView(), bottom(*m_cancelWarningLabel) + 10);
}

void RQTripActionsView::updateStrings()
{
    for (std::size_t slot = 0; slot < SlotCount; ++slot) {
        const auto& row = m_buttonsArray[slot];
        const auto& look = kRowLooks[slot];
        // Can run again at any time after build(): it replaces the texts and pictures and ends
        // with a new layout, as other texts need other heights.
        row->setTitle(capitals(localized(look.titleKey)), platform::ControlState::Normal);
        row->setImage(platform::Image::named(look.picture), platform::ControlState::Normal);
        row->setImage(platform::Image::named(std::string(look.picture) + "_down"), platform::ControlState::Highlighted);
    }
    m_callButton->setTitle(capitals(localized("call_driver")), platform::ControlState::Normal);
    m_messageButton->setTitle(capitals(localized("message_driver")), platform::ControlState::Normal);
    m_cancelTitleLabel->setText(capitals(localized("cancel_request_message")));
    m_cancelYesButton->setTitle(capitals(localized("yes")), platform::ControlState::Normal);
    m_cancelNoButton->setTitle(capitals(localized("no")), platform::ControlState::Normal);

    // Capitals come before the search for the marks, because capitalising can change a text's
    // length and the range has to fit the text that is shown.
    const std::string warning = capitals(localized("cancel_warning"));
    std::string shown = warning;
    const RQTextRange marked = removeEntityStartString(shown, "[", "]");
    platform::AttributedString text(shown, m_regularAttributes);
    // A translation without the bracket marks keeps the regular look throughout; the button over
    // it works all the same.
    if (marked.location != kRQNotFound)
        text.setAttributes(marked.location, marked.length, m_linkAttributes);
    m_cancelWarningLabel->setAttributedText(text);
    m_cancelLinkButton->setAccessibilityLabel(warning);
    _layoutSubviews();
}

void RQTripActionsView::_cancelTripNoButtonTouchUpInside(platform::Control&)
{
    // Goes the same way as a tap on the row's button, with the panel animating the stack back.
    cancelTripButtonView()->closeDetailView();
}

void RQTripActionsView::_cancelTripLinkButtonTouchUpInside(platform::Control&)
{
    platform::Application::shared().openURL(kCitiesPageURL);
}

std::vector<platform::View*> RQTripActionsView::cancelConfirmationParts() const
{
    // Everything in the cancel detail but the spinner. Showing and hiding the spinner both use
    // this list, so a part added to the detail belongs here too, or it would stay visible behind
    // the spinner.
    return { m_cancelTitleLabel.get(), m_cancelYesButton.get(), m_cancelNoButton.get(), m_cancelDividerTop.get(),
        m_cancelDividerBottom.get(), m_cancelWarningLabel.get(), m_cancelLinkButton.get() };
}

void RQTripActionsView::_showCancelSpinnerView(bool animated)
{
    // Faded out, the confirmation takes no taps: a second confirm cannot follow the first.
    rider::animate(animated, kCancelFade, [this] {
        m_cancelSpinner->setAlpha(1);
        for (auto* part : cancelConfirmationParts())
            part->setAlpha(0);
    });
}

void RQTripActionsView::_hideCancelSpinnerView(bool animated)
{
    // Undoes _showCancelSpinnerView(): animated after a failed cancel, at once when the panel has
    // been dismissed.
    rider::animate(animated, kCancelFade, [this] {
        m_cancelSpinner->setAlpha(0);
        for (auto* part : cancelConfirmationParts())
            part->setAlpha(1);
    });
}

std::optional<std::string> RQTripActionsView::tripStateForAnalytics(std::int32_t riderStatus, std::int32_t driverStatus)
{
    // While the rider waits, the driver's status decides between "accepted" and "arrivingNow"; on
    // the trip it plays no part. Other combinations have no state to report.
    if (riderStatus == kRQRiderStatusWaitingForPickup) {
        if (driverStatus == kRQDriverStatusAccepted)
            return "accepted";
        if (driverStatus == kRQDriverStatusArrived)
            return "arrivingNow";
        return std::nullopt;
    }
    if (riderStatus == kRQRiderStatusOnTrip)
        return "onTrip";
    return std::nullopt;
}

std::optional<std::string> RQTripActionsView::_tripStateForAnalytics() const
{
    const auto& driver = RQTripRider::sharedInstance()->driver();
    // Without a driver the status is "none", which gives no state while the rider waits but still
    // "onTrip" during the trip.
    return tripStateForAnalytics(RQSharedRider()->status(), driver ? driver->status() : kRQDriverStatusNone);
}

void RQTripActionsView::_cancelTripYesButtonTouchUpInside(platform::Control&)
{
    // One cancel at a time: the confirmation fades out with the first tap, and a confirmation shown
    // again (the panel closed and reopened) while the answer is still out sends nothing more.
    if (m_cancelRequestRunning)
        return;
    m_cancelRequestRunning = true;
    _showCancelSpinnerView(true);
    // Taken before the request goes out, so the latency logged with the answer covers the whole
    // round trip, in seconds.
    const platform::TimePoint start = platform::Clock::current().now();
    // The same identifier goes with the response event, which lets the two be matched.
    const std::string guid = RQSharedAnalyticsRider()->logCancelTripRequestWithTripState(_tripStateForAnalytics());
    registerTap("trip_cancel");

    // The request may outlast the panel. Held weakly, the panel can go in the meantime, and each
    // handler checks for it when the answer comes.
    auto weak = std::weak_ptr<RQTripActionsView>(std::static_pointer_cast<RQTripActionsView>(shared_from_this()));
    RQServiceRider::sharedInstance()->cancelTavoRequestWithLocation(RQUserLocation::sharedInstance()->location(),
        std::nullopt, RQSharedRider()->token(),
        [weak, guid, start](const RQDispatchResponse& response) {
            // The analytics hear of every outcome, even once the screen is gone.
            const double latency = std::chrono::duration<double>(platform::Clock::current().now() - start).count();
            RQSharedAnalyticsRider()->logCancelTripResponseWithRequestGuid(guid, latency, response.statusCode);
            // Clears the guard whatever the outcome, so the rider can try again after a failure.
            if (auto self = weak.lock())
                self->m_cancelRequestRunning = false;
        },
        [weak](const RQDispatchResponse& response) {
            // With the panel gone, a refusal still has to reach the rider, who would otherwise
            // believe the trip cancelled; an accepted cancel then passes without a word.
            if (auto self = weak.lock())
                self->cancelRequestSucceeded(response);
            else if (auto refusal = refusalDescription(response))
                RQAlertController::alertControllerWithTitle(refusal->empty() ? localized("network_error") : *refusal, "", 0)->show();
        },
        [weak](const RQDispatchResponse&) {
            // No answer to read here, so the panel is given no description and shows the network
            // error.
            if (auto self = weak.lock())
                self->cancelRequestFailed(std::nullopt);
            else
                RQAlertController::alertControllerWithTitle(localized("network_error"), "", 0)->show();
        });
}

void RQTripActionsView::cancelRequestSucceeded(const RQDispatchResponse& response)
{
    // An "Error" answer is the service refusing the cancel: the trip goes on.
    if (auto refusal = refusalDescription(response)) {
        // Takes the path of a failed cancel, so the confirmation returns and the delegate is not
        // told of a cancelled trip.
        cancelRequestFailed(refusal);
        return;
    }
    // The delegate may release the panel in this call. The spinner is left as it is: the dismissal
    // puts the confirmation back.
    auto protector = shared_from_this();
    if (auto d = delegate())
        d->tripActionsViewDidCancelTrip(*this);
}

void RQTripActionsView::cancelRequestFailed(const std::optional<std::string>& description)
{
    // The service's own words when it refused; the network error when it could not be asked.
    const std::string title = description && !description->empty() ? *description : localized("network_error");
    RQAlertController::alertControllerWithTitle(title, "", 0)->show();
    // Brings the buttons back, so the rider can try again or keep the trip.
    _hideCancelSpinnerView(true);
}

} // namespace rider
