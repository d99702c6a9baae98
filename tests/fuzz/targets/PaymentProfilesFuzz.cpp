#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Json.h"
#include "rider/Models/RQLogSink.h"
#include "rider/Models/Payment/RQCreditBalance.h"
#include "rider/Models/Payment/RQExpenseInfo.h"
#include "rider/Models/Payment/RQPaymentBundle.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tavo::fuzz {

namespace {

std::vector<std::string>& modelLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// A text of an entry that the log must not show: its account name, last digits or postal code,
// when long enough to be told apart from the rest of a line and not also the entry's uuid or kind.
std::vector<std::string> secretsOf(const platform::Json& entry)
{
    std::string shown;
    for (const char* key : { "uuid", "cardType", "tokenType" }) {
        if (auto it = entry.find(key); it != entry.end())
            shown += it->dump();
    }
    std::vector<std::string> secrets;
    for (const char* key : { "accountName", "cardNumber", "billingZip" }) {
        auto it = entry.find(key);
        if (it == entry.end() || !it->is_string())
            continue;
        const std::string text = it->dump();
        const std::string inner = text.substr(1, text.size() - 2);
        if (inner.size() >= 6 && shown.find(inner) == std::string::npos
            && std::string("RQPaymentProfile No matching payment profile for the JSON dictionary Error instantiating model").find(inner) == std::string::npos)
            secrets.push_back(inner);
    }
    return secrets;
}

// Whether an object entry yields no profile: an Apple Pay entry ("tokenType" "apple_pay") that no
// kind takes. The card kinds refuse Apple Pay entries, but PayPal, Paytm, Alipay and the delegated
// kind are chosen by their "cardType" alone, before the Apple Pay entry is refused.
bool yieldsNoProfile(const platform::Json& entry)
{
    const auto tokenType = entry.find("tokenType");
    if (tokenType == entry.end() || *tokenType != "apple_pay")
        return false;
    const auto cardType = entry.find("cardType");
    if (cardType == entry.end())
        return true;
    for (const char* kind : { "PayPal", "Paytm", "Alipay", "Delegate" }) {
        if (*cardType == kind)
            return false;
    }
    return true;
}

} // namespace

int fuzzPaymentProfiles(const std::uint8_t* data, std::size_t size)
{
    startInput();
    auto client = platform::parseJson(asText(data, size));
    if (!client || !client->is_object())
        return 0;
    modelLines().clear();
    const rider::RQLogLineSink previous
        = rider::RQSetLogLineSink([](std::string_view line) { modelLines().emplace_back(line); });

    // The rider's profiles, as the rider model parses both lists.
    std::map<std::string, std::shared_ptr<rider::RQPaymentProfile>> byUUID;
    std::vector<std::shared_ptr<rider::RQPaymentProfile>> profiles;
    for (const char* list : { "paymentProfiles", "inactivePaymentProfiles" }) {
        auto it = client->find(list);
        if (it == client->end() || !it->is_array())
            continue;
        for (const auto& entry : *it) {
            modelLines().clear();
            auto profile = rider::RQPaymentProfile::paymentProfileFromJSONDictionary(entry);
            FUZZ_CHECK((profile != nullptr) == (entry.is_object() && !yieldsNoProfile(entry)),
                "an entry gave the wrong profile");
            for (const auto& line : modelLines()) {
                if (!entry.is_object())
                    break;
                for (const auto& secret : secretsOf(entry))
                    FUZZ_CHECK(line.find(secret) == std::string::npos, "a log line shows a profile's secret");
            }
            if (!profile)
                continue;
            // Every question a screen asks has an answer.
            (void)profile->typeRemoteIdentifier();
            (void)profile->cellTitleDescription();
            (void)profile->requestViewDescription();
            (void)profile->longDescription();
            (void)profile->accessibilityValue();
            (void)profile->isExpired();
            (void)profile->largeProfileImage();
            (void)profile->smallProfileImage();
            profiles.push_back(profile);
            if (profile->uuid())
                byUUID.emplace(*profile->uuid(), profile);
        }
    }
    rider::RQPaymentProfile::riderHooks().paymentProfileForUUID = [&](const std::string& uuid) {
        auto it = byUUID.find(uuid);
        return it == byUUID.end() ? nullptr : it->second;
    };
    profiles.push_back(rider::RQApplePayPaymentProfile::sharedInstance());

    if (auto it = client->find("creditBalances"); it != client->end() && it->is_array()) {
        for (const auto& entry : *it) {
            rider::RQCreditBalance balance;
            balance.updateWithPingResponse(&entry);
        }
    }
    std::shared_ptr<rider::RQExpenseInfo> expenseInfo;
    if (auto it = client->find("lastExpenseInfo"); it != client->end())
        expenseInfo = rider::RQExpenseInfo::modelWithJSONDictionary(&*it);

    // The same object read as a trip's payment choice, then each profile's choice written and read
    // back: the choice that comes back is the one that went out.
    auto parsed = rider::RQPaymentInfo::paymentInfoWithJSONDictionary(&*client);
    FUZZ_CHECK(parsed != nullptr, "an object gave no payment choice");
    (void)parsed->JSONDictionary();
    for (const auto& profile : profiles) {
        rider::RQPaymentInfo info;
        info.setPaymentProfile(profile);
        info.setExpenseInfo(expenseInfo);
        info.setApplePayPaymentData(parsed->applePayPaymentData());
        const platform::Json json = info.JSONDictionary();
        for (const auto& [key, value] : json.items())
            FUZZ_CHECK(!value.is_null(), "a payment choice wrote a null at the top level");
        const auto& type = json["extraPaymentData"]["paymentType"];
        FUZZ_CHECK(type == "default" || type == "apple_pay", "a payment choice has no payment type");
        auto reread = rider::RQPaymentInfo::paymentInfoWithJSONDictionary(&json);
        FUZZ_CHECK(reread && reread->rewardsPreference() == info.rewardsPreference(), "the rewards preference changed");
        // A profile without a uuid (the phone's wallet) cannot be found again by it, and of two
        // profiles with one uuid the rider's lookup finds the first.
        const bool findable = profile->uuid() && byUUID[*profile->uuid()] == profile;
        FUZZ_CHECK(!findable || reread->JSONDictionary() == json, "a payment choice does not read back as written");
    }
    rider::RQSetLogLineSink(previous);
    return 0;
}

} // namespace tavo::fuzz
