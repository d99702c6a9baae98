/*
 * Turns one trip balance from JSON into a model and back. Reading is all or nothing: every value
 * is checked for its kind while a new object is filled, and the first wrong one drops that object
 * and yields none. Writing uses the same keys, so a balance that was written can be read again
 * with equal values. The setters go through setProperty(), while the reader fills the members of
 * its still unshared object directly.
 */
#include "rider/Models/Promotions/RQTripBalance.h"

#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/RQLogSink.h"

#include <utility>

namespace rider {

namespace {

using TextMember = std::optional<std::string> RQTripBalance::*;

} // namespace

RQTripBalance::RQTripBalance() = default;
RQTripBalance::~RQTripBalance() = default;

const platform::ModelClass& RQTripBalance::staticModelClass()
{
    // These are the names of the properties, not of the JSON keys: the count is registered as
    // "trips" here but travels as "count".
    static const auto cls = classBuilder("RQTripBalance")
                                .property("label", &RQTripBalance::m_label)
                                .property("detail", &RQTripBalance::m_detail)
                                .property("amount", &RQTripBalance::m_amount)
                                .property("currency", &RQTripBalance::m_currency)
                                .property("startsAt", &RQTripBalance::m_startsAt)
                                .property("endsAt", &RQTripBalance::m_endsAt)
                                .property("trips", &RQTripBalance::m_trips)
                                .build();
    return *cls;
}

void RQTripBalance::setLabel(std::optional<std::string> v) { setProperty(m_label, std::move(v)); }
void RQTripBalance::setDetail(std::optional<std::string> v) { setProperty(m_detail, std::move(v)); }
void RQTripBalance::setAmount(std::optional<std::string> v) { setProperty(m_amount, std::move(v)); }
void RQTripBalance::setCurrency(std::optional<std::string> v) { setProperty(m_currency, std::move(v)); }
void RQTripBalance::setStartsAt(std::optional<std::string> v) { setProperty(m_startsAt, std::move(v)); }
void RQTripBalance::setEndsAt(std::optional<std::string> v) { setProperty(m_endsAt, std::move(v)); }
void RQTripBalance::setTrips(std::int64_t v) { setProperty(m_trips, v); }

// The reader and JSONDictionary() do not consult this map; each has its own list of keys. A new
// property therefore has to be added here, in both of those and in staticModelClass().
const std::map<std::string, std::string>& RQTripBalance::JSONKeyPathsByPropertyKey()
{
    static const std::map<std::string, std::string> keys {
        { "label", "label" },
        { "detail", "detail" },
        { "amount", "amount" },
        { "currency", "currency" },
        { "startsAt", "startsAt" },
        { "endsAt", "endsAt" },
        { "trips", "count" },
    };
    return keys;
}

std::shared_ptr<RQTripBalance> RQTripBalance::modelWithJSONDictionary(const platform::Json* dictionary)
{
    // No dictionary at all is an ordinary case and leaves no log line, unlike a value of the wrong
    // kind below.
    if (!dictionary)
        return nullptr;
    // Logs the reason and returns a typed null pointer, so that each check can end the method with
    // a single return statement.
    auto fail = [](const std::string& why) {
        RQLogLine("Error instantiating [RQTripBalance] model: [" + why + "]");
        return std::shared_ptr<RQTripBalance>();
    };
    if (!dictionary->is_object())
        return fail("the trip balance is no JSON dictionary");
    auto balance = std::make_shared<RQTripBalance>();
    // Pairs each key with a pointer to its member, so that one loop applies the same checks to all
    // six texts.
    const std::pair<const char*, TextMember> texts[] = {
        { "label", &RQTripBalance::m_label },
        { "detail", &RQTripBalance::m_detail },
        { "amount", &RQTripBalance::m_amount },
        { "currency", &RQTripBalance::m_currency },
        { "startsAt", &RQTripBalance::m_startsAt },
        { "endsAt", &RQTripBalance::m_endsAt },
    };
    for (const auto& [key, member] : texts) {
        const platform::Json* value = platform::jsonFind(*dictionary, key);
        // A skipped key leaves its member unset, which JSONDictionary() later writes as null.
        if (!value || value->is_null())
            continue;
        // Numbers are not converted: "amount": "5" is accepted, but "amount": 5 rejects the whole
        // balance, including the texts already read.
        if (!value->is_string())
            return fail(std::string("the value for key ") + key + " is no text");
        (*balance).*member = value->get<std::string>();
    }
    if (const platform::Json* count = platform::jsonFind(*dictionary, "count"); count && !count->is_null()) {
        // The kind is tested before the conversion, so a text such as "3" is refused. A number for
        // which jsonInt64() gives no value fails in the same way.
        const auto trips = platform::jsonIsNumber(*count) ? platform::jsonInt64(*count) : std::nullopt;
        if (!trips)
            return fail("the value for key count is no integer");
        balance->m_trips = *trips;
    }
    return balance;
}

platform::Json RQTripBalance::JSONDictionary() const
{
    platform::Json json = platform::Json::object();
    // The pairs hold pointers to the members, so building the list copies no text.
    for (const auto& [key, member] : { std::pair { "label", &m_label }, std::pair { "detail", &m_detail },
             std::pair { "amount", &m_amount }, std::pair { "currency", &m_currency },
             std::pair { "startsAt", &m_startsAt }, std::pair { "endsAt", &m_endsAt } })
        json[key] = *member ? platform::Json(**member) : platform::Json(nullptr);
    // Always written, even when the service sent no count: a missing count is read as 0 and leaves
    // as 0.
    json["count"] = m_trips;
    return json;
}

} // namespace rider
