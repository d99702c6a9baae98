/*
 * Plays both sides of a wallet top-up: the service that reports balances and opens deposits, and
 * the provider whose pages settle them. depositRequest records a pending deposit and returns a
 * signed form; depositPage checks that form and shows links carrying the same id and signature;
 * pay or decline then settles the deposit and ends in a handshake link. Deposits live here under
 * m_mutex, whereas balances live in the rider and are reached through changeRider. The two are
 * used one after the other, never with m_mutex held around changeRider. walletRefusalOfRideRequest
 * reads those same balances when a ride is requested.
 */
#include "sandbox/WalletTopUp.h"

#include "platform/foundation/Digest.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Url.h"
#include "sandbox/DispatchService.h"
#include "sandbox/SurgePages.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tavo::sandbox {

namespace {

using platform::Json;

// The provider signs its forms with a key the service never shows the client.
constexpr const char* kTopUpFormKey = "sandbox-wallet-provider-key";
constexpr const char* kTopUpRupeeSign = "\u20A8";

WalletAnswer topUpJson(const Json& value, int status = 200)
{
    return { status, "application/json", platform::jsonCompact(value) };
}

WalletAnswer topUpError(int status, const std::string& message)
{
    return topUpJson({ { "error", message } }, status);
}

// The title is escaped here but `body` goes in as it stands, so a caller must escape any text it
// puts there.
WalletAnswer topUpPage(const std::string& title, const std::string& body)
{
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>" + escapedForWebPage(title)
        + "</title>\n<style>\n" + webPagesCss() + "</style></head>\n<body>\n<div class=\"card\">\n"
        + "<p class=\"eyebrow\">Wallet provider</p>\n" + body + "</div>\n</body></html>\n";
    // Refusals are sent with status 200 as well; the handshake link on the page carries the
    // outcome.
    return { 200, "text/html; charset=utf-8", std::move(page) };
}

// A page that only hands control back to the application.
WalletAnswer topUpEndPage(const std::string& title, const std::string& message, const char* handshake)
{
    return topUpPage(title,
        "<h1 class=\"product\">" + escapedForWebPage(title) + "</h1>\n<p class=\"lead note\">" + escapedForWebPage(message)
            + "</p>\n<a class=\"button primary\" href=\"" + handshake + "\">Continue</a>\n");
}

std::string topUpRupees(std::int64_t rupees)
{
    return kTopUpRupeeSign + std::to_string(rupees);
}

// "a=1&b=2" with its values percent-decoded ("+" a space); a pair that does not decode is left out.
std::map<std::string, std::string> topUpFormFields(std::string_view body)
{
    // emplace keeps the first value when a name occurs twice.
    std::map<std::string, std::string> fields;
    while (!body.empty()) {
        const auto amp = body.find('&');
        std::string pair(body.substr(0, amp));
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        // This has to come before percent-decoding, or a plus sent as "%2B" would turn into a
        // space: "1%2B2+3" must give "1+2 3".
        std::replace(pair.begin(), pair.end(), '+', ' ');
        // Without an equals sign the whole pair is the name and its value is empty, because substr
        // up to npos takes everything.
        const auto equals = pair.find('=');
        auto name = platform::percentDecode(pair.substr(0, equals));
        auto value = platform::percentDecode(equals == std::string::npos ? std::string() : pair.substr(equals + 1));
        if (name && value)
            fields.emplace(std::move(*name), std::move(*value));
    }
    return fields;
}

// A whole number of rupees from 1 to the maximum, as text of digits only.
std::optional<std::int64_t> topUpAmount(const std::optional<std::string>& text)
{
    // The six-character limit keeps stoll from overflowing. It counts leading zeros too: "000500"
    // is 500, but "0000500" is refused.
    if (!text || text->empty() || text->size() > 6
        || !std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const std::int64_t rupees = std::stoll(*text);
    return rupees >= 1 && rupees <= kWalletMaximumDepositRupees ? std::optional(rupees) : std::nullopt;
}

// A wallet is recognised by its "cardType", so every place that creates one has to set exactly
// "Paytm".
bool topUpIsPaytm(const Json& profile)
{
    const Json* type = platform::jsonFind(profile, "cardType");
    return type && type->is_string() && type->get<std::string>() == "Paytm";
}

std::optional<std::string> topUpText(const Json& object, const char* key)
{
    const Json* value = object.is_object() ? platform::jsonFind(object, key) : nullptr;
    return value && value->is_string() ? std::optional(value->get<std::string>()) : std::nullopt;
}

} // namespace

// Looks up the paying profile among the rider's active ones and compares its balance with the
// fare. It only compares: nothing is deducted here. A profile that is not an active wallet,
// including one still waiting for its code, never causes a refusal.
std::optional<std::string> walletRefusalOfRideRequest(const Rider& rider, const Json& message)
{
    auto uuid = topUpText(message, "paymentProfileId");
    if (!uuid) {
        // The nested object is consulted only if the top level names no profile, so the top level
        // wins when both do.
        const Json* extra = message.is_object() ? platform::jsonFind(message, "extraPaymentData") : nullptr;
        uuid = extra ? topUpText(*extra, "paymentProfileId") : std::nullopt;
    }
    const std::string paying = uuid.value_or(rider.selectedPaymentProfile);
    const auto profile = std::find_if(rider.paymentProfiles.begin(), rider.paymentProfiles.end(),
        [&](const Json& p) { return topUpText(p, "uuid") == paying; });
    if (profile == rider.paymentProfiles.end() || !topUpIsPaytm(*profile))
        return std::nullopt;
    const auto balance = rider.walletRupees.find(paying);
    // A wallet without a balance entry counts as empty and is refused.
    const std::int64_t rupees = balance == rider.walletRupees.end() ? 0 : balance->second;
    // A balance equal to the fare is enough: 200 passes, 199 does not.
    if (rupees >= kWalletRideFareRupees)
        return std::nullopt;
    return "Your wallet holds " + topUpRupees(rupees) + ", less than the " + topUpRupees(kWalletRideFareRupees)
        + " this ride needs. Add money to your wallet.";
}

WalletTopUp::WalletTopUp(DispatchService& service)
    : m_service(service)
{
}

// Must be set before deposits are requested, since the form's address and the page's links are
// built from it. Paths are appended directly and begin with a slash, so the base should not end
// with one.
void WalletTopUp::setBaseUrl(std::string baseUrl)
{
    std::lock_guard lock(m_mutex);
    m_baseUrl = std::move(baseUrl);
}

std::optional<std::string> WalletTopUp::giveWallet(const std::string& token, std::int64_t rupees)
{
    if (rupees < 0)
        return std::nullopt;
    // Stays empty if changeRider never runs the callback, which is how an unknown rider is
    // reported.
    std::optional<std::string> uuid;
    m_service.changeRider(token, [&](Rider& rider) {
        for (const Json& profile : rider.paymentProfiles) {
            if (topUpIsPaytm(profile)) {
                uuid = topUpText(profile, "uuid");
                break;
            }
        }
        if (!uuid) {
            // Derived from the rider's token, so the same token always yields the same uuid,
            // "paytm-" followed by 12 hex digits.
            uuid = "paytm-" + platform::md5Hex("wallet:" + rider.token).substr(0, 12);
            rider.paymentProfiles.push_back({ { "uuid", *uuid }, { "cardType", "Paytm" }, { "tokenType", "paytm" },
                { "accountName", rider.mobile }, { "useCase", "personal" } });
        }
        // Sets the balance, not adds to it: giving 50 to a wallet that holds 300 leaves 50.
        rider.walletRupees[*uuid] = rupees;
        rider.selectedPaymentProfile = *uuid;
    });
    return uuid;
}

std::optional<std::int64_t> WalletTopUp::balance(const std::string& token, const std::string& walletUuid) const
{
    std::optional<std::int64_t> rupees;
    m_service.changeRider(token, [&](Rider& rider) {
        if (auto found = rider.walletRupees.find(walletUuid); found != rider.walletRupees.end())
            rupees = found->second;
    });
    return rupees;
}

// Calls changeRider itself because balance returns none both for an unknown rider and for an
// unknown wallet, while here the first is 401 and the second 404.
WalletAnswer WalletTopUp::balanceRequest(const std::optional<std::string>& token, const std::string& walletUuid) const
{
    if (!token || token->empty())
        return topUpError(401, "x-tavo-token is required");
    bool known = false;
    std::optional<std::int64_t> rupees;
    known = m_service.changeRider(*token, [&](Rider& rider) {
        if (auto found = rider.walletRupees.find(walletUuid); found != rider.walletRupees.end())
            rupees = found->second;
    });
    if (!known)
        return topUpError(401, "no rider with that token");
    if (!rupees)
        return topUpError(404, "no such wallet");
    return topUpJson({ { "amount", *rupees }, { "displayAmount", topUpRupees(*rupees) }, { "currencyCode", "INR" } });
}

WalletAnswer WalletTopUp::depositRequest(const std::optional<std::string>& token, const std::string& walletUuid,
    const std::optional<std::string>& amount, const std::optional<std::string>& currencyCode)
{
    if (!token || token->empty())
        return topUpError(401, "x-tavo-token is required");
    const auto rupees = topUpAmount(amount);
    // A missing currency is an empty optional, which differs from "INR" and so is refused as well.
    if (!rupees || currencyCode != std::optional<std::string>("INR"))
        return topUpError(400, "amount must be whole rupees from 1 to " + std::to_string(kWalletMaximumDepositRupees)
                + " and currency_code INR");
    // Done before m_mutex is taken, because balance goes through changeRider.
    if (!balance(*token, walletUuid))
        return topUpError(404, "no such wallet");
    std::lock_guard lock(m_mutex);
    // reset does not set this counter back, so an id is not used twice and a link from before a
    // reset cannot reach a later deposit.
    const std::string id = "dep-" + std::to_string(++m_depositsMade);
    Deposit deposit { *token, walletUuid, *rupees, Deposit::State::Pending };
    // The form is built before `deposit` is moved into the map, as the signature reads its fields.
    // Its values are digits, hex and "dep-N", so none needs percent-encoding.
    const std::string form = "deposit_id=" + id + "&amount=" + std::to_string(*rupees) + "&currency=INR&signature="
        + signature(id, deposit);
    m_deposits.emplace(id, std::move(deposit));
    return topUpJson({ { "url", m_baseUrl + kWalletProviderDepositPath }, { "data", form } });
}

// Recomputed from the stored deposit at each check, not kept. It binds id, rider, wallet and
// amount, for example "dep-1|TOKEN|pp-added-1|500" after the key. The state is left out, so the
// same signature still matches once the deposit is paid.
std::string WalletTopUp::signature(const std::string& depositId, const Deposit& deposit) const
{
    return platform::sha256Hex(std::string(kTopUpFormKey) + "|" + depositId + "|" + deposit.token + "|"
        + deposit.walletUuid + "|" + std::to_string(deposit.rupees));
}

// The caller must hold m_mutex, and for as long as it uses the pointer, since reset destroys the
// deposits. An unknown id and a wrong signature both give null.
WalletTopUp::Deposit* WalletTopUp::signedDeposit(const std::string& depositId, const std::string& given)
{
    auto found = m_deposits.find(depositId);
    if (found == m_deposits.end() || given != signature(depositId, found->second))
        return nullptr;
    return &found->second;
}

WalletAnswer WalletTopUp::depositPage(const std::string& formBody)
{
    const auto fields = topUpFormFields(formBody);
    // A missing field reads as empty text, which matches no issued id, signature or amount.
    auto field = [&](const char* name) {
        auto found = fields.find(name);
        return found == fields.end() ? std::string() : found->second;
    };
    std::lock_guard lock(m_mutex);
    const std::string id = field("deposit_id");
    const Deposit* deposit = signedDeposit(id, field("signature"));
    // The amount is compared as text, so "0500" does not pass for 500. A settled deposit gets the
    // failure page here, though its pay link may still answer.
    if (!deposit || deposit->state != Deposit::State::Pending || field("amount") != std::to_string(deposit->rupees))
        return topUpEndPage("Payment not possible", "This payment request is not valid any more.", kWalletHandshakeFailureLink);
    // Both values have just matched what was issued, so they hold only letters, digits and a
    // hyphen and can go into the link unencoded.
    const std::string query = "?deposit_id=" + id + "&signature=" + field("signature");
    return topUpPage("Add money",
        "<h1 class=\"multiplier\">" + topUpRupees(deposit->rupees) + "</h1>\n"
            + "<p class=\"lead note\">Add this amount to your wallet from your bank account.</p>\n"
            + "<a class=\"button primary\" href=\"" + m_baseUrl + kWalletProviderPayPath + query + "\">Pay</a>\n"
            + "<a class=\"cancel\" href=\"" + m_baseUrl + kWalletProviderDeclinePath + query + "\">Decline</a>\n");
}

WalletAnswer WalletTopUp::pay(const std::string& depositId, const std::string& givenSignature)
{
    // A copy carries the details out of the locked block, because the pointer may not be used once
    // the mutex is released.
    Deposit paid;
    {
        std::lock_guard lock(m_mutex);
        Deposit* deposit = signedDeposit(depositId, givenSignature);
        if (!deposit || deposit->state == Deposit::State::Declined)
            return topUpEndPage("Payment not possible", "This payment request is not valid any more.", kWalletHandshakeFailureLink);
        // A link followed twice pays once.
        if (deposit->state == Deposit::State::Paid)
            return topUpEndPage("Payment received", topUpRupees(deposit->rupees) + " was added to your wallet.",
                kWalletHandshakeSuccessLink);
        // Marked as paid under the lock and before the balance changes, so a second call, even at
        // the same moment, takes the branch above and adds nothing.
        deposit->state = Deposit::State::Paid;
        paid = *deposit;
    }
    // Adds to the current balance, so 50 and a deposit of 500 make 550. A missing entry starts
    // from 0.
    m_service.changeRider(paid.token, [&](Rider& rider) { rider.walletRupees[paid.walletUuid] += paid.rupees; });
    return topUpEndPage("Payment received", topUpRupees(paid.rupees) + " was added to your wallet.", kWalletHandshakeSuccessLink);
}

WalletAnswer WalletTopUp::decline(const std::string& depositId, const std::string& givenSignature)
{
    std::lock_guard lock(m_mutex);
    Deposit* deposit = signedDeposit(depositId, givenSignature);
    // Only a pending deposit can be declined; one already paid stays paid and the balance is
    // untouched. The page is the same in every case.
    if (deposit && deposit->state == Deposit::State::Pending)
        deposit->state = Deposit::State::Declined;
    return topUpEndPage("Payment declined", "Nothing was taken from your account.", kWalletHandshakeFailureLink);
}

int WalletTopUp::depositsMade() const
{
    std::lock_guard lock(m_mutex);
    // Counts the stored deposits, not m_depositsMade, which numbers the ids and runs on across
    // resets.
    return static_cast<int>(m_deposits.size());
}

// Forms and links issued earlier lead to the failure page from now on, as their ids are no longer
// found. The base URL is kept.
void WalletTopUp::reset()
{
    std::lock_guard lock(m_mutex);
    m_deposits.clear();
}

} // namespace tavo::sandbox
