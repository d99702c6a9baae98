#pragma once

// The base fixture of every test: a manual clock at its starting time, fresh temporary data and
// cache directories and no shared instances, so each test starts clean and never sleeps. A test
// that calls an empty seam fails, unless it says that it expects to (expectUnsetSeam).
//
//   class PinTest : public tavo::test::PlatformTest {};
//   TEST_F(PinTest, FollowsCentre) { ...; clock().advance(4s); ... }

#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tavo::test {

using namespace std::chrono_literals;

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    platform::ManualClock& clock() { return *m_clock; }
    const std::filesystem::path& dataDir() const { return m_dataDir; }
    const std::filesystem::path& cacheDir() const { return m_cacheDir; }

    // Runs the main queue until `predicate` holds, waiting real time for worker threads (never
    // for the clock) at most `timeout`.
    bool runUntil(const std::function<bool()>& predicate, platform::Duration timeout = 10s);
    // Runs what is queued on the main queue now.
    void runPending();

    // Lines the platform logged during the test.
    std::vector<std::string> loggedLines() const;

    // The test means to call the seam of that name ("RQGeocoderSeam.reverseGeocode") while it is
    // empty: it is logged, and the test does not fail for it.
    void expectUnsetSeam(const std::string& name);
    // The names of the empty seams called so far, in order, repeats included.
    std::vector<std::string> reachedUnsetSeams() const;

private:
    platform::ManualClock* m_clock { nullptr };
    std::filesystem::path m_dataDir;
    std::filesystem::path m_cacheDir;
    std::vector<std::string> m_expectedUnsetSeams;
};

} // namespace tavo::test
