// Recorded ping answers (tests/fixtures/pings), about 40 KB each: their bytes parsed and every part
// applied to the rider's models in one bulk update, as the ping controller applies them, with one
// observer per change notification as the screens have them, against a bare nlohmann parse of the
// same bytes, both in the same run. The program reads the bytes with its own JSON reader, which
// builds the same values as the library in less time than the library's parse; the anchor stays
// the library, so the ratio shows what the whole road costs against the plain parse a client would
// otherwise make. One benchmark for the answer recorded before the ride
// (looking-berlin.json, configuration, city and nearby vehicles only), then one for the answer of
// each rider status along the ride (looking, dispatching, waiting for pickup with the driver on
// the way and arrived, on trip, looking with a trip to rate, looking with a fare split invitation).
//
// Rounds alternate the recorded answer with a variant of it (other ETAs, vehicles a little
// further on, other surges, one switch of the configuration flipped, and where the answer has
// them the trip's driver and vehicle moved on, the pending trip's fare and the split's fee
// changed), so that every round changes the models and every model announces its changes; the
// anchor parses the same two texts in turn.
//
// The ratio by time comes from blocks of calls of each side taken in turn (the anchor, our reader
// alone, the whole road), timed by the thread's own processor time, so that neither the load of
// a busy machine nor its drift over the run favours one side: each block of ours is compared with
// the anchor's block beside it, and the median of those ratios is reported with its quartiles
// (ratio_p25, ratio_p75), which show how far a run can be trusted. reader_ns is our JSON reader
// alone, so that the row shows what the models cost beyond the parse.
//
// The target is set in instructions, which stay put where times wander with the machine's load:
//   TAVO_CALLGRIND_PHASE=ours valgrind --tool=callgrind --instr-atstart=no PingAnswerBench
//       --benchmark_filter='<one benchmark>$' --benchmark_min_time=0     (on the same line)
// (and again with anchor) counts kCallgrindRounds rounds of that side of that benchmark only.

#include "BenchSupport.h"

#include "support/PingAnswerModels.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "rider/Developer/RQDeveloper.h"
#include "rider/Models/FareSplit/RQFareSplit.h"
#include "rider/Models/Messages/RQMessages.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQCity.h"
#include "rider/Models/RQDisplayEntity.h"
#include "rider/Models/RQNearbyVehicleViews.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/Request/RQVehicleViewTagline.h"
#include "rider/Models/Trip/RQLeg.h"
#include "rider/Models/Trip/RQLegAction.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::Json;

// Rounds counted per side under callgrind.
constexpr int kCallgrindRounds = 20;

// Blocks of each side timed in turn, and calls in a block (about 5 ms of answers).
constexpr int kTimedBlocks = 31;
constexpr int kCallsPerBlock = 12;

// Times the three sides in interleaved blocks, each block in a rotating order, and sets the
// counters: the medians of each side, the median of the per-block ratios of ours to the anchor
// and its quartiles, and the target as the label.
template <class Anchor, class Reader, class Ours>
void reportInterleavedRatio(benchmark::State& state, Anchor& anchor, Reader& reader, Ours& ours)
{
    using tavo::bench::quantile;
    const auto [anchorNs, readerNs, oursNs] = tavo::bench::timeInterleavedBlocks<3>(
        kTimedBlocks, kCallsPerBlock, tavo::bench::threadNanoseconds, { std::ref(anchor), std::ref(reader), std::ref(ours) });
    const auto ratios = tavo::bench::blockRatios(oursNs, anchorNs);
    const double ratio = quantile(ratios, 0.5);
    const double oursMedian = quantile(oursNs, 0.5);
    state.counters["anchor_ns"] = quantile(anchorNs, 0.5);
    state.counters["reader_ns"] = quantile(readerNs, 0.5);
    state.counters["ours_ns"] = oursMedian;
    state.counters["ratio_vs_anchor"] = ratio;
    state.counters["ratio_p25"] = quantile(ratios, 0.25);
    state.counters["ratio_p75"] = quantile(ratios, 0.75);
    const auto target = tavo::bench::Target::ratioAtMost(1.2);
    state.counters["target_ratio"] = target.limit;
    state.SetLabel(tavo::bench::describeTarget(target, oursMedian, ratio));
}

// Moves a path's points on by one ping.
void moveOn(Json& path)
{
    if (!path.is_array())
        return;
    for (auto& point : path) {
        point["latitude"] = point["latitude"].get<double>() + 0.0002;
        point["epoch"] = point["epoch"].get<long long>() + 4000;
    }
}

// The recorded answer changed where a later ping of the same place would differ. Written as the
// recording is (indented by two), so that both texts cost the anchor alike.
std::string makeVariant(const std::string& recorded)
{
    Json answer = Json::parse(recorded);
    answer["appConfig"]["tripStatusViewEnabled"] = true;
    for (auto& [id, product] : answer["city"]["vehicleViews"].items()) {
        if (product.contains("surge"))
            product["surge"]["multiplier"] = product["surge"]["multiplier"].get<double>() + 0.2;
    }
    for (auto& [id, entry] : answer["nearbyVehicles"].items()) {
        if (entry["minEta"].is_number())
            entry["minEta"] = entry["minEta"].get<int>() + 1;
        if (auto paths = entry.find("vehiclePaths"); paths != entry.end() && paths->is_object()) {
            for (auto& [vehicle, path] : paths->items())
                moveOn(path);
        }
    }
    // The driver a little further on, the ETAs a little shorter.
    if (auto trip = answer.find("trip"); trip != answer.end()) {
        if (trip->contains("driver"))
            (*trip)["driver"]["location"]["latitude"] = (*trip)["driver"]["location"]["latitude"].get<double>() + 0.0002;
        if (trip->contains("vehicle"))
            moveOn((*trip)["vehicle"]["vehiclePath"]);
        for (const char* key : { "eta", "etaToDestination" }) {
            if (auto eta = trip->find(key); eta != trip->end() && eta->is_number() && eta->get<int>() > 0)
                *eta = eta->get<int>() - 1;
        }
    }
    // The trip to rate with another fare, the split with another fee.
    if (auto client = answer.find("client"); client != answer.end()) {
        if (auto pending = client->find("tripPendingRating"); pending != client->end() && pending->is_object())
            (*pending)["fareString"] = "€14.40";
    }
    if (auto split = answer.find("fareSplit"); split != answer.end()) {
        for (auto& participant : (*split)["clients"]) {
            if (participant["feeString"].is_string())
                participant["feeString"] = "€0.60";
        }
    }
    return answer.dump(2);
}

// The change notifications of the ping's models; the first four go out at every round.
constexpr std::array<const char*, 11> kNotifications { rider::kAppConfigRiderPropChangedNotification,
    rider::kCityPropChangedNotification, rider::kNearbyVehicleViewNotification, rider::kTripPropChangedNotification,
    "rider-prop-changed-notif", rider::kVehicleViewTaglinePropChangedNotification,
    rider::kEntityPropChangedNotification, rider::kLegPropChangedNotification,
    rider::kLegActionPropChangedNotification, rider::kFareSplitPropChangedNotification,
    rider::kMessagesPropChangedNotification };
constexpr std::size_t kAnnouncedEveryRound = 4;

void measurePingAnswer(benchmark::State& state, const std::string& fixture)
{
    tavo::bench::TemporaryDataDirectory dataDirectory; // The configuration persists a few switches.
    tavo::test::installRiderPingModels();
    // As the program composes it: an empty seam is the tests' "nobody is an admin", and logging
    // it on every reach is a cost the program never pays.
    rider::RQDeveloper::hooks().signedInRiderIsAdmin = [] { return rider::RQSharedRider()->isAdmin(); };
    const std::string recorded = tavo::test::readFixture(TAVO_FIXTURES_DIR, "pings/" + fixture);
    const std::array<std::string, 2> texts { recorded, makeVariant(recorded) };

    // One observer per notification, as the screens have them.
    std::array<long, kNotifications.size()> heard {};
    auto& center = platform::NotificationCenter::defaultCenter();
    std::array<platform::ObserverToken, kNotifications.size()> tokens;
    for (std::size_t i = 0; i < kNotifications.size(); ++i)
        tokens[i] = center.addObserver(
            kNotifications[i], nullptr, [&heard, i](const platform::Notification&) { ++heard[i]; });

    int parity = 0;
    auto ours = [&] {
        parity ^= 1;
        auto answer = platform::parseJson(texts[parity]);
        if (!answer)
            throw std::runtime_error("the answer does not parse");
        tavo::test::applyPingAnswer(*answer);
    };
    int anchorParity = 0;
    auto anchor = [&] {
        anchorParity ^= 1;
        benchmark::DoNotOptimize(Json::parse(texts[anchorParity]));
    };
    int readerParity = 0;
    auto reader = [&] {
        readerParity ^= 1;
        auto answer = platform::parseJson(texts[readerParity]);
        benchmark::DoNotOptimize(answer);
    };

    for (int i = 0; i < 4; ++i) { // The first rounds make the shared instances and fill the caches.
        ours();
        anchor();
    }
    tavo::bench::countInstructionsWhenAsked(ours, anchor, kCallgrindRounds);

    heard = {};
    long rounds = 0;
    for (auto _ : state) {
        ours();
        ++rounds;
    }
    for (std::size_t i = 0; i < kAnnouncedEveryRound; ++i) {
        if (heard[i] < rounds)
            state.SkipWithError("a model did not announce the changes of every round");
    }

    state.counters["answer_bytes"] = static_cast<double>(recorded.size());
    reportInterleavedRatio(state, anchor, reader, ours);
}

void BM_PingAnswerToModels(benchmark::State& state)
{
    measurePingAnswer(state, "looking-berlin.json");
}
BENCHMARK(BM_PingAnswerToModels)->Unit(benchmark::kMicrosecond);

// The answers of one ride, one per rider status, in the ride's order.
void BM_PingRideAnswerToModels(benchmark::State& state, const char* fixture)
{
    measurePingAnswer(state, fixture);
}
BENCHMARK_CAPTURE(BM_PingRideAnswerToModels, looking, "looking.json")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PingRideAnswerToModels, dispatching, "dispatching.json")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PingRideAnswerToModels, waiting_accepted, "waiting-accepted.json")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PingRideAnswerToModels, waiting_arrived, "waiting-arrived.json")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PingRideAnswerToModels, on_trip, "on-trip.json")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PingRideAnswerToModels, looking_rating, "looking-rating.json")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PingRideAnswerToModels, looking_fare_split_invitation, "looking-fare-split-invitation.json")
    ->Unit(benchmark::kMicrosecond);

} // namespace
