#include "support/PlatformTest.h"

#include "platform/foundation/SharedInstances.h"

#include <string>
#include <vector>

using namespace tavo::test;
using platform::SharedInstances;

namespace {

std::vector<std::string> s_destroyed;

struct First {
    ~First() { s_destroyed.push_back("first"); }
};
struct Second {
    ~Second() { s_destroyed.push_back("second"); }
};
struct Base {
    virtual ~Base() = default;
    virtual std::string kind() const { return "base"; }
};
struct Derived final : Base {
    std::string kind() const override { return "derived"; }
};

} // namespace

class SharedInstancesTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        s_destroyed.clear();
    }
};

TEST_F(SharedInstancesTest, CreatedOnFirstUseAndSharedAfterwards)
{
    EXPECT_EQ(SharedInstances::existing<First>(), nullptr);
    auto a = SharedInstances::get<First>();
    EXPECT_EQ(SharedInstances::get<First>(), a);
    EXPECT_EQ(SharedInstances::existing<First>(), a);
}

TEST_F(SharedInstancesTest, FactoryOrSetSuppliesASubclass)
{
    auto made = SharedInstances::get<Base>([] { return std::make_shared<Derived>(); });
    EXPECT_EQ(made->kind(), "derived");
    SharedInstances::destroy<Base>();
    SharedInstances::set<Base>(std::make_shared<Base>());
    EXPECT_EQ(SharedInstances::get<Base>()->kind(), "base");
}

TEST_F(SharedInstancesTest, DestroyedInstanceIsMadeAnewOnNextUse)
{
    auto a = SharedInstances::get<First>();
    SharedInstances::destroy<First>();
    EXPECT_EQ(SharedInstances::existing<First>(), nullptr);
    EXPECT_NE(SharedInstances::get<First>(), a);
}

TEST_F(SharedInstancesTest, InstanceSetOverOneInUseIsTheOneGivenNext)
{
    // Also when the factory of one type sets another: the set instance wins over what was given.
    auto first = SharedInstances::get<First>();
    auto replacement = std::make_shared<First>();
    SharedInstances::set<First>(replacement);
    EXPECT_EQ(SharedInstances::get<First>(), replacement);
    auto madeBesides = std::make_shared<First>();
    SharedInstances::get<Second>([&] {
        SharedInstances::set<First>(madeBesides);
        return std::make_shared<Second>();
    });
    EXPECT_EQ(SharedInstances::get<First>(), madeBesides);
    EXPECT_NE(SharedInstances::get<First>(), first);
}

TEST_F(SharedInstancesTest, ResetAllDropsNewestFirstAndRunsHooks)
{
    // Hooks stay registered for the whole run, so this one only counts.
    static int hookRuns = 0;
    static const bool added = [] {
        SharedInstances::addResetHook([] { ++hookRuns; });
        return true;
    }();
    (void)added;
    int before = hookRuns;
    SharedInstances::get<First>();
    SharedInstances::get<Second>();
    SharedInstances::resetAll();
    EXPECT_EQ(s_destroyed, (std::vector<std::string> { "second", "first" }));
    EXPECT_EQ(hookRuns, before + 1);
    EXPECT_EQ(SharedInstances::existing<First>(), nullptr);
}
