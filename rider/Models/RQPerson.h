#pragma once

// A person of the service as the server describes one: the base of the signed-in person, of the
// driver and of the fare split participants. It parses its own keys of an answer and records the
// changes in the open update, but announces nothing itself: a subclass that announces (the rider)
// wraps this parse in its own update level. Main thread only.

#include "platform/foundation/Json.h"
#include "rider/Models/RQModel.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class ValueTransformer;
}

namespace rider {

class RQThirdPartyIdentity;

class RQPerson : public platform::ModelBase<RQPerson, RQModel> {
public:
    // Outside accounts by their type text.
    using ThirdPartyIdentities = std::map<std::string, std::shared_ptr<RQThirdPartyIdentity>>;

    RQPerson();
    ~RQPerson() override;

    static const platform::ModelClass& staticModelClass();

    // Turns the status text of an answer into the status number. A plain person has none, so its
    // status is always 0; the rider and the driver give their own.
    virtual std::shared_ptr<platform::ValueTransformer> statusJSONTransformer() const;

    // Parses the person's keys; none (nullptr) clears every parsed property.
    void updateWithPingResponse(const platform::Json* person) override;

    // "id": a number becomes its decimal text.
    const std::optional<std::string>& legacyIdentifier() const { return m_legacyIdentifier; }
    void setLegacyIdentifier(std::optional<std::string>);
    const std::optional<std::string>& uuid() const { return m_uuid; }
    void setUuid(std::optional<std::string>);
    std::int32_t status() const { return m_status; }
    void setStatus(std::int32_t);
    const std::optional<std::string>& firstName() const { return m_firstName; }
    void setFirstName(std::optional<std::string>);
    const std::optional<std::string>& lastName() const { return m_lastName; }
    void setLastName(std::optional<std::string>);
    // The number as displayed.
    const std::optional<std::string>& mobile() const { return m_mobile; }
    void setMobile(std::optional<std::string>);
    const std::optional<std::string>& mobileDigits() const { return m_mobileDigits; }
    void setMobileDigits(std::optional<std::string>);
    // The two-letter country code of the mobile number.
    const std::optional<std::string>& mobileCountryISO2() const { return m_mobileCountryISO2; }
    void setMobileCountryISO2(std::optional<std::string>);
    const std::optional<std::string>& mobileCountryCode() const { return m_mobileCountryCode; }
    void setMobileCountryCode(std::optional<std::string>);
    // A number or a text, as the server sent it.
    const std::optional<platform::Json>& rating() const { return m_rating; }
    void setRating(std::optional<platform::Json>);
    const std::optional<std::string>& pictureURL() const { return m_pictureURL; }
    void setPictureURL(std::optional<std::string>);
    const std::optional<std::string>& referralCode() const { return m_referralCode; }
    void setReferralCode(std::optional<std::string>);
    const std::optional<std::string>& referralURL() const { return m_referralURL; }
    void setReferralURL(std::optional<std::string>);
    // None rather than empty: new identity objects on every parse.
    const std::optional<ThirdPartyIdentities>& thirdPartyIdentities() const { return m_thirdPartyIdentities; }
    void setThirdPartyIdentities(std::optional<ThirdPartyIdentities>);

private:
    std::optional<std::string> m_legacyIdentifier;
    std::optional<std::string> m_uuid;
    std::int32_t m_status { 0 };
    std::optional<std::string> m_firstName;
    std::optional<std::string> m_lastName;
    std::optional<std::string> m_mobile;
    std::optional<std::string> m_mobileDigits;
    std::optional<std::string> m_mobileCountryISO2;
    std::optional<std::string> m_mobileCountryCode;
    std::optional<platform::Json> m_rating;
    std::optional<std::string> m_pictureURL;
    std::optional<std::string> m_referralCode;
    std::optional<std::string> m_referralURL;
    std::optional<ThirdPartyIdentities> m_thirdPartyIdentities;
};

} // namespace rider
