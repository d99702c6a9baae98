// The employee build lookup as the sandbox answers it: nothing for any branch at first, then, as
// the control says, an entry of the store channel (old or newer) or of the internal channel for
// the branch named, and bad styles refused.

#include "sandbox/SandboxFixture.h"
#include "sandbox/SandboxUpgrades.h"

namespace tavo::sandbox::test {
namespace {

class SandboxUpgradesTest : public SandboxFixture {
protected:
    platform::Json lookup()
    {
        return send(message("ApiCommand",
            { { "apiMethod", "GET" }, { "apiUrl", "/upgrades/lookup_upgrade" }, { "apiParameters", { { "appName", "rider" } } } }));
    }
};

TEST_F(SandboxUpgradesTest, EachStyleAnswersTheBranchWithItsChannel)
{
    EXPECT_EQ(lookup()["apiResponse"]["data"], platform::Json::object()) << "nothing to say at first";
    struct Case {
        const char* style;
        const char* type;
        const char* version;
    };
    const Case cases[] = {
        { "current", "production", "0.0.1-1" },
        { "upgrade", "production", kSandboxUpgradeVersion },
        { "internal", "enterprise", kSandboxUpgradeVersion },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        auto set = post(std::string("/sandbox/upgrades?style=") + c.style, "");
        ASSERT_TRUE(set);
        EXPECT_EQ(set->status, 200);
        const auto entry = lookup()["apiResponse"]["data"]["main"];
        EXPECT_EQ(entry["type"], c.type);
        EXPECT_EQ(entry["version"], c.version);
        EXPECT_TRUE(entry["downloadURL"].get<std::string>().starts_with(m_sandbox.baseUrl() + "/downloads/"));
        auto page = m_client->Get(entry["downloadURL"].get<std::string>().substr(m_sandbox.baseUrl().size()));
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
    }
    // Another branch has its own answer; "none" takes the entry away again.
    ASSERT_TRUE(post("/sandbox/upgrades?style=upgrade&branch=release-7", ""));
    EXPECT_EQ(lookup()["apiResponse"]["data"].size(), 2u);
    ASSERT_TRUE(post("/sandbox/upgrades?style=none", ""));
    EXPECT_FALSE(lookup()["apiResponse"]["data"].contains("main"));

    auto refused = post("/sandbox/upgrades?style=sideways", "");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
}

} // namespace
} // namespace tavo::sandbox::test
