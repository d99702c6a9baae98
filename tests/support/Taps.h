#pragma once

// A rider's taps and reads for screen tests: a tap goes through the window's hit-testing and a
// view the rider could not tap fails the assertion with the reason; a read gives what is drawn.
//
//   ASSERT_TRUE(tap(*screen->doneButton()));
//   EXPECT_EQ(read(*screen->titleLabel()), "Payment");

#include "platform/ui/Finger.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tavo::test {

inline testing::AssertionResult tap(const platform::View& view)
{
    if (auto refusal = platform::Finger::tap(view))
        return testing::AssertionFailure() << "the tap was refused: " << *refusal;
    return testing::AssertionSuccess();
}

inline testing::AssertionResult tap(std::string_view identifierOrLabel)
{
    if (auto refusal = platform::Finger::tap(identifierOrLabel))
        return testing::AssertionFailure() << "the tap was refused: " << *refusal;
    return testing::AssertionSuccess();
}

inline std::string read(const platform::View& view)
{
    return platform::Finger::read(view);
}

} // namespace tavo::test
