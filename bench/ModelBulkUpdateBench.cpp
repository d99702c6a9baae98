// One bulk update over 20 models of 30 properties each, every property changed, each model
// announcing its changes with the standard block to one observer: what a ping answer costs the
// model layer. The anchor is the same 600 writes on plain structs, with no recording at all.

#include "BenchSupport.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/model/ModelBase.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/RQModel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace {

// Times a round of property writes on observed models against the same writes on plain structs.
// One property list, expanded with different macros, declares the members, registers them and
// assigns them, so both kinds of model hold the same fields in the same order. Each round flips a
// parity bit from which every value is derived, then writes all models inside one bulk update, and
// an observer counts the announcements to prove that none was missed.
constexpr int kModels = 20;
constexpr const char* kNotification = "bench-prop-changed-notif";

// The 30 properties: texts, whole numbers, fractions and flags, as the server's models mix them.
// clang-format off
#define BENCH_PROPERTIES(X)                                                                             \
    X(std::optional<std::string>, t0) X(std::optional<std::string>, t1) X(std::optional<std::string>, t2) \
    X(std::optional<std::string>, t3) X(std::optional<std::string>, t4) X(std::optional<std::string>, t5) \
    X(std::optional<std::string>, t6) X(std::optional<std::string>, t7) X(std::optional<std::string>, t8) \
    X(std::optional<std::string>, t9) X(std::optional<std::string>, t10) X(std::optional<std::string>, t11) \
    X(std::optional<std::int64_t>, n0) X(std::optional<std::int64_t>, n1) X(std::optional<std::int64_t>, n2) \
    X(std::optional<std::int64_t>, n3) X(std::optional<std::int64_t>, n4) X(std::optional<std::int64_t>, n5) \
    X(std::optional<std::int64_t>, n6) X(std::optional<std::int64_t>, n7) X(std::optional<double>, d0)    \
    X(std::optional<double>, d1) X(std::optional<double>, d2) X(std::optional<double>, d3)                \
    X(std::optional<double>, d4) X(bool, f0) X(bool, f1) X(bool, f2) X(bool, f3) X(bool, f4)
// clang-format on

// Values by parity, so that every round changes every property.
template <class T> T valueFor(int parity, int index);
// The longest text, "second value 11", has 15 characters, which common standard libraries keep
// inside the string without a heap allocation.
template <> std::optional<std::string> valueFor(int parity, int index)
{
    return (parity ? "second value " : "first value ") + std::to_string(index);
}
// The parities lie 1000 apart and the index stays below 30, so the two values of a property can't
// meet.
template <> std::optional<std::int64_t> valueFor(int parity, int index)
{
    return 1596240000000 + parity * 1000 + index;
}
// Property d0 has index 20, so it switches between 20.25 and 20.5.
template <> std::optional<double> valueFor(int parity, int index)
{
    return index + (parity ? 0.5 : 0.25);
}
// A flag has only two values, so the parity alone decides it and the index is ignored.
template <> bool valueFor(int parity, int)
{
    return parity != 0;
}

class BenchModel final : public platform::ModelBase<BenchModel, rider::RQModel> {
public:
    static const platform::ModelClass& staticModelClass()
    {
        // Built on the first call and kept for the rest of the program, so the rounds after it
        // don't pay for the registration.
        static const auto cls = [] {
            auto builder = classBuilder("BenchModel");
#define DECLARE(type, name) builder.property(#name, &BenchModel::m_##name);
            BENCH_PROPERTIES(DECLARE)
#undef DECLARE
            return builder.build();
        }();
        return *cls;
    }
    void setAll(int parity)
    {
        int index = 0;
// Each expansion is a statement of its own, so the index rises in list order: t0 gets 0, n0 gets
// 12 and f4 gets 29.
#define SET(type, name) setProperty(m_##name, valueFor<type>(parity, index++));
        BENCH_PROPERTIES(SET)
#undef SET
    }

private:
// The empty braces start the optionals without a value and the flags as false.
#define MEMBER(type, name) type m_##name {};
    BENCH_PROPERTIES(MEMBER)
#undef MEMBER
};

// Makes its values with the same valueFor() calls, so their cost falls on both sides and the ratio
// shows what recording and announcing add.
struct PlainModel {
    void setAll(int parity)
    {
        int index = 0;
#define SET(type, name) name = valueFor<type>(parity, index++);
        BENCH_PROPERTIES(SET)
#undef SET
    }
#define MEMBER(type, name) type name {};
    BENCH_PROPERTIES(MEMBER)
#undef MEMBER
};

void BM_BulkUpdateOfTwentyModels(benchmark::State& state)
{
    std::array<std::shared_ptr<BenchModel>, kModels> models;
    for (auto& model : models)
        model = std::make_shared<BenchModel>();
    long heard = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        kNotification, nullptr, [&heard](const platform::Notification&) { ++heard; });

    int parity = 0;
    auto bulkUpdate = [&] {
        // Flipped before the writes, so the first round uses parity 1. With parity 0 the flags,
        // which start as false, would not change in that round.
        parity ^= 1;
        rider::RQModel::beginBulkUpdates();
        for (auto& model : models) {
            model->beginUpdates();
            model->setAll(parity);
            model->endUpdates(rider::RQModel::standardChangeBlock(
                kNotification, "bench-prop-changed-key", rider::RQModel::NotificationSender::Model));
        }
        rider::RQModel::endBulkUpdates();
    };

    std::array<PlainModel, kModels> plain;
    int plainParity = 0;
    auto anchor = [&] {
        plainParity ^= 1;
        for (auto& model : plain)
            model.setAll(plainParity);
        benchmark::DoNotOptimize(plain);
    };

    for (auto _ : state)
        bulkUpdate();
    // One announcement per model and round is expected, not one per property: 10 iterations must
    // give 200. The check has to come before reportRatio(), which is handed bulkUpdate too and
    // could raise the count.
    if (heard != static_cast<long>(state.iterations()) * kModels)
        state.SkipWithError("not every model announced its changes");
    tavo::bench::reportRatio(state, bulkUpdate, anchor, 200, tavo::bench::Target::none());
}
BENCHMARK(BM_BulkUpdateOfTwentyModels);

} // namespace
