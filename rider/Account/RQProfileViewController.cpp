/*
 * Fills one profile form from the shared rider and switches it between viewing and editing, with
 * the form's own editable flag as the only record of the mode. The title bar buttons read that
 * flag to choose between going back and cancelling, or between editing and saving. Saves, photo
 * uploads and link requests show the loading panel, go to the service, and come back through
 * callbacks that hold the screen weakly, so an answer may arrive after the screen has gone.
 * viewDidLoad must run first, because the other methods use the profile view it creates without
 * checking it. Leaving edit mode refills the form from the shared rider, which drops whatever was
 * typed but not saved.
 */
#include "rider/Account/RQProfileViewController.h"

#include "rider/Account/RQAccountValidation.h"
#include "rider/Account/RQProfileAnswers.h"
#include "rider/Account/RQProfilePhotoPicking.h"
#include "rider/Account/RQSignUpSeam.h"
#include "rider/Developer/RQSpovan.h"
#include "rider/Developer/RQSpovanAuth.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQCountryInfo.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQPersonWithCredentials.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQDispatchResponse.h"
#include "rider/Networking/RQRootContainerSeam.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Networking/RQSupportServer.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/Trip/RQTripHistoryViewController.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQInput.h"
#include "rider/UI/RQPhoneNumberFormatter.h"

#include "platform/foundation/Application.h"
#include "platform/graphics/Image.h"
#include "platform/net/CachedURLResponse.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/ImageLoader.h"
#include "platform/net/URLCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"

namespace rider {

namespace {

constexpr const char* kAvatarPicture = "avatar";
// The two link flows send different credentials: Facebook gives an access token, while the partner
// gives an authorization code. The key tells the service which of them it is getting.
constexpr const char* kAccessTokenKey = "access_token";
constexpr const char* kAccessTokenCodeKey = "access_token_code";
// Alert action styles: the kit orders actions by them.
constexpr std::uint32_t kLogOutActionStyle = 1;
constexpr std::uint32_t kCancelActionStyle = 2;

// Asked twice: in viewDidLoad to decide whether the edit button shows, and again when save is
// pressed, since the status can change while the form is open.
bool riderIsLooking()
{
    return RQSharedRider()->status() == kRQRiderStatusLooking;
}

// Empty when no location is known; the requests are then still sent, just without one.
std::optional<platform::Location> userLocation()
{
    return RQUserLocation::sharedInstance()->location();
}

// Takes a localization key, unlike showAlert, which expects text that is ready to display.
void flash(const char* key, int style)
{
    RQPaymentWindowSeam::shared().flashMessage(localized(key), style);
}

void showAlert(const std::string& title, const std::string& message)
{
    RQAlertController::alertControllerWithTitle(title, message, 0)->show();
}

// What a text row sends: its text, or nothing when it is empty.
void addIfFilled(platform::Json& values, const char* key, const std::string& text)
{
    // An emptied row leaves its key out of the request instead of sending an empty string. With
    // "Ana" as first name and no last name, only first_name is added.
    if (!text.empty())
        values[key] = text;
}

// The picture the service now keeps for the rider, placed in the picture memory and the URL cache
// under its address, so that no screen loads it again.
void cacheUploadedPicture(const std::shared_ptr<platform::Image>& picture, const std::string& url)
{
    // Both caches must use the same address: loadPicture looks in the picture memory by the
    // rider's picture address, and the URL cache finds its entry by a request for it.
    platform::ImageLoader::shared()->cacheImage(picture, url);
    // This request is never sent; it only serves as the key of the cache entry.
    platform::HttpRequest request;
    request.url = url;
    platform::URLCache::shared()->storeCachedResponse(
        std::make_shared<const platform::CachedURLResponse>(platform::CachedURLResponse::make(url, "image/png", picture->pngData())),
        request);
}

} // namespace

std::shared_ptr<RQProfileViewController> RQProfileViewController::create()
{
    return std::make_shared<RQProfileViewController>();
}

RQProfileViewController::RQProfileViewController() = default;

// The view can outlive this screen if something else still holds it, so it must stop pointing
// here. It is null when viewDidLoad never ran.
RQProfileViewController::~RQProfileViewController()
{
    if (m_profileView)
        m_profileView->setDelegate({});
}

// Builds the screen in an order that matters: the profile view has to exist before loadPicture and
// _refreshInfo, which both dereference it.
void RQProfileViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    auto& bar = *titleBar();
    bar.setDelegate(weakAs<RQProfileViewController>());
    bar.setBackgroundSchema(RQTitleBar::kBackgroundSchemaWhite);
    bar.setShowTavoLogo(false, false);
    bar.setTitle(localizedCapitals("profile"), false);
    bar.setLeftButtonVisible(true);
    if (auto left = bar.leftButton()) {
        left->setTitle(localizedCapitals("back"));
        left->setAccessibilityIdentifier("profile.left");
    }
    if (auto right = bar.rightButton()) {
        right->setTitle(localizedCapitals("edit"));
        right->setAccessibilityIdentifier("profile.right");
    }
    // Set once, here. A status that changes later does not alter the button, which is why the save
    // press checks the status again.
    bar.setRightButtonVisible(riderIsLooking());

    const auto bounds = view()->bounds();
    // The form starts under the title bar and takes the rest of the height: with a bar of 64 and a
    // view of 568, it is 504 high.
    const double top = RQTitleBar::height();
    m_profileView = RQProfileView::create({ 0, top, bounds.width(), bounds.height() - top });
    m_profileView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    m_profileView->setDelegate(weakAs<RQProfileViewController>());
    m_profileView->setEditable(false);
    if (auto phone = m_profileView->phoneInput()) {
        phone->setAccessoryImage(nullptr);
        phone->setAccessoryImageOffset({ 0, -1.5 });
        // Gives the row a country even when the rider has none. _refreshInfo falls back to this
        // value, so it has to be set before that call.
        phone->setMobileCountryIso2(RQSharedRider()->mobileCountryISO2().value_or("US"));
    }
    view()->addSubview(m_profileView);
    // The form was added last and would otherwise lie above the bar.
    view()->bringSubviewToFront(bar);
    loadPicture();
    _refreshInfo();
}

// Chooses between three sources: a picture already in memory, the bundled avatar, or a download.
// The edit invitation shows only with the avatar, so it also tells the rider that no picture of
// their own is on display.
void RQProfileViewController::loadPicture()
{
    auto& view = *m_profileView;
    const auto& url = RQSharedRider()->pictureURL();
    auto loader = platform::ImageLoader::shared();
    if (url && !url->empty()) {
        // A picture in memory is shown at once, with no spinner and no request.
        // cacheUploadedPicture fills this same memory after an upload.
        if (auto cached = loader->cachedImage(*url)) {
            view.pictureImageView()->setImage(cached);
            view.setShowEditPicture(false);
            return;
        }
    }
    // The service's stand-in picture ("default" in its address) is never loaded: ours shows, with
    // the invitation to change it.
    if (!url || url->empty() || url->find("default") != std::string::npos) {
        view.pictureImageView()->setImage(platform::Image::named(kAvatarPicture));
        view.setShowEditPicture(true);
        return;
    }
    // The old image is removed while the download runs, so the spinner stands alone until the
    // callback sets either the picture or the avatar.
    view.setShowSpinner(true);
    view.pictureImageView()->setImage(nullptr);
    std::weak_ptr<RQProfileViewController> weak = weakAs<RQProfileViewController>();
    loader->load(*url, {}, [weak](const platform::ImageLoadResult& result) {
        // The download can finish after the screen has been popped; the result is then dropped.
        auto self = weak.lock();
        if (!self)
            return;
        auto& view = *self->m_profileView;
        view.setShowSpinner(false);
        // Any outcome other than Loaded ends like having no picture: the avatar with the
        // invitation to change it.
        if (result.outcome == platform::ImageLoadResult::Outcome::Loaded) {
            view.pictureImageView()->setImage(result.image);
            view.setShowEditPicture(false);
        } else {
            view.pictureImageView()->setImage(platform::Image::named(kAvatarPicture));
            view.setShowEditPicture(true);
        }
    });
}

// Copies the shared rider into the form and forces it to read-only. It overwrites the names, phone
// and e-mail, so calling it during an edit loses what was typed there. The title bar buttons are
// not touched; _switchToViewMode sets them after calling this.
void RQProfileViewController::_refreshInfo()
{
    auto& view = *m_profileView;
    const auto rider = RQSharedRider();
    view.setDelegate(weakAs<RQProfileViewController>());
    view.setEditable(false);
    auto phone = view.phoneInput();
    if (phone) {
        phone->setAccessoryImage(nullptr);
        phone->setSecondaryAccessoryImage(nullptr);
    }
    if (auto first = view.firstNameInput())
        first->setValueText(rider->firstName().value_or(""));
    if (auto last = view.lastNameInput())
        last->setValueText(rider->lastName().value_or(""));
    // The inputs are changed directly, so each table is refreshed after its rows have their new
    // values.
    view.namesInputTableView()->refresh();
    if (phone) {
        // The country comes first because the digits are formatted by its rules. A rider without a
        // country keeps the one the row already has, which is "US" when viewDidLoad found none
        // either.
        const std::string iso2 = rider->mobileCountryISO2().value_or(phone->mobileCountryIso2());
        phone->setMobileCountryIso2(iso2);
        phone->setValueText(RQPhoneNumberFormatter::nationalNumberFormat(rider->mobileDigits().value_or(""), iso2));
    }
    if (auto email = view.emailInput())
        email->setValueText(rider->email().value_or(""));
    view.accountInputTableView()->refresh();

    const auto& identities = rider->thirdPartyIdentities();
    const auto config = RQSharedAppConfigRider();
    // A rider may have no identity list at all; that counts as not linked.
    view.setIsLinkedToFacebook(identities && identities->contains(kRQThirdPartyIdentityTypeFacebook));
    view.setShowFacebookLinkAndUnlink(!config->disableFacebookLinkAndUnlink());
    view.setIsLinkedToSpovan(identities && identities->contains(RQSpovan::name()));
    // The configuration can hide the partner's row from ordinary riders, but admins see it
    // regardless. The Facebook row above has no such exception.
    view.setShowSpovanLinkAndUnlink(rider->isAdmin() || !config->disableSpovanLinkAndUnlink());
}

// Takes localization keys, not titles. The right button is enabled again on each change of mode,
// whatever state it was left in.
void RQProfileViewController::configureTitleBarButtons(const char* left, const char* right, unsigned rightStyle)
{
    auto& bar = *titleBar();
    if (auto button = bar.leftButton())
        button->setTitle(localizedCapitals(left));
    if (auto button = bar.rightButton()) {
        button->setTitle(localizedCapitals(right));
        button->setEnabled(true);
        button->setStyle(rightStyle);
    }
}

// Hides the window's foreground controller for the length of the edit; _switchToViewMode brings it
// back partially. The two calls form a pair, so an edit should end through that method and not by
// changing the editable flag alone.
void RQProfileViewController::_switchToEditMode()
{
    m_profileView->setEditable(true);
    configureTitleBarButtons("cancel", "save", kSaveButtonStyle);
    RQPaymentWindowSeam::shared().hideForegroundViewControllerCompletely(true);
}

// Ends an edit both after a successful save and on cancel. The error marks go first, then
// _refreshInfo puts the shared rider's values back, so a cancelled edit leaves no trace in the
// names, phone or e-mail.
void RQProfileViewController::_switchToViewMode()
{
    m_profileView->setEditable(false);
    _clearErrors();
    _refreshInfo();
    configureTitleBarButtons("back", "edit", kEditButtonStyle);
    RQPaymentWindowSeam::shared().showForegroundViewControllerPartially(true);
}

// In edit mode this button reads "cancel" and only leaves the edit; the screen is popped by a
// press in view mode.
void RQProfileViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (m_profileView->editable()) {
        _switchToViewMode();
        return;
    }
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(platform::Animated::Yes);
}

// The same button starts the edit and later saves it; the form's editable flag decides which.
void RQProfileViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (!m_profileView->editable()) {
        _switchToEditMode();
        return;
    }
    // A rider whose ride began meanwhile keeps the edit: nothing is sent.
    if (riderIsLooking())
        _performSave();
}

// Save.

void RQProfileViewController::_performSave()
{
    // Marks from an earlier attempt are removed first, so that those shown after the answer belong
    // to this save alone.
    _clearErrors();
    m_profileView->resignFirstResponder();
    auto& view = *m_profileView;
    // Collects only what should be sent. With "Ana" as first name, an empty last name and the
    // password row still showing its mask, the object gets first_name but neither last_name nor
    // password.
    auto values = platform::Json::object();
    if (auto first = view.firstNameInput())
        addIfFilled(values, "first_name", first->valueText());
    if (auto last = view.lastNameInput())
        addIfFilled(values, "last_name", last->valueText());
    if (auto email = view.emailInput())
        addIfFilled(values, "email", email->valueText());
    if (auto password = view.passwordInput()) {
        // The row shows a fixed mask in place of the password. Text equal to the mask means the
        // rider did not change it, and sending it would make the mask the new password. The
        // configuration can also switch password changes off, and then nothing typed here is sent.
        if (password->valueText() != kRQProfilePasswordMask && RQSharedAppConfigRider()->enableChangePassword())
            addIfFilled(values, "password", password->valueText());
    }
    if (auto phone = view.phoneInput()) {
        // The number is reduced by the rules of the row's country, and the two travel together:
        // when nothing is left after trimming, the country is not sent either.
        const auto mobile = RQPhoneNumberFormatter::trimPhoneNumber(phone->valueText(), phone->mobileCountryIso2());
        if (!mobile.empty()) {
            values["mobile"] = mobile;
            values["mobile_country_iso2"] = phone->mobileCountryIso2();
        }
    }

    auto& window = RQPaymentWindowSeam::shared();
    window.showLoading(localized("loading"));
    const auto rider = RQSharedRider();
    std::weak_ptr<RQProfileViewController> weak = weakAs<RQProfileViewController>();
    RQServiceRider::sharedInstance()->updateClientInfo(rider->uuid().value_or(""), values, userLocation(), rider->token(), {},
        [weak](const RQDispatchResponse& response) {
            // Comes before the weak check, because the loading panel belongs to the window and
            // would stay up if the screen had gone.
            RQPaymentWindowSeam::shared().hideLoading();
            auto self = weak.lock();
            if (!self)
                return;
            // An answer without a JSON body is read as an empty object, so readSave decides what
            // it means.
            const auto answer = RQProfileAnswers::readSave(response.json ? *response.json : platform::Json::object());
            switch (answer.kind) {
            case RQProfileAnswers::SaveKind::Saved:
                flash("success", kFlashStyleSuccess);
                self->_switchToViewMode();
                return;
            // The form stays in edit mode with the rider's text, so the marked rows can be
            // corrected and saved again.
            case RQProfileAnswers::SaveKind::FieldErrors:
                flash("failure", kFlashStyleFailure);
                self->_handleFailure(answer.fields);
                return;
            // Shows the message taken from the answer and leaves the edit open.
            case RQProfileAnswers::SaveKind::Unauthorized:
                showAlert(localized("error"), answer.message);
                return;
            case RQProfileAnswers::SaveKind::Nothing:
                return;
            }
        },
        [](const RQDispatchResponse&) {
            // Needs nothing from the screen, so a network failure is reported even after the rider
            // has left it.
            auto& window = RQPaymentWindowSeam::shared();
            window.hideLoading();
            flash("failure", kFlashStyleFailure);
            window.showNetworkErrorAlert();
        });
}

// Marks the rows whose keys appear in the service's error object, then shows the messages built
// from that same object. _clearErrors undoes the marks, so a new kind of mark added here needs its
// reset there.
void RQProfileViewController::_handleFailure(const platform::Json& fields)
{
    auto& view = *m_profileView;
    const std::pair<const char*, std::shared_ptr<RQInput>> marks[] = {
        { "last_name", view.lastNameInput() },
        { "email", view.emailInput() },
        { "mobile", view.phoneInput() },
    };
    // A row is skipped when the form does not have it or the service did not complain about it.
    for (const auto& [key, input] : marks) {
        if (!input || !fields.contains(key))
            continue;
        input->setShowError(true);
        input->setShowErrorIcon(true);
        input->setAccessoryButtonEnabled(false);
    }
    if (auto phone = view.phoneInput(); phone && fields.contains("mobile")) {
        // While the number is in error, the country flag appears as the row's secondary image,
        // labelled as the country selector for accessibility. _clearErrors and _refreshInfo remove
        // it.
        phone->setSecondaryAccessoryImage(RQCountryInfo::flagForISO2(phone->mobileCountryIso2()));
        phone->setSecondaryAccessoryImageAccessibilityLabel(localized("select_country"));
    }
    // Kept out of the list above because the accessory button of the password row is left as it
    // is.
    if (auto password = view.passwordInput(); password && fields.contains("password")) {
        password->setShowError(true);
        password->setShowErrorIcon(true);
    }
    view.namesInputTableView()->refresh();
    view.accountInputTableView()->refresh();
    view.showErrorViewForErrorStrings(RQAccountValidation::accountStepMessages(fields));
}

// Resets every input of both tables and not just the marked ones, so it does not need to know
// which fields failed last time. It is harmless when there are no errors.
void RQProfileViewController::_clearErrors()
{
    auto& view = *m_profileView;
    for (const auto& form : { view.namesInputTableView(), view.accountInputTableView() }) {
        for (const auto& input : form->inputs()) {
            input->setShowError(false);
            input->setShowErrorIcon(false);
            input->setAccessoryButtonEnabled(true);
        }
    }
    if (auto phone = view.phoneInput())
        phone->setSecondaryAccessoryImage(nullptr);
    view.namesInputTableView()->refresh();
    view.accountInputTableView()->refresh();
    view.hideErrorView();
}

// The country.

void RQProfileViewController::profileViewDidClickCountrySelector(RQProfileView&)
{
    // This screen is the picker's delegate twice: one role receives the chosen country, the other
    // hears that the list was closed without a choice.
    auto picker = RQCountryListViewController::create();
    picker->setModalDelegate(weakAs<RQProfileViewController>());
    picker->setDelegate(weakAs<RQProfileViewController>());
    presentViewController(picker, platform::Animated::Yes);
}

void RQProfileViewController::countryListViewControllerDidSelectCountryWithISO2(RQCountryListViewController&, const std::string& iso2)
{
    auto& view = *m_profileView;
    if (auto phone = view.phoneInput()) {
        phone->setMobileCountryIso2(iso2);
        phone->setAccessoryImage(view.editable() ? RQCountryInfo::flagForISO2(iso2) : nullptr);
        // The digits belonged to the previous country, so the rider types the number anew. If the
        // row is left empty, _performSave sends neither number nor country, and the choice made
        // here is not saved.
        phone->setValueText("");
    }
    view.accountInputTableView()->refresh();
    // The row takes the focus once the list has gone, so that the number is typed there.
    dismissViewControllerAnimated(platform::Animated::Yes, [weak = weakAs<RQProfileViewController>()] {
        // The index is a position in the account table, so it has to follow if the rows are
        // reordered.
        if (auto self = weak.lock())
            self->m_profileView->accountInputTableView()->becomeFirstResponderWithIndex(1);
    });
}

// Closing the list without a choice leaves the phone row untouched.
void RQProfileViewController::didCloseModalViewController(RQModalViewController&)
{
    dismissViewControllerAnimated(platform::Animated::Yes);
}

// The photo.

void RQProfileViewController::profileViewDidClickProfilePicture(RQProfileView&)
{
    _showPictureActionSheet();
}

void RQProfileViewController::_showPictureActionSheet()
{
    m_profileView->resignFirstResponder();
    std::weak_ptr<RQProfileViewController> weak = weakAs<RQProfileViewController>();
    // Picking may end without a photo; a null result is ignored and nothing is uploaded.
    RQProfilePhotoPicking::pick(*this, [weak](std::shared_ptr<platform::Image> photo) {
        if (auto self = weak.lock(); self && photo)
            self->uploadPicture(std::move(photo));
    });
}

// The success callback holds the photo itself, because the picture is shown and cached only after
// the service accepts it. Until then the old one stays on screen.
void RQProfileViewController::uploadPicture(std::shared_ptr<platform::Image> photo)
{
    RQPaymentWindowSeam::shared().showLoading(localized("loading"));
    std::weak_ptr<RQProfileViewController> weak = weakAs<RQProfileViewController>();
    // Shared by both callbacks, so a refused photo and a failed connection look the same to the
    // rider.
    const auto showUploadError = [] {
        showAlert(localized("photo_upload_error_title"), localized("photo_upload_error_message"));
    };
    RQServiceRider::sharedInstance()->uploadPhoto(*photo, RQSharedRider()->token(), RQDispatchLocationFromLocation(userLocation()),
        {},
        [weak, photo, showUploadError](const RQDispatchResponse& response) {
            RQPaymentWindowSeam::shared().hideLoading();
            // Any error (with a message or without) or an "Error" answer keeps the old photo: a
            // picture the service did not take is never shown or kept as the rider's.
            if (!response.json || !RQProfileAnswers::accepted(*response.json)) {
                showUploadError();
                return;
            }
            // Only the display needs the screen. The caching below runs even if it has gone, so
            // the next visit finds the new picture in memory.
            if (auto self = weak.lock()) {
                self->m_profileView->pictureImageView()->setImage(photo);
                self->m_profileView->setShowEditPicture(false);
            }
            if (const auto& url = RQSharedRider()->pictureURL(); url && !url->empty())
                cacheUploadedPicture(photo, *url);
        },
        [showUploadError](const RQDispatchResponse&) {
            RQPaymentWindowSeam::shared().hideLoading();
            showUploadError();
        });
}

// Linked accounts.

void RQProfileViewController::profileViewDidClickLinkWithThirdPartyIdentityType(RQProfileView&, const std::string& type)
{
    // Both branches first get a credential from outside and then meet in
    // _performLinkWithThirdPartyIdentityType. An identity type that matches neither is ignored
    // without a message.
    std::weak_ptr<RQProfileViewController> weak = weakAs<RQProfileViewController>();
    if (type == kRQThirdPartyIdentityTypeFacebook) {
        RQSignUpSeam::shared().openFacebookSession(
            [weak, type](const std::string& accessToken) {
                if (auto self = weak.lock())
                    self->_performLinkWithThirdPartyIdentityType(type, kAccessTokenKey, accessToken);
            },
            [] { showAlert(localized("facebook_error_title"), localized("facebook_error_message")); });
        return;
    }
    const std::string partner = RQSpovan::name();
    if (type != partner)
        return;
    // Authorization leaves through a URL opened by the application and comes back as a code. The
    // loading panel is not shown until that code arrives and the link request starts.
    RQSpovanAuth::sharedInstance()->authorize([](const std::string& url) { platform::Application::shared().openURL(url); },
        [weak, type](const std::string& code) {
            if (auto self = weak.lock())
                self->_performLinkWithThirdPartyIdentityType(type, kAccessTokenCodeKey, code);
        },
        [partner](const platform::Error&) {
            showAlert(partner + " Link Error", "The authorization using " + partner + " failed.");
        });
}

void RQProfileViewController::profileViewDidClickUnlinkWithThirdPartyIdentityType(RQProfileView&, const std::string& type)
{
    _performUnlinkWithThirdPartyIdentityType(type);
}

void RQProfileViewController::_performLinkWithThirdPartyIdentityType(
    const std::string& type, const std::string& accessTokenKey, const std::string& accessToken)
{
    if (type.empty())
        return;
    // The lambda captures by reference, which works because sendLinkRequest calls it before
    // returning. Storing it for later would leave the references dangling.
    sendLinkRequest([&](RQDispatchBlock success, RQDispatchBlock failure) {
        RQServiceRider::sharedInstance()->linkThirdPartyIdentityWithType(type, accessTokenKey, accessToken,
            RQSharedRider()->token(), userLocation(), {}, std::move(success), std::move(failure));
    });
}

void RQProfileViewController::_performUnlinkWithThirdPartyIdentityType(const std::string& type)
{
    if (type.empty())
        return;
    sendLinkRequest([&](RQDispatchBlock success, RQDispatchBlock failure) {
        RQServiceRider::sharedInstance()->unlinkThirdPartyIdentityWithType(
            type, RQSharedRider()->token(), userLocation(), {}, std::move(success), std::move(failure));
    });
}

void RQProfileViewController::sendLinkRequest(const std::function<void(RQDispatchBlock, RQDispatchBlock)>& send)
{
    RQPaymentWindowSeam::shared().showLoading(localized("loading"));
    std::weak_ptr<RQProfileViewController> weak = weakAs<RQProfileViewController>();
    // The request itself comes from the caller; this method adds the shared framing. If the screen
    // has gone, linkAnswered cannot run, so the callback hides the panel itself.
    send(
        [weak](const RQDispatchResponse& response) {
            if (auto self = weak.lock())
                self->linkAnswered(response.json ? *response.json : platform::Json());
            else
                RQPaymentWindowSeam::shared().hideLoading();
        },
        [](const RQDispatchResponse&) {
            RQPaymentWindowSeam::shared().hideLoading();
            flash("failure", kFlashStyleFailure);
        });
}

// A link or unlink counts only when the service took it: a refusal or an "Error" answer is a
// failure, and the row stays as it was.
void RQProfileViewController::linkAnswered(const platform::Json& answer)
{
    RQPaymentWindowSeam::shared().hideLoading();
    // A missing body arrives here as a null value, fails the object test and counts as a refusal.
    if (!answer.is_object() || !RQProfileAnswers::accepted(answer)) {
        flash("failure", kFlashStyleFailure);
        return;
    }
    flash("success", kFlashStyleSuccess);
    // Reads the linked state again from the shared rider; the form is never told directly which
    // account changed.
    _refreshInfo();
}

// Trip history and log out.

void RQProfileViewController::profileViewDidClickTripHistory(RQProfileView&)
{
    // Without a navigation controller there is nowhere to push the history, so its server object
    // is not even created.
    auto navigation = navigationController();
    if (!navigation)
        return;
    auto server = std::make_shared<RQSupportServerRider>(RQPersonWithCredentials::sharedInstance(), userLocation());
    navigation->pushViewController(
        RQTripHistoryViewControllerRider::create(server, RQTripHistoryViewController::kDetailTypeTripDetails), platform::Animated::Yes);
}

void RQProfileViewController::profileViewDidClickLogout(RQProfileView&)
{
    // Nothing is signed out by the tap itself; it takes the confirming action, and "cancel" has no
    // handler.
    auto alert = RQAlertController::alertControllerWithTitle(localized("log_out"), localized("log_out_confirm"), 0);
    // The root container takes the screens away: only once the alert has gone.
    alert->addAction(RQAlertAction::actionWithTitle(localized("log_out"), kLogOutActionStyle,
        [](RQAlertAction&) { return true; },
        [](RQAlertAction&) { RQRootContainerSeam::shared().logoutWithReason(RQSignOutReason::UserInitiated); }));
    alert->addAction(RQAlertAction::actionWithTitle(localized("cancel"), kCancelActionStyle, nullptr));
    alert->show();
}

} // namespace rider
