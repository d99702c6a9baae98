/*
 * Checks that a Result holds either a value or an error, and that asking for the one it does not
 * hold throws std::logic_error. The small functions half() and check() supply both outcomes, with
 * and without a value.
 */
#include "platform/foundation/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

platform::Result<int> half(int n)
{
    if (n % 2)
        return platform::platformError(platform::kPlatformErrorMalformed, "odd number");
    return n / 2;
}

platform::Result<void> check(bool ok)
{
    if (!ok)
        return platform::platformError(platform::kPlatformErrorIO, "disk full");
    return platform::Result<void>::success();
}

} // namespace

TEST(ResultTest, HoldsAValueOrAnError)
{
    auto good = half(8);
    ASSERT_TRUE(good);
    EXPECT_EQ(*good, 4);
    EXPECT_THROW((void)good.error(), std::logic_error);

    auto bad = half(3);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().code, platform::kPlatformErrorMalformed);
    EXPECT_EQ(bad.error().domain, platform::kPlatformErrorDomain);
    EXPECT_EQ(bad.valueOr(-1), -1);
    EXPECT_THROW((void)bad.value(), std::logic_error);
}

TEST(ResultTest, ContextIsPrefixedAsTheErrorTravelsUp)
{
    auto error = platform::withContext(half(3).error(), "reading settings");
    EXPECT_EQ(error.localizedDescription, "reading settings: odd number");
    EXPECT_EQ(error.code, platform::kPlatformErrorMalformed);
    // A default Error has no description, so the context stands alone, without the colon and space
    // that join it to a text.
    EXPECT_EQ(platform::withContext(platform::Error {}, "saving").localizedDescription, "saving");
}

TEST(ResultTest, VoidResultSaysSuccessOrFailure)
{
    EXPECT_TRUE(check(true));
    auto failed = check(false);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().localizedDescription, "disk full");
    EXPECT_THROW((void)check(true).error(), std::logic_error);
}

TEST(ResultTest, MovesOutValuesThatCannotBeCopied)
{
    platform::Result<std::unique_ptr<int>> owned(std::make_unique<int>(7));
    // std::unique_ptr cannot be copied, so the Result is turned into an rvalue first, which lets
    // value() hand the pointer over by moving it.
    std::unique_ptr<int> taken = std::move(owned).value();
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, 7);
}
