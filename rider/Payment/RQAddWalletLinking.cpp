/*
 * Takes the rider from the Paytm notice to a new profile's uuid. start() shows the alert, its
 * accept action sends paytmParameters(), and createdProfileUUID() digs the uuid out of a good
 * answer for the caller's callback. That callback sits in a shared holder that the action and the
 * request pass along, and it is moved out when used, so it runs at most once. The other functions
 * read the shared rider at the time of the call and keep nothing.
 */
#include "rider/Payment/RQAddWalletLinking.h"

#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Payment/RQAddPaymentMethodRequest.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/Payment/RQSetupPaytmAlertView.h"
#include "rider/UI/RQAlertController.h"
#include "rider/UI/RQPhoneNumberFormatter.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"

#include <algorithm>
#include <memory>

namespace rider::RQAddWalletLinking {

namespace {

constexpr const char* kAddWalletTermsURL = "https://www.tavo.com/legal/terms";
constexpr std::uint32_t kAddWalletCancelActionStyle = 1;
constexpr std::uint32_t kAddWalletAcceptActionStyle = 2;

void addWalletRegister(RQAnalyticsEventType type, const char* name)
{
    RQSharedAnalyticsRider()->registerEvent(
        RQAnalyticsEventComponents::componentsWithType(type, name)->analyticsDataEvent());
}

void addWalletAccepted(const std::shared_ptr<std::function<void(const std::string&)>>& linked)
{
    addWalletRegister(RQAnalyticsEventType::Tap, "paytm_linking_accept");
    RQAddPaymentMethodRequest::send(paytmParameters(), false, localized("saving"),
        [linked](const RQAddPaymentMethodRequest::Answer& answer) {
            if (!answer.kind || *answer.kind != 0)
                return; // The answer check's alert, or the failure flash, told the rider.
            // An error-free answer can still lack the uuid, or hold it in another shape; both come
            // back as "" and count as a failure below.
            const std::string uuid = createdProfileUUID(answer.json);
            auto& window = RQPaymentWindowSeam::shared();
            if (uuid.empty()) {
                // Without the profile's uuid there is no code to ask for.
                window.flashMessage(localized("failure"), kRQPaymentFlashStyleFailure);
                return;
            }
            window.flashMessage(localized("success"), kRQPaymentFlashStyleSuccess);
            // The exchange empties the holder before the block runs. A second good answer for the
            // same notice would find it empty and only flash.
            if (auto block = std::exchange(*linked, nullptr))
                block(uuid);
        });
}

} // namespace

bool riderHasActivePaytmProfile()
{
    // Only this list is searched, which is why an inactive wallet does not count. An absent list
    // answers false, as an empty one does.
    const auto& profiles = RQSharedRider()->paymentProfiles();
    return profiles && std::any_of(profiles->begin(), profiles->end(), [](const auto& profile) {
        return std::dynamic_pointer_cast<RQPaytmPaymentProfile>(profile) != nullptr;
    });
}

std::string noticeMobileNumber()
{
    auto rider = RQSharedRider();
    const std::string digits = rider->mobileDigits().value_or("");
    std::string country = rider->mobileCountryISO2().value_or("");
    // Covers both an absent country and one stored as "". A rider with "IN" keeps it on a device
    // set to "US"; a rider without one gets "US"; if the device has none either, the formatter
    // receives "".
    if (country.empty())
        country = platform::Locale::current().countryCode().value_or("");
    return RQPhoneNumberFormatter::internationalNumberFormat(digits, country);
}

platform::Json paytmParameters()
{
    auto rider = RQSharedRider();
    // Absent values go out as empty strings, so both keys are present in every request.
    const platform::Json account { { "paytm_email", rider->email().value_or("") },
        { "paytm_mobile", rider->mobileDigits().value_or("") } };
    // dump() turns the account into text, so "token_data" is a JSON string holding an object and
    // not a nested object.
    return platform::Json { { "token_type", "paytm" }, { "token_data", account.dump() } };
}

std::string createdProfileUUID(const platform::Json& answer)
{
    // The pointer steps down inside `answer` without copying. For
    // {"apiResponse":{"data":{"uuid":"u1"}}} it ends on "u1"; if "data" were a string, the step to
    // "uuid" would give null and the result "". A uuid that is a number also gives "".
    const platform::Json* uuid = &answer;
    for (const char* key : { "apiResponse", "data", "uuid" }) {
        uuid = uuid->is_object() ? platform::jsonFind(*uuid, key) : nullptr;
        if (!uuid)
            return {};
    }
    return uuid->is_string() ? uuid->get<std::string>() : std::string();
}

void start(std::function<void(const std::string& profileUUID)> linked)
{
    auto shared = std::make_shared<std::function<void(const std::string&)>>(std::move(linked));
    auto alert = RQAlertController::alertControllerWithView(
        RQSetupPaytmAlertView::create(noticeMobileNumber(), {}), 0);
    alert->addAction(
        RQAlertAction::actionWithTitle(localized("cancel"), kAddWalletCancelActionStyle, [](RQAlertAction&) {
            addWalletRegister(RQAnalyticsEventType::Tap, "paytm_linking_cancel");
            return true;
        }));
    alert->addAction(RQAlertAction::actionWithTitle(
        localized("accept"), kAddWalletAcceptActionStyle, [shared](RQAlertAction&) {
            addWalletAccepted(shared);
            return true;
        }));
    // Registered before the alert shows, so the impression precedes the tap events of its actions.
    addWalletRegister(RQAnalyticsEventType::Impression, "paytm_linking");
    alert->show();
}

void openTerms()
{
    platform::Application::shared().openURL(kAddWalletTermsURL);
}

} // namespace rider::RQAddWalletLinking
