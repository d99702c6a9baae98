/*
 * Turns a rider's payment choice into the JSON sent to the service and reads it back. Both
 * directions use one shared table from property name to dotted key path: JSONDictionary collects
 * names with values and store writes them at their paths, while updateWithPingResponse fetches
 * values with valueAt and hands them to the setters. registerJSONKeyPath changes that table for
 * all choices at once, so a moved key affects writing and reading alike. A profile travels as its
 * uuid and becomes an object again through the lookup in RQPaymentProfile's rider hooks.
 */
#include "rider/Models/Payment/RQPaymentInfo.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/Payment/RQExpenseInfo.h"
#include "rider/Models/Payment/RQPaymentBundle.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Payment/RQRewardsProfile.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"

#include <string_view>
#include <vector>

namespace rider {

namespace {

using KeyPaths = std::map<std::string, std::optional<std::string>>;

// The key path registry, shared by every choice (a shared instance: each test starts afresh).
struct KeyPathRegistry {
    // "paymentType" and "paypalApplicationCorrelationID" are computed when writing and are not
    // read back by updateWithPingResponse.
    KeyPaths keyPaths {
        { "paymentProfile", "extraPaymentData.paymentProfileId" },
        { "expenseInfo", "expenseInfo" },
        { "useCredits", "useCredits" },
        { "rewardsPreference", "extraPaymentData.useAmexReward" },
        { "paypalApplicationCorrelationID", "extraPaymentData.payPalCorrelationId" },
        { "paymentType", "extraPaymentData.paymentType" },
        { "applePayPaymentData", "extraPaymentData.paymentBundle" },
    };
};

// A type of its own, since shared instances are fetched by type. The function is empty until
// someone assigns it, so it must be tested before a call.
struct CorrelationIDSourceHolder {
    RQPaymentInfo::CorrelationIDSource source;
};

KeyPaths& registry() { return platform::SharedInstances::get<KeyPathRegistry>()->keyPaths; }

// The key path of a property: the registered one, else its own name; none keeps it out.
std::optional<std::string> keyPathOf(const std::string& property)
{
    // Two kinds of "none" meet here. A property missing from the table uses its own name as path,
    // while one listed with an empty optional yields none and is skipped by both store's and
    // valueAt's callers.
    const auto& paths = registry();
    auto it = paths.find(property);
    return it == paths.end() ? std::optional<std::string>(property) : it->second;
}

// The names a key path joins with dots, as views into it: "a.b" is "a" and "b", an empty name
// between two dots stays, and a dot at the end adds none. Read on every parse of a trip's payment,
// so it sets up no stream.
std::vector<std::string_view> componentsOf(std::string_view keyPath)
{
    // The views point into the caller's text, which must outlive them. "a..b." is cut at offsets
    // 1, 2 and 4 into "a", "" and "b"; an empty path gives an empty list.
    std::vector<std::string_view> components;
    std::size_t start = 0;
    while (start < keyPath.size()) {
        const std::size_t dot = keyPath.find('.', start);
        if (dot == std::string_view::npos) {
            components.push_back(keyPath.substr(start));
            break;
        }
        components.push_back(keyPath.substr(start, dot - start));
        // After a dot at the very end, start equals the size, which ends the loop without adding
        // an empty name.
        start = dot + 1;
    }
    return components;
}

// Walks down from root, creating the objects on the way, and sets the value under the last name.
// Paths with a common beginning share their object: "extraPaymentData.paymentProfileId" creates
// "extraPaymentData", and "extraPaymentData.paymentType" then adds to it.
void store(platform::Json& root, const std::string& keyPath, platform::Json value)
{
    platform::Json* node = &root;
    const auto components = componentsOf(keyPath);
    // Stops one name short of the last. Writing i + 1 on the left keeps an empty list from
    // wrapping size() - 1 round to a huge number.
    for (std::size_t i = 0; i + 1 < components.size(); ++i) {
        platform::Json& next = (*node)[std::string(components[i])];
        // A key that was just created holds no object yet. A plain value stored here earlier is
        // replaced too, so a path must not run through another property's value.
        if (!next.is_object())
            next = platform::Json::object();
        node = &next;
    }
    // An empty path has no last name, and back() on an empty vector is undefined, so nothing is
    // stored.
    if (!components.empty())
        (*node)[std::string(components.back())] = std::move(value);
}

// The value at the property's key path; nullptr when it is missing (or the path passes through
// something that is no object).
const platform::Json* valueAt(const platform::Json& root, const std::string& property)
{
    auto keyPath = keyPathOf(property);
    if (!keyPath)
        return nullptr;
    // The returned pointer leads into the caller's JSON and lives no longer than it. An empty key
    // path yields the root itself.
    const platform::Json* node = &root;
    for (const auto& component : componentsOf(*keyPath)) {
        if (!node->is_object())
            return nullptr;
        node = platform::jsonFind(*node, component);
        if (!node)
            return nullptr;
    }
    return node;
}

} // namespace

RQPaymentInfo::CorrelationIDSource& RQPaymentInfo::payPalApplicationCorrelationIDSource()
{
    return platform::SharedInstances::get<CorrelationIDSourceHolder>()->source;
}

RQPaymentInfo::RQPaymentInfo() = default;
RQPaymentInfo::~RQPaymentInfo() = default;

const platform::ModelClass& RQPaymentInfo::staticModelClass()
{
    // Built once, on the first call. The payment type and the correlation id are not listed
    // because they are computed and have no member.
    static const auto cls = classBuilder("RQPaymentInfo")
                                .property("paymentProfile", &RQPaymentInfo::m_paymentProfile)
                                .property("expenseInfo", &RQPaymentInfo::m_expenseInfo)
                                .property("useCredits", &RQPaymentInfo::m_useCredits)
                                .property("rewardsPreference", &RQPaymentInfo::m_rewardsPreference)
                                .property("applePayPaymentData", &RQPaymentInfo::m_applePayPaymentData)
                                .build();
    return *cls;
}

void RQPaymentInfo::setPaymentProfile(std::shared_ptr<RQPaymentProfile> v)
{
    // The member must be replaced before the rewards are read, as v is empty after the move.
    setProperty(m_paymentProfile, std::move(v));
    const auto rewards = m_paymentProfile ? m_paymentProfile->rewardsProfile() : nullptr;
    // These getters answer for the current language and city, so a stored burn-and-earn profile
    // changes nothing where the program is unavailable. Clearing the profile also leaves the
    // preference alone.
    if (rewards && rewards->enabled() && rewards->eligibilityType() == kRQRewardsEligibilityBurnAndEarn)
        setRewardsPreference(rewards->defaultPreferenceType());
}

void RQPaymentInfo::setExpenseInfo(std::shared_ptr<RQExpenseInfo> v) { setProperty(m_expenseInfo, std::move(v)); }
void RQPaymentInfo::setUseCredits(std::optional<bool> v) { setProperty(m_useCredits, v); }
void RQPaymentInfo::setRewardsPreference(std::uint32_t v) { setProperty(m_rewardsPreference, v); }
void RQPaymentInfo::setApplePayPaymentData(std::shared_ptr<RQPaymentBundle> v)
{
    setProperty(m_applePayPaymentData, std::move(v));
}

std::string RQPaymentInfo::paymentType() const
{
    return std::dynamic_pointer_cast<RQApplePayPaymentProfile>(m_paymentProfile) ? "apple_pay" : "default";
}

std::optional<std::string> RQPaymentInfo::paypalApplicationCorrelationID() const
{
    // The cast of a null profile is null as well, so no profile gives no id.
    if (!std::dynamic_pointer_cast<RQPayPalPaymentProfile>(m_paymentProfile))
        return std::nullopt;
    const auto& source = payPalApplicationCorrelationIDSource();
    // Calling an empty std::function throws, hence the test.
    return source ? source() : std::nullopt;
}

void RQPaymentInfo::registerJSONKeyPath(std::optional<std::string> keyPath, const std::string& propertyKey)
{
    // After an erase, keyPathOf falls back to the property's own name, so the property still takes
    // part in JSON.
    if (keyPath)
        registry()[propertyKey] = std::move(keyPath);
    else
        registry().erase(propertyKey);
}

std::map<std::string, std::optional<std::string>> RQPaymentInfo::JSONKeyPathsByPropertyKey()
{
    // Returned by value: changing the result does not change the registry.
    return registry();
}

platform::Json RQPaymentInfo::JSONDictionary() const
{
    // Property name to its value as it goes out; entries without a value are never added.
    std::vector<std::pair<std::string, platform::Json>> entries;
    // A profile without a uuid goes out as an explicit null here, while the "paymentProfileId"
    // entry below is left out.
    if (m_paymentProfile) {
        const auto& uuid = m_paymentProfile->uuid();
        entries.emplace_back("paymentProfile", uuid ? platform::Json(*uuid) : platform::Json(nullptr));
    }
    if (m_expenseInfo)
        entries.emplace_back("expenseInfo", m_expenseInfo->JSONDictionary());
    if (m_useCredits)
        entries.emplace_back("useCredits", *m_useCredits);
    // Goes out as a boolean: use points (1) is true, earn points (2) is false, and none (0) is
    // omitted.
    if (m_rewardsPreference != kRQRewardsPreferenceNone)
        entries.emplace_back("rewardsPreference", m_rewardsPreference == kRQRewardsPreferenceUsePoints);
    if (m_applePayPaymentData)
        entries.emplace_back("applePayPaymentData", m_applePayPaymentData->JSONDictionary());
    // This name has no entry in the registry's initial table, so it lands at the top level beside
    // the nested copy.
    if (m_paymentProfile && m_paymentProfile->uuid())
        entries.emplace_back("paymentProfileId", *m_paymentProfile->uuid());
    if (auto correlationID = paypalApplicationCorrelationID())
        entries.emplace_back("paypalApplicationCorrelationID", *correlationID);
    entries.emplace_back("paymentType", paymentType());

    platform::Json json = platform::Json::object();
    // Entries are written in the order they were added, so if two properties are registered with
    // the same path, the later one wins.
    for (auto& [property, value] : entries) {
        if (auto keyPath = keyPathOf(property))
            store(json, *keyPath, std::move(value));
    }
    return json;
}

std::shared_ptr<RQPaymentInfo> RQPaymentInfo::paymentInfoWithJSONDictionary(const platform::Json* dictionary)
{
    if (!dictionary || !dictionary->is_object())
        return nullptr;
    auto info = std::make_shared<RQPaymentInfo>();
    info->updateWithPingResponse(dictionary);
    return info;
}

void RQPaymentInfo::updateWithPingResponse(const platform::Json* dictionary)
{
    RQModel::updateWithPingResponse(dictionary);
    if (!dictionary || !dictionary->is_object())
        return;
    // Once the key is present the profile is replaced. A null, a value that is no string, an unset
    // lookup or a uuid the lookup does not find therefore clears it.
    if (const platform::Json* uuid = valueAt(*dictionary, "paymentProfile")) {
        std::shared_ptr<RQPaymentProfile> profile;
        const auto& lookup = RQPaymentProfile::riderHooks().paymentProfileForUUID;
        if (uuid->is_string() && lookup)
            profile = lookup(uuid->get<std::string>());
        setPaymentProfile(std::move(profile));
    }
    if (const platform::Json* expense = valueAt(*dictionary, "expenseInfo"))
        setExpenseInfo(expense->is_null() ? nullptr : RQExpenseInfo::modelWithJSONDictionary(expense));
    if (const platform::Json* credits = valueAt(*dictionary, "useCredits")) {
        // Stays none for a null or a text, which clears the choice. A number counts as a flag: 0
        // is false, 1 is true.
        std::optional<bool> useCredits;
        if (credits->is_boolean())
            useCredits = credits->get<bool>();
        else if (credits->is_number())
            useCredits = credits->get<double>() != 0;
        setUseCredits(useCredits);
    }
    // Reverses the mapping of JSONDictionary. A value that is no boolean becomes none, which also
    // replaces a default just taken over from the profile.
    if (const platform::Json* reward = valueAt(*dictionary, "rewardsPreference")) {
        std::uint32_t preference = kRQRewardsPreferenceNone;
        if (reward->is_boolean())
            preference = reward->get<bool>() ? kRQRewardsPreferenceUsePoints : kRQRewardsPreferenceEarnPoints;
        setRewardsPreference(preference);
    }
    if (const platform::Json* bundle = valueAt(*dictionary, "applePayPaymentData"))
        setApplePayPaymentData(RQPaymentBundle::modelWithJSONDictionary(*bundle));
}

} // namespace rider
