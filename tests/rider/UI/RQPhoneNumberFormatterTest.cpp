#include "rider/UI/RQPhoneNumberFormatter.h"

#include "platform/foundation/Locale.h"
#include "rider/UI/PhoneNumberPlans/PhoneNumberPlans.h"
#include "tests/support/PlatformTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace rider {

void PrintTo(const RQPhoneNumberFormatResult& result, std::ostream* out)
{
    *out << "{\"" << result.phoneNumber << "\", \"" << result.iso2 << "\"}";
}

namespace {

class RQPhoneNumberFormatterTest : public tavo::test::PlatformTest {
protected:
    ~RQPhoneNumberFormatterTest() override { usePhoneNumberPlansLibraryForTesting({}); }
};

// Types the keys one by one into a field of the region, the way the phone input hands each would-be
// text to the formatter and then shows the answer, then deletes from the end until it is empty.
std::vector<RQPhoneNumberFormatResult> typeThenDelete(const std::string& keys, const std::string& iso2)
{
    std::vector<RQPhoneNumberFormatResult> steps;
    std::string field;
    auto enter = [&](const std::string& wouldBe) {
        auto answer = RQPhoneNumberFormatter::format(wouldBe, field, iso2);
        field = answer.phoneNumber;
        steps.push_back(answer);
    };
    for (char key : keys)
        enter(field + key);
    while (!field.empty())
        enter(field.substr(0, field.size() - 1));
    return steps;
}

TEST_F(RQPhoneNumberFormatterTest, FormatsNumbersOfSeveralCountriesTypedAndDeletedDigitByDigit)
{
    struct Case {
        std::string keys;
        std::string iso2;
        std::vector<RQPhoneNumberFormatResult> steps;
    };
    const std::vector<Case> cases = {
        {"6502530000", "US",
            {{"6", ""}, {"65", ""}, {"650", ""}, {"650-2", ""}, {"650-25", ""}, {"650-253", ""}, {"650-2530", ""},
                {"(650) 253-00", ""}, {"(650) 253-000", ""}, {"(650) 253-0000", "US"},
                // Deleting: each backspace takes one digit, the layout follows the digits left.
                {"(650) 253-000", ""}, {"(650) 253-00", ""}, {"650-2530", ""}, {"650-253", ""}, {"650-25", ""},
                {"650-2", ""}, {"650", ""}, {"65", ""}, {"6", ""}, {"", ""}}},
        // An international number in a field without a country finds its country from "+44".
        {"+442079460018", "",
            {{"+", ""}, {"+4", ""}, {"+44 ", "GB"}, {"+44 2", "GB"}, {"+44 20", "GB"}, {"+44 20 7", "GB"},
                {"+44 20 79", "GB"}, {"+44 20 794", "GB"}, {"+44 20 7946", "GB"}, {"+44 20 7946 0", "GB"},
                {"+44 20 7946 00", "GB"}, {"+44 20 7946 001", "GB"}, {"+44 20 7946 0018", "GB"},
                {"+44 20 7946 001", "GB"}, {"+44 20 7946 00", "GB"}, {"+44 20 7946 0", "GB"}, {"+44 20 7946", "GB"},
                {"+44 20 794", "GB"}, {"+44 20 79", "GB"}, {"+44 20 7", "GB"}, {"+44 20", "GB"}, {"+44 2", "GB"},
                {"+44 ", "GB"},
                // Backspace over the space after the calling code takes its last digit with it.
                {"+4", ""}, {"+", ""}, {"", ""}}},
        {"02079460018", "GB",
            {{"0", ""}, {"02", ""}, {"020", ""}, {"020 7", ""}, {"020 79", ""}, {"020 794", ""}, {"020 7946", ""},
                {"020 7946 0", ""}, {"020 7946 00", ""}, {"020 7946 001", ""}, {"020 7946 0018", "GB"},
                {"020 7946 001", ""}, {"020 7946 00", ""}, {"020 7946 0", ""}, {"020 7946", ""}, {"020 794", ""},
                {"020 79", ""}, {"020 7", ""}, {"020", ""}, {"02", ""}, {"0", ""}, {"", ""}}},
        {"0612345678", "FR",
            {{"0", ""}, {"06", "FR"}, {"061", "FR"}, {"06 12", "FR"}, {"06 12 3", "FR"}, {"06 12 34", "FR"},
                {"06 12 34 5", "FR"}, {"06 12 34 56", "FR"}, {"06 12 34 56 7", "FR"}, {"06 12 34 56 78", "FR"},
                {"06 12 34 56 7", "FR"}, {"06 12 34 56", "FR"}, {"06 12 34 5", "FR"}, {"06 12 34", "FR"},
                {"06 12 3", "FR"}, {"06 12", "FR"}, {"061", "FR"}, {"06", "FR"}, {"0", ""}, {"", ""}}},
        // Another country's number in a field of the United States takes the other country's layout.
        {"+33612345678", "US",
            {{"+", ""}, {"+3", ""}, {"+33 ", "FR"}, {"+33 6", "FR"}, {"+33 61", "FR"}, {"+33 6 12", "FR"},
                {"+33 6 12 3", "FR"}, {"+33 6 12 34", "FR"}, {"+33 6 12 34 5", "FR"}, {"+33 6 12 34 56", "FR"},
                {"+33 6 12 34 56 7", "FR"}, {"+33 6 12 34 56 78", "FR"}, {"+33 6 12 34 56 7", "FR"},
                {"+33 6 12 34 56", "FR"}, {"+33 6 12 34 5", "FR"}, {"+33 6 12 34", "FR"}, {"+33 6 12 3", "FR"},
                {"+33 6 12", "FR"}, {"+33 61", "FR"}, {"+33 6", "FR"}, {"+33 ", "FR"}, {"+3", ""}, {"+", ""},
                {"", ""}}},
        {"03012345678", "DE",
            {{"0", ""}, {"03", "DE"}, {"030", "DE"}, {"030 1", "DE"}, {"030 12", "DE"}, {"030 123", "DE"},
                {"030 1234", "DE"}, {"030 12345", "DE"}, {"030 123456", "DE"}, {"030 1234567", "DE"},
                {"030 12345678", "DE"}, {"030 1234567", "DE"}, {"030 123456", "DE"}, {"030 12345", "DE"},
                {"030 1234", "DE"}, {"030 123", "DE"}, {"030 12", "DE"}, {"030 1", "DE"}, {"030", "DE"},
                {"03", "DE"}, {"0", ""}, {"", ""}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(typeThenDelete(c.keys, c.iso2), c.steps) << c.keys << " in " << c.iso2;
}

TEST_F(RQPhoneNumberFormatterTest, DeletingASeparatorDeletesTheDigitBeforeIt)
{
    struct Case {
        std::string newText;
        std::optional<std::string> previous;
        std::string expected;
    };
    const std::vector<Case> cases = {
        // The separator at the end was deleted: the digit before it goes as well.
        {"+44", "+44 ", "+4"},
        {"(650) 253", "(650) 253-", "650-25"},
        // A digit was deleted: nothing more goes.
        {"650-", "650-2", "650"},
        // A separator inside the number was deleted: the new text is no beginning of the old one.
        {"6502", "650-2", "650-2"},
        // Nothing deleted, or no previous text: the text is formatted as it is.
        {"+44", "+4", "+44 "},
        {"+44", std::nullopt, "+44 "},
        {"+44", "+44", "+44 "},
        // Only a separator was left: the field empties.
        {"(", "(6", ""},
        {"", "(", ""},
    };
    for (const auto& c : cases) {
        std::optional<std::string_view> previous;
        if (c.previous)
            previous = *c.previous;
        EXPECT_EQ(RQPhoneNumberFormatter::format(c.newText, previous, "US").phoneNumber, c.expected)
            << "'" << c.newText << "' after '" << c.previous.value_or("(none)") << "'";
    }
}

// Edits in any order, one after another in one field and then another: each answer is that of a
// field given the whole text at once, whatever was formatted before it.
TEST_F(RQPhoneNumberFormatterTest, EachAnswerDependsOnlyOnTheTextGiven)
{
    struct Step {
        std::string newText;
        std::string previous;
        std::string iso2;
        std::string expected;
    };
    const std::string pasted(45, '5');
    const std::vector<Step> steps = {
        {"650253", "", "US", "650-253"},
        {"650-25", "650-253", "US", "650-25"},
        // Typing again after a deletion.
        {"650-259", "650-25", "US", "650-259"},
        {"650-2595", "650-259", "US", "650-2595"},
        // A digit changed at the front, then in the middle.
        {"750-2595", "650-2595", "US", "750-2595"},
        {"750-2195", "750-2595", "US", "750-2195"},
        // The same keys in another country's field.
        {"7502195", "", "GB", "7502195"},
        {"7502195", "", "US", "750-2195"},
        // A long pasted text, then one key fewer, then typed again from its start.
        {pasted, "", "US", pasted},
        {pasted.substr(1), "", "US", pasted.substr(1)},
        {"6", "", "US", "6"},
        {"65", "6", "US", "65"},
    };
    for (const auto& step : steps)
        EXPECT_EQ(RQPhoneNumberFormatter::format(step.newText, step.previous, step.iso2).phoneNumber, step.expected)
            << "'" << step.newText << "' after '" << step.previous << "' in " << step.iso2;
}

TEST_F(RQPhoneNumberFormatterTest, EmptyTextGivesTwoEmptyEntries)
{
    EXPECT_EQ(RQPhoneNumberFormatter::format("", "+1 650", "US"), (RQPhoneNumberFormatResult{"", ""}));
    EXPECT_EQ(RQPhoneNumberFormatter::format("", std::nullopt, ""), (RQPhoneNumberFormatResult{"", ""}));
}

TEST_F(RQPhoneNumberFormatterTest, FindsTheRegionOfATypedCallingCode)
{
    struct Case {
        std::string text;
        std::string iso2;
    };
    const std::vector<Case> cases = {
        {"+1", "US"},
        {"+44", "GB"},
        {"+7", "RU"},
        {"+", ""},
        {"+0", ""},
        {"+8", ""},
        // Not a calling code on its own, and too short to be a number.
        {"+4412", ""},
        {"+044", ""},
        // The first plus followed by digits decides.
        {"+ +33", "FR"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RQPhoneNumberFormatter::format(c.text, std::nullopt, "").iso2, c.iso2) << c.text;
}

TEST_F(RQPhoneNumberFormatterTest, DisplaysOwnCountryNumbersNationallyAndOthersInternationally)
{
    struct Case {
        std::optional<std::string> locale;
        std::string number;
        bool forceNational;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"en_US", "+16502530000", false, "(650) 253-0000"},
        {"en_US", "6502530000", false, "(650) 253-0000"},
        {"en_US", "+442079460018", false, "+44 20 7946 0018"},
        {"en_US", "+442079460018", true, "020 7946 0018"},
        {"en_GB", "+442079460018", false, "020 7946 0018"},
        {"en_GB", "+16502530000", false, "+1 650-253-0000"},
        // A locale without a country shows every number internationally.
        {"fr", "+33612345678", false, "+33 6 12 34 56 78"},
        // What cannot be parsed is shown as it came.
        {"en_US", "call me", false, "call me"},
    };
    for (const auto& c : cases) {
        platform::Locale::setCurrentForTesting(c.locale);
        EXPECT_EQ(RQPhoneNumberFormatter::formattedPhoneNumber(c.number, c.forceNational), c.expected)
            << c.number << " in " << c.locale.value_or("");
    }
    platform::Locale::setCurrentForTesting("en_US");
    EXPECT_EQ(RQPhoneNumberFormatter::formattedPhoneNumber("+442079460018"), "+44 20 7946 0018");
}

TEST_F(RQPhoneNumberFormatterTest, TrimsToTheNationalSignificantNumber)
{
    struct Case {
        std::string number;
        std::string iso2;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"+44 20 7946 0018", "", "2079460018"},
        {"020 7946 0018", "GB", "2079460018"},
        {"(650) 253-0000", "US", "6502530000"},
        {"+1 (650) 253-0000", "FR", "6502530000"},
        {"06 12 34 56 78", "FR", "612345678"},
        // Unparseable: the number comes back untouched.
        {"650 253", "", "650 253"},
        {"hello", "US", "hello"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RQPhoneNumberFormatter::trimPhoneNumber(c.number, c.iso2), c.expected) << c.number;
}

TEST_F(RQPhoneNumberFormatterTest, RegionAndFormatsFallBackWhenTheNumberCannotBeParsed)
{
    EXPECT_EQ(RQPhoneNumberFormatter::regionCodeForNumber("+33 6 12 34 56 78", "US"), "FR");
    EXPECT_EQ(RQPhoneNumberFormatter::regionCodeForNumber("hello", "US"), "US");
    EXPECT_EQ(RQPhoneNumberFormatter::regionCodeForNumber("650 253", ""), "");
    // A number of a shared calling code that fits none of its countries.
    EXPECT_EQ(RQPhoneNumberFormatter::regionCodeForNumber("+1 011 111 1111", ""), "ZZ");

    EXPECT_EQ(RQPhoneNumberFormatter::nationalNumberFormat("+33612345678", ""), "06 12 34 56 78");
    EXPECT_EQ(RQPhoneNumberFormatter::internationalNumberFormat("0612345678", "FR"), "+33 6 12 34 56 78");
    EXPECT_EQ(RQPhoneNumberFormatter::nationalNumberFormat("hello", "FR"), "hello");
    EXPECT_EQ(RQPhoneNumberFormatter::internationalNumberFormat("0612345678", ""), "0612345678");
}

TEST_F(RQPhoneNumberFormatterTest, WithoutItsNumberingPlansNumbersStayAsGivenAndTheCauseIsLoggedOnce)
{
    usePhoneNumberPlansLibraryForTesting("libtavo-no-such-phone-plans.so");
    const auto before = loggedLines().size();
    EXPECT_EQ(RQPhoneNumberFormatter::format("4155550", std::nullopt, "US"), (RQPhoneNumberFormatResult { "4155550", "" }));
    EXPECT_EQ(RQPhoneNumberFormatter::nationalNumberFormat("+442079460018", "GB"), "+442079460018");
    EXPECT_EQ(RQPhoneNumberFormatter::internationalNumberFormat("4155550123", "US"), "4155550123");
    EXPECT_EQ(RQPhoneNumberFormatter::trimPhoneNumber("+442079460018", "GB"), "+442079460018");
    EXPECT_EQ(RQPhoneNumberFormatter::regionCodeForNumber("+442079460018", "US"), "US");
    const auto lines = loggedLines();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_NE(lines.back().find("cannot load libtavo-no-such-phone-plans.so"), std::string::npos) << lines.back();

    usePhoneNumberPlansLibraryForTesting({});
    EXPECT_EQ(RQPhoneNumberFormatter::trimPhoneNumber("+442079460018", "GB"), "2079460018") << "back to the plans";
}

} // namespace
} // namespace rider
