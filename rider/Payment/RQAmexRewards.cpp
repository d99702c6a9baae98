/*
 * Gathers the texts, the status message and the flashes that the rewards enrolment screens have in
 * common. The functions keep no state of their own: they take the card, look up texts in the
 * shared localization and hand the result to the service or the payment window. After sendUpdate()
 * the caller passes the answer to flashEnrollmentAnswer(), which chooses between the success and
 * failure flash.
 */
#include "rider/Payment/RQAmexRewards.h"

#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/Payment/RQCreditCardPaymentProfile.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQAddCardResponseError.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Payment/RQPaymentWindowSeam.h"

#include <chrono>
#include <string_view>

namespace rider::RQAmexRewards {

namespace {
constexpr auto kAmexEnrollSuccessFlashDuration = std::chrono::seconds(2);
} // namespace

// The address as one literal: GCC 12's optimiser took the text put together at run time for a copy
// past the end of the first part's buffer.
constexpr char kTermsURL[] = "https://tavo.example/rewards/terms";
// Skips the 8 characters of the scheme and its slashes and compares the rest, so changing only one
// of the two constants stops the build.
static_assert(std::string_view(kTermsURL).substr(8) == kTermsDisplayLink, "the terms' address shows its link");

std::string termsURL()
{
    return kTermsURL;
}

std::string text(const std::string& key)
{
    return RQSharedLocalizationRider()->amex_localizationForStringKey(key);
}

std::string text(const std::string& key, const std::vector<std::string>& args)
{
    return RQSharedLocalizationRider()->amex_localizationForStringKey(key, args);
}

// The pointer form of the cast gives null for a profile that is not a credit card instead of
// throwing.
std::string lastDigitsOf(const RQPaymentProfile& profile)
{
    const auto* card = dynamic_cast<const RQCreditCardPaymentProfile*>(&profile);
    return card && card->lastDigits() ? *card->lastDigits() : std::string();
}

// Eligibility 1 selects the texts for spending points and 2 those for earning. For example, 2
// without digits gives "amex_available_earn_no_digits".
std::optional<std::string> offerDescriptionKey(bool hasLastDigits, std::uint32_t eligibilityType)
{
    if (eligibilityType == 1)
        return hasLastDigits ? "amex_available_burn" : "amex_available_burn_no_digits";
    if (eligibilityType == 2)
        return hasLastDigits ? "amex_available_earn" : "amex_available_earn_no_digits";
    return std::nullopt;
}

// A card not yet enrolled uses the offer's texts without digits, so both screens share those keys.
std::optional<std::string> cardDescriptionKey(std::uint32_t eligibilityType, bool enrolled)
{
    if (eligibilityType == 2)
        return enrolled ? "amex_enrolled_earn" : "amex_available_earn_no_digits";
    if (eligibilityType == 1)
        return enrolled ? "amex_enrolled_burn" : "amex_available_burn_no_digits";
    return std::nullopt;
}

platform::AttributedString termsTitle(const platform::Font& font, const platform::Color& textColor,
    const platform::Color& linkColor)
{
    platform::AttributedString title;
    // The newline belongs to the first run, so the link colour begins exactly at the link.
    title.append(text("amex_terms") + "\n", { .font = font, .color = textColor });
    title.append(kTermsDisplayLink, { .font = font, .color = linkColor });
    return title;
}

// Location and token are read at the moment of the call, so a shared rider has to exist by then.
// Both blocks are moved on to the service.
void sendUpdate(const RQPaymentProfile& card, std::int64_t type, bool value, RQDispatchBlock success,
    RQDispatchBlock failure)
{
    RQServiceRider::sharedInstance()->updateRewardsStatus(card, type, value, RQUserLocation::sharedInstance()->location(),
        RQSharedRider()->token(), {}, std::move(success), std::move(failure));
}

// Empty digits switch to the text without a placeholder, so no gap appears in the sentence.
std::string enrollmentSuccessText(const RQPaymentProfile& card)
{
    const auto digits = lastDigitsOf(card);
    return capitals(digits.empty() ? text("amex_enroll_success_no_digits") : text("amex_enroll_success", { digits }));
}

void flashEnrollmentAnswer(const RQPaymentProfile& card, const platform::Json* answer)
{
    // The null test comes first because the answer is dereferenced right after it; no answer
    // counts as a failure.
    if (!answer || !RQIsPaymentResponseSuccessful(*answer)) {
        flashEnrollmentFailure();
        return;
    }
    RQPaymentWindowSeam::shared().flashMessageForDuration(
        enrollmentSuccessText(card), kRQPaymentFlashStyleSuccess, kAmexEnrollSuccessFlashDuration, false);
}

void flashEnrollmentFailure()
{
    RQPaymentWindowSeam::shared().flashMessage(capitals(text("amex_enroll_failure")), kRQPaymentFlashStyleFailure);
}

} // namespace rider::RQAmexRewards
