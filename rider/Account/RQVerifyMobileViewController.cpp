/*
 * Confirms the rider's mobile number with a code-entry view and an SMS view that share one place,
 * plus a form for changing the number that waits one screen width to the right.
 * m_hasToOptInSmsNotifications selects which of the first two is visible, and m_changingNumber
 * records whether the form has been slid in. Confirming, resending and changing work alike: show
 * the loading indicator, send the request, turn the response into an RQMobileVerificationAnswer
 * and pass it to the matching Answered method. A successful change slides back and goes straight
 * on to a resend. Requests keep the controller alive until they are answered, while alert actions
 * and delayed work hold it weakly.
 */
#include "rider/Account/RQVerifyMobileViewController.h"

#include "rider/Account/RQMobileVerificationAnswer.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQLocalization.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQPersonWithCredentials.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQPhoneNumberFormatter.h"
#include "rider/UI/RQStatusBarController.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"

namespace rider {

namespace {

constexpr double kVerifyChangeNumberTop = 20;

// Without a rider or a uuid the result is an empty string, and the requests are sent with that.
std::string verifyingRiderUUID()
{
    auto rider = RQSharedRider();
    return rider ? rider->uuid().value_or("") : std::string();
}

// The rider's number country, else the device's.
std::string verifyingRiderCountry()
{
    auto rider = RQSharedRider();
    // A country that is present but empty counts as missing. With "" on the rider and no country
    // code from the device, the result is "US".
    if (rider && rider->mobileCountryISO2() && !rider->mobileCountryISO2()->empty())
        return *rider->mobileCountryISO2();
    return RQCurrentCountryCode().value_or("US");
}

// Every call needs a matching hideVerifyLoading in both the success and the failure callback of
// the request that follows.
void showVerifyLoading()
{
    RQPaymentWindowSeam::shared().showLoading(localized("loading"));
}

void hideVerifyLoading()
{
    RQPaymentWindowSeam::shared().hideLoading();
}

} // namespace

std::shared_ptr<RQVerifyMobileViewController> RQVerifyMobileViewController::create()
{
    return std::make_shared<RQVerifyMobileViewController>();
}

RQVerifyMobileViewController::RQVerifyMobileViewController() = default;

RQVerifyMobileViewController::~RQVerifyMobileViewController() = default;

// Reads the shared rider afresh on each call, so a text obtained earlier goes stale when the
// number changes; changeAnswered calls it again for that reason. Without a rider it formats an
// empty string.
std::string RQVerifyMobileViewController::mobileFormatted()
{
    auto rider = RQSharedRider();
    const std::string digits = rider ? rider->mobileDigits().value_or("") : std::string();
    return RQPhoneNumberFormatter::nationalNumberFormat(digits, verifyingRiderCountry());
}

void RQVerifyMobileViewController::viewDidLoad()
{
    RQModalViewController::viewDidLoad();
    setShowCloseButton(true);
    if (auto close = titleBar()->rightButton())
        close->setAccessibilityIdentifier("verifyMobile.close");
    if (auto left = titleBar()->leftButton())
        left->setAccessibilityIdentifier("verifyMobile.cancel");
    setTitle(platform::Locale::current().uppercaseString(localized("verify_mobile")));
    auto& view = *this->view();
    const double barHeight = RQTitleBar::height();
    const double width = view.bounds().width();
    const double height = view.bounds().height() - barHeight;
    // The code entry and the SMS view get the same frame, since refreshView hides one of them.
    m_tokenVerifyMobileView = RQTokenVerifyMobileView::create({ 0, barHeight, width, height });
    m_smsVerifyMobileView = RQSmsVerifyMobileView::create({ 0, barHeight, width, height });
    // Starts at x = width, just outside the right edge. The top offset is also taken off the
    // height so that the form ends at the bottom of the view: with a view 800 high and a bar of
    // 64, it starts at 84, is 716 high and ends at 800.
    m_changeNumberView = RQChangeNumberView::create({ width, barHeight + kVerifyChangeNumberTop, width, height - kVerifyChangeNumberTop });
    auto self = sharedAs<RQVerifyMobileViewController>();
    m_tokenVerifyMobileView->setDelegate(std::static_pointer_cast<RQTokenVerifyMobileViewDelegate>(self));
    m_smsVerifyMobileView->setDelegate(std::static_pointer_cast<RQSmsVerifyMobileViewDelegate>(self));
    m_changeNumberView->setDelegate(std::static_pointer_cast<RQChangeNumberViewDelegate>(self));
    const std::string mobile = mobileFormatted();
    m_tokenVerifyMobileView->setMobile(mobile);
    m_smsVerifyMobileView->setMobile(mobile);
    view.addSubview(m_tokenVerifyMobileView);
    view.addSubview(m_smsVerifyMobileView);
    view.addSubview(m_changeNumberView);
    view.bringSubviewToFront(*titleBar());
    // Comes last because it uses all three views. It sets the first state without a slide.
    refreshView(false);
}

void RQVerifyMobileViewController::viewWillAppear(bool animated)
{
    RQModalViewController::viewWillAppear(animated);
    auto& statusBar = *RQStatusBarController::sharedInstance();
    // Read before the style is changed, so that viewWillDisappear can put back what was in use
    // before this screen.
    m_savedStatusBarStyle = statusBar.statusBarStyle();
    statusBar.setStatusBarStyle(platform::StatusBarStyle::Default, true);
}

void RQVerifyMobileViewController::viewDidAppear(bool animated)
{
    RQModalViewController::viewDidAppear(animated);
    // While the number form is in front the code entry lies off screen, and focusing it would take
    // the keyboard away from the form.
    if (!m_changingNumber)
        refocusCodeEntry();
}

void RQVerifyMobileViewController::viewWillDisappear(bool animated)
{
    RQModalViewController::viewWillDisappear(animated);
    view()->endEditing(true);
    RQStatusBarController::sharedInstance()->setStatusBarStyle(m_savedStatusBarStyle, true);
}

// Brings the screen back to code entry from any state: at loading, on cancelling a number change
// and after a successful one. It sets the title, the buttons, the visibility, the focus and the
// positions together, so callers need not know what was showing.
void RQVerifyMobileViewController::refreshView(bool animated)
{
    // Cleared first, so that a slide-in still running does not give the number form the focus when
    // it completes.
    m_changingNumber = false;
    titleBar()->setTitle(platform::Locale::current().uppercaseString(localized("verify_mobile")), animated);
    titleBar()->setLeftButtonVisible(false);
    setShowCloseButton(true);
    titleBar()->setRightButtonVisible(true);
    m_changeNumberView->resignFirstResponder();
    // The two flags are opposites, so exactly one of the views is visible: the code entry when the
    // member is true, the SMS view when it is false.
    m_tokenVerifyMobileView->setHidden(!m_hasToOptInSmsNotifications);
    m_smsVerifyMobileView->setHidden(m_hasToOptInSmsNotifications);
    if (m_hasToOptInSmsNotifications)
        m_tokenVerifyMobileView->becomeFirstResponder();
    else
        m_tokenVerifyMobileView->resignFirstResponder();
    const double width = view()->bounds().width();
    // Changes only x and keeps each view's own y and size. At a width of 375 the first two views
    // go to 0 and the form to 375. The closure holds the views themselves, so it does not depend
    // on the controller during the animation.
    auto slide = [token = m_tokenVerifyMobileView, sms = m_smsVerifyMobileView, form = m_changeNumberView, width] {
        token->setFrame({ { 0, token->frame().origin.y }, token->frame().size });
        sms->setFrame({ { 0, sms->frame().origin.y }, sms->frame().size });
        form->setFrame({ { width, form->frame().origin.y }, form->frame().size });
    };
    // Both branches run the same closure, so the final layout is the same with and without
    // animation.
    if (animated)
        platform::Animation::animate(kSlideDuration, slide);
    else
        slide();
}

// The counterpart of refreshView: the left button appears for going back and the right one is
// hidden, so while the form is open the bar offers a return to code entry instead of closing the
// screen.
void RQVerifyMobileViewController::showChangeNumberView()
{
    m_changingNumber = true;
    titleBar()->setTitle(platform::Locale::current().uppercaseString(localized("connect_mobile")), true);
    titleBar()->setLeftButtonVisible(true);
    if (auto left = titleBar()->leftButton())
        left->setTitle(localizedCapitals("cancel"));
    titleBar()->setRightButtonVisible(false);
    // Set on each opening, so a country picked during an earlier, cancelled change is not kept.
    m_changeNumberView->setCountryIso2(verifyingRiderCountry());
    const double width = view()->bounds().width();
    // Puts the form at the right edge before animating, so it enters from there wherever it was.
    // At a width of 375 it moves from 375 to 0 while the other two views move to -375.
    m_changeNumberView->setFrame({ { width, m_changeNumberView->frame().origin.y }, m_changeNumberView->frame().size });
    auto weak = weakAs<RQVerifyMobileViewController>();
    platform::Animation::animate(
        kSlideDuration,
        [token = m_tokenVerifyMobileView, sms = m_smsVerifyMobileView, form = m_changeNumberView, width] {
            token->setFrame({ { -width, token->frame().origin.y }, token->frame().size });
            sms->setFrame({ { -width, sms->frame().origin.y }, sms->frame().size });
            form->setFrame({ { 0, form->frame().origin.y }, form->frame().size });
        },
        [weak](bool) {
            // The rider may cancel during the slide. refreshView has then cleared the flag, and
            // without this test the keyboard would come up for a form that is leaving.
            if (auto self = weak.lock(); self && self->m_changingNumber)
                self->m_changeNumberView->becomeFirstResponder();
        });
}

// Only slides back to code entry; no request is sent and the rider's number stays as it is.
void RQVerifyMobileViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    refreshView(true);
}

void RQVerifyMobileViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    closeModalViewController();
}

// This controller is the modal delegate of the country list, so this takes the list away and
// leaves the form's country unchanged.
void RQVerifyMobileViewController::didCloseModalViewController(RQModalViewController&)
{
    dismissViewControllerAnimated(platform::Animated::Yes);
}

// Only the country is set here; the number already typed is left alone.
void RQVerifyMobileViewController::countryListViewControllerDidSelectCountryWithISO2(
    RQCountryListViewController&, const std::string& iso2)
{
    m_changeNumberView->setCountryIso2(iso2);
    dismissViewControllerAnimated(platform::Animated::Yes);
}

void RQVerifyMobileViewController::tokenVerifyMobileViewDidEnterDigits(RQTokenVerifyMobileView& entry, const std::string& digits)
{
    // Focus goes at once, so that one code sends one confirmation.
    entry.resignFirstResponder();
    showVerifyLoading();
    auto self = sharedAs<RQVerifyMobileViewController>();
    RQServiceRider::sharedInstance()->confirmMobile(verifyingRiderUUID(), digits, RQUserLocation::sharedInstance()->location(),
        RQPersonWithCredentials::sharedInstance()->token(), nullptr,
        [self](const RQDispatchResponse& response) {
            hideVerifyLoading();
            self->confirmAnswered(RQReadMobileVerificationAnswer(response, false));
        },
        [self](const RQDispatchResponse&) {
            hideVerifyLoading();
            // Without an answer the entry is not cleared from here, unlike in confirmAnswered; it
            // only gets the focus back.
            self->m_tokenVerifyMobileView->becomeFirstResponder();
        });
}

void RQVerifyMobileViewController::confirmAnswered(const RQMobileVerificationAnswer& answer)
{
    // A code sent again after its first answer was lost is refused, the code being spent, while
    // the answer (read as a ping first) shows the number confirmed: the screen has done its work.
    auto rider = RQSharedRider();
    // Compared with an optional true, so an unset flag counts as not confirmed, just like false.
    const bool confirmed = rider && rider->hasConfirmedMobile() == std::optional<bool>(true);
    // The order of the tests decides. A BadRequest for a rider already marked as confirmed closes
    // the screen, while the same answer for an unconfirmed rider flashes the PIN error. A refusal
    // is shown even if the number is confirmed.
    if (answer.kind == RQApiResponseErrorKind::None || (confirmed && !answer.refused)) {
        closeModalViewController();
    } else if (answer.refused) {
        alertRefusal(answer);
    } else if (answer.kind == RQApiResponseErrorKind::BadRequest) {
        RQPaymentWindowSeam::shared().flashMessage(localized("mobile_pin_error"), kRQPaymentFlashStyleFailure);
    }
    // Runs after every branch, so an error kind without a message of its own still leaves an empty
    // entry for the next try.
    m_tokenVerifyMobileView->clearPin();
    // The entry gave up the focus when the code was sent, so it has to be given back for another
    // attempt. The weak pointer lets the screen go away during the delay.
    platform::dispatchAfterMain(kRefocusDelay, [weak = weakAs<RQVerifyMobileViewController>()] {
        if (auto self = weak.lock())
            self->m_tokenVerifyMobileView->becomeFirstResponder();
    });
}

// The focus dropped here comes back through refocusCodeEntry on each outcome of the resend that
// leaves the screen open.
void RQVerifyMobileViewController::tokenVerifyMobileViewDidClickResendButton(RQTokenVerifyMobileView& entry)
{
    entry.resignFirstResponder();
    performResendSms();
}

void RQVerifyMobileViewController::tokenVerifyMobileViewDidClickChangeNumberButton(RQTokenVerifyMobileView&)
{
    showChangeNumberView();
}

void RQVerifyMobileViewController::smsVerifyMobileViewDidClickResendButton(RQSmsVerifyMobileView&)
{
    performResendSms();
}

void RQVerifyMobileViewController::smsVerifyMobileViewDidClickChangeNumberButton(RQSmsVerifyMobileView&)
{
    showChangeNumberView();
}

// Shared by the resend buttons of both views and by changeAnswered, which needs a code sent to the
// new number.
void RQVerifyMobileViewController::performResendSms()
{
    showVerifyLoading();
    auto self = sharedAs<RQVerifyMobileViewController>();
    RQServiceRider::sharedInstance()->requestMobileConfirmation(verifyingRiderUUID(), RQUserLocation::sharedInstance()->location(),
        RQPersonWithCredentials::sharedInstance()->token(), nullptr,
        [self](const RQDispatchResponse& response) {
            hideVerifyLoading();
            self->resendAnswered(RQReadMobileVerificationAnswer(response, true));
        },
        [self](const RQDispatchResponse&) {
            hideVerifyLoading();
            self->refocusCodeEntry();
        });
}

void RQVerifyMobileViewController::resendAnswered(const RQMobileVerificationAnswer& answer)
{
    // Tested before the kind, so a refusal is shown with its own text whatever kind the answer
    // carries.
    if (answer.refused) {
        alertRefusal(answer);
        refocusCodeEntry();
        return;
    }
    switch (answer.kind) {
    case RQApiResponseErrorKind::None: {
        auto alert = RQAlertController::alertControllerWithTitle(localized("resend_alert_title"), localized("resend_alert_message"), 0);
        // The focus waits for the tap on OK, so that the keyboard does not come up while the alert
        // is showing.
        alert->addAction(RQAlertAction::actionWithTitle(localized("ok"), 1,
            [weak = weakAs<RQVerifyMobileViewController>()](RQAlertAction&) {
                if (auto self = weak.lock())
                    self->refocusCodeEntry();
                return true;
            }));
        alert->show();
        break;
    }
    case RQApiResponseErrorKind::Status418:
        // The number needs no confirming (any more): the screen has done its work.
        if (answer.errorMessage) {
            // The message only decides whether this alert appears; its text is not shown. The
            // screen closes in either case.
            auto alert = RQAlertController::alertControllerWithTitle(localized("success"), "", 0);
            alert->addAction(RQAlertAction::actionWithTitle(localized("ok"), 1, nullptr));
            alert->show();
        }
        closeModalViewController();
        break;
    // Other kinds bring no message; the rider is simply returned to the code entry.
    default:
        refocusCodeEntry();
        break;
    }
}

void RQVerifyMobileViewController::refocusCodeEntry()
{
    // A hidden code entry (the reply-by-SMS variant) refuses focus: no keyboard comes up there.
    m_tokenVerifyMobileView->becomeFirstResponder();
}

// The list reports its closing to the modal delegate and the chosen country to the delegate; this
// controller is both.
void RQVerifyMobileViewController::changeNumberViewDidClickFlagButton(RQChangeNumberView&)
{
    auto picker = RQCountryListViewController::create();
    picker->setModalDelegate(weakAs<RQVerifyMobileViewController>());
    picker->setDelegate(weakAs<RQVerifyMobileViewController>());
    presentViewController(picker, platform::Animated::Yes);
}

void RQVerifyMobileViewController::changeNumberViewDidClickContinueButtonWithNumber(RQChangeNumberView&, const std::string& number)
{
    performChangeMobile(number);
}

// Takes the country from the form, not from the rider, because it may just have been changed
// there; the number is trimmed by that country and both are sent together. If the request fails,
// only the loading indicator goes away, so the form stays open with what was typed.
void RQVerifyMobileViewController::performChangeMobile(const std::string& typed)
{
    m_changeNumberView->resignFirstResponder();
    const std::string& country = m_changeNumberView->countryIso2();
    const platform::Json clientValues { { "mobile", RQPhoneNumberFormatter::trimPhoneNumber(typed, country) },
        { "mobile_country_iso2", country } };
    showVerifyLoading();
    auto self = sharedAs<RQVerifyMobileViewController>();
    RQServiceRider::sharedInstance()->updateClientInfo(verifyingRiderUUID(), clientValues, RQUserLocation::sharedInstance()->location(),
        RQPersonWithCredentials::sharedInstance()->token(), nullptr,
        [self](const RQDispatchResponse& response) {
            hideVerifyLoading();
            self->changeAnswered(RQReadMobileVerificationAnswer(response, false));
        },
        [](const RQDispatchResponse&) { hideVerifyLoading(); });
}

void RQVerifyMobileViewController::changeAnswered(const RQMobileVerificationAnswer& answer)
{
    if (answer.refused) {
        alertRefusal(answer);
        return;
    }
    if (answer.kind == RQApiResponseErrorKind::None) {
        // The answer was handled as a ping first: the rider model holds the new number.
        const std::string mobile = mobileFormatted();
        // Both views are updated, the hidden one too, before the slide brings them back. The
        // resend comes last, when the rider model already holds the number the code should go to.
        m_tokenVerifyMobileView->setMobile(mobile);
        m_smsVerifyMobileView->setMobile(mobile);
        refreshView(true);
        performResendSms();
    } else if (answer.kind == RQApiResponseErrorKind::NotAcceptable && answer.mobileRefusal) {
        // Shows the service's own reason and leaves the form open for another number. Answers of
        // other kinds change nothing on the screen.
        auto alert = RQAlertController::alertControllerWithTitle(localized("error"), *answer.mobileRefusal, 0);
        alert->addAction(RQAlertAction::actionWithTitle(localized("ok"), 1, nullptr));
        alert->show();
    }
}

void RQVerifyMobileViewController::alertRefusal(const RQMobileVerificationAnswer& answer)
{
    // An absent text and an empty one both fall back to the general service error, so the alert
    // does not appear without an explanation.
    const std::string message = answer.refused && !answer.refused->empty() ? *answer.refused : localized("service_error_message");
    auto alert = RQAlertController::alertControllerWithTitle(localized("error"), message, 0);
    alert->addAction(RQAlertAction::actionWithTitle(localized("ok"), 1, nullptr));
    alert->show();
}

} // namespace rider
