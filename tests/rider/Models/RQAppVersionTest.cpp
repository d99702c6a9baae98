/*
 * Checks the type and version text that the application reports about itself. The fixture adds a
 * resource directory to the main bundle, and each version test writes an Info.json there before
 * the first read. That order matters, because the version is read once and then shared by all
 * version objects until the shared instances are reset.
 */
#include "rider/Models/RQAppVersion.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/SharedInstances.h"
#include "rider/Models/RQAppVersionRider.h"
#include "rider/Models/RQException.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace tavo::test {
namespace {

class RQAppVersionTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        resources = dataDir() / "resources";
        std::filesystem::create_directories(resources);
        platform::Bundle::main().addSearchPathForTesting(resources);
    }

    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything reads it; a second call replaces the old text.
    void writeInfo(const std::string& text) const { std::ofstream(resources / "Info.json") << text; }

    std::filesystem::path resources;
};

TEST_F(RQAppVersionTest, TheBaseHasNoType)
{
    rider::RQAppVersion version;
    try {
        version.appType();
        FAIL() << "no exception";
    } catch (const rider::RQException& e) {
        EXPECT_EQ(e.name(), "NSInternalInconsistencyException");
        EXPECT_EQ(e.reason(), "+[RQAppVersion appType] is an abstract method and should not be called.");
    }
}

TEST_F(RQAppVersionTest, TheRiderApplicationIsTheClient)
{
    auto version = rider::RQSharedAppVersionRider();
    EXPECT_EQ(version->appType(), "client");
    EXPECT_EQ(rider::RQSharedAppVersionRider(), version);
}

TEST_F(RQAppVersionTest, TheVersionIsTheBundleVersionReadOnceForTheRun)
{
    writeInfo(R"({"CFBundleVersion": "3.41.2"})");
    auto version = rider::RQSharedAppVersionRider();
    EXPECT_EQ(version->appVersion(), "3.41.2");

    // The file now says 3.42.0, but the first read has already fixed 3.41.2 for the run.
    writeInfo(R"({"CFBundleVersion": "3.42.0"})");
    EXPECT_EQ(version->appVersion(), "3.41.2");
    EXPECT_EQ(rider::RQAppVersion().appVersion(), "3.41.2"); // One value for every version object.
}

TEST_F(RQAppVersionTest, WithoutABundleVersionTheVersionIsEmptyAndSaysSo)
{
    // Three ways to have no version: text that does not parse, an object without the key, and a
    // key that holds a number instead of text.
    const char* cases[] = { "not json", R"({"version": "3.41.2"})", R"({"CFBundleVersion": 3})" };
    for (const char* info : cases) {
        SCOPED_TRACE(info);
        writeInfo(info);
        // Without this reset, the version read in the round before would be kept. The search path
        // has to be added again after it.
        platform::SharedInstances::resetAll(); // A new run.
        platform::Bundle::main().addSearchPathForTesting(resources);
        EXPECT_EQ(rider::RQSharedAppVersionRider()->appVersion(), "");
        auto lines = loggedLines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
            [](const std::string& line) { return line.find("CFBundleVersion") != std::string::npos; }));
    }
}

} // namespace
} // namespace tavo::test
