#include "support/PlatformTest.h"

#include "platform/foundation/Digest.h"

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

using namespace tavo::test;

class DigestTest : public PlatformTest { };

struct DigestCase {
    const char* input;
    const char* md5;
    const char* sha1;
    const char* sha256;
};

// Published test values (RFC 1321, FIPS 180).
const DigestCase kDigestCases[] = {
    { "", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
        "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
    { "abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d",
        "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
    { "message digest", "f96b697d7cb7938d525a2f31aaf161d0", "c12252ceda8be8994d5fa0290a47231c1d16aae3",
        "f7846f55cf23e14eebeab5b4e1550cad5b509e3348fbc4efa3a1413d393cb650" },
};

TEST_F(DigestTest, MatchesPublishedValues)
{
    for (const auto& c : kDigestCases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(platform::md5Hex(c.input), c.md5);
        EXPECT_EQ(platform::sha1Hex(c.input), c.sha1);
        EXPECT_EQ(platform::sha256Hex(c.input), c.sha256);
        EXPECT_EQ(platform::md5(c.input).size(), 16u);
        EXPECT_EQ(platform::sha1(c.input).size(), 20u);
        EXPECT_EQ(platform::sha256(c.input).size(), 32u);
        EXPECT_EQ(platform::hexEncode(platform::md5(c.input)), c.md5);
    }
}

// Workers of the program (the picture loader keying its cache) may still be hashing while the
// process exits and the libraries run their clean-up at exit: hashing must not depend on any of
// it. The child process hashes on four threads and exits while they run.
TEST_F(DigestTest, ThreadsMayHashWhileTheProcessExits)
{
    EXPECT_EXIT(
        {
            std::atomic<int> started { 0 };
            for (int i = 0; i < 4; ++i) {
                std::thread([&started] {
                    const std::string bytes(4096, 'x');
                    started.fetch_add(1);
                    for (;;) {
                        std::string key = platform::sha256Hex(bytes) + platform::md5Hex(bytes) + platform::sha1Hex(bytes);
                        static_cast<void>(key);
                    }
                }).detach();
            }
            while (started.load() < 4)
                std::this_thread::yield();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(DigestTest, DigestsEveryByteIncludingZeroBytes)
{
    // The digest functions take bytes; a zero byte is data, not an end.
    EXPECT_EQ(platform::md5Hex(std::string("a\0b", 3)), "70350f6027bce3713f6b76473084309b");
}

TEST_F(DigestTest, HexEncodesEachByteAsTwoDigits)
{
    std::string bytes("\x0a\xff\x00\x7f", 4);
    EXPECT_EQ(platform::hexEncode(bytes), "0aff007f");
    EXPECT_EQ(platform::hexEncode(bytes, true), "0AFF007F");
    EXPECT_EQ(platform::hexEncode(""), "");
}

struct Base64Case {
    const char* bytes;
    const char* text;
};

// RFC 4648, section 10: every padding length.
const Base64Case kBase64Cases[] = {
    { "", "" },
    { "f", "Zg==" },
    { "fo", "Zm8=" },
    { "foo", "Zm9v" },
    { "foob", "Zm9vYg==" },
    { "fooba", "Zm9vYmE=" },
    { "foobar", "Zm9vYmFy" },
};

TEST_F(DigestTest, Base64EncodesAndDecodesRfcVectors)
{
    for (const auto& c : kBase64Cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(platform::base64Encode(c.bytes), c.text);
        EXPECT_EQ(platform::base64Decode(c.text), std::optional<std::string>(c.bytes));
    }
}

TEST_F(DigestTest, Base64UsesTheStandardAlphabetWithoutLineBreaks)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    std::string text = platform::base64Encode(all + all);
    EXPECT_EQ(text.size(), 4 * ((512 + 2) / 3));
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_NE(text.find('+'), std::string::npos);
    EXPECT_NE(text.find('/'), std::string::npos);
    EXPECT_EQ(platform::base64Decode(text), all + all);
    EXPECT_EQ(platform::base64Encode("\xfb\xff"), "+/8=");
}

TEST_F(DigestTest, Base64DecodeSkipsWhiteSpaceAndAcceptsMissingPadding)
{
    const std::pair<const char*, const char*> cases[] = {
        { "Y WJj", "abc" },
        { " YWJj\n", "abc" },
        { "YW\r\nJj", "abc" },
        { "Y\tW J j", "abc" },
        { "Zg==\n", "f" },
        { "Zm9vYg", "foob" },
        { "Zm9vYmE", "fooba" },
    };
    for (const auto& [text, bytes] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(platform::base64Decode(text), std::optional<std::string>(bytes));
    }
}

TEST_F(DigestTest, Base64DecodeRejectsMalformedText)
{
    const char* kRejected[] = {
        "YW!j", // outside the alphabet
        "YWJj-_", // the URL-safe alphabet is another encoding
        "Y", // a single character is less than a byte
        "Zm9vY", // likewise at the end of a longer text
        "Zm9vY===", // too much padding
        "Zg=", // padding that does not complete the group
        "Zg==Zg==", // padding in the middle
        "=Zg=", // padding first
        "====", // padding only
        "Zm9v=", // padding after a complete group
    };
    for (const char* text : kRejected) {
        SCOPED_TRACE(text);
        EXPECT_EQ(platform::base64Decode(text), std::nullopt);
    }
}
