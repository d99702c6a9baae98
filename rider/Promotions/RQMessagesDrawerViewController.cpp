/*
 * Shows messages as collapsed cards in a scrolling list and opens one at a time in a floating
 * layer above it. The list is laid out once, when the messages have loaded or the time limit has
 * passed. Opening either lifts the card itself out of the list or, for a message that hides its
 * header when open, fades in a separate copy. m_floatingMessageViewID marks the open message, and
 * dismissView() and dismissBySwipe() reverse what openMessage() did. List touches are switched off
 * from the tap until the closing animation ends, so the saved scroll offset stays valid.
 */
#include "rider/Promotions/RQMessagesDrawerViewController.h"

#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Messages/RQMessageModalWebViewController.h"
#include "rider/Messages/RQMessagePopOverBackgroundButton.h"
#include "rider/Messages/RQMessageView.h"
#include "rider/Models/Messages/RQMessage.h"
#include "rider/Models/Messages/RQMessages.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Request/RQRequestViewController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQSpinnerView.h"
#include "rider/UI/RQStatusBarController.h"
#include "rider/UI/RQUserDefaultsRiderSeam.h"
#include "rider/UI/RQViewController.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace rider {

namespace {

using platform::AffineTransform;
using platform::Animation;
using platform::Rect;

constexpr const char* kOpenedMessagesSetting = "opened-messages";
constexpr unsigned kDrawerCloseAreaButtonStyle = 8;
constexpr double kDrawerTitleTop = 32;
constexpr double kDrawerTitleHeight = 20;
constexpr double kDrawerBelowTitle = 30;
constexpr double kDrawerBottomInset = 44;
// Points by which the list draws in from each edge while a message is open.
constexpr double kDrawerSinkMargin = 10;
constexpr double kDrawerPressedScale = 0.98;
constexpr double kDrawerEntranceScale = 0.9;

platform::Duration seconds(double s)
{
    return platform::fromSeconds(s);
}

// Drops the fraction and turns zero, negative and NaN input into 0: 120.7 gives 120 and -3 gives
// 0. The test is needed because converting a negative double to an unsigned type is undefined.
std::uint64_t truncated(double points)
{
    return points > 0 ? static_cast<std::uint64_t>(points) : 0;
}

// Whole points, rounded towards zero, so 0.6 counts as 0 and callers that test for 0 leave the
// header as it is.
double expandHeaderBy(const RQMessage& message)
{
    return std::trunc(message.expandHeaderNPixelsWhenOpenedInDrawer());
}

// The untransformed frame of `view`, which setFrame takes (frame() reports the transformed one).
Rect untransformedFrame(const platform::View& view)
{
    // Bounds and centre are unaffected by a transform. A centre at y = 100 with a height of 80
    // gives y = 60, even while the view is scaled.
    const auto bounds = view.bounds();
    const auto center = view.center();
    return { center.x - bounds.width() / 2, center.y - bounds.height() / 2, bounds.width(), bounds.height() };
}

// The origin stays put, so a card grows or shrinks at its lower edge.
void setUntransformedHeight(platform::View& view, double height)
{
    auto frame = untransformedFrame(view);
    frame.size.height = height;
    view.setFrame(frame);
}

void setUntransformedY(platform::View& view, double y)
{
    auto frame = untransformedFrame(view);
    frame.origin.y = y;
    view.setFrame(frame);
}

// The index of the first message view among the list's subviews (0 with none), where a lifted
// message goes back.
std::size_t firstMessageViewIndex(const platform::View& list)
{
    // Cards cannot be assumed to start at index 0, because the title and the close buttons share
    // the same list.
    const auto& subviews = list.subviews();
    for (std::size_t i = 0; i < subviews.size(); ++i) {
        if (dynamic_cast<const RQMessageView*>(subviews[i].get()))
            return i;
    }
    return 0;
}

// Moves the shadow outline to `path` alongside a height change made by a separate animation.
// Callers pass the same duration and delay to both, so shadow and card change together.
void addShadowPathAnimation(RQMessageView& view, const Rect& path, double duration, double delay)
{
    if (!view.shadowLayer())
        return;
    auto shadow = platform::BasicAnimation::create("shadowPath", {}, platform::Path::rect(path));
    shadow->setDuration(seconds(duration));
    if (delay > 0)
        shadow->setBeginTime(platform::Clock::current().now() + seconds(delay));
    // The layer's own path is not changed here, so the animation has to stay on the layer and hold
    // its end value. Otherwise the shadow would snap back when it finished.
    shadow->setRemovedOnCompletion(false);
    shadow->setFillMode(platform::FillMode::Forwards);
    view.shadowLayer()->addAnimation(shadow);
}

} // namespace

std::shared_ptr<RQMessagesDrawerViewController> RQMessagesDrawerViewController::create()
{
    return std::make_shared<RQMessagesDrawerViewController>();
}

RQMessagesDrawerViewController::RQMessagesDrawerViewController() = default;

RQMessagesDrawerViewController::~RQMessagesDrawerViewController()
{
    // A drawer closed while still loading leaves no timer behind.
    if (m_loadingTimeout)
        m_loadingTimeout->cancel();
}

std::shared_ptr<RQRequestViewController> RQMessagesDrawerViewController::requestScreen() const
{
    // Null once the request screen is gone, or if the controller held is of another type.
    return std::dynamic_pointer_cast<RQRequestViewController>(m_requestViewController.lock());
}

// MARK: Geometry

std::uint64_t RQMessagesDrawerViewController::collapsedHeight(const RQMessage& message)
{
    // Padding plus the first module, which is the header: 20 + 120 = 140.
    return truncated(static_cast<double>(message.heightForModuleAtIndex(0)) + static_cast<double>(RQMessage::verticalPadding()));
}

std::uint64_t RQMessagesDrawerViewController::openHeight(const RQMessage& message)
{
    // The header's extra height counts twice, for its upper and lower edges. Padding 20, modules
    // totalling 400 and an expansion of 5 give 420 + 10 = 430. A negative expansion adds nothing,
    // because truncated() makes it 0.
    const double expand = expandHeaderBy(message);
    return truncated(static_cast<double>(RQMessage::verticalPadding()) + static_cast<double>(message.heightForAllModules()))
        + (expand != 0 ? truncated(2 * expand) : 0);
}

// The padding inside the header height cancels the one added outside. With padding 20, a header
// module of 120 and modules totalling 400, this is 20 + (400 - 140) = 280. With the header module
// alone it is 20 + (120 - 140) = 0.
std::uint64_t RQMessagesDrawerViewController::headerlessHeight(const RQMessage& message)
{
    // A message of its header alone has nothing left to show: 0, never a wrapped-around height.
    const double padding = static_cast<double>(RQMessage::verticalPadding());
    const double header = static_cast<double>(truncated(padding + static_cast<double>(message.heightForModuleAtIndex(0))));
    return truncated(padding + (static_cast<double>(message.heightForAllModules()) - header));
}

// MARK: Building the screen

void RQMessagesDrawerViewController::viewDidLoad()
{
    auto root = view();
    const auto bounds = root->bounds();
    root->setBackgroundColor(RQColor::blackColor());

    m_contentView = platform::View::create(Rect(0, 0, bounds.width(), bounds.height()));
    m_contentView->setClipsToBounds(true);
    m_contentView->setBackgroundColor(platform::Color::patternImage(platform::Image::named("cloth_pattern")));
    root->addSubview(m_contentView);

    m_scrollView = platform::ScrollView::create(Rect(0, 0, m_contentView->bounds().width(), m_contentView->bounds().height()));
    // Leaves room to scroll the last card clear of the bottom edge.
    m_scrollView->setContentInset({ 0, 0, kDrawerBottomInset, 0 });
    m_scrollView->setScrollIndicatorInsets({ 0, 0, kDrawerBottomInset, 0 });
    m_scrollView->setBackgroundColor(platform::Color::clear());
    m_contentView->addSubview(m_scrollView);

    // Only made here. It joins the scroll view in loadMessagesWithAnimation(), so no title shows
    // while the spinner runs.
    m_titleLabel = platform::Label::create(Rect(0, kDrawerTitleTop, bounds.width(), kDrawerTitleHeight));
    m_titleLabel->setText(platform::Locale::current().uppercaseString(localized("messaging_drawer_title")));
    m_titleLabel->setFont(RQFont::book20());
    m_titleLabel->setTextAlignment(platform::TextAlignment::Center);
    m_titleLabel->setTextColor(RQColor::whiteColor());
    m_titleLabel->setBackgroundColor(platform::Color::clear());

    // Covers the whole screen above the list, so it has to stay hidden while nothing is open or it
    // would take the list's touches. openMessage() shows it and the closing animations hide it
    // again.
    m_floatingView = platform::View::create(Rect(0, 0, bounds.width(), bounds.height()));
    m_floatingView->setBackgroundColor(platform::Color::clear());
    m_floatingView->layer()->setZPosition(1);
    m_floatingView->setHidden(true);
    root->addSubview(m_floatingView);

    // Fills the floating layer as its first subview, so an opened card added later lies above it
    // and a tap beside the card reaches this button.
    m_backgroundButton = RQMessagePopOverBackgroundButton::create(bounds);
    m_backgroundButton->addTarget(this, &RQMessagesDrawerViewController::backgroundButtonWasTapped,
        platform::ControlEvent::TouchUpInside);
    m_backgroundButton->setAlpha(0);
    m_backgroundButton->setAccessibilityLabel(localized("close"));
    m_floatingView->addSubview(m_backgroundButton);

    // With everything loaded there is nothing to wait for, so the observer, the spinner and the
    // time limit are not set up.
    if (RQMessages::sharedInstance()->allMessagesAreLoaded()) {
        loadMessagesWithAnimation(true);
        return;
    }
    // The observer and the timer below race to showLoadedList(). Whichever comes first lays out
    // the list, and m_listLaidOut turns the other away. Both hold the controller weakly, so
    // waiting does not keep a closed drawer alive.
    m_messagesObserver = platform::NotificationCenter::defaultCenter().addObserver(kMessagesPropChangedNotification, nullptr,
        platform::weakBlock(this, [](RQMessagesDrawerViewController& self, const platform::Notification&) {
            self.messagePropertiesChanged();
        }));
    const auto spinnerSize = RQSpinnerView::unscaledSize();
    m_spinnerView = RQSpinnerView::create(Rect((bounds.width() - spinnerSize.width) / 2,
        (bounds.height() - spinnerSize.height) / 2, spinnerSize.width, spinnerSize.height));
    root->addSubview(m_spinnerView);
    m_spinnerView->startAnimating();
    m_loadingTimeout = platform::dispatchAfterMain(kLoadingTimeLimit,
        platform::weakBlock(this, [](RQMessagesDrawerViewController& self) { self.loadingTimedOut(); }));
}

void RQMessagesDrawerViewController::viewWillAppear(bool animated)
{
    platform::ViewController::viewWillAppear(animated);
    RQStatusBarController::sharedInstance()->setStatusBarStyle(platform::StatusBarStyle::LightContent, animated);
}

// With a message open, the request screen stays fully hidden. Closing the message brings it back
// instead.
void RQMessagesDrawerViewController::viewDidAppear(bool animated)
{
    platform::ViewController::viewDidAppear(animated);
    // Back from the in-app browser, the request screen returns beside the drawer.
    if (!m_floatingMessageViewID) {
        if (auto p = panel())
            p->showForegroundViewControllerPartially(animated);
    }
}

void RQMessagesDrawerViewController::viewWillDisappear(bool animated)
{
    platform::ViewController::viewWillDisappear(animated);
    RQStatusBarController::sharedInstance()->setStatusBarStyle(platform::StatusBarStyle::Default, animated);
}

void RQMessagesDrawerViewController::messagePropertiesChanged()
{
    // The notification can arrive several times before everything has loaded, and those calls are
    // ignored.
    if (m_listLaidOut || !RQMessages::sharedInstance()->allMessagesAreLoaded())
        return;
    showLoadedList();
}

void RQMessagesDrawerViewController::loadingTimedOut()
{
    if (m_listLaidOut)
        return;
    // Must be set before the list is built, as the loop there reads it to leave out unfinished
    // messages.
    m_showsOnlyLoadedMessages = true;
    showLoadedList();
}

void RQMessagesDrawerViewController::showLoadedList()
{
    // Dropped before the list is built, because building it can post this very notification.
    m_messagesObserver.reset();
    if (m_loadingTimeout) {
        m_loadingTimeout->cancel();
        m_loadingTimeout.reset();
    }
    loadMessagesWithAnimation(true);
    // The completion block holds its own reference to the spinner, so it can still be stopped and
    // removed if the controller has gone.
    if (auto spinner = m_spinnerView) {
        Animation::animate(
            seconds(0.3), [&] { spinner->setAlpha(0); },
            [spinner](bool) {
                spinner->stopAnimating();
                spinner->removeFromSuperview();
            });
    }
}

// MARK: The list

std::shared_ptr<RQMessageView> RQMessagesDrawerViewController::makeMessageView(
    const Rect& frame, const std::shared_ptr<RQMessage>& message)
{
    auto messageView = RQMessageView::create(frame, message);
    // The controller keeps its cards in a dictionary, so the links back to it are weak and form no
    // ownership cycle.
    messageView->setDelegate(weakAs<RQMessagesDrawerViewController>());
    messageView->setPresentingViewController(weakAs<platform::ViewController>());
    return messageView;
}

// Stacks the cards from top to bottom with a running `y`, records them as seen, starts their
// entrance, logs what was displayed and last adds the close areas, which depend on the final
// content height.
void RQMessagesDrawerViewController::loadMessagesWithAnimation(bool animated)
{
    // Set before anything else, so that the notification posted further down cannot start a second
    // layout.
    m_listLaidOut = true;
    auto& defaults = RQUserDefaultsRiderSeam::shared();
    const double viewHeight = view()->bounds().height();
    const double width = view()->bounds().width();

    m_scrollView->addSubview(m_titleLabel);
    // The first card starts at 32 + 20 + 30 = 82. The same value is kept as the height of the
    // upper close area.
    double y = static_cast<double>(truncated(m_titleLabel->frame().maxY() + kDrawerBelowTitle));
    const double titleBottom = y;
    m_visibleMessageIDs.clear();
    m_messageViewDictionary.clear();
    bool seenListGrew = false;
    const auto& all = RQMessages::sharedInstance()->allMessages();
    // No message list at all is treated like an empty one: the title and the close areas still
    // appear.
    for (const auto& message : all.value_or(RQMessages::Messages {})) {
        // A message needs an identifier because the dictionary, the seen list and the analytics
        // are keyed by it.
        if (!message || !message->showInDrawer() || !message->identifier())
            continue;
        // Past the loading time limit, a message still loading, or one whose header laid out to
        // nothing, is left out rather than drawn empty.
        if (m_showsOnlyLoadedMessages && !message->webViewsAreLoaded())
            continue;
        if (message->heightForModuleAtIndex(0) == 0)
            continue;
        const auto& id = *message->identifier();
        // Counts a card as visible if its top edge is on the first screenful, even if most of it
        // is cut off. In a view 568 high, a card starting at 560 counts and one at 568 does not.
        if (y < viewHeight)
            m_visibleMessageIDs.push_back(id);
        auto messageView = makeMessageView(Rect(0, y, width, static_cast<double>(collapsedHeight(*message))), message);
        messageView->setHideHeaderButton(false);
        messageView->createView();
        // Every entry answers "Open"; its identifier lets a script open this one.
        if (const auto& headerButton = messageView->headerButton())
            headerButton->setAccessibilityIdentifier(kDrawerMessageIdentifierPrefix + id);
        m_scrollView->addSubview(messageView);
        // Lets the header overhang the card equally above and below: with an expansion of 5, a
        // header from 0 to 120 becomes -5 to 125. The height check means a header of some other
        // height is moved but not enlarged.
        if (const double expand = expandHeaderBy(*message); expand != 0) {
            if (const auto& header = messageView->headerView()) {
                auto frame = header->frame();
                frame.origin.y -= expand;
                if (frame.height() == static_cast<double>(message->heightForModuleAtIndex(0)))
                    frame.size.height += 2 * expand;
                header->setFrame(frame);
            }
        }
        m_messageViewDictionary[id] = messageView;
        // The call stands on the left of || on purpose. The other way round, short-circuiting
        // would skip recording the remaining cards after the first one that returned true.
        seenListGrew = RQAppendIdToRiderSetting(id, kSeenMessagesInMessagesDrawerSetting) || seenListGrew;
        // Starting from the whole point keeps fractions from adding up down the list.
        y = static_cast<double>(truncated(messageView->frame().maxY()));
    }
    // Posted once after the loop, not once per card.
    if (seenListGrew)
        platform::NotificationCenter::defaultCenter().post(kMessagesPropChangedNotification);

    m_scrollView->setContentSize({ m_scrollView->bounds().width(), y + 10 });

    if (animated) {
        // Collects the cards alone, so the title stays in place while they come in.
        std::vector<std::shared_ptr<platform::View>> entering;
        for (const auto& subview : m_scrollView->subviews()) {
            if (dynamic_cast<RQMessageView*>(subview.get())) {
                subview->setAlpha(0);
                subview->setTransform(AffineTransform::scale(kDrawerEntranceScale, kDrawerEntranceScale));
                entering.push_back(subview);
            }
        }
        // The delayed entrance keeps the drawer and its views alive until it has run.
        auto self = sharedAs<RQMessagesDrawerViewController>();
        platform::dispatchAfterMain(seconds(0.4), [self, entering] {
            // Entrances are staggered: the first card starts at once, the second after 0.07
            // seconds, the third after 0.14.
            double delay = 0;
            for (const auto& subview : entering) {
                Animation::animate(seconds(0.3), seconds(delay), {}, [&] {
                    subview->setAlpha(1);
                    subview->setTransform(AffineTransform::identity());
                });
                delay += 0.07;
            }
        });
    }

    // Every message of the model, in the drawer or not, by whether the rider has seen it here.
    const auto seen = defaults.objectForKey ? defaults.objectForKey(kSeenMessagesInMessagesDrawerSetting) : std::nullopt;
    auto seenStates = platform::Json::object();
    for (const auto& message : all.value_or(RQMessages::Messages {})) {
        if (!message || !message->identifier())
            continue;
        const auto& id = *message->identifier();
        // The setting is read after the loop above has recorded the cards, so cards just shown can
        // already count as seen. A missing setting, or one that is not an array, makes a message
        // "unseen".
        const bool wasSeen = seen && seen->is_array()
            && std::any_of(seen->begin(), seen->end(), [&](const platform::Json& e) { return e.is_string() && e.get<std::string>() == id; });
        seenStates[id] = wasSeen ? "seen" : "unseen";
    }
    RQSharedAnalyticsRider()->logMessageDrawerDisplay(seenStates, platform::Json(m_visibleMessageIDs));

    const double contentWidth = m_scrollView->contentSize().width;
    const double contentHeight = m_scrollView->contentSize().height;
    // The area from the top of the list down to the first card closes the drawer when tapped.
    m_topCloseButton = RQButton::buttonWithStyle(kDrawerCloseAreaButtonStyle);
    m_topCloseButton->setFrame(Rect(0, 0, contentWidth, titleBottom));
    m_topCloseButton->setAccessibilityLabel(localized("close"));
    m_topCloseButton->addTarget(this, &RQMessagesDrawerViewController::topCloseButtonTouchUpInside,
        platform::ControlEvent::TouchUpInside);
    // Placed beneath the title so that the button does not cover the caption.
    m_scrollView->insertSubviewBelow(m_topCloseButton, *m_titleLabel);

    const double scrollHeight = m_scrollView->bounds().height();
    // A list shorter than the screen leaves empty space below the cards, which closes the drawer
    // as well. Content of 300 in a scroll view of 568 gives a button 268 high; a longer list gets
    // none.
    if (contentHeight < scrollHeight) {
        m_bottomCloseButton = RQButton::buttonWithStyle(kDrawerCloseAreaButtonStyle);
        m_bottomCloseButton->setFrame(Rect(0, contentHeight, contentWidth, scrollHeight - contentHeight));
        // Screen readers already have the labelled close button at the top, so this one would be a
        // nameless duplicate.
        m_bottomCloseButton->setIsAccessibilityElement(false);
        m_bottomCloseButton->addTarget(this, &RQMessagesDrawerViewController::bottomCloseButtonTouchUpInside,
            platform::ControlEvent::TouchUpInside);
        m_scrollView->insertSubviewBelow(m_bottomCloseButton, *m_titleLabel);
    }
}

// MARK: Leaving the drawer

std::shared_ptr<RQPanelNavigation> RQMessagesDrawerViewController::panel() const
{
    // Can be null, so callers test the result before using it.
    return RQPanelNavigation::of(*this);
}

void RQMessagesDrawerViewController::topCloseButtonTouchUpInside()
{
    RQSharedAnalyticsRider()->logMessageDrawerDismissWithDismissMethod(platform::Json("headerTapArea"));
    if (auto p = panel())
        p->closeMenu();
}

void RQMessagesDrawerViewController::bottomCloseButtonTouchUpInside()
{
    RQSharedAnalyticsRider()->logMessageDrawerDismissWithDismissMethod(platform::Json("footerTapArea"));
    if (auto p = panel())
        p->closeMenu();
}

void RQMessagesDrawerViewController::setLocationForMessageView(platform::View&, const std::optional<std::string>& pickupNickname,
    double pickupLatitude, double pickupLongitude, const std::optional<std::string>& dropoffNickname,
    double dropoffLatitude, double dropoffLongitude, std::int64_t vehicleViewID)
{
    // If the request screen has gone, the location is dropped, but the choice is still logged and
    // the drawer still closes.
    if (auto request = requestScreen()) {
        request->setPickupLocationNickname(pickupNickname, pickupLatitude, pickupLongitude, dropoffNickname,
            dropoffLatitude, dropoffLongitude, static_cast<double>(vehicleViewID), std::string("mobileMessagingLocationChange"));
    }
    RQSharedAnalyticsRider()->logMessageDrawerDismissWithDismissMethod(platform::Json("didSelectLocation"));
    // The rider chose where to be picked up: the drawer makes way for the request screen that now
    // shows that pickup, rather than stay open over it with the request screen out of sight.
    if (auto p = panel())
        p->closeMenu();
}

// MARK: Header presses and taps

void RQMessagesDrawerViewController::animateScale(platform::View& messageView, double scale, double duration)
{
    Animation::animate(seconds(duration), [&] { messageView.setTransform(AffineTransform::scale(scale, scale)); });
}

void RQMessagesDrawerViewController::headerButtonTouchDownForMessageView(platform::View& messageView)
{
    animateScale(messageView, kDrawerPressedScale, 0.1);
}

// Shrinks the card again when the finger returns after sliding off, which had restored it to full
// size.
void RQMessagesDrawerViewController::headerButtonTouchDragInsideForMessageView(platform::View& messageView)
{
    animateScale(messageView, kDrawerPressedScale, 0.1);
}

void RQMessagesDrawerViewController::headerButtonTouchDragOutsideForMessageView(platform::View& messageView)
{
    animateScale(messageView, 1, 0.1);
}

// A tap ends in one of three ways: a developer setting sends a double tap to the request screen, a
// message with a destination opens the browser, and other messages open in the drawer. The last
// two wait for the press animation to play out first.
void RQMessagesDrawerViewController::headerButtonTouchUpInsideForMessageView(platform::View& view, std::size_t touchCount)
{
    auto messageView = std::dynamic_pointer_cast<RQMessageView>(view.shared_from_this());
    if (!messageView || !messageView->message())
        return;
    const auto message = messageView->message();

    if (RQSharedDeveloperRider()->messagingDoubleTapToOpenDetailsOverMap().value_or(false) && touchCount == 2) {
        // Held weakly over the two-second wait, so a request screen that goes away in the meantime
        // is not kept alive.
        std::weak_ptr<RQViewController> request = m_requestViewController;
        const auto id = message->identifier().value_or("");
        platform::dispatchAfterMain(seconds(2), [request, id] {
            if (auto screen = std::dynamic_pointer_cast<RQRequestViewController>(request.lock()))
                screen->showMessageWithID(id, true, false);
        });
        return;
    }

    // Stops a second card from being tapped, or the list from scrolling, during the delay and the
    // animation. The browser branch turns touches back on itself; for an opened message that is
    // left to the closing code.
    setScrollViewTakesTouches(false);
    auto self = sharedAs<RQMessagesDrawerViewController>();
    // The wait equals the 0.1 seconds of the shrinking animation, so even a very quick tap shows
    // the press.
    platform::dispatchAfterMain(seconds(0.1), [self, messageView] {
        Animation::animate(
            seconds(0.1), [&] { messageView->setTransform(AffineTransform::identity()); },
            [self, messageView](bool) {
                const auto& destination = messageView->message()->tapDestination();
                if (destination && !destination->empty()) {
                    if (auto p = self->panel())
                        p->hideForegroundViewControllerCompletely(true);
                    auto browser = RQMessageModalWebViewController::create();
                    browser->setModalDelegate(self);
                    browser->setDestinationURL(*destination);
                    self->presentViewController(browser, platform::Animated::Yes);
                    self->setScrollViewTakesTouches(true);
                    return;
                }
                // The floating layer stays visible until a closing animation has finished, so this
                // also refuses to open a card while another is still leaving.
                if (self->m_floatingView->isHidden())
                    self->openMessage(*messageView);
            });
    });
}

void RQMessagesDrawerViewController::didCloseModalViewController(RQModalViewController&)
{
    // The request screen that was hidden for the browser comes back through viewDidAppear().
    dismissViewControllerAnimated(platform::Animated::Yes);
}

// MARK: Opening and closing a message

void RQMessagesDrawerViewController::openMessage(RQMessageView& messageView)
{
    // The message and its identifier are used unchecked here. Cards come from
    // loadMessagesWithAnimation(), which skips messages without an identifier, and the tap handler
    // has tested the message.
    const auto message = messageView.message();
    const auto& id = *message->identifier();
    const auto bounds = view()->bounds();
    m_floatingView->setHidden(false);
    m_floatingMessageViewID = id;

    const double padding = static_cast<double>(RQMessage::verticalPadding());
    const double open = static_cast<double>(openHeight(*message));
    // With the header kept, the card itself moves to the floating layer and grows. Without it, the
    // card fades out in place while a headerless copy fades in.
    if (message->showHeaderOnDetailsView()) {
        auto lifted = std::static_pointer_cast<RQMessageView>(messageView.shared_from_this());
        lifted->setHideHeaderButton(true);
        // returnToList() needs this offset to turn the position on screen back into one in the
        // list.
        m_floatingMessageContentOffset = m_scrollView->contentOffset().y;
        const double yInList = untransformedFrame(*lifted).y();
        lifted->removeFromSuperview();
        m_floatingView->addSubview(lifted);
        // Converts list coordinates to screen coordinates so the card does not jump on being
        // lifted: y = 400 in a list scrolled by 150 becomes 250.
        setUntransformedY(*lifted, yInList - m_floatingMessageContentOffset);

        const double width = static_cast<double>(RQMessage::width());
        // The outline is centred across the card and leaves out half the padding above and below.
        // Its 0.3 seconds after a delay of 0.2 match the height animation further down.
        addShadowPathAnimation(*lifted, Rect((lifted->bounds().width() - width) / 2, padding / 2, width, open - padding), 0.3, 0.2);
        const double liftedY = untransformedFrame(*lifted).y();
        Animation::animate(seconds(0.4), [&] {
            m_backgroundButton->setAlpha(1);
            // Moves by transform and leaves the frame alone, so resetting the transform is enough
            // to go back. An open height of 430 in a view of 568 belongs at y = 69, so a card at
            // 250 is shifted by -181.
            lifted->setTransform(AffineTransform::translation(0, (bounds.height() - open) / 2 - liftedY));
            lifted->changeHeaderNativeOpenCloseViewToClose();
        });
        // The list layout raised the header by this amount. Moving it down by the same amount
        // brings its top back level with the card's, and closing resets the transform.
        const double expand = expandHeaderBy(*message);
        platform::AnimationOptions easeOut;
        easeOut.curve = platform::AnimationCurve::EaseOut;
        // Growth begins halfway through the 0.4-second move and ends 0.1 seconds after it.
        Animation::animate(seconds(0.3), seconds(0.2), easeOut, [&] {
            setUntransformedHeight(*lifted, open);
            if (expand != 0 && lifted->headerView())
                lifted->headerView()->setTransform(AffineTransform::translation(0, expand));
        });
    } else {
        // The copy is created at its final centred position, so it needs no movement, only a fade.
        const double copyHeight = static_cast<double>(headerlessHeight(*message));
        m_floatingMessageWithoutHeader = makeMessageView(
            Rect(0, (bounds.height() - copyHeight) / 2, bounds.width(), copyHeight), message);
        m_floatingMessageWithoutHeader->setHideHeader(true);
        m_floatingMessageWithoutHeader->setAlpha(0);
        m_floatingMessageWithoutHeader->createView();
        m_floatingView->addSubview(m_floatingMessageWithoutHeader);
        auto copy = m_floatingMessageWithoutHeader;
        Animation::animate(seconds(0.4), [&] {
            m_backgroundButton->setAlpha(1);
            // The card keeps its place in the list and merely turns transparent. Both ways of
            // closing restore its alpha.
            messageView.setAlpha(0);
            copy->setAlpha(1);
        });
    }

    RQSharedAnalyticsRider()->logMessageDisplay(platform::Json(id), platform::Json("messageDrawer"));
    if (auto p = panel())
        p->hideForegroundViewControllerCompletely(true);
    sinkView(true);
}

// Reverses the lifting done in openMessage(). It relies on the list not having scrolled since,
// which holds because its touches are off while a message is open.
void RQMessagesDrawerViewController::returnToList(RQMessageView& messageView)
{
    auto view = std::static_pointer_cast<RQMessageView>(messageView.shared_from_this());
    // Read without the transform, so this is the height at which the card was lifted, not where it
    // was moved to.
    const double yOnScreen = untransformedFrame(*view).y();
    view->removeFromSuperview();
    m_scrollView->insertSubview(view, firstMessageViewIndex(*m_scrollView));
    // The inverse of the lift: 250 on screen plus the saved offset of 150 gives 400 in the list.
    setUntransformedY(*view, yOnScreen + m_floatingMessageContentOffset);
    view->setHideHeaderButton(false);
}

// Closes the open message by animation and returns true, or returns false when none is open.
// Callers log a dismissal only on true, so repeated taps are logged once.
bool RQMessagesDrawerViewController::dismissView()
{
    if (!m_floatingMessageViewID)
        return false;
    const auto id = *m_floatingMessageViewID;
    // Cleared before the animations start. From here on, further taps and pans are turned away
    // while the card is still moving.
    m_floatingMessageViewID.reset();
    auto listView = listViewOf(id);
    auto self = sharedAs<RQMessagesDrawerViewController>();

    if (m_floatingMessageWithoutHeader) {
        auto copy = m_floatingMessageWithoutHeader;
        Animation::animate(
            seconds(0.4),
            [&] {
                m_backgroundButton->setAlpha(0);
                if (listView)
                    listView->setAlpha(1);
                copy->setAlpha(0);
            },
            [self, copy, listView](bool) {
                copy->removeFromSuperview();
                // Compares before clearing, so a copy that has since taken its place is not
                // dropped.
                if (self->m_floatingMessageWithoutHeader == copy)
                    self->m_floatingMessageWithoutHeader.reset();
                self->setScrollViewTakesTouches(true);
                self->m_floatingView->setHidden(true);
                // Sends the screen reader back to the card the rider had opened.
                platform::Accessibility::post(platform::AccessibilityNotification::LayoutChanged, listView);
            });
        if (auto p = panel())
            p->showForegroundViewControllerPartially(true);
        unsinkView(true);
    } else if (listView) {
        const auto message = listView->message();
        const double padding = static_cast<double>(RQMessage::verticalPadding());
        const double collapsed = static_cast<double>(collapsedHeight(*message));
        const double width = static_cast<double>(RQMessage::width());
        // Shrinks the shadow with no delay, in step with the collapse of the card over the same
        // 0.3 seconds.
        addShadowPathAnimation(*listView, Rect((listView->bounds().width() - width) / 2, padding / 2, width, collapsed - padding), 0.3, 0);
        const double expand = expandHeaderBy(*message);
        platform::AnimationOptions easeIn;
        easeIn.curve = platform::AnimationCurve::EaseIn;
        // The card folds up first. The request screen and the list start to return when this
        // animation ends, not when it begins.
        Animation::animate(
            seconds(0.3), {}, easeIn,
            [&] {
                setUntransformedHeight(*listView, collapsed);
                if (expand != 0 && listView->headerView())
                    listView->headerView()->setTransform(AffineTransform::identity());
            },
            [self](bool) {
                if (auto p = self->panel())
                    p->showForegroundViewControllerPartially(true);
                self->unsinkView(true);
            });
        // The way home starts 0.1 seconds into the collapse and lasts 0.4, so it is the later of
        // the two to finish and can do the final clean-up.
        Animation::animate(
            seconds(0.4), seconds(0.1), {},
            [&] {
                m_backgroundButton->setAlpha(0);
                // Without its transform, the card is back at the spot from which it was lifted.
                listView->setTransform(AffineTransform::identity());
                listView->changeHeaderNativeOpenCloseViewToOpen();
            },
            [self, listView](bool) {
                // Changes parent only after the movement has ended, when the card's position on
                // screen matches its place in the list.
                self->returnToList(*listView);
                self->setScrollViewTakesTouches(true);
                self->m_floatingView->setHidden(true);
                platform::Accessibility::post(platform::AccessibilityNotification::LayoutChanged, listView);
            });
    }
    RQAppendIdToRiderSetting(id, kOpenedMessagesSetting);
    return true;
}

void RQMessagesDrawerViewController::backgroundButtonWasTapped()
{
    // Copied first, because dismissView() clears the member. When it returns true, the copy is
    // sure to hold a value.
    const auto id = m_floatingMessageViewID;
    if (dismissView())
        RQSharedAnalyticsRider()->logMessageDismiss(platform::Json(*id), platform::Json("tapOutside"));
}

void RQMessagesDrawerViewController::closeURLForMessageView(platform::View&)
{
    const auto id = m_floatingMessageViewID;
    if (dismissView())
        RQSharedAnalyticsRider()->logMessageDismiss(platform::Json(*id), platform::Json("native://cancel_button_tap"));
}

void RQMessagesDrawerViewController::closeButtonForMessageView(platform::View&)
{
    const auto id = m_floatingMessageViewID;
    if (dismissView())
        RQSharedAnalyticsRider()->logMessageDismiss(platform::Json(*id), platform::Json("tapNativeCloseButton"));
}

// MARK: Sinking and rising

void RQMessagesDrawerViewController::sinkView(bool animated)
{
    const auto bounds = view()->bounds();
    // While a message is open, a screen reader should not wander into the list behind it.
    m_contentView->setAccessibilityElementsHidden(true);
    m_contentView->layer()->setCornerRadius(3);
    // The two axes scale separately so that the margin is the same all round. In a view of 320 by
    // 568 the factors are 300 / 320 = 0.9375 and 548 / 568, about 0.965, leaving 10 points at each
    // edge.
    const auto sunk = AffineTransform::scale((bounds.width() - 2 * kDrawerSinkMargin) / bounds.width(),
        (bounds.height() - 2 * kDrawerSinkMargin) / bounds.height());
    Animation::animate(seconds(animated ? 0.2 : 0), [&] { m_contentView->setTransform(sunk); });
}

// The rounded corners stay until the list is back at full size, and `completion`, if given, runs
// after that.
void RQMessagesDrawerViewController::unsinkView(bool animated, std::function<void()> completion)
{
    m_contentView->setAccessibilityElementsHidden(false);
    auto content = m_contentView;
    Animation::animate(
        seconds(animated ? 0.2 : 0), [&] { content->setTransform(AffineTransform::identity()); },
        [content, completion = std::move(completion)](bool) {
            content->layer()->setCornerRadius(0);
            if (completion)
                completion();
        });
}

// MARK: Swiping an open message away

bool RQMessagesDrawerViewController::isOpenMessageView(const platform::View& panned) const
{
    // Guards the pan handlers: with nothing open, or while dismissView() is animating, no view
    // qualifies.
    if (!m_floatingMessageViewID)
        return false;
    // When a copy is showing, the copy is the open view and the card still in the list is not.
    if (m_floatingMessageWithoutHeader)
        return &panned == m_floatingMessageWithoutHeader.get();
    const auto lifted = listViewOf(*m_floatingMessageViewID);
    return lifted && &panned == lifted.get();
}

void RQMessagesDrawerViewController::messageViewPanDidBegin(platform::View& panned)
{
    if (!isOpenMessageView(panned))
        return;
    // An opened card may already be shifted to the centre, so the drag has to start from that
    // transform, not from zero.
    m_messageViewPreDragTransform = panned.transform();
}

void RQMessagesDrawerViewController::messageViewPanDidMove(platform::View& panned, double yTranslation)
{
    if (!isOpenMessageView(panned))
        return;
    // `yTranslation` is added to the transform saved at the start, not to the current one, so
    // moves do not pile up. A card at -181 dragged by 40 stands at -141. Sideways movement is not
    // followed.
    panned.setTransform(AffineTransform::translation(m_messageViewPreDragTransform.tx, m_messageViewPreDragTransform.ty + yTranslation));
}

void RQMessagesDrawerViewController::messageViewPanDidCancel(platform::View& panned)
{
    if (!isOpenMessageView(panned))
        return;
    const auto back = m_messageViewPreDragTransform;
    Animation::animate(seconds(0.2), [&] { panned.setTransform(back); });
}

void RQMessagesDrawerViewController::messageViewPanDidEnd(platform::View& panned, double yTranslation, double yVelocity)
{
    if (!isOpenMessageView(panned))
        return;
    const double speed = std::abs(yVelocity);
    // Both the distance and the speed must fall short for the card to spring back. A long slow
    // drag or a short fast flick is enough to dismiss it.
    if (std::abs(yTranslation) < kSwipeDistance && speed < kSwipeSpeed) {
        const auto back = m_messageViewPreDragTransform;
        Animation::animate(seconds(0.2), [&] { panned.setTransform(back); });
        return;
    }
    dismissBySwipe(panned, yTranslation, speed);
}

// Unlike dismissView(), this carries on in the direction of the swipe. A lifted card leaves the
// floating layer altogether and then fades in again at its place in the list.
void RQMessagesDrawerViewController::dismissBySwipe(platform::View& panned, double yTranslation, double speed)
{
    if (auto p = panel())
        p->showForegroundViewControllerPartially(true);
    unsinkView(true);

    const double viewHeight = view()->bounds().height();
    // The target is a vertical shift, one card height up or down. A translation of exactly 0,
    // possible with a flick, goes down.
    const double target = yTranslation < 0 ? -panned.bounds().height() : panned.bounds().height();
    const double distance = std::abs(target - panned.transform().ty);
    const double cappedSpeed = std::min(speed, kSwipeSpeedCap);
    // A fast swipe keeps the finger's speed, up to the cap. A slow one takes 0.2 seconds plus a
    // share for the distance: 284 points in a view of 568 give 0.5 * 0.2 + 0.2 = 0.3 seconds.
    const double duration = cappedSpeed > kSwipeSpeed ? distance / cappedSpeed : (distance / viewHeight) * 0.2 + 0.2;

    auto copy = m_floatingMessageWithoutHeader;
    auto leaving = copy ? std::static_pointer_cast<platform::View>(copy) : std::static_pointer_cast<platform::View>(panned.shared_from_this());
    auto pannedView = std::dynamic_pointer_cast<RQMessageView>(panned.shared_from_this());
    // Kept for the completion block, which needs the identifier to find the list card, to log the
    // swipe and to tell whether the same message is still the open one.
    const auto id = m_floatingMessageViewID;
    auto self = sharedAs<RQMessagesDrawerViewController>();
    Animation::animate(
        seconds(duration),
        [&] {
            leaving->setTransform(AffineTransform::translation(leaving->transform().tx, target));
            m_backgroundButton->setAlpha(0);
        },
        [self, copy, pannedView, id](bool) {
            if (copy) {
                if (auto listView = id ? self->listViewOf(*id) : nullptr)
                    Animation::animate(seconds(0.1), [&] { listView->setAlpha(1); });
                copy->removeFromSuperview();
                if (self->m_floatingMessageWithoutHeader == copy)
                    self->m_floatingMessageWithoutHeader.reset();
            } else if (pannedView && pannedView->message()) {
                const auto& message = *pannedView->message();
                // Made invisible first, so the move back into the list and the resets below are
                // not seen.
                pannedView->setAlpha(0);
                pannedView->setTransform(AffineTransform::identity());
                self->returnToList(*pannedView);
                if (expandHeaderBy(message) != 0 && pannedView->headerView())
                    pannedView->headerView()->setTransform(AffineTransform::identity());
                // The card comes back at its opened height and has to be collapsed by hand, since
                // no closing animation has run here.
                setUntransformedHeight(*pannedView, static_cast<double>(collapsedHeight(message)));
                // The shadow animation from opening still holds the large outline. Removing it
                // returns the shadow to the layer's own path.
                if (pannedView->shadowLayer())
                    pannedView->shadowLayer()->removeAllAnimations();
                // Starts the same fade and growth that cards use when the drawer first appears.
                pannedView->setTransform(AffineTransform::scale(kDrawerEntranceScale, kDrawerEntranceScale));
                pannedView->changeHeaderNativeOpenCloseViewToOpen();
                Animation::animate(seconds(0.3), [&] {
                    pannedView->setAlpha(1);
                    pannedView->setTransform(AffineTransform::identity());
                });
            }
            if (id)
                RQSharedAnalyticsRider()->logMessageDismiss(platform::Json(*id), platform::Json("swipe"));
            // A message opened since (none can be while this one leaves) keeps its state.
            if (self->m_floatingMessageViewID == id)
                self->m_floatingMessageViewID.reset();
            self->setScrollViewTakesTouches(true);
            self->m_floatingView->setHidden(true);
        });
}

// MARK: Helpers

std::shared_ptr<RQMessageView> RQMessagesDrawerViewController::listViewOf(const std::string& messageId) const
{
    // Looks up with find(), so an unknown identifier gives null and adds no empty entry.
    const auto found = m_messageViewDictionary.find(messageId);
    return found == m_messageViewDictionary.end() ? nullptr : found->second;
}

void RQMessagesDrawerViewController::setScrollViewTakesTouches(bool takes)
{
    // The scroll view does not exist until viewDidLoad() has run, and until then the call does
    // nothing.
    if (m_scrollView)
        m_scrollView->setUserInteractionEnabled(takes);
}

} // namespace rider
