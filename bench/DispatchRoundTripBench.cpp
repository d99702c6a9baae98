// One dispatch round trip over loopback: a 2 KB message out and a 32 KB answer back, through the
// whole pipeline (building the message, the request operation on its worker, parsing the answer,
// the request logs, delivering the blocks on the main run loop), against the same request made
// with bare libcurl on one reused easy handle, in the same run and against the same server.
//
// The anchor does the work any client of this protocol must do for that request: write the same
// message as JSON, post it with the same headers, and parse the answer. So ratio_vs_anchor is the
// pipeline's own cost. curl_only_ns (the transfer alone, neither writing nor parsing JSON) is
// reported beside it, to show how much of a round trip the JSON itself takes.

#include "BareCurlClient.h"
#include "BenchSupport.h"

#include "support/LocalHttpServer.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQDispatchServer.h"

#include <curl/curl.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

using platform::Json;
using tavo::test::LocalHttpServer;

constexpr const char* kToken = "a3f5c2e1-7b9d-4e8a-9c61-2f0d5b7e8a14";

// A "PingClient" of about 2 KB once the common entries are in: the cached pages and message tags a
// rider's client carries after a while.
Json makeMessage()
{
    Json message = { { "messageType", "PingClient" } };
    for (int i = 0; i < 12; ++i) {
        message["surgeWebViewIds"].push_back("surge-" + std::to_string(1000 + i));
        message["confirmWebViewIds"].push_back("confirm-" + std::to_string(2000 + i));
    }
    Json eTags = Json::object();
    for (int i = 0; i < 24; ++i)
        eTags["message-" + std::to_string(i)]
            = "W/\"5d41402abc4b2a76b9719d911017c5" + std::to_string(10 + i) + "\"";
    message["cachedMessages"] = { { "version", "2.0" }, { "eTags", eTags } };
    return message;
}

// A ping answer of about 32 KB: a city with its products, nearby vehicles with their paths, the
// rider.
std::string makeAnswer()
{
    Json answer = { { "messageType", "OK" }, { "epoch", 1767225600123LL } };
    answer["client"] = { { "uuid", "6F1C2B8E-2A41-4C55-9D0B-5B3E4A6C7D8E" }, { "status", 1 },
        { "firstName", "Ana" }, { "paymentProfiles", Json::array() } };
    auto& views = answer["city"]["vehicleViews"];
    for (int v = 0; v < 8; ++v) {
        views[std::to_string(v)] = { { "id", v }, { "description", "Product " + std::to_string(v) },
            { "capacity", 4 },
            { "fareRate", { { "base", "$2.50" }, { "perMinute", "$0.30" }, { "perDistanceUnit", "$1.20" } } },
            { "surge", { { "multiplier", 1.0 + v / 10.0 } } } };
    }
    auto& nearby = answer["nearbyVehicles"];
    for (int v = 0; v < 8; ++v) {
        auto& entry = nearby[std::to_string(v)];
        entry["etaString"] = std::to_string(v + 2) + " min";
        for (int car = 0; car < 10; ++car) {
            Json path = Json::array();
            for (int p = 0; p < 4; ++p)
                path.push_back({ { "latitude", 37.7749 + car * 0.001 + p * 0.0001 },
                    { "longitude", -122.4194 - p * 0.0001 }, { "epoch", 1767225600000LL + p * 1000 },
                    { "course", 90 } });
            entry["vehiclePaths"]["car-" + std::to_string(v) + "-" + std::to_string(car)] = path;
        }
    }
    return answer.dump();
}

// Round trips counted per side under callgrind (see below).
constexpr int kCallgrindRoundTrips = 50;

void BM_DispatchRoundTrip(benchmark::State& state)
{
    tavo::bench::TemporaryDataDirectory dataDirectory;
    const std::string answer = makeAnswer();
    LocalHttpServer http;
    http.setDefault(LocalHttpServer::Answer::json(200, answer));
    rider::RQBaseURL::sharedInstance()->setBaseURL(http.baseUrl());

    auto server = rider::RQDispatchServer::create();
    server->setDelaySuspendForPingSource([] { return true; }); // As the service's configuration has it.
    const Json message = makeMessage();
    const rider::RQDispatchLocation location { 37.7749, -122.4194, 12.0, 5.0, 4.0, -1, -1 };

    auto ours = [&] {
        bool done = false;
        bool failed = false;
        server->sendWithMode(
            rider::RQDispatchMode::Ping, true, message, location, std::string(kToken),
            [&](const rider::RQDispatchResponse&) { done = true; },
            [&](const rider::RQDispatchResponse& response) { benchmark::DoNotOptimize(response.json.get()); },
            [&](const rider::RQDispatchResponse&) { failed = true; });
        if (!platform::RunLoop::main().runUntil([&] { return done; }, std::chrono::seconds(10)) || failed)
            throw std::runtime_error("dispatch round trip failed");
    };

    // The same request object the pipeline sends, written anew each time as the pipeline does.
    Json requestObject = server->messageBuilder().addCommonDispatchEntriesToParameters(&message, location);
    requestObject["token"] = kToken;
    tavo::bench::BareCurlClient curl(http.baseUrl(), kToken);
    auto anchor = [&] {
        requestObject["epoch"] = platform::Clock::current().millisecondsSince1970();
        auto parsed = Json::parse(curl.post(requestObject.dump()));
        benchmark::DoNotOptimize(parsed);
    };
    const std::string fixedBody = requestObject.dump();
    auto curlOnly = [&] { benchmark::DoNotOptimize(curl.post(fixedBody).size()); };

    for (int i = 0; i < 20; ++i) { // Warm connections, pools and caches on both sides.
        ours();
        anchor();
    }
    // Counted on every thread (the in-process server's share is the same for both sides).
    tavo::bench::countInstructionsWhenAsked(ours, anchor, kCallgrindRoundTrips);
    for (auto _ : state)
        ours();

    state.counters["message_bytes"] = static_cast<double>(fixedBody.size());
    state.counters["answer_bytes"] = static_cast<double>(answer.size());
    constexpr std::int64_t kIterations = 200;
    double curlOnlyNs = tavo::bench::nanosecondsPerCall(curlOnly, kIterations);
    tavo::bench::reportRatio(state, ours, anchor, kIterations, tavo::bench::Target::ratioAtMost(1.1));
    state.counters["curl_only_ns"] = curlOnlyNs;
    state.counters["ratio_vs_curl_only"] = state.counters["ours_ns"] / curlOnlyNs;

    server.reset();
    platform::RunLoop::main().runUntil(
        [] { return false; }, std::chrono::milliseconds(50)); // Let the logs settle.
}
BENCHMARK(BM_DispatchRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace
