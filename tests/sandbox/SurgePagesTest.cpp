/*
 * Builds the surge and confirmation pages as plain strings and searches them for text and links,
 * with no server or browser involved. Each test fills in the page's values, then checks both what
 * must be there and what must be absent, since a wrong variant of a page would mostly show as an
 * extra link.
 */
#include "sandbox/SurgePages.h"

#include <gtest/gtest.h>

namespace {

using namespace tavo::sandbox;

TEST(SurgePagesTest, TheSurgePageCarriesItsValuesEscapedAndItsStyle)
{
    const auto page = surgePageHtml({ .multiplier = "1.8<b>", .fareId = "\"88\"&", .expiresInSeconds = 120 });
    EXPECT_NE(page.find("1.8&lt;b&gt;x"), std::string::npos);
    // This holds for the whole page, so the template itself cannot use a plain b tag without
    // breaking the check.
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_NE(page.find("Fare &quot;88&quot;&amp;"), std::string::npos);
    EXPECT_NE(page.find(webPagesCss()), std::string::npos) << "the page loads without a base URL, so it carries its style";
    for (const char* link : { kSurgeAcceptLink, kSurgeFareEstimateLink, kSurgeCancelLink })
        EXPECT_NE(page.find(std::string("href=\"") + link + "\""), std::string::npos) << link;
    EXPECT_EQ(page.find(kSurgeSobrietyTestLink), std::string::npos);
}

TEST(SurgePagesTest, TheExpiryLineSaysHowLongTheRateIsHeld)
{
    // Whole minutes are told in minutes, with a singular for 60, and other times in seconds, so 90
    // is not rounded to a minute. A time already past is shown as 0 seconds, never as a negative
    // number.
    const struct {
        std::optional<int> seconds;
        const char* line;
    } cases[] = {
        { std::nullopt, "This rate may change at any time." },
        { 120, "This rate is held for 2 minutes." },
        { 60, "This rate is held for 1 minute." },
        { 45, "This rate is held for 45 seconds." },
        { 90, "This rate is held for 90 seconds." },
        { -5, "This rate is held for 0 seconds." },
    };
    for (const auto& c : cases) {
        const auto page = surgePageHtml({ .multiplier = "1.5", .fareId = "1", .expiresInSeconds = c.seconds });
        EXPECT_NE(page.find(c.line), std::string::npos) << c.line;
    }
}

TEST(SurgePagesTest, TheSobrietyVariantLinksTheTestInsteadOfTheAccept)
{
    const auto page = surgePageHtml({ .multiplier = "2.1", .fareId = "1", .expiresInSeconds = 30, .sobrietyTest = true });
    EXPECT_NE(page.find(kSurgeSobrietyTestLink), std::string::npos);
    EXPECT_EQ(page.find(kSurgeAcceptLink), std::string::npos);
}

TEST(SurgePagesTest, TheConfirmationPageConfirmsAndCancels)
{
    const auto page = confirmationPageHtml({ .productName = "tavoX", .note = {} });
    EXPECT_NE(page.find(kConfirmActionLink), std::string::npos);
    EXPECT_NE(page.find(kSurgeCancelLink), std::string::npos);
    // The closing quote is left out on purpose of the search text, so a class list that merely
    // begins with lead is found too.
    EXPECT_EQ(page.find("class=\"lead"), std::string::npos) << "no note, no empty line for it";
}

} // namespace
