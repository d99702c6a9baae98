/*
 * Checks that a pool hands out waiting objects before it calls the factory registered for their
 * kind. A counter in the factory and one in the pooled object show which path an object came by.
 */
#include "platform/ui/ReusePool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct Recycled {
    int preparations { 0 };
    void prepareForReuse() { ++preparations; }
};

TEST(ReusePoolTest, AWaitingViewIsPreparedAndHandedOutBeforeTheFactoryIsAsked)
{
    platform::ReusePool<Recycled> pool;
    int made = 0;
    // The lambda captures made by reference, so the count below sees each run of the factory.
    pool.registerFactory("Place", [&] {
        ++made;
        return std::make_shared<Recycled>();
    });
    auto first = pool.dequeue("Place");
    ASSERT_TRUE(first);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(first->preparations, 0) << "a new view needs no preparing";

    pool.enqueue("Place", first);
    auto again = pool.dequeue("Place");
    EXPECT_EQ(again, first);
    // Preparation happens once on the round trip through enqueue and dequeue, and the factory
    // count stays at 1.
    EXPECT_EQ(again->preparations, 1);
    EXPECT_EQ(made, 1);
}

TEST(ReusePoolTest, AnUnknownKindGivesNothingAndTakeNeverMakesOne)
{
    // The key is a pair here, so "header" and "footer" with the same "Title" are different kinds.
    platform::ReusePool<Recycled, std::pair<std::string, std::string>> pool;
    EXPECT_FALSE(pool.dequeue({ "header", "Title" }));
    pool.registerFactory({ "header", "Title" }, [] { return std::make_shared<Recycled>(); });
    EXPECT_TRUE(pool.isRegistered({ "header", "Title" }));
    EXPECT_FALSE(pool.take({ "header", "Title" })) << "nothing is waiting";
    EXPECT_FALSE(pool.dequeue({ "footer", "Title" })) << "kinds are kept apart";
    // Registering a null factory removes the kind's registration instead of storing something that
    // cannot be called.
    pool.registerFactory({ "header", "Title" }, nullptr);
    EXPECT_FALSE(pool.isRegistered({ "header", "Title" }));
}

} // namespace
