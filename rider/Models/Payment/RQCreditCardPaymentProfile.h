#pragma once

// A card of the rider: its brand (card type), expiry, last digits and billing details, and the
// American Express kind. JCB and Diners Club cards report the type name "Discover", which is what
// the service and the products' lists of permitted payment methods use for them. The card number
// itself never reaches the client; "cardNumber" holds only the last digits. Main thread only.

#include "rider/Models/Payment/RQPaymentProfile.h"

#include <chrono>

namespace rider {

// Card types: 0 not a card, then Visa, MasterCard, American Express, Discover, JCB, Diners Club,
// other.
enum RQCreditCardType : std::uint32_t {
    kRQCreditCardTypeUnknown = 0,
    kRQCreditCardTypeVisa = 1,
    kRQCreditCardTypeMasterCard = 2,
    kRQCreditCardTypeAmericanExpress = 3,
    kRQCreditCardTypeDiscover = 4,
    kRQCreditCardTypeJCB = 5,
    kRQCreditCardTypeDinersClub = 6,
    kRQCreditCardTypeOther = 7,
};

class RQCreditCardPaymentProfile : public platform::ModelBase<RQCreditCardPaymentProfile, RQPaymentProfile> {
public:
    using Date = std::chrono::system_clock::time_point;

    RQCreditCardPaymentProfile();
    ~RQCreditCardPaymentProfile() override;
    static const platform::ModelClass& staticModelClass();

    // The card type of a "cardType" text; 0 for null, a text outside the table or anything else.
    static std::uint32_t cardTypeForJSONValue(const platform::Json* value);
    // The type name of a card type ("Unknown" for 0 and values above 7).
    static std::string typeRemoteIdentifierForCardType(std::uint32_t cardType);
    // Picture names of a card type; none for 0 and values above 7.
    static std::optional<std::string> largeCardImageForType(std::uint32_t cardType);
    static std::optional<std::string> smallCardImageForType(std::uint32_t cardType);

    // The base's keys, then "cardType", "cardExpirationEpoch" (milliseconds since 1970; 0 or a
    // non-number: no expiry date), "cardNumber", "billingZip" and "billingCountryIso2".
    void updateWithPingResponse(const platform::Json* dictionary) override;

    std::uint32_t cardType() const { return m_cardType; }
    const std::optional<Date>& expirationDate() const { return m_expirationDate; }
    const std::optional<std::string>& lastDigits() const { return m_lastDigits; }
    const std::optional<std::string>& billingZip() const { return m_billingZip; }
    const std::optional<std::string>& billingCountryISO2() const { return m_billingCountryISO2; }
    void setCardType(std::uint32_t);
    void setExpirationDate(std::optional<Date>);
    void setLastDigits(std::optional<std::string>);
    void setBillingZip(std::optional<std::string>);
    void setBillingCountryISO2(std::optional<std::string>);

    // Expired when its expiry month began before the current month, both judged by the Gregorian
    // calendar in the rider's time zone; a card expiring this month, or one without an expiry
    // date, is not expired.
    bool isExpired() const override;
    std::string typeRemoteIdentifier() const override;
    std::string largeProfileImage() const override;
    std::string smallProfileImage() const override;
    // "PERSONAL  •••• 4242": the upper-cased use case, two blanks, four bullets, one blank, the
    // last digits.
    std::string cellTitleDescription() const override;
    std::string requestViewDescription() const override { return cellTitleDescription(); }
    std::string longDescription() const override;
    std::string accessibilityValue() const override;

private:
    std::uint32_t m_cardType { kRQCreditCardTypeUnknown };
    std::optional<Date> m_expirationDate;
    std::optional<std::string> m_lastDigits;
    std::optional<std::string> m_billingZip;
    std::optional<std::string> m_billingCountryISO2;
};

class RQAmexPaymentProfile final : public platform::ModelBase<RQAmexPaymentProfile, RQCreditCardPaymentProfile> {
public:
    RQAmexPaymentProfile();
    ~RQAmexPaymentProfile() override;
    static const platform::ModelClass& staticModelClass();
};

} // namespace rider
