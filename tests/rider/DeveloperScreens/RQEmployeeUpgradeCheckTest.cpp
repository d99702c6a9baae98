// The employee build check's decision: which answers to the version lookup call for which dialog,
// by channel and version, for a store build and a test-distribution build; and the version order.

#include "rider/DeveloperScreens/RQEmployeeUpgradeCheck.h"

#include "support/PlatformTest.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using Kind = rider::RQEmployeeUpgradeDecision::Kind;
using platform::Json;

// An ordinary build, expected on the production channel. Its version 3.2.0-10 is the mark against
// which the answers' versions are measured in the tests below.
rider::RQEmployeeBuild storeBuild()
{
    return { .branchName = "release-3", .version = "3.2.0-10", .systemVersion = "6.8.0", .storeReceiptPath = "" };
}

// Same branch and version as the store build, so that any difference in the decision comes from
// the channel. The sandbox receipt together with system 17.1 puts it on the enterprise channel.
rider::RQEmployeeBuild testDistributionBuild()
{
    return { .branchName = "release-3",
        .version = "3.2.0-10",
        .systemVersion = "17.1",
        .storeReceiptPath = "/var/mobile/Containers/Data/StoreKit/sandboxReceipt" };
}

// Wraps an entry the way the lookup service nests it: apiResponse, then data, then the branch
// name. The default branch matches both builds above, and another name gives an answer that holds
// nothing for them.
Json lookupAnswer(const Json& entry, const std::string& branch = "release-3")
{
    return { { "messageType", "OK" }, { "apiResponse", { { "data", { { branch, entry } } } } } };
}

// The display text is fixed at 3.10 whatever the version, which lets a test tell which of the two
// a decision carries.
Json entry(const std::string& type, const std::string& version, const std::string& downloadURL = "https://builds.example/tavo")
{
    return { { "type", type }, { "version", version }, { "versionDisplayString", "3.10" },
        { "releaseNotesHTML", "<p>notes</p>" }, { "downloadURL", downloadURL } };
}

struct DecisionCase {
    const char* name;
    Json answer;
    // Picks which of the two sample builds receives the answer.
    bool testDistribution;
    // Handed to the decision as a plain value, so both outcomes can be tried without an installed
    // application.
    bool canOpenEnterprise;
    Kind kind;
};

class RQEmployeeUpgradeCheckTest : public PlatformTest {};

// The channel is looked at before the version. On the build's own channel a newer version means
// Upgrade. On the other channel the version does not matter: 1.0 is older than 3.2.0-10 and still
// leads to Redirect or Download. Incomplete or wrongly typed answers give None.
TEST_F(RQEmployeeUpgradeCheckTest, DecidesByChannelAndVersion)
{
    // The error cases carry version 9 on the right channel, which would otherwise be an upgrade,
    // so None can only come from the error.
    const DecisionCase cases[] = {
        { "an error answer", { { "messageType", "Error" }, { "apiResponse", { { "data", { { "release-3", entry("production", "9") } } } } } },
            false, false, Kind::None },
        { "no apiResponse", { { "messageType", "OK" } }, false, false, Kind::None },
        { "an apiResponse error",
            { { "apiResponse", { { "error", { { "statusCode", 500 } } }, { "data", { { "release-3", entry("production", "9") } } } } } },
            false, false, Kind::None },
        { "no entry for the branch", lookupAnswer(entry("production", "9"), "other-branch"), false, false, Kind::None },
        { "the same version", lookupAnswer(entry("production", "3.2.0-10")), false, false, Kind::None },
        { "an older version", lookupAnswer(entry("production", "3.1.9-99")), false, false, Kind::None },
        { "a newer build of the same version", lookupAnswer(entry("production", "3.2.0-11")), false, false, Kind::Upgrade },
        { "a newer version, 10 after 2", lookupAnswer(entry("production", "3.10.0-1")), false, false, Kind::Upgrade },
        { "a newer version without a version text", lookupAnswer({ { "type", "production" }, { "downloadURL", "https://b.example" } }),
            false, false, Kind::None },
        { "a newer version whose address is no web page", lookupAnswer(entry("production", "4.0", "javascript:alert(1)")), false,
            false, Kind::None },
        { "the internal channel, installed", lookupAnswer(entry("enterprise", "1.0")), false, true, Kind::Redirect },
        { "the internal channel, not installed", lookupAnswer(entry("enterprise", "1.0")), false, false, Kind::Download },
        { "the internal channel, not installed, no address", lookupAnswer(entry("enterprise", "1.0", "")), false, false, Kind::None },
        { "a test-distribution build told the store channel", lookupAnswer(entry("production", "1.0")), true, false, Kind::Download },
        { "a test-distribution build on its channel, newer", lookupAnswer(entry("enterprise", "3.3")), true, true, Kind::Upgrade },
        { "data that is a list", { { "apiResponse", { { "data", Json::array({ 1 }) } } } }, false, false, Kind::None },
        { "an entry that is text", lookupAnswer("production"), false, false, Kind::None },
        { "a channel that is a number", lookupAnswer({ { "type", 2 }, { "version", "9" } }), false, false, Kind::None },
        { "no answer at all", Json(), false, false, Kind::None },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto build = c.testDistribution ? testDistributionBuild() : storeBuild();
        EXPECT_EQ(rider::RQEmployeeUpgradeCheck::decide(c.answer, build, c.canOpenEnterprise).kind, c.kind);
    }
}

// The table above checks the kind of decision alone. Here the contents are followed from the
// entry: the text to show is "3.10", not the compared version 3.10.0-1.
TEST_F(RQEmployeeUpgradeCheckTest, AnUpgradeCarriesTheEntrysVersionNotesAndAddress)
{
    const auto decision
        = rider::RQEmployeeUpgradeCheck::decide(lookupAnswer(entry("production", "3.10.0-1")), storeBuild(), false);
    ASSERT_EQ(decision.kind, Kind::Upgrade);
    EXPECT_EQ(decision.versionDisplayString, "3.10");
    EXPECT_EQ(decision.releaseNotesHTML, "<p>notes</p>");
    EXPECT_EQ(decision.downloadURL, "https://builds.example/tavo");
    EXPECT_EQ(decision.channel, "production");
}

// Both conditions are needed. A sandbox receipt on 6.1 stays on production, and so does 17.1 with
// another receipt name or none.
TEST_F(RQEmployeeUpgradeCheckTest, ATestDistributionBuildNeedsItsReceiptAndASystemOfSevenOrLater)
{
    struct Case {
        const char* systemVersion;
        const char* receipt;
        const char* channel;
    };
    const Case cases[] = {
        { "17.1", "/a/sandboxReceipt", "enterprise" },
        { "7.0", "/a/sandboxReceipt", "enterprise" },
        { "10.0", "/a/sandboxReceipt", "enterprise" }, // 10 after 7, not before it as text
        { "6.1", "/a/sandboxReceipt", "production" },
        { "17.1", "/a/receipt", "production" },
        { "17.1", "", "production" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.systemVersion) + " " + c.receipt);
        rider::RQEmployeeBuild build { .branchName = "b", .version = "1", .systemVersion = c.systemVersion, .storeReceiptPath = c.receipt };
        EXPECT_EQ(build.expectedChannel(), c.channel);
    }
}

// Parts are compared as numbers from left to right, with a missing or empty part counting as 0:
// "3.1" equals "3.1.0" and "1..2" equals "1.0.2". The number after the dash is a part too, so -2
// comes before -10. Parts that are words compare as text.
TEST_F(RQEmployeeUpgradeCheckTest, VersionsCompareByParts)
{
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        { "3.10", "3.9", 1 },
        { "3.1", "3.1.0", 0 },
        { "3.1.0-2", "3.1.0-10", -1 },
        { "2.0-1", "10.0-1", -1 },
        { "", "0", 0 },
        { "1.0-beta", "1.0-alpha", 1 },
        { "99999999999999999999999", "1", 1 },
        { "1..2", "1.0.2", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(rider::RQCompareVersionStrings(c.a, c.b), c.order);
        // Swapping the sides must flip the sign, and equal versions must stay 0 both ways.
        EXPECT_EQ(rider::RQCompareVersionStrings(c.b, c.a), -c.order);
    }
}

// Reads the real values of the test program instead of a made-up build, so the expected branch and
// version must follow the information file when it changes.
TEST_F(RQEmployeeUpgradeCheckTest, ThisBuildIsReadFromTheInformationFile)
{
    const auto build = rider::RQEmployeeBuild::current();
    EXPECT_EQ(build.branchName, "main");
    EXPECT_EQ(build.version, "0.1.0-1");
    EXPECT_EQ(build.expectedChannel(), "production") << "the desktop has no store receipt";
}

} // namespace
} // namespace tavo::test
