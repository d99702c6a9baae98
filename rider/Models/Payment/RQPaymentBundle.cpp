/*
 * Wraps an authorized wallet payment as a token and a client, and converts that bundle to JSON and
 * back. The token is assembled as a JSON object straight away and carried along unread; the client
 * gathers its name and address from the billing contact, its e-mails and phones from the shipping
 * contact. Writing keeps every field of bundle and client, with null for an unset one. Reading is
 * lenient: a value of a wrong kind counts as unset and is not reported.
 */
#include "rider/Models/Payment/RQPaymentBundle.h"

#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/StringAdditions.h"

namespace rider {

namespace {

// Keeps unset apart from empty: no value becomes null, an empty text stays a text.
platform::Json orNull(const std::optional<std::string>& value)
{
    return value ? platform::Json(*value) : platform::Json(nullptr);
}

// Callers have made sure that `json` is an object. A mistyped value gives the same result as a
// missing one.
std::optional<std::string> textAt(const platform::Json& json, const char* key)
{
    auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

// Elements that are no text are dropped one by one, so ["a", 5, "b"] gives "a" and "b". An array
// without texts gives an empty list, not none.
std::optional<std::vector<std::string>> textsAt(const platform::Json& json, const char* key)
{
    auto it = json.find(key);
    if (it == json.end() || !it->is_array())
        return std::nullopt;
    std::vector<std::string> texts;
    for (const auto& element : *it) {
        if (element.is_string())
            texts.push_back(element.get<std::string>());
    }
    return texts;
}

platform::Json addressDictionary(const RQAuthorizedPayment::Address& address)
{
    // All six keys are present whatever the contact lacks, unlike in the token, where missing
    // parts are left out.
    return platform::Json {
        { "street", orNull(address.street) },
        { "city", orNull(address.city) },
        { "state", orNull(address.state) },
        { "zip", orNull(address.zip) },
        { "country", orNull(address.country) },
        { "country_code", orNull(address.countryCode) },
    };
}

} // namespace

RQPaymentBundleClient::RQPaymentBundleClient() = default;
RQPaymentBundleClient::~RQPaymentBundleClient() = default;

const platform::ModelClass& RQPaymentBundleClient::staticModelClass()
{
    static const auto cls = classBuilder("RQPaymentBundleClient")
                                .property("firstName", &RQPaymentBundleClient::m_firstName)
                                .property("lastName", &RQPaymentBundleClient::m_lastName)
                                .property("billingAddress", &RQPaymentBundleClient::m_billingAddress)
                                .property("emails", &RQPaymentBundleClient::m_emails)
                                .property("phoneNumbers", &RQPaymentBundleClient::m_phoneNumbers)
                                .build();
    return *cls;
}

void RQPaymentBundleClient::setFirstName(std::optional<std::string> v) { setProperty(m_firstName, std::move(v)); }
void RQPaymentBundleClient::setLastName(std::optional<std::string> v) { setProperty(m_lastName, std::move(v)); }
void RQPaymentBundleClient::setBillingAddress(std::optional<platform::Json> v) { setProperty(m_billingAddress, std::move(v)); }
void RQPaymentBundleClient::setEmails(std::optional<std::vector<std::string>> v) { setProperty(m_emails, std::move(v)); }
void RQPaymentBundleClient::setPhoneNumbers(std::optional<std::vector<std::string>> v)
{
    setProperty(m_phoneNumbers, std::move(v));
}

platform::Json RQPaymentBundleClient::JSONDictionary() const
{
    // An unset list becomes null, but a list that is set and empty becomes an empty array.
    auto list = [](const std::optional<std::vector<std::string>>& texts) {
        return texts ? platform::Json(*texts) : platform::Json(nullptr);
    };
    return platform::Json {
        { "first_name", orNull(m_firstName) },
        { "last_name", orNull(m_lastName) },
        { "address", m_billingAddress ? *m_billingAddress : platform::Json(nullptr) },
        { "emails", list(m_emails) },
        { "phones", list(m_phoneNumbers) },
    };
}

std::shared_ptr<RQPaymentBundleClient> RQPaymentBundleClient::modelWithJSONDictionary(const platform::Json& json)
{
    if (!json.is_object())
        return nullptr;
    auto client = std::make_shared<RQPaymentBundleClient>();
    client->m_firstName = textAt(json, "first_name");
    client->m_lastName = textAt(json, "last_name");
    // The address is kept whole as it came, keys unknown here included, and JSONDictionary writes
    // it out again unchanged. Anything but an object leaves it unset.
    if (auto it = json.find("address"); it != json.end() && it->is_object())
        client->m_billingAddress = *it;
    client->m_emails = textsAt(json, "emails");
    client->m_phoneNumbers = textsAt(json, "phones");
    return client;
}

RQPaymentBundle::RQPaymentBundle() = default;
RQPaymentBundle::~RQPaymentBundle() = default;

const platform::ModelClass& RQPaymentBundle::staticModelClass()
{
    static const auto cls = classBuilder("RQPaymentBundle")
                                .property("token", &RQPaymentBundle::m_token)
                                .property("client", &RQPaymentBundle::m_client)
                                .property("isUserModified", &RQPaymentBundle::m_isUserModified)
                                .build();
    return *cls;
}

void RQPaymentBundle::setToken(std::optional<platform::Json> v) { setProperty(m_token, std::move(v)); }
void RQPaymentBundle::setClient(std::shared_ptr<RQPaymentBundleClient> v) { setProperty(m_client, std::move(v)); }
void RQPaymentBundle::setIsUserModified(bool v) { setProperty(m_isUserModified, v); }

// Token and client are filled independently, so a payment without a token still gives a bundle.
// isUserModified keeps its initial false, as the contacts come from the sheet.
std::shared_ptr<RQPaymentBundle> RQPaymentBundle::paymentBundleWithAuthorizedPayment(const RQAuthorizedPayment& payment)
{
    auto bundle = std::make_shared<RQPaymentBundle>();
    if (payment.token) {
        const auto& token = *payment.token;
        // Starts as an empty object, so a token whose parts are all missing is still written as an
        // object; null stands for a payment that had no token at all.
        platform::Json dictionary = platform::Json::object();
        // The data is raw bytes, while JSON text has to be valid Unicode. Bytes that are not UTF-8
        // are left out together with the "data" key, and the rest of the token still goes through.
        if (RQIsValidUTF8(token.paymentData))
            dictionary["data"] = token.paymentData;
        if (token.paymentInstrumentName)
            dictionary["instrument_name"] = *token.paymentInstrumentName;
        if (token.paymentNetwork)
            dictionary["network"] = *token.paymentNetwork;
        if (token.transactionIdentifier)
            dictionary["id"] = *token.transactionIdentifier;
        bundle->setToken(std::move(dictionary));
    }
    // Made even when both contacts are missing, so "client" is written as an object with null
    // fields, not as null.
    auto client = std::make_shared<RQPaymentBundleClient>();
    if (payment.billingContact) {
        client->setFirstName(payment.billingContact->firstName);
        client->setLastName(payment.billingContact->lastName);
        // Only the first address is used; the check is needed because front() must not be called
        // on an empty list.
        if (!payment.billingContact->addresses.empty())
            client->setBillingAddress(addressDictionary(payment.billingContact->addresses.front()));
    }
    if (payment.shippingContact) {
        // An empty list is not passed on, so "emails" is written as null instead of an empty
        // array. The same goes for the phones below.
        if (!payment.shippingContact->emails.empty())
            client->setEmails(payment.shippingContact->emails);
        if (!payment.shippingContact->phones.empty())
            client->setPhoneNumbers(payment.shippingContact->phones);
    }
    bundle->setClient(std::move(client));
    return bundle;
}

std::shared_ptr<RQPaymentBundle> RQPaymentBundle::modelWithJSONDictionary(const platform::Json& json)
{
    if (!json.is_object())
        return nullptr;
    auto bundle = std::make_shared<RQPaymentBundle>();
    if (auto it = json.find("token"); it != json.end() && it->is_object())
        bundle->m_token = *it;
    // A "client" that is null or no object gives a bundle without a client; the rest is still
    // read.
    if (auto it = json.find("client"); it != json.end())
        bundle->m_client = RQPaymentBundleClient::modelWithJSONDictionary(*it);
    // Only a real boolean counts: a number such as 1 leaves the flag false.
    if (auto it = json.find("isUserModified"); it != json.end() && it->is_boolean())
        bundle->m_isUserModified = it->get<bool>();
    return bundle;
}

platform::Json RQPaymentBundle::JSONDictionary() const
{
    // The flag is written in every case, while token and client may be null.
    // modelWithJSONDictionary takes those nulls back as unset.
    return platform::Json {
        { "token", m_token ? *m_token : platform::Json(nullptr) },
        { "client", m_client ? m_client->JSONDictionary() : platform::Json(nullptr) },
        { "isUserModified", m_isUserModified },
    };
}

} // namespace rider
