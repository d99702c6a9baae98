/*
 * Writes a trip rating to the user defaults before handing it to the rider service, and takes it
 * out again according to the answer. submit() and resendKept() both go through send(), whose
 * callbacks end in taken(), refused() or notTaken(). Each of these clears the trip's mark in
 * m_underWay, the set that stops resendKept() from sending a trip whose answer is still awaited.
 * The stored array is read afresh at each step, so the user defaults alone say what is kept. A
 * failure also stamps m_lastFailure, which holds back resendKept() but not submit().
 */
#include "rider/Networking/RQTripRatingSender.h"

#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQLogs.h"
#include "rider/Networking/RQServiceRider.h"

#include "platform/foundation/UserDefaults.h"

#include <algorithm>

namespace rider {

namespace {

// The kept entry's count of "Error" answers.
constexpr const char* kRefusalsKey = "refusals";

// Optional fields are left out when unset, while an unknown rider is written as null; both read
// back as no value. No refusal count is written, so a trip that is rated anew starts again from
// zero.
platform::Json keptRatingJson(const RQTripRating& rating, const std::optional<std::string>& riderUuid)
{
    platform::Json kept {
        { "tripId", rating.tripId },
        { "rating", rating.rating },
        { "favorite", rating.favorite },
        { "riderUuid", riderUuid ? platform::Json(*riderUuid) : platform::Json(nullptr) },
    };
    if (rating.feedbackId)
        kept["feedbackId"] = *rating.feedbackId;
    if (rating.feedback)
        kept["feedback"] = *rating.feedback;
    if (rating.pickupLocation)
        kept["pickupLocation"] = *rating.pickupLocation;
    return kept;
}

// A kept entry as it was written; none for anything else the file may hold.
std::optional<RQTripRating> keptRatingFromJson(const platform::Json& kept)
{
    if (!kept.is_object())
        return std::nullopt;
    const auto tripId = kept.find("tripId");
    const auto rating = kept.find("rating");
    // Both fields are required, and the rating must be a JSON integer: 4 is read, while 4.5 or "4"
    // drops the entry.
    if (tripId == kept.end() || !tripId->is_string() || rating == kept.end() || !rating->is_number_integer())
        return std::nullopt;
    RQTripRating parsed;
    parsed.tripId = tripId->get<std::string>();
    parsed.rating = rating->get<std::int64_t>();
    // From here on a missing or mistyped field keeps its default, so that it does not cost the
    // rider the whole rating.
    if (auto favorite = kept.find("favorite"); favorite != kept.end() && favorite->is_boolean())
        parsed.favorite = favorite->get<bool>();
    if (auto feedbackId = kept.find("feedbackId"); feedbackId != kept.end() && feedbackId->is_number_integer())
        parsed.feedbackId = feedbackId->get<std::int64_t>();
    if (auto feedback = kept.find("feedback"); feedback != kept.end() && feedback->is_string())
        parsed.feedback = feedback->get<std::string>();
    if (auto pickup = kept.find("pickupLocation"); pickup != kept.end() && pickup->is_object())
        parsed.pickupLocation = *pickup;
    return parsed;
}

// None for a null uuid as well as for a missing one; resendKept() treats such an entry as the
// signed-in rider's.
std::optional<std::string> keptRiderUuid(const platform::Json& kept)
{
    auto uuid = kept.is_object() ? kept.find("riderUuid") : kept.end();
    return uuid != kept.end() && uuid->is_string() ? std::optional(uuid->get<std::string>()) : std::nullopt;
}

// The kept entries but those of the trip (and anything unreadable).
platform::Json keptRatingsWithout(const platform::Json& stored, const std::string& tripId)
{
    platform::Json kept = platform::Json::array();
    for (const platform::Json& entry : stored) {
        auto parsed = keptRatingFromJson(entry);
        // The entry is copied as stored, not rebuilt from the parsed rating, so its rider uuid and
        // refusal count survive the rewrite.
        if (parsed && parsed->tripId != tripId)
            kept.push_back(entry);
    }
    return kept;
}

void writeKeptRatings(const platform::Json& ratings)
{
    auto& defaults = platform::UserDefaults::standard();
    // With nothing left the key itself goes; storedRatings() reads a missing key as an empty
    // array.
    if (ratings.empty())
        defaults.removeObjectForKey(RQTripRatingSender::kKeptRatingsDefaultsKey);
    else
        defaults.setObject(ratings, RQTripRatingSender::kKeptRatingsDefaultsKey);
    // A rating must outlive a crash of the program as well as its end.
    defaults.synchronize();
}

} // namespace

platform::Json RQTripRatingSender::storedRatings() const
{
    auto stored = platform::UserDefaults::standard().arrayForKey(kKeptRatingsDefaultsKey);
    // Anything but an array reads as an empty one, so callers can iterate and append without
    // checking.
    return stored && stored->is_array() ? *stored : platform::Json::array();
}

void RQTripRatingSender::submit(const RQTripRating& rating, RQDispatchBlock cleanup)
{
    // The trip's earlier entry is dropped and the new one appended, so a trip rated again counts
    // as the newest and is the last to be trimmed.
    platform::Json stored = keptRatingsWithout(storedRatings(), rating.tripId);
    stored.push_back(keptRatingJson(rating, RQSharedRider()->uuid()));
    // With 20 entries stored and a new trip, the array grows to 21 and its first, oldest entry is
    // erased.
    while (stored.size() > kMaximumKeptRatings)
        stored.erase(stored.begin());
    writeKeptRatings(stored);
    send(rating, std::move(cleanup));
}

void RQTripRatingSender::resendKept()
{
    const auto now = platform::Clock::current().now();
    // After a failure at second 100, a call at second 129 sends nothing and one at second 130 goes
    // ahead. The time is held in memory only, so there is no wait after a restart.
    if (m_lastFailure && now - *m_lastFailure < kResendDelay)
        return;
    const auto riderUuid = RQSharedRider()->uuid();
    // Without a rider uuid the owner of an entry cannot be checked, so everything stays kept for a
    // later call.
    if (!riderUuid)
        return;
    for (const platform::Json& kept : storedRatings()) {
        auto rating = keptRatingFromJson(kept);
        // One kept before the rider was known is the signed-in rider's.
        const auto owner = keptRiderUuid(kept);
        if (rating && (!owner || owner == riderUuid) && !m_underWay.contains(rating->tripId))
            send(*rating, {});
    }
}

bool RQTripRatingSender::isKept(const std::string& tripId) const
{
    // The mark is checked first because a rating still waiting for its answer may already have
    // been trimmed from the stored array.
    if (m_underWay.contains(tripId))
        return true;
    const auto ratings = keptRatings();
    return std::ranges::any_of(ratings, [&](const RQTripRating& rating) { return rating.tripId == tripId; });
}

std::vector<RQTripRating> RQTripRatingSender::keptRatings() const { return keptRatingsFromJson(storedRatings()); }

std::vector<RQTripRating> RQTripRatingSender::keptRatingsFromJson(const platform::Json& kept)
{
    std::vector<RQTripRating> ratings;
    if (!kept.is_array())
        return ratings;
    for (const platform::Json& entry : kept) {
        if (auto rating = keptRatingFromJson(entry))
            ratings.push_back(std::move(*rating));
    }
    return ratings;
}

void RQTripRatingSender::send(const RQTripRating& rating, RQDispatchBlock cleanup)
{
    // Marked before the request goes out, so that the trip counts as under way whenever the answer
    // arrives.
    m_underWay.insert(rating.tripId);
    // The callbacks hold the sender weakly: an answer that comes after its end changes nothing,
    // and the stored entry stays to be sent again.
    auto weak = weakAs<RQTripRatingSender>();
    const std::string tripId = rating.tripId;
    auto succeeded = [weak, tripId](const RQDispatchResponse& response) {
        auto self = weak.lock();
        if (!self)
            return;
        const platform::Json* json = response.json.get();
        const platform::Json* type = json ? platform::jsonFind(*json, "messageType") : nullptr;
        // Only the string "Error" is a refusal. An answer with no JSON or no "messageType" counts
        // as taken and removes the rating.
        if (type && type->is_string() && type->get<std::string>() == "Error") {
            const platform::Json* description = platform::jsonFind(*json, "description");
            self->refused(tripId, description && description->is_string() ? description->get<std::string>() : "refused");
        } else {
            self->taken(tripId);
        }
    };
    auto failed = [weak, tripId](const RQDispatchResponse& response) {
        if (auto self = weak.lock())
            self->notTaken(tripId, response.error ? response.error->localizedDescription : "no answer");
    };
    // Location and token are read at each sending, so a rating sent again carries the current
    // ones, not those of the time it was submitted.
    RQServiceRider::sharedInstance()->submitTripFeedback(RQUserLocation::sharedInstance()->location(), rating.tripId,
        rating.pickupLocation, rating.rating, rating.favorite, rating.feedbackId, rating.feedback,
        RQSharedRider()->token(), std::move(cleanup), std::move(succeeded), std::move(failed));
}

void RQTripRatingSender::taken(const std::string& tripId)
{
    m_underWay.erase(tripId);
    const platform::Json stored = storedRatings();
    const platform::Json kept = keptRatingsWithout(stored, tripId);
    // The write also goes to disk, so it is skipped when the filter dropped nothing.
    if (kept.size() != stored.size())
        writeKeptRatings(kept);
}

void RQTripRatingSender::refused(const std::string& tripId, const std::string& why)
{
    // Counted in the kept entry itself, so that a restart does not start the count again.
    platform::Json stored = storedRatings();
    std::int64_t refusals = 0;
    for (platform::Json& entry : stored) {
        auto parsed = keptRatingFromJson(entry);
        if (!parsed || parsed->tripId != tripId)
            continue;
        const auto* counted = platform::jsonFind(entry, kRefusalsKey);
        // A missing or non-integer count is read as 0, so the first refusal stores 1.
        refusals = (counted && counted->is_number_integer() ? counted->get<std::int64_t>() : 0) + 1;
        entry[kRefusalsKey] = refusals;
    }
    // With a limit of 3, the first and second refusal are written back and the rating waits to be
    // sent again; the third falls through and gives it up.
    if (refusals < static_cast<std::int64_t>(kMaximumRefusals)) {
        writeKeptRatings(stored);
        notTaken(tripId, why);
        return;
    }
    // The service has said no as often as it will: sent again it would say no for good, and the
    // trip's receipt would stay away while the rating is kept. Given up, the receipt shows again
    // at the next ping that still has the trip waiting for its rating, and the rider rates anew.
    m_underWay.erase(tripId);
    // Giving up is a failure too, so the other kept ratings wait out the delay as well.
    m_lastFailure = platform::Clock::current().now();
    writeKeptRatings(keptRatingsWithout(stored, tripId));
    RQLogs::logString("RatingDriver for trip " + tripId + " not taken (" + why + "); refused "
        + std::to_string(refusals) + " times, given up: the trip's receipt is shown again");
}

void RQTripRatingSender::notTaken(const std::string& tripId, const std::string& why)
{
    // The stored entry is left alone; clearing the mark is what lets resendKept() pick the trip up
    // again.
    m_underWay.erase(tripId);
    // One time serves all trips: a failure of one holds back the resending of all.
    m_lastFailure = platform::Clock::current().now();
    RQLogs::logString("RatingDriver for trip " + tripId + " not taken (" + why + "); kept to send again");
}

} // namespace rider
