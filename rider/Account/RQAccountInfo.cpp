/*
 * Wipes the sign-up record and fills parts of it from two kinds of service answer. The two fillers
 * treat absence differently: social fields overwrite their four properties even with none, while
 * validation data without a promotion code changes nothing. After the sign-up, only the e-mail and
 * photo go on to the ping controller.
 */
#include "rider/Account/RQAccountInfo.h"

#include "rider/Models/DictionaryAdditions.h"

#include "platform/graphics/Image.h"

namespace rider {

namespace {

constexpr const char* kAccountInfoClassName = "RQAccountInfo";

} // namespace

void RQAccountInfo::clear()
{
    // The secrets are cleared in place first, because the assignment below would only drop them
    // without an explicit wipe.
    forgetSecrets();
    *this = RQAccountInfo();
}

void RQAccountInfo::forgetSecrets()
{
    // Clearing must come before reset(), after which there is no text left to clear. A second call
    // finds none and does nothing.
    if (m_password)
        m_password->clear();
    m_password.reset();
    if (m_thirdPartyAccessToken)
        m_thirdPartyAccessToken->clear();
    m_thirdPartyAccessToken.reset();
}

void RQAccountInfo::updateWithPingResponse(const platform::Json* fields)
{
    // Null or a non-object leaves the record as it was, whereas an empty object sets all four
    // properties to none.
    if (!fields || !fields->is_object())
        return;
    m_email = validatedString(fields, "email", kAccountInfoClassName, std::nullopt);
    m_firstName = validatedString(fields, "firstName", kAccountInfoClassName, std::nullopt);
    m_lastName = validatedString(fields, "lastName", kAccountInfoClassName, std::nullopt);
    m_pictureURL = validatedString(fields, "pictureUrl", kAccountInfoClassName, std::nullopt);
}

void RQAccountInfo::updateWithValidationData(const platform::Json& data)
{
    if (!data.is_object() || !data.contains("promotion_code"))
        return;
    m_promoCode = validatedString(&data, "promotion_code", kAccountInfoClassName, std::nullopt);
    m_promoValueString = validatedString(&data, "promotion_value_string", kAccountInfoClassName, std::nullopt);
    if (const auto* inviter = validatedDictionary(&data, "inviter", kAccountInfoClassName)) {
        m_promoInviterFirstName = validatedString(inviter, "first_name", kAccountInfoClassName, std::nullopt);
        m_promoInviterPictureURL = validatedString(inviter, "picture_url", kAccountInfoClassName, std::nullopt);
    }
}

RQPingControllerRider::AccountInfo RQAccountInfo::pingAccountInfo() const
{
    // The photo is already square, scaled and upright.
    return RQPingControllerRider::AccountInfo { m_email, m_profileImage, ImageOrientation::Up };
}

} // namespace rider
