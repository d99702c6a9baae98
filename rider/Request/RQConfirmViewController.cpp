/*
 * Runs the confirm step's panel: the payment row, the request button, the ETA line and the terms
 * button over a fog, slid in and out from the bottom edge. The product and the trip request may be
 * set before the view exists; they are stored, and viewDidLoad applies them. Row taps open screens
 * made through RQConfirmScreenSeam, whose answers come back to the methods named after them, are
 * written into the request's payment info and mostly end in dismissPresented. Frames are computed
 * by hand in layoutPanel from panelHeight and m_shown, both in layout passes and inside the show
 * and hide animations.
 */
#include "rider/Request/RQConfirmViewController.h"

#include "rider/Analytics/RQControlAnalytics.h"
#include "rider/Models/Payment/RQCreditCardPaymentProfile.h"
#include "rider/Models/Payment/RQExpenseInfo.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQPersonWithCredentials.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Request/RQConfirmScreenSeam.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQAnalyticsRiderSeam.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQEventPassThroughView.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQNavigationController.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

#include <algorithm>

namespace rider {

namespace {

// These vertical measures are used by both panelHeight and layoutPanel. A part added to one must
// be added to the other, or the panel's frame no longer fits its contents.
constexpr double kConfirmButtonGap = 10;
constexpr double kEtaGap = 6;
constexpr double kEtaLineHeight = 14;
constexpr double kBottomControlsMargin = 5;
constexpr double kSurgeImageInset = 10;
// Length of one fade. Replacing a text takes two, out and then in, so 400 ms.
constexpr auto kEtaFade = std::chrono::milliseconds(200);

} // namespace

std::shared_ptr<RQConfirmViewController> RQConfirmViewController::create(bool newConfirmationEnabled)
{
    return std::make_shared<RQConfirmViewController>(Passkey {}, newConfirmationEnabled);
}

RQConfirmViewController::RQConfirmViewController(Passkey, bool newConfirmationEnabled)
    : m_newConfirmationEnabled(newConfirmationEnabled)
{
}

RQConfirmViewController::~RQConfirmViewController() = default;

std::shared_ptr<platform::ViewController> RQConfirmViewController::viewController()
{
    return std::static_pointer_cast<platform::ViewController>(shared_from_this());
}

// Call this before the view loads if the payment row is to follow. The flag is also read whenever
// the payment picker opens, so a later call still reaches the picker.
void RQConfirmViewController::setNewConfirmationEnabled(bool enabled)
{
    // The payment row takes the look when it is made, with the view.
    m_newConfirmationEnabled = enabled;
}

void RQConfirmViewController::setDelegate(std::weak_ptr<RQConfirmViewControllerDelegate> delegate)
{
    m_delegate = std::move(delegate);
}

void RQConfirmViewController::loadView()
{
    // Touches beside the panel reach the map.
    auto root = std::make_shared<RQEventPassThroughView>(platform::Rect { 0, 0, 320, 480 });
    root->setBackgroundColor(platform::Color::clear());
    setView(root);
}

// Builds the views from back to front, the fog first so that the panel lies over it.
// remakeConstraints comes last because it goes on to vehicleViewDidChange, which touches the row
// and the button without null checks.
void RQConfirmViewController::viewDidLoad()
{
    RQAnalyticsViewController::viewDidLoad();
    auto self = std::static_pointer_cast<RQConfirmViewController>(shared_from_this());

    // The fog: its top fifth fades in, the rest is solid.
    m_fogOfWarGradientView = platform::View::create();
    m_fogOfWarGradientView->setBackgroundColor(platform::Color::clear());
    // The fog lies over the map and must not take its touches.
    m_fogOfWarGradientView->setUserInteractionEnabled(false);
    auto gradient = platform::GradientLayer::create();
    gradient->setColors({ platform::Color::white().withAlpha(0), RQColor::tavoGrey40() });
    gradient->setStartPoint({ 0.5, 0 });
    gradient->setEndPoint({ 0.5, 0.2 });
    m_fogOfWarGradientView->layer()->addSublayer(gradient);
    view()->addSubview(m_fogOfWarGradientView);

    m_bottomContentView = std::make_shared<RQEventPassThroughView>(platform::Rect {});
    m_bottomContentView->setBackgroundColor(platform::Color::clear());
    view()->addSubview(m_bottomContentView);

    m_confirmPickupView = RQConfirmPickupView::create({}, m_newConfirmationEnabled);
    m_confirmPickupView->setDelegate(std::static_pointer_cast<RQConfirmPickupViewDelegate>(self));
    // A trip request set before the view loaded reaches the row here. This has to precede
    // remakeConstraints, through which the row gets its product and writes the credits choice into
    // this payment info.
    if (m_tripRequestInfo)
        m_confirmPickupView->setPaymentInfo(m_tripRequestInfo->paymentInfo());
    m_bottomContentView->addSubview(m_confirmPickupView);

    m_confirmButton = RQButton::buttonWithStyle(1);
    RQRegisterEventNameForControlEvents(*m_confirmButton, "product_request", platform::ControlEvent::TouchUpInside);
    m_confirmButton->setTitle(capitals(localized("confirm")));
    m_confirmButton->setTitleEdgeInsets({ 1, 0, 0, 0 });
    m_confirmButton->setAccessibilityIdentifier(kRQConfirmButtonAccessibilityIdentifier);
    m_confirmButton->addTarget(this, [](RQConfirmViewController& screen) { screen.confirmButtonTapped(); },
        platform::ControlEvent::TouchUpInside);
    m_bottomContentView->addSubview(m_confirmButton);

    m_etaLabel = platform::Label::create();
    m_etaLabel->setFont(RQFont::narrowMedium10());
    m_etaLabel->setTextColor(RQColor::tavoBlack60());
    m_etaLabel->setBackgroundColor(platform::Color::clear());
    m_etaLabel->setTextAlignment(platform::TextAlignment::Center);
    m_etaLabel->setAccessibilityTraits(platform::AccessibilityTrait::UpdatesFrequently);
    m_etaLabel->setAccessibilityIdentifier("confirm.eta");
    m_bottomContentView->addSubview(m_etaLabel);

    m_tosButton = RQButton::buttonWithStyle(7);
    m_tosButton->setTitle(capitals(localized("tavos_terms_policy")));
    m_tosButton->titleLabel()->setFont(m_etaLabel->font());
    // Without the terms the button's frame has height 0; clipping keeps its title from being drawn
    // outside that frame.
    m_tosButton->setClipsToBounds(true);
    m_tosButton->setAccessibilityIdentifier("confirm.terms");
    m_tosButton->addTarget(this, [](RQConfirmViewController& screen) { screen.tosButtonPressed(); },
        platform::ControlEvent::TouchUpInside);
    m_bottomContentView->addSubview(m_tosButton);

    remakeConstraints();
}

// Before the view loads there is nothing to update, and viewDidLoad calls this again. Going
// through vehicleViewDidChange also sets the title, the surge picture and the credits choice anew,
// not just the terms button.
void RQConfirmViewController::remakeConstraints()
{
    if (!isViewLoaded())
        return;
    m_tosButton->setHidden(!m_showTermsOfServiceButton);
    view()->setNeedsLayout();
    vehicleViewDidChange();
}

// Adds up the parts from top to bottom. With a payment row of 96 and a button of 44, and no terms
// button, this is 96 + 10 + 44 + 6 + 14 = 170. The row's height varies with tabs, cash only and
// disclosure text, so the sum is taken afresh on each call. It is 0 until the view is loaded.
double RQConfirmViewController::panelHeight() const
{
    if (!m_confirmPickupView)
        return 0;
    return m_confirmPickupView->intrinsicContentSize().height + kConfirmButtonGap + RQButton::height() + kEtaGap
        + kEtaLineHeight + (m_showTermsOfServiceButton ? kTermsButtonHeight : 0);
}

// Sets the frames from the present state and keeps none of its own, so it can run at any time
// after loading. showAnimated and hideAnimated call it inside their animation after changing
// m_shown, which makes the frame change the movement.
void RQConfirmViewController::layoutPanel()
{
    if (!m_bottomContentView)
        return;
    const auto bounds = view()->bounds();
    // Held at 0 for bounds narrower than the two side insets, such as the empty bounds before a
    // first layout.
    const double width = std::max(0.0, bounds.width() - 2 * kSideInset);
    const double height = panelHeight();
    // Out of sight below the bottom edge until shown.
    const double top = m_shown ? bounds.height() - kBottomInset - height : bounds.height();
    m_bottomContentView->setFrame({ kSideInset, top, width, height });
    const double rowHeight = m_confirmPickupView->intrinsicContentSize().height;
    m_confirmPickupView->setFrame({ 0, 0, width, rowHeight });
    const double buttonTop = rowHeight + kConfirmButtonGap;
    m_confirmButton->setFrame({ 0, buttonTop, width, RQButton::height() });
    const double etaTop = buttonTop + RQButton::height() + kEtaGap;
    m_etaLabel->setFrame({ 0, etaTop, width, kEtaLineHeight });
    m_tosButton->setFrame({ 0, etaTop + kEtaLineHeight, width, m_showTermsOfServiceButton ? kTermsButtonHeight : 0 });

    // The fog reaches kFogBelowBottom past the bottom edge, and its top is kFogHeight above that
    // lower end. It does not depend on m_shown: showing and hiding change its alpha and leave it
    // in place.
    m_fogOfWarGradientView->setFrame({ 0, bounds.height() + kFogBelowBottom - kFogHeight, bounds.width(), kFogHeight });
    // The gradient layer was added without a frame, so it has to take the fog's size on each
    // layout.
    for (const auto& sublayer : m_fogOfWarGradientView->layer()->sublayers())
        sublayer->setFrame(m_fogOfWarGradientView->bounds());
}

void RQConfirmViewController::viewDidLayoutSubviews()
{
    RQAnalyticsViewController::viewDidLayoutSubviews();
    layoutPanel();
}

void RQConfirmViewController::viewDidAppear(bool animated)
{
    RQAnalyticsViewController::viewDidAppear(animated);
    // setETA reads this flag, so that a label nobody can see changes without a fade.
    m_isViewVisible = true;
}

void RQConfirmViewController::viewDidDisappear(bool animated)
{
    RQAnalyticsViewController::viewDidDisappear(animated);
    m_isViewVisible = false;
}

// Adds or removes kTermsButtonHeight in panelHeight. The flag also decides in setETA whether the
// label holds the disclaimer or the time, which takes effect at the next setETA.
void RQConfirmViewController::setShowTermsOfServiceButton(bool shows)
{
    m_showTermsOfServiceButton = shows;
    remakeConstraints();
}

// Before the view loads the request is just stored. Null clears the row's payment choice.
void RQConfirmViewController::setTripRequestInfo(const std::shared_ptr<RQTripRequestInfo>& tripRequestInfo)
{
    m_tripRequestInfo = tripRequestInfo;
    if (m_confirmPickupView)
        m_confirmPickupView->setPaymentInfo(m_tripRequestInfo ? m_tripRequestInfo->paymentInfo() : nullptr);
}

void RQConfirmViewController::setVehicleView(const std::shared_ptr<RQVehicleView>& vehicleView)
{
    // A vehicle view of another class becomes null here and is then treated as no product.
    m_vehicleView = std::dynamic_pointer_cast<RQVehicleViewRider>(vehicleView);
    vehicleViewDidChange();
}

// Brings the row and the button in line with the product, or back to their defaults without one.
// Both branches set the same four things, so nothing of the previous product stays behind; a new
// product setting needs a line in both.
void RQConfirmViewController::vehicleViewDidChange()
{
    if (!isViewLoaded())
        return;
    std::string title;
    if (m_vehicleView) {
        const std::string name = m_vehicleView->shortDescription().value_or("");
        const auto& custom = m_vehicleView->requestPickupButtonString();
        // The product's own wording comes as it is, not in capitals.
        title = custom && !custom->empty()
            ? RQLocalization::localizationForFormatString(custom, { name }).value_or("")
            : RQSharedLocalizationRider()->localizationForStringKey("request", { name });
        // Fare estimate, cash only and disclosure are handed over one by one. The last two change
        // the row's height, which is why the method ends by asking for a layout.
        m_confirmPickupView->setEnableFareEstimateButton(m_vehicleView->allowFareEstimate());
        m_confirmPickupView->setIsCashOnly(m_vehicleView->isCashOnly());
        m_confirmPickupView->setPaymentDisclosureString(m_vehicleView->paymentDisclosureString());
    } else {
        title = capitals(RQSharedLocalizationRider()->localizationForStringKey("request", { "" }));
        m_confirmPickupView->setEnableFareEstimateButton(true);
        m_confirmPickupView->setIsCashOnly(false);
        m_confirmPickupView->setPaymentDisclosureString(std::nullopt);
    }
    m_confirmButton->setTitle(title);
    // Also called with null, which turns the credits off in the row and in the payment info.
    m_confirmPickupView->setVehicleView(m_vehicleView);
    if (m_vehicleView && m_vehicleView->isSurging()) {
        m_confirmButton->setImage(platform::Image::named("surge_button_icon_up.png"), platform::ControlState::Normal);
        m_confirmButton->setImage(platform::Image::named("surge_button_icon_down.png"), platform::ControlState::Highlighted);
        m_confirmButton->setImageEdgeInsets({ 0, 0, 0, kSurgeImageInset });
    } else {
        // The button outlives the product, so the pictures and the inset of a surging one have to
        // be taken away again.
        m_confirmButton->setImage(nullptr, platform::ControlState::Normal);
        m_confirmButton->setImage(nullptr, platform::ControlState::Highlighted);
        m_confirmButton->setImageEdgeInsets({});
    }
    view()->setNeedsLayout();
}

// The panel and a margin above it: 175 for a panel of 170. It changes with the payment row's
// height, and the delegate is told when a newly chosen card may have altered it.
double RQConfirmViewController::bottomControlsHeight() const
{
    return panelHeight() + kBottomControlsMargin;
}

// While the terms button shows, the label holds the disclaimer whatever ETA is given, even none.
// Otherwise the ETA is put into the product's own wording, or shown bare if that cannot be
// formatted. An unchanged string starts no new fade.
void RQConfirmViewController::setETA(const std::optional<std::string>& givenEta, std::int64_t, bool animated)
{
    loadViewIfNeeded();
    const std::optional<std::string> eta = m_showTermsOfServiceButton ? std::optional<std::string>(localized("by_requesting_disclaimer")) : givenEta;
    if (eta != m_etaString) {
        m_etaString = eta;
        const bool animate = animated && m_isViewVisible;
        if (m_etaString) {
            std::string text = *m_etaString;
            if (!m_showTermsOfServiceButton && m_vehicleView)
                text = RQLocalization::localizationForFormatString(m_vehicleView->pickupETAString(), { *m_etaString }).value_or(*m_etaString);
            // The blocks hold the label itself and not this screen, so they stay valid if the
            // screen goes away during the fade.
            auto label = m_etaLabel;
            rider::animate(animate, kEtaFade, [label] { label->setAlpha(0); }, [label, text, animate](bool) {
                // The text changes once the label has faded out, so the rider does not see it
                // switch in place. Accessibility gets the text without the capitals.
                label->setText(platform::Locale::current().uppercaseString(text));
                label->setAccessibilityLabel(text);
                rider::animate(animate, kEtaFade, [label] { label->setAlpha(1); });
            });
        } else {
            auto label = m_etaLabel;
            // The old text stays in the label, which is merely transparent. That is why the last
            // line of the method has to take it out of accessibility.
            rider::animate(animate, kEtaFade, [label] { label->setAlpha(0); });
        }
    }
    m_etaLabel->setIsAccessibilityElement(m_etaString.has_value());
}

// Keeps the two identifiers until confirmButtonTapped hands them to the delegate; the fare
// estimate uses the fare as well. A new call replaces both, also with nothing.
void RQConfirmViewController::showAnimated(bool animated, std::optional<std::int64_t> fareID, std::optional<std::string> confirmWebViewID)
{
    loadViewIfNeeded();
    m_fareID = fareID;
    m_confirmWebViewID = std::move(confirmWebViewID);
    // Settles pending layout while m_shown still has its old value, so that the panel starts from
    // below the edge and earlier changes are not drawn into the animation.
    view()->layoutIfNeeded();
    rider::animate(animated, defaultAnimationSpeed(), [this] {
        // Set before layoutPanel, which reads it, and left true so that later layout passes keep
        // the panel up.
        m_shown = true;
        layoutPanel();
        m_fogOfWarGradientView->setAlpha(1);
    });
}

// Mirrors showAnimated: it settles the layout, then moves the panel below the edge and fades the
// fog. The completion runs from the animation's end callback and may be empty. The stored fare and
// web view identifiers stay.
void RQConfirmViewController::hideAnimated(bool animated, std::function<void()> completion)
{
    loadViewIfNeeded();
    view()->layoutIfNeeded();
    rider::animate(animated, defaultAnimationSpeed(), [this] {
        m_shown = false;
        layoutPanel();
        m_fogOfWarGradientView->setAlpha(0);
    }, [completion = std::move(completion)](bool) {
        if (completion)
            completion();
    });
}

void RQConfirmViewController::confirmButtonTapped()
{
    auto protector = shared_from_this(); // The request screen may drop this step at once.
    if (auto delegate = m_delegate.lock())
        delegate->confirmViewControllerConfirmed(*this, m_fareID, m_confirmWebViewID);
}

void RQConfirmViewController::present(std::shared_ptr<platform::ViewController> screen, const std::string& className,
    const std::shared_ptr<platform::ViewController>& over)
{
    auto self = std::static_pointer_cast<RQConfirmViewController>(shared_from_this());
    if (!screen)
        screen = RQConfirmScreenSeam::shared().makePlaceholderViewController(className, std::static_pointer_cast<RQModalViewControllerDelegate>(self));
    if (!screen) {
        platform::logDiagnostic("RQConfirmViewController: nothing to show for " + className);
        return;
    }
    if (over)
        over->presentViewController(screen, platform::Animated::Yes);
    else
        presentViewController(screen, platform::Animated::Yes);
}

// Common end of the screens opened from here. It dismisses from this screen, the bottom of the
// stack, so a card editor goes together with the picker beneath it.
void RQConfirmViewController::dismissPresented()
{
    m_paymentPicker.reset();
    m_cardEditor.reset();
    // With nothing presented, a dismissal would take the screen holding this step off instead.
    if (presentedViewController())
        dismissViewControllerAnimated(platform::Animated::Yes);
}

void RQConfirmViewController::confirmPickupViewSelectCreditCard(RQConfirmPickupView&)
{
    auto self = std::static_pointer_cast<RQConfirmViewController>(shared_from_this());
    auto& seam = RQConfirmScreenSeam::shared();
    // Both of these states count as having no full account, so the rider gets the prompt instead
    // of the picker. The second one passes true for partiallyRegistered.
    const auto status = RQSharedRider()->registrationStatus();
    if (status == kRQRegistrationStatusRideNow || status == kRQRegistrationStatusApplePayAuthenticated) {
        std::shared_ptr<platform::ViewController> prompt;
        if (seam.makeNoAccountViewController) {
            prompt = seam.makeNoAccountViewController(1, status == kRQRegistrationStatusApplePayAuthenticated, self);
            if (prompt) {
                // The title is set on the prompt before it is wrapped, because `prompt` then
                // becomes the navigation controller.
                prompt->setTitle(localized("select_credit_card"));
                prompt = RQNavigationController::create(prompt, RQNavigationController::kBackgroundNone);
            }
        }
        present(prompt, "RQNoAccountViewController");
        return;
    }
    const auto& paymentInfo = m_tripRequestInfo ? m_tripRequestInfo->paymentInfo() : nullptr;
    // The picker gets the state as it is at this moment. Without a payment info the defaults
    // stand: no card, preference 0, credits off. Credits that were not decided also count as off.
    RQConfirmScreenSeam::PaymentPickerInput input;
    input.newConfirmationEnabled = m_newConfirmationEnabled;
    if (paymentInfo) {
        input.selectedCard = paymentInfo->paymentProfile();
        input.rewardsPreference = paymentInfo->rewardsPreference();
        input.creditsOn = paymentInfo->useCredits().value_or(false);
        input.expenseInfo = paymentInfo->expenseInfo();
    }
    input.vehicleView = m_vehicleView;
    std::shared_ptr<platform::ViewController> picker;
    if (seam.makeSelectCreditCardModalViewController)
        picker = seam.makeSelectCreditCardModalViewController(input, self);
    present(picker, "RQSelectCreditCardModalViewController");
    m_paymentPicker = presentedViewController();
}

// A choice ends in one of two ways. A usable profile goes into the request, the delegate is told
// and the picker closes. An expired credit card leaves the request's card as it is and opens the
// editor, with the rewards preference set aside for the renewal.
void RQConfirmViewController::selectCreditCardModalViewControllerDidSelectPaymentProfile(platform::ViewController& picker,
    const std::shared_ptr<RQPaymentProfile>& profile, std::uint32_t rewardsPreference, const std::shared_ptr<RQExpenseInfo>& expenseInfo)
{
    const auto& paymentInfo = m_tripRequestInfo ? m_tripRequestInfo->paymentInfo() : nullptr;
    // Written before the expiry check, so the expense choice is kept even when the card is not
    // taken.
    if (expenseInfo && paymentInfo)
        paymentInfo->setExpenseInfo(expenseInfo);
    if (profile && profile->isExpired() && std::dynamic_pointer_cast<RQCreditCardPaymentProfile>(profile)) {
        // An expired card is not taken: its editor opens over the picker, and a renewal comes back
        // through paymentProfileViewControllerDidSelectPaymentProfile.
        m_pendingRewardsPreference = rewardsPreference;
        auto pickerRef = std::static_pointer_cast<platform::ViewController>(picker.shared_from_this());
        if (!picker.presentedViewController()) {
            openExpiredCardEditor(pickerRef, profile);
            return;
        }
        // The choice came with a memo saved over the picker, which closes once this returns; nothing
        // can be presented over a presented screen, so the editor opens on the next turn, over the
        // picker if it is still up.
        platform::dispatchAsyncMain([weakSelf = weak_from_this(), weakPicker = std::weak_ptr(pickerRef), profile] {
            // This screen and the picker are captured weakly and may both be gone by now; the
            // profile is held by the block.
            auto self = std::static_pointer_cast<RQConfirmViewController>(weakSelf.lock());
            auto picker = weakPicker.lock();
            if (self && picker && picker->presentingViewController() && !picker->isBeingDismissed())
                self->openExpiredCardEditor(picker, profile);
        });
        return;
    }
    if (paymentInfo) {
        // The payment row observes this object, so setting the profile already updates its tabs
        // and setting the preference selects one of them.
        paymentInfo->setPaymentProfile(profile);
        paymentInfo->setRewardsPreference(rewardsPreference);
    }
    // Told after the payment info is set: a card whose tabs show makes the row 35 higher, and the
    // delegate should read the new height. The protector keeps this screen alive for the dismissal
    // below, whatever the delegate does.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->confirmViewControllerBottomControlHeightChanged(*this);
    dismissPresented();
}

// The picker must not be presenting anything when this is called. One caller checks that directly,
// the other waits for the next turn of the main loop.
void RQConfirmViewController::openExpiredCardEditor(
    const std::shared_ptr<platform::ViewController>& picker, const std::shared_ptr<RQPaymentProfile>& profile)
{
    auto self = std::static_pointer_cast<RQConfirmViewController>(shared_from_this());
    auto& seam = RQConfirmScreenSeam::shared();
    std::shared_ptr<platform::ViewController> editor;
    if (seam.makePaymentProfileViewController)
        editor = seam.makePaymentProfileViewController(profile, self);
    present(editor, "RQCreditCardViewController", picker);
    // The editor was presented by the picker, so it is found there and not through this screen.
    m_cardEditor = picker->presentedViewController();
}

// Goes straight into the request while the picker stays open. Without a request or payment info
// the switch has no effect here.
void RQConfirmViewController::selectCreditCardModalViewControllerDidToggleCreditsOn(platform::ViewController&, bool on)
{
    if (m_tripRequestInfo && m_tripRequestInfo->paymentInfo())
        m_tripRequestInfo->paymentInfo()->setUseCredits(on);
}

void RQConfirmViewController::selectCreditCardModalViewControllerDidToggleExpenseServiceOn(platform::ViewController&, bool on)
{
    // The switch changes an expense info that already exists; it does not make one.
    const auto& paymentInfo = m_tripRequestInfo ? m_tripRequestInfo->paymentInfo() : nullptr;
    if (paymentInfo && paymentInfo->expenseInfo())
        paymentInfo->expenseInfo()->setExpensingTrip(on);
}

void RQConfirmViewController::selectCreditCardModalViewControllerDidSelectPaymentProfile(RQSelectCreditCardModalViewController& picker,
    const std::shared_ptr<RQPaymentProfile>& profile, std::uint32_t rewardsPreference, const std::shared_ptr<RQExpenseInfo>& expenseInfo)
{
    // The cast to the base class picks the other overload. Without it this method would call
    // itself without end. The two methods below work the same way.
    selectCreditCardModalViewControllerDidSelectPaymentProfile(static_cast<platform::ViewController&>(picker), profile, rewardsPreference, expenseInfo);
}

void RQConfirmViewController::selectCreditCardModalViewControllerDidToggleCreditsOn(RQSelectCreditCardModalViewController& picker, bool on)
{
    selectCreditCardModalViewControllerDidToggleCreditsOn(static_cast<platform::ViewController&>(picker), on);
}

void RQConfirmViewController::selectCreditCardModalViewControllerDidToggleExpenseServiceOn(RQSelectCreditCardModalViewController& picker, bool on)
{
    selectCreditCardModalViewControllerDidToggleExpenseServiceOn(static_cast<platform::ViewController&>(picker), on);
}

void RQConfirmViewController::paymentProfileViewControllerDidSelectPaymentProfile(
    platform::ViewController&, const std::shared_ptr<RQPaymentProfile>& renewed)
{
    // The renewed card is the rider's choice: it goes into the request with the picker's rewards
    // preference, as a card chosen in the picker would.
    const auto& paymentInfo = m_tripRequestInfo ? m_tripRequestInfo->paymentInfo() : nullptr;
    // Without a renewed card or a payment info nothing is written and the screens just close.
    // m_pendingRewardsPreference was set when the expired card was chosen, just before its editor
    // opened.
    if (renewed && paymentInfo) {
        paymentInfo->setPaymentProfile(renewed);
        paymentInfo->setRewardsPreference(m_pendingRewardsPreference);
        auto protector = shared_from_this();
        if (auto delegate = m_delegate.lock())
            delegate->confirmViewControllerBottomControlHeightChanged(*this);
    }
    dismissPresented();
}

void RQConfirmViewController::paymentProfileViewControllerDidDeletePaymentProfile(
    platform::ViewController& editor, const std::shared_ptr<RQPaymentProfile>&)
{
    // Only the editor goes: the rider chooses again in the picker.
    m_cardEditor.reset();
    // Dismissed through the editor itself, since dismissPresented would take the picker away as
    // well.
    editor.dismissViewControllerAnimated(platform::Animated::Yes);
}

// The result makes no difference here: whatever it is, the prompt closes.
void RQConfirmViewController::noAccountViewControllerDidFinishWithResult(platform::ViewController&, int)
{
    dismissPresented();
}

void RQConfirmViewController::modalPromoCodeViewControllerDidSubmitPromoCode(platform::ViewController&, const std::string&)
{
    // The code was applied to the account; the request's own code stays as it is.
    dismissPresented();
}

// Passes the destination on and leaves the fare estimate open, unlike the answers that end in
// dismissPresented.
void RQConfirmViewController::fareEstimateViewControllerDidSelectLocation(
    platform::ViewController&, const std::shared_ptr<RQLocation>& location)
{
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->confirmViewControllerDidSetDestination(*this, location);
}

void RQConfirmViewController::confirmPickupViewFareEstimate(RQConfirmPickupView& row)
{
    // A dimmed button still sends its tap. For a product without estimates the rider gets a notice
    // with its name, and neither the event nor the estimate screen follows.
    if (!row.enableFareEstimateButton()) {
        const std::string name = m_vehicleView ? m_vehicleView->shortDescription().value_or("") : "";
        RQAlertController::alertControllerWithTitle("", RQSharedLocalizationRider()->localizationForStringKey("fare_estimate_not_supported", { name }), 0)->show();
        return;
    }
    RQAnalyticsRiderSeam::shared().registerEvent(RQAnalyticsEventType::Tap, "search_dropoff_open_fare_estimate");
    auto self = std::static_pointer_cast<RQConfirmViewController>(shared_from_this());
    RQConfirmScreenSeam::FareQuoteInput input;
    // Without a trip request the locations and the payment info stay empty, and the estimate still
    // opens.
    if (m_tripRequestInfo) {
        input.locationSearch = m_tripRequestInfo->locationSearch();
        input.paymentInfo = m_tripRequestInfo->paymentInfo();
        input.pickupLocation = m_tripRequestInfo->pickupLocation();
        input.dropoffLocation = m_tripRequestInfo->destinationLocation();
    }
    input.token = RQPersonWithCredentials::sharedInstance()->token();
    // The identifier is a JSON value and is read as a number only after the type test; a string
    // identifier leaves vehicleViewID empty.
    if (m_vehicleView && m_vehicleView->identifier() && m_vehicleView->identifier()->is_number_integer())
        input.vehicleViewID = m_vehicleView->identifier()->get<std::int64_t>();
    input.fareID = m_fareID;
    auto& seam = RQConfirmScreenSeam::shared();
    std::shared_ptr<platform::ViewController> flow;
    if (seam.makeFareQuoteFlowViewController)
        flow = seam.makeFareQuoteFlowViewController(input, self);
    present(flow, "RQFareQuoteFlowViewController");
}

// Only the ride-now state takes the guest's way here. A rider in the Apple Pay state, who gets the
// no-account prompt for the payment choice, enters a code in the modal like a registered one.
void RQConfirmViewController::confirmPickupViewApplyPromo(RQConfirmPickupView&)
{
    auto& seam = RQConfirmScreenSeam::shared();
    if (RQSharedRider()->registrationStatus() == kRQRegistrationStatusRideNow) {
        if (seam.displayPromoAlertWithTripRequestInfo)
            seam.displayPromoAlertWithTripRequestInfo(m_tripRequestInfo);
        else
            present(nullptr, "RQPromoCodeAlertController");
        return;
    }
    auto self = std::static_pointer_cast<RQConfirmViewController>(shared_from_this());
    std::shared_ptr<platform::ViewController> entry;
    if (seam.makeModalPromoCodeViewController)
        entry = seam.makeModalPromoCodeViewController(1, self);
    present(entry, "RQModalPromoCodeViewController");
}

void RQConfirmViewController::tosButtonPressed()
{
    auto self = std::static_pointer_cast<RQConfirmViewController>(shared_from_this());
    auto& seam = RQConfirmScreenSeam::shared();
    std::shared_ptr<platform::ViewController> page;
    if (seam.makeTermsViewController)
        page = seam.makeTermsViewController(self);
    if (page) {
        // Asking for the view loads it, so the changes to the title bar come after the page's own
        // loading and are not undone by it.
        page->view()->setBackgroundColor(RQColor::tavoGrey20());
        // A page of another class, or one without a title bar, is shown as it is.
        if (auto kit = std::dynamic_pointer_cast<RQViewController>(page); kit && kit->titleBar()) {
            // With this delegate a tap on the right button arrives in
            // rightTitleBarButtonTouchUpInside, which closes the page. The left button is hidden
            // because the page is the first in its navigation controller and has nothing to go
            // back to.
            kit->titleBar()->setDelegate(std::static_pointer_cast<RQTitleBarDelegate>(self));
            kit->titleBar()->setLeftButtonVisible(false);
            kit->titleBar()->setRightButtonVisible(true);
            if (auto close = kit->titleBar()->rightButton()) {
                close->setImage(platform::Image::named("close_black.png"), platform::ControlState::Normal);
                close->setImage(platform::Image::named("close_blue.png"), platform::ControlState::Highlighted);
                // Without a highlighted background the press shows in the picture alone, black
                // turning to blue.
                close->setBackgroundImage(nullptr, platform::ControlState::Highlighted);
            }
        }
        page = RQNavigationController::create(page, RQNavigationController::kBackgroundNone);
    }
    present(page, "RQTermsViewController");
}

void RQConfirmViewController::didCloseModalViewController(RQModalViewController&)
{
    dismissPresented();
}

void RQConfirmViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    dismissPresented();
}

} // namespace rider
