/*
 * Exercises seams, which are named slots for functions that a program fills at run time. A filled
 * seam passes the call on, while an empty one returns a zero value and leaves its name in a record
 * that the tests read back. SampleSeams is a holder made on first use, and the registry can list
 * its seams even before that.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/Seam.h"

#include <algorithm>

namespace {

struct SampleSeams : platform::SeamHolder<SampleSeams> {
    platform::Seam<int(int)> doubled { "SampleSeams.doubled" };
    platform::Seam<void(const std::string&)> record { "SampleSeams.record" };
};

bool contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

class SeamTest : public tavo::test::PlatformTest {};

TEST_F(SeamTest, AFilledSeamCallsThrough)
{
    SampleSeams::shared().doubled = [](int value) { return value * 2; };
    const auto& doubled = SampleSeams::shared().doubled;
    ASSERT_TRUE(doubled);
    EXPECT_EQ(doubled(21), 42);
    EXPECT_TRUE(reachedUnsetSeams().empty());
    EXPECT_TRUE(loggedLines().empty());
}

TEST_F(SeamTest, AnEmptySeamAnswersNothingAndLogsItsNameOnce)
{
    expectUnsetSeam("SampleSeams.doubled");
    expectUnsetSeam("SampleSeams.record");
    EXPECT_EQ(SampleSeams::shared().doubled(21), 0);
    SampleSeams::shared().record("dropped");
    EXPECT_FALSE(SampleSeams::shared().doubled);

    EXPECT_EQ(reachedUnsetSeams(),
        (std::vector<std::string> { "SampleSeams.doubled", "SampleSeams.record", "SampleSeams.doubled" }));
    EXPECT_EQ(loggedLines(),
        (std::vector<std::string> { "seam SampleSeams.doubled was called but nothing fills it",
            "seam SampleSeams.record was called but nothing fills it" }));
}

TEST_F(SeamTest, EmptyingASeamMakesItEmptyAgain)
{
    expectUnsetSeam("SampleSeams.doubled");
    auto& doubled = SampleSeams::shared().doubled;
    doubled = [](int value) { return value * 2; };
    // Assigning nullptr takes the function out again, so the next call returns 0 instead of 2.
    doubled = nullptr;
    EXPECT_FALSE(doubled.isSet());
    EXPECT_EQ(doubled(1), 0);
}

TEST_F(SeamTest, TheRegistryFindsTheSeamsOfHoldersNobodyMadeYet)
{
    // Must come before any use of SampleSeams::shared(), which would make the holder. It also
    // relies on no holder being left from an earlier test.
    ASSERT_FALSE(platform::SharedInstances::existing<SampleSeams>());
    // Listing the seams makes the holder as a side effect, which the next line confirms.
    EXPECT_TRUE(contains(platform::SeamRegistry::allSeams(), "SampleSeams.doubled"));
    EXPECT_TRUE(platform::SharedInstances::existing<SampleSeams>());

    SampleSeams::shared().record = [](const std::string&) {};
    const auto unset = platform::SeamRegistry::unsetSeams();
    EXPECT_TRUE(contains(unset, "SampleSeams.doubled"));
    EXPECT_FALSE(contains(unset, "SampleSeams.record"));
    // Asking is no call.
    EXPECT_TRUE(reachedUnsetSeams().empty());
}

} // namespace
