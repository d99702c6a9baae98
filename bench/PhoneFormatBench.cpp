// Formatting phone numbers as they are typed, one key at a time, the way the phone input hands each
// would-be text to the formatter and then shows the answer; against libphonenumber's as-you-type
// formatter alone fed the same digits in the same regions.

#include "BenchSupport.h"

#include "rider/UI/RQPhoneNumberFormatter.h"

#include <phonenumbers/asyoutypeformatter.h>
#include <phonenumbers/phonenumberutil.h>

#include <memory>
#include <string>

namespace {

struct TypedNumber {
    const char* keys;
    const char* iso2;
};

// Numbers of several countries as their people type them, national and international.
constexpr TypedNumber kNumbers[] = {
    {"6502530000", "US"},
    {"02079460018", "GB"},
    {"03012345678", "DE"},
    {"0612345678", "FR"},
    {"9876543210", "IN"},
    {"11987654321", "BR"},
    {"0312345678", "JP"},
    {"+442079460018", "US"},
    {"+33612345678", ""},
};

void BM_FormatPhoneNumbersAsTyped(benchmark::State& state)
{
    auto ours = [] {
        for (const auto& number : kNumbers) {
            std::string field;
            for (const char* key = number.keys; *key; ++key) {
                auto answer = rider::RQPhoneNumberFormatter::format(field + *key, field, number.iso2);
                field = std::move(answer.phoneNumber);
                benchmark::DoNotOptimize(answer.iso2);
            }
            benchmark::DoNotOptimize(field);
        }
    };
    auto anchor = [] {
        auto& util = *i18n::phonenumbers::PhoneNumberUtil::GetInstance();
        for (const auto& number : kNumbers) {
            std::unique_ptr<i18n::phonenumbers::AsYouTypeFormatter> formatter(util.GetAsYouTypeFormatter(number.iso2));
            std::string field;
            for (const char* key = number.keys; *key; ++key)
                formatter->InputDigit(static_cast<char32_t>(*key), &field);
            benchmark::DoNotOptimize(field);
        }
    };
    for (auto _ : state)
        ours();
    tavo::bench::countInstructionsWhenAsked(ours, anchor, 20);
    tavo::bench::reportRatio(state, ours, anchor, 50,
        tavo::bench::Target::none("none set; ratio reported"));
}
BENCHMARK(BM_FormatPhoneNumbersAsTyped);

} // namespace
