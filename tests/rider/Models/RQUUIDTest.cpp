#include "rider/Models/RQUUID.h"

#include "platform/foundation/Keychain.h"
#include "platform/foundation/SharedInstances.h"
#include "rider/Networking/RQLogs.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace tavo::test {
namespace {

using rider::kInstallIdentifierKeychainAccount;
using rider::kInstallIdentifierKeychainService;
using rider::RQUUID;

class RQUUIDTest : public PlatformTest {
protected:
    // A new process on the same data directory.
    void restart()
    {
        platform::SharedInstances::resetAll();
        platform::Clock::useManualForTesting();
    }

    static std::optional<std::string> storedIdentifier()
    {
        return platform::Keychain::shared()
            .copy(kInstallIdentifierKeychainService, kInstallIdentifierKeychainAccount)
            .data;
    }

    static void storeIdentifier(const std::string& id)
    {
        ASSERT_EQ(platform::Keychain::shared().add(
                      kInstallIdentifierKeychainService, kInstallIdentifierKeychainAccount, id),
            platform::kKeychainSuccess);
    }

    // Every later keychain write fails: the file's place is taken by a folder that a rename cannot
    // replace. The keychain has read its file already and keeps its items.
    void breakKeychainWrites()
    {
        (void)platform::Keychain::shared().copy("any", "any");
        const auto file = dataDir() / "keychain.json";
        std::filesystem::remove(file);
        std::filesystem::create_directories(file / "blocker");
    }

    void repairKeychainWrites() { std::filesystem::remove_all(dataDir() / "keychain.json"); }

    static bool logged(const std::string& line)
    {
        return rider::RQLogs::logs().find(line) != std::string::npos;
    }
};

bool looksLikeIdentifier(const std::string& id)
{
    static const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    return std::regex_match(id, form);
}

TEST_F(RQUUIDTest, CheckByteWeighsTheBytesOneThreeOneThree)
{
    struct Case {
        const char* text;
        const char* checkByte;
    };
    const Case cases[] = {
        { "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", "E3" }, // 8 x 255 + 7 x 3 x 255 = 7395, modulo 256.
        { "00000000-0000-0000-0000-000000000000", "00" },
        { "01000000-0000-0000-0000-0000000000XX", "01" }, // First byte, weight 1.
        { "00010000-0000-0000-0000-0000000000XX", "03" }, // Second byte, weight 3.
        { "00000000-0000-0000-0000-0000000001XX", "01" }, // Fifteenth byte, weight 1.
        { "00000000-0000-0000-0000-000000000099", "00" }, // The last two digits are not read.
        { "ab000000-0000-0000-0000-000000000000", "AB" }, // Lower-case digits read the same.
        { "7F", "00" }, // Two bytes: nothing before the check byte.
        { "", "00" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rider::RQUUIDCheckByte(c.text), c.checkByte);
    }
}

TEST_F(RQUUIDTest, GeneratedIdentifiersEndWithTheirCheckByteAndDiffer)
{
    const std::string first = RQUUID::generateUUID();
    const std::string second = RQUUID::generateUUID();
    for (const auto& id : { first, second }) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(looksLikeIdentifier(id));
        EXPECT_EQ(id.substr(34), rider::RQUUIDCheckByte(id));
    }
    EXPECT_NE(first, second);
}

TEST_F(RQUUIDTest, IsMadeOnceKeptInTheKeychainAndTheSameAfterARestart)
{
    const auto id = RQUUID::UUID();
    ASSERT_TRUE(id);
    EXPECT_TRUE(looksLikeIdentifier(*id));
    EXPECT_EQ(id->substr(34), rider::RQUUIDCheckByte(*id));
    EXPECT_EQ(RQUUID::UUID(), id);
    EXPECT_EQ(storedIdentifier(), id);

    restart();
    EXPECT_EQ(RQUUID::UUID(), id);
}

TEST_F(RQUUIDTest, ReadsAStoredIdentifierAsItIs)
{
    storeIdentifier("stored identifier");
    EXPECT_EQ(RQUUID::UUID(), "stored identifier");
}

TEST_F(RQUUIDTest, RepairsAOneDigitCheckByteOfAnOlderVersionAndWritesItBack)
{
    struct Case {
        const char* stored;
        const char* expected;
    };
    const Case cases[] = {
        // Check byte 05, written "5" by an older version: repaired.
        { "05000000-0000-0000-0000-00000000005", "05000000-0000-0000-0000-000000000005" },
        // 35 characters whose last digit is not the check byte's: kept.
        { "05000000-0000-0000-0000-00000000007", "05000000-0000-0000-0000-00000000007" },
        // Check byte 20 has two digits, so "0" is not a cut-off check byte: kept.
        { "20000000-0000-0000-0000-00000000000", "20000000-0000-0000-0000-00000000000" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        restart();
        repairKeychainWrites();
        platform::Keychain::shared().remove(
            kInstallIdentifierKeychainService, kInstallIdentifierKeychainAccount);
        storeIdentifier(c.stored);

        EXPECT_EQ(RQUUID::UUID(), c.expected);
        EXPECT_EQ(storedIdentifier(), c.expected);
        EXPECT_EQ(RQUUID::UUID(), c.expected);
    }
}

TEST_F(RQUUIDTest, AFailedRepairIsLoggedAndTheRepairedIdentifierStillUsed)
{
    storeIdentifier("05000000-0000-0000-0000-00000000005");
    breakKeychainWrites();

    EXPECT_EQ(RQUUID::UUID(), "05000000-0000-0000-0000-000000000005");
    EXPECT_TRUE(logged("Unable to migrate ID"));
    EXPECT_EQ(storedIdentifier(), "05000000-0000-0000-0000-00000000005");
}

TEST_F(RQUUIDTest, IsNoneForTheWholeProcessWhenItCannotBeStored)
{
    breakKeychainWrites();
    EXPECT_EQ(RQUUID::UUID(), std::nullopt);

    repairKeychainWrites();
    EXPECT_EQ(RQUUID::UUID(), std::nullopt); // Worked out once per process.
    EXPECT_EQ(storedIdentifier(), std::nullopt);

    restart();
    EXPECT_TRUE(RQUUID::UUID());
}

} // namespace
} // namespace tavo::test
