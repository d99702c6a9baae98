/*
 * Checks how identifier bytes become upper-case text, and the version comparison that goes with
 * it. The system version is passed in as a string, so one run covers both older and newer systems.
 */
#include "rider/UI/UUIDAdditions.h"

#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <array>

namespace {

class UUIDAdditionsTest : public tavo::test::PlatformTest { };

TEST_F(UUIDAdditionsTest, UpperCaseTextWithDashesByByteCount)
{
    const std::array<std::uint8_t, 16> full { 0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f, 0x60, 0x71, 0x82, 0x93,
        0xa4, 0xb5, 0xc6, 0xd7, 0xe8, 0xf9 };
    const std::array<std::uint8_t, 2> shortForm { 0x18, 0x0d };
    const std::array<std::uint8_t, 4> medium { 0xde, 0xad, 0xbe, 0xef };
    struct Case {
        const char* name;
        // A span only points at the bytes, so the arrays above must outlive the cases.
        std::span<const std::uint8_t> bytes;
        const char* version;
        const char* expected;
    };
    // Dashes follow bytes 4, 6, 8 and 10. Below 7.1 four bytes therefore end in a dash with
    // nothing after it, while two bytes never reach the first one.
    const Case cases[] = {
        { "16 bytes on an old system", full, "7.0.3", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9" },
        { "16 bytes on a new system", full, "8.1", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9" },
        { "2 bytes", shortForm, "6.1", "180D" },
        { "4 bytes built from the bytes", medium, "7.0", "DEADBEEF-" },
        { "4 bytes as the system writes them", medium, "7.1", "DEADBEEF" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rider::representativeString(c.bytes, c.version), c.expected);
    }
}

TEST_F(UUIDAdditionsTest, VersionsCompareNumberByNumber)
{
    EXPECT_TRUE(rider::isVersionBelow("7.0.3", "7.1"));
    EXPECT_FALSE(rider::isVersionBelow("7.1", "7.1"));
    EXPECT_FALSE(rider::isVersionBelow("7.1.0", "7.1"));
    // Compared as text, "10.0" would sort before "9.3"; as numbers, 10 is above 9.
    EXPECT_FALSE(rider::isVersionBelow("10.0", "9.3"));
}

} // namespace
