#pragma once

// The sandbox's Paytm wallets and their top-ups: a wallet's balance, the deposit request that
// answers with the provider's page and a signed form, and that page itself, served here on
// loopback as the provider would serve it. The page offers "Pay" and "Decline"; each leads to a
// page whose "Continue" link is the client's handshake, "native://add_funds_response?status=success"
// or "?status=failure". A paid deposit raises the wallet's balance once, however often its link
// is followed. A ride paid by a wallet holding less than kWalletRideFareRupees is refused with
// "errorCode" 402. Thread-safe.
//
//   WalletTopUp wallets { service };
//   auto uuid = wallets.giveWallet("TOKEN", 50);            // an active wallet with ₨50
//   auto answer = wallets.depositRequest("TOKEN", *uuid, "500", "INR");
//   // answer.body: {"url": "<base>/wallet-provider/deposit", "data": "deposit_id=...&signature=..."}

#include "sandbox/SandboxModel.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tavo::sandbox {

class DispatchService;

// The fare a ride paid by a wallet needs in it, in rupees.
inline constexpr std::int64_t kWalletRideFareRupees = 200;
// The largest deposit the provider takes, in rupees (the client's own maximum).
inline constexpr std::int64_t kWalletMaximumDepositRupees = 10000;

// The provider's pages, below the sandbox's base URL.
inline constexpr const char* kWalletProviderDepositPath = "/wallet-provider/deposit";
inline constexpr const char* kWalletProviderPayPath = "/wallet-provider/pay";
inline constexpr const char* kWalletProviderDeclinePath = "/wallet-provider/decline";
// The handshake links the provider's last page ends with.
inline constexpr const char* kWalletHandshakeSuccessLink = "native://add_funds_response?status=success";
inline constexpr const char* kWalletHandshakeFailureLink = "native://add_funds_response?status=failure";

// One answer of the wallet endpoints.
struct WalletAnswer {
    int status { 200 };
    std::string contentType { "application/json" };
    std::string body;
};

// A ride request paid by a wallet of the rider that holds less than the fare: the refusal's
// description; none when the request may go on. The wallet is the message's "paymentProfileId"
// (top level or in "extraPaymentData"), else the rider's selected profile.
std::optional<std::string> walletRefusalOfRideRequest(const Rider&, const platform::Json& message);

class WalletTopUp {
public:
    explicit WalletTopUp(DispatchService&);
    WalletTopUp(const WalletTopUp&) = delete;
    WalletTopUp& operator=(const WalletTopUp&) = delete;

    // Where the provider's pages are: "http://127.0.0.1:PORT".
    void setBaseUrl(std::string);

    // Gives the rider an active Paytm wallet (a new one, or the first it has) holding `rupees`
    // and makes it the selected profile; its uuid, or none for an unknown rider or a negative
    // amount. POST /sandbox/wallet?token=T&balance=50.
    std::optional<std::string> giveWallet(const std::string& token, std::int64_t rupees);
    // The wallet's balance in rupees; none for an unknown rider or wallet.
    std::optional<std::int64_t> balance(const std::string& token, const std::string& walletUuid) const;

    // GET "/rt/payment/payment_profiles/{uuid}/balance" with the rider's "x-tavo-token":
    // {"amount", "displayAmount", "currencyCode"}; 401 without a known token, 404 for another
    // rider's or an unknown wallet.
    WalletAnswer balanceRequest(const std::optional<std::string>& token, const std::string& walletUuid) const;
    // GET ".../deposit_request?amount=N&currency_code=INR": {"url", "data"} for a whole amount
    // from 1 to the maximum in rupees; 400 for any other amount or currency.
    WalletAnswer depositRequest(const std::optional<std::string>& token, const std::string& walletUuid,
        const std::optional<std::string>& amount, const std::optional<std::string>& currencyCode);
    // POST of the form to the deposit page: the page with "Pay" and "Decline", or a page that
    // ends in the failure handshake for a form that is not a pending deposit's.
    WalletAnswer depositPage(const std::string& formBody);
    // The "Pay" and "Decline" links (their query): the page with "Continue".
    WalletAnswer pay(const std::string& depositId, const std::string& signature);
    WalletAnswer decline(const std::string& depositId, const std::string& signature);

    // How many deposit requests were answered with a page since the last reset.
    int depositsMade() const;

    // Forgets every deposit (the riders' wallets go with the riders).
    void reset();

private:
    struct Deposit {
        std::string token;
        std::string walletUuid;
        std::int64_t rupees { 0 };
        enum class State { Pending, Paid, Declined } state { State::Pending };
    };
    std::string signature(const std::string& depositId, const Deposit&) const;
    Deposit* signedDeposit(const std::string& depositId, const std::string& signature);

    DispatchService& m_service;
    mutable std::mutex m_mutex; // Guards everything below.
    std::string m_baseUrl;
    std::map<std::string, Deposit> m_deposits;
    int m_depositsMade { 0 };
};

} // namespace tavo::sandbox
