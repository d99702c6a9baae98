/*
 * Checks the conversion of raw bytes to hexadecimal and to and from Base64. Encoding is strict and
 * pads its output, while decoding ignores white space and padding but gives no value for other
 * foreign characters.
 */
#include "support/PlatformTest.h"

#include "rider/Models/DataAdditions.h"

#include <optional>
#include <string>

using namespace tavo::test;
using namespace rider;

namespace {

class DataAdditionsTest : public PlatformTest { };

TEST_F(DataAdditionsTest, HexStringIsUpperCaseWithoutSeparators)
{
    EXPECT_EQ(tavoHexString("\x0A\xFF"), "0AFF");
    // The length is passed because the first byte is zero; built from the bare literal, the string
    // would end there and be empty.
    EXPECT_EQ(tavoHexString(std::string("\x00\x01\xab", 3)), "0001AB");
    EXPECT_EQ(tavoHexString(""), "");
}

TEST_F(DataAdditionsTest, EncodesStandardBase64WithPadding)
{
    const std::pair<std::string, std::string> cases[] = {
        { "", "" },
        { "f", "Zg==" },
        { "fo", "Zm8=" },
        { "foo", "Zm9v" },
        { "foob", "Zm9vYg==" },
        { "\xFB\xFF", "+/8=" },
    };
    for (const auto& [bytes, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(base64EncodedString(bytes), text);
        EXPECT_EQ(dataWithBase64EncodedString(text), bytes);
    }
}

TEST_F(DataAdditionsTest, DecodingSkipsWhiteSpaceAndPaddingWherever)
{
    const std::string abc = "YWJj";
    for (std::size_t at = 0; at <= abc.size(); ++at) {
        SCOPED_TRACE(at);
        std::string spaced = abc;
        spaced.insert(at, " ");
        EXPECT_EQ(dataWithBase64EncodedString(spaced), "abc");
    }
    // Padding is skipped, not taken as the end: "Z=g" reads as "Zg", giving "f". Nothing but
    // padding gives empty data, not a failure.
    const std::pair<std::string, std::string> cases[] = {
        { "Zm9v\nYg==", "foob" },
        { "Zm9vYg", "foob" },
        { "Z=g", "f" },
        { "YW=Jj", "abc" },
        { "\tYWJj\r\n", "abc" },
        { "====", "" },
    };
    for (const auto& [text, bytes] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(dataWithBase64EncodedString(text), bytes);
    }
}

TEST_F(DataAdditionsTest, DecodingRejectsForeignCharactersAndALoneCharacter)
{
    const std::string abc = "YWJj";
    for (std::size_t at = 0; at < abc.size(); ++at) {
        SCOPED_TRACE(at);
        std::string broken = abc;
        broken[at] = '!';
        EXPECT_EQ(dataWithBase64EncodedString(broken), std::nullopt);
    }
    // One character carries six bits, too few for a byte; "YWJjZ" leaves such a remainder after
    // its full group of four.
    EXPECT_EQ(dataWithBase64EncodedString("Y"), std::nullopt);
    EXPECT_EQ(dataWithBase64EncodedString("YWJjZ"), std::nullopt);
    EXPECT_EQ(dataWithBase64EncodedString("YW-j"), std::nullopt); // The URL alphabet is not ours.
}

} // namespace
