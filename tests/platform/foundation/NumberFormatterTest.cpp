/*
 * Checks number formatting by style and locale, and how explicit settings override what the locale
 * provides. The main test is a table: each row builds a formatter, applies its settings and
 * formats one value. The others cover very long results, the locale's own fraction digits and what
 * is left of a formatter after a move. Formatting returns an optional text, which has no value
 * when the formatter is not usable.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/NumberFormatter.h"

#include <functional>

using namespace tavo::test;
using platform::NumberFormatter;

namespace {

class NumberFormatterTest : public PlatformTest { };

TEST_F(NumberFormatterTest, FormatsInTheLocaleWithTheDigitsAndRoundingSet)
{
    struct Case {
        const char* name;
        NumberFormatter::Style style;
        const char* locale;
        // Applied after construction and before formatting, so a row starts from the locale's
        // defaults and changes only what it names.
        std::function<void(NumberFormatter&)> set;
        double value;
        std::string text;
    };
    const Case cases[] = {
        { "decimal, the locale's digits", NumberFormatter::Style::Decimal, "en_US", [](NumberFormatter&) {}, 1234.5, "1,234.5" },
        { "decimal, another locale's separators", NumberFormatter::Style::Decimal, "de_DE", [](NumberFormatter&) {}, 1234.5, "1.234,5" },
        { "fraction digits set",
            NumberFormatter::Style::Decimal, "en_US",
            [](NumberFormatter& f) {
                // The minimum pads and the maximum only limits, so 2.0 becomes "2.0" and not
                // "2.00000".
                f.setMinimumFractionDigits(1);
                f.setMaximumFractionDigits(5);
            },
            2.0, "2.0" },
        { "rounded half to even by default", NumberFormatter::Style::Decimal, "en_US",
            [](NumberFormatter& f) { f.setMaximumFractionDigits(0); }, 2.5, "2" },
        { "rounded down when asked",
            NumberFormatter::Style::Decimal, "en_US",
            [](NumberFormatter& f) {
                // Floor with one digit cuts 1.99 to "1.9", where rounding to the nearest would
                // reach 2. The row before it shows the default: 2.5 lies halfway and goes to the
                // even neighbour, 2.
                f.setRounding(NumberFormatter::Rounding::Floor);
                f.setMaximumFractionDigits(1);
            },
            1.99, "1.9" },
        { "currency of the locale", NumberFormatter::Style::Currency, "en_US", [](NumberFormatter&) {}, 12.5, "$12.50" },
        { "currency set, no cents",
            NumberFormatter::Style::Currency, "en_US",
            [](NumberFormatter& f) {
                // Only the currency changes. Its place and the separators still follow en_US, so
                // the symbol stands in front.
                EXPECT_TRUE(f.setCurrencyCode("EUR"));
                f.setMaximumFractionDigits(0);
            },
            12.0, "€12" },
        { "currency without its symbol", NumberFormatter::Style::Currency, "en_US",
            [](NumberFormatter& f) { EXPECT_TRUE(f.setCurrencySymbol("")); }, 0.0, "0.00" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NumberFormatter formatter(c.style, c.locale);
        ASSERT_TRUE(formatter.isValid());
        c.set(formatter);
        EXPECT_EQ(formatter.format(c.value), c.text);
    }
}

TEST_F(NumberFormatterTest, ATextLongerThanAFirstGuessIsWhole)
{
    NumberFormatter formatter(NumberFormatter::Style::Decimal, "en_US");
    // The number has 301 digits: one leading digit and 100 groups of three, each with a comma
    // before it, which makes 301 + 100 = 401 characters. A result cut to a fixed buffer would fail
    // the size check.
    auto text = formatter.format(1e300);
    ASSERT_TRUE(text);
    // 1 followed by 300 zeros, grouped in threes.
    EXPECT_EQ(text->size(), 401u);
    EXPECT_TRUE(text->starts_with("1,000,000,"));
}

TEST_F(NumberFormatterTest, MinimumFractionDigitsAreTheLocalesUntilSet)
{
    // The yen has no smaller unit in use, so its default is zero digits where the dollar has two.
    NumberFormatter yen(NumberFormatter::Style::Currency, "ja_JP");
    EXPECT_EQ(yen.minimumFractionDigits(), 0);
    NumberFormatter dollars(NumberFormatter::Style::Currency, "en_US");
    EXPECT_EQ(dollars.minimumFractionDigits(), 2);
    // Both limits go to zero, so that neither the minimum nor the maximum keeps the cents.
    dollars.setMinimumFractionDigits(0);
    dollars.setMaximumFractionDigits(0);
    EXPECT_EQ(dollars.format(12.0), "$12");
}

TEST_F(NumberFormatterTest, AMovedFromFormatterFormatsNothing)
{
    NumberFormatter formatter(NumberFormatter::Style::Decimal, "en_US");
    // The new formatter takes over the working state. The old one turns invalid but may still be
    // called: setters do nothing or report false, and formatting gives no value.
    NumberFormatter moved = std::move(formatter);
    EXPECT_EQ(moved.format(1.5), "1.5");
    EXPECT_FALSE(formatter.isValid()); // NOLINT(bugprone-use-after-move): what is left is defined.
    EXPECT_EQ(formatter.format(1.5), std::nullopt);
    formatter.setMaximumFractionDigits(1); // Harmless.
    EXPECT_FALSE(formatter.setCurrencyCode("EUR"));
}

} // namespace
