/*
 * Checks with two tables of strings that case conversion, comparison and prefix tests treat A to Z
 * and a to z as letters and leave other bytes as they are, Turkish and accented characters
 * included.
 */
#include "platform/foundation/AsciiCase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AsciiCaseTest, OnlyTheAsciiLettersChangeWhateverTheLocale)
{
    struct Case {
        const char* text;
        const char* lower;
        const char* upper;
    };
    const Case cases[] = {
        { "Content-Type", "content-type", "CONTENT-TYPE" },
        { "HTTPS", "https", "HTTPS" },
        { "d41d8cd98f00B204E9800998ECF8427E", "d41d8cd98f00b204e9800998ecf8427e",
            "D41D8CD98F00B204E9800998ECF8427E" },
        // Letters outside ASCII, and the bytes of their UTF-8 forms, stay as they are.
        { "İstanbul ıi", "İstanbul ıi", "İSTANBUL ıI" },
        { "José MÜLLER", "josé mÜller", "JOSé MÜLLER" },
        { "@[`{", "@[`{", "@[`{" },
        { "", "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The row "@[`{" holds the direct neighbours of A, Z, a and z in ASCII, so a range check
        // that is off by one would change it.
        EXPECT_EQ(platform::asciiLowercase(c.text), c.lower);
        EXPECT_EQ(platform::asciiUppercase(c.text), c.upper);
    }
}

TEST(AsciiCaseTest, ComparesWithoutRegardToAsciiCase)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
        bool startsWith; // Whether `a` starts with `b`.
    };
    const Case cases[] = {
        { "X-ServerInfo-Host", "x-serverinfo", false, true },
        { "WWW.tavo.com", "www.", false, true },
        { "Example.COM", "example.com", true, true },
        { "TimeAndDistance", "timeanddistance", true, true },
        { "Ém", "ém", false, false },
        { "http", "https", false, false },
        { "", "", true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        // Equality must hold in both orders, while the prefix test goes one way: "http" does not
        // start with the longer "https", and the empty text starts with itself.
        EXPECT_EQ(platform::equalIgnoringAsciiCase(c.a, c.b), c.equal);
        EXPECT_EQ(platform::equalIgnoringAsciiCase(c.b, c.a), c.equal);
        EXPECT_EQ(platform::startsWithIgnoringAsciiCase(c.a, c.b), c.startsWith);
    }
}

} // namespace
