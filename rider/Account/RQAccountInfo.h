#pragma once

// The sign-up record: everything a new rider enters, or the service returns, on the way through
// the sign-up screens. One instance is handed from screen to screen by reference (each holds it
// strongly and writes what it gathered), so a later step sees what an earlier one wrote; it is
// never copied. The payment step builds the sign-up form from it and, after a good answer, hands
// it to the root container, which keeps the e-mail and uploads the photo.
//
//   auto account = RQAccountInfo::create();
//   account->setEmail("lena@example.com");
//   account->setPassword(platform::SecretText(typed));     // never shown, logged or stored
//
// The password and the social access token are kept as secret text: they live only in memory,
// have no text conversion, and are wiped by clear() and by forgetSecrets(). Main thread only.

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/SecretText.h"
#include "rider/Networking/RQPingControllerRider.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Image;
}

namespace rider {

class RQAccountInfo final {
public:
    using Text = std::optional<std::string>;

    static std::shared_ptr<RQAccountInfo> create() { return std::make_shared<RQAccountInfo>(); }

    const Text& email() const { return m_email; }
    void setEmail(Text v) { m_email = std::move(v); }
    // The national significant number for mobileCountryIso2.
    const Text& mobile() const { return m_mobile; }
    void setMobile(Text v) { m_mobile = std::move(v); }
    const Text& mobileCountryIso2() const { return m_mobileCountryIso2; }
    void setMobileCountryIso2(Text v) { m_mobileCountryIso2 = std::move(v); }
    // None on the social road.
    const std::optional<platform::SecretText>& password() const { return m_password; }
    void setPassword(std::optional<platform::SecretText> v) { m_password = std::move(v); }
    const Text& firstName() const { return m_firstName; }
    void setFirstName(Text v) { m_firstName = std::move(v); }
    const Text& lastName() const { return m_lastName; }
    void setLastName(Text v) { m_lastName = std::move(v); }
    const Text& promoCode() const { return m_promoCode; }
    void setPromoCode(Text v) { m_promoCode = std::move(v); }
    const Text& promoValueString() const { return m_promoValueString; }
    void setPromoValueString(Text v) { m_promoValueString = std::move(v); }
    const Text& promoInviterFirstName() const { return m_promoInviterFirstName; }
    void setPromoInviterFirstName(Text v) { m_promoInviterFirstName = std::move(v); }
    const Text& promoInviterPictureURL() const { return m_promoInviterPictureURL; }
    void setPromoInviterPictureURL(Text v) { m_promoInviterPictureURL = std::move(v); }
    // The social identity's picture: shown, never uploaded.
    const Text& pictureURL() const { return m_pictureURL; }
    void setPictureURL(Text v) { m_pictureURL = std::move(v); }
    // The photo the rider picked: square, 300 points wide, upright.
    const std::shared_ptr<platform::Image>& profileImage() const { return m_profileImage; }
    void setProfileImage(std::shared_ptr<platform::Image> v) { m_profileImage = std::move(v); }
    const std::optional<platform::TimePoint>& signupStartDate() const { return m_signupStartDate; }
    void setSignupStartDate(std::optional<platform::TimePoint> v) { m_signupStartDate = v; }
    const Text& thirdPartyIdentityType() const { return m_thirdPartyIdentityType; }
    void setThirdPartyIdentityType(Text v) { m_thirdPartyIdentityType = std::move(v); }
    const std::optional<platform::SecretText>& thirdPartyAccessToken() const { return m_thirdPartyAccessToken; }
    void setThirdPartyAccessToken(std::optional<platform::SecretText> v) { m_thirdPartyAccessToken = std::move(v); }

    // Every property back to none (the secrets wiped).
    void clear();
    // Wipes the password and the social access token: once the sign-up has been answered or
    // cancelled nothing needs them any more.
    void forgetSecrets();

    // Fills the e-mail, names and picture address from a social identity's "fields" (the
    // "signupRequired" entry of the sign-in answer). A missing key gives none; a value that is not
    // text gives none and is reported as a type validation error. Nothing else is touched.
    void updateWithPingResponse(const platform::Json* fields);

    // Takes what a clean validation answer's "data" carries: the promotion code with its value
    // text and, when present, the inviter. A "data" without "promotion_code" leaves them as they
    // were.
    void updateWithValidationData(const platform::Json& data);

    // What the ping controller needs after the sign-up: the e-mail and the photo.
    RQPingControllerRider::AccountInfo pingAccountInfo() const;

private:
    Text m_email;
    Text m_mobile;
    Text m_mobileCountryIso2;
    std::optional<platform::SecretText> m_password;
    Text m_firstName;
    Text m_lastName;
    Text m_promoCode;
    Text m_promoValueString;
    Text m_promoInviterFirstName;
    Text m_promoInviterPictureURL;
    Text m_pictureURL;
    std::shared_ptr<platform::Image> m_profileImage;
    std::optional<platform::TimePoint> m_signupStartDate;
    Text m_thirdPartyIdentityType;
    std::optional<platform::SecretText> m_thirdPartyAccessToken;
};

} // namespace rider
