/*
 * Waits until a linked Alipay account shows up among the rider's active profiles, then takes the
 * screen away. create() subscribes to rider changes; each notification is filtered by its changed
 * keys and then checked against the rider's profile list. The first match sets m_confirmed,
 * flashes, and asks the delegate whether it removes the screen itself, with leave() as the
 * fallback. Layout is separate: updateStrings() sets the texts and places the labels from the top
 * down, so it has to run again when texts or the view's size change.
 */
#include "rider/Payment/RQAlipayVerificationViewController.h"

#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Payment/RQAddAlipayViewController.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/TextAdditions.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

#include <algorithm>
#include <cmath>

namespace rider {

namespace {

constexpr double kAlipayWaitingHeaderGap = 41;
constexpr double kAlipayWaitingMessageGap = 34;
constexpr double kAlipayWaitingMessageInset = 40;
constexpr double kAlipayWaitingRetryInset = 22;
constexpr double kAlipayWaitingRetryBottomGap = 44;

// True only when both lists changed together, as they do when a profile moves from inactive to
// active. Changed keys of ["paymentProfiles"] alone give false; with "inactivePaymentProfiles"
// beside it they give true. A notification without an object, or without an array under the key,
// counts as no change.
bool alipayWaitingKeysChanged(const platform::Notification& notification)
{
    const auto& info = notification.userInfo();
    if (!info.is_object())
        return false;
    const auto keys = info.find(kRiderPropChangedKey);
    if (keys == info.end() || !keys->is_array())
        return false;
    // The name is wrapped as Json because the array holds Json values; an element that is not a
    // string simply compares unequal.
    auto has = [&](const char* name) { return std::find(keys->begin(), keys->end(), platform::Json(name)) != keys->end(); };
    return has("paymentProfiles") && has("inactivePaymentProfiles");
}

std::shared_ptr<platform::Label> makeAlipayWaitingLabel(const platform::Color& color, const platform::Font& font)
{
    auto label = platform::Label::create();
    label->setBackgroundColor(platform::Color::clear());
    label->setTextColor(color);
    label->setFont(font);
    return label;
}

} // namespace

std::shared_ptr<RQAlipayVerificationViewController> RQAlipayVerificationViewController::create()
{
    auto screen = std::make_shared<RQAlipayVerificationViewController>();
    // Done here and not in the constructor, because a weak reference to the screen needs a shared
    // owner, which exists only after make_shared. A screen built without create() would hear no
    // changes.
    screen->m_riderObserver = platform::NotificationCenter::defaultCenter().addObserver(kRiderPropChangedNotification, nullptr,
        platform::weakMethod(screen.get(), &RQAlipayVerificationViewController::clientPropertiesDidChange));
    return screen;
}

RQAlipayVerificationViewController::RQAlipayVerificationViewController()
    : m_headerLabel(makeAlipayWaitingLabel(RQColor::tavoAccentBlue100(), RQFont::news14()))
    , m_messageLabel(makeAlipayWaitingLabel(RQColor::tavoGrey40(), RQFont::news15()))
    , m_retryLabel(makeAlipayWaitingLabel(RQColor::tavoGrey40(), RQFont::book10()))
{
    m_headerLabel->setTextAlignment(platform::TextAlignment::Center);
    m_messageLabel->setNumberOfLines(0);
    m_messageLabel->setTextAlignment(platform::TextAlignment::Natural);
    m_retryLabel->setNumberOfLines(0);
    m_retryLabel->setTextAlignment(platform::TextAlignment::Center);
}

RQAlipayVerificationViewController::~RQAlipayVerificationViewController() = default;

void RQAlipayVerificationViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    auto& view = *this->view();
    auto bar = titleBar();
    bar->setDelegate(weakAs<RQAlipayVerificationViewController>());
    bar->setShowTavoLogo(false, false);
    bar->setLeftButtonVisible(true);
    if (auto left = bar->leftButton())
        left->setAccessibilityIdentifier("alipayVerification.cancel");

    RQAddAlipayBackgroundLayers(view);

    view.addSubview(m_headerLabel);
    view.addSubview(m_messageLabel);
    view.addSubview(m_retryLabel);
    updateStrings();
    // Comes after the background and the labels were added, so that none of them covers the bar.
    view.bringSubviewToFront(*bar);
}

void RQAlipayVerificationViewController::updateStrings()
{
    // A call before the view loads loses nothing, since viewDidLoad calls this method itself.
    if (!isViewLoaded())
        return;
    auto bar = titleBar();
    if (auto left = bar->leftButton())
        left->setTitle(localizedCapitals("cancel"), platform::ControlState::Normal);
    bar->setTitle(localizedCapitals("verify_alipay"), true);

    const double width = view()->bounds().width();
    m_headerLabel->setText(localizedCapitals("verify_alipay_title"));
    // The size must fit the new text before the frame is read, as the centring below uses its
    // width.
    m_headerLabel->sizeToFit();
    auto header = m_headerLabel->frame();
    // Rounded down to a whole coordinate: a width of 375 and a header of 120 give 127.5, so 127.
    header.origin.x = std::floor((width - header.width()) / 2);
    header.origin.y = RQTitleBar::height() + kAlipayWaitingHeaderGap;
    m_headerLabel->setFrame(header);

    m_messageLabel->setText(localized("verify_alipay_message"));
    // Equal margins on both sides: 375 - 2 * 40 = 295. The height is then measured for that width.
    const double messageWidth = width - 2 * kAlipayWaitingMessageInset;
    const auto messageSize = m_messageLabel->sizeThatFits({ messageWidth, 1000 });
    // Placed from the header's lower edge, so the header's frame has to be final by now.
    m_messageLabel->setFrame({ kAlipayWaitingMessageInset, header.maxY() + kAlipayWaitingMessageGap, messageWidth, messageSize.height });
    equalizeMaxNumberOfLines(*m_messageLabel, 15, 10);

    m_retryLabel->setText(localizedCapitals("verify_alipay_retry_message"));
    const double retryWidth = width - 2 * kAlipayWaitingRetryInset;
    const auto retrySize = m_retryLabel->sizeThatFits({ retryWidth, 1000 });
    // The y of 0 is provisional; the label hangs from the bottom edge, and its place depends on
    // its final height.
    m_retryLabel->setFrame({ kAlipayWaitingRetryInset, 0, retryWidth, retrySize.height });
    equalizeMaxNumberOfLines(*m_retryLabel, 4, 10);
    // Read back after the line adjustment, so that the position uses the label's actual frame and
    // not the measured retrySize.
    auto retry = m_retryLabel->frame();
    retry.origin.x = std::floor((width - retry.width()) / 2);
    // In a view 667 high, a label 30 high starts at 667 - 44 - 30 = 593.
    retry.origin.y = view()->bounds().height() - kAlipayWaitingRetryBottomGap - retry.height();
    m_retryLabel->setFrame(retry);
}

void RQAlipayVerificationViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    // The delegate may remove the screen during the call and with it the last other owner; the
    // protector keeps the object alive until the method returns.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->alipayVerificationViewControllerDidCancel(*this);
}

void RQAlipayVerificationViewController::clientPropertiesDidChange(const platform::Notification& notification)
{
    // The flag is tested first, so after the confirmation later notifications cost nothing and
    // flash nothing.
    if (m_confirmed || !alipayWaitingKeysChanged(notification))
        return;
    const auto& profiles = RQSharedRider()->paymentProfiles();
    // Without a profile list nothing is confirmed, and the screen goes on waiting for the next
    // notification.
    if (!profiles)
        return;
    const bool active = std::any_of(profiles->begin(), profiles->end(),
        [](const auto& profile) { return std::dynamic_pointer_cast<RQAlipayPaymentProfile>(profile) != nullptr; });
    if (!active)
        return;
    // Once, however many of the rider's Alipay accounts are active.
    m_confirmed = true;
    // The flag is already set here, so a rider change raised during the flash or the delegate call
    // cannot get through a second time.
    RQPaymentWindowSeam::shared().flashMessage(localized("alipay_account_confirmed"), kRQPaymentFlashStyleSuccess);
    auto protector = shared_from_this();
    // Only a delegate that answers true ends it here; one that answers false, or no delegate at
    // all, leads to leave().
    if (auto delegate = m_delegate.lock(); delegate && delegate->alipayVerificationViewControllerDidConfirmAccount(*this))
        return;
    leave();
}

void RQAlipayVerificationViewController::leave()
{
    // Serves twice: it is the value searched for in the stack, and it keeps the screen alive once
    // the stack has let go of it.
    auto protector = shared_from_this();
    auto navigation = navigationController();
    if (!navigation)
        return; // The owner replaces the screen.
    // A copy, so the erase below touches the navigation controller only through
    // setViewControllers.
    auto stack = navigation->viewControllers();
    const auto self = std::find(stack.begin(), stack.end(), protector);
    if (self == stack.end())
        return;
    // Erasing works wherever the screen stands, while a pop would take the top one: [a, waiting,
    // b] becomes [a, b].
    if (stack.size() > 1) {
        stack.erase(self);
        navigation->setViewControllers(std::move(stack), platform::Animated::Yes);
        return;
    }
    // The only screen of its stack: taking it off would leave an empty stack on screen, so the
    // stack goes as a whole.
    if (auto presenting = navigation->presentingViewController())
        presenting->dismissViewControllerAnimated(platform::Animated::Yes);
}

} // namespace rider
