/*
 * Checks an RQException built two ways: by a static raiser that composes the reason from a class
 * name and a selector, and directly from a name and a reason.
 */
#include "support/PlatformTest.h"

#include "rider/Models/RQException.h"

using namespace tavo::test;
using namespace rider;

namespace {

class RQExceptionTest : public PlatformTest { };

TEST_F(RQExceptionTest, AbstractClassExceptionNamesTheClassAndOperation)
{
    try {
        RQException::raiseAbstractClassExceptionForObject("RQMapController", "setCamera:animated:");
        // Reached only if the raiser returns; otherwise a call that throws nothing would pass.
        ADD_FAILURE() << "no exception";
    } catch (const RQException& e) {
        EXPECT_EQ(e.name(), "NSObjectNotAvailableException");
        EXPECT_EQ(std::string(e.what()),
            "-[RQMapController setCamera:animated:] isn't accessible since RQMapController is an abstract "
            "class");
        EXPECT_EQ(e.reason(), e.what());
    }
}

TEST_F(RQExceptionTest, IsARuntimeErrorWithNameAndReason)
{
    RQException e("NSInternalInconsistencyException", "why");
    // Whoever catches std::runtime_error gets the reason from what(), not the name.
    const std::runtime_error& base = e;
    EXPECT_EQ(std::string(base.what()), "why");
    EXPECT_EQ(e.name(), "NSInternalInconsistencyException");
}

} // namespace
