// Parsing a 30 KB dispatch answer through our JSON entry point, against bare nlohmann parsing of
// the same bytes.

#include "BenchSupport.h"

#include "platform/foundation/Json.h"

#include <string>

namespace {

// A ping-like answer of about 30 KB: a city with products, nearby vehicles with paths, a client.
std::string makeAnswer()
{
    platform::Json answer = { { "messageType", "OK" }, { "epoch", 1767225600123LL } };
    answer["client"] = { { "uuid", "6F1C2B8E-2A41-4C55-9D0B-5B3E4A6C7D8E" }, { "status", 1 }, { "firstName", "Ana" },
        { "paymentProfiles", platform::Json::array() } };
    // Indexing a missing key creates it, so the city and its views need no setup of their own.
    auto& views = answer["city"]["vehicleViews"];
    for (int v = 0; v < 8; ++v) {
        views[std::to_string(v)] = { { "id", v }, { "description", "Product " + std::to_string(v) }, { "capacity", 4 },
            { "fareRate", { { "base", "$2.50" }, { "perMinute", "$0.30" }, { "perDistanceUnit", "$1.20" } } },
            { "surge", { { "multiplier", 1.0 + v / 10.0 } } } };
    }
    auto& nearby = answer["nearbyVehicles"];
    for (int v = 0; v < 8; ++v) {
        auto& entry = nearby[std::to_string(v)];
        entry["etaString"] = std::to_string(v + 2) + " min";
        // Eight groups of ten cars with four points each give 320 path points, the bulk of the
        // text.
        for (int car = 0; car < 10; ++car) {
            platform::Json path = platform::Json::array();
            for (int p = 0; p < 4; ++p)
                path.push_back({ { "latitude", 37.7749 + car * 0.001 + p * 0.0001 }, { "longitude", -122.4194 - p * 0.0001 },
                    { "epoch", 1767225600000LL + p * 1000 }, { "course", 90 } });
            entry["vehiclePaths"]["car-" + std::to_string(v) + "-" + std::to_string(car)] = path;
        }
    }
    return answer.dump();
}

void BM_ParseThirtyKilobyteAnswer(benchmark::State& state)
{
    // Built once, outside the timed calls, so both parsers read the same bytes and building them
    // costs neither side.
    const std::string text = makeAnswer();
    // The parsed value is destroyed within each call, here and in the anchor, so both times
    // include freeing the tree.
    auto ours = [&] { benchmark::DoNotOptimize(platform::parseJson(text)); };
    auto anchor = [&] { benchmark::DoNotOptimize(platform::Json::parse(text)); };
    for (auto _ : state)
        ours();
    // Covers the loop above only; the calls reportRatio makes are not counted in the throughput.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["answer_bytes"] = static_cast<double>(text.size());
    // Five rounds of 200 parses a side. With the anchor at 100 us, ours meets the target up to 120
    // us.
    tavo::bench::reportRatio(state, ours, anchor, 200, tavo::bench::Target::ratioAtMost(1.2));
}
BENCHMARK(BM_ParseThirtyKilobyteAnswer);

} // namespace
