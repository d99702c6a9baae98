#pragma once

// What the card-issuer rewards screens (the enrolment offer and the rewards card's own screen)
// share: the built-in rewards texts, the programme's terms link, the description each screen shows
// for a card's rewards state, the "PaymentRewardUpdate" message and the flashes that follow an
// enrolment. Main thread only.
//
//   RQAmexRewards::sendUpdate(*card, RQAmexRewards::kUpdateEnrollment, true, success, failure);
//   ...
//   RQAmexRewards::flashEnrollmentAnswer(*card, response.json.get());

#include "rider/Networking/RQDispatchResponse.h"

#include "platform/graphics/AttributedString.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQPaymentProfile;

namespace RQAmexRewards {

// Update types of the rewards message: enrolment ("enroll") and the use-points option ("enable").
inline constexpr std::int64_t kUpdateEnrollment = 0;
inline constexpr std::int64_t kUpdateUsePoints = 1;

// The issuer's terms page as the screens show it (host and path) and as they open it: always over
// https, so the page cannot be read or changed on its way.
inline constexpr const char* kTermsDisplayLink = "tavo.example/rewards/terms";
std::string termsURL();

// A built-in rewards text, with `args` filling its "{string}" marks.
std::string text(const std::string& key);
std::string text(const std::string& key, const std::vector<std::string>& args);

// The card's last digits; "" for a card without them or a profile that is no card.
std::string lastDigitsOf(const RQPaymentProfile&);

// The offer's description key for a card with or without last digits; none for eligibility 0 (or
// any value outside the table).
std::optional<std::string> offerDescriptionKey(bool hasLastDigits, std::uint32_t eligibilityType);
// The card screen's description key by eligibility and enrolment; none for any other eligibility.
std::optional<std::string> cardDescriptionKey(std::uint32_t eligibilityType, bool enrolled);

// "%@\n%@" of "amex_terms" and the display link, all in `font` and `textColor`, the link (after the
// newline) in `linkColor`.
platform::AttributedString termsTitle(const platform::Font& font, const platform::Color& textColor,
    const platform::Color& linkColor);

// Sends "PaymentRewardUpdate" for the card in the reliable mode, with the user's location, the
// rider's token and no clean-up block.
void sendUpdate(const RQPaymentProfile& card, std::int64_t type, bool value, RQDispatchBlock success,
    RQDispatchBlock failure);

// After an answered enrolment: the upper-cased "amex_enroll_success" (with the card's last digits,
// or the "_no_digits" text) in the success style for two seconds, not dismissible by a tap, when
// the answer is a success; else the failure flash.
void flashEnrollmentAnswer(const RQPaymentProfile& card, const platform::Json* answer);
// The upper-cased "amex_enroll_failure" in the failure style.
void flashEnrollmentFailure();
// The upper-cased "amex_enroll_success..." text for the card.
std::string enrollmentSuccessText(const RQPaymentProfile& card);

} // namespace RQAmexRewards

} // namespace rider
