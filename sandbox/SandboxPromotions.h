#pragma once

// The service's promotion codes, tunnelled as "ApiCommand" (a refusal is an answer, not an error:
// "apiResponse" > "data" > "error" carries its text):
//
//   POST "/clients_promotions" {"token", "code", "confirmed"}  applies a code to the rider's
//       account. While another promotion is applied, a new code first asks for the rider's
//       confirmation ("error_obj" with "require_confirmation" true and the question and both
//       button texts); sent again with "confirmed" true it replaces the old one.
//   GET "/validate/promotion" {"promotion_code", "confirmed", "latitude", "longitude"}  only checks
//       a code (a guest may ask): nothing is applied.
//
// The codes it knows: "SPRING10" ($10 off, from an inviter), "WINTER5" (expired) and "NEWRIDER"
// (only for riders who have not ridden yet). Any other code is not valid. An accepted answer
// carries "description", "promotion_value_string" and "inviter" {"first_name", "picture_url"}.
//
// A ride request ("Pickup", "PickupRideNow") with "promotionCode" is recorded on the rider.
//
// Control (the rider's state under the dispatch service's mutex):
//   GET  /sandbox/promotions?token=T  {"applied", "pickupPromotionCode", "checks"}
//   POST /sandbox/promotions/fail-next?token=T&status=503[&message=M]  the next promotion command
//       fails with that status (and the error's "message" when given).

#include "sandbox/SandboxModel.h"

#include "platform/foundation/Json.h"

#include <optional>
#include <string>

namespace tavo::sandbox {

class DispatchService;

inline constexpr const char* kSandboxValidPromotionCode = "SPRING10";
inline constexpr const char* kSandboxExpiredPromotionCode = "WINTER5";
inline constexpr const char* kSandboxNewRiderPromotionCode = "NEWRIDER";

struct PromotionAnswer {
    platform::Json data = platform::Json::object();
    std::optional<int> errorStatus;
    std::optional<std::string> errorMessage;
};

PromotionAnswer applyPromotionCode(Rider&, const platform::Json& parameters, const std::string& baseUrl);
// `rider` is none for a caller the service does not know.
PromotionAnswer validatePromotionCode(Rider* rider, const platform::Json& parameters, const std::string& baseUrl);
// Keeps the ride request's "promotionCode", if any.
void notePickupPromotionCode(Rider&, const platform::Json& message);

class SandboxPromotions {
public:
    explicit SandboxPromotions(DispatchService& service) : m_service(service) { }

    // "applied" (codes on the account, oldest first), "pickupPromotionCode" (the last ride
    // request's, or null) and "checks" (promotion commands received); null for an unknown rider.
    platform::Json state(const std::string& token) const;
    // False for an unknown rider.
    bool failNext(const std::string& token, int status, std::optional<std::string> message);

private:
    DispatchService& m_service;
};

} // namespace tavo::sandbox
