/*
 * Exercises the text scrambler and the MD5 helper. RQScrambleString gives Base64 of bytes that
 * RQScrambleBytes has altered in place, and RQUnscrambleString takes both steps back, giving
 * nullopt when the Base64 or the resulting UTF-8 is bad. The tests use the string pair for round
 * trips and call the byte routine directly where they need inputs made by hand.
 */
#include "support/PlatformTest.h"

#include "rider/Models/DataAdditions.h"
#include "rider/Models/Scrambling.h"

#include <string>

using namespace tavo::test;
using namespace rider;

namespace {

class ScramblingTest : public PlatformTest { };

TEST_F(ScramblingTest, UnscramblingGivesTheTextBack)
{
    // The third literal is split after \x9F because a hex escape runs on through any hex digit and
    // would otherwise swallow the "e" that follows.
    const std::string texts[] = { "", "partner",
        "gr\xC3\xBC\xC3\x9F"
        "e \xF0\x9F\x9A\x97",
        std::string(200, 'x') };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        auto scrambled = RQScrambleString(text);
        // An empty text scrambles to an empty text, which is also its Base64, so the inequality
        // can hold only for the others.
        if (!text.empty()) {
            EXPECT_NE(scrambled, base64EncodedString(text)); // Not merely Base64.
        }
        EXPECT_EQ(RQUnscrambleString(scrambled), text);
    }
    EXPECT_EQ(RQScrambleString(""), "");
}

TEST_F(ScramblingTest, ScramblingBytesTwiceRestoresThem)
{
    std::string bytes = "any bytes \x01\xFF at all";
    const std::string original = bytes;
    // Works in place and is its own inverse, so the same call serves for both directions.
    RQScrambleBytes(bytes);
    EXPECT_NE(bytes, original);
    RQScrambleBytes(bytes);
    EXPECT_EQ(bytes, original);
}

TEST_F(ScramblingTest, KeyRepeatsEvery64Bytes)
{
    std::string a(70, 'a');
    std::string b = a;
    b[69] = 'b';
    std::string sa = RQScrambleString(a);
    std::string sb = RQScrambleString(b);
    ASSERT_EQ(sa.size(), sb.size());
    // 64 equal bytes fill 85 Base64 characters; only the last group can differ.
    std::size_t common = 0;
    while (common < sa.size() && sa[common] == sb[common])
        ++common;
    // The texts share their first 69 bytes, which make 23 whole groups of three and thus 92 equal
    // characters; 84 is a looser lower bound.
    EXPECT_GE(common, 84u);
    EXPECT_LT(common, sa.size());
    // The same plain byte at positions 64 apart scrambles to the same byte.
    std::string c(65, 'q');
    RQScrambleBytes(c);
    EXPECT_EQ(c[0], c[64]);
}

TEST_F(ScramblingTest, UnscramblingRejectsWhatIsNotAScrambledText)
{
    EXPECT_EQ(RQUnscrambleString("not base64!"), std::nullopt);
    // Bytes that unscramble to something that is not UTF-8.
    std::string bytes = "\xFF\xFE";
    // Scrambling the bad bytes first means that unscrambling arrives at FF FE, which UTF-8 never
    // contains. The Base64 step succeeds, so the refusal comes from the UTF-8 check.
    RQScrambleBytes(bytes);
    EXPECT_EQ(RQUnscrambleString(base64EncodedString(bytes)), std::nullopt);
}

TEST_F(ScramblingTest, MD5MatchesThePublishedTestValuesInUpperCase)
{
    // Texts with a zero byte are built with an explicit length, since a plain literal would be cut
    // at the zero before it reached the function.
    const std::pair<std::string, std::string> cases[] = {
        { "", "D41D8CD98F00B204E9800998ECF8427E" },
        { "a", "0CC175B9C0F1B6A831C399E269772661" },
        { "abc", "900150983CD24FB0D6963F7D28E17F72" },
        { "message digest", "F96B697D7CB7938D525A2F31AAF161D0" },
        { "abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B" },
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
            "D174AB98D277D9F5A5611C2C9F419D9F" },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
            "57EDF4A22BE3C955AC49DA2E2107B67A" },
        // Digested only up to the first zero.
        { std::string("abc\0def", 7), "900150983CD24FB0D6963F7D28E17F72" },
        { std::string("\0abc", 4), "D41D8CD98F00B204E9800998ECF8427E" },
    };
    for (const auto& [text, digest] : cases) {
        SCOPED_TRACE(::testing::PrintToString(text));
        EXPECT_EQ(RQMD5HexString(text), digest);
    }
}

} // namespace
