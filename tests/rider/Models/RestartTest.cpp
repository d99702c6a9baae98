#include "support/PlatformTest.h"

#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"
#include "rider/Models/RQPersonWithCredentials.h"

#include <sys/wait.h>
#include <unistd.h>

using namespace tavo::test;
using namespace rider;

class RestartTest : public PlatformTest {};

// A second process that starts from nothing but the data directory finds the token and the
// settings the first one stored.
TEST_F(RestartTest, AnotherProcessReadsTheStoredTokenAndSettings)
{
    RQPersonWithCredentials::sharedInstance()->setToken("token-42");
    platform::UserDefaults::standard().setString("kept", "restart-check");
    ASSERT_TRUE(platform::UserDefaults::standard().synchronize());

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Nothing of the parent's memory may answer: drop every instance, then read the files.
        platform::SharedInstances::resetAll();
        bool ok = RQPersonWithCredentials::sharedInstance()->token() == std::optional<std::string>("token-42")
            && platform::UserDefaults::standard().stringForKey("restart-check") == std::optional<std::string>("kept");
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
