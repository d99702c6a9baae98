#pragma once

// The wallet payment bundle: what the phone's payment sheet hands over when the rider authorizes
// a payment (an opaque payment token and the contacts chosen in the sheet), wrapped for the
// service. The client never reads the token; it travels inside the payment choice of the trip
// (RQPaymentInfo) as "extraPaymentData"."paymentBundle". The token and the contact are secrets:
// the request logs hide every "paymentBundle". Main thread only.
//
//   auto bundle = RQPaymentBundle::paymentBundleWithAuthorizedPayment(payment);
//   paymentInfo->setApplePayPaymentData(bundle);

#include "platform/foundation/Json.h"
#include "rider/Models/RQModel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

// An authorized payment of the payment sheet, as the platform reports it.
struct RQAuthorizedPayment {
    struct Token {
        std::string paymentData; // Bytes.
        std::optional<std::string> paymentInstrumentName;
        std::optional<std::string> paymentNetwork;
        std::optional<std::string> transactionIdentifier;
    };
    struct Address {
        std::optional<std::string> street, city, state, zip, country, countryCode;
    };
    struct BillingContact {
        std::optional<std::string> firstName;
        std::optional<std::string> lastName;
        std::vector<Address> addresses;
    };
    struct ShippingContact {
        std::vector<std::string> emails;
        std::vector<std::string> phones;
    };
    std::optional<Token> token;
    std::optional<BillingContact> billingContact;
    std::optional<ShippingContact> shippingContact;
};

class RQPaymentBundleClient final : public platform::ModelBase<RQPaymentBundleClient, RQModel> {
public:
    RQPaymentBundleClient();
    ~RQPaymentBundleClient() override;
    static const platform::ModelClass& staticModelClass();

    // {"first_name", "last_name", "address", "emails", "phones"}, a field without a value as null.
    platform::Json JSONDictionary() const;
    // The client of such an object; none when `json` is no object.
    static std::shared_ptr<RQPaymentBundleClient> modelWithJSONDictionary(const platform::Json& json);

    const std::optional<std::string>& firstName() const { return m_firstName; }
    void setFirstName(std::optional<std::string>);
    const std::optional<std::string>& lastName() const { return m_lastName; }
    void setLastName(std::optional<std::string>);
    // {"street", "city", "state", "zip", "country", "country_code"}, a missing part as null.
    const std::optional<platform::Json>& billingAddress() const { return m_billingAddress; }
    void setBillingAddress(std::optional<platform::Json>);
    const std::optional<std::vector<std::string>>& emails() const { return m_emails; }
    void setEmails(std::optional<std::vector<std::string>>);
    const std::optional<std::vector<std::string>>& phoneNumbers() const { return m_phoneNumbers; }
    void setPhoneNumbers(std::optional<std::vector<std::string>>);

private:
    std::optional<std::string> m_firstName;
    std::optional<std::string> m_lastName;
    std::optional<platform::Json> m_billingAddress;
    std::optional<std::vector<std::string>> m_emails;
    std::optional<std::vector<std::string>> m_phoneNumbers;
};

class RQPaymentBundle final : public platform::ModelBase<RQPaymentBundle, RQModel> {
public:
    RQPaymentBundle();
    ~RQPaymentBundle() override;
    static const platform::ModelClass& staticModelClass();

    // The bundle of an authorized payment: the token's data (when it is UTF-8), instrument name,
    // network and transaction id; the names and first address of the billing contact; the e-mails
    // and phones of the shipping contact (only when there is at least one). Always has a client.
    static std::shared_ptr<RQPaymentBundle> paymentBundleWithAuthorizedPayment(const RQAuthorizedPayment&);
    // The bundle of such an object as JSONDictionary writes it; none when `json` is no object.
    static std::shared_ptr<RQPaymentBundle> modelWithJSONDictionary(const platform::Json& json);

    // {"token", "client", "isUserModified"}, a field without a value as null.
    platform::Json JSONDictionary() const;

    // {"data", "instrument_name", "network", "id"}, a value the token lacks left out.
    const std::optional<platform::Json>& token() const { return m_token; }
    void setToken(std::optional<platform::Json>);
    const std::shared_ptr<RQPaymentBundleClient>& client() const { return m_client; }
    void setClient(std::shared_ptr<RQPaymentBundleClient>);
    // Set once the rider has typed or corrected the contact by hand.
    bool isUserModified() const { return m_isUserModified; }
    void setIsUserModified(bool);

private:
    std::optional<platform::Json> m_token;
    std::shared_ptr<RQPaymentBundleClient> m_client;
    bool m_isUserModified { false };
};

} // namespace rider
