#pragma once

// The sign-up form: the flat entries of the "SignUpClient" message, built from the sign-up record
// and one payment route. The rider service adds "messageType", the common entries and, for a
// scanned card, "cardio": 1.
//
//   auto form = RQSignUpForm::withCard(*account, RQAddPaymentMethodRequest::cardEntryFromForm(*input));
//   if (!form) { RQShowAddCardErrorAlert(); return; }   // the card could not be encrypted
//   service->signUpWithValues(*form, location, false, scanned, token, ...);
//
// Present when set: "email", "mobile", "mobileCountryIso2", "firstName", "lastName" (an empty text
// is sent as it is); "password" only when not empty; "thirdPartyIdentityType" and
// "thirdPartyAccessToken" only together; "promotionCode" whenever the record holds a code (also an
// empty one). The card's number, security code, month and two-digit year are each encrypted for
// the card processor; the postal code and billing country go plain. Main thread.

#include "platform/foundation/Json.h"
#include "rider/Payment/RQAddPaymentMethodRequest.h"

#include <optional>

namespace rider {

class RQAccountInfo;

namespace RQSignUpForm {

// The route of a sign-up's payment: the first that applies on the card step is Alipay, then
// PayPal, then the card; the wallet step always takes Paytm.
enum class Route { Card, PayPal, Alipay, Paytm };

// The entries that do not depend on the route, in the order they are added.
platform::Json commonEntries(const RQAccountInfo&);
// Adds "promotionCode" when the record holds a code.
void addPromotionCode(platform::Json& form, const RQAccountInfo&);

// The card route; none when a field cannot be encrypted (then nothing may be sent).
std::optional<platform::Json> withCard(const RQAccountInfo&, const RQAddPaymentMethodRequest::CardEntry&);
// The PayPal route with the authorization code.
platform::Json withPayPal(const RQAccountInfo&, const std::string& authorizationCode);
// The Alipay route with the account parameters of the add-Alipay form ("alipay_id", "alipay_mobile").
platform::Json withAlipay(const RQAccountInfo&, const platform::Json& alipayParameters);
// The Paytm route: the record's e-mail and mobile as the wallet's.
platform::Json withPaytm(const RQAccountInfo&);

// The two-digit year of a card's expiry year as the card input holds it (four digits).
std::string twoDigitYear(const std::string& year);

} // namespace RQSignUpForm

} // namespace rider
