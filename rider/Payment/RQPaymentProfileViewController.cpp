/*
 * Runs the detail screen of a payment profile through its view mode, edit mode and deletion.
 * setEditing() is the switch between the modes: it updates m_editing and calls the enter or exit
 * hook, which sets the title bar and fades the delete controls. Before the view is loaded it only
 * records the wish, which viewWillAppear() carries out. A confirmed deletion goes to the service,
 * and its answer returns through a block that holds the screen weakly. Success pops the screen and
 * tells the delegate; a refusal or network failure leaves the mode as it was, so the rider can try
 * again.
 */
#include "rider/Payment/RQPaymentProfileViewController.h"

#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/Payment/RQCreditCardPaymentProfile.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQApiAnswerEntries.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Payment/RQAlipayViewController.h"
#include "rider/Payment/RQAmexCreditCardViewController.h"
#include "rider/Payment/RQCreditCardViewController.h"
#include "rider/Payment/RQDelegatePaymentProfileViewController.h"
#include "rider/Payment/RQPayPalPaymentProfileViewController.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/Payment/RQPaytmPaymentProfileViewController.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/TextAdditions.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

#include <typeinfo>

namespace rider {

namespace {

constexpr auto kPaymentProfileFadeDuration = std::chrono::milliseconds(150);
constexpr unsigned kPaymentProfileDeleteButtonStyle = 2;
constexpr unsigned kPaymentProfileSaveButtonStyle = 16;
constexpr unsigned kPaymentProfileEditButtonStyle = 15;
constexpr std::uint32_t kPaymentProfileAlertActionDefault = 0;
constexpr std::uint32_t kPaymentProfileAlertActionCancel = 3;

std::string paymentProfileUpper(const std::string& key)
{
    return platform::Locale::current().uppercaseString(localized(key));
}

void paymentProfileRegisterTap(const char* name)
{
    RQSharedAnalyticsRider()->registerEvent(RQAnalyticsEventComponents::tapEventWithName(name));
}

void paymentProfileRegisterImpression(const char* name)
{
    RQSharedAnalyticsRider()->registerEvent(
        RQAnalyticsEventComponents::componentsWithType(RQAnalyticsEventType::Impression, name)->analyticsDataEvent());
}

// An absent list counts as not more than one, so deletion is offered only when a second profile is
// known to exist.
bool riderHasMoreThanOnePaymentProfile()
{
    const auto& profiles = RQSharedRider()->paymentProfiles();
    return profiles && profiles->size() > 1;
}

} // namespace

std::shared_ptr<RQPaymentProfileViewController> RQPaymentProfileViewController::paymentProfileViewControllerForProfile(
    const std::shared_ptr<RQPaymentProfile>& profile)
{
    if (!profile)
        return nullptr;
    // typeid on a reference to a polymorphic object gives the object's real class. The comparisons
    // are therefore exact: a class derived from one of these kinds does not match and falls
    // through to the tests below.
    const RQPaymentProfile& held = *profile;
    const std::type_info& kind = typeid(held);
    if (kind == typeid(RQDelegatePaymentProfile))
        return RQDelegatePaymentProfileViewController::create(profile);
    if (kind == typeid(RQPayPalPaymentProfile))
        return RQPayPalPaymentProfileViewController::create(profile);
    if (kind == typeid(RQPaytmPaymentProfile))
        return RQPaytmPaymentProfileViewController::create(profile);
    if (kind == typeid(RQAlipayPaymentProfile))
        return RQAlipayViewController::create(profile);
    // An American Express card shows its issuer's rewards below the card.
    if (kind == typeid(RQAmexPaymentProfile))
        return RQAmexCreditCardViewController::create(std::static_pointer_cast<RQAmexPaymentProfile>(profile));
    // Unlike the tests above, this one also accepts classes derived from the card profile. A card
    // kind that needs its own screen must be tested before it.
    if (auto card = std::dynamic_pointer_cast<RQCreditCardPaymentProfile>(profile))
        return RQCreditCardViewController::create(card);
    // A plain profile of an unknown kind and the Apple Pay profile.
    return create(profile);
}

std::shared_ptr<RQPaymentProfileViewController> RQPaymentProfileViewController::create(std::shared_ptr<RQPaymentProfile> profile)
{
    // The screen has to be owned by a shared_ptr, because the title bar delegate, the fades and
    // the service blocks take shared or weak references from it.
    return std::make_shared<RQPaymentProfileViewController>(std::move(profile));
}

RQPaymentProfileViewController::RQPaymentProfileViewController(std::shared_ptr<RQPaymentProfile> profile)
    : m_paymentProfile(std::move(profile))
{
}

RQPaymentProfileViewController::~RQPaymentProfileViewController() = default;

void RQPaymentProfileViewController::setEditing(bool editing)
{
    // The labels and buttons the hooks touch are made in viewDidLoad(), so before that only the
    // wish is kept and m_editing stays false.
    if (!isViewLoaded()) {
        m_loadedInEditMode = editing;
        return;
    }
    // Repeating the current mode runs no hook, so an override sees real changes only when called
    // from here.
    if (m_editing == editing)
        return;
    // Set before the hook runs, because the end of a fade reads it to decide whether the delete
    // controls may be hidden.
    m_editing = editing;
    if (editing)
        viewDidEnterEditMode();
    else
        viewDidExitEditMode();
}

// Empty text is turned into no value, so a caller can move on to its next source with a plain
// test.
std::optional<std::string> RQPaymentProfileViewController::serviceText(const platform::Json* object, const char* key)
{
    auto text = RQApiAnswerText(object, key);
    return text && !text->empty() ? text : std::nullopt;
}

bool RQPaymentProfileViewController::wasPresentedModally() const
{
    const auto presenting = presentingViewController();
    // Having a presenter is not enough: if the presenter is showing another screen, such as a
    // container around this one, the answer is false.
    return presenting && presenting->presentedViewController().get() == this;
}

void RQPaymentProfileViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    auto& bar = *titleBar();
    bar.setDelegate(std::dynamic_pointer_cast<RQTitleBarDelegate>(shared_from_this()));
    bar.setShowTavoLogo(false, false);
    bar.setTitle(paymentProfileUpper("payment"), false);
    bar.setLeftButtonVisible(true);
    bar.setRightButtonVisible(true);
    if (auto left = bar.leftButton()) {
        left->setTitle(paymentProfileUpper("back"));
        left->setAccessibilityIdentifier("paymentProfile.left");
    }
    if (auto right = bar.rightButton())
        right->setAccessibilityIdentifier("paymentProfile.right");

    auto& view = *this->view();
    const double viewWidth = view.bounds().width();
    m_accountNameLabel = platform::Label::create();
    m_accountNameLabel->setFrame({ 10, 75, viewWidth - 20, 20 });
    m_accountNameLabel->setTextAlignment(platform::TextAlignment::Center);
    m_accountNameLabel->setBackgroundColor(platform::Color::clear());
    m_accountNameLabel->setTextColor(RQColor::tavoBlack60());
    m_accountNameLabel->setFont(RQFont::narrowMedium15());
    m_accountNameLabel->setAdjustsFontSizeToFitWidth(true);
    m_accountNameLabel->setMinimumScaleFactor(0.7);
    m_accountNameLabel->setText(m_paymentProfile ? m_paymentProfile->accountName().value_or("") : "");
    m_accountNameLabel->setAccessibilityIdentifier("paymentProfile.accountName");
    view.addSubview(m_accountNameLabel);

    m_deleteButton = RQButton::buttonWithStyle(kPaymentProfileDeleteButtonStyle);
    m_deleteButton->setTitle(localized("delete_card"));
    m_deleteButton->setAccessibilityIdentifier("paymentProfile.delete");
    m_deleteButton->addTarget(this, &RQPaymentProfileViewController::deleteButtonTapped, platform::ControlEvent::TouchUpInside);
    view.addSubview(m_deleteButton);

    m_deleteInfoLabel = platform::Label::create();
    m_deleteInfoLabel->setBackgroundColor(platform::Color::clear());
    m_deleteInfoLabel->setFont(RQFont::narrowNews10());
    m_deleteInfoLabel->setTextColor(RQColor::tavoBlack40());
    m_deleteInfoLabel->setTextAlignment(platform::TextAlignment::Center);
    m_deleteInfoLabel->setNumberOfLines(0);
    m_deleteInfoLabel->setLineBreakMode(platform::LineBreakMode::WordWrap);
    m_deleteInfoLabel->setText(localized("delete_default_error_message"));
    m_deleteInfoLabel->setAccessibilityIdentifier("paymentProfile.deleteInfo");
    view.addSubview(m_deleteInfoLabel);
    // The account label ends at 75 + 20 = 95, so the controls start at 105. The call needs both
    // controls to exist, hence its place after they are made.
    placeDeleteControlsAt(m_accountNameLabel->frame().maxY() + 10);

    // Both controls start hidden and transparent, so the first edit mode can fade in the one that
    // applies.
    m_deleteButton->setHidden(true);
    m_deleteButton->setAlpha(0);
    m_deleteInfoLabel->setHidden(true);
    m_deleteInfoLabel->setAlpha(0);
}

// The button and the info label share the same top because only one of them is shown in edit mode.
// Before the controls exist only the value is stored.
void RQPaymentProfileViewController::placeDeleteControlsAt(double top)
{
    m_deleteControlsTop = top;
    if (!m_deleteButton)
        return;
    const double viewWidth = view()->bounds().width();
    m_deleteButton->setFrame({ 10, top, viewWidth - 20, RQButton::height() });
    // The label is first sized within the view's width less 40, for example 280 of 320. The later
    // calls may change its width, so the centring comes last: a final width of 200 gives x = (320
    // - 200) / 2 = 60.
    sizeHeightToFit(*m_deleteInfoLabel);
    m_deleteInfoLabel->setFrame({ 20, top, viewWidth - 40, m_deleteInfoLabel->frame().height() });
    m_deleteInfoLabel->sizeToFit();
    equalizeMaxNumberOfLines(*m_deleteInfoLabel, 2, 5);
    auto frame = m_deleteInfoLabel->frame();
    frame.origin.x = (viewWidth - frame.width()) / 2;
    frame.origin.y = top;
    m_deleteInfoLabel->setFrame(frame);
}

void RQPaymentProfileViewController::viewWillLayoutSubviews()
{
    RQViewController::viewWillLayoutSubviews();
    if (m_modalBackground)
        m_modalBackground->setFrame(view()->bounds());
}

void RQPaymentProfileViewController::viewWillAppear(bool animated)
{
    RQViewController::viewWillAppear(animated);
    // Checked on appearance, when the screen has its presenter. The picture goes in at index 0,
    // behind the controls, and the null test keeps later appearances from adding another.
    if (wasPresentedModally() && !m_modalBackground) {
        m_modalBackground = platform::ImageView::create(platform::Image::named("bg_profile.png"));
        m_modalBackground->setFrame(view()->bounds());
        m_modalBackground->setAutoresizingMask(
            platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
        view()->insertSubview(m_modalBackground, 0);
    }
    // The flag is not cleared here, so a screen that was set to edit before loading returns to
    // edit mode on each appearance. If it is still editing, setEditing() returns at once and the
    // hooks do not run again.
    if (m_loadedInEditMode) {
        setEditing(true);
        return;
    }
    // Coming back from a screen this one presented (the card screen's country picker) must not
    // drop the rider out of the edit look while the screen is still editing.
    if (m_editing)
        applyEditLook();
    else
        viewDidExitEditMode();
}

// Reached through setEditing(). A return to a screen that is still editing calls applyEditLook()
// directly, so the setup in an override is not repeated over what the rider has entered.
void RQPaymentProfileViewController::viewDidEnterEditMode()
{
    applyEditLook();
}

void RQPaymentProfileViewController::applyEditLook()
{
    auto& bar = *titleBar();
    if (auto left = bar.leftButton())
        left->setTitle(paymentProfileUpper("cancel"));
    if (auto right = bar.rightButton()) {
        right->setTitle(paymentProfileUpper("save"));
        right->setEnabled(true);
        right->setStyle(kPaymentProfileSaveButtonStyle);
    }
    // With a single profile the info label explains why it can't be deleted; with two or more the
    // swap puts the button in its place. The count is read on each call, so the choice follows the
    // rider's current list.
    std::shared_ptr<platform::View> shown = m_deleteInfoLabel;
    std::shared_ptr<platform::View> other = m_deleteButton;
    if (riderHasMoreThanOnePaymentProfile())
        std::swap(shown, other);
    other->setHidden(true);
    other->setAlpha(0);
    // Unhidden before the fade, since a change of alpha on a hidden view would not be seen.
    shown->setHidden(false);
    animate(true, kPaymentProfileFadeDuration, [shown] { shown->setAlpha(1); });
}

// Also called by viewWillAppear() when the screen appears in view mode, without an edit having
// ended. An override must therefore bear being called repeatedly and before any edit.
void RQPaymentProfileViewController::viewDidExitEditMode()
{
    applyViewLook();
}

void RQPaymentProfileViewController::applyViewLook()
{
    auto& bar = *titleBar();
    if (auto left = bar.leftButton())
        left->setTitle(paymentProfileUpper("back"));
    if (auto right = bar.rightButton()) {
        right->setTitle(paymentProfileUpper("edit"));
        right->setEnabled(true);
        right->setStyle(kPaymentProfileEditButtonStyle);
    }
    // The blocks share ownership of the two views, so the fade can finish after the screen has
    // gone. The screen itself is held weakly and is not kept alive by the animation.
    auto button = m_deleteButton;
    auto info = m_deleteInfoLabel;
    animate(true, kPaymentProfileFadeDuration,
        [button, info] {
            button->setAlpha(0);
            info->setAlpha(0);
        },
        [weak = weak_from_this(), button, info](bool) {
            auto self = std::static_pointer_cast<RQPaymentProfileViewController>(weak.lock());
            // A fade that ends after the rider went back into edit mode hides nothing.
            if (self && self->m_editing)
                return;
            // Hidden only once the fade has ended; doing it earlier would make the controls vanish
            // at once.
            button->setHidden(true);
            info->setHidden(true);
        });
}

void RQPaymentProfileViewController::viewDidSaveChanges()
{
    setEditing(false);
}

void RQPaymentProfileViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    // The same button means save in edit mode and edit in view mode, and m_editing tells which.
    // The base registers a tap only for edit.
    if (m_editing) {
        viewDidSaveChanges();
        return;
    }
    paymentProfileRegisterTap("edit_payment_profile_edit");
    setEditing(true);
}

void RQPaymentProfileViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    // The left button has three outcomes. A screen opened in edit mode is dismissed by its
    // presenter, with neither the exit nor the discard hook run; one switched to edit by the rider
    // returns to view mode; one in view mode is popped.
    if (m_editing) {
        if (m_loadedInEditMode) {
            if (auto presenting = presentingViewController())
                presenting->dismissViewControllerAnimated(platform::Animated::Yes);
            return;
        }
        // Edit mode ends first, so the discard hook runs with isEditing() already false and can
        // put the old values back into the view look.
        setEditing(false);
        viewDidDiscardChanges();
        return;
    }
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(platform::Animated::Yes);
}

void RQPaymentProfileViewController::deleteButtonTapped()
{
    // Counted again at the tap, because the rider's list may have changed since the button was
    // shown.
    if (!riderHasMoreThanOnePaymentProfile()) {
        RQAlertController::alertControllerWithTitle(localized("delete_default_error_title"),
            localized("delete_default_error_message"), 0)
            ->show();
        return;
    }
    auto alert = RQAlertController::alertControllerWithTitle("", localized("delete_card_confirm"), 0);
    alert->addAction(RQAlertAction::actionWithTitle(localized("cancel"), kPaymentProfileAlertActionCancel, [](RQAlertAction&) {
        paymentProfileRegisterTap("delete_payment_method_cancel");
        return true;
    }));
    // The alert can outlive the screen, so the action holds it weakly. If the screen has gone
    // nothing is deleted, but the tap is still registered.
    alert->addAction(RQAlertAction::actionWithTitle(localized("delete_card"), kPaymentProfileAlertActionDefault,
        [weak = weak_from_this()](RQAlertAction&) {
            if (auto self = std::static_pointer_cast<RQPaymentProfileViewController>(weak.lock()))
                self->deletePaymentProfile();
            paymentProfileRegisterTap("delete_payment_method_confirm");
            return true;
        }));
    paymentProfileRegisterImpression("delete_payment_method_are_you_sure");
    alert->show();
}

void RQPaymentProfileViewController::deletePaymentProfile()
{
    // A second confirmation while the first deletion runs sends nothing more.
    if (m_deleting)
        return;
    // Set before the hook and the request, and cleared by both deletionAnswered() and
    // deletionFailed(), so a later attempt is possible after either.
    m_deleting = true;
    paymentProfileWillBeDeleted();
    auto& seam = RQPaymentWindowSeam::shared();
    seam.showLoading(localized("deleting"));
    // The first block gets the service's answer, which may still be a refusal; the second runs
    // when the command fails. Both go through the weak wrapper, so a pending request does not keep
    // the screen alive.
    RQServiceRider::sharedInstance()->deleteCardForUUID(m_paymentProfile ? m_paymentProfile->uuid().value_or("") : "",
        RQUserLocation::sharedInstance()->location(), RQSharedRider()->token(), {},
        blockWhileScreenLives([](RQPaymentProfileViewController& self, const RQDispatchResponse& response) {
            self.deletionAnswered(response.json.get());
        }),
        blockWhileScreenLives([](RQPaymentProfileViewController& self, const RQDispatchResponse&) { self.deletionFailed(); }));
}

RQDispatchBlock RQPaymentProfileViewController::blockWhileScreenLives(ScreenAnswer answer)
{
    return [weak = weak_from_this(), answer = std::move(answer)](const RQDispatchResponse& response) {
        // While the screen lives, its handler hides the loading panel itself. The panel belongs to
        // the shared seam rather than to the screen, so without the other branch it would stay up
        // after the screen had gone.
        if (auto self = std::static_pointer_cast<RQPaymentProfileViewController>(weak.lock()))
            answer(*self, response);
        else
            RQPaymentWindowSeam::shared().hideLoading();
    };
}

void RQPaymentProfileViewController::deletionAnswered(const platform::Json* answer)
{
    m_deleting = false;
    auto& seam = RQPaymentWindowSeam::shared();
    seam.hideLoading();
    // Stays null when the answer is missing, is not an object or has no object under
    // "apiResponse"; each of these counts as a refusal. An empty "apiResponse" object is a
    // success, as only the presence of "error" matters.
    const platform::Json* apiResponse = nullptr;
    if (answer && answer->is_object()) {
        if (const auto found = answer->find("apiResponse"); found != answer->end() && found->is_object())
            apiResponse = &*found;
    }
    if (!apiResponse || apiResponse->contains("error")) {
        // The card is still on the account: the rider is told so, with the service's own words
        // when it gave any ("description" of a refusal, the error's "subhead" or "title").
        std::optional<std::string> message;
        // "description" is read from the top of the answer, the other texts from "data" inside
        // "apiResponse". With no description, an empty "subhead" and the title "Card in use", the
        // empty text is skipped and the rider reads "Card in use"; with none of them, the
        // localized general message.
        message = serviceText(answer, "description");
        if (!message && apiResponse) {
            const platform::Json* data = platform::jsonFind(*apiResponse, "data");
            message = serviceText(data, "subhead");
            if (!message)
                message = serviceText(data, "title");
        }
        showDeleteFailure(message.value_or(localized("service_error_message")));
        return;
    }
    auto protector = shared_from_this(); // The delegate may release this screen.
    seam.flashMessage(localized("success"), kRQPaymentFlashStyleSuccess);
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(platform::Animated::Yes);
    // Told only after a successful deletion, and after the pop has been requested. The screen
    // still holds the deleted profile, so the delegate can see which one it was. Without a
    // navigation controller nothing here closes the screen.
    if (auto delegate = m_delegate.lock())
        delegate->paymentProfileViewControllerDidDeletePaymentProfile(*this, m_paymentProfile);
    paymentProfileRegisterImpression("delete_payment_method_success");
}

void RQPaymentProfileViewController::showDeleteFailure(const std::string& message)
{
    RQPaymentWindowSeam::shared().flashMessage(localized("failure"), kRQPaymentFlashStyleFailure);
    RQAlertController::alertControllerWithTitle(localized("delete_default_error_title"), message, 0)->show();
}

// There is no answer to take words from here, so the network alert stands in for the service's
// message. The delegate is not told, and the profile stays on the screen.
void RQPaymentProfileViewController::deletionFailed()
{
    m_deleting = false;
    auto& seam = RQPaymentWindowSeam::shared();
    seam.hideLoading();
    seam.flashMessage(localized("failure"), kRQPaymentFlashStyleFailure);
    seam.showNetworkErrorAlert();
}

} // namespace rider
