/*
 * Takes a wallet from linked to usable. createPaytmProfile puts a profile on the rider's inactive
 * list together with a first code; answer then either issues a fresh code or, given the right one,
 * moves the profile to the active list with a balance of zero. The profile's uuid ties the list
 * entry, the code and the balance together. Code requests do their work inside a changeRider
 * callback, while m_mutex covers just the request log. walletCode and advanceWalletClock reach the
 * same rider state to read a code or to age it.
 */
#include "sandbox/WalletService.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Uuid.h"
#include "sandbox/DispatchService.h"

#include <algorithm>

namespace tavo::sandbox {

namespace {

using platform::Json;

constexpr std::string_view kPaytmCodePathPrefix = "/rt/payment/payment_profiles/";
constexpr std::string_view kPaytmValidateSuffix = "/validation_code/validate";
constexpr std::string_view kPaytmSendSuffix = "/validation_code/send";

std::int64_t paytmNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Six digits from the secure random source, fresh for every code.
std::string paytmNewCode()
{
    // The remainder lies between 0 and 999999 and to_string drops leading zeros, so the next line
    // pads it: 4217 becomes "004217". With at most six digits, 6 - code.size() cannot wrap round.
    std::string code = std::to_string(platform::random32() % 1000000);
    return std::string(6 - code.size(), '0') + code;
}

// A non-object, a missing key and a value that is not a string all give nullopt, so callers need
// one test for all three.
std::optional<std::string> paytmText(const Json& object, const char* key)
{
    const Json* value = object.is_object() ? platform::jsonFind(object, key) : nullptr;
    return value && value->is_string() ? std::optional(value->get<std::string>()) : std::nullopt;
}

WalletCodeAnswer paytmError(int status, std::string message)
{
    return { status, Json { { "error", std::move(message) } } };
}

// The pointer leads into the rider's vector, so it must not be kept across a push_back or erase
// there. A profile without a text uuid matches nothing, since an empty optional never equals a
// string.
Json* paytmInactiveProfile(Rider& rider, const std::string& uuid)
{
    for (auto& profile : rider.inactivePaymentProfiles) {
        if (paytmText(profile, "uuid") == uuid)
            return &profile;
    }
    return nullptr;
}

// The order of the checks decides the status: no inactive profile is 404, a wrong code is 400
// whatever its age, and only the right code can be told that it has expired (410).
WalletCodeAnswer paytmValidate(Rider& rider, const std::string& uuid, const std::string& body)
{
    if (!paytmInactiveProfile(rider, uuid))
        return paytmError(404, "There is no wallet waiting for a code.");
    auto parsed = platform::parseJson(body);
    auto code = parsed ? paytmText(*parsed, "code") : std::nullopt;
    const auto live = rider.walletCodes.find(uuid);
    // The end test has to come before live->second is read. A body that does not parse leaves
    // `code` empty and ends here too.
    if (!code || code->empty() || live == rider.walletCodes.end() || live->second.code != *code)
        return paytmError(400, "That code is not right.");
    // Both sides are in milliseconds, so the limit is 600000; an age of exactly that still passes.
    if (paytmNowMs() - live->second.issuedAtMs
        > std::chrono::milliseconds(WalletService::kCodeLifetime).count())
        return paytmError(410, "That code has expired. Ask for a new one.");
    auto& inactive = rider.inactivePaymentProfiles;
    // The check at the top guarantees a match, as nothing has changed the list since, so `it` can
    // be dereferenced without a test.
    auto it = std::find_if(
        inactive.begin(), inactive.end(), [&](const Json& p) { return paytmText(p, "uuid") == uuid; });
    // The copy must be made before the erase, which invalidates `it`.
    rider.paymentProfiles.push_back(*it);
    inactive.erase(it);
    // A new wallet holds nothing until the rider tops it up.
    rider.walletRupees.emplace(uuid, 0);
    // A code works once. A repeat of the same request finds no inactive profile and gets 404.
    rider.walletCodes.erase(live);
    return { 200, Json { { "uuid", uuid } } };
}

WalletCodeAnswer paytmSend(Rider& rider, const std::string& uuid)
{
    if (!paytmInactiveProfile(rider, uuid))
        return paytmError(404, "There is no wallet waiting for a code.");
    // Assignment overwrites the earlier code and its issue time, so the lifetime starts afresh.
    rider.walletCodes[uuid] = WalletCode { paytmNewCode(), paytmNowMs() };
    return { 200, Json::object() };
}

} // namespace

// The account details arrive as JSON text inside a JSON string, hence the second parse. This
// function takes no lock itself; it changes `rider` and `profilesAdded` directly.
PaymentAnswer createPaytmProfile(Rider& rider, const Json& parameters, int& profilesAdded)
{
    auto data = paytmText(parameters, "token_data");
    // Missing text becomes an error result, so it takes the same path as text that does not parse.
    auto account = data ? platform::parseJson(*data) : platform::Result<Json>(platform::Error {});
    auto email = account ? paytmText(*account, "paytm_email") : std::nullopt;
    auto mobile = account ? paytmText(*account, "paytm_mobile") : std::nullopt;
    // all_of is true for an empty string, so emptiness needs its own test.
    const bool digits = mobile && !mobile->empty()
        && std::all_of(mobile->begin(), mobile->end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!email || email->empty() || !digits)
        return PaymentAnswer {
            Json { { "title", "Wallet not linked" },
                { "subhead", "Your account needs an e-mail address and a mobile number for a wallet." } },
            406
        };
    // The counter rises only after the input has passed, so a refusal uses up no number; from 0
    // the first uuid is "pp-added-1".
    Json profile {
        { "uuid", "pp-added-" + std::to_string(++profilesAdded) },
        { "useCase", "personal" },
        { "accountName", *mobile },
        { "tokenType", "paytm" },
        { "cardType", "Paytm" },
    };
    // The list gets a copy because `profile` is still needed for the code's key and then moves
    // into the answer.
    rider.inactivePaymentProfiles.push_back(profile);
    rider.walletCodes[profile["uuid"].get<std::string>()] = WalletCode { paytmNewCode(), paytmNowMs() };
    return PaymentAnswer { std::move(profile), std::nullopt };
}

WalletService::WalletService(DispatchService& service)
    : m_service(service)
{
}

bool WalletService::handles(const std::string& path)
{
    if (!path.starts_with(kPaytmCodePathPrefix))
        return false;
    for (auto suffix : { kPaytmValidateSuffix, kPaytmSendSuffix }) {
        // Strictly longer means the uuid has at least one character. It also keeps prefix and
        // suffix from sharing a slash, as in "/rt/payment/payment_profiles/validation_code/send".
        if (path.size() > kPaytmCodePathPrefix.size() + suffix.size() && path.ends_with(suffix)) {
            const auto uuid = std::string_view(path).substr(
                kPaytmCodePathPrefix.size(), path.size() - kPaytmCodePathPrefix.size() - suffix.size());
            // The uuid must be a single path segment; a deeper path that merely ends in the suffix
            // is not handled.
            return uuid.find('/') == std::string_view::npos;
        }
    }
    return false;
}

WalletCodeAnswer WalletService::answer(
    const std::string& path, const std::optional<std::string>& token, const std::string& body)
{
    {
        // The lock ends with this block, so m_mutex is not held while changeRider runs.
        std::lock_guard lock(m_mutex);
        m_requests.push_back({ path, token, body });
    }
    // Who asks comes first, as at every endpoint of the service: without the rider's token nothing
    // is told, not even whether the path names anything.
    if (!token || token->empty())
        return paytmError(401, "Sign in again.");
    if (!handles(path))
        return paytmError(404, "Not found.");
    const bool validate = path.ends_with(kPaytmValidateSuffix);
    const auto suffix = validate ? kPaytmValidateSuffix : kPaytmSendSuffix;
    // handles has proved that the path is long enough for this subtraction. For "pp-added-1" and
    // the send suffix, 60 - 29 - 21 leaves its 10 characters.
    const std::string uuid
        = path.substr(kPaytmCodePathPrefix.size(), path.size() - kPaytmCodePathPrefix.size() - suffix.size());
    // This answer stands if changeRider finds no rider and so never runs the callback.
    WalletCodeAnswer answer = paytmError(401, "Sign in again.");
    m_service.changeRider(*token,
        [&](Rider& rider) { answer = validate ? paytmValidate(rider, uuid, body) : paytmSend(rider, uuid); });
    return answer;
}

std::optional<std::string> WalletService::walletCode(const std::string& token, const std::string& uuid) const
{
    std::optional<std::string> code;
    m_service.changeRider(token, [&](Rider& rider) {
        std::string wanted = uuid;
        // New profiles are appended, so the last one is the newest.
        if (wanted.empty() && !rider.inactivePaymentProfiles.empty())
            wanted = paytmText(rider.inactivePaymentProfiles.back(), "uuid").value_or("");
        if (auto live = rider.walletCodes.find(wanted); live != rider.walletCodes.end())
            code = live->second.code;
    });
    return code;
}

// The issue times move back instead of any clock moving on, so codes issued afterwards keep their
// full lifetime. Moving by 601 seconds puts every current code past the 600-second limit.
bool WalletService::advanceWalletClock(const std::string& token, std::chrono::seconds by)
{
    return m_service.changeRider(token, [&](Rider& rider) {
        for (auto& [uuid, code] : rider.walletCodes)
            code.issuedAtMs -= std::chrono::milliseconds(by).count();
    });
}

std::vector<WalletRequest> WalletService::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

// Clears the log alone; profiles and codes belong to the riders and stay.
void WalletService::reset()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

} // namespace tavo::sandbox
