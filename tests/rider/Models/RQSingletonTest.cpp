/*
 * Checks how shared instances are made, replaced and refused. A concrete RQSingleton subclass
 * creates its own on demand, while the abstract RQCity and RQTrip hand out only what a hook in
 * RQApplicationHooks supplies and otherwise throw an RQException. The hooks are shared state: one
 * must be set before the sharedInstance call that relies on it, and the refusal table needs both
 * unset.
 */
#include "rider/Models/RQSingleton.h"

#include "ModelTestSupport.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQCity.h"
#include "rider/Models/RQException.h"
#include "rider/Models/RQTrip.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

// Passes itself as the template argument, so sharedInstance is typed to this class.
class SampleService final : public platform::Object, public rider::RQSingleton<SampleService> { };

class SampleTripRider final : public platform::ModelBase<SampleTripRider, rider::RQTrip> {
public:
    static const platform::ModelClass& staticModelClass()
    {
        // Built once, on the first call, and kept for the life of the process, so the returned
        // reference stays valid.
        static const auto cls = classBuilder("SampleTripRider").build();
        return *cls;
    }
};

class RQSingletonTest : public PlatformTest { };

TEST_F(RQSingletonTest, MakesTheSharedInstanceOnFirstUseAndAnewAfterDestroy)
{
    auto first = SampleService::sharedInstance();
    EXPECT_EQ(SampleService::sharedInstance(), first);
    SampleService::destroySharedInstance();
    // The test still holds first, so its address can't be reused and comparing the two pointers is
    // reliable.
    auto second = SampleService::sharedInstance();
    EXPECT_NE(second, nullptr);
    EXPECT_NE(second, first);
}

TEST_F(RQSingletonTest, AbstractBasesRefuseBothClassOperations)
{
    struct Case {
        std::function<void()> call;
        const char* reason;
    };
    // Each call is stored and run later inside the try, so one row's exception doesn't stop the
    // next. The reason serves both as the trace label and as the exact expected text, which names
    // the class and the operation.
    const Case cases[] = {
        { [] { rider::RQCity::sharedInstance(); },
            "+[RQCity sharedInstance] isn't accessible since RQCity is an abstract class" },
        { [] { rider::RQCity::destroySharedInstance(); },
            "+[RQCity destroySharedInstance] isn't accessible since RQCity is an abstract class" },
        { [] { rider::RQTrip::sharedInstance(); },
            "+[RQTrip sharedInstance] isn't accessible since RQTrip is an abstract class" },
        { [] { rider::RQTrip::destroySharedInstance(); },
            "+[RQTrip destroySharedInstance] isn't accessible since RQTrip is an abstract class" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const rider::RQException& e) {
            EXPECT_EQ(e.name(), "NSObjectNotAvailableException");
            EXPECT_STREQ(e.what(), c.reason);
        }
    }
}

TEST_F(RQSingletonTest, AbstractBasesHandOutWhatTheApplicationsHookSupplies)
{
    SampleCity::installHooks();
    auto city = rider::RQCity::sharedInstance();
    // The cast shows that the object behind the RQCity pointer is the one from the hook, not a
    // plain base instance.
    EXPECT_NE(std::dynamic_pointer_cast<SampleCity>(city), nullptr);
    EXPECT_EQ(rider::RQCity::sharedInstance(), city);
    // Destroying stays the subclass's own business.
    EXPECT_THROW(rider::RQCity::destroySharedInstance(), rider::RQException);

    auto trip = std::make_shared<SampleTripRider>();
    // The lambda holds its own reference to the trip, so each call returns the same instance for
    // as long as the hook stays set.
    rider::RQApplicationHooks::shared().sharedTrip = [trip] { return trip; };
    EXPECT_EQ(rider::RQTrip::sharedInstance(), trip);
}

TEST_F(RQSingletonTest, AHookThatSuppliesNothingIsRefusedToo)
{
    // The hook is set but yields null. That counts as having no instance, so callers get the
    // exception rather than a null pointer.
    rider::RQApplicationHooks::shared().sharedCity = [] { return nullptr; };
    EXPECT_THROW(rider::RQCity::sharedInstance(), rider::RQException);
}

} // namespace
} // namespace tavo::test
