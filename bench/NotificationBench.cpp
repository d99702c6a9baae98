// Posting one notification to 100 observers, against the anchor of calling 100 std::function
// handlers in a vector (what any delivery must at least do).

#include "BenchSupport.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"

#include <functional>
#include <vector>

namespace {

// Times a post through the notification center against a plain loop over stored handlers. Handlers
// on both sides do the same small work, raising one shared counter, so the difference is what the
// center's delivery costs.
constexpr int kObservers = 100;

void BM_PostToHundredObservers(benchmark::State& state)
{
    auto& center = platform::NotificationCenter::defaultCenter();
    long delivered = 0;
    std::vector<platform::ObserverToken> tokens;
    for (int i = 0; i < kObservers; ++i)
        tokens.push_back(center.addObserver(i % 2 ? "rider-prop-changed-notif" : "", nullptr,
            [&delivered](const platform::Notification&) { ++delivered; }));
    // Built once, outside both lambdas, so that making the dictionary isn't part of either time.
    const platform::Json userInfo = { { "rider-prop-changed-key", { "status", "paymentProfiles" } } };
    auto post = [&] { center.post("rider-prop-changed-notif", nullptr, userInfo); };

    std::vector<std::function<void(const platform::Notification&)>> handlers(kObservers,
        [&delivered](const platform::Notification&) { ++delivered; });
    // The notification is made once per round and passed by reference, so the 100 calls share it
    // without copying.
    auto anchor = [&] {
        platform::Notification n("rider-prop-changed-notif", nullptr, userInfo);
        for (auto& h : handlers)
            h(n);
    };

    for (auto _ : state)
        post();
    benchmark::DoNotOptimize(delivered);
    tavo::bench::reportRatio(state, post, anchor, 20000, tavo::bench::Target::none());
}
BENCHMARK(BM_PostToHundredObservers);

} // namespace
