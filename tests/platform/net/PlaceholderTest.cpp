/*
 * Holds one test that passes without calling any platform code.
 */
#include <gtest/gtest.h>
TEST(NetPlaceholder, Builds) { SUCCEED(); }
