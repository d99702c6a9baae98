// The request screen while the rider looks for a ride, in the application the program runs,
// against the in-process sandbox, as the headless host drives it and a host's renderer draws it.

#include "HeadlessApplicationFixture.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Renderer.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/Networking/RQDispatchServer.h"

namespace tavo::test {
namespace {

using LookingScreenTest = HeadlessApplicationFixture;

// With no ping and nothing moving, the host finds nothing to draw, however long it waits: the
// screen costs no frame while idle.
TEST_F(LookingScreenTest, AnIdleScreenDrawsNoFrame)
{
    launch();
    ASSERT_EQ(run("wait-status Looking 10s"), std::nullopt);
    rider::RQSharedRootContainerRider()->pingController()->dispatchServer()->stopPing();
    platform::Renderer renderer;
    // What the last answer set going (vehicles driving their paths, transitions) comes to an end.
    for (int second = 0; second < 120; ++second) {
        clock().advance(1s);
        runPending();
        renderer.renderFrame();
    }
    const auto drawn = renderer.framesDrawn();
    for (int frame = 0; frame < 600; ++frame) {
        clock().advance(std::chrono::microseconds(16667));
        platform::RunLoop::main().runPending();
        ASSERT_FALSE(renderer.needsFrame()) << "frame " << frame;
        renderer.renderFrame();
    }
    EXPECT_EQ(renderer.framesDrawn(), drawn);
}

} // namespace
} // namespace tavo::test
