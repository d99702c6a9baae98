/*
 * Holds a single test that passes without checking any behaviour.
 */
#include <gtest/gtest.h>
TEST(NetworkingPlaceholder, Builds) { SUCCEED(); }
