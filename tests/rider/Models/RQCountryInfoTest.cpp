/*
 * Checks flag lookup by country code, the payment card rules, currency text and the locale and
 * price scale for screenshots. The flag tests draw a small sprite and a missing-flag picture,
 * write the offsets they need and look flags up in that folder, while one test runs against the
 * shipped resources instead. Most other tests are tables of input and expected result, with
 * SCOPED_TRACE naming the row that failed. Results that depend on today's date or the current
 * locale are pinned by setting the clock or the locale before the call.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "rider/Models/RQCountryInfo.h"

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using namespace tavo::test;
using namespace rider;

namespace {

// 2026-06-15 12:00 UTC: mid-month, so that no local time zone moves it into another month.
constexpr double kMidJune2026 = 1781524800.0;

// The bands of the test sprite, top to bottom, 14 points each.
const platform::Color kSpriteBands[] = { platform::Color::fromHex(0xFF0000), platform::Color::fromHex(0x00FF00),
    platform::Color::fromHex(0x0000FF) };
// This grey is in none of the bands, so finding it in the middle of a flag shows that the missing
// picture was given.
const platform::Color kMissingColor = platform::Color::fromHex(0x808080);

// The colour in the middle of a picture, which tells the cut flags apart.
platform::Color centreColor(const platform::Image& image)
{
    // Counts in pixels, not points: a flag of 16 by 14 points at scale 2 is 32 by 28 pixels, and
    // its centre is pixel (16, 14).
    return image.pixelColor(image.pixelWidth() / 2, image.pixelHeight() / 2);
}

class RQCountryInfoTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        m_resources = dataDir() / "resources";
        std::filesystem::create_directories(m_resources);
        // The offsets are a bundle resource and the pictures are found by Image, so the folder has
        // to be made known to both.
        platform::Bundle::main().addSearchPathForTesting(m_resources);
        platform::Image::setResourceDirectories({ m_resources });

        // At scale 2 the sprite is 32 by 84 pixels. Band 1 starts at point 14 and so covers pixel
        // rows 28 to 55.
        auto sprite = platform::Image::draw({ 16, 14 * 3 }, 2, [](platform::Context& context) {
            for (int band = 0; band < 3; ++band)
                context.fillRect({ 0, 14.0 * band, 16, 14 }, kSpriteBands[band]);
        });
        ASSERT_TRUE(sprite->writePng(m_resources / "flags@2x.png"));
        auto missing = platform::Image::withColor(kMissingColor, { 16, 14 }, 2);
        ASSERT_TRUE(missing->writePng(m_resources / "flag_missing@2x.png"));
    }

    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a flag is asked for. SetUp does not call this, which lets a test run with no offsets
    // file at all.
    void writeOffsets(const std::string& json) { std::ofstream(m_resources / "flag_indices.json") << json; }

    std::filesystem::path m_resources;
};

TEST_F(RQCountryInfoTest, CutsTheFlagAtItsOffsetWhateverTheCase)
{
    // Offsets are in points from the top of the sprite, not in pixels. The codes are listed in
    // lower case, and "US" or "De" must still find them.
    writeOffsets(R"({"fr": 0, "us": 14, "de": 28})");
    const std::pair<const char*, platform::Color> cases[] = {
        { "FR", kSpriteBands[0] }, { "us", kSpriteBands[1] }, { "US", kSpriteBands[1] }, { "De", kSpriteBands[2] },
    };
    for (const auto& [code, color] : cases) {
        SCOPED_TRACE(code);
        auto flag = RQCountryInfo::flagForISO2(code);
        ASSERT_TRUE(flag);
        EXPECT_EQ(flag->scale(), 2);
        EXPECT_EQ(flag->size().width, 16);
        EXPECT_EQ(flag->size().height, 14);
        EXPECT_EQ(flag->pixelWidth(), 32);
        EXPECT_EQ(flag->pixelHeight(), 28);
        EXPECT_EQ(centreColor(*flag), color);
        // The cut follows the offset exactly: its first and last rows belong to the same band.
        EXPECT_EQ(flag->pixelColor(0, 0), color);
        // Row 27 is the last of 28. For "us", a cut one point too low would take sprite rows 30 to
        // 57, and row 57 is already blue, so this check would fail.
        EXPECT_EQ(flag->pixelColor(0, 27), color);
    }
}

TEST_F(RQCountryInfoTest, GivesTheMissingFlagWhenTheOffsetsHaveNoUsableEntry)
{
    // Offset 30 is too far because 30 + 14 = 44 passes the sprite's height of 42; 28 is the last
    // offset that fits. The text "14" is not converted to a number, even though 14 would be a
    // usable offset.
    const std::pair<const char*, const char*> cases[] = {
        { "code not listed", R"({"fr": 0})" },
        { "offset not a number", R"({"gb": "14"})" },
        { "negative offset", R"({"gb": -14})" },
        { "flag runs past the sprite", R"({"gb": 30})" },
        { "offsets not an object", R"([0, 14])" },
        { "offsets not JSON", "{gb: 14" },
    };
    for (const auto& [what, json] : cases) {
        SCOPED_TRACE(what);
        writeOffsets(json);
        auto flag = RQCountryInfo::flagForISO2("GB");
        ASSERT_TRUE(flag);
        EXPECT_EQ(centreColor(*flag), kMissingColor);
    }
}

TEST_F(RQCountryInfoTest, GivesTheMissingFlagWithoutOffsetsOrSprite)
{
    auto noOffsets = RQCountryInfo::flagForISO2("fr");
    ASSERT_TRUE(noOffsets);
    EXPECT_EQ(centreColor(*noOffsets), kMissingColor);

    // The offset for "fr" is good now, so only the absent sprite can lead to the missing flag.
    writeOffsets(R"({"fr": 0})");
    std::filesystem::remove(m_resources / "flags@2x.png");
    platform::Image::setResourceDirectories({ m_resources }); // Forget the cached sprite.
    auto noSprite = RQCountryInfo::flagForISO2("fr");
    ASSERT_TRUE(noSprite);
    EXPECT_EQ(centreColor(*noSprite), kMissingColor);
}

// Adds no resources of its own, so that lookups meet the shipped sprite and offsets instead of the
// drawn ones.
class RQCountryInfoShippedTest : public PlatformTest {};

TEST_F(RQCountryInfoShippedTest, ShipsFlagsInsideTheSpriteAndEveryCardPicture)
{
    auto offsets = platform::Bundle::main().readResource("flag_indices", "json");
    ASSERT_TRUE(offsets);
    auto sprite = platform::Image::named("flags");
    ASSERT_TRUE(sprite);
    auto missing = platform::Image::named("flag_missing");
    ASSERT_TRUE(missing);
    for (const char* code : { "us", "GB", "ca", "fr", "de", "jp" }) {
        SCOPED_TRACE(code);
        auto flag = RQCountryInfo::flagForISO2(code);
        ASSERT_TRUE(flag);
        // A flag that differs from the missing one shows that the code is listed and that its cut
        // fits inside the sprite.
        EXPECT_NE(flag, missing);
        EXPECT_EQ(flag->size().width, 16);
        EXPECT_EQ(flag->size().height, 14);
    }
    // The offsets must land on the right drawing: each flag's own colour sits in its middle.
    const std::pair<const char*, std::uint32_t> centres[] = {
        { "fr", 0xFFFFFF }, { "de", 0xDD0000 }, { "jp", 0xBC002D }, { "gb", 0xC8102E }, { "ua", 0xFFD700 },
    };
    for (auto [code, hex] : centres) {
        SCOPED_TRACE(code);
        auto centre = centreColor(*RQCountryInfo::flagForISO2(code));
        auto expected = platform::Color::fromHex(hex);
        // Components run from 0 to 1, so 0.02 allows about 5 steps out of 255. That is close
        // enough to tell the listed colours apart without asking for an exact match.
        EXPECT_NEAR(centre.r, expected.r, 0.02) << centre;
        EXPECT_NEAR(centre.g, expected.g, 0.02) << centre;
        EXPECT_NEAR(centre.b, expected.b, 0.02) << centre;
        EXPECT_NEAR(centre.a, 1, 0.02) << centre;
    }
    EXPECT_EQ(RQCountryInfo::flagForISO2("zz"), missing);

    for (auto brand : { kCardBrandVisa, kCardBrandMasterCard, kCardBrandAmericanExpress, kCardBrandJCB,
             kCardBrandDinersClub, kCardBrandDiscover, kCardBrandPayPal, kCardBrandAlipay, kCardBrandUnknown }) {
        // The unknown brand is in the list too: it needs a shipped picture like the others.
        SCOPED_TRACE(brand);
        EXPECT_TRUE(RQCardImageForBrand(brand));
    }
}

TEST(RQCardRulesTest, NamesTheBrandByTheLeadingDigits)
{
    // The brand depends on the prefix alone, so a single "4" is enough. For MasterCard 51 and 55
    // count while 50 and 56 do not, and for Discover 6011 counts while 6012 does not. A leading
    // space is not skipped, so " 4111" has no known brand.
    const std::pair<const char*, std::string_view> cases[] = {
        { "4111111111111111", kCardBrandVisa },
        { "4", kCardBrandVisa },
        { "5105105105105100", kCardBrandMasterCard },
        { "5500", kCardBrandMasterCard },
        { "5000", kCardBrandUnknown },
        { "5600", kCardBrandUnknown },
        { "371449635398431", kCardBrandAmericanExpress },
        { "34", kCardBrandAmericanExpress },
        { "3530111333300000", kCardBrandJCB },
        { "36000000000000", kCardBrandDinersClub },
        { "30000000000000", kCardBrandDinersClub },
        { "38", kCardBrandDinersClub },
        { "39", kCardBrandDinersClub },
        { "31", kCardBrandUnknown },
        { "6011000000000004", kCardBrandDiscover },
        { "6012", kCardBrandUnknown },
        { "62", kCardBrandDiscover },
        { "64", kCardBrandDiscover },
        { "65", kCardBrandDiscover },
        { "2221000000000009", kCardBrandUnknown },
        { "", kCardBrandUnknown },
        { " 4111", kCardBrandUnknown },
    };
    for (const auto& [number, brand] : cases) {
        SCOPED_TRACE(number);
        EXPECT_EQ(RQCardBrandForNumber(number), brand);
    }
}

TEST(RQCardRulesTest, PicksTheCardPictureAndCodeLengthOfTheBrand)
{
    // Brands are matched by the exact text of their constants. The plain word "visa" is not the
    // Visa constant and gets the picture and code length of an unknown brand.
    const std::tuple<std::string_view, const char*, int> cases[] = {
        { kCardBrandAmericanExpress, "credit_card_large_amex", 4 },
        { kCardBrandVisa, "credit_card_large_visa", 3 },
        { kCardBrandMasterCard, "credit_card_large_mastercard", 3 },
        { kCardBrandDiscover, "credit_card_large_discover", 3 },
        { kCardBrandJCB, "credit_card_large_jcb", 3 },
        { kCardBrandDinersClub, "credit_card_large_diners_club", 3 },
        { kCardBrandPayPal, "credit_card_large_paypal", 3 },
        { kCardBrandAlipay, "credit_card_large_alipay", 3 },
        { kCardBrandUnknown, "credit_card_large_other", 3 },
        { "visa", "credit_card_large_other", 3 },
    };
    for (const auto& [brand, image, codeLength] : cases) {
        SCOPED_TRACE(brand);
        EXPECT_EQ(RQCardImageNameForBrand(brand), image);
        EXPECT_EQ(RQCardCodeLengthForBrand(brand), codeLength);
    }
}

TEST(RQCardRulesTest, GroupsTheNumberAsTheBrandDoesAndCutsItAtFullLength)
{
    struct Case {
        const char* typed;
        std::string_view brand;
        const char* grouped;
        bool complete;
    };
    // Spaces in the input are dropped and the groups built afresh. A space follows as soon as a
    // group is full, unless the number is complete: "4111" becomes "4111 ". American Express
    // groups as 4-6-5, so ten digits end in a space, and Diners Club numbers starting with 36
    // group as 4-3-3-4. Letters are kept and take up places, as in "12ab 34".
    const Case cases[] = {
        { "", kCardBrandVisa, "", false },
        { "411", kCardBrandVisa, "411", false },
        { "4111", kCardBrandVisa, "4111 ", false },
        { "4111 1", kCardBrandVisa, "4111 1", false },
        { "41111111", kCardBrandVisa, "4111 1111 ", false },
        { "4111111111111111", kCardBrandVisa, "4111 1111 1111 1111", true },
        { "4 1 1 1 1111 11111111 11", kCardBrandVisa, "4111 1111 1111 1111", true },
        // A seventeenth digit is cut off.
        { "4111 1111 1111 11112", kCardBrandVisa, "4111 1111 1111 1111", true },
        { "378282246310005", kCardBrandAmericanExpress, "3782 822463 10005", true },
        { "3782822463", kCardBrandAmericanExpress, "3782 822463 ", false },
        { "36000000000000", kCardBrandDinersClub, "3600 000 000 0000", true },
        { "3600000", kCardBrandDinersClub, "3600 000 ", false },
        // Other Diners Club numbers group as most brands do and need all sixteen digits.
        { "30000000000000", kCardBrandDinersClub, "3000 0000 0000 00", false },
        { "6011000000000004", kCardBrandDiscover, "6011 0000 0000 0004", true },
        { "12ab34", kCardBrandUnknown, "12ab 34", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A copy is needed because the function rewrites its argument in place.
        std::string number = c.typed;
        // The return value speaks of length only. 36000000000000 counts as complete although its
        // Luhn sum is 3 doubled plus 6, which is 12 and not a multiple of ten.
        EXPECT_EQ(RQFormatCardNumber(number, c.brand), c.complete);
        EXPECT_EQ(number, c.grouped);
    }
}

TEST(RQCardRulesTest, ChecksTheLuhnSumOfDigitsOnly)
{
    // Counting from the right, every second digit is doubled and the sum must be a multiple of
    // ten. In 4111111111111111 the doubled digits give 8 + 7 * 2 = 22 and the others 8, together
    // 30; a final 2 makes it 31 and fails. Rows of zeros sum to 0, so they test the length limits
    // alone. Spaces are skipped, but dashes are not, and neither are the bytes outside ASCII in
    // the last row.
    const std::pair<const char*, bool> cases[] = {
        { "4111111111111111", true },
        { "4111 1111 1111 1111", true },
        { "4111111111111112", false },
        { "378282246310005", true },
        { "36000000000008", true },
        { "6011000000000004", true },
        { "0000000000000", true },
        { "000000000000000000000", false }, // More digits than any card has.
        { "00000000000", false },           // Fewer digits than any card has.
        { "", false },
        { "    ", false },
        // Letters and signs no longer count as zero, which would pass garbage.
        { "4111111111111111a", false },
        { "a4111111111111111", false },
        { "4111-1111-1111-1111", false },
        { "411111111111111\xEF\xBC\x91", false },
    };
    for (const auto& [number, passes] : cases) {
        SCOPED_TRACE(number);
        EXPECT_EQ(RQCardNumberPassesLuhn(number), passes);
    }
}

TEST(RQCardRulesTest, AsksForAPostalCodeOnlyInTheUSCanadaAndBritain)
{
    // The code must match as a whole, in either case. Britain's ISO code is GB, so "UK" is not
    // taken, and "USA" does not pass for "US".
    const std::pair<const char*, bool> cases[] = {
        { "US", true }, { "us", true }, { "CA", true }, { "gb", true }, { "Gb", true },
        { "FR", false }, { "UK", false }, { "", false }, { "USA", false },
    };
    for (const auto& [code, uses] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(RQCountryUsesPostalCode(code), uses);
    }
}

// These tests need the fixture's clock, because whether a card has expired depends on the current
// month.
class RQCardExpirationTest : public PlatformTest {};

TEST_F(RQCardExpirationTest, AcceptsThisMonthAndLaterOnly)
{
    clock().setSecondsSince1970(kMidJune2026);
    // A card is good through its own month, so 06/26 still passes in June 2026. The year weighs
    // before the month: 12/25 fails although December comes after June. Months 13 and 00 are given
    // a future year, so only the range of the month can reject them.
    const std::pair<const char*, bool> cases[] = {
        { "06/26", true },
        { "05/26", false },
        { "12/26", true },
        { "01/27", true },
        { "12/25", false },
        { "13/27", false },
        { "00/27", false }, // No month zero.
        { "99/99", false },
        // Only MM/YY, digits only.
        { "6/27", false },
        { "06/2027", false },
        { "06-27", false },
        { "0a/27", false },
        { " 6/27", false },
        { "06/ 7", false },
        { "", false },
    };
    for (const auto& [expiry, valid] : cases) {
        SCOPED_TRACE(expiry);
        EXPECT_EQ(RQIsCardExpirationValid(expiry), valid);
    }
}

TEST_F(RQCardExpirationTest, FollowsTheClockIntoTheNextYear)
{
    // No 29 February lies between the two dates, so 365 days lead to the same day a year later.
    // 12/26, which passed in the test above, has now expired.
    clock().setSecondsSince1970(kMidJune2026 + 365 * 86400.0); // 2027-06-15
    EXPECT_FALSE(RQIsCardExpirationValid("12/26"));
    EXPECT_FALSE(RQIsCardExpirationValid("05/27"));
    EXPECT_TRUE(RQIsCardExpirationValid("06/27"));
}

TEST(RQCardRulesTest, HelpsTypingTheExpiry)
{
    // Each row holds the field's current text, the typed text and the resulting field. An empty
    // typed text stands for a deletion; in these rows it changes the text only at four characters,
    // and the lengths two and five come back as they were.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        { "", "1", "1" },
        { "1", "2", "12" },
        { "12", "3", "12/" },   // The slash comes with the next digit, which is not added.
        { "12/", "3", "12/3" },
        { "12/3", "4", "12/34" },
        { "12/34", "5", "12/34" }, // A full field takes nothing more.
        { "12/3", "", "123" },  // Deleting from four characters drops the slash as well.
        { "12/34", "", "12/34" },
        { "12", "", "12" },
    };
    for (const auto& [current, typed, result] : cases) {
        SCOPED_TRACE(std::string(current) + " + '" + typed + "'");
        EXPECT_EQ(RQFormatCardExpiration(current, typed), result);
    }
}

TEST(RQCurrencyTest, FormatsAmountsInTheLocalesCurrency)
{
    EXPECT_EQ(RQFormatCurrencyAmount(12.5, 2, "en_US"), "$12.50");
    // Without decimals 12.5 gives 12 and not 13, so a half is not simply rounded up.
    EXPECT_EQ(RQFormatCurrencyAmount(12.5, 0, "en_US"), "$12");
    EXPECT_EQ(RQFormatCurrencyAmount(1234, 0, "en_GB"), "£1,234");
    auto euros = RQFormatCurrencyAmount(3.25, 2, "de_DE");
    // Looks for the amount and the sign separately, which leaves open where the sign stands and
    // what kind of space parts them.
    EXPECT_NE(euros.find("3,25"), std::string::npos);
    EXPECT_NE(euros.find("€"), std::string::npos);
    // The minus comes first, before the currency sign.
    EXPECT_EQ(RQFormatCurrencyAmount(-12, 0, "en_US").find('-'), 0u);
}

class RQScreenshotPricesTest : public PlatformTest {};

TEST_F(RQScreenshotPricesTest, KeepsLocalesWithPricedCurrenciesAndScalesKronor)
{
    // A locale whose currency has no prices falls back to en_US, and the scale then follows the
    // fallback: ja_JP and nb_NO give 1. Among these rows only Swedish prices are multiplied, by 7.
    const std::tuple<const char*, const char*, double> cases[] = {
        { "en_US", "en_US", 1 },
        { "fr_FR", "fr_FR", 1 },
        { "sv_SE", "sv_SE", 7 },
        { "ko_KR", "ko_KR", 1 },
        { "en_AU", "en_AU", 1 },
        { "ja_JP", "en_US", 1 },
        { "nb_NO", "en_US", 1 },
        { "en", "en_US", 1 }, // No country, so no currency.
    };
    for (const auto& [current, expected, scale] : cases) {
        SCOPED_TRACE(current);
        // Both functions below read the current locale, so it has to be set before either is
        // called.
        platform::Locale::setCurrentForTesting(std::string(current));
        EXPECT_EQ(RQScreenshotLocale().identifier(), expected);
        EXPECT_EQ(RQScreenshotPriceScale(), scale);
    }
}

} // namespace
