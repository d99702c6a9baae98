// The ride request: the checks a confirmation passes in order (a required destination, the
// expense details, the wallet's payment), the switch to dispatching, "Pickup" or "PickupRideNow"
// with its analytics, and the answer: sign in, verify the mobile number, settle arrears, add money,
// or, when the rider is still looking, the one message that says why not. The prompts that stop a
// confirmation resume it with what it was given.

#include "rider/Request/RQRequestViewController.h"

#include "rider/Request/RQKnownAccount.h"

#include "rider/Request/RQAddressEntryView.h"
#include "rider/Request/RQRequestScreenSeam.h"

#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/Payment/RQExpenseInfo.h"
#include "rider/Models/Payment/RQPaymentBundle.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQNearbyVehicleViews.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQSurge.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Networking/RQDispatchResponse.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Payment/RQAddMoneyPromptViewController.h"
#include "rider/Payment/RQAddMoneyViewController.h"
#include "rider/Payment/RQApplePayUtilities.h"
#include "rider/Payment/RQArrearsViewController.h"
#include "rider/Payment/RQExpenseMemoModalViewController.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQColor.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"

#include <utility>

namespace rider {

namespace {

// From the third confirmation in a row without a required destination the rider is told in words.
constexpr unsigned kDropoffRefusalsBeforeAlert = 2;
constexpr platform::Duration kExpenseResumeDelay = std::chrono::milliseconds(300);
constexpr int kDropoffDisplayStateRequired = 2;

void showAlert(const std::string& message)
{
    RQAlertController::alertControllerWithTitle("", message, 0)->show();
}

void registerImpression(const char* name)
{
    RQSharedAnalyticsRider()->registerEvent(
        RQAnalyticsEventComponents::componentsWithType(RQAnalyticsEventType::Impression, name)->analyticsDataEvent());
}

void registerTap(const char* name)
{
    RQSharedAnalyticsRider()->registerEvent(RQAnalyticsEventComponents::tapEventWithName(name));
}

std::optional<std::int64_t> integerOf(const platform::Json& answer, const char* key)
{
    const auto found = answer.find(key);
    if (found == answer.end() || !found->is_number())
        return std::nullopt;
    return found->get<std::int64_t>();
}

std::optional<std::string> textOf(const platform::Json& answer, const char* key)
{
    const auto found = answer.find(key);
    if (found == answer.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

bool isGuest()
{
    const auto rider = RQSharedRider();
    return rider && rider->registrationStatus() == kRQRegistrationStatusRideNow;
}

// A request the service turned down as unavailable or failing (a 5xx status, after the retries):
// the rider is told that the tap failed, in the service's words when its answer has them. A
// request that got no answer at all shows as the window's network banner instead; other failures
// lay the screen out for looking without a word, as before.
void tellPickupRefused(const RQDispatchResponse& response)
{
    if (response.statusCode < 500 || response.statusCode > 599)
        return;
    std::optional<std::string> description;
    if (response.json && textOf(*response.json, "messageType") == "Error")
        description = textOf(*response.json, "description");
    showAlert(description && !description->empty() ? *description : localized("network_error"));
}

RQTripRequestInfo::Date wallClockNow()
{
    return RQTripRequestInfo::Date(std::chrono::duration_cast<RQTripRequestInfo::Date::duration>(
        std::chrono::duration<double>(platform::Clock::current().secondsSince1970())));
}

} // namespace

void RQRequestViewController::confirmViewControllerConfirmed(
    RQRequestScreenConfirmContent& confirm, std::optional<std::int64_t> fareID, const std::optional<std::string>& confirmWebViewID)
{
    // One tap, one request: a confirm step already on its way out, or a request already sent,
    // answers no further taps.
    if (&confirm != m_views.confirmViewController.get() || m_state.isSendingPickupRequest || m_state.status == kStatusDispatching)
        return;
    confirmRequest(fareID, confirmWebViewID);
}

void RQRequestViewController::confirmRequest(std::optional<std::int64_t> fareId, const std::optional<std::string>& confirmWebViewId)
{
    const auto product = selectedVehicleView();
    const auto& payment = m_tripRequestInfo->paymentInfo();
    const auto profile = payment ? payment->paymentProfile() : nullptr;

    if (product && product->destinationEntryType() == kRQDestinationEntryRequiredNotEditable && !m_tripRequestInfo->destinationLocation()) {
        if (const auto& entry = m_views.addressEntryViewController)
            entry->setDropoffDisplayState(kDropoffDisplayStateRequired, true);
        if (const auto& overlay = m_views.addressOverlayView) {
            overlay->setDropoffLocationLabelColor(RQColor::redColor());
            overlay->shakeDropoffLocationLabel();
        }
        if (++m_request.requestWithoutDropoffLocationWhenRequiredCounter > kDropoffRefusalsBeforeAlert)
            showAlert(localized("destination_required_alert_message"));
        return;
    }
    m_request.requestWithoutDropoffLocationWhenRequiredCounter = 0;

    if (profile && profile->requiresExpenseInfo()) {
        const auto& expense = payment->expenseInfo();
        if (!expense || !expense->hasValidExpenseInfoValues()) {
            m_state.tripRequestPending = true;
            m_request.pendingConfirmWebViewId = confirmWebViewId;
            m_request.pendingFareId = fareId;
            enterExpenseInfo();
            return;
        }
    }

    if (std::dynamic_pointer_cast<RQApplePayPaymentProfile>(profile) && !payment->applePayPaymentData()) {
        m_request.pendingConfirmWebViewId = confirmWebViewId;
        m_request.pendingFareId = fareId;
        auto self = std::static_pointer_cast<RQRequestViewController>(shared_from_this());
        if (auto sheet = RQRequestScreenSeam::shared().makePaymentSheet(
                std::static_pointer_cast<platform::PaymentAuthorizationViewControllerDelegate>(self), product)) {
            presentViewController(sheet, platform::Animated::Yes, [] { registerImpression("apple_pay_payment_authorization"); });
        } else {
            RQLogs::logString("ApplePay framework error: nil paymentController but device canMakePayments.");
            // Without a sheet the confirm button would do nothing at all: the rider is told.
            showAlert(localized("network_error"));
        }
        return;
    }

    sendPickupRequest(fareId, confirmWebViewId);
}

void RQRequestViewController::sendPickupRequest(std::optional<std::int64_t> fareId, const std::optional<std::string>& confirmWebViewId)
{
    const auto product = selectedVehicleView();
    const auto& payment = m_tripRequestInfo->paymentInfo();

    // The request goes to the network first and the dispatching display is built after it, in
    // this same turn: the rider sees the display in the next frame as before, and the message is
    // on its way while the display is put together. Every check that can refuse the request
    // locally has passed by now.
    m_state.status = kStatusDispatching;
    m_request.requestVehicleRequestDate = platform::Clock::current().now();
    const auto vehicleViewId = selectedVehicleViewId();
    m_state.isSendingPickupRequest = true;
    m_request.answeringPickupRequest = true;
    // Kept for a resumption after the answer (sign in, contact details): the accepted surge fare
    // and confirmation message go with the request again.
    m_request.pendingFareId = fareId;
    m_request.pendingConfirmWebViewId = confirmWebViewId;
    m_tripRequestInfo->setVehicleViewID(vehicleViewId);
    m_tripRequestInfo->setFareID(fareId);
    m_tripRequestInfo->setConfirmWebViewID(confirmWebViewId);
    m_tripRequestInfo->setLastRequestDate(wallClockNow());

    const unsigned serial = ++m_request.pickupRequestSerial;
    auto weak = weakAs<RQRequestViewController>();
    const auto rider = RQSharedRider();
    queueRequestVehicleRequestEvent(serial, vehicleViewId, product, payment);
    // Every outcome arrives on a later turn, after the display below is in place.
    RQServiceRider::sharedInstance()->requestTavoWithTripRequestInfo(*m_tripRequestInfo, !isGuest(),
        RQUserLocation::sharedInstance()->location(), rider ? rider->token() : std::nullopt,
        [weak, serial](const RQDispatchResponse&) {
            // Runs for every outcome, also when a newer reliable message replaced the request and
            // neither block ran: the screen must not wait for an answer that will never come.
            auto self = weak.lock();
            if (!self || serial != self->m_request.pickupRequestSerial)
                return;
            self->m_state.isSendingPickupRequest = false;
            self->m_request.answeringPickupRequest = false;
        },
        [weak, serial](const RQDispatchResponse& response) {
            auto self = weak.lock();
            if (self && serial == self->m_request.pickupRequestSerial)
                self->pickupRequestSucceeded(response.json.get(), response.statusCode);
        },
        [weak, serial](const RQDispatchResponse& response) {
            auto self = weak.lock();
            if (self && serial == self->m_request.pickupRequestSerial) {
                self->pickupRequestFailed(response.statusCode);
                tellPickupRefused(response);
            }
        });

    if (m_tripRequestInfo->destinationLocation())
        registerImpression("destination_set_pre_dispatch");

    if (const auto& entry = m_views.addressEntryViewController)
        entry->setDropoffPlaceholderText(std::nullopt);
    if (const auto& overlay = m_views.addressOverlayView)
        overlay->setDestinationDefaultPromptOverride(std::nullopt);
    setDispatchProgressViewVisible(true, nullptr);
    setAddressEntryTypeByDestinationEntry(1, 9, 7);
    setAddressOverlayMode(RQAddressOverlayView::kModeDispatching, true);
}

void RQRequestViewController::queueRequestVehicleRequestEvent(unsigned serial, std::int64_t vehicleViewId,
    std::shared_ptr<RQVehicleViewRider> product, std::shared_ptr<RQPaymentInfo> payment)
{
    // The request's named event is a post of its own: sent in this turn, it would race the request
    // for the connection kept open to the service, and for a processor, while the request is on
    // its way. It follows once the turn is over, made from what the request carried. Queued before
    // the request goes, it comes before any outcome of the request, whose event names its GUID.
    platform::dispatchAsyncMain([weak = weakAs<RQRequestViewController>(), serial, vehicleViewId, product = std::move(product),
                                    payment = std::move(payment), pickup = m_tripRequestInfo->pickupLocation(),
                                    destination = m_tripRequestInfo->destinationLocation(),
                                    pinPositionedBy = static_cast<RQPickupPinPositionedBy>(m_pickup.pickupPinPositionedBy)] {
        std::optional<platform::Json> multiplier = platform::Json(1);
        if (product && product->surge() && product->surge()->multiplier())
            multiplier = platform::Json(*product->surge()->multiplier());
        std::optional<platform::Json> eta = platform::Json(0);
        if (const auto nearby = RQNearbyVehicleViews::sharedInstance()->nearbyVehicleView(std::to_string(vehicleViewId));
            nearby && nearby->ETA())
            eta = platform::Json(*nearby->ETA());
        std::optional<platform::Json> useCredits;
        if (payment && payment->useCredits())
            useCredits = platform::Json(*payment->useCredits());
        auto guid = RQSharedAnalyticsRider()->logRequestVehicleRequest(platform::Json(vehicleViewId),
            pickup ? std::optional(pickup->pingFormattedLocation()) : std::nullopt,
            destination ? std::optional(destination->pingFormattedLocation()) : std::nullopt, false, useCredits, multiplier,
            eta, pinPositionedBy);
        if (auto self = weak.lock(); self && serial == self->m_request.pickupRequestSerial)
            self->m_request.requestVehicleRequestGuid = std::move(guid);
    });
}

void RQRequestViewController::pickupRequestSucceeded(const platform::Json* answer, int statusCode)
{
    auto protector = sharedAs<RQRequestViewController>();
    m_tripRequestInfo->setPromotionCode(std::nullopt);
    logRequestVehicleResponse(statusCode);
    static const platform::Json kEmpty = platform::Json::object();
    handlePickupRequestResponse(answer && answer->is_object() ? *answer : kEmpty, statusCode);
    m_request.answeringPickupRequest = false;
}

void RQRequestViewController::pickupRequestFailed(int statusCode)
{
    auto protector = sharedAs<RQRequestViewController>();
    m_state.isSendingPickupRequest = false;
    logRequestVehicleResponse(statusCode);
    // The looking layout still belongs to the request: a message the rider had before it is no
    // answer to it.
    layoutForState(true);
    m_request.answeringPickupRequest = false;
}

void RQRequestViewController::logRequestVehicleResponse(int statusCode)
{
    const auto sent = std::exchange(m_request.requestVehicleRequestDate, std::nullopt);
    if (!sent)
        return;
    const double latency = std::chrono::duration<double>(platform::Clock::current().now() - *sent).count();
    RQSharedAnalyticsRider()->logRequestVehicleResponseWithRequestGuid(m_request.requestVehicleRequestGuid, latency, statusCode);
}

void RQRequestViewController::handlePickupRequestResponse(const platform::Json& answer, int)
{
    m_state.isSendingPickupRequest = false;
    const auto rider = RQSharedRider();
    const auto& payment = m_tripRequestInfo->paymentInfo();

    if (const auto known = isGuest() ? RQKnownAccountOfPickupAnswer(answer) : std::nullopt) {
        // The wallet's payment stays for the resumption once the rider has signed in.
        auto& seam = RQRequestScreenSeam::shared();
        if (seam.makeSignInRequiredViewController) {
            if (auto screen = seam.makeSignInRequiredViewController(
                    known->identifier, known->type, std::weak_ptr<RQSignInRequiredViewControllerDelegate>(sharedAs<RQRequestViewController>())))
                presentViewController(screen, platform::Animated::Yes);
        } else {
            presentLaterScreen("RQSignInRequiredViewController");
        }
        return;
    }

    const auto errorCode = integerOf(answer, "errorCode");
    if (rider && rider->hasConfirmedMobile() == false) {
        layoutForState(true);
        presentMobileVerification();
    } else if (errorCode == 430 || errorCode == 431) {
        setDispatchProgressViewVisible(false, nullptr);
        presentArrears(answer);
    } else if (errorCode == 402) {
        auto alert = RQAlertController::alertControllerWithTitle(localized("low_balance_alert"), localized("low_balance_alert_message"), 0);
        alert->addAction(RQAlertAction::actionWithTitle(localized("cancel"), 1, [](RQAlertAction&) {
            registerTap("wallet_low_balance_cancel");
            return true;
        }));
        alert->addAction(RQAlertAction::actionWithTitle(localized("add_money"), 2,
            [weak = weakAs<RQRequestViewController>()](RQAlertAction&) {
                if (auto self = weak.lock())
                    self->presentAddMoney();
                registerTap("wallet_low_balance_add_money");
                return true;
            }));
        registerImpression("wallet_low_balance_alert");
        alert->show();
    } else if (rider && rider->status() == kStatusLooking) {
        std::string message;
        const auto description = textOf(answer, "description");
        const auto& last = rider->lastRequestMessage();
        const auto nearby = RQNearbyVehicleViews::sharedInstance()->nearbyVehicleView(std::to_string(selectedVehicleViewId()));
        if (textOf(answer, "messageType") == "Error" && description)
            message = *description;
        else if (last && !last->empty())
            message = *last;
        else if (nearby && nearby->sorryMessage() && !nearby->sorryMessage()->empty())
            message = *nearby->sorryMessage();
        else
            message = localized("network_error");
        layoutForState(true);
        showAlert(message);
    }
    // A new confirmation asks for a new authorization of the wallet's payment.
    if (payment)
        payment->setApplePayPaymentData(nullptr);
}

namespace {

// Dismisses `modal` when it is still what the request screen presents: a modal's close or cancel
// ends it, and a later screen may have taken its place meanwhile.
void dismissPresentedModal(const std::weak_ptr<RQRequestViewController>& weakScreen, RQModalViewController& modal)
{
    auto screen = weakScreen.lock();
    if (screen && screen->presentedViewController().get() == &modal)
        screen->dismissViewControllerAnimated(platform::Animated::Yes);
}

} // namespace

// What the arrears modal tells the request screen: the profile picked instead of an unavailable
// one (the screen confirms with it), and that it closed (the screen dismisses it).
class RQRequestViewController::ArrearsAnswers final : public RQArrearsViewControllerDelegate {
public:
    explicit ArrearsAnswers(std::weak_ptr<RQRequestViewController> screen)
        : m_screen(std::move(screen))
    {
    }

    void arrearsViewControllerDidSelectAlternatePaymentProfile(
        RQArrearsViewController&, const std::shared_ptr<RQPaymentProfile>& profile) override
    {
        if (auto screen = m_screen.lock())
            screen->arrearsViewControllerDidSelectAlternatePaymentProfile(profile);
    }
    void didCloseModalViewController(RQModalViewController& modal) override { dismissPresentedModal(m_screen, modal); }
    void didCancelModalViewController(RQModalViewController& modal) override { dismissPresentedModal(m_screen, modal); }

private:
    std::weak_ptr<RQRequestViewController> m_screen;
};

void RQRequestViewController::presentArrears(const platform::Json& answer)
{
    auto& answers = m_views.arrearsAnswers;
    if (!answers)
        answers = std::make_shared<ArrearsAnswers>(weakAs<RQRequestViewController>());
    auto arrears = RQArrearsViewController::create(&answer);
    arrears->setModalDelegate(answers);
    presentViewController(arrears, platform::Animated::Yes);
}

// What the expense memo tells the request screen: saved details resume the confirmation; a
// close or a cancel dismisses the memo.
class RQRequestViewController::ExpenseMemoAnswers final : public RQExpenseMemoModalViewControllerDelegate,
                                                          public RQModalViewControllerDelegate {
public:
    explicit ExpenseMemoAnswers(std::weak_ptr<RQRequestViewController> screen)
        : m_screen(std::move(screen))
    {
    }

    void didSaveExpenseMemoModalViewController(platform::ViewController&, const std::shared_ptr<RQExpenseInfo>& expenseInfo) override
    {
        if (auto screen = m_screen.lock())
            screen->didSaveExpenseMemo(expenseInfo);
    }
    void didCloseModalViewController(RQModalViewController& memo) override { dismissPresentedModal(m_screen, memo); }
    void didCancelModalViewController(RQModalViewController& memo) override { dismissPresentedModal(m_screen, memo); }

private:
    std::weak_ptr<RQRequestViewController> m_screen;
};

void RQRequestViewController::enterExpenseInfo()
{
    auto& answers = m_views.expenseMemoAnswers;
    if (!answers)
        answers = std::make_shared<ExpenseMemoAnswers>(weakAs<RQRequestViewController>());
    const auto& payment = m_tripRequestInfo->paymentInfo();
    auto memo = RQExpenseMemoModalViewController::create();
    memo->setSendExpenseInfoToDispatch(false);
    memo->setExpenseInfo(payment ? payment->expenseInfo() : nullptr);
    memo->setEnableSkipping(true);
    memo->setModalDelegate(answers);
    memo->setDelegate(answers);
    presentViewController(memo, platform::Animated::Yes);
}

void RQRequestViewController::resumeConfirmation()
{
    confirmRequest(m_request.pendingFareId, m_request.pendingConfirmWebViewId);
}

void RQRequestViewController::didSaveExpenseMemo(const std::shared_ptr<RQExpenseInfo>& expenseInfo)
{
    if (const auto& payment = m_tripRequestInfo->paymentInfo())
        payment->setExpenseInfo(expenseInfo);
    if (!std::exchange(m_state.tripRequestPending, false))
        return;
    platform::dispatchAfterMain(kExpenseResumeDelay, [weak = weakAs<RQRequestViewController>()] {
        auto self = weak.lock();
        // The rider may have left the confirm step meanwhile.
        if (!self || !self->m_state.isConfirmingRequest)
            return;
        self->resumeConfirmation();
        self->m_request.pendingConfirmWebViewId.reset();
    });
}

void RQRequestViewController::paymentAuthorizationDidAuthorizePayment(const std::shared_ptr<RQPaymentBundle>& payment)
{
    if (const auto& info = m_tripRequestInfo->paymentInfo())
        info->setApplePayPaymentData(payment);
    registerImpression("apple_pay_payment_authorization_success");
}

void RQRequestViewController::paymentAuthorizationViewControllerDidAuthorizePayment(
    platform::PaymentAuthorizationViewController&, const platform::AuthorizedPayment& payment,
    std::function<void(platform::PaymentAuthorizationStatus)> completion)
{
    paymentAuthorizationDidAuthorizePayment(RQApplePayUtilities::paymentBundleWithPassKitPayment(payment));
    if (completion)
        completion(platform::PaymentAuthorizationStatus::Success);
}

void RQRequestViewController::paymentAuthorizationViewControllerDidFinish(platform::PaymentAuthorizationViewController&)
{
    paymentAuthorizationViewControllerDidFinish();
}

void RQRequestViewController::paymentAuthorizationViewControllerDidFinish()
{
    dismissViewControllerAnimated(platform::Animated::Yes, [weak = weakAs<RQRequestViewController>()] {
        auto self = weak.lock();
        if (!self)
            return;
        const auto& info = self->m_tripRequestInfo->paymentInfo();
        // Cancelled in the sheet: the confirm step stays for another try.
        if (!info || !info->applePayPaymentData())
            return;
        if (isGuest() && RQSharedAppConfigRider()->enableRideNowVerification())
            self->presentAddContactInfo(false);
        else
            self->resumeConfirmation();
    });
}

void RQRequestViewController::signInRequiredViewControllerDidCancel()
{
    dismissViewControllerAnimated(platform::Animated::Yes);
}

void RQRequestViewController::signInRequiredViewControllerDidPressNotMe()
{
    dismissViewControllerAnimated(platform::Animated::Yes, [weak = weakAs<RQRequestViewController>()] {
        if (auto self = weak.lock())
            self->presentAddContactInfo(true);
    });
}

void RQRequestViewController::presentAddContactInfo(bool afterNotMe)
{
    auto& seam = RQRequestScreenSeam::shared();
    if (!seam.makeAddContactInfoViewController) {
        presentLaterScreen("RQAddContactInfoViewController");
        return;
    }
    std::string name, email, phoneNumber;
    const auto& info = m_tripRequestInfo->paymentInfo();
    const auto bundle = info ? info->applePayPaymentData() : nullptr;
    if (const auto contact = bundle ? bundle->client() : nullptr) {
        name = contact->firstName().value_or("") + " " + contact->lastName().value_or("");
        if (!afterNotMe) {
            if (const auto& emails = contact->emails(); emails && !emails->empty())
                email = emails->front();
            if (const auto& phones = contact->phoneNumbers(); phones && !phones->empty())
                phoneNumber = phones->front();
        }
    }
    if (auto form = seam.makeAddContactInfoViewController(
            name, email, phoneNumber, std::weak_ptr<RQAddContactInfoViewControllerDelegate>(sharedAs<RQRequestViewController>())))
        presentViewController(form, platform::Animated::Yes);
}

void RQRequestViewController::signInRequiredViewControllerDidSignIn()
{
    dismissViewControllerAnimated(platform::Animated::Yes);
    resumeConfirmation();
}

void RQRequestViewController::addContactInfoViewControllerDidConfirm(
    const std::string& name, const std::string& email, const std::string& phoneNumber)
{
    const auto& info = m_tripRequestInfo->paymentInfo();
    if (const auto bundle = info ? info->applePayPaymentData() : nullptr) {
        bundle->setIsUserModified(true);
        if (const auto& contact = bundle->client()) {
            const auto space = name.find(' ');
            contact->setFirstName(name.substr(0, space));
            contact->setLastName(space == std::string::npos ? std::string() : name.substr(space + 1));
            contact->setEmails(std::vector<std::string> { email });
            contact->setPhoneNumbers(std::vector<std::string> { phoneNumber });
        }
    }
    resumeConfirmation();
    dismissViewControllerAnimated(platform::Animated::Yes);
}

void RQRequestViewController::addContactInfoViewControllerDidCancel()
{
    dismissViewControllerAnimated(platform::Animated::Yes);
}

namespace {

// Dismisses the add-money prompt (and whatever it shows) once it asks to be closed.
class RQRequestScreenAddMoneyPromptAnswers final : public RQModalViewControllerDelegate {
public:
    explicit RQRequestScreenAddMoneyPromptAnswers(std::weak_ptr<platform::ViewController> screen)
        : m_screen(std::move(screen))
    {
    }
    void didCloseModalViewController(RQModalViewController& prompt) override { dismiss(prompt); }
    void didCancelModalViewController(RQModalViewController& prompt) override { dismiss(prompt); }

private:
    void dismiss(RQModalViewController& prompt)
    {
        auto screen = m_screen.lock();
        if (screen && screen->presentedViewController().get() == &prompt)
            screen->dismissViewControllerAnimated(platform::Animated::Yes);
    }

    std::weak_ptr<platform::ViewController> m_screen;
};

} // namespace

void RQRequestViewController::showAddMoneyPrompt()
{
    if (!m_state.shouldShowAddMoneyPrompt || presentedViewController())
        return;
    m_state.shouldShowAddMoneyPrompt = false;
    std::shared_ptr<RQPaymentProfile> wallet;
    if (const auto& profiles = RQSharedRider()->paymentProfiles()) {
        for (const auto& profile : *profiles) {
            if (std::dynamic_pointer_cast<RQPaytmPaymentProfile>(profile)) {
                wallet = profile;
                break;
            }
        }
    }
    // A rider without a wallet has nothing to top up.
    if (!wallet)
        return;
    auto& answers = m_views.addMoneyPromptAnswers;
    if (!answers)
        answers = std::make_shared<RQRequestScreenAddMoneyPromptAnswers>(weakAs<RQRequestViewController>());
    auto prompt = RQAddMoneyPromptViewController::create(std::move(wallet));
    prompt->setModalDelegate(answers);
    presentViewController(prompt, platform::Animated::Yes);
}

// What the wallet top-up tells the request screen: it closed, or the deposit ended; either way
// the screen dismisses it and the rider requests again.
class RQRequestViewController::AddMoneyAnswers final : public RQAddMoneyViewControllerDelegate {
public:
    explicit AddMoneyAnswers(std::weak_ptr<RQRequestViewController> screen)
        : m_screen(std::move(screen))
    {
    }

    void addMoneyViewControllerDidCloseWithViewController(RQAddMoneyViewController& topUp) override { dismiss(topUp); }
    void addMoneyViewControllerDidFinishAdding(RQAddMoneyViewController& topUp, bool, const platform::Error*) override
    {
        dismiss(topUp);
    }

private:
    void dismiss(RQAddMoneyViewController& topUp)
    {
        auto screen = m_screen.lock();
        if (screen && screen->presentedViewController().get() == &topUp)
            screen->dismissViewControllerAnimated(platform::Animated::Yes);
    }

    std::weak_ptr<RQRequestViewController> m_screen;
};

void RQRequestViewController::presentAddMoney()
{
    // The wallet the request was paid with; failing that, the rider's first wallet.
    std::shared_ptr<RQPaymentProfile> wallet;
    if (const auto& payment = m_tripRequestInfo->paymentInfo(); payment
        && std::dynamic_pointer_cast<RQPaytmPaymentProfile>(payment->paymentProfile()))
        wallet = payment->paymentProfile();
    if (const auto& profiles = RQSharedRider()->paymentProfiles(); !wallet && profiles) {
        for (const auto& profile : *profiles) {
            if (std::dynamic_pointer_cast<RQPaytmPaymentProfile>(profile)) {
                wallet = profile;
                break;
            }
        }
    }
    if (!wallet) {
        RQLogs::logString("RQRequestViewController: no wallet to add money to");
        return;
    }
    auto& answers = m_views.addMoneyAnswers;
    if (!answers)
        answers = std::make_shared<AddMoneyAnswers>(weakAs<RQRequestViewController>());
    auto topUp = RQAddMoneyViewController::create(wallet);
    topUp->setDelegate(answers);
    presentViewController(topUp, platform::Animated::Yes);
}

} // namespace rider
