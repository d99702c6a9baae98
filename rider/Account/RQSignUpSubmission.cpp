/*
 * Carries one sign-up at a time from form to outcome. send() records the request, puts up the
 * loading panel and hands the form to the service with two blocks, one for an answer and one for a
 * failed call. The account, the request's id and start time and the two flags sit in a shared
 * State that both blocks keep, so they can finish after the submission object is gone.
 */
#include "rider/Account/RQSignUpSubmission.h"

#include "rider/Account/RQAccountInfo.h"
#include "rider/Account/RQSignUpSeam.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQAddCardResponseError.h"
#include "rider/Networking/RQDispatchResponse.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Payment/RQPaymentWindowSeam.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/SecretText.h"

namespace rider {

namespace {

double nowSeconds()
{
    return platform::toSeconds(platform::Clock::current().now().time_since_epoch());
}

} // namespace

RQSignUpSubmission::RQSignUpSubmission(std::shared_ptr<RQAccountInfo> account)
    : m_state(std::make_shared<State>())
{
    m_state->account = std::move(account);
    // An answer that comes after a stay in the background is not timed: the time says nothing.
    m_backgroundObservation = platform::NotificationCenter::defaultCenter().addObserver(
        platform::kApplicationDidEnterBackgroundNotification, nullptr,
        [weak = std::weak_ptr<State>(m_state)](const platform::Notification&) {
            // Held weakly, so the observer does not keep the State alive. With the flag off only
            // the response record is skipped; the sign-up itself goes on.
            if (auto state = weak.lock())
                state->awaitingResponseLog = false;
        });
}

RQSignUpSubmission::~RQSignUpSubmission() = default;

void RQSignUpSubmission::send(platform::Json form, bool cardScanGuaranteed, long cardioAttempts,
    std::shared_ptr<platform::Object> screen, std::function<void(bool signedUp)> answered)
{
    auto state = m_state;
    // A second call during a request is dropped whole: nothing is recorded and its `answered` is
    // not called.
    if (state->sending)
        return;
    state->sending = true;

    std::optional<double> duration;
    // Whole milliseconds, 2500 for two and a half seconds; `duration` stays empty when the account
    // has no start date.
    if (const auto& start = state->account->signupStartDate()) {
        const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
            platform::Clock::current().now() - *start);
        duration = static_cast<double>(static_cast<std::int64_t>(milliseconds.count()));
    }
    state->requestGuid = RQSharedAnalyticsRider()->logSignUpRequestWithCardioAttempts(
        static_cast<double>(cardioAttempts), duration);
    state->requestSeconds = nowSeconds();
    state->awaitingResponseLog = true;

    RQPaymentWindowSeam::shared().showLoading(localized("signing_up"));

    // Records at most one response for each request, since the first use clears the flag. The
    // elapsed time is in seconds, unlike the duration above.
    auto logResponse = [state](int statusCode) {
        if (!state->awaitingResponseLog)
            return;
        state->awaitingResponseLog = false;
        RQSharedAnalyticsRider()->logSignUpResponseWithRequestGuid(
            state->requestGuid.value_or(""), nowSeconds() - state->requestSeconds, statusCode);
    };
    // One copy of `answered` serves both blocks: whichever runs takes it out with std::exchange,
    // so it is called at most once.
    auto shared = std::make_shared<std::function<void(bool)>>(std::move(answered));
    // The blocks do not keep the screen alive; if it has gone, the notification is posted with a
    // null object.
    std::weak_ptr<platform::Object> weakScreen = screen;

    RQServiceRider::sharedInstance()->signUpWithValues(form, RQUserLocation::sharedInstance()->location(), false,
        cardScanGuaranteed, RQSharedRider()->token(), {},
        [state, logResponse, shared, weakScreen](const RQDispatchResponse& response) {
            // Cleared first, so that `answered` may start another send() from inside the block.
            state->sending = false;
            logResponse(response.statusCode);
            RQPaymentWindowSeam::shared().hideLoading();
            const auto kind = RQHandleAddCardResponseError(response.json ? *response.json : platform::Json::object());
            const bool signedUp = kind == RQAddCardErrorKind::None;
            if (signedUp) {
                // Comes before the hand-over, since the root container receives this same account
                // object.
                state->account->forgetSecrets();
                RQSignUpSeam::shared().signupWithAccountInfo(state->account);
                RQSharedAnalyticsRider()->clearSeenMagicPages();
                RQSharedAnalyticsRider()->logSignUpSuccess();
                // Only a sign-up that went through completes: a refused one leaves the rider where
                // they were, and whoever waits for the sign-up keeps waiting.
                platform::NotificationCenter::defaultCenter().post(kRQLinkCardDidCompleteNotification, weakScreen.lock());
            }
            if (auto block = std::exchange(*shared, nullptr))
                block(signedUp);
        },
        [state, logResponse, shared](const RQDispatchResponse& response) {
            state->sending = false;
            logResponse(response.statusCode);
            auto& window = RQPaymentWindowSeam::shared();
            window.hideLoading();
            window.showNetworkErrorAlert();
            if (auto block = std::exchange(*shared, nullptr))
                block(false);
        });
    // The request has its own copy; this one's secrets go now.
    for (const char* key : { "password", "thirdPartyAccessToken" }) {
        // get_ref reaches the string inside the form, so the wipe hits the stored text and not a
        // copy. A missing key or a non-string value is skipped.
        if (auto entry = form.find(key); entry != form.end() && entry->is_string())
            platform::wipeText(entry->get_ref<std::string&>());
    }
}

} // namespace rider
