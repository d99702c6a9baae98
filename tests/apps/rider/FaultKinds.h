#pragma once

// The faults the sandbox can play at a message, by the names its control and its tests use, for
// tests that run one case per kind.
//
//   INSTANTIATE_TEST_SUITE_P(Faults, RequestFaultTest, ::testing::ValuesIn(kFaultKinds), faultCaseName);

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace tavo::test {

inline constexpr const char* kFaultKinds[]
    = { "refuse", "stall", "reset", "truncate", "503", "5xx", "malformed", "error", "drip", "redirect", "hold" };

// The case's name in the test list: "http503" for "503", "http5xx" for "5xx".
inline std::string faultCaseName(const ::testing::TestParamInfo<const char*>& info)
{
    std::string name;
    for (const char c : std::string(info.param))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return std::isdigit(static_cast<unsigned char>(name[0])) ? "http" + name : name;
}

} // namespace tavo::test
