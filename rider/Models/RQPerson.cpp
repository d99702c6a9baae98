/*
 * Turns the server's description of a person into the properties of a model object. A parse opens
 * an update level, lets the base model read the answer, then reads the person's own keys with type
 * checks and hands each result to a setter, which passes it on to setProperty. Every property is
 * written on every parse, so a new answer replaces the earlier state and is not merged with it.
 * Subclasses take part by supplying a status transformer and by wrapping the parse in an update
 * level of their own.
 */
#include "rider/Models/RQPerson.h"

#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "platform/model/PropertyValue.h"
#include "platform/model/ValueTransformer.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQThirdPartyIdentity.h"
#include "rider/Models/RQTypeValidationReporter.h"
#include "rider/Models/RQValueMapping.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace rider {

namespace {

// The decimal text of a number as the server's identifiers read: 123, not 123.0.
std::string decimalText(const platform::Json& number)
{
    // Booleans are answered first, as 1 or 0, so the numeric branches below deal only with real
    // numbers.
    if (number.is_boolean())
        return number.get<bool>() ? "1" : "0";
    // Unsigned is tested before signed so that a value above the signed 64-bit maximum, such as
    // 18446744073709551615, keeps its digits instead of going through a signed conversion.
    if (number.is_number_unsigned())
        return std::to_string(number.get<std::uint64_t>());
    if (number.is_number_integer())
        return std::to_string(number.get<std::int64_t>());
    const double value = number.get<double>();
    // A whole double loses its fraction here: 123.0 gives "123". The finite test and the bound
    // keep the cast defined, since converting NaN, infinity or an out-of-range double to an
    // integer is undefined behaviour. Below 9.0e15, which is under 2^53, whole doubles are also
    // exact, so no digit is invented.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15)
        return std::to_string(static_cast<std::int64_t>(value));
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double:
    // 12.5 gives "12.5". It adds no terminating zero, so the string must be cut at result.ptr. The
    // shortest form fits well within 64 characters.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

RQPerson::RQPerson() = default;
RQPerson::~RQPerson() = default;

const platform::ModelClass& RQPerson::staticModelClass()
{
    // Built once, on the first call, and kept for the life of the process, so the returned
    // reference stays valid. A new field has to be listed here as well as in the parse below.
    static const auto cls = classBuilder("RQPerson")
                                .property("legacyIdentifier", &RQPerson::m_legacyIdentifier)
                                .property("uuid", &RQPerson::m_uuid)
                                .property("status", &RQPerson::m_status)
                                .property("firstName", &RQPerson::m_firstName)
                                .property("lastName", &RQPerson::m_lastName)
                                .property("mobile", &RQPerson::m_mobile)
                                .property("mobileDigits", &RQPerson::m_mobileDigits)
                                .property("mobileCountryISO2", &RQPerson::m_mobileCountryISO2)
                                .property("mobileCountryCode", &RQPerson::m_mobileCountryCode)
                                .property("rating", &RQPerson::m_rating)
                                .property("pictureURL", &RQPerson::m_pictureURL)
                                .property("referralCode", &RQPerson::m_referralCode)
                                .property("referralURL", &RQPerson::m_referralURL)
                                .property("thirdPartyIdentities", &RQPerson::m_thirdPartyIdentities)
                                .build();
    return *cls;
}

std::shared_ptr<platform::ValueTransformer> RQPerson::statusJSONTransformer() const { return nullptr; }

// The setters go through setProperty rather than assigning the field, which is how a change gets
// recorded in the open update. Texts are taken by value and moved on, so a temporary from the
// parse is not copied here.
void RQPerson::setLegacyIdentifier(std::optional<std::string> v) { setProperty(m_legacyIdentifier, std::move(v)); }
void RQPerson::setUuid(std::optional<std::string> v) { setProperty(m_uuid, std::move(v)); }
void RQPerson::setStatus(std::int32_t v) { setProperty(m_status, v); }
void RQPerson::setFirstName(std::optional<std::string> v) { setProperty(m_firstName, std::move(v)); }
void RQPerson::setLastName(std::optional<std::string> v) { setProperty(m_lastName, std::move(v)); }
void RQPerson::setMobile(std::optional<std::string> v) { setProperty(m_mobile, std::move(v)); }
void RQPerson::setMobileDigits(std::optional<std::string> v) { setProperty(m_mobileDigits, std::move(v)); }
void RQPerson::setMobileCountryISO2(std::optional<std::string> v) { setProperty(m_mobileCountryISO2, std::move(v)); }
void RQPerson::setMobileCountryCode(std::optional<std::string> v) { setProperty(m_mobileCountryCode, std::move(v)); }
void RQPerson::setRating(std::optional<platform::Json> v) { setProperty(m_rating, std::move(v)); }
void RQPerson::setPictureURL(std::optional<std::string> v) { setProperty(m_pictureURL, std::move(v)); }
void RQPerson::setReferralCode(std::optional<std::string> v) { setProperty(m_referralCode, std::move(v)); }
void RQPerson::setReferralURL(std::optional<std::string> v) { setProperty(m_referralURL, std::move(v)); }
void RQPerson::setThirdPartyIdentities(std::optional<ThirdPartyIdentities> v)
{
    setProperty(m_thirdPartyIdentities, std::move(v));
}

void RQPerson::updateWithPingResponse(const platform::Json* person)
{
    // Must be paired with the endUpdates at the bottom: an early return added in between would
    // leave the level open.
    beginUpdates();
    RQModel::updateWithPingResponse(person);

    const platform::Json* identifier = person ? platform::jsonFind(*person, "id") : nullptr;
    // A numeric id is turned into text here, so 123 and "123" both end up as "123". Anything else,
    // a missing answer included, goes to the text check, which has none to fall back on.
    if (identifier && platform::jsonIsNumber(*identifier))
        setLegacyIdentifier(decimalText(*identifier));
    else
        setLegacyIdentifier(validatedString(person, "id", className(), std::nullopt));

    setUuid(validatedString(person, "uuid", className(), std::nullopt));

    std::int32_t status = 0;
    // The call is virtual, so a subclass's transformer is used even though the parse runs here.
    // Without one the "status" key is not read at all.
    if (auto transformer = statusJSONTransformer()) {
        // An absent answer reads as no status at all, which the transformer looks up as null.
        auto text = validatedString(person, "status", className(), "");
        status = static_cast<std::int32_t>(RQMappedNumber(*transformer, text));
    }
    // Stands outside the condition so that a status left from an earlier parse is reset to 0 when
    // there is no transformer.
    setStatus(status);

    setFirstName(validatedString(person, "firstName", className(), ""));
    setLastName(validatedString(person, "lastName", className(), ""));
    setMobile(validatedString(person, "mobile", className(), ""));
    setMobileDigits(validatedString(person, "mobileDigits", className(), ""));
    setMobileCountryISO2(validatedString(person, "mobileCountryIso2", className(), ""));
    setMobileCountryCode(validatedString(person, "mobileCountryCode", className(), ""));

    const platform::Json* rating = person ? platform::jsonFind(*person, "rating") : nullptr;
    // The JSON value is kept in its own type: 4.8 stays a number and "4.8" stays a text. Code that
    // reads the rating must therefore check which it holds before converting it.
    if (rating && platform::jsonIsNumber(*rating))
        setRating(*rating);
    else if (auto text = validatedString(person, "rating", className(), std::nullopt))
        setRating(platform::Json(*text));
    else
        setRating(std::nullopt);

    setPictureURL(validatedString(person, "pictureUrl", className(), ""));
    setReferralCode(validatedString(person, "referralCode", className(), ""));
    setReferralURL(validatedString(person, "referralUrl", className(), ""));

    // Collected in a local map first, so the property changes once, as a whole, and identities
    // missing from this answer disappear.
    ThirdPartyIdentities identities;
    if (const platform::Json* entries = validatedDictionary(person, "thirdPartyIdentities", className())) {
        for (auto it = entries->begin(); it != entries->end(); ++it) {
            // An identity that is no dictionary cannot be read: it is left out, and the service
            // hears of it as of any other value of the wrong type.
            if (!it.value().is_object()) {
                // The reported path includes the entry's key: a number under "abc" is reported as
                // "thirdPartyIdentities.abc".
                RQReportTypeValidationError(className(), platform::jsonClassName(it.value()), "NSDictionary",
                    "thirdPartyIdentities." + it.key());
                continue;
            }
            auto identity = std::make_shared<RQThirdPartyIdentity>();
            identity->updateWithPingResponse(&it.value());
            identities.emplace(it.key(), std::move(identity));
        }
    }
    // Covers a missing dictionary, an empty one and one whose entries were all left out: {"abc":
    // 5} gives none, not an empty map.
    if (identities.empty())
        setThirdPartyIdentities(std::nullopt);
    else
        setThirdPartyIdentities(std::move(identities));

    // Closes only the level opened above. When RQPersonWithCredentials has opened one around this
    // parse, that one stays open and the token it sets next belongs to the same update.
    endUpdates();
}

} // namespace rider
