/*
 * Drives one sign-up form made of two child views that share a single RQAccountInfo. viewDidLoad
 * builds the views transparent and fills them from the account, and showViews later fades them in
 * and sets the focus. Both the title bar button and the last input end in performValidation, which
 * writes the rows back to the account before it asks the service; handleSuccess then sorts the
 * answer into an alert, marked rows or the next screen, which gets the same account object.
 * Leaving goes through cancelSignUp, whose clean-up waits for the fade-out. Delayed work that
 * touches the controller holds it weakly and locks it again when it runs.
 */
#include "rider/Account/RQVerifyAccountViewController.h"

#include "rider/Account/RQAccountInfo.h"
#include "rider/Account/RQAccountValidation.h"
#include "rider/Account/RQLinkCardViewController.h"
#include "rider/Account/RQProfilePhotoPicking.h"
#include "rider/Account/RQSignUpScreens.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Networking/RQDispatchResponse.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQInput.h"
#include "rider/UI/RQPhoneNumberFormatter.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace rider {

namespace {

// Used above the profile form and again between the two forms. If the bar is H high and the views
// keep the frames they are given, the profile form spans H + 15 to H + 95 and the account form
// starts at H + 110.
constexpr double kFormGap = 15;
constexpr double kFormHeight = 80;
// Distance from the bottom edge of the view up to the top of the error banner, which puts that top
// 40 points above a keyboard of kKeyboardHeight.
constexpr double kBannerBottomRoom = RQSignUpScreens::kKeyboardHeight + 40;
constexpr auto kVerifyAppearDelay = std::chrono::milliseconds(100);

} // namespace

std::shared_ptr<RQVerifyAccountViewController> RQVerifyAccountViewController::create(std::shared_ptr<RQAccountInfo> account)
{
    return std::make_shared<RQVerifyAccountViewController>(std::move(account));
}

RQVerifyAccountViewController::RQVerifyAccountViewController(std::shared_ptr<RQAccountInfo> account)
    : m_accountInfo(std::move(account))
{
}

RQVerifyAccountViewController::~RQVerifyAccountViewController() = default;

// Needs both child views, so it can be called only once viewDidLoad has made them. The same holds
// for fieldsEmpty.
bool RQVerifyAccountViewController::fieldsComplete() const
{
    return m_createAccountView->fieldsComplete() && m_createProfileView->fieldsComplete();
}

// Not the opposite of fieldsComplete: if one form reports empty and the other complete, both
// methods return false. Such a form can neither be sent nor be left without a question.
bool RQVerifyAccountViewController::fieldsEmpty() const
{
    return m_createAccountView->fieldsEmpty() && m_createProfileView->fieldsEmpty();
}

void RQVerifyAccountViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    auto bar = titleBar();
    RQSignUpScreens::configureTitleBar(*bar, weakAs<RQVerifyAccountViewController>(), "verify_account", "next", "signUp4");
    // The bar and both forms start at alpha 0 and stay invisible until showViews fades the three
    // of them to 1 together.
    bar->setAlpha(0);
    RQSignUpScreens::addGridBackground(*view());
    const double w = view()->bounds().size.width;

    // Made before the account form, whose top edge is computed from this view's frame.
    m_createProfileView = RQCreateProfileView::create({ 0, RQTitleBar::height() + kFormGap, w, kFormHeight });
    m_createProfileView->setDelegate(weakAs<RQVerifyAccountViewController>());
    m_createProfileView->setAlpha(0);
    m_createProfileView->firstNameInput()->setValueText(m_accountInfo->firstName().value_or(""));
    m_createProfileView->lastNameInput()->setValueText(m_accountInfo->lastName().value_or(""));
    m_createProfileView->inputTableView()->refresh();
    // An absent URL and an empty one both skip the load. The download can finish after the rider
    // has picked a photo, so the callback tests profileImage again at that moment rather than
    // relying on the state at the start.
    if (const auto& picture = m_accountInfo->pictureURL(); picture && !picture->empty()) {
        platform::ImageLoader::shared()->load(*picture, {},
            [weak = weakAs<RQVerifyAccountViewController>()](const platform::ImageLoadResult& result) {
                auto self = weak.lock();
                // Only shown: the identity's picture is not the rider's photo until one is picked.
                if (self && result.outcome == platform::ImageLoadResult::Outcome::Loaded && !self->m_accountInfo->profileImage())
                    self->m_createProfileView->pictureImageView()->setImage(result.image);
            });
    }
    view()->addSubview(m_createProfileView);

    m_createAccountView = RQCreateAccountView::create({ 0, m_createProfileView->frame().maxY() + kFormGap, w, kFormHeight });
    m_createAccountView->setDelegate(weakAs<RQVerifyAccountViewController>());
    m_createAccountView->setAlpha(0);
    auto email = m_createAccountView->emailInput();
    auto phone = m_createAccountView->phoneInput();
    email->setValueText(m_accountInfo->email().value_or(""));
    // The order matters: e-mail is index 0 and mobile is index 1. showViews and the country choice
    // both focus index 1 and would land on another row if this list changed.
    m_createAccountView->inputTableView()->setInputs({ email, phone });
    m_createAccountView->infoLabel()->setHidden(true);
    view()->addSubview(m_createAccountView);
    // The forms were added after the bar and would otherwise lie above it.
    view()->bringSubviewToFront(*bar);
}

void RQVerifyAccountViewController::viewDidAppear(bool animated)
{
    RQViewController::viewDidAppear(animated);
    showViews();
}

// Works in two delayed steps, first the wait and then the fade. The weak pointer is locked again
// in each, because the screen can go away during either of them.
void RQVerifyAccountViewController::showViews()
{
    platform::dispatchAfterMain(kVerifyAppearDelay, [weak = weakAs<RQVerifyAccountViewController>()] {
        auto self = weak.lock();
        if (!self)
            return;
        platform::Accessibility::post(platform::AccessibilityNotification::ScreenChanged, self->m_createAccountView);
        RQSignUpScreens::fade({ self->m_createAccountView, self->m_createProfileView, self->titleBar() }, 1, [weak] {
            auto self = weak.lock();
            if (!self)
                return;
            // The mobile row is the one input that viewDidLoad does not prefill from the account,
            // so typing starts there.
            self->m_createAccountView->inputTableView()->becomeFirstResponderWithIndex(1);
            // Taken when the fade has ended, so the delay and the animation do not count towards
            // the time spent on the form.
            self->m_accountInfo->setSignupStartDate(platform::Clock::current().now());
        });
    });
}

// One incomplete form is enough to disable the button, so the other form need not be asked.
void RQVerifyAccountViewController::createAccountViewNeedsToCompleteFields(RQCreateAccountView&)
{
    RQSignUpScreens::setNextEnabled(titleBar(), false);
}

void RQVerifyAccountViewController::createProfileViewNeedsToCompleteFields(RQCreateProfileView&)
{
    RQSignUpScreens::setNextEnabled(titleBar(), false);
}

// This form being complete says nothing about the profile form, so both are asked before the
// button is enabled.
void RQVerifyAccountViewController::createAccountViewDidCompleteFields(RQCreateAccountView&)
{
    RQSignUpScreens::setNextEnabled(titleBar(), fieldsComplete());
}

void RQVerifyAccountViewController::createProfileViewDidCompleteFields(RQCreateProfileView&, bool)
{
    // The return key on the last name never starts the validation here.
    RQSignUpScreens::setNextEnabled(titleBar(), fieldsComplete());
}

void RQVerifyAccountViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    performValidation();
}

// This path does not pass through the title bar button, so it can arrive while the profile form is
// still incomplete. performValidation therefore checks the fields itself.
void RQVerifyAccountViewController::createAccountViewDidCompleteLastInput(RQCreateAccountView&)
{
    performValidation();
}

// Copies the rows into the account first and then sends the account's values, not the rows' text.
// The account keeps what was typed even if the service turns it down, so a later attempt simply
// overwrites it.
void RQVerifyAccountViewController::performValidation()
{
    if (!fieldsComplete()) {
        RQSignUpScreens::showMissingFieldsAlert();
        return;
    }
    auto email = m_createAccountView->emailInput();
    auto phone = m_createAccountView->phoneInput();
    m_accountInfo->setFirstName(m_createProfileView->firstNameInput()->valueText());
    m_accountInfo->setLastName(m_createProfileView->lastNameInput()->valueText());
    m_accountInfo->setEmail(email->valueText());
    m_accountInfo->setMobileCountryIso2(phone->mobileCountryIso2());
    // Trimmed with the country selected in the same row, which is stored next to it, so the number
    // and the country sent to the service belong together.
    m_accountInfo->setMobile(RQPhoneNumberFormatter::trimPhoneNumber(phone->valueText(), phone->mobileCountryIso2()));
    // Marks left by an earlier answer are cleared before the new request; otherwise a corrected
    // row would still look wrong. The casts give both inputs one element type, which the braced
    // list needs.
    for (const auto& input : { std::static_pointer_cast<RQInput>(email), std::static_pointer_cast<RQInput>(phone) }) {
        input->setShowError(false);
        input->setShowErrorIcon(false);
    }
    m_createAccountView->inputTableView()->refresh();
    m_createAccountView->infoLabel()->setAlpha(1);
    // The pointer is reset as well as the view removed, because cancelSignUp takes a non-null
    // m_errorView to be a banner on screen.
    if (m_errorView) {
        m_errorView->removeFromSuperview();
        m_errorView.reset();
    }
    RQPaymentWindowSeam::shared().showLoading(localized("validating"));
    std::weak_ptr<RQVerifyAccountViewController> weak = weakAs<RQVerifyAccountViewController>();
    RQServiceRider::sharedInstance()->validateAccountWithEmail(m_accountInfo->email(), m_accountInfo->mobile(),
        m_accountInfo->mobileCountryIso2(), std::nullopt, RQUserLocation::sharedInstance()->location(),
        {},
        [weak](const RQDispatchResponse& response) {
            // Comes before the weak lock, so the loading indicator goes away even if this screen
            // no longer exists.
            RQPaymentWindowSeam::shared().hideLoading();
            // A response without JSON is passed on as an empty object, which leaves it to
            // RQAccountValidation::read to classify it.
            if (auto self = weak.lock())
                self->handleSuccess(response.json ? *response.json : platform::Json::object());
        },
        // Without an answer the rider would not know why nothing happened.
        [](const RQDispatchResponse&) {
            // Nothing is captured here: the indicator and the alert belong to the shared window,
            // so they work whether or not the screen is still there.
            auto& window = RQPaymentWindowSeam::shared();
            window.hideLoading();
            window.showNetworkErrorAlert();
        });
}

// Reaching this method means only that the service answered. The answer may still be a refusal or
// a list of field errors, and just the Clean case moves on.
void RQVerifyAccountViewController::handleSuccess(const platform::Json& json)
{
    const auto answer = RQAccountValidation::read(json);
    switch (answer.kind) {
    case RQAccountValidation::Kind::Nothing:
        return;
    case RQAccountValidation::Kind::Refused:
        RQAlertController::alertControllerWithTitle(answer.message.value_or(localized("network_error")), "", 0)->show();
        return;
    case RQAccountValidation::Kind::FieldErrors:
        // Tested before the rows are marked, so it wins over other field errors. If the e-mail has
        // an account and the mobile is refused too, the rider sees only this alert, with no marked
        // row and no banner.
        if (RQAccountValidation::emailHasAccount(answer.data)) {
            auto alert = RQAlertController::alertControllerWithTitle(
                localized("email_exist_error_title"), localized("email_exist_error_message"), 0);
            alert->addAction(RQAlertAction::actionWithTitle(localized("cancel"), 1, nullptr));
            // The address handed to the delegate is the one performValidation stored in the
            // account, not the text in the row at the time of the tap.
            alert->addAction(RQAlertAction::actionWithTitle(localized("sign_in_title"), 2,
                [weak = weakAs<RQVerifyAccountViewController>()](RQAlertAction&) {
                    auto self = weak.lock();
                    if (auto delegate = self ? self->delegate() : nullptr)
                        delegate->verifyAccountViewControllerRequiresSignInWithEmail(*self, self->m_accountInfo->email());
                    return true;
                }));
            alert->show();
            return;
        }
        handleFormValidationErrors(answer.data);
        return;
    case RQAccountValidation::Kind::Clean:
        // Must come before the push, because the card screen receives this same account object and
        // should find it already updated.
        m_accountInfo->updateWithValidationData(answer.data);
        // The social road always goes on to the card step.
        if (auto navigation = navigationController())
            navigation->pushViewController(RQLinkCardViewController::create(m_accountInfo), platform::Animated::Yes);
        return;
    }
}

// Only "email" and "mobile" mark a row here. The banner is given the whole set of fields, so it is
// not limited to those two.
void RQVerifyAccountViewController::handleFormValidationErrors(const platform::Json& fields)
{
    auto email = m_createAccountView->emailInput();
    auto phone = m_createAccountView->phoneInput();
    if (RQAccountValidation::refuses(fields, "email")) {
        email->setShowError(true);
        email->setShowErrorIcon(true);
    }
    if (RQAccountValidation::refuses(fields, "mobile")) {
        phone->setShowError(true);
        phone->setShowErrorIcon(true);
    }
    m_createAccountView->inputTableView()->refresh();
    m_createAccountView->infoLabel()->setAlpha(0);
    // The pointer is overwritten next. An earlier banner still in the view would then stay on
    // screen with no member left to remove it.
    if (m_errorView)
        m_errorView->removeFromSuperview();
    m_errorView = RQProfileErrorView::create(RQAccountValidation::completionMessages(fields));
    m_errorView->setDelegate(weakAs<RQVerifyAccountViewController>());
    // Only the vertical position changes; x, width and height stay as create set them. In a view
    // 800 high with a keyboard height of K, the banner's top lands at 760 - K.
    auto frame = m_errorView->frame();
    frame.origin.y = view()->bounds().size.height - kBannerBottomRoom;
    m_errorView->setFrame(frame);
    view()->addSubview(m_errorView);
}

void RQVerifyAccountViewController::profileErrorViewDidTapHeaderButton(RQProfileErrorView&)
{
    m_createAccountView->resignFirstResponder();
}

// This controller takes two roles for the list: the modal delegate hears that it was closed, the
// delegate hears which country was chosen.
void RQVerifyAccountViewController::createAccountViewDidClickCountrySelector(RQCreateAccountView&)
{
    auto picker = RQCountryListViewController::create();
    picker->setModalDelegate(weakAs<RQVerifyAccountViewController>());
    picker->setDelegate(weakAs<RQVerifyAccountViewController>());
    presentViewController(picker, platform::Animated::Yes);
}

// The typed number is emptied along with the change, since performValidation would otherwise trim
// digits entered for the former country by the rules of the new one.
void RQVerifyAccountViewController::countryListViewControllerDidSelectCountryWithISO2(
    RQCountryListViewController&, const std::string& iso2)
{
    m_createAccountView->setMobileCountry(iso2);
    if (auto phone = m_createAccountView->phoneInput())
        phone->setValueText("");
    m_createAccountView->inputTableView()->refresh();
    // The form is back in the window only once the list has gone: the mobile row takes the
    // keyboard then.
    dismissViewControllerAnimated(platform::Animated::Yes, [weak = weakAs<RQVerifyAccountViewController>()] {
        if (auto self = weak.lock())
            self->m_createAccountView->inputTableView()->becomeFirstResponderWithIndex(1);
    });
}

// Closing the list without a choice leaves the country and the typed number as they were.
void RQVerifyAccountViewController::didCloseModalViewController(RQModalViewController&)
{
    dismissViewControllerAnimated(platform::Animated::Yes);
}

void RQVerifyAccountViewController::createProfileViewDidClickEditPicture(RQCreateProfileView&)
{
    m_createProfileView->resignFirstResponder();
    RQProfilePhotoPicking::pick(*this, [weak = weakAs<RQVerifyAccountViewController>()](std::shared_ptr<platform::Image> photo) {
        if (auto self = weak.lock()) {
            // The view gets its share of the pointer before it is moved into the account; in the
            // other order the view would be handed a null image. Once the account holds a photo, a
            // late identity picture is ignored.
            self->m_createProfileView->pictureImageView()->setImage(photo);
            self->m_accountInfo->setProfileImage(std::move(photo));
        }
    });
}

// The rider is asked to confirm unless both forms report that they are empty.
void RQVerifyAccountViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (fieldsEmpty()) {
        cancelSignUp();
        return;
    }
    RQSignUpScreens::confirmCancel([weak = weakAs<RQVerifyAccountViewController>()] {
        if (auto self = weak.lock())
            self->cancelSignUp();
    });
}

// Fades first and does the rest in the completion, so the delegate hears of the cancel only when
// nothing of the form is visible any more.
void RQVerifyAccountViewController::cancelSignUp()
{
    std::vector<std::shared_ptr<platform::View>> views { titleBar(), m_createAccountView, m_createProfileView };
    if (m_errorView)
        views.push_back(m_errorView);
    RQSignUpScreens::fade(views, 0, [weak = weakAs<RQVerifyAccountViewController>()] {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_createAccountView->resignFirstResponder();
        auto filled = [](const std::shared_ptr<RQInput>& input) { return input && !input->valueText().empty(); };
        // Passes on only whether a row holds text, never the text itself. The flags that do not
        // come from one of the four rows are constantly false on this screen.
        RQSharedAnalyticsRider()->logSignUpCancel(filled(self->m_createProfileView->firstNameInput()),
            filled(self->m_createProfileView->lastNameInput()), filled(self->m_createAccountView->emailInput()), false,
            filled(self->m_createAccountView->phoneInput()), false, false, false, false);
        // Done before the delegate is told, because the account is shared and can outlive this
        // screen.
        self->m_accountInfo->forgetSecrets();
        if (auto delegate = self->delegate())
            delegate->verifyAccountViewControllerDidClickCancel(*self);
    });
}

} // namespace rider
