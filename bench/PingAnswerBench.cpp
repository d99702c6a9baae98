// One recorded ping answer (tests/fixtures/pings/looking-berlin.json, about 40 KB): its bytes
// parsed and its "appConfig", "city" and "nearbyVehicles" applied to the rider's models in one
// bulk update, with one observer per change notification as the screens have them, against a
// bare nlohmann parse of the same bytes, both in the same run.
//
// Rounds alternate the recorded answer with a variant of it (other ETAs, vehicles a little
// further on, other surges, one switch of the configuration flipped), so that every round changes
// the models and every model announces its changes; the anchor parses the same two texts in turn.
//
// The target is set in instructions, which stay put where times wander with the machine's load:
//   TAVO_CALLGRIND_PHASE=ours valgrind --tool=callgrind --instr-atstart=no PingAnswerBench
// (and again with anchor) counts kCallgrindRounds rounds of that side only.

#include "BenchSupport.h"

#include "support/PingAnswerModels.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQCity.h"
#include "rider/Models/RQNearbyVehicleViews.h"

#include <array>
#include <string>
#include <utility>

namespace {

using platform::Json;

// Rounds counted per side under callgrind.
constexpr int kCallgrindRounds = 20;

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
        for (auto& [vehicle, path] : entry["vehiclePaths"].items()) {
            for (auto& point : path) {
                point["latitude"] = point["latitude"].get<double>() + 0.0002;
                point["epoch"] = point["epoch"].get<long long>() + 4000;
            }
        }
    }
    return answer.dump(2);
}

void BM_PingAnswerToModels(benchmark::State& state)
{
    tavo::bench::TemporaryDataDirectory dataDirectory; // The configuration persists a few switches.
    tavo::test::installRiderPingModels();
    const std::string recorded = tavo::test::readFixture(TAVO_FIXTURES_DIR, "pings/looking-berlin.json");
    const std::array<std::string, 2> texts { recorded, makeVariant(recorded) };

    // One observer per notification, as the screens have them.
    std::array<long, 3> heard {};
    auto& center = platform::NotificationCenter::defaultCenter();
    std::array<platform::ObserverToken, 3> tokens;
    const std::array<const char*, 3> names { rider::kAppConfigRiderPropChangedNotification,
        rider::kCityPropChangedNotification, rider::kNearbyVehicleViewNotification };
    for (std::size_t i = 0; i < names.size(); ++i)
        tokens[i] = center.addObserver(names[i], nullptr, [&heard, i](const platform::Notification&) { ++heard[i]; });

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
    for (long each : heard) {
        if (each != rounds)
            state.SkipWithError("a model did not announce the changes of every round");
    }

    state.counters["answer_bytes"] = static_cast<double>(recorded.size());
    tavo::bench::reportRatio(state, ours, anchor, 100, tavo::bench::Target::ratioAtMost(1.2));
}
BENCHMARK(BM_PingAnswerToModels)->Unit(benchmark::kMicrosecond);

} // namespace
