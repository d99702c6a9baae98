#pragma once

// The sandbox's Paytm wallets. Linking one ("token_type" "paytm" on POST "/payment_profiles")
// makes an inactive profile and "sends" the rider a six-digit one-time code, which the sandbox
// keeps instead of mailing it; the control interface reads it back for tests and scripts. The two
// code endpoints the client calls directly, with the rider's token in the "x-tavo-token" header:
//
//   POST /rt/payment/payment_profiles/{uuid}/validation_code/validate   {"code": "123456"}
//       200 {"uuid"}: the profile is active and shows among the next ping's "paymentProfiles";
//       400 a code that is wrong or missing, 410 one that has expired (WalletService::kCodeLifetime
//       on the sandbox's clock), 404 no such inactive profile; 401 without a known token.
//   POST /rt/payment/payment_profiles/{uuid}/validation_code/send
//       200: a new code replaces the old one, which no longer works.
//
// Thread-safe: the riders are the dispatch service's, changed under its mutex.
//
//   WalletService wallet(service);
//   auto answer = wallet.answer("/rt/payment/payment_profiles/pp-added-1/validation_code/validate",
//       tokenHeader, R"({"code":"493021"})");

#include "sandbox/PaymentService.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavo::sandbox {

class DispatchService;

// POST "/payment_profiles" with "token_type" "paytm" and "token_data" JSON text holding
// "paytm_email" and "paytm_mobile" (digits): an inactive wallet profile and its first code.
PaymentAnswer createPaytmProfile(Rider&, const platform::Json& parameters, int& profilesAdded);

// One request of the code endpoints as it arrived.
struct WalletRequest {
    std::string path;
    std::optional<std::string> token; // The "x-tavo-token" header.
    std::string body; // As received.
};

struct WalletCodeAnswer {
    int status { 200 };
    platform::Json body = platform::Json::object();
};

class WalletService {
public:
    static constexpr std::chrono::minutes kCodeLifetime { 10 };

    explicit WalletService(DispatchService&);

    // Whether `path` is one of the code endpoints.
    static bool handles(const std::string& path);
    // Answers a POST to a code endpoint; the request is logged first.
    WalletCodeAnswer answer(
        const std::string& path, const std::optional<std::string>& token, const std::string& body);

    // The live code of the rider's inactive wallet `uuid`, or of its newest one when `uuid` is
    // empty; none when there is none. GET /sandbox/wallet/code?token=T[&uuid=U].
    std::optional<std::string> walletCode(const std::string& token, const std::string& uuid = {}) const;
    // Moves the sandbox's clock on by `by` for the rider's codes, so that a test can let one
    // expire without waiting; false for an unknown rider. POST /sandbox/wallet/clock?token=T&seconds=N.
    bool advanceWalletClock(const std::string& token, std::chrono::seconds by);

    std::vector<WalletRequest> requests() const;
    void reset();

private:
    DispatchService& m_service;
    mutable std::mutex m_mutex; // Guards m_requests.
    std::vector<WalletRequest> m_requests;
};

} // namespace tavo::sandbox
