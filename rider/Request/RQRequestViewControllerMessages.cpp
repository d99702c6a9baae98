// The request screen's in-app messages: when a message of the service may come up as a card over
// the map, where the card sits and what its pointer aims at, how it goes away and what the rider is
// then remembered to have seen; and the two other doors to messages, the title bar's messages
// button and the message button on the map.

#include "rider/Request/RQRequestViewController.h"

#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Messages/RQMessagePopOverBackgroundButton.h"
#include "rider/Models/FareSplit/RQFareSplit.h"
#include "rider/Models/FareSplit/RQFareSplitRider.h"
#include "rider/Models/Messages/RQMessage.h"
#include "rider/Models/Messages/RQMessages.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Request/RQRequestScreenSeam.h"
#include "rider/Request/RQVehicleSelectionSliderView.h"
#include "rider/Request/RQVehicleSelectionView.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQTheme.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQUserDefaultsRiderSeam.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

#include <algorithm>
#include <cmath>

namespace rider {

namespace {

// An alias, so the list written here and the setting shared under that name keep one key.
constexpr const char* kSeenMessagesInMessagesDrawerKey = kSeenMessagesInMessagesDrawerSetting;
// The card's top edge for "top" alignment: below the title bar when the pointer aims at the
// messages button, else below the status bar; and its distance from the bottom for "bottom".
constexpr double kTopBelowTitleBar = 64;
constexpr double kTopBelowStatusBar = 20;
constexpr double kBottomMargin = 20;
// The messages button picture of a drawer callout sits this low, and the pointer aims this far
// above its bottom edge.
constexpr double kDrawerPictureTop = 20;
constexpr double kDrawerPointerRise = 13;
// The frame drawn around a product's name in a product callout, around the label's rectangle.
constexpr double kProductFrameOutsetX = 4;
constexpr double kProductFrameOutsetY = 2;
// Given to the two buttons of a product callout that only catch taps and draw over nothing of the
// picture beneath.
constexpr unsigned kPlainButtonStyle = 8;

// A missing value, or one that is not an array, counts as an empty list, so the message is taken
// as not seen. Entries that are not strings are passed over without an error.
bool arrayHoldsId(const std::optional<platform::Json>& stored, const std::string& id)
{
    if (!stored || !stored->is_array())
        return false;
    return std::any_of(stored->begin(), stored->end(),
        [&id](const platform::Json& entry) { return entry.is_string() && entry.get_ref<const std::string&>() == id; });
}

// Mind the order of the arguments: the id comes first and the setting's key second, both plain
// strings, so the compiler accepts them swapped.
void appendIdToArray(const std::string& id, const std::string& key)
{
    RQAppendIdToRiderSetting(id, key);
}

// Sets the date (seconds since 1970) of the id in the dictionary under `key`; a missing or
// mistyped value starts an empty dictionary. Not synchronized here.
void setDateForId(const std::string& id, double secondsSince1970, const std::string& key)
{
    auto& defaults = RQUserDefaultsRiderSeam::shared();
    auto stored = defaults.objectForKey(key);
    platform::Json dates = stored && stored->is_object() ? *stored : platform::Json::object();
    dates[id] = secondsSince1970;
    defaults.setObjectForKey(dates, key);
}

// Reads the product a message belongs to, with 0 standing for "no product". A number with a
// fraction is cut toward zero, so 12.9 becomes 12; a string or another type of value gives 0, just
// like a missing one.
std::int64_t productIdOfMessage(const RQMessage& message)
{
    const auto& id = message.vehicleViewID();
    if (!id)
        return 0;
    if (id->is_number_integer())
        return id->get<std::int64_t>();
    if (id->is_number())
        return static_cast<std::int64_t>(id->get<double>());
    return 0;
}

// Saves the callers a null check on the card: no card and a card without a message both give null.
std::shared_ptr<RQMessage> currentMessage(const std::shared_ptr<RQRequestScreenMessageCard>& card)
{
    return card ? card->message() : nullptr;
}

} // namespace

// MARK: The show rule

bool RQRequestViewController::isTimedOutMessage(const std::string& messageId, const std::string& key)
{
    // The dictionary maps a message id to a date. No dictionary, no entry and an entry that is not
    // a number all mean that the message is not held back.
    const auto stored = RQUserDefaultsRiderSeam::shared().objectForKey(key);
    if (!stored || !stored->is_object())
        return false;
    const auto found = stored->find(messageId);
    if (found == stored->end() || !found->is_number())
        return false;
    // The stored date is the end of the quiet time, written by dismissMessage as now plus the
    // timeout. A message dismissed at 1000 with a timeout of 600 stores 1600: it is held back at
    // 1599 and free again at 1600.
    return found->get<double>() > platform::Clock::current().secondsSince1970();
}

// The callout decides, not the card. It stays set after a dismissal has begun, until
// swipableCalloutViewDidDismissViaPan clears it.
bool RQRequestViewController::isShowingMessage() const
{
    return m_message.calloutView != nullptr;
}

// Runs through the reasons not to show the message, then builds the card, places it and hands it
// to buildMessageCallout. A refusal is silent and nothing is queued, so the caller has to try
// again later. ignoreSeenStatus skips both memories of seen messages; isConfirmMessage changes
// nothing but the location that is logged.
void RQRequestViewController::showMessageWithID(const std::string& messageId, bool ignoreSeenStatus, bool isConfirmMessage)
{
    // One message at a time: a second one is dropped, not put in place of the first.
    if (m_message.calloutView)
        return;
    auto messages = RQMessages::sharedInstance();
    if (!messages->messageWithIDIsLoaded(messageId))
        return;
    if (isShowingMenu())
        return;
    const auto signedIn = RQSharedRider();
    const auto status = signedIn->status();
    // Other rider states, such as a request still being dispatched, get no message.
    if (status != kStatusLooking && status != kStatusWaitingForPickup && status != kStatusOnTrip)
        return;
    if (signedIn->isOnTrip()) {
        // On a trip the card may copy the driver view and aim at its button, so it waits until the
        // photo animation has come to rest.
        if (m_views.driverView && !m_views.driverView->isPhotoAnimationComplete())
            return;
        // An open trip actions view has the screen to itself; a hidden one does not count.
        if (m_views.tripActionsView && !m_views.tripActionsView->view()->isHidden())
            return;
    }
    if (isModalDisplayed())
        return;
    // An unanswered fare-split invitation goes first. Without an entry of the rider's own there is
    // nothing to wait for.
    if (const auto self = RQFareSplit::sharedInstance()->fareSplitClientSelf();
        self && self->fareSplitStatus() == kRQFareSplitStatusPending)
        return;
    const auto message = messages->messageForID(messageId);
    if (!message)
        return;
    // Surge holds a message back only through the selected product; with no product selected this
    // test passes.
    if (const auto product = selectedVehicleView(); product && product->isSurging() && !message->showWhileSurgeIsActive())
        return;
    if (!ignoreSeenStatus) {
        // Two memories are asked. The dated one holds a persistent message back until its time is
        // up, and it is read only when the message has a timeout over this screen.
        if (message->showAsPersistentOverRequestViewWithTimeout() != 0
            && isTimedOutMessage(messageId, kSeenPersistentMessagesOnRequestViewKey))
            return;
        // The plain list has no end date and is asked for persistent messages too, so an id that
        // once got into it stays held back whatever its timeout.
        if (arrayHoldsId(RQUserDefaultsRiderSeam::shared().objectForKey(kSeenMessagesOnRequestViewKey), messageId))
            return;
    }

    // The kind comes first because the card's vertical place depends on it, and the height comes
    // before the place for the same reason.
    const auto kind = calloutKindForMessage(*message);
    const double height = messageViewHeight(*message);
    const double screenWidth = view()->bounds().width();

    auto& seam = RQRequestScreenSeam::shared();
    const platform::Rect cardFrame(0, 0, screenWidth, height);
    std::shared_ptr<RQRequestScreenMessageCard> card;
    if (seam.makeMessageView)
        card = seam.makeMessageView(cardFrame, message);
    else
        card = seam.makeMessageViewStandIn(cardFrame, message);
    // No member has been set up to this point, so giving up here leaves the screen free for
    // another message.
    if (!card)
        return;
    // The card gets weak pointers to the screen. The screen owns the card through m_message, and
    // strong ones would keep both alive.
    card->setDelegate(std::weak_ptr<RQMessagesViewDelegate>(sharedAs<RQRequestViewController>()));
    card->setPresentingViewController(weakAs<RQRequestViewController>());
    // Has to go by the same condition as messageViewHeight, which takes the header's height off;
    // otherwise the frame and the contents of the card would disagree.
    if (!message->showHeaderOnDetailsView())
        card->setHideHeader(true);
    card->createView();
    card->changeHeaderNativeOpenCloseViewToClose();

    // The width is read from the built card, which may be narrower than the frame it was given. A
    // card 300 wide on a screen of 320 starts at x = 10.
    const double cardWidth = card->view()->frame().width();
    const platform::Rect frame(
        (screenWidth - cardWidth) / 2, messageViewY(*message, kind, height), cardWidth, height);
    // Stored before the callout is built, since buildMessageCallout takes the card's view from
    // this member.
    m_message.messageView = card;
    buildMessageCallout(*message, kind, frame);

    RQSharedAnalyticsRider()->logMessageDisplay(
        platform::Json(messageId), platform::Json(isConfirmMessage ? kMessageLocationConfirmView : kMessageLocationRequestView));
}

// Picks what the pointer aims at. Later tests overrule earlier ones: trip actions win over a
// product, and a product over the drawer. The losing kind is not tried again: a message with both
// the drawer and the product flag whose product is not in the picker ends as None, not as Drawer.
RQRequestViewController::MessageCalloutKind RQRequestViewController::calloutKindForMessage(const RQMessage& message) const
{
    bool drawer = message.showInDrawer() && message.showMessageDrawerCallout();
    bool product = false;
    bool tripActions = false;
    const auto productId = productIdOfMessage(message);
    if (productId != 0 && message.showVehicleViewCallout()) {
        drawer = false;
        // The test for a positive id stands before the cast, which would turn -1 into a huge
        // unsigned id. The picker must exist for this kind, and buildMessageCallout relies on that
        // when it dereferences it.
        product = m_views.vehicleSelectionView && productId > 0
            && m_views.vehicleSelectionView->containsVehicleViewId(static_cast<std::uint64_t>(productId))
            && RQSharedRider()->status() == kStatusLooking;
    }
    if (message.showTripActionsButtonCallout()) {
        // Without a driver view the result is None. With this kind chosen, buildMessageCallout
        // uses the driver view without testing it again.
        tripActions = m_views.driverView != nullptr;
        product = false;
        drawer = false;
    }
    if (drawer)
        return MessageCalloutKind::Drawer;
    if (product)
        return MessageCalloutKind::Product;
    if (tripActions)
        return MessageCalloutKind::TripActions;
    return MessageCalloutKind::None;
}

// The sum is cut to whole points before the header is taken off. Modules of 300.5 with a padding
// of 20 give 320, and a hidden header of 60 leaves 260. Module 0 is the header here.
double RQRequestViewController::messageViewHeight(const RQMessage& message)
{
    double height = std::trunc(static_cast<double>(message.heightForAllModules()) + RQMessage::verticalPadding());
    if (!message.showHeaderOnDetailsView())
        height -= static_cast<double>(message.heightForModuleAtIndex(0));
    return height;
}

// Gives the card's top in the screen view's coordinates from its height h. An alignment other than
// "top" or "bottom" means the middle of the space that the callout's target leaves free.
double RQRequestViewController::messageViewY(const RQMessage& message, MessageCalloutKind kind, double h)
{
    // Goes by the screen's own hidden flag, so the height of a map button that is not showing is
    // not counted.
    const double buttonHeight = (m_views.messageMapViewButton && !m_state.messageMapViewButtonHidden)
        ? m_views.messageMapViewButton->view()->frame().height()
        : 0;
    double sliderHeight = 0;
    if (m_views.vehicleSelectionView && m_views.vehicleSelectionView->vehicleSelectionSliderView())
        sliderHeight = m_views.vehicleSelectionView->vehicleSelectionSliderView()->frame().height();
    const double screenHeight = view()->bounds().height();
    const double titleBarHeight = RQTitleBar::height();
    // Without a driver view the space reaches down to the screen's bottom edge.
    double driverTop = screenHeight;
    if (m_views.driverView) {
        auto card = m_views.driverView->view();
        // The driver view may sit in another container, so its frame is brought into the screen
        // view's coordinates. Without a superview there is nothing to convert from and the frame
        // is used as it is.
        driverTop = card->superview() ? card->superview()->convertRect(card->frame(), view().get()).y() : card->frame().y();
    }

    const auto& alignment = message.verticalAlignment();
    if (alignment == "top")
        return kind == MessageCalloutKind::Drawer ? kTopBelowTitleBar : kTopBelowStatusBar;
    if (alignment == "bottom") {
        switch (kind) {
        case MessageCalloutKind::Product:
            // The card stays clear of the map button and the slider. On a screen of 568 with a
            // button of 40, a slider of 90 and a card of 300, the top is 568 - 130 - 300 - 20 =
            // 118.
            return screenHeight - (buttonHeight + sliderHeight) - h - kBottomMargin;
        case MessageCalloutKind::TripActions:
            return driverTop - h - kBottomMargin;
        default:
            // Drawer and None have nothing to keep clear of at the bottom and use the whole
            // height.
            return screenHeight - h - kBottomMargin;
        }
    }
    switch (kind) {
    case MessageCalloutKind::Product:
        // With the same numbers as for "bottom", the middle is (568 - 130 - 300) / 2 = 69.
        return (screenHeight - (buttonHeight + sliderHeight) - h) / 2;
    case MessageCalloutKind::Drawer:
        // Centred in the part below the title bar. With a bar of 64 on a screen of 568, a card of
        // 300 gets 64 + 204 / 2 = 166.
        return titleBarHeight + (screenHeight - titleBarHeight - h) / 2;
    case MessageCalloutKind::TripActions:
        return (driverTop - h) / 2;
    case MessageCalloutKind::None:
        break;
    }
    // The callout centres a card whose top is 0.
    return 0;
}

// Stacks the callout in three levels. The bottom dissolve view holds still copies of real controls
// with the backdrop over them, the middle swipe view holds what the pointer aims at, and the card
// goes on top. The pointer's target is given as a point in the same full-screen coordinates.
// m_message.messageView must be set before the call.
void RQRequestViewController::buildMessageCallout(const RQMessage& message, MessageCalloutKind kind, const platform::Rect& cardFrame)
{
    const auto bounds = view()->bounds();
    auto callout = RQSwipableCalloutView::create(bounds);
    // From here on isShowingMessage is true, and a report from this callout is recognised as
    // coming from the current one.
    m_message.calloutView = callout;
    callout->setDelegate(std::weak_ptr<RQSwipableCalloutViewDelegate>(sharedAs<RQRequestViewController>()));
    // The qualified call reaches the plain view's background, and the unqualified one below the
    // callout's own setter. Both are cleared, so neither paints over the map.
    callout->platform::View::setBackgroundColor(platform::Color::clear());
    // The message card draws its own rounded card and shadow: nothing of the callout's shows.
    callout->setBackgroundColor(platform::Color::clear());
    callout->setViewFrame(cardFrame);
    callout->setViewToBlurForBackground(view());
    callout->setCalloutColor(platform::Color::white());
    callout->setCalloutLineWidth(1);
    callout->setHideShadow(true);
    // Pans on the card come through the card's delegate.
    callout->removeGestureRecognizer();

    // Covers the whole screen, so a tap beside the card dismisses the message instead of reaching
    // the controls beneath.
    auto backdrop = RQMessagePopOverBackgroundButton::create(bounds);
    backdrop->setIsAccessibilityElement(false);
    backdrop->addTarget(this, &RQRequestViewController::messageBackgroundButtonWasTapped, platform::ControlEvent::TouchUpInside);
    callout->bottomDissolveView()->addSubview(backdrop);

    const auto& swipeLayer = callout->middleSwipeView();
    switch (kind) {
    case MessageCalloutKind::Drawer: {
        // A copy of the title bar goes in beneath the backdrop, so that its taps end in the
        // backdrop. Its left button is hidden, leaving the messages button as the one that stands
        // out.
        auto copy = RQTitleBar::create(titleBarFrame(), RQTheme::sharedInstance()->logoImage());
        copy->imitate(titleBar().get());
        copy->setLeftButtonVisible(false);
        if (auto right = copy->rightButton())
            right->setIsAccessibilityElement(false);
        callout->bottomDissolveView()->insertSubviewBelow(copy, *backdrop);
        auto picture = platform::ImageView::create(platform::Image::named("messages_button_icon_callout"));
        // A picture that cannot be loaded counts as size 0, and the arithmetic below still works.
        const auto size = picture->image() ? picture->image()->size() : platform::Size();
        // Set against the right edge. With a layer 320 wide and a picture of 50 by 44, the frame
        // is (270, 20, 50, 44) and the pointer aims at (270 + 25 - 1, 20 + 44 - 13) = (294, 51).
        picture->setFrame(platform::Rect(swipeLayer->bounds().width() - size.width, kDrawerPictureTop, size.width, size.height));
        swipeLayer->addSubview(picture);
        const auto at = picture->frame();
        callout->setCalloutPoint(platform::Point { at.x() + at.width() / 2 - 1, at.y() + at.height() - kDrawerPointerRise });
        break;
    }
    case MessageCalloutKind::Product: {
        const auto productId = productIdOfMessage(message);
        // calloutKindForMessage gives Product only when the picker exists, so it is not tested
        // here.
        const auto& picker = *m_views.vehicleSelectionView;
        // The copies lie in full-screen layers, not in the picker's superview, so the rectangle is
        // converted to the screen view's coordinates.
        const auto pickerRect = picker.convertRect(picker.bounds(), view().get());
        const auto products = RQSharedCityRider()->orderedVehicleViews();
        // Two copies of the picker over the real one, the message's product selected: a light
        // one beneath the backdrop, and a dark one above it that shows only that product.
        auto copyOfPicker = [&](bool dark) {
            auto copy = RQVehicleSelectionView::create(pickerRect, products, dark);
            if (!copy)
                return copy;
            copy->setFrame(pickerRect);
            copy->setAutoresizingMask(platform::AutoresizingMask::FlexibleTopMargin);
            copy->setDisableSelectedVehicleView(true);
            copy->setHideSelectedVehicleViewLabel(true);
            copy->setHideSurgeIcons(true);
            copy->setForceAllCarsAvailable(true);
            copy->setSelectedVehicleViewId(static_cast<std::int32_t>(productId));
            // The copies are pictures: taps are left to the buttons laid over them, and
            // accessibility finds the product through productButton alone.
            copy->setUserInteractionEnabled(false);
            copy->setAccessibilityElementsHidden(true);
            return copy;
        };
        if (auto light = copyOfPicker(false))
            callout->bottomDissolveView()->insertSubviewBelow(light, *backdrop);
        auto dark = copyOfPicker(true);
        // Without the dark copy there is no rectangle to aim at. The card still comes up, but the
        // callout point, the name's frame and the product button are left out.
        if (!dark)
            break;
        dark->setHideDeselectedVehicleViewLabels(true);
        dark->setHideVehicleSelectionSlideViewBackground(true);
        dark->setHideDropShadow(true);
        swipeLayer->addSubview(dark);
        const auto darkFrame = dark->frame();
        // Replaces the white set earlier, so that the pointer matches the frame drawn around the
        // product's name.
        callout->setCalloutColor(message.vehicleCalloutColor());
        const auto id = static_cast<std::uint64_t>(productId);
        // With several products the pointer aims at the framed name. With a single one it aims at
        // the vehicle button instead, and no name is drawn.
        if (products.size() != 1) {
            // The label's rectangle is relative to the copy, so the copy's origin is added. A copy
            // at (0, 400) with a label at (100, 30) of 60 by 14 puts the name at (100, 430).
            const auto label = dark->vehicleLabelRectWithVehicleViewId(id);
            auto name = platform::Label::create(
                platform::Rect(darkFrame.x() + label.x(), darkFrame.y() + label.y(), label.width(), label.height()));
            name->setBackgroundColor(platform::Color::clear());
            name->setTextColor(platform::Color::white());
            if (auto font = dark->selectedVehicleViewLabelFont())
                name->setFont(*font);
            name->setText(dark->selectedVehicleViewLabelText().value_or(""));
            swipeLayer->addSubview(name);
            // For that label the frame is (96, 428, 68, 17): 4 wider on both sides, 2 higher at
            // the top and 1 lower at the bottom. The pointer then aims at the middle of its top
            // edge, (130, 428).
            auto outline = platform::View::create(platform::Rect(darkFrame.x() + label.x() - kProductFrameOutsetX,
                darkFrame.y() + label.y() - kProductFrameOutsetY, label.width() + 2 * kProductFrameOutsetX,
                label.height() + kProductFrameOutsetY + 1));
            outline->setBackgroundColor(platform::Color::clear());
            outline->layer()->setBorderWidth(1);
            outline->layer()->setBorderColor(message.vehicleCalloutColor());
            outline->setUserInteractionEnabled(false);
            swipeLayer->addSubview(outline);
            const auto at = outline->frame();
            callout->setCalloutPoint(platform::Point { at.x() + at.width() / 2, at.y() });
        } else {
            const auto center = dark->vehicleButtonCenterWithVehicleViewId(id);
            callout->setCalloutPoint(platform::Point { center.x, darkFrame.y() + center.y - 1 });
        }
        // The swipe layer's contents lie above the backdrop, so this level needs a full-screen
        // button of its own for taps outside the card.
        auto background = RQButton::buttonWithStyle(kPlainButtonStyle);
        background->setFrame(bounds);
        background->setIsAccessibilityElement(false);
        background->addTarget(this, &RQRequestViewController::messageBackgroundButtonWasTapped, platform::ControlEvent::TouchUpInside);
        swipeLayer->addSubview(background);
        // The tap area comes relative to the copy as well and is moved by the copy's origin.
        auto tapArea = dark->vehicleTapAreaRectWithVehicleViewId(id);
        tapArea.origin.x += darkFrame.x();
        tapArea.origin.y += darkFrame.y();
        auto productButton = RQButton::buttonWithStyle(kPlainButtonStyle);
        productButton->setFrame(tapArea);
        productButton->setAccessibilityLabel(dark->selectedVehicleViewLabelText());
        productButton->addTarget(this, &RQRequestViewController::calloutVehicleButtonWasTapped, platform::ControlEvent::TouchUpInside);
        // Added after the full-screen button and so above it; in the other order a tap on the
        // product would only dismiss the message.
        swipeLayer->addSubview(productButton);
        break;
    }
    case MessageCalloutKind::TripActions: {
        // The copy may be null. The picture and the pointer do not depend on it and are still put
        // up.
        if (auto copy = m_views.driverView->makeStillCopy()) {
            auto card = m_views.driverView->view();
            // The same conversion as in messageViewY, so the copy covers the real driver view and
            // the card's distance to it holds.
            copy->setFrame(card->superview() ? card->superview()->convertRect(card->frame(), view().get()) : card->frame());
            callout->bottomDissolveView()->insertSubviewBelow(copy, *backdrop);
        }
        auto picture = platform::ImageView::create(platform::Image::named("trip_actions_callout"));
        const auto size = picture->image() ? picture->image()->size() : platform::Size();
        // The middle of the screen serves as the target when the driver view has no trip actions
        // button on show.
        platform::Point center { bounds.width() / 2, bounds.height() / 2 };
        if (auto button = m_views.driverView->tripActionsButton(); button && button->superview()) {
            const auto at = button->superview()->convertRect(button->frame(), view().get());
            center = platform::Point { at.midX(), at.midY() };
        }
        // The picture is centred on the button. For a centre of (160, 500) and a size of 60 by 40
        // the frame is (130, 480, 60, 40), and the pointer aims at its top middle, (160, 480).
        picture->setFrame(platform::Rect(center.x - size.width / 2, center.y - size.height / 2, size.width, size.height));
        swipeLayer->addSubview(picture);
        callout->setCalloutPoint(platform::Point { picture->frame().midX(), picture->frame().y() });
        break;
    }
    case MessageCalloutKind::None:
        // A message without a target shows the card alone; the point is still set, to the bottom
        // left corner.
        callout->setHideCallout(true);
        callout->setCalloutPoint(platform::Point { 0, bounds.height() });
        break;
    }

    // The callout joins the screen first, then takes the card as its last subview so that the card
    // lies over its layers, and is shown when all is in place.
    view()->addSubview(callout);
    callout->addSubview(m_message.messageView->view());
    callout->showView();
}

// MARK: Dismissal

void RQRequestViewController::dismissMessage(bool mark)
{
    dismissMessage(mark, {});
}

// Starts the dismissal and, with mark, first remembers the message. It does not clear m_message:
// swipableCalloutViewDidDismissViaPan does that when the callout reports. With no callout up the
// completion is not called.
void RQRequestViewController::dismissMessage(bool mark, std::function<void(bool)> completion)
{
    if (!m_message.calloutView)
        return;
    if (mark) {
        // A message without an identifier cannot be remembered; it still leaves the screen.
        if (const auto message = currentMessage(m_message.messageView); message && message->identifier()) {
            const auto& id = *message->identifier();
            // One moment serves for both dates. At 1000, a timeout of 3600 over this screen and
            // none after requesting stores 4600 under the first key and nothing under the second.
            const double now = platform::Clock::current().secondsSince1970();
            const double overRequestView = message->showAsPersistentOverRequestViewWithTimeout();
            const double afterRequesting = message->showAsPersistentAfterRequestingWithTimeout().value_or(0);
            if (overRequestView != 0)
                setDateForId(id, now + overRequestView, kSeenPersistentMessagesOnRequestViewKey);
            if (afterRequesting != 0)
                setDateForId(id, now + afterRequesting, kSeenPersistentMessagesAfterRequestingKey);
            // A message with a timeout is kept out of the plain list, as showMessageWithID would
            // otherwise hold it back for good. The dates need the synchronize here because
            // setDateForId leaves it out.
            if (overRequestView != 0 || afterRequesting != 0)
                RQUserDefaultsRiderSeam::shared().synchronize();
            else
                appendIdToArray(id, kSeenMessagesOnRequestViewKey);
            // Done for both sorts of message. The opened list is what messageMapViewButtonChoice
            // reads to stop offering a message at the bottom of the map.
            appendIdToArray(id, kSeenMessagesInMessagesDrawerKey);
            appendIdToArray(id, kOpenedMessagesKey);
        }
    }
    m_message.calloutView->dismissViewAfterDelay(0, std::move(completion));
}

// Hears the callout's reports and ends the life of the current message. The address tells the
// current callout from one that has already been replaced or let go.
void RQRequestViewController::swipableCalloutViewDidDismissViaPan(RQSwipableCalloutView& callout, bool viaPan)
{
    if (m_message.calloutView.get() == &callout) {
        // Only the swipe is logged here; the other ways out are logged by dismissMessageWithMethod
        // before the callout goes, and would otherwise count twice.
        if (viaPan) {
            if (const auto message = currentMessage(m_message.messageView))
                RQSharedAnalyticsRider()->logMessageDismiss(platform::Json(message->identifier().value_or("")), platform::Json("swipe"));
        }
        // Whichever way it left, the message is remembered now; the callout goes once more, out
        // of sight, and reports again when it is no longer current.
        dismissMessage(true);
        // Cleared after dismissMessage, which needs both the callout and the card. The next
        // message can come up from now on, while the old callout is still held by the screen's
        // view as a subview.
        m_message.calloutView.reset();
        m_message.messageView.reset();
    } else if (callout.isHidden()) {
        // A callout that has left for good leaves the screen's view too.
        callout.removeFromSuperview();
    }
    messageDidLeaveScreen();
}

void RQRequestViewController::messageDidLeaveScreen()
{
    // A message opened from the map button may no longer belong there.
    updateMessageMapViewButton();
}

// The common way out for taps and the card's own actions. The name of the method goes to analytics
// and has no effect on how the message leaves.
void RQRequestViewController::dismissMessageWithMethod(const std::string& dismissMethod)
{
    if (!m_message.calloutView)
        return;
    // Logged while the card is still current, since its message supplies the id; a message without
    // one is logged with an empty id.
    if (const auto message = currentMessage(m_message.messageView))
        RQSharedAnalyticsRider()->logMessageDismiss(platform::Json(message->identifier().value_or("")), platform::Json(dismissMethod));
    dismissMessage(true);
}

// MARK: Card and button events

void RQRequestViewController::messageBackgroundButtonWasTapped()
{
    dismissMessageWithMethod("tapOutside");
}

// Selects the product before dismissing, because the product id is read from the card and the
// dismissal ends with the card being dropped.
void RQRequestViewController::calloutVehicleButtonWasTapped()
{
    if (const auto message = currentMessage(m_message.messageView))
        selectProductOfMessage(productIdOfMessage(*message));
    dismissMessageWithMethod("calloutVehicleButton");
}

// Keeps the picker and the product panel on the same product. Either may be absent, and the picker
// takes a 32-bit id where the panel takes the full one.
void RQRequestViewController::selectProductOfMessage(std::int64_t productId)
{
    if (const auto& picker = m_views.vehicleSelectionView)
        picker->setSelectedVehicleViewId(static_cast<std::int32_t>(productId));
    if (const auto& panel = m_views.productViewConfigurer)
        panel->setSelectedVehicleViewID(productId);
}

// The callout's own recognizer was removed in buildMessageCallout, so the card's pans have to be
// passed on by hand, here and in the three methods below. Once the callout is gone they are
// ignored.
void RQRequestViewController::messageViewPanDidBegin(platform::View&)
{
    if (m_message.calloutView)
        m_message.calloutView->panDidBegin();
}

void RQRequestViewController::messageViewPanDidMove(platform::View&, double yTranslation)
{
    if (m_message.calloutView)
        m_message.calloutView->panDidMoveWithYTranslation(static_cast<float>(yTranslation));
}

// A drag up of 80 let go at 600 upward arrives as -80 and -600; the callout gets -80 and 600.
void RQRequestViewController::messageViewPanDidEnd(platform::View&, double yTranslation, double yVelocity)
{
    // The callout takes the release speed; the direction is in the translation.
    if (m_message.calloutView)
        m_message.calloutView->panDidEndWithYTranslation(static_cast<float>(yTranslation), static_cast<float>(std::fabs(yVelocity)));
}

void RQRequestViewController::messageViewPanDidCancel(platform::View&)
{
    if (m_message.calloutView)
        m_message.calloutView->panDidCancel();
}

// The method strings differ so that a cancel inside the card's contents can be told from its
// native close button in the log.
void RQRequestViewController::closeURLForMessageView(platform::View&)
{
    dismissMessageWithMethod("native://cancel_button_tap");
}

void RQRequestViewController::closeButtonForMessageView(platform::View&)
{
    dismissMessageWithMethod("tapNativeCloseButton");
}

// The message's identifier goes along to the confirm state, so it is read while the card is still
// current; the dismissal comes last.
void RQRequestViewController::confirmActionURLForMessageView(platform::View&)
{
    const auto message = currentMessage(m_message.messageView);
    transitionToConfirmStateAnimated(false, std::nullopt, message ? message->identifier() : std::nullopt);
    dismissMessageWithMethod("native://confirm_action");
}

// Hands pickup, drop-off and product on in a single call, with a tag naming messaging as the
// source, and then closes the card. The product id is widened to double for that call.
void RQRequestViewController::setLocationForMessageView(platform::View&, const std::optional<std::string>& pickupNickname,
    double pickupLatitude, double pickupLongitude, const std::optional<std::string>& dropoffNickname, double dropoffLatitude,
    double dropoffLongitude, std::int64_t vehicleViewID)
{
    setPickupLocationNickname(pickupNickname, pickupLatitude, pickupLongitude, dropoffNickname, dropoffLatitude,
        dropoffLongitude, static_cast<double>(vehicleViewID), std::string("mobileMessagingLocationChange"));
    dismissMessageWithMethod("didSelectLocation");
}

// MARK: Message changes and the message buttons

void RQRequestViewController::messagePropertiesChanged(const platform::Notification*)
{
    // The title bar's button is brought up to date first and does not depend on whether a message
    // comes up below.
    updateMessageDrawerButtonState();
    // Only the first message meant to come up over the screen is tried, even when it may not.
    if (const auto& all = RQMessages::sharedInstance()->allMessages()) {
        // Null entries and messages not meant for this screen are passed over. The first that is
        // meant for it ends the search, even without an identifier or when showMessageWithID
        // refuses it, so later ones wait until it has left the list.
        for (const auto& message : *all) {
            if (!message || !message->showAsModalOverRequestView())
                continue;
            // Comes up by itself, not at the rider's wish, so what has been seen is respected.
            if (message->identifier())
                showMessageWithID(*message->identifier(), false, false);
            break;
        }
    }
    updateMessageMapViewButton();
}

// Sets the messages button to one of three states: unseen messages, only seen ones, or hidden.
// Unseen is asked first, so one unseen message among many seen ones is enough for the plain icon.
void RQRequestViewController::updateMessageDrawerButtonState()
{
    const auto& bar = titleBar();
    if (!bar)
        return;
    // While confirming, the right button is hidden whatever messages there are.
    if (isConfirmingForMessagesButton()) {
        bar->setRightButtonVisible(false);
        return;
    }
    const auto messages = RQMessages::sharedInstance();
    const char* picture = nullptr;
    if (messages->hasUnseenMessagesToShowInDrawer())
        picture = "messages_button_icon";
    else if (messages->hasMessagesToShowInDrawer())
        picture = "messages_button_icon_off";
    if (!picture) {
        bar->setRightButtonVisible(false);
        return;
    }
    bar->setRightButtonVisible(true);
    if (auto right = bar->rightButton())
        right->setBackgroundImage(platform::Image::named(picture), platform::ControlState::Normal);
}

void RQRequestViewController::updateMessageMapViewButton()
{
    // A fading or hidden picker leaves the button as it is.
    const auto& picker = m_views.vehicleSelectionView;
    if (!picker || picker->alpha() != 1 || !m_views.messageMapViewButton)
        return;
    // The choice is worked out without changing anything, and applied here only if it makes a
    // difference; that spares an animated layout with each call.
    const auto choice = messageMapViewButtonChoice();
    if (!choice.updatesButton)
        return;
    // Id and text are set as a pair, so the button never shows one message's text while opening
    // another.
    if (choice.changed) {
        m_views.messageMapViewButton->setMobileMessageID(choice.id);
        m_views.messageMapViewButton->setText(choice.text);
    }
    // Set before the layout, which follows from this flag together with the full-screen state.
    m_state.messageMapViewButtonHidden = choice.hidden;
    layoutForMessageMapViewButton(m_state.isFullScreen);
}

// Finds the message for the map button. The first usable one in the service's order wins, and only
// then is hidden turned false. Say product 5 is selected, A belongs to product 3 and B to none but
// was opened before: A is skipped, B is not usable, and the choice ends with B's id and the button
// not revealed.
RQRequestViewController::MessageMapViewButtonChoice RQRequestViewController::messageMapViewButtonChoice() const
{
    MessageMapViewButtonChoice choice;
    const bool singleProduct = RQSharedCityRider()->orderedVehicleViews().size() == 1;
    const auto selected = selectedVehicleViewId();
    // The opened list is read at most once, and only if a message that is not persistent asks for
    // it.
    std::optional<platform::Json> opened;
    bool openedRead = false;
    if (const auto& all = RQMessages::sharedInstance()->allMessages()) {
        for (const auto& message : *all) {
            if (!message || !message->showAtBottomOfRequestView())
                continue;
            // The last message examined stays the candidate, even when it is not chosen.
            choice.id = message->identifier();
            choice.text = message->showAtBottomOfRequestViewString();
            const auto productId = productIdOfMessage(*message);
            // With a single product on offer no message qualifies, nor does one that could not be
            // opened for lack of an id.
            bool unusable = !choice.id || singleProduct;
            if (!unusable && !message->showAsPersistantAtBottomOfRequestView()) {
                if (!openedRead) {
                    opened = RQUserDefaultsRiderSeam::shared().objectForKey(kOpenedMessagesKey);
                    openedRead = true;
                }
                unusable = arrayHoldsId(opened, *choice.id);
            }
            // A product id of 0 means the message suits every product; otherwise it must be the
            // selected one.
            if (productId != 0 && productId != selected)
                continue;
            if (!unusable) {
                choice.hidden = false;
                break;
            }
        }
    }
    const auto& button = m_views.messageMapViewButton;
    // Without a candidate the id does not count as changed, so the button keeps its old id and
    // text.
    choice.changed = choice.id && button && choice.id != button->mobileMessageID();
    // An update is due when the button appears or disappears, or when it is visible and its
    // message changes. A new id behind a button that stays hidden is left for later.
    choice.updatesButton = choice.hidden != m_state.messageMapViewButtonHidden || (!choice.hidden && choice.changed);
    return choice;
}

// An empty fullScreen leaves the mode as it is and redoes the layout alone.
void RQRequestViewController::layoutForMessageMapViewButton(std::optional<bool> fullScreen)
{
    layoutDriverViewAnimated(true);
    if (fullScreen)
        setFullScreen(*fullScreen, true);
    layoutMessageMapViewButtonAnimated(true);
    updateMapPaddingAnimated(false);
}

// Opens the button's message, then refreshes what hangs on messages and lays out the screen again.
void RQRequestViewController::messageMapViewButtonTouchUpInside(RQMessageMapViewButton&)
{
    if (const auto& button = m_views.messageMapViewButton) {
        if (const auto id = button->mobileMessageID()) {
            RQSharedAnalyticsRider()->logMessageMapViewButtonTapWithMobileMessageId(platform::Json(*id));
            // The rider asked for this message, so having seen it before does not matter. The
            // other reasons to refuse still hold.
            showMessageWithID(*id, true, false);
        }
    }
    // If the message came up, the attempt inside this call stops at once at the callout already
    // set; if it was refused, the first message meant for the screen gets its turn.
    messagePropertiesChanged(nullptr);
    setFullScreen(fullScreenAfterMessageMapViewButtonTap(), true);
    layoutDriverViewAnimated(true);
}

} // namespace rider
