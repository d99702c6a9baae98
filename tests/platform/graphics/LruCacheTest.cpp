#include "platform/graphics/LruCache.h"

#include "support/PlatformTest.h"

#include <string>

namespace platform {
namespace {

class LruCacheTest : public tavo::test::PlatformTest { };

TEST_F(LruCacheTest, DropsTheLeastRecentlyUsed)
{
    LruCache<std::string, int> cache(2);
    cache.insert("a", 1);
    cache.insert("b", 2);
    ASSERT_TRUE(cache.find("a")); // "a" is now the most recent.
    cache.insert("c", 3);
    EXPECT_TRUE(cache.find("a"));
    EXPECT_FALSE(cache.find("b"));
    EXPECT_EQ(*cache.find("c"), 3);
    cache.insert("a", 10); // Replacing keeps one entry.
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(*cache.find("a"), 10);
}

TEST_F(LruCacheTest, CostsBoundTheTotalAndTheNewestEntryAlwaysStays)
{
    LruCache<int, int> cache(100);
    cache.insert(1, 1, 40);
    cache.insert(2, 2, 40);
    cache.insert(3, 3, 40); // 120 > 100: the oldest goes.
    EXPECT_FALSE(cache.find(1));
    EXPECT_EQ(cache.totalCost(), 80u);
    cache.insert(4, 4, 500); // Alone over the capacity, but kept.
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_TRUE(cache.find(4));
    cache.setCapacity(0);
    EXPECT_EQ(cache.size(), 1u);
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.totalCost(), 0u);
}

TEST_F(LruCacheTest, EraseGivesBackTheEntrysCost)
{
    LruCache<int, int> cache(100);
    cache.insert(1, 1, 40);
    cache.insert(2, 2, 40);
    cache.erase(1);
    cache.erase(7); // Absent: nothing happens.
    EXPECT_FALSE(cache.find(1));
    EXPECT_EQ(cache.totalCost(), 40u);
    cache.insert(3, 3, 60); // Fits now that the erased entry's cost is gone.
    EXPECT_TRUE(cache.find(2));
    EXPECT_TRUE(cache.find(3));
}

} // namespace
} // namespace platform
