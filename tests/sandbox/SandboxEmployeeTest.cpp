// An employee of the service as the sandbox plays one: the ping's client says "isAdmin", which lets
// the client apply the employee's developer settings.

#include "sandbox/SandboxFixture.h"

namespace tavo::sandbox::test {
namespace {

class SandboxEmployeeTest : public SandboxFixture { };

TEST_F(SandboxEmployeeTest, TheControlMakesTheRiderAnEmployeeAndBack)
{
    EXPECT_EQ(send(message("PingClient"))["client"]["isAdmin"], false);
    auto made = post(std::string("/sandbox/employee?token=") + kToken, "");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->status, 200);
    EXPECT_EQ(send(message("PingClient"))["client"]["isAdmin"], true);

    ASSERT_TRUE(m_sandbox.setEmployee(kToken, false));
    EXPECT_EQ(send(message("PingClient"))["client"]["isAdmin"], false);

    auto refused = post("/sandbox/employee?token=nobody", "");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 404);
    EXPECT_FALSE(m_sandbox.setEmployee("nobody", true));
}

} // namespace
} // namespace tavo::sandbox::test
