// Replays every input committed for a fuzz target (its seed corpus and every input that once made
// it crash) through the target's entry point, under the test build's sanitizers. An input that
// still fails aborts the test, naming the file on standard error.

#include "FuzzTargets.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstances.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace tavo::fuzz {

// Names the target in test listings, rather than its bytes.
void PrintTo(const FuzzTarget& target, std::ostream* out)
{
    *out << target.name;
}

} // namespace tavo::fuzz

namespace {

namespace fs = std::filesystem;
using tavo::fuzz::FuzzTarget;

// The files of corpus/<target> and crashes/<target>, in name order.
std::vector<fs::path> inputsOf(std::string_view target)
{
    std::vector<fs::path> files;
    for (const char* kind : { "corpus", "crashes" }) {
        fs::path folder = fs::path(TAVO_FUZZ_INPUTS_DIR) / kind / target;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(folder, ignored)) {
            if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
                files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string contentsOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

class FuzzReplayTest : public ::testing::TestWithParam<FuzzTarget> {
protected:
    void TearDown() override
    {
        platform::SharedInstances::resetAll();
        platform::setLogSinkForTesting(nullptr);
    }
};

TEST_P(FuzzReplayTest, EveryCommittedInputPasses)
{
    const FuzzTarget& target = GetParam();
    const auto files = inputsOf(target.name);
    ASSERT_FALSE(files.empty()) << "no corpus for " << target.name;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        // A crash ends the process before gtest can report, so the file goes out first.
        std::fprintf(stderr, "replaying %s\n", file.c_str());
        const std::string bytes = contentsOf(file);
        EXPECT_EQ(target.entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplayTest, ::testing::ValuesIn(tavo::fuzz::fuzzTargets().begin(),
                                                     tavo::fuzz::fuzzTargets().end()),
    [](const ::testing::TestParamInfo<FuzzTarget>& info) { return std::string(info.param.name); });

} // namespace
