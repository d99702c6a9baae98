#include "support/PlatformTest.h"

#include "platform/foundation/RunLoop.h"

using namespace tavo::test;

class SmokeTest : public PlatformTest {};

TEST_F(SmokeTest, Builds)
{
    bool fired = false;
    platform::dispatchAfterMain(1s, [&] { fired = true; });
    clock().advance(1s);
    EXPECT_TRUE(fired);
}
