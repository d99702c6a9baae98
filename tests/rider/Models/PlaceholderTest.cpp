/*
 * Holds one test that passes without checking any application code.
 */
#include <gtest/gtest.h>
TEST(ModelsPlaceholder, Builds) { SUCCEED(); }
