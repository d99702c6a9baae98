#pragma once

// Sends the rider's rating of a trip ("RatingDriver") and keeps it until the service has taken it.
// The receipt closes as soon as the rider submits, so nobody waits for the answer: a rating that
// the service refused ("Error") or never answered would otherwise be lost, and the service would
// keep the trip waiting for a rating the rider already gave. Every rating is written to the user
// defaults before it goes out and removed once the service answers with anything but "Error";
// the ones still there are sent again by resendKept(), which the request screen calls after every
// processed ping (so also at the first ping after a restart), no sooner than kResendDelay after a
// failure. A rating the service refuses ("Error") kMaximumRefusals times is given up rather than
// sent for ever: it is no longer kept, so the trip's receipt, which waits while a rating of its
// trip is kept, shows again and the rider rates anew; one that meets no answer is kept. A kept rating belongs to the rider who gave it and is only sent with that rider signed
// in. Each failure is logged. Main thread only.
//
//   RQTripRatingSender::sharedInstance()->submit(rating, cleanup);
//   ...
//   RQTripRatingSender::sharedInstance()->resendKept();   // after each ping
//   if (RQTripRatingSender::sharedInstance()->isKept(tripId)) ...  // rated already

#include "rider/Models/RQSingleton.h"
#include "rider/Networking/RQDispatchResponse.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Object.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace rider {

// One rating as "RatingDriver" carries it.
struct RQTripRating {
    std::string tripId;
    std::int64_t rating { 0 };
    bool favorite { false };
    std::optional<std::int64_t> feedbackId;
    std::optional<std::string> feedback;
    std::optional<platform::Json> pickupLocation; // Ping form.

    bool operator==(const RQTripRating&) const = default;
};

class RQTripRatingSender final : public platform::Object, public RQSingleton<RQTripRatingSender> {
public:
    // The user defaults key of the kept ratings: an array of objects, oldest first.
    static constexpr const char* kKeptRatingsDefaultsKey = "kept-trip-ratings";
    // At most this many are kept (one per trip); the oldest goes first.
    static constexpr std::size_t kMaximumKeptRatings = 20;
    static constexpr std::chrono::seconds kResendDelay { 30 };
    // How many "Error" answers a rating meets before it is given up.
    static constexpr std::size_t kMaximumRefusals = 3;

    using RQSingleton<RQTripRatingSender>::sharedInstance;
    using RQSingleton<RQTripRatingSender>::destroySharedInstance;

    // Keeps the rating (replacing an earlier one of the same trip), then sends it with the device
    // location and the rider's token; `cleanup` runs when the answer (or the failure) is in.
    void submit(const RQTripRating&, RQDispatchBlock cleanup = {});
    // Sends every kept rating of the signed-in rider that is not under way, unless the last
    // failure was less than kResendDelay ago.
    void resendKept();
    // Whether a rating of the trip waits to be taken (kept, or under way).
    bool isKept(const std::string& tripId) const;
    std::vector<RQTripRating> keptRatings() const;
    // The ratings a kept array holds, as read back from the settings: entries without a trip id
    // or a whole rating, and anything but an array, are passed over.
    static std::vector<RQTripRating> keptRatingsFromJson(const platform::Json& kept);

private:
    void send(const RQTripRating&, RQDispatchBlock cleanup);
    void taken(const std::string& tripId);
    // The service answered "Error": counted, and given up at kMaximumRefusals.
    void refused(const std::string& tripId, const std::string& why);
    void notTaken(const std::string& tripId, const std::string& why);
    platform::Json storedRatings() const;

    std::set<std::string> m_underWay;
    std::optional<platform::TimePoint> m_lastFailure;
};

} // namespace rider
