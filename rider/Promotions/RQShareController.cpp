/*
 * Sends an invitation out by social network, text message or mail, and logs each attempt. Social
 * shares end in a link opened by the system or in an alert. Text and mail put up a system composer
 * with this object as its delegate, so its callbacks come back here to hide the loading panel,
 * dismiss the composer and flash the outcome. A text can first pass through the address book
 * modal, whose picked friends become the recipients. Everything is presented and dismissed through
 * two shared methods that also tell the delegate.
 */
#include "rider/Promotions/RQShareController.h"

#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/Promotions/RQShareControllerSeam.h"
#include "rider/UI/RQAlertController.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <chrono>
#include <utility>

namespace rider {

namespace {

// The loading view stays until the composer has shown its screen, and this much longer.
constexpr auto kShareLoadingLinger = std::chrono::milliseconds(200);

// A missing and an empty url are logged alike, with no parameters at all.
void recordShare(RQShareMethod method, RQShareReason reason, const std::optional<std::string>& url)
{
    if (url && !url->empty()) {
        RQAnalyticsParameters parameters { { "url", *url } };
        RQSharedAnalyticsRider()->logShareMethod(method, reason, &parameters);
        return;
    }
    RQSharedAnalyticsRider()->logShareMethod(method, reason, nullptr);
}

void showShareAlert(const std::string& title, const std::string& message)
{
    RQAlertController::alertControllerWithTitle(title, message, 0)->show();
}

} // namespace

std::shared_ptr<RQShareController> RQShareController::create()
{
    return std::shared_ptr<RQShareController>(new RQShareController());
}

bool RQShareController::isComposeSheetAvailable(ServiceType)
{
    // The desktop offers no compose sheet for any social network.
    return false;
}

// Both networks have to be available; one alone is not enough.
bool RQShareController::isChinaSocialNetworkAvailable()
{
    return isComposeSheetAvailable(ServiceType::SinaWeibo) && isComposeSheetAvailable(ServiceType::TencentWeibo);
}

void RQShareController::shareOnFacebookWithUrl(const std::string& url, RQShareReason reason)
{
    platform::assertMainThread();
    const auto rider = RQSharedRider();
    // Without a rider, or without a code or promotion, the matching place in the text is filled
    // with an empty string.
    const auto description = localized("share_facebook_description",
        { rider ? rider->referralCode().value_or("") : "", rider ? rider->promotion().value_or("") : "" });
    const auto link = RQShareControllerSeam::shared().facebookShareDeeplink(url, localized("share_facebook_title"), description);
    // The network's application takes over where the desktop opens its link; else the sheet.
    if (link.empty() || !platform::Application::shared().openURL(link))
        presentShareComposeSheet("", url, ServiceType::Facebook);
    // Logged whichever way the share went, link or sheet.
    recordShare(RQShareMethod::Facebook, reason, url);
}

void RQShareController::sendTweetWithMessage(const std::string& message, const std::optional<std::string>& url, RQShareReason reason)
{
    shareOnService(ServiceType::Twitter, RQShareMethod::Twitter, message, url, reason);
}

void RQShareController::shareOnSinaWeiboWithMessage(const std::string& message, const std::optional<std::string>& url, RQShareReason reason)
{
    shareOnService(ServiceType::SinaWeibo, RQShareMethod::SinaWeibo, message, url, reason);
}

void RQShareController::shareOnTencentWeiboWithMessage(const std::string& message, const std::optional<std::string>& url, RQShareReason reason)
{
    shareOnService(ServiceType::TencentWeibo, RQShareMethod::TencentWeibo, message, url, reason);
}

// The shared path of the three message networks. The attempt is logged first, so it is counted
// even when the sheet turns out to be unavailable.
void RQShareController::shareOnService(ServiceType service, RQShareMethod method, const std::string& message,
    const std::optional<std::string>& url, RQShareReason reason)
{
    platform::assertMainThread();
    recordShare(method, reason, url);
    presentShareComposeSheet(message, url, service);
}

void RQShareController::presentShareComposeSheet(const std::string&, const std::optional<std::string>&, ServiceType service)
{
    // isComposeSheetAvailable() answers false for every service, so each call ends in this alert.
    if (!isComposeSheetAvailable(service)) {
        showShareAlert(localized("error"), localized("share_error_unsupported"));
        return;
    }
}

void RQShareController::sendTextWithMessage(const std::string& message, int reason, bool showAddressBookUI, bool showLoadingModal)
{
    // The cast picks the overload below; passing the int on as it is would call this same method
    // again without end.
    sendTextWithMessage(message, static_cast<RQShareReason>(reason), showAddressBookUI, showLoadingModal);
}

// Goes straight to the composer, or first to the address book when showAddressBookUI is set. The
// attempt is logged before the check for text support, so devices that cannot send are counted
// too.
void RQShareController::sendTextWithMessage(const std::string& message, RQShareReason reason, bool showAddressBookUI, bool showLoadingModal)
{
    platform::assertMainThread();
    RQAnalyticsParameters parameters { { "showAddressBookUI", showAddressBookUI } };
    RQSharedAnalyticsRider()->logShareMethod(RQShareMethod::Sms, reason, &parameters);
    if (!platform::MessageComposeViewController::canSendText()) {
        showShareAlert(localized("share_error_sms"), "");
        return;
    }
    if (!showAddressBookUI) {
        // Asked for by the caller on this path only; the address book path shows the panel by
        // itself once friends are picked.
        if (showLoadingModal)
            RQPaymentWindowSeam::shared().showLoading(localized("loading"));
        showMessageComposeViewController(message, std::nullopt);
        return;
    }
    auto modal = RQShareAddressBookModalViewController::create();
    const auto self = sharedAs<RQShareController>();
    // This object takes two roles for the modal: the modal delegate closes it after a cancel, the
    // other one receives the picked friends. The text travels inside the modal and is read back
    // when the picking is done.
    modal->setModalDelegate(std::weak_ptr<RQModalViewControllerDelegate>(self));
    modal->setDelegate(std::weak_ptr<RQShareAddressBookModalViewControllerDelegate>(self));
    modal->setMessage(message);
    presentModalViewController(modal, presentingViewController(), nullptr);
}

void RQShareController::shareAddressBookModalViewControllerDidCompleteWithSelectedFriends(
    RQShareAddressBookModalViewController& modal, const RQShareControllerSeam::PickedFriends& picked)
{
    const auto rider = RQSharedRider();
    // The outcome is not awaited: the text goes out whether or not the server took the invitation.
    RQServiceRider::sharedInstance()->sendAccountInvitationWithContactsArray(picked.invitationContacts, std::nullopt, false,
        rider ? rider->token() : std::nullopt, RQUserLocation::sharedInstance()->location(), nullptr, nullptr, nullptr);
    // Up before the dismissal starts, so it covers the gap until the composer has shown its
    // screen.
    RQPaymentWindowSeam::shared().showLoading(localized("loading"));
    // The composer is presented from the completion, after the address book has gone. Text and
    // numbers are copied into the callback because the modal may no longer exist when it runs, and
    // the weak pointer lets a released controller skip the step.
    dismissModalViewController(modal, [weak = weakAs<RQShareController>(), message = modal.message(), numbers = picked.mobileNumbers] {
        if (auto self = weak.lock())
            self->showMessageComposeViewController(message, numbers);
    });
}

void RQShareController::sendEmailWithSubject(const std::string& subject, const std::string& body, RQShareReason reason)
{
    platform::assertMainThread();
    recordShare(RQShareMethod::Email, reason, std::nullopt);
    if (!platform::MailComposeViewController::canSendMail()) {
        showShareAlert(localized("share_error_email"), "");
        return;
    }
    // Shown only after the mail check has passed, since on the early return no composer would
    // appear to take it down.
    RQPaymentWindowSeam::shared().showLoading(localized("loading"));
    auto composer = platform::MailComposeViewController::create();
    composer->setSubject(subject);
    composer->setMessageBody(body, false);
    const auto self = sharedAs<RQShareController>();
    // Two delegates with different jobs: the mail one receives the result, the navigation one
    // hears that the composer's screen is showing and hides the loading panel.
    composer->setMailComposeDelegate(std::weak_ptr<platform::MailComposeViewControllerDelegate>(self));
    composer->setDelegate(std::weak_ptr<platform::NavigationControllerDelegate>(self));
    presentModalViewController(composer, presentingViewController(), nullptr);
}

void RQShareController::showMessageComposeViewController(
    const std::string& message, const std::optional<std::vector<std::string>>& mobileNumbers)
{
    auto composer = platform::MessageComposeViewController::create();
    composer->setBody(message);
    const auto self = sharedAs<RQShareController>();
    composer->setMessageComposeDelegate(std::weak_ptr<platform::MessageComposeViewControllerDelegate>(self));
    composer->setDelegate(std::weak_ptr<platform::NavigationControllerDelegate>(self));
    // Without numbers the recipients are left unset for the rider to fill in; this is the case
    // when the address book was skipped.
    if (mobileNumbers)
        composer->setRecipients(*mobileNumbers);
    presentModalViewController(composer, presentingViewController(), nullptr);
}

// The single way on screen for the address book and both composers. With no presenter the
// completion is not run and the delegate is not told.
void RQShareController::presentModalViewController(const std::shared_ptr<platform::ViewController>& modal,
    const std::shared_ptr<platform::ViewController>& presenter, std::function<void()> completion)
{
    if (!presenter) {
        platform::logDiagnostic("RQShareController: no screen to present on");
        // The panel normally goes once the composer shows, which will not happen here, so it would
        // stay up.
        RQPaymentWindowSeam::shared().hideLoading();
        return;
    }
    // Presenting or the delegate may release the last owner, and *this is still handed out below.
    auto protector = shared_from_this();
    presenter->presentViewController(modal, platform::Animated::Yes, std::move(completion));
    if (auto delegate = m_delegate.lock())
        delegate->shareControllerDidPresentModal(*this);
}

// Counterpart of presentModalViewController(). The delegate is told straight after the dismissal
// is started, without waiting for the completion.
void RQShareController::dismissModalViewController(platform::ViewController& modal, std::function<void()> completion)
{
    auto protector = shared_from_this();
    modal.dismissViewControllerAnimated(platform::Animated::Yes, std::move(completion));
    if (auto delegate = m_delegate.lock())
        delegate->shareControllerDidDismissModal(*this);
}

// Comes from the address book modal when it asks to be closed, as after a cancelled picker.
void RQShareController::didCloseModalViewController(RQModalViewController& modal)
{
    dismissModalViewController(modal, nullptr);
}

void RQShareController::navigationControllerDidShowViewController(
    platform::NavigationController&, const std::shared_ptr<platform::ViewController>&, bool)
{
    // Captures nothing, so the panel is still hidden if this controller is gone when the 200
    // milliseconds are over.
    platform::dispatchAfterMain(kShareLoadingLinger, [] { RQPaymentWindowSeam::shared().hideLoading(); });
}

void RQShareController::messageComposeViewControllerDidFinishWithResult(
    platform::MessageComposeViewController& composer, platform::MessageComposeResult result)
{
    // Dismissed first for every result. The delegate told in there may release this controller,
    // and the steps below use no member of it.
    dismissModalViewController(composer, nullptr);
    switch (result) {
    case platform::MessageComposeResult::Sent:
        RQPaymentWindowSeam::shared().flashMessage(localized("success"), kRQPaymentFlashStyleSuccess);
        break;
    case platform::MessageComposeResult::Failed:
        RQLogs::logString("Sending text message failed");
        RQPaymentWindowSeam::shared().flashMessage(localized("failure"), kRQPaymentFlashStyleFailure);
        break;
    // The rider ended it on purpose, so nothing is flashed.
    case platform::MessageComposeResult::Cancelled:
        break;
    }
}

void RQShareController::mailComposeControllerDidFinishWithResult(
    platform::MailComposeViewController& composer, platform::MailComposeResult result, const std::optional<platform::Error>& error)
{
    dismissModalViewController(composer, nullptr);
    // Any result other than Sent is told only when it carries an error; without one the composer
    // closes silently.
    if (result == platform::MailComposeResult::Sent) {
        RQPaymentWindowSeam::shared().flashMessage(localized("success"), kRQPaymentFlashStyleSuccess);
    } else if (error) {
        RQLogs::logString("Sending mail failed with error: " + error->localizedDescription);
        RQPaymentWindowSeam::shared().flashMessage(localized("failure"), kRQPaymentFlashStyleFailure);
    }
}

} // namespace rider
