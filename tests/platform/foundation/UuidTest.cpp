/*
 * Draws UUID strings and 32-bit random numbers from the platform in bulk and checks their shape
 * and spread. No expected value can be written down, so the format is checked character by
 * character and the randomness by collecting values in sets and bit masks.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/Uuid.h"

#include <set>
#include <string>

using namespace tavo::test;

class UuidTest : public PlatformTest { };

TEST_F(UuidTest, IsAnUpperCaseVersionFourUuid)
{
    for (int i = 0; i < 100; ++i) {
        std::string uuid = platform::uuidString();
        SCOPED_TRACE(uuid);
        // Ends the test on a wrong length, since the fixed positions 14 and 19 are read below.
        ASSERT_EQ(uuid.size(), 36u);
        for (std::size_t at = 0; at < uuid.size(); ++at) {
            if (at == 8 || at == 13 || at == 18 || at == 23)
                EXPECT_EQ(uuid[at], '-');
            else
                EXPECT_TRUE((uuid[at] >= '0' && uuid[at] <= '9') || (uuid[at] >= 'A' && uuid[at] <= 'F'));
        }
        EXPECT_EQ(uuid[14], '4');
        // The variant digit holds the bits 10xx, which leaves 8, 9, A or B.
        EXPECT_NE(std::string("89AB").find(uuid[19]), std::string::npos);
    }
}

TEST_F(UuidTest, IsNewEachTime)
{
    std::set<std::string> seen;
    for (int i = 0; i < 5000; ++i)
        seen.insert(platform::uuidString());
    EXPECT_EQ(seen.size(), 5000u);
}

TEST_F(UuidTest, Random32CoversTheWholeRange)
{
    // Over 2000 draws a fair source sets and clears each of the 32 bits at least once (a miss has
    // a chance of 2^-2000), so a stuck bit shows.
    std::uint32_t anySet = 0;
    std::uint32_t allSet = ~0u;
    std::set<std::uint32_t> seen;
    for (int i = 0; i < 2000; ++i) {
        std::uint32_t n = platform::random32();
        anySet |= n;
        allSet &= n;
        seen.insert(n);
    }
    EXPECT_EQ(anySet, ~0u);
    EXPECT_EQ(allSet, 0u);
    // Leaves room for a few chance repeats among the 2000 draws.
    EXPECT_GT(seen.size(), 1990u);
}
